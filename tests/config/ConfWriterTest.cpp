#include "config/ConfTestSupport.h"

namespace conf_writer_tests {

using conf_test::ConfLines;
using conf_test::ConfTest;

namespace {

// Window values as the main window would report them.
class WindowHooks : public conf_test::RecordingHooks {
public:
    // Each value starts unset, and its getter then reports nothing. A test fills in only the
    // controls it is about.
    std::optional<MainWindowPlacement> placement;
    std::optional<bool> sortedAscending;
    std::optional<BrowserListColumns> columns;
    std::optional<bool> extractToNewFolder;
    std::optional<bool> lettersDigitsOnly;
    std::optional<std::array<int32_t, 4>> advancedIndexes;
    std::optional<int32_t> actionIndex;
    std::optional<bool> compact;

    std::optional<MainWindowPlacement> MainWindowPlacementNow() override { return placement; }
    std::optional<bool> BrowserListSortedAscending() override { return sortedAscending; }
    std::optional<BrowserListColumns> BrowserListColumnsNow() override { return columns; }
    std::optional<bool> ExtractToNewFolderChecked() override { return extractToNewFolder; }
    std::optional<bool> PasswordLettersDigitsOnlyNow() override { return lettersDigitsOnly; }
    std::optional<std::array<int32_t, 4>> SevenZipAdvancedIndexes() override {
        return advancedIndexes;
    }
    std::optional<int32_t> ArchiveCreationActionIndex() override { return actionIndex; }
    std::optional<bool> TaskWindowCompactChecked() override { return compact; }
};

class ConfWriterTest : public ConfTest {
protected:
    // The check is an EXPECT because the ASSERT macros work only in functions that return void.
    // Each call writes the same path again, so the returned lines belong to the latest save.
    std::vector<std::string> Save() {
        std::string path = folder_ / "conf.txt";
        EXPECT_TRUE(SaveConfFile(path, settings_, theme_, window_, presets_));
        return ConfLines(conf_test::ReadRegularFileText(path));
    }

