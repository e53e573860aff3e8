/*
 * Runs ValidateSettings over deliberately wrong settings and checks what each one becomes. A test
 * writes fields of settings_, calls Validate(), which corrects that same object in place, and then
 * compares the fields with the expected fallback. What the rules need to know of the machine
 * (screens, folders, column widths, 7z methods) comes from inputs_, so a test changes inputs_
 * before the call to see another outcome. Calls that validation makes to the rest of the program
 * are looked up by name in hooks_. One test reads its values from configuration text first, and
 * the one on the rule table needs no settings at all.
 */
#include "config/SettingsValidation.h"

#include "ConfTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace settings_validation_tests {

namespace {

using conf_test::ConfTest;

// A numeric setting reached by name, whatever its stored kind.
struct Field {
    // Both functions speak int64_t, so one table can hold settings of different integer widths and
    // signs.
    std::function<int64_t(const Settings&)> get;
    std::function<void(Settings&, int64_t)> set;
};

// The getter widens with braces, which refuse a narrowing conversion, so a member whose type does
// not fit int64_t fails to compile. The setter casts without a check: a table value must fit the
// stored type, since 300 written to a uint8_t would arrive as 44 and the rule would judge 44.
template <typename T> Field Member(T Settings::*member) {
    return {[member](const Settings& s) { return int64_t{s.*member}; },
            [member](Settings& s, int64_t v) { s.*member = static_cast<T>(v); }};
}

// Same as Member for one slot of an array setting; N is deduced from the member. The index is not
// checked against N, so a row must name a slot that exists.
template <typename T, size_t N> Field Element(std::array<T, N> Settings::*member, size_t index) {
    return {[member, index](const Settings& s) { return int64_t{(s.*member)[index]}; },
            [member, index](Settings& s, int64_t v) { (s.*member)[index] = static_cast<T>(v); }};
}

// settings_, hooks_, folder_ and desktop_ are not declared here but inherited from ConfTest. The
// fixture adds the inputs, and GoogleTest builds a fresh one for each test, so changes to inputs_
// do not leak between tests.
class SettingsValidationTest : public ConfTest {
protected:
    void SetUp() override {
        ConfTest::SetUp();
        // Ends with a slash because the start folder tests compare whole strings, and is created
        // on disk because another test needs an output folder that exists.
        home_ = folder_.path() + "home/";
        std::filesystem::create_directories(home_);
        // A single screen at the origin; the position tests depend on its edges at 1920 and 1080.
        inputs_.screens = {{0, 0, 1920, 1080}};
        inputs_.homeFolder = home_;
        inputs_.start.desktopFolder = desktop_;
        // All seven widths differ, so an expected value shows which default a column was given.
        inputs_.start.baseColumnWidths = {241, 81, 82, 83, 161, 61, 101};
    }

    // Passes inputs_ anew on each call, so a test can change it between two calls and the second
    // one sees the change.
    void Validate() { ValidateSettings(settings_, inputs_, hooks_); }

