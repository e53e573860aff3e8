#include "config/ConfTestSupport.h"
#include "support/CaseNames.h"

#include <functional>

namespace conf_hand_edit_tests {

using conf_test::ConfLines;
using conf_test::ConfTest;
using conf_test::JoinLines;
using conf_test::WithLine;

namespace {

// A file whose values differ from the defaults on lines before and after the edited ones.
class HandEditTest : public ConfTest {
protected:
    // Works on a copy, so settings_ keeps its defaults and any changed value found there after
    // parsing must come from the text. The line numbers beside the values are what the tests
    // compare with, so they have to follow the layout of the file.
    std::string Base() {
        Settings s = settings_;
        s.TaskWindowKeepOpenMode = 1; // line 17
        s.DefaultArchiveFormat = 3;   // line 32
        s.LastArchiveFormat = 5;      // line 35
        s.KivLevel = 5;               // line 38
        s.WindowWidth = 1500;         // line 123
        s.ZipMethod = "Deflate64";    // line 181
        s.BrowserViewStyle = 2;       // line 236
        s.SevenZipAlias = "7zz";      // line 769
        s.SevenZipCipher = 2;         // line 864
        return ComposeConf(s, theme_, hooks_);
    }

    // Lines count from 1. Replacing one keeps the number of lines, so all other entries stay where
    // the reader expects them.
    ConfReadResult ReadEdited(size_t line, const std::string& content) {
        return Parse(WithLine(Base(), line, content));
    }
};

using testing_support::CaseName;

struct StopCase {
    const char* what;
    size_t line;
    const char* content;
    bool accepted; // the check line was read before
};

class ReadStops : public HandEditTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ReadStops, AtTheBadLineAndLaterSettingsKeepTheirDefaults) {
    const StopCase& c = GetParam();
    ConfReadResult result = ReadEdited(c.line, c.content);
    EXPECT_EQ(result.status, ConfReadStatus::Stopped);
    // The reported number counts from 1 like the lines in the table, so it can be compared without
    // a shift.
    EXPECT_EQ(result.failedLine, c.line);
    EXPECT_EQ(ConfAccepted(settings_), c.accepted);
    EXPECT_EQ(settings_.ConfCheckValue, c.accepted ? "Tessaro" : "unchecked");

