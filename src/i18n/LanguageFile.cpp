#include "i18n/LanguageFile.h"

#include "util/PathTextHelpers.h"

#include <utility>

namespace {

// Fixed in the program, not translated: only the words before the lists come from the table.
constexpr const char* kAboutTitlePrefix = "Tessaro 11.5.0 - ";
constexpr int kReadFormatsTextNumber = 1142;
constexpr int kWriteFormatsTextNumber = 1269;
constexpr const char* kReadFormats =
    "7Z, ACE, ARC/WRC, ARJ, BR, BZ/TBZ, CAB, CHM/CHW/HXS, COMPOUND (MSI, DOC, XLS, PPT), CPIO, "
    "GZ/TGZ, ISO, Java (JAR, EAR, WAR), LZH/LHA, Linux (DEB, PET/PUP, RPM, SLP), NSIS, OOo, "
    "PAK/PK3/PK4, PAQ/LPAQ/ZPAQ, KIV, QUAD/BALZ/BCM, RAR, TAR, WIM/SWM, XPI, Z/TZ, ZIP, ZST...";
constexpr const char* kWriteFormats = "7Z, 7Z-sfx, ARC, ARC-sfx, BR, BZ2, GZ, *PAQ, KIV, "
                                      "QUAD/BALZ/BCM, split, TAR, UPX, WIM, XZ, ZIP, ZST";

// Information lines 4 to 6 join LanguageInfo; line 8 must open the main text group.
int ReadLanguageInfo(LanguageLineReader& reader, std::string& languageInfo) {
    for (int line = 4; line <= 6; ++line)
        languageInfo += "\r\n" + reader.Read();
    reader.Read();
    return reader.Read() == kTextGroupHeader ? 0 : -1;
}

// Lines 9 to 1285: an ignored line, one line per text, an ignored line and the end marker. The
// texts a language file does not carry keep their English defaults.
int ReadMainTextGroup(LanguageLineReader& reader, std::vector<std::string>& texts) {
    reader.Read();
    texts.clear();
    texts.reserve(kLanguageTextCount);
    for (int number = 1; number <= kLanguageFileTextCount; ++number) {
        std::string text = CutLanguageText(reader.Read());
        if (number == kFolderTypeTextNumber && !ApplyFolderTextRule(text)) return -1;
        texts.push_back(std::move(text));
    }
    for (int number = kLanguageFileTextCount + 1; number <= kLanguageTextCount; ++number)
        texts.emplace_back(DefaultEnglishText(number));
    reader.Read();
    return reader.Read() == kTextGroupEnd ? 0 : -1;
}

// Looks for the about group after the main group; a header on the file's last line does not
// count. Without one the memo keeps what it showed.
void ReadAboutGroup(LanguageLineReader& reader, LanguageState& state,
                    const std::string& osBuildText) {
    for (;;) {
        std::string line = reader.Read();
        if (reader.AtEnd()) return;
        if (line == kAboutGroupHeader) break;
    }
    reader.Read();
    std::vector<std::string>& memo = state.aboutMemo;
    memo.clear();
    memo.push_back(kAboutTitlePrefix + osBuildText);
    memo.emplace_back();
    memo.push_back(state.Text(kReadFormatsTextNumber) + " " + kReadFormats);
    memo.emplace_back();
    memo.push_back(state.Text(kWriteFormatsTextNumber) + " " + kWriteFormats);
    memo.emplace_back();
    do {
        memo.push_back(reader.Read());
    } while (!reader.AtEnd());
}

void ApplyTextsMain(const LanguageState& state, const LanguageLoadContext& context) {
    if (context.applyTextsMain) context.applyTextsMain(state);
}

} // namespace

bool IsPlainLanguageFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

std::string SelectLanguageFile(const std::string& name, const std::string& current) {
    std::string chosen = name == "*nochange" ? current : name;
    const size_t dot = chosen.rfind('.');
    if (chosen.empty() || dot == std::string::npos || chosen.substr(dot) != ".txt" ||
        !IsPlainLanguageFileName(chosen))
        return kDefaultLanguageName;
    return chosen;
}

std::string LanguageFilePath(const std::string& shareFolder, const std::string& name) {
    return shareFolder + kLanguageFolderName + "/" + name;
}

std::optional<LanguageLineReader> OpenLanguageFile(const std::string& shareFolder,
                                                   const std::string& name) {
    auto content = ReadTextFile(LanguageFilePath(shareFolder, name));
    if (!content) return std::nullopt;
    return LanguageLineReader{SplitTextLines(*content)};
}

bool IsLanguageFileMagic(const std::string& line) {
    return line == kLanguageFileMagic || line == kLanguageFileMagicShort;
}

std::string CutLanguageText(const std::string& line) {
    size_t colon = line.find(':');
    size_t start = (colon == std::string::npos ? 0 : colon + 1) + 1;
    return start < line.size() ? line.substr(start) : std::string();
}

bool ApplyFolderTextRule(std::string& text) {
    if (text.empty()) return false;
    if (text.front() != ' ') text.insert(text.begin(), ' ');
    return true;
}

int LoadLanguageFile(LanguageState& state, const LanguageLoadContext& context,
                     const std::string& name) {
    auto reader = OpenLanguageFile(context.shareFolder, name);
    if (!reader) return -1;
    if (!IsLanguageFileMagic(reader->Read())) return -1;
    state.languageInfo = reader->Read();
    state.languageInfo += "\r\n" + reader->Read();
    if (ReadLanguageInfo(*reader, state.languageInfo) != 0) return -1;
    // The texts are taken only from a whole main group, so readers never see a mixture.
    std::vector<std::string> texts;
    if (ReadMainTextGroup(*reader, texts) != 0) return -1;
    state.texts = std::move(texts);
    ApplyTextsMain(state, context);
    ReadAboutGroup(*reader, state, context.osBuildText);
    return 0;
}

void LoadLanguage(LanguageState& state, const LanguageLoadContext& context,
                  const std::string& name) {
    SetDefaultTexts(state);
    if (name != kBuiltInLanguageName && IsPlainLanguageFileName(name)) {
        if (LoadLanguageFile(state, context, name) == 0) return;
        SetDefaultTexts(state);
    }
    ApplyTextsMain(state, context);
}