    std::string home_;
    SettingsValidationInputs inputs_;
};

TEST(SettingsValidationTable, EveryRuleNamesANumberOfTheFile) {
    // Compared with an empty list instead of tested for emptiness, so that a failure prints the
    // names that do not match.
    EXPECT_EQ(FindRangeRuleMismatches(), std::vector<std::string>{});
}

// Guards against a default that its own rule would reject. Comparing the composed text covers
// whatever Compose() writes without naming the fields.
TEST_F(SettingsValidationTest, DefaultsPassUnchanged) {
    const std::string before = Compose();
    Validate();
    EXPECT_EQ(Compose(), before);
}

// One row: value is stored through field, and expected is what must be there after validation. It
// equals value when the row checks a limit that is still allowed.
struct RangeCase {
    const char* setting;
    Field field;
    int64_t value;
    int64_t expected;
};

TEST_F(SettingsValidationTest, NumbersOutsideTheirRangeTakeTheirFallback) {
    // A fallback is not the nearest limit: RAR recovery keeps 100 but turns 101 into 3. Limits
    // belong to the single setting: 18 stays as the default format, yet becomes 0 as the last
    // format. Slots of one array differ too, as checksum flags 6 and 7 turn the same 2 into 1 and
    // 0.
    const RangeCase cases[] = {
        {"RAR recovery % low", Member(&Settings::RarRecoveryPercent), 0, 3},
        {"RAR recovery % top", Member(&Settings::RarRecoveryPercent), 100, 100},
        {"RAR recovery % high", Member(&Settings::RarRecoveryPercent), 101, 3},
        {"middle click, no lower bound", Member(&Settings::MiddleClickAction), -1, -1},
        {"middle click high", Member(&Settings::MiddleClickAction), 5, 3},
        {"default format: last used", Member(&Settings::DefaultArchiveFormat), 18, 18},
        {"default format high", Member(&Settings::DefaultArchiveFormat), 19, 18},
        {"last format high", Member(&Settings::LastArchiveFormat), 18, 0},
        {"7z syntax level high", Member(&Settings::SevenZipSyntaxLevel), 5, 0},
        {"7z syntax level top", Member(&Settings::SevenZipSyntaxLevel), 4, 4},
        {"task priority", Member(&Settings::TaskPriority), 4, 2},
        {"console mode", Member(&Settings::ConsoleInterfaceMode), 3, 2},
        {"process mode", Member(&Settings::ProcessModeSetting), 2, 0},
        {"metacharacter mode", Member(&Settings::MetacharacterMode), -1, 0},
        {"parallel jobs flag", Member(&Settings::ParallelJobs), 2, 1},
        {"extract to new folder flag", Member(&Settings::ExtractToNewFolder), 7, 0},
        {"sort column low", Member(&Settings::BrowserSortColumn), 0, 13},
        {"view style", Member(&Settings::BrowserViewStyle), 3, 0},
        {"checksum display", Element(&Settings::ChecksumOptions, 1), 3, 0},
        {"checksum algorithm", Element(&Settings::ChecksumOptions, 2), 19, 13},
        {"checksum flag 6", Element(&Settings::ChecksumOptions, 6), 2, 1},
        {"checksum flag 7", Element(&Settings::ChecksumOptions, 7), 2, 0},
        {"checksum flag 17", Element(&Settings::ChecksumOptions, 17), 2, 0},
        {"favourite 1", Element(&Settings::FavouriteFormats, 1), 2, 1},
        {"favourite 2", Element(&Settings::FavouriteFormats, 2), 2, 0},
        {"favourite 16", Element(&Settings::FavouriteFormats, 16), 2, 0},
        {"favourite 17", Element(&Settings::FavouriteFormats, 17), 2, 1},
        {"image 1", Element(&Settings::ImageEditParams, 1), 4, 1},
        {"image 2 low", Element(&Settings::ImageEditParams, 2), 0, 1024},
        {"image 2 top", Element(&Settings::ImageEditParams, 2), 40000, 40000},
        {"image 3 high", Element(&Settings::ImageEditParams, 3), 30001, 768},
        {"image 7 high", Element(&Settings::ImageEditParams, 7), 101, 90},
        {"image 11 high", Element(&Settings::ImageEditParams, 11), 40001, 10},
        {"image 12", Element(&Settings::ImageEditParams, 12), -1, 1},
        {"navigation group 3", Element(&Settings::NavigationGroupState, 3), 2, 1},
        {"navigation group 4", Element(&Settings::NavigationGroupState, 4), 2, 0},
        {"run group 1", Element(&Settings::RunGroupState, 1), 2, 1},
        {"run group 2", Element(&Settings::RunGroupState, 2), 2, 0},
        {"run group branch", Element(&Settings::RunGroupState, 3), 2, 0},
        {"side bar group 2", Element(&Settings::SideBarGroups, 2), 5, 1},
        {"zpaq option 2", Element(&Settings::ZpaqExtractOption, 2), 2, 1},
        {"zpaq option 3", Element(&Settings::ZpaqExtractOption, 3), 2, 0},
        {"custom archive mode", Member(&Settings::CustomArchiveMode), 6, 1},
        {"custom extract mode", Member(&Settings::CustomExtractMode), 6, 1},
        {"extract-all mode", Member(&Settings::ExtractAllMode), 3, 2},
        {"extract-all scope", Member(&Settings::ExtractAllScope), 2, 1},
        {"7z alternative action", Member(&Settings::SevenZipAltAction), 5, 0},
        {"arc alternative action", Member(&Settings::ArcAltAction), 6, 0},
        {"ace alternative action", Member(&Settings::AceAltAction), 4, 0},
        {"spanning mode", Member(&Settings::SpanningMode), 14, 0},
        {"spanning mode, last volume choice", Member(&Settings::SpanningMode), 13, 13},
        {"spanning size low", Member(&Settings::SpanningSize), 0, 100},
        {"spanning size top", Member(&Settings::SpanningSize), 1000000000, 1000000000},
        {"spanning unit", Member(&Settings::SpanningUnit), 11, 2},
        {"first toolbar entry", Member(&Settings::ToolbarMode), 8, 0},
        {"second toolbar entry", Member(&Settings::ToolbarVisible), 0, 1},
        {"second toolbar entry top", Member(&Settings::ToolbarVisible), 3, 3},
        {"search bar mode", Member(&Settings::SearchBarMode), 2, 0},
        {"search bar position", Member(&Settings::SearchBarPosition), -5, 800},
        {"navigation splitter, no upper bound", Member(&Settings::NavSplitterHeight), 100000,
         100000},
        {"navigation splitter low", Member(&Settings::NavSplitterHeight), -1, 220},
        {"options splitter low", Member(&Settings::OptionsSplitterPosition), 0, 180},
        {"RAR recovery volumes low", Member(&Settings::RarRecoveryVolumes), 0, 1},
        {"RAR recovery volumes high", Member(&Settings::RarRecoveryVolumes), 200, 200},
        {"two-step extraction", Member(&Settings::TwoStepExtraction), 2, 1},
        {"two-step extraction negative", Member(&Settings::TwoStepExtraction), -3, -3},
        {"virtual mode high", Member(&Settings::VirtualModeOption), 6, 0},
        {"virtual mode negative", Member(&Settings::VirtualModeOption), -1, -1},
        {"tar pipe", Member(&Settings::UntarPipe), 2, 0},
        {"start folder mode", Member(&Settings::StartFolderMode), 5, 0},
        {"run confirm mode", Member(&Settings::RunConfirmMode), 4, 0},
        {"deletion after extraction", Member(&Settings::DeleteAfterExtraction), 2, 0},
        {"zstd level", Member(&Settings::ZstdLevel), 9, 2},
        {"ARC level", Member(&Settings::ArcLevel), 10, 4},
        {"KIV object check", Member(&Settings::KivObjectCheck), 14, 11},
        {"browser hash low", Member(&Settings::BrowserHashAlgorithm), 0, 4},
        {"address menu low", Member(&Settings::AddressMenuDefault), 0, 2},
    };
    for (const RangeCase& c : cases) {
        // All rows share one expectation, so the label is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.setting);
        // Validation may change more than the field under test, such as working copies, so the
        // whole object is put back and each row starts from the same settings.
        Settings saved = settings_;
        c.field.set(settings_, c.value);
        Validate();
        EXPECT_EQ(c.field.get(settings_), c.expected);
        settings_ = saved;
    }
}

TEST_F(SettingsValidationTest, HandEditedFileIsCorrectedAfterTheRead) {
    std::vector<std::string> lines = conf_test::ConfLines(DefaultText());
    // The value of a setting stands on the line after its header; the loop bound keeps i + 1
    // inside the list. A header that matches no line changes nothing and raises no error, so the
    // spellings below must be exactly those of the file.
    auto setValue = [&lines](const std::string& header, const std::string& value) {
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == header) lines[i + 1] = value;
    };
    setValue("[RAR recovery records %]", "0");
    setValue("[default 7z compression method]", "ppmd");
    setValue("[left]", "5000");
    setValue("[preferred checksum and hash algorithms]", std::string(1001, 'A'));
    // Reading accepts these values and reports a complete file; putting them right is left to the
    // validation that follows. The assertion stops the test if the read ended early, as the checks
    // after it would then mean little.
    ASSERT_EQ(Parse(conf_test::JoinLines(lines)).status, ConfReadStatus::Complete);
    Validate();
    EXPECT_EQ(settings_.RarRecoveryPercent, 3);
    EXPECT_EQ(settings_.SevenZipMethod, "PPMd");
    // 5000 lies right of the single 1920 wide screen, so the window takes its fallback position.
    EXPECT_EQ(settings_.WindowLeft, 64);
    EXPECT_EQ(settings_.PreferredHashAlgorithms, Settings{}.PreferredHashAlgorithms);
}

