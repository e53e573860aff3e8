/*
 * Writes language files into a temporary share folder and checks what loading them does to a
 * LanguageState. TranslatedFileLines builds a valid file as a vector of lines, a test changes
 * single lines by index, and JoinLines and Write put the result on disk. LoadLanguageFile is
 * tested for its result and for what it leaves untouched on rejection; LoadLanguage is tested for
 * falling back to English and for calling the apply hook. The fixture's hook records what the
 * state held at the moment of the call, which is how the order of steps is checked.
 */
#include "i18n/LanguageFile.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "util/PathTextHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace language_file_tests {

namespace {

const char* kBuildText = "Linux Build, x86_64";
// The information is expected with CR LF between its lines whatever line ends the file has, and
// with none after the last.
const char* kInfo = "i1\r\ni2\r\ni3\r\ni4\r\ni5";

// Each line gets an end, the last one too, so a final empty element becomes a real empty line in
// the file.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + lineEnd;
    return text;
}

// The lines of a language file translating text N as "tN" (with a few real words), followed by
// the given lines after the main group's end marker.
std::vector<std::string> TranslatedFileLines(const std::vector<std::string>& tail = {}) {
    // The layout is fixed by position: first line, five information lines, a blank, the group
    // header and a blank fill indexes 0 to 8, so text 1 lies at index 9.
    std::vector<std::string> lines = {kLanguageFileMagic, "i1", "i2", "i3", "i4", "i5", "",
                                      kTextGroupHeader,   ""};
    for (int number = 1; number <= kLanguageFileTextCount; ++number)
        lines.push_back("k" + std::to_string(number) + ": t" + std::to_string(number));
    // Texts 1142 and 1269 are real words because the head of the about memo is built with them;
    // see ExpectedMemoHead.
    lines[9 + 1142 - 1] = "read: Lesen:";
    lines[9 + 1269 - 1] = "write: Schreiben:";
    lines.push_back("");
    lines.push_back(kTextGroupEnd);
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// Index into the file's lines of text N's line (line N + 9 of the file).
size_t TextLine(int number) {
    return static_cast<size_t>(number + 8);
}

// googletest builds a new fixture for each test, so state, counter and folder start fresh there;
// loops inside one test have to reset what they reuse.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.shareFolder = share.path();
        context.osBuildText = kBuildText;
        // The hook copies text 1 and the memo when it is called, since the state may still change
        // afterwards.
        context.applyTextsMain = [this](const LanguageState& applied) {
            ++applyCount;
            textOneWhenApplied = applied.Text(1);
            memoWhenApplied = applied.aboutMemo;
        };
    }

    void Write(const std::string& name, const std::string& content) {
        share.Write(std::string(kLanguageFolderName) + "/" + name, content);
    }

    void ExpectEnglishTexts() const {
        for (int number = 1; number <= kLanguageTextCount; ++number)
            ASSERT_EQ(state.Text(number), DefaultEnglishText(number)) << "text " << number;
    }

    // The texts after those a language file carries stay English.
    void ExpectTranslatedTexts() const {
        // Runs over the whole table, not just the part a file carries, so a leftover in the last
        // texts is noticed too.
        for (int number = 1; number <= kLanguageTextCount; ++number) {
            std::string expected = number > kLanguageFileTextCount
                                       ? std::string(DefaultEnglishText(number))
                                       : "t" + std::to_string(number);
            // The file says "k770: t770", which cuts to "t770"; the loader then puts the missing
            // blank in front, giving " t770".
            if (number == kFolderTypeTextNumber) expected = " " + expected;
            if (number == 1142) expected = "Lesen:";
            if (number == 1269) expected = "Schreiben:";
            ASSERT_EQ(state.Text(number), expected) << "text " << number;
        }
    }

    testing_support::TempFolder share;
    LanguageLoadContext context;
    LanguageState state;
    int applyCount = 0;
    std::string textOneWhenApplied;
    std::vector<std::string> memoWhenApplied;
};