    // Read before the line: the file's values; after it: the defaults.
    EXPECT_EQ(settings_.TaskWindowKeepOpenMode, 1);
    EXPECT_EQ(settings_.KivLevel, c.line > 38 ? 5 : 1);
    EXPECT_EQ(settings_.WindowWidth, c.line > 123 ? 1500 : 1024);
    EXPECT_EQ(settings_.ZipMethod, c.line > 181 ? "Deflate64" : "Deflate");
    EXPECT_EQ(settings_.BrowserViewStyle, c.line > 236 ? 2 : 0);
    EXPECT_EQ(settings_.SevenZipAlias, c.line > 769 ? "7zz" : "7z");
    EXPECT_EQ(settings_.SevenZipCipher, 0);
    // A failed read always falls back to the last used archiving format.
    EXPECT_EQ(settings_.DefaultArchiveFormat, 18);
    EXPECT_EQ(settings_.LastArchiveFormat, 0);
}

INSTANTIATE_TEST_SUITE_P(
    HandEdits, ReadStops,
    ::testing::Values(StopCase{"word in a byte line", 38, "five", false},
                      StopCase{"byte above 255", 38, "256", false},
                      StopCase{"negative byte", 38, "-1", false},
                      StopCase{"empty byte line", 38, "", false},
                      StopCase{"word in an int line", 123, "wide", false},
                      StopCase{"decimal point in an int line", 123, "1500.0", false},
                      StopCase{"int beyond 32 bits", 123, "4294967296", false},
                      StopCase{"archive browser style 300", 62, "300", false},
                      StopCase{"word in a flag line", 264, "yes", true},
                      StopCase{"word after the check line", 236, "details", true},
                      StopCase{"no selection in the action list", 706, "-1", true},
                      StopCase{"word in the last line", 864, "AES", true}),
    CaseName<StopCase>);

// For an odd line that the reader accepts or replaces. The check also receives the process
// options, because some values are copied there while reading.
struct GoesOnCase {
    const char* what;
    size_t line;
    const char* content;
    std::function<void(const Settings&, const ProcessOptions&)> check;
};

class ReadGoesOn : public HandEditTest, public ::testing::WithParamInterface<GoesOnCase> {};

TEST_P(ReadGoesOn, ToTheLastLine) {
    const GoesOnCase& c = GetParam();
    // Neither 7 is a value the text sets, so a 0 found later must have been stored by the reader
    // and not left over.
    processOptions_.startMode = 7;
    processOptions_.metacharacterMode = 7;
    ConfReadResult result = ReadEdited(c.line, c.content);
    EXPECT_EQ(result.status, ConfReadStatus::Complete) << result.failedLine;
    EXPECT_TRUE(ConfAccepted(settings_));
    // The base text has cipher 2 and the default is 0, so this fails if the reader ends early but
    // still reports success.
    EXPECT_EQ(settings_.SevenZipCipher, 2); // the last line was read
    c.check(settings_, processOptions_);
}

INSTANTIATE_TEST_SUITE_P(
    HandEdits, ReadGoesOn,
    ::testing::Values(GoesOnCase{"byte 255", 38, "255",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // The largest value a byte line takes; 256 on the same line
                                     // stops the reader.
                                     EXPECT_EQ(s.KivLevel, 255);
                                 }},
                      GoesOnCase{"flag 2 is false", 264, "2",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // A flag line needs a number, but not just any nonzero number
                                     // means true. The word "yes" on this line stops the reader.
                                     EXPECT_FALSE(s.ShowMenuBar);
                                 }},
                      GoesOnCase{"word in the process mode", 59, "x",
                                 [](const Settings& s, const ProcessOptions& p) {
                                     EXPECT_EQ(s.ProcessModeSetting, 0);
                                     EXPECT_EQ(p.startMode, 0);
                                 }},
                      GoesOnCase{"word in the metacharacter mode", 861, "x",
                                 [](const Settings& s, const ProcessOptions& p) {
                                     EXPECT_EQ(s.MetacharacterMode, 0);
                                     EXPECT_EQ(p.metacharacterMode, 0);
                                 }},
                      GoesOnCase{"word in the rendering style", 77, "x",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.IconInterpolation, 0);
                                 }},
                      GoesOnCase{"action index the list refuses", 706, "9",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // An index past the end of the list is replaced by 0, and so
                                     // is a word, while -1 on the same line stops the reader.
                                     EXPECT_EQ(s.ArchiveCreationAction, 0);
                                 }},
                      GoesOnCase{"word in the action index", 706, "x",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.ArchiveCreationAction, 0);
                                 }},
                      GoesOnCase{"emptied header", 37, "",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.KivLevel, 5);
                                 }},
                      GoesOnCase{"header in another language", 13, "[Sprache]",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.LanguageName, "default.txt");
                                 }},
                      GoesOnCase{"empty text", 181, "",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.ZipMethod, "");
                                 }},
                      GoesOnCase{"empty 7z alias", 769, "",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.SevenZipAlias, "7z");
                                 }},
                      GoesOnCase{"native drag and drop 7", 505, "7",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // Any effect of the 7 is reduced to 1, and the two drag modes
                                     // come out as opposites: 1 and 0 here, while a 0 in the file
                                     // switches the own mode on.
                                     EXPECT_EQ(s.NativeDragDrop, 1);
                                     EXPECT_EQ(s.OwnDragDropMode, 0);
                                 }},
                      GoesOnCase{"own drag and drop", 505, "0",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.OwnDragDropMode, 1);
                                 }},
                      GoesOnCase{"archive browser style 20", 62, "20",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // A byte that is neither 0 nor 1 ends up as 0 here, but 300
                                     // on this line does not fit in a byte and stops the reader.
                                     EXPECT_EQ(s.ArchiveViewFlat, 0);
                                 }},
                      GoesOnCase{"flat archive browser", 62, "1",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.ArchiveViewFlat, 1);
                                 }},
                      GoesOnCase{"device path as the initial folder", 29, "\\\\.\\PhysicalDrive0",
                                 [](const Settings& s, const ProcessOptions&) {
                                     // A device path is not taken as a starting folder; the
                                     // default root is used instead.
                                     EXPECT_EQ(s.InitialBrowserFolder, "Computer's root");
                                 }},
                      GoesOnCase{"pipe options", 794, "1",
                                 [](const Settings& s, const ProcessOptions&) {
                                     EXPECT_EQ(s.TarPipe, 0);
                                 }},
                      GoesOnCase{"keep task log", 841, "1",
                                 [](const Settings& s, const ProcessOptions& p) {
                                     EXPECT_EQ(s.KeepTaskLog, 1);
                                     // The value must reach both places, since the process options
                                     // hold their own copy.
                                     EXPECT_EQ(p.logFlag, 1);
                                 }}),
    CaseName<GoesOnCase>);