// The same text goes into both method settings, with one expected result each, because the two
// formats know different methods.
struct MethodCase {
    std::string written;
    std::string seven;
    std::string zip;
};

TEST_F(SettingsValidationTest, MethodsTakeTheirKnownSpellingOrTheDefault) {
    // Letter case is ignored and the known spelling stored: "ppmd" becomes "PPMd" in both. A
    // method known to one format gives the other its default, so "xz" is XZ for zip but LZMA2 for
    // 7z.
    const MethodCase cases[] = {
        {"lzma2", "LZMA2", "Deflate"},  {"Deflate64", "Deflate64", "Deflate64"},
        {"ppmd", "PPMd", "PPMd"},       {"xz", "LZMA2", "XZ"},
        {"Zstd", "LZMA2", "Deflate"},   {"", "LZMA2", "Deflate"},
        {"LZMA2 ", "LZMA2", "Deflate"}, {"Store", "LZMA2", "Deflate"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.written);
        settings_.SevenZipMethod = c.written;
        settings_.ZipMethod = c.written;
        Validate();
        EXPECT_EQ(settings_.SevenZipMethod, c.seven);
        EXPECT_EQ(settings_.ZipMethod, c.zip);
    }
}

TEST_F(SettingsValidationTest, ExtraCodecMethodsStayWhenThe7zProgramOffersThem) {
    // The accepted 7z methods are an input. With the full list "zstd" is kept and respelled, while
    // the table above, which leaves the input alone, sees "Zstd" replaced by LZMA2.
    inputs_.sevenZipMethods = AllSevenZipMethods();
    settings_.SevenZipMethod = "zstd";
    Validate();
    EXPECT_EQ(settings_.SevenZipMethod, "Zstd");
}