// The six lines expected before the group's own lines. "Lesen:" and "Schreiben:" come from the
// translated texts 1142 and 1269, so the memo can only be built once the new texts are in place.
std::vector<std::string> ExpectedMemoHead() {
    return {
        std::string("Tessaro 11.5.0 - ") + kBuildText,
        "",
        "Lesen: 7Z, ACE, ARC/WRC, ARJ, BR, BZ/TBZ, CAB, CHM/CHW/HXS, COMPOUND (MSI, DOC, XLS, "
        "PPT), "
        "CPIO, GZ/TGZ, ISO, Java (JAR, EAR, WAR), LZH/LHA, Linux (DEB, PET/PUP, RPM, SLP), NSIS, "
        "OOo, PAK/PK3/PK4, PAQ/LPAQ/ZPAQ, KIV, QUAD/BALZ/BCM, RAR, TAR, WIM/SWM, XPI, Z/TZ, ZIP, "
        "ZST...",
        "",
        "Schreiben: 7Z, 7Z-sfx, ARC, ARC-sfx, BR, BZ2, GZ, *PAQ, KIV, QUAD/BALZ/BCM, split, TAR, "
        "UPX, WIM, XZ, ZIP, ZST",
        "",
    };
}

} // namespace

// Compares the file kept in the source tree with the one generated during the build, byte for
// byte, so a changed table without a renewed shipped file fails here.
TEST_F(LanguageFileTest, ShippedDefaultFileIsWhatTheGeneratorWritesFromTheTable) {
    auto shipped = platform::ReadRegularFile(TESSARO_SOURCE_DIR "/res/share/lang/default.txt");
    auto generated = platform::ReadRegularFile(TESSARO_BUILD_DIR "/src/i18n/default.txt");
    ASSERT_TRUE(shipped && generated);
    EXPECT_EQ(*shipped, *generated) << "run scripts/gen-language-table.py";
}

TEST_F(LanguageFileTest, DefaultFileLoadsToTheBuiltInTextsWithAnyLineEndsAndMark) {
    auto shipped = platform::ReadRegularFile(TESSARO_BUILD_DIR "/res/share/lang/default.txt");
    ASSERT_TRUE(shipped);
    std::vector<std::string> lines = SplitTextLines(*shipped);
    struct Variant {
        const char* name;
        std::string content;
    };
    // The same lines with and without a byte order mark, and with LF or CR LF, must all load
    // alike.
    const Variant variants[] = {
        {"as shipped", *shipped},
        {"with mark", WithUtf8Bom(*shipped)},
        {"CR LF", JoinLines(lines, "\r\n")},
        {"mark and CR LF", WithUtf8Bom(JoinLines(lines, "\r\n"))},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        Write("default.txt", variant.content);
        // Every text is spoiled first, including those beyond the part a file carries, so a
        // successful load has to set the whole table.
        for (std::string& text : state.texts)
            text = "stale";
        ASSERT_EQ(LoadLanguageFile(state, context, "default.txt"), 0);
        ExpectEnglishTexts();
        EXPECT_EQ(state.Text(kFolderTypeTextNumber), " [folder]");
        // Holds when the first line feed follows a carriage return. Information without any line
        // break fails as well: npos + 1 wraps to 0 while the left side stays npos.
        EXPECT_EQ(state.languageInfo.find('\n'), state.languageInfo.find("\r\n") + 1);
        // A file without an about group leaves the memo alone, so this is still the text a new
        // state starts with.
        EXPECT_EQ(state.aboutMemo, std::vector<std::string>{kAboutMemoDesignText});
    }

    // The shipped file itself, where the program looks for it.
    LanguageLoadContext shipContext = context;
    shipContext.shareFolder = TESSARO_BUILD_DIR "/res/share/";
    state.Text(1) = "stale";
    ASSERT_EQ(LoadLanguageFile(state, shipContext, kDefaultLanguageName), 0);
    ExpectEnglishTexts();
}

TEST_F(LanguageFileTest, TranslationIsTakenWholeAndAppliedBeforeTheAboutGroup) {
    // The about group at the end would replace the memo, which makes it visible whether the hook
    // ran before or after that.
    std::vector<std::string> lines =
        TranslatedFileLines({"", "=== about text group ===", "x", "a"});
    lines[TextLine(5)] = "k5:";         // an empty translation stays empty
    lines[TextLine(6)] = "k2: t6";      // keys may repeat ...
    lines[TextLine(7)] = ": t7";        // ... be missing ...
    lines[TextLine(8)] = "k8: key: t8"; // only the first colon cuts
    Write("de.txt", WithUtf8Bom(JoinLines(lines, "\r\n")));
    state.languageName = "de.txt";

    LoadLanguage(state, context, "de.txt");
    EXPECT_EQ(applyCount, 1);
    EXPECT_EQ(state.Text(5), "");
    EXPECT_EQ(state.Text(6), "t6");
    EXPECT_EQ(state.Text(7), "t7");
    EXPECT_EQ(state.Text(8), "key: t8");
    // Texts 5 and 8 were checked above and differ from the "tN" pattern, so they are set to it
    // before the whole table is compared. Texts 6 and 7 already fit, as the key in front of the
    // colon plays no part.
    state.Text(5) = "t5";
    state.Text(8) = "t8";
    ExpectTranslatedTexts();
    EXPECT_EQ(state.languageInfo, kInfo);
    EXPECT_EQ(state.languageName, "de.txt");
    // The hook saw the new text 1 but still the old memo: texts are stored first, then applied,
    // and the about group is read last.
    EXPECT_EQ(textOneWhenApplied, "t1");
    EXPECT_EQ(memoWhenApplied, std::vector<std::string>{kAboutMemoDesignText});
}

