/*
 * Checks the list of visited locations, kept as rows of a StringGrid whose row 0 is a header and
 * whose Row field is the current position. AddToSessionHistory cuts off what lies ahead of that
 * position and appends a row unless the location is already the newest. StepBack, StepForward and
 * GoBackInHistory then move Row within the data rows. The menu captions and the folder of a row
 * are derived from the same stored paths and filters.
 */
#include "browser/SessionHistory.h"

#include <gtest/gtest.h>

namespace session_history_tests {

using browser::Location;

namespace {

// The fields are the view mode, the path, the include filter and the exclude filter, in that
// order.
Location Folder(const std::string& path, const std::string& include = "*") {
    return {"Browsing", path, include, ""};
}

std::vector<std::string> Paths(const StringGrid& history) {
    std::vector<std::string> paths;
    for (size_t row = 1; row < history.RowCount(); ++row)
        paths.push_back(history.Cell(browser::kPathColumn, row));
    return paths;
}

} // namespace

TEST(SessionHistory, RowsAreAddedUnlessTheNewestRowIsTheSameLocation) {
    struct Case {
        const char* name;
        std::vector<Location> visits;
        std::string backend;
        // Counted without the header row.
        size_t rows; // data rows afterwards
    } cases[] = {
        {"same folder twice", {Folder("/a/"), Folder("/a/")}, "FILEBROWSER", 1},
        {"A, B, A", {Folder("/a/"), Folder("/b/"), Folder("/a/")}, "FILEBROWSER", 3},
        {"other include filter", {Folder("/a/"), Folder("/a/", "*.txt")}, "FILEBROWSER", 2},
        {"flat view of the same folder",
         {Folder("/a/"), {"Flat view", "/a/", "*", ""}},
         "FILEBROWSER",
         2},
        {"only the exclude filter, folder",
         {{"Browsing", "/a/", "*", ""}, {"Browsing", "/a/", "*", "*.o"}},
         "FILEBROWSER",
         1},
        {"only the exclude filter, 7z",
         {{"Browsing", "/x.7z", "*", ""}, {"Browsing", "/x.7z", "*", "*.o"}},
         "UN7Z",
         2},
        {"case counts", {Folder("/a/"), Folder("/A/")}, "FILEBROWSER", 2},
    };
    // The new location is compared with the newest row alone, which is why A, B, A gives three
    // rows. View mode, include filter and letter case take part in the comparison; the exclude
    // filter does so for the UN7Z backend.
    for (const Case& c : cases) {
        StringGrid history = browser::MakeLocationGrid();
        for (const Location& visit : c.visits)
            browser::AddToSessionHistory(history, visit, c.backend);
        EXPECT_EQ(history.RowCount() - 1, c.rows) << c.name;
        // Holds as well when the last visit added no row: the position is still on the newest one.
        EXPECT_EQ(history.Row, history.RowCount() - 1) << c.name;
    }
}

// For a plain folder the exclude filter is stored empty. Two visits that differ in that filter
// alone therefore look the same, and the second adds no row.
TEST(SessionHistory, OnlyTheSevenZipBackendKeepsTheExcludeFilter) {
    StringGrid history = browser::MakeLocationGrid();
    browser::AddToSessionHistory(history, {"Browsing", "/a/", "*", "*.o"}, "FILEBROWSER");
    browser::AddToSessionHistory(history, {"Browsing", "/x.7z", "*", "*.o"}, "UN7Z");
    EXPECT_EQ(history.Cell(browser::kExcludeColumn, 1), "");
    EXPECT_EQ(history.Cell(browser::kExcludeColumn, 2), "*.o");
}

TEST(SessionHistory, ANavigationAfterGoingBackDropsTheForwardRows) {
    StringGrid history = browser::MakeLocationGrid();
    for (const char* path : {"/a/", "/b/", "/c/", "/d/"})
        browser::AddToSessionHistory(history, Folder(path), "FILEBROWSER");
    // Two steps from row 4 lead to row 2, with "/c/" and "/d/" ahead.
    ASSERT_TRUE(browser::StepBack(history));
    ASSERT_TRUE(browser::StepBack(history));
    EXPECT_EQ(history.Row, 2u);
    EXPECT_TRUE(browser::BackEnabled(history));
    EXPECT_TRUE(browser::ForwardEnabled(history));
    // Rows 3 and 4 are dropped first, so "/e/" becomes row 3 and not row 5.
    browser::AddToSessionHistory(history, Folder("/e/"), "FILEBROWSER");
    EXPECT_EQ(Paths(history), (std::vector<std::string>{"/a/", "/b/", "/e/"}));
    EXPECT_EQ(history.Row, 3u);
    EXPECT_FALSE(browser::ForwardEnabled(history));

    // Going back and listing the same place again still drops what was ahead.
    browser::StepBack(history);
    // False says that no row was added, not that the grid is unchanged: "/e/" is removed all the
    // same. A caller has to refresh its forward controls in both cases.
    EXPECT_FALSE(browser::AddToSessionHistory(history, Folder("/b/"), "FILEBROWSER"));
    EXPECT_EQ(Paths(history), (std::vector<std::string>{"/a/", "/b/"}));
    EXPECT_EQ(history.Row, 2u);
}

TEST(SessionHistory, BackAndForwardStopAtTheEnds) {
    StringGrid history = browser::MakeLocationGrid();
    EXPECT_FALSE(browser::BackEnabled(history));
    EXPECT_FALSE(browser::ForwardEnabled(history));
    // On an empty history Row is on the header, and there is nowhere to step to.
    EXPECT_FALSE(browser::StepBack(history));
    browser::AddToSessionHistory(history, Folder("/a/"), "FILEBROWSER");
    EXPECT_FALSE(browser::BackEnabled(history));
    EXPECT_FALSE(browser::ForwardEnabled(history));
    browser::AddToSessionHistory(history, Folder("/b/"), "FILEBROWSER");
    EXPECT_TRUE(browser::BackEnabled(history));
    EXPECT_FALSE(browser::StepForward(history));
    EXPECT_TRUE(browser::StepBack(history));
    // Row 1 is the lowest position; stepping on would reach the header, so the call fails and
    // leaves Row alone.
    EXPECT_FALSE(browser::StepBack(history));
    EXPECT_EQ(history.Row, 1u);
}

// Item n opens row RowCount - n, wherever the current position is. With five data rows RowCount is
// 6, so item 3 gives row 3 and item 1 gives row 5, which here is a move forward. Item 6 would give
// the header row 0 and is refused without moving.
TEST(SessionHistory, GoBackInHistoryCountsFromTheNewestRow) {
    StringGrid history = browser::MakeLocationGrid();
    EXPECT_FALSE(browser::GoBackInHistory(history, 1)); // empty: item 1 does nothing
    for (const char* path : {"/1/", "/2/", "/3/", "/4/", "/5/"})
        browser::AddToSessionHistory(history, Folder(path), "FILEBROWSER");
    EXPECT_TRUE(browser::GoBackInHistory(history, 3));
    EXPECT_EQ(history.Row, 3u);
    EXPECT_TRUE(browser::BackEnabled(history) && browser::ForwardEnabled(history));
    EXPECT_FALSE(browser::GoBackInHistory(history, 6));
    EXPECT_EQ(history.Row, 3u);
    EXPECT_TRUE(browser::GoBackInHistory(history, 1));
    EXPECT_EQ(history.Row, 5u);
}

TEST(SessionHistory, MenuCaptionsShowTheNewestRowsFirst) {
    StringGrid history = browser::MakeLocationGrid();
    for (int n = 1; n <= 9; ++n)
        browser::AddToSessionHistory(history, Folder("/f" + std::to_string(n) + "/"),
                                     "FILEBROWSER");
    // Slot k shows the row k places before the newest. With nine rows and eight slots, slot 0 is
    // "/f9/" and slot 7 is "/f2/".
    const auto captions = browser::SessionHistoryMenuCaptions(history, "Computer's root");
    EXPECT_EQ(captions.pmh[0], "/f9/ *");
    EXPECT_EQ(captions.pmh[7], "/f2/ *");
    for (const std::string& caption : captions.pmh)
        EXPECT_EQ(caption.find("/f1/"), std::string::npos); // the ninth newest is in no menu

    StringGrid three = browser::MakeLocationGrid();
    browser::AddToSessionHistory(three, {"Browsing", "Computer's root", "*", ""}, "FILEBROWSER");
    browser::AddToSessionHistory(three, {"Browsing", "/d/x.7z", "*", ""}, "UN7Z");
    browser::AddToSessionHistory(three, {"Flat view", "/d/", "*", ""}, "FILEBROWSER");
    // The three caption sets show one row differently: pmh has the path and the include filter,
    // pnha the folder, and pnhf the full path. For the archive in slot 1 that makes "/d/" in pnha
    // and "/d/x.7z" in pnhf. The computer root has no folder, so its pnha caption is empty.
    const auto few = browser::SessionHistoryMenuCaptions(three, "Computer's root");
    EXPECT_EQ(few.pmh[0], "/d/ *");
    EXPECT_EQ(few.pnha[1], "/d/");
    EXPECT_EQ(few.pnhf[1], "/d/x.7z");
    EXPECT_EQ(few.pmh[2], "Computer's root *");
    EXPECT_EQ(few.pnha[2], "");
    EXPECT_EQ(few.pnhf[2], "Computer's root");
    // Slots without a row get empty captions and row 0, the header, which is no valid target.
    for (size_t k = 3; k < 8; ++k) {
        EXPECT_EQ(few.pmh[k], "");
        EXPECT_EQ(few.pnha[k], "");
        EXPECT_EQ(few.rows[k], 0u);
    }
}

// The folder is the path up to and including its last slash, so a path that ends in one comes back
// whole. The computer root and a text without a slash both give an empty folder.
TEST(SessionHistory, FolderOfARow) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/", "/home/u/"},
        {"/home/u/a.zip", "/home/u/"},
        {"Computer's root", ""},
        {"noseparator", ""},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::FolderOfHistoryPath(c.path, "Computer's root"), c.folder) << c.path;
}

} // namespace session_history_tests