// Each coordinate is judged by itself, so the top can be reset to 64 while the left stays. Both
// edges count as on the screen: 1920 and 1080 are kept, 1081 and -1 are not.
TEST_F(SettingsValidationTest, PositionsOffEveryScreenAreReset) {
    settings_.WindowLeft = 1920;
    settings_.WindowTop = 1081;
    settings_.LauncherLeft = -1;
    settings_.LauncherTop = 1080;
    settings_.WindowWidth = 99999;
    settings_.LauncherHeight = -5;
    Validate();
    EXPECT_EQ(settings_.WindowLeft, 1920); // the edge is on the screen
    EXPECT_EQ(settings_.WindowTop, 64);
    EXPECT_EQ(settings_.LauncherLeft, 92);
    EXPECT_EQ(settings_.LauncherTop, 1080);
    EXPECT_EQ(settings_.WindowWidth, 99999); // sizes are not checked
    EXPECT_EQ(settings_.LauncherHeight, -5);

    // One past the edge that was accepted above.
    settings_.WindowLeft = 1921;
    Validate();
    EXPECT_EQ(settings_.WindowLeft, 64);
}

TEST_F(SettingsValidationTest, PositionOnASecondScreenStays) {
    // This screen covers 1920 to 3200 across and -200 to 824 down. So 2500 and the negative top
    // -100 are on it, while 3300 is beyond its right edge.
    inputs_.screens.push_back({1920, -200, 1280, 1024});
    settings_.WindowLeft = 2500;
    settings_.WindowTop = -100;
    settings_.LauncherLeft = 3300;
    Validate();
    EXPECT_EQ(settings_.WindowLeft, 2500);
    EXPECT_EQ(settings_.WindowTop, -100);
    EXPECT_EQ(settings_.LauncherLeft, 92);

    inputs_.screens.clear(); // nothing known about the screens: nothing to compare with
    // Written again because the first pass replaced it with 92.
    settings_.LauncherLeft = 3300;
    Validate();
    EXPECT_EQ(settings_.LauncherLeft, 3300);
}