TEST_F(HandEditTest, FileCutAfterTheCheckLineIsAcceptedWithLaterDefaults) {
    std::vector<std::string> lines = ConfLines(Base());
    lines.resize(233);
    ConfReadResult result = Parse(JoinLines(lines));
    EXPECT_EQ(result.status, ConfReadStatus::Stopped);
    EXPECT_EQ(result.failedLine, 236u); // the first number past the end
    EXPECT_TRUE(ConfAccepted(settings_));
    EXPECT_EQ(settings_.ZipMethod, "Deflate64");
    EXPECT_EQ(settings_.BrowserViewStyle, 0);
    EXPECT_EQ(settings_.SevenZipAlias, "7z");
    EXPECT_EQ(settings_.SevenZipCipher, 0);
}

TEST_F(HandEditTest, FilesThatMissTheCheckAreNotAccepted) {
    std::vector<std::string> cut = ConfLines(Base());
    cut.resize(200);
    std::vector<std::string> shifted = ConfLines(Base());
    shifted.erase(shifted.begin() + 14); // the empty line after the language
    const std::string texts[] = {JoinLines(cut), JoinLines(shifted),
                                 WithLine(Base(), 233, "tessaro"), ""};
    for (const std::string& text : texts) {
        // The parses share settings_, so each text starts again from defaults and is judged by
        // itself.
        SetDefaultSettings(settings_, {desktop_}, hooks_);
        Parse(text);
        EXPECT_FALSE(ConfAccepted(settings_)) << ConfLines(text).size();
    }
}

TEST_F(HandEditTest, MissingFileIsUnreadable) {
    ConfReadContext context{hooks_, processOptions_};
    // Set to something other than 18, to show that a missing file resets the format just as a stop
    // part-way does.
    settings_.DefaultArchiveFormat = 3;
    ConfReadResult result = ReadConfFile(folder_ / "conf.txt", settings_, theme_, context, false);
    EXPECT_EQ(result.status, ConfReadStatus::Unreadable);
    EXPECT_EQ(settings_.DefaultArchiveFormat, 18);
    EXPECT_FALSE(ConfAccepted(settings_));
}

TEST_F(HandEditTest, PathsAreKeptOnlyWhenTheirFoldersExist) {
    std::string other = folder_.path() + "other/";
    std::filesystem::create_directories(other);
    std::string text = Base();
    text = WithLine(text, 209, folder_.path() + "gone/"); // desktop
    text = WithLine(text, 218, "");                       // last output path
    text = WithLine(text, 318, folder_.path() + "gone/"); // last extraction path
    // The three fallbacks differ: a missing desktop folder leaves the desktop already set, an
    // empty output path takes the desktop, and a missing extraction folder gives an empty path.
    Parse(text);
    EXPECT_EQ(settings_.DesktopPath, desktop_);
    EXPECT_EQ(settings_.LastOutputPath, desktop_);
    EXPECT_EQ(settings_.LastExtractPath, "");

    text = WithLine(text, 209, other);
    text = WithLine(text, 318, other);
    // Parsed without going back to defaults. The folder accepted here is what the last parse in
    // this test finds already in place.
    Parse(text);
    EXPECT_EQ(settings_.DesktopPath, other);
    EXPECT_EQ(settings_.LastOutputPath, other); // the empty line takes the desktop just read
    EXPECT_EQ(settings_.LastExtractPath, other);

    Parse(WithLine(text, 209, ""));
    EXPECT_EQ(settings_.DesktopPath, other); // an empty line keeps what was there
}