TEST_F(LanguageFileTest, BothFormsOfTheFirstLineAreAcceptedAndNothingElse) {
    struct Case {
        const char* firstLine;
        int result;
    };
    // The comparison is exact apart from the two or three leading equal signs: blanks at either
    // end or a small letter are enough for a rejection.
    const Case cases[] = {
        {"=== Tessaro language file ===", 0},    {"== Tessaro language file ===", 0},
        {"=== Tessaro language file ===  ", -1}, {" === Tessaro language file ===", -1},
        {"=== tessaro language file ===", -1},   {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        std::vector<std::string> lines = TranslatedFileLines();
        lines[0] = c.firstLine;
        Write("x.txt", JoinLines(lines));
        // A marker that must survive when the first line is refused, and give way to the file's
        // information when it is accepted.
        state.languageInfo = "earlier";
        EXPECT_EQ(LoadLanguageFile(state, context, "x.txt"), c.result);
        EXPECT_EQ(state.languageInfo, c.result == 0 ? kInfo : "earlier");
    }
}

// Every rejection leaves the English texts after LoadLanguage, applied once; LanguageInfo is
// replaced only when the first line was accepted.
TEST_F(LanguageFileTest, RejectedFilesLeaveTheEnglishTexts) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> lines; // nothing: no file at all
        bool infoReplaced;
    };
    std::vector<std::string> good = TranslatedFileLines({"", "=== about text group ===", "x", "a"});
    std::vector<std::string> short1273 = good;
    // With text 1274 gone, the blank line slides into its place and the end marker stands one line
    // too early.
    short1273.erase(short1273.begin() + static_cast<long>(TextLine(1274)));
    std::vector<std::string> wrongMagic = good;
    wrongMagic[0] = "=== Tessaro language file === ";
    std::vector<std::string> wrongGroupHeader = good;
    wrongGroupHeader[7] = "=== Tessaro text group";
    std::vector<std::string> empty770 = good;
    // Both forms cut to an empty text. Other texts may be empty, as text 5 is in the translation
    // test, but an empty text 770 rejects the whole file.
    empty770[TextLine(770)] = "k770: ";
    std::vector<std::string> empty770NoBlank = good;
    empty770NoBlank[TextLine(770)] = "k770:";
    std::vector<std::string> noEndMarker = good;
    // A blank line follows the last text, so the end marker lies two lines after it.
    noEndMarker[TextLine(1274) + 2] = "";
    // The first 700 lines hold 9 lines of head and texts 1 to 691.
    std::vector<std::string> cutAfterTexts(good.begin(), good.begin() + 700);

    const Case cases[] = {
        {"1273 texts", short1273, true},
        {"wrong first line", wrongMagic, false},
        {"wrong line 8", wrongGroupHeader, true},
        {"empty text 770", empty770, true},
        {"text 770 of a colon alone", empty770NoBlank, true},
        {"missing end marker", noEndMarker, true},
        {"file ends inside the texts", cutAfterTexts, true},
        {"no file", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".txt";
        if (c.lines) Write(name, JoinLines(*c.lines));
        state.languageInfo = "earlier";
        SetDefaultTexts(state);
        // Differs from the English text, so the check below notices both a text taken from the
        // file and a reset to English. LoadLanguageFile does neither on failure; going back to
        // English is left to LoadLanguage.
        state.Text(1) = "kept";

        EXPECT_EQ(LoadLanguageFile(state, context, name), -1);
        EXPECT_EQ(state.Text(1), "kept"); // no text of a rejected file reaches the table
        EXPECT_EQ(state.aboutMemo, std::vector<std::string>{kAboutMemoDesignText});
        EXPECT_EQ(state.languageInfo, c.infoReplaced ? kInfo : "earlier");
        // LoadLanguageFile on its own does not call the hook; the single call counted further down
        // comes from LoadLanguage.
        EXPECT_EQ(applyCount, 0);

        state.languageInfo = "earlier";
        LoadLanguage(state, context, name);
        ExpectEnglishTexts();
        EXPECT_EQ(state.Text(kFolderTypeTextNumber), " [folder]");
        EXPECT_EQ(state.languageInfo, c.infoReplaced ? kInfo : "earlier");
        EXPECT_EQ(applyCount, 1);
        // The English texts were already in place when the hook ran, so whatever it updates does
        // not show the rejected file's texts.
        EXPECT_EQ(textOneWhenApplied, DefaultEnglishText(1));
        // Reset for the next pass, which again expects no call after LoadLanguageFile and one
        // after LoadLanguage.
        applyCount = 0;
    }
}

