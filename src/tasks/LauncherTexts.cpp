/*
 * Builds the task window's texts: the English defaults first, then the language file's group in
 * their place when it reads whole. The group is found by position and marker lines from one
 * forward-moving reader, so even a Read whose result is dropped is needed to stay in step.
 */
#include "tasks/LauncherTexts.h"

#include "i18n/LanguageFile.h"

LauncherTexts DefaultLauncherTexts() {
    LauncherTexts texts;
    SetDefaultLauncherTexts(texts);
    return texts;
}

void SetDefaultLauncherTexts(LauncherTexts& texts) {
    for (int number = 1; number <= kLauncherTextCount; ++number)
        texts.Text(number) = std::string(DefaultLauncherText(number));
}

namespace {

// Line 4 to 8: information lines, then the main group's header.
int CheckMainGroupHeader(LanguageLineReader& reader) {
    for (int line = 4; line < 8; ++line)
        reader.Read();
    return reader.Read() == kTextGroupHeader ? 0 : -1;
}

// One skipped line, the texts, one skipped line and the end marker.
int LoadLauncherTexts(LanguageLineReader& reader, std::vector<std::string>& values) {
    reader.Read();
    for (std::string& value : values)
        value = CutLanguageText(reader.Read());
    reader.Read();
    return reader.Read() == kLauncherGroupEnd ? 0 : -1;
}

} // namespace

int OpenLauncherTextGroup(LauncherTexts& texts, const std::string& shareFolder,
                          const std::string& languageName) {
    auto reader = OpenLanguageFile(shareFolder, languageName);
    if (!reader) return -1;
    if (!IsLanguageFileMagic(reader->Read())) return -1;
    reader->Read();
    reader->Read();
    int mainHeader = CheckMainGroupHeader(*reader);
    // The main group's end must be followed by more lines.
    for (;;) {
        bool found = reader->Read() == kTextGroupEnd;
        // This also ends the loop in a file that has no end marker at all.
        if (reader->AtEnd()) return -1;
        if (found) break;
    }
    reader->Read();
    if (reader->Read() != kLauncherGroupHeader || mainHeader != 0) return -1;
    // Filled apart from texts, so a missing end marker leaves the caller's texts as they were.
    std::vector<std::string> values(kLauncherTextCount);
    if (LoadLauncherTexts(*reader, values) != 0) return -1;
    texts.texts = std::move(values);
    return 0;
}

LauncherTexts LoadTaskWindowTexts(const std::string& shareFolder, const std::string& languageName) {
    LauncherTexts texts = DefaultLauncherTexts();
    // The result can be ignored: after a failure the defaults set above are still in place.
    OpenLauncherTextGroup(texts, shareFolder, languageName);
    return texts;
}