TEST_F(SettingsValidationTest, TextListsEmptyOrTooLongTakeTheirBuiltInList) {
    const Settings defaults;
    // The longest accepted length depends on the list: 1000 characters are kept here and 1001 are
    // too long, whereas the run-confirmation list may hold 10000.
    settings_.PreferredHashAlgorithms = std::string(1000, 'A');
    settings_.ExtractAllExtensions = std::string(1001, 'b');
    settings_.RunConfirmExtensions = std::string(10000, 'c');
    Validate();
    EXPECT_EQ(settings_.PreferredHashAlgorithms, std::string(1000, 'A'));
    EXPECT_EQ(settings_.ExtractAllExtensions, defaults.ExtractAllExtensions);
    EXPECT_EQ(settings_.RunConfirmExtensions, std::string(10000, 'c'));
    EXPECT_TRUE(hooks_.Called("ParseEvaluateExtensions"));
    // The run-confirmation list was kept in this pass, so its parse is not asked for; the second
    // pass, which replaces that list, expects the call.
    EXPECT_FALSE(hooks_.Called("ParseEvaluateExtensionsSecondary"));

    // An emptied run-confirmation list must not leave the program running files unasked.
    hooks_.calls.clear();
    // The log was cleared just before, so the hook check at the end can be met by this second pass
    // alone.
    settings_.PreferredHashAlgorithms = std::string(1001, 'A');
    settings_.RunConfirmExtensions.clear();
    Validate();
    EXPECT_EQ(settings_.PreferredHashAlgorithms, defaults.PreferredHashAlgorithms);
    EXPECT_EQ(settings_.RunConfirmExtensions, defaults.RunConfirmExtensions);
    EXPECT_TRUE(hooks_.Called("ParseEvaluateExtensionsSecondary"));
}

// The field initial feeds InitialBrowserFolder, which is input and result at once: it holds the
// last browsed folder going in and the chosen start folder coming out.
struct StartFolderCase {
    const char* name;
    uint8_t mode;
    std::string initial;
    std::string desktop;
    std::string custom;
    std::string expected;
};

TEST_F(SettingsValidationTest, StartFolderFollowsTheChoice) {
    const std::string root = "Computer's root";
    const std::string last = folder_.path() + "last/";
    const std::string custom = folder_.path() + "custom/";
    const std::string gone = folder_.path() + "gone/";
    // The folders last and custom must exist on disk, because validation tells a usable folder
    // from a missing one; gone is left uncreated for that reason.
    std::filesystem::create_directories(last);
    std::filesystem::create_directories(custom);
    // A missing last folder leads to the root, but a missing custom folder falls back to the last
    // one. With no desktop path the result is the root, although the same pass fills in that path:
    // the start folder follows the path as it was written. The unknown choice 9 ends like choice
    // 0, the fallback the range table shows for this setting, and so gives the last folder.
    const StartFolderCase cases[] = {
        {"last browsed", 0, last, desktop_, "", last},
        {"last browsed is gone", 0, gone, desktop_, "", root},
        {"last browsed is empty", 0, "", desktop_, "", root},
        {"computer view", 1, last, desktop_, "", root},
        {"home", 2, last, desktop_, "", home_},
        {"desktop", 3, last, desktop_, "", desktop_},
        {"desktop not set", 3, last, "", "", root},
        {"custom", 4, last, desktop_, custom, custom},
        {"custom is gone", 4, last, desktop_, gone, last},
        {"unknown choice", 9, last, desktop_, custom, last},
    };
    for (const StartFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All four fields are set for each row, since validation overwrites the start folder and
        // may overwrite the desktop path.
        settings_.StartFolderMode = c.mode;
        settings_.InitialBrowserFolder = c.initial;
        settings_.DesktopPath = c.desktop;
        settings_.StartFolderCustom = c.custom;
        Validate();
        EXPECT_EQ(settings_.InitialBrowserFolder, c.expected);
    }
}