TEST_F(LanguageFileTest, ALanguageFileThatIsNoPlainFileIsRejected) {
    // Also creates the language folder that the link below is placed in.
    std::filesystem::create_directories(share / "lang/folder.txt");
    EXPECT_EQ(LoadLanguageFile(state, context, "folder.txt"), -1);
    // The link's target does not exist, so opening it fails even though the name itself is
    // acceptable.
    std::filesystem::create_symlink(share / "lang/missing.txt", share / "lang/dangling.txt");
    EXPECT_EQ(LoadLanguageFile(state, context, "dangling.txt"), -1);
}

// Has a suite name of its own because googletest does not allow TEST and TEST_F in the same suite,
// and this check needs no files.
TEST(LanguageTextCut, TextIsWhatFollowsTheFirstColonAndOneCharacter) {
    struct Case {
        const char* line;
        const char* text;
    };
    // The character after the colon is dropped whatever it is, so "k:abc" loses its "a" and ":: x"
    // its second colon. Without a colon only the first character goes. Further blanks, in front or
    // at the end, belong to the text.
    const Case cases[] = {
        {"k:abc", "bc"},   {"k: abc", "abc"},
        {"k:", ""},        {"k: ", ""},
        {"abc", "bc"},     {"", ""},
        {"a", ""},         {"k:  two", " two"},
        {"k: a:b", "a:b"}, {"k: ends blank ", "ends blank "},
        {":: x", " x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutLanguageText(c.line), c.text) << '"' << c.line << '"';
}

TEST_F(LanguageFileTest, CutRuleAndFolderTextRuleInAFile) {
    struct Case {
        const char* line770;
        const char* text770;
    };
    // The cut comes first, then a blank is added only where the text does not begin with one. "k:
    // Ordner" cuts to " Ordner" and stays so, "k:   Ordner" keeps both its blanks, and "Ordner"
    // without a colon loses its "O" and becomes " rdner".
    const Case cases770[] = {
        {"k: Ordner", " Ordner"}, {"k:  Ordner", " Ordner"}, {"k:   Ordner", "  Ordner"},
        {"k:xOrdner", " Ordner"}, {"Ordner", " rdner"},
    };
    for (const Case& c770 : cases770) {
        SCOPED_TRACE(c770.line770);
        std::vector<std::string> lines = TranslatedFileLines();
        // The same cut seen through a whole file: texts 10 to 14 get these lines, and the two
        // empty results do not reject it.
        const char* cutLines[] = {"k:abc", "k: abc", "k:", "k: ", "abc"};
        const char* cutTexts[] = {"bc", "abc", "", "", "bc"};
        for (int i = 0; i < 5; ++i)
            lines[TextLine(10 + i)] = cutLines[i];
        lines[TextLine(770)] = c770.line770;
        Write("cut.txt", JoinLines(lines));
        ASSERT_EQ(LoadLanguageFile(state, context, "cut.txt"), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(state.Text(10 + i), cutTexts[i]) << cutLines[i];
        EXPECT_EQ(state.Text(770), c770.text770);
    }
}

TEST_F(LanguageFileTest, AboutGroupFillsTheMemo) {
    struct Case {
        const char* name;
        std::vector<std::string> tail;                    // lines after the main group's end marker
        std::optional<std::vector<std::string>> memoTail; // nothing: memo unchanged
    };
    const std::vector<std::string> launcherGroup = {
        "", "=== KivLauncher text group ===", "", "a: b", "", "=== end KivLauncher text group ==="};
    auto withLauncher = [&](std::vector<std::string> about) {
        std::vector<std::string> tail = launcherGroup;
        tail.insert(tail.end(), about.begin(), about.end());
        return tail;
    };
    // The group counts from the first exact header after the main group. The line below the header
    // is skipped and the rest is added to the memo head; if nothing follows the skipped line, one
    // empty line is added. A header with no line after it changes nothing. The load succeeds in
    // all these cases.
    const Case cases[] = {
        {"after the launcher group",
         withLauncher({"", "=== about text group ===", "ignored", "Step one", "", "Step three"}),
         std::vector<std::string>{"Step one", "", "Step three"}},
        {"right after the end marker",
         {"=== about text group ===", "ignored", "only line"},
         std::vector<std::string>{"only line"}},
        {"ends with the ignored line", withLauncher({"=== about text group ===", "ignored"}),
         std::vector<std::string>{""}},
        {"ends with the ignored line, empty",
         {"=== about text group ===", ""},
         std::vector<std::string>{""}},
        {"ends with an empty line",
         {"=== about text group ===", "ignored", "x", ""},
         std::vector<std::string>{"x", ""}},
        {"only the first header counts",
         {"=== about text group ===", "=== about text group ===", "x"},
         std::vector<std::string>{"x"}},
        {"header on the last line", withLauncher({"=== about text group ==="}), std::nullopt},
        {"no about group", launcherGroup, std::nullopt},
        {"file ends after the end marker", {}, std::nullopt},
        {"header with a trailing blank",
         {"=== about text group === ", "ignored", "x"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* lineEnd : {"\n", "\r\n"}) {
            Write("about.txt", JoinLines(TranslatedFileLines(c.tail), lineEnd));
            // Stands for a memo from an earlier load; it must stay when no usable about group is
            // found.
            state.aboutMemo = {"before"};
            ASSERT_EQ(LoadLanguageFile(state, context, "about.txt"), 0);
            std::vector<std::string> expected = {"before"};
            if (c.memoTail) {
                // The old memo is replaced, not extended: the head comes first, then the group's
                // lines.
                expected = ExpectedMemoHead();
                expected.insert(expected.end(), c.memoTail->begin(), c.memoTail->end());
            }
            EXPECT_EQ(state.aboutMemo, expected);
        }
    }
}

TEST_F(LanguageFileTest, BuiltInLanguageReadsNoFileAndKeepsTheInformation) {
    Write("good.txt", JoinLines(TranslatedFileLines()));
    // Starting from a translated table shows that the built-in language really puts the English
    // texts back.
    LoadLanguage(state, context, "good.txt");
    ExpectTranslatedTexts();
    ASSERT_EQ(state.languageInfo, kInfo);

    // A file named like the built-in word is never read.
    Write(kBuiltInLanguageName, JoinLines(TranslatedFileLines()));
    // The first load has already called the hook, so the count starts again before the built-in
    // language is chosen.
    applyCount = 0;
    state.languageInfo = "earlier";
    LoadLanguage(state, context, kBuiltInLanguageName);
    ExpectEnglishTexts();
    EXPECT_EQ(state.languageInfo, "earlier");
    EXPECT_EQ(applyCount, 1);
    // The built-in word is not kept as the language name; the state holds the default file's name
    // afterwards.
    EXPECT_EQ(state.languageName, kDefaultLanguageName);

    // No hook at all is fine too.
    context.applyTextsMain = nullptr;
    // Calling an empty std::function throws std::bad_function_call, so LoadLanguage has to check
    // the hook before using it.
    LoadLanguage(state, context, "good.txt");
    ExpectTranslatedTexts();
}

TEST_F(LanguageFileTest, NamesLeavingTheLanguageFolderGiveTheEnglishTexts) {
    const std::string good = JoinLines(TranslatedFileLines());
    // Both files exist and have valid content, so only the name can be the reason for their
    // refusal.
    share.Write("outside.txt", good);
    Write("sub/inner.txt", good);
    for (const char* name : {"../outside.txt", "sub/inner.txt"}) {
        applyCount = 0;
        LoadLanguage(state, context, name);
        ExpectEnglishTexts();
        EXPECT_EQ(applyCount, 1) << name;
    }
    // The same content under a plain name loads, which proves that the refusals above were not
    // caused by the content.
    Write("good.txt", good);
    LoadLanguage(state, context, "good.txt");
    ExpectTranslatedTexts();
}

} // namespace language_file_tests
