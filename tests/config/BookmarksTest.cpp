/*
 * Checks how bookmarks travel between the grid and their text file. The file is a UTF-8 mark
 * followed by eight lines per bookmark, and grid row 0 is a heading, so an empty grid has one row
 * and bookmark n sits in row n. The fixture points the home variables and the configuration folder
 * into a temporary root and fixes the clock, so paths and dates can be compared exactly. Most
 * tests write a file or fill a grid, load or save through the shared context, and compare cells or
 * the whole text.
 */
#include "config/Bookmarks.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "util/PathTextHelpers.h"
#include "util/SystemEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace bookmarks_tests {

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// A scratch home and configuration folder; the environment is put back at the end.
class BookmarksTest : public ::testing::Test {
protected:
    // The variables are set first, so whatever looks up the home folder afterwards lands in the
    // scratch root. The context keeps pointers to the language and places members, so later
    // changes to those are seen by the calls under test. The fixed time is the date expected for a
    // bookmark that has none.
    void SetUp() override {
        Set("HOME", root_.path() + "home");
        Set("XDG_CONFIG_HOME", root_.path() + "xdg");
        std::filesystem::create_directories(root_.path() + "home");
        std::filesystem::create_directories(root_.path() + "conf");
        SetDefaultTexts(language_);
        context_.confFolder = root_.path() + "conf/";
        context_.language = &language_;
        context_.places = &places_;
        context_.osKind = kModernFamily;
        context_.now = [] { return std::string("2026-01-02 03:04:05"); };
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    void TearDown() override {
        for (auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // Keeps the old value before replacing it. Use it once per name in a test, so that the value
    // kept is the one from outside.
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The text is copied before setenv runs, because the pointer from getenv may no longer be
        // valid after it.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::string Home() const { return root_.path() + "home/"; }
    std::string File() const { return context_.confFolder + kBookmarksFileName; }
    // A file that cannot be read gives a visible marker, so a failed comparison shows the
    // difference between no file and an empty one.
    std::string FileText() const { return platform::ReadRegularFile(File()).value_or("<none>"); }
    void WriteFile(const std::string& text) const { root_.Write("conf/bookmarks.txt", text); }

    // Declared first and so destroyed last: the folder outlives the members that refer to paths in
    // it.
    testing_support::TempFolder root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    LanguageState language_;
    KnownPlaces places_;
    BookmarksContext context_;
    StringGrid grid_ = MakeBookmarksGrid();
};

// Writes one bookmark of eight lines. The rest must bring exactly five line ends, in order a blank
// line here, the note, the use count and two dates; one more or less would shift every bookmark
// after it.
std::string Block(const std::string& kind, const std::string& path, const std::string& include,
                  const std::string& rest = "\n\n\n\n\n") {
    return kind + "\n" + path + "\n" + include + "\n" + rest;
}

} // namespace

TEST_F(BookmarksTest, NoBookmarksSaveAsTheBlankLineAndLoadAsNothing) {
    ASSERT_TRUE(SaveBookmarks(grid_, context_));
    // A single space on its line marks a list the user has emptied. Without it the file would hold
    // only the UTF-8 mark, and loading would answer that with the defaults.
    EXPECT_EQ(FileText(), kBom + " \n");
    EXPECT_EQ(LoadBookmarks(grid_, context_), BookmarksLoad::Loaded);
    EXPECT_EQ(grid_.RowCount(), 1u);
    EXPECT_EQ(FileText(), kBom + " \n") << "no defaults over the user's empty list";
}

TEST_F(BookmarksTest, MissingEmptyOrMarkOnlyFilesGetTheDefaultsOnDiskAndInTheGrid) {
    // Only folders that exist become default bookmarks. These two are made, Google Drive is not,
    // and the checks below expect just that.
    std::filesystem::create_directories(Home() + "Dropbox");
    std::filesystem::create_directories(Home() + "Desktop");
    for (const std::optional<std::string>& content :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>(kBom)}) {
        // Clears the defaults written in the round before. Without a content value the file then
        // stays missing.
        std::filesystem::remove(File());
        if (content) WriteFile(*content);
        StringGrid grid = MakeBookmarksGrid();
        EXPECT_EQ(LoadBookmarks(grid, context_), BookmarksLoad::DefaultsWritten);
        const std::string text = FileText();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the mark, the root and the home folder.
        ASSERT_EQ(
            text.rfind(kBom + Block("0", "Computer's root", "*") + Block("0", Home(), "*"), 0), 0u)
            << text;
        EXPECT_NE(text.find("\n" + Home() + "Desktop/\n"), std::string::npos);
        EXPECT_NE(text.find("\n" + Home() + "Dropbox/\n"), std::string::npos);
        EXPECT_EQ(text.find("Google Drive"), std::string::npos);
        // Guards the cell reads that follow. The arguments of Cell are column first, then row.
        ASSERT_GE(grid.RowCount(), 4u);
        EXPECT_EQ(grid.Cell(2, 1), "Computer's root");
        EXPECT_EQ(grid.Cell(3, 1), "Computer's root");
        EXPECT_EQ(grid.Cell(1, 2), "Browsing");
        EXPECT_EQ(grid.Cell(2, 2), Home());
        EXPECT_EQ(grid.Cell(3, 2), "Home");
        EXPECT_EQ(grid.Cell(2, grid.RowCount() - 1), Home() + "Dropbox/");
        EXPECT_EQ(grid.Cell(3, grid.RowCount() - 1), "Dropbox");
        EXPECT_EQ(grid.Cell(11, 1), "1");
        EXPECT_EQ(grid.Cell(11, 2), "0");
    }
}

TEST_F(BookmarksTest, AFileThatCannotBeReadIsKeptAndAFailedDefaultWriteDoesNotLoop) {
    // A folder where the file should be: it exists, but is no file to read.
    std::filesystem::create_directories(File());
    // Something that exists but cannot be read is not taken for a missing file, so the defaults do
    // not replace it.
    EXPECT_EQ(LoadBookmarks(grid_, context_), BookmarksLoad::Unreadable);
    EXPECT_EQ(grid_.RowCount(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(File()));

    // The file is missing here and the folder too, so writing the defaults fails. The load has to
    // report that and stop with an empty grid, not try to load what it could not write.
    context_.confFolder = root_.path() + "missing-folder/";
    EXPECT_EQ(LoadBookmarks(grid_, context_), BookmarksLoad::DefaultsFailed);
    EXPECT_EQ(grid_.RowCount(), 1u);
}

TEST_F(BookmarksTest, KindLinesGiveTheModeLabelsAndSaveBackAsDigits) {
    struct Case {
        std::string kind, label, savedKind;
    };
    // Numbers outside the known kinds, such as 5 and -1, load as "Browsing". Text that is no
    // number is kept as its own label, but is saved as "0" because it matches no known label.
    const std::vector<Case> cases = {{"0", "Browsing", "0"},  {"1", "Flat view", "1"},
                                     {"2", "Found", "2"},     {"5", "Browsing", "0"},
                                     {"-1", "Browsing", "0"}, {"x", "x", "0"}};
    std::string file = kBom;
    for (const Case& c : cases)
        file += Block(c.kind, "/data/" + c.kind + "/", "*");
    WriteFile(file);
    ASSERT_EQ(LoadBookmarks(grid_, context_), BookmarksLoad::Loaded);
    ASSERT_EQ(grid_.RowCount(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(grid_.Cell(1, i + 1), cases[i].label) << cases[i].kind;

    // A label of another language is saved as "0" too.
    grid_.Cell(1, 2) = "Vue à plat";
    ASSERT_TRUE(SaveBookmarks(grid_, context_));
    // The mark is cut off first, or the first kind line would not compare equal to "0".
    const std::vector<std::string> lines = SplitTextLines(SkipUtf8Bom(FileText()));
    ASSERT_EQ(lines.size(), cases.size() * 8);
    // Six bookmarks give 48 lines, and every eighth starts a new one. Index 1 is grid row 2, whose
    // label was just replaced, so its "1" has become "0".
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i * 8], i == 1 ? "0" : cases[i].savedKind) << cases[i].kind;
}

TEST_F(BookmarksTest, UsageColumnsFollowTheHistorySwitch) {
    WriteFile(kBom +
              Block("0", "/a/", "*", "\nnote\n12\n2025-05-05 10:00:00\n2025-01-01 00:00:00\n") +
              Block("0", "/b/", "*", "\n\n\n\n\n"));
    // With the history on, the missing count and date of the second bookmark are filled with 0 and
    // the current time.
    context_.historyOn = true;
    ASSERT_EQ(LoadBookmarks(grid_, context_), BookmarksLoad::Loaded);
    ASSERT_EQ(grid_.RowCount(), 3u);
    EXPECT_EQ(grid_.Cell(6, 1), "note");
    EXPECT_EQ(grid_.Cell(7, 1), "12");
    // Both values of column 10 fit the number of digits put in front of the count: 12 gives "212"
    // and 0 gives "10". In that form text order follows number order, as 9 would give "19", which
    // sorts before "212".
    EXPECT_EQ(grid_.Cell(10, 1), "212");
    EXPECT_EQ(grid_.Cell(9, 1), "2025-01-01 00:00:00");
    EXPECT_EQ(grid_.Cell(7, 2), "0");
    EXPECT_EQ(grid_.Cell(10, 2), "10");
    EXPECT_EQ(grid_.Cell(9, 2), "2026-01-02 03:04:05");

    context_.historyOn = false;
    ASSERT_TRUE(SaveBookmarks(grid_, context_));
    // The usage lines are saved blank but not left out, so a bookmark keeps its eight lines. The
    // note is no usage data and stays.
    EXPECT_EQ(FileText(), kBom + Block("0", "/a/", "*", "\nnote\n\n\n\n") +
                              Block("0", "/b/", "*", "\n\n\n\n\n"));
    StringGrid again = MakeBookmarksGrid();
    // With the history off the usage lines are not looked at, so even dates that are no dates
    // cause no trouble.
    WriteFile(kBom + Block("0", "/a/", "*", "\nnote\n12\nx\ny\n"));
    ASSERT_EQ(LoadBookmarks(again, context_), BookmarksLoad::Loaded);
    for (size_t column = 7; column <= 10; ++column)
        EXPECT_EQ(again.Cell(column, 1), "") << column;
}

TEST_F(BookmarksTest, RowsWithLineBreaksAreLeftOutAndCrLfFilesAreRead) {
    StringGrid grid = MakeBookmarksGrid();
    grid.SetRowCount(4);
    // The first entry is never used, since row 0 is the heading.
    const char* paths[] = {"", "/one/", "/two\n/", "/three/"};
    for (size_t row = 1; row < 4; ++row) {
        grid.Cell(1, row) = "Browsing";
        grid.Cell(2, row) = paths[row];
        grid.Cell(4, row) = "*";
    }
    grid.Cell(6, 2) = "note\rwith a return";
    ASSERT_TRUE(SaveBookmarks(grid, context_));
    // A line break inside a value would shift all lines after it, so the row is dropped whole and
    // its neighbours are written as if it were not there.
    EXPECT_EQ(FileText(), kBom + Block("0", "/one/", "*") + Block("0", "/three/", "*"));

    // Row 3 goes away and row 1 gets a bad path, so neither remaining row can be stored.
    grid.SetRowCount(3);
    grid.Cell(2, 1) = "\n";
    ASSERT_TRUE(SaveBookmarks(grid, context_));
    EXPECT_EQ(FileText(), kBom + " \n") << "nothing storable reads as no bookmarks";

    // The return before each line end must not become part of the path or the note.
    WriteFile("0\r\n/crlf/\r\n*\r\n\r\nnote\r\n\r\n\r\n\r\n");
    StringGrid read = MakeBookmarksGrid();
    ASSERT_EQ(LoadBookmarks(read, context_), BookmarksLoad::Loaded);
    ASSERT_EQ(read.RowCount(), 2u);
    EXPECT_EQ(read.Cell(2, 1), "/crlf/");
    EXPECT_EQ(read.Cell(6, 1), "note");
}

// A line longer than any path is never held: the bookmark holding it is left out whole, the
// later ones keep their lines, and a file left with no bookmark is not replaced by the defaults.
TEST_F(BookmarksTest, BookmarksWithOverlongLinesAreLeftOutAndCounted) {
    // The path is one character over 4096. The long note lands on the sixth line of its block, so
    // the limit is tested beyond the path line as well.
    const std::string longPath(4097, 'p'), longNote(300000, 'n');
    WriteFile(kBom + Block("0", "/first/", "*") + Block("0", longPath, "*") +
              Block("1", "/middle/", "*", "\n\n" + longNote + "\n\n\n") +
              Block("0", "/last/", "*"));
    size_t dropped = 0;
    EXPECT_EQ(LoadBookmarks(grid_, context_, &dropped), BookmarksLoad::Loaded);
    // Counts bookmarks, not lines, and the one after them still starts at its own kind line.
    EXPECT_EQ(dropped, 2u);
    ASSERT_EQ(grid_.RowCount(), 3u);
    EXPECT_EQ(grid_.Cell(2, 1), "/first/");
    EXPECT_EQ(grid_.Cell(2, 2), "/last/");

    StringGrid none = MakeBookmarksGrid();
    const std::string onlyLong = kBom + Block("0", longPath, "*");
    WriteFile(onlyLong);
    EXPECT_EQ(LoadBookmarks(none, context_, &dropped), BookmarksLoad::Loaded);
    // The count is set anew by each call; the 2 from the load before is not added to.
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(none.RowCount(), 1u);
    EXPECT_EQ(FileText(), onlyLong);
}

// A path is named by its last part, without the closing slash and with a file's suffix. The root
// has no last part and stays "/". The desktop folder and the computer's root take their names from
// the language texts instead.
TEST_F(BookmarksTest, DisplayNamesOfPaths) {
    places_.DesktopFolder = "/home/u/Desktop/";
    places_.HomeFolder = "/home/u/";
    EXPECT_EQ(GetBookmarkName("/", places_, language_), "/");
    EXPECT_EQ(GetBookmarkName("/data/Archives/", places_, language_), "Archives");
    EXPECT_EQ(GetBookmarkName("/data/a.7z", places_, language_), "a.7z");
    EXPECT_EQ(GetBookmarkName("/home/u/Desktop/", places_, language_), language_.Text(895));
    EXPECT_EQ(GetBookmarkName("Computer's root", places_, language_), language_.Text(1060));
    // A place that does not exist here names nothing.
    std::string empty;
    EXPECT_FALSE(LocalizeSpecialPathName(empty, places_, language_));
}

} // namespace bookmarks_tests