// Options 1 to 5 each set a mode and a threshold, and an unknown option such as 9 acts like 0.
// Options 0 and 3 both give a threshold of 8, so only the caption call tells them apart.
TEST_F(HandEditTest, VirtualModeOptionSetsModeAndThreshold) {
    const struct {
        const char* option;
        bool on;
        int32_t threshold;
        bool defaultCaption;
    } cases[] = {{"0", true, 8, true},  {"1", true, 0, false},  {"2", true, 4, false},
                 {"3", true, 8, false}, {"4", true, 16, false}, {"5", false, 0, false},
                 {"9", true, 8, true}};
    for (const auto& c : cases) {
        // Called looks through everything recorded so far, so a caption call from an earlier case
        // would otherwise count for this one.
        hooks_.calls.clear();
        Parse(WithLine(Base(), 820, c.option));
        EXPECT_EQ(settings_.VirtualModeOn, c.on) << c.option;
        EXPECT_EQ(settings_.VirtualModeThreshold, c.threshold) << c.option;
        EXPECT_EQ(hooks_.Called("SetVirtualModeDefaultCaption"), c.defaultCaption) << c.option;
    }
}

TEST_F(HandEditTest, LayoutLoadsOnlyWhenAskedForAndPresent) {
    std::string layout = folder_.Write("jobs.txt", "x");
    std::string text = WithLine(WithLine(Base(), 699, "1"), 700, layout);
    Parse(text);
    EXPECT_TRUE(hooks_.Called("LoadLayout " + layout));

    hooks_.calls.clear();
    // First the switch is off with a good path, then it is on with a path that does not exist. The
    // calls of both parses pile up and are checked together.
    Parse(WithLine(text, 699, "0"));
    Parse(WithLine(text, 700, layout + ".gone"));
    // Compares only the start of each call, so loading any path at all would be noticed.
    for (const std::string& call : hooks_.calls)
        EXPECT_NE(call.rfind("LoadLayout", 0), 0u);
}

// The whole list is compared, so an extra, missing or moved call fails the test. A new hook call
// in the reader needs an entry here at the place its line has in the file.
TEST_F(HandEditTest, ReadingCallsTheOtherSubsystemsInFileOrder) {
    Parse(DefaultText());
    const std::vector<std::string> expected = {"LoadLanguage default.txt",
                                               "SetFlatArchives 0",
                                               "ApplyBrowserLevel 3",
                                               "SyncRenderingMenu 0",
                                               "PurgeMissingRecentArchives",
                                               "ReadcbHash 13",
                                               "SetBrowserSortOrder 1",
                                               "UpdateSearchHistoryMenus",
                                               "PurgeMissingRecentFolders",
                                               "UpdateRecentPathMenus",
                                               "FillRecentGrid",
                                               "MarkVolatileOptions 0",
                                               "EnableForcedTypeList 0",
                                               "EnableDragTimer 1",
                                               "ParseEvaluateExtensions",
                                               "ApplyToolbarStyle",
                                               "SetDirsBeforeFiles 1",
                                               "SetSevenZipSyntaxTag 0",
                                               "DetectRar",
                                               "CheckTabSaveMenu 0",
                                               "SetCodePageMenus",
                                               "ApplyTarPipeOption",
                                               "ApplyUntarPipeOption",
                                               "ParseEvaluateExtensionsSecondary",
                                               "SetIncludeHiddenItems 1",
                                               "SetVirtualModeDefaultCaption",
                                               "ApplyLogMenuState 0",
                                               "SetKeyfileWindowSizeLimit 1"};
    EXPECT_EQ(hooks_.calls, expected);

    // Without this, the ApplyToolbarStyle recorded by the first parse would still be found below.
    hooks_.calls.clear();
    std::string text = DefaultText();
    text = WithLine(text, 283, "2"); // tool bar mode
    text = WithLine(text, 305, "5"); // working folder: none
    text = WithLine(text, 817, "0"); // hidden items
    Parse(text);
    EXPECT_FALSE(hooks_.Called("ApplyToolbarStyle"));
    // The mode is stored as active even though no style is applied for it.
    EXPECT_EQ(settings_.ToolbarModeActive, 2);
    EXPECT_TRUE(hooks_.Called("DisableRelativeExtractionCheckBox"));
    EXPECT_TRUE(hooks_.Called("SetIncludeHiddenItems 0"));
}

} // namespace

} // namespace conf_hand_edit_tests