    // Save passes this object where the inherited Compose passes hooks_, so window values set here
    // reach Save but not Compose.
    WindowHooks window_;
    CompressionPresetStash presets_;
};

TEST_F(ConfWriterTest, TextWithALineBreakIsDroppedAndLinesKeepTheirPlaces) {
    settings_.RecentArchives = {"/a.7z", "/b.7z", "/bad\nname.7z", "/d.7z", "", "", "", ""};
    // A lone carriage return counts as a line break too, and the whole value is dropped, not just
    // that character.
    settings_.RecentFolders[0] = "/folder\r";
    settings_.SevenZipOtherOptions = "-mx9\n-mmt";
    std::vector<std::string> lines = ConfLines(Compose());
    ASSERT_EQ(lines.size(), 865u);
    EXPECT_EQ(lines.back(), kConfEndLine);
    EXPECT_EQ(lines[87 - 1], "/a.7z");
    EXPECT_EQ(lines[89 - 1], "");
    EXPECT_EQ(lines[90 - 1], "/d.7z");
    EXPECT_EQ(lines[412 - 1], "");
    EXPECT_EQ(lines[558 - 1], "");

    ConfReadResult result = Parse(conf_test::JoinLines(lines));
    EXPECT_EQ(result.status, ConfReadStatus::Complete);
    EXPECT_EQ(settings_.RecentArchives[3], "/d.7z");
}

TEST_F(ConfWriterTest, WithoutHistoryTheLastPathsAndSearchesAreNotSaved) {
    settings_.KeepRecentHistory = 0;
    settings_.LastOutputPath = "/out/";
    settings_.LastExtractPath = "/ext/";
    settings_.SearchHistory[0] = "*.jpg";
    std::vector<std::string> lines = Save();
    EXPECT_EQ(lines[218 - 1], "");
    EXPECT_EQ(lines[318 - 1], "");
    for (size_t line = 343; line <= 350; ++line)
        EXPECT_EQ(lines[line - 1], "") << line;
    // The path is cleared in the settings as well as in the file, whereas the searches are blanked
    // in the file alone.
    EXPECT_EQ(settings_.LastOutputPath, "");
    EXPECT_EQ(settings_.SearchHistory[0], "*.jpg"); // the menu keeps its searches
}

TEST_F(ConfWriterTest, PresetRunWritesTheValuesSavedBeforeIt) {
    settings_.SevenZipLevel = 9;
    settings_.SevenZipMethod = "PPMd";
    settings_.SevenZipDictionary = 6;
    window_.advancedIndexes = std::array<int32_t, 4>{1, 2, 3, 4};
    presets_ = {true, 5, "LZMA2", false, 0, ""};
    std::vector<std::string> lines = Save();
    EXPECT_EQ(lines[145 - 1], "5");
    EXPECT_EQ(lines[148 - 1], "LZMA2");
    EXPECT_EQ(lines[544 - 1], "6"); // the stored index, not the list's
    EXPECT_EQ(settings_.SevenZipLevel, 9);

    presets_ = {};
    lines = Save();
    EXPECT_EQ(lines[145 - 1], "9");
    EXPECT_EQ(lines[148 - 1], "PPMd");
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 543, lines.begin() + 547)),
              (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(ConfWriterTest, MainWindowBoundsAreTakenOnlyInTheNormalState) {
    window_.placement = MainWindowPlacement{true, 10, 20, 800, 500};
    std::vector<std::string> lines = Save();
    EXPECT_EQ(
        (std::vector<std::string>{lines[113], lines[116], lines[119], lines[122], lines[125]}),
        (std::vector<std::string>{"0", "10", "20", "800", "500"}));

    // Only the state changes, to 1. The bounds 0, 0, 1920 and 1080 are ignored and the ones from
    // the first save are written again, so the size to return to is not lost.
    window_.placement = MainWindowPlacement{false, 0, 0, 1920, 1080};
    lines = Save();
    EXPECT_EQ(
        (std::vector<std::string>{lines[113], lines[116], lines[119], lines[122], lines[125]}),
        (std::vector<std::string>{"1", "10", "20", "800", "500"}));
}

TEST_F(ConfWriterTest, ColumnWidthsComeFromTheListOnlyForShownColumnsInDetails) {
    BrowserListColumns columns{true, "7Z", {}};
    // Giving column i the width 300 + i makes each one recognisable in the file: 307 can only be
    // column 7. Column 2 is hidden below, so its stored 80 is written and not 302.
    for (size_t i = 0; i < columns.widths.size(); ++i)
        columns.widths[i] = 300 + int32_t(i);
    window_.columns = columns;
    settings_.ShowColumn[2] = false;
    settings_.ShowColumn[7] = true;
    std::vector<std::string> lines = Save();
    // Columns 0, 1, 2, 3, 4, 9, 10 on lines 239 to 245; column 7 on line 678.
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 238, lines.begin() + 245)),
              (std::vector<std::string>{"300", "301", "80", "303", "304", "309", "310"}));
    EXPECT_EQ(lines[678 - 1], "100"); // not listed through 7z

    columns.backendKey = "UN7Z";
    // The optional holds its own copy, so each change to the local columns has to be assigned
    // again before the next save.
    window_.columns = columns;
    lines = Save();
    EXPECT_EQ(lines[678 - 1], "307");
    EXPECT_EQ(lines[782 - 1], "100"); // comment column hidden

    columns.showsFolderOrArchive = false; // the computer view
    window_.columns = columns;
    // The stored 240 is back although the earlier saves wrote 300, so list widths go into the file
    // without replacing those in settings_.
    EXPECT_EQ(Save()[239 - 1], "240");
    columns.showsFolderOrArchive = true;
    window_.columns = columns;
    // The folder view was restored just above, which leaves the view style as the only reason to
    // fall back to the stored width.
    settings_.BrowserViewStyle = 2; // icons
    EXPECT_EQ(Save()[239 - 1], "240");
}

TEST_F(ConfWriterTest, ControlValuesAreWritten) {
    window_.sortedAscending = false;
    window_.extractToNewFolder = true;
    window_.lettersDigitsOnly = false;
    window_.compact = true;
    window_.actionIndex = 4;
    std::vector<std::string> lines = Save();
    EXPECT_EQ(lines[238 - 1], "0");
    EXPECT_EQ(lines[249 - 1], "1");
    EXPECT_EQ(lines[380 - 1], "0");
    EXPECT_EQ(lines[706 - 1], "4");
    EXPECT_EQ(lines[829 - 1], "1");
    // The sort order and the password option are taken over into the settings as well as written;
    // the second is a number there, so false becomes 0.
    EXPECT_FALSE(settings_.BrowserSortAscending);
    EXPECT_EQ(settings_.PasswordLettersDigitsOnly, 0);

    // No selection in the action list would end the next read: the stored action is written.
    settings_.ArchiveCreationAction = 2;
    window_.actionIndex = -1;
    EXPECT_EQ(Save()[706 - 1], "2");
}

} // namespace

} // namespace conf_writer_tests