TEST_F(SettingsValidationTest, DesktopPathIsAnExistingFolderEndingWithTheSeparator) {
    // Written without a closing slash on purpose: one row expects the slash to be added, another
    // that a path which has it does not get a second.
    const std::string other = folder_.path() + "other";
    std::filesystem::create_directories(other);
    const std::pair<std::string, std::string> cases[] = {
        {"", desktop_},
        {folder_.path() + "gone/", desktop_},
        {other, other + "/"},
        {other + "/", other + "/"},
    };
    for (const auto& [written, expected] : cases) {
        SCOPED_TRACE(written);
        settings_.DesktopPath = written;
        Validate();
        EXPECT_EQ(settings_.DesktopPath, expected);
    }
}

TEST_F(SettingsValidationTest, UnusableColumnWidthsTakeTheColumnsCurrentDefault) {
    // A reference, so w shows the corrected widths after each pass.
    auto& w = settings_.BrowserColumnWidths;
    w = {2049, 25, 26, 1024, 1025, 0, 0, 5000, -1, 1025, 25};
    Validate();
    // 0 and 26 are kept and 25 is refused; 1024 is kept and 1025 refused, except that column 0 may
    // go up to 2048. Defaults do not simply follow the index: column 9 takes the sixth base width,
    // 61, while columns 7, 8 and 10 take the last one, 101.
    const std::array<int32_t, 11> expected = {241, 81, 26, 1024, 161, 0, 0, 101, 101, 61, 101};
    EXPECT_EQ(w, expected);

    w[0] = 2048;
    Validate();
    EXPECT_EQ(w[0], 2048);
}

// A missing output folder is emptied, not exchanged for another folder; an existing one is left as
// written.
TEST_F(SettingsValidationTest, MissingOutputFoldersAreForgotten) {
    settings_.DefaultExtractOutput = folder_.path() + "gone/";
    settings_.DefaultArchiveOutput = home_;
    Validate();
    EXPECT_EQ(settings_.DefaultExtractOutput, "");
    EXPECT_EQ(settings_.DefaultArchiveOutput, home_);
}

TEST_F(SettingsValidationTest, WorkingCopiesAndFollowersSeeTheCorrectedValues) {
    settings_.ConsoleInterfaceMode = 7;
    // The working copy starts out wrong as well, so the 2 expected below must come from the
    // corrected setting.
    settings_.ConsoleInterfaceModeActive = 7;
    settings_.NativeDragDrop = 0;
    settings_.ToolbarMode = 3;
    settings_.BrowserSpeedLevel = 9;
    settings_.IconInterpolation = 7;
    settings_.SevenZipSyntaxLevel = 5;
    settings_.KeyfileSizeLimit = 4;
    Validate();
    EXPECT_EQ(settings_.ConsoleInterfaceModeActive, 2);
    // The opposite of NativeDragDrop: 0 gives 1 here, and 1 gives 0 at the end of the test.
    EXPECT_EQ(settings_.OwnDragDropMode, 1);
    EXPECT_EQ(settings_.ToolbarModeActive, 3);
    // The logged text includes the argument, which proves the order: hooks run after the
    // correction. The level 9 arrives as 3; a hook called too early would have logged 9.
    EXPECT_TRUE(hooks_.Called("ApplyBrowserLevel 3"));
    EXPECT_TRUE(hooks_.Called("SyncRenderingMenu 0"));
    EXPECT_TRUE(hooks_.Called("SetSevenZipSyntaxTag 0"));
    EXPECT_TRUE(hooks_.Called("SetKeyfileWindowSizeLimit 1"));

    settings_.NativeDragDrop = 1;
    Validate();
    EXPECT_EQ(settings_.OwnDragDropMode, 0);
}

} // namespace

} // namespace settings_validation_tests
