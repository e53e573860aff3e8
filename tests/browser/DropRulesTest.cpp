// The decision of a drop onto the browser and the summary of the feedback window.
#include "browser/DropRules.h"

#include <gtest/gtest.h>

namespace drop_rules_tests {

namespace {

using browser::BrowserDrop;
using browser::BrowserDropFacts;

// A row reads shift, ctrl, alt, meta. Shift alone and Ctrl alone give true; the two together, or
// one of them with Alt or Meta in these rows, give false, and so does Alt alone.
TEST(DropRules, ShiftOrCtrlOnlyWantsExactlyOneOfThem) {
    const struct {
        browser::DropModifiers keys;
        bool expected;
    } cases[] = {
        {{false, false, false, false}, false}, {{true, false, false, false}, true},
        {{false, true, false, false}, true},   {{true, true, false, false}, false},
        {{false, true, true, false}, false},   {{true, false, false, true}, false},
        {{false, false, true, false}, false},
    };
    // A failed row prints its four flags as digits in the same order, so Ctrl with Alt shows as
    // 0110.
    for (const auto& c : cases)
        EXPECT_EQ(browser::ShiftOrCtrlOnly(c.keys), c.expected)
            << c.keys.shift << c.keys.ctrl << c.keys.alt << c.keys.meta;
}

// Sets the name count and the two classifying codes; the other facts keep their defaults, so a
// case states just what makes it different.
BrowserDropFacts OneName(int typeCode, int archiveClass) {
    BrowserDropFacts facts;
    facts.count = 1;
    facts.typeCode = typeCode;
    facts.archiveClass = archiveClass;
    return facts;
}

// The facts are built by copying an earlier set and switching on one more, so each pair of rows
// shows which fact wins when several hold at once.
TEST(DropRules, TheFirstMatchingRowDecides) {
    const BrowserDropFacts zip = OneName(1, 1);
    BrowserDropFacts zipWithKey = zip;
    zipWithKey.shiftOrCtrlOnly = true;
    BrowserDropFacts zipInArchive = zip;
    zipInArchive.archiveOpen = true;
    BrowserDropFacts folderInArchive = OneName(-1, 1000);
    folderInArchive.archiveOpen = true;
    // Copied from the zip over an open archive, so both facts hold. The expected AddBookmarks
    // shows that the bookmarks come before the question to open or add.
    BrowserDropFacts bookmarks = zipInArchive;
    bookmarks.overBookmarks = true;
    // The type code still says zip, but with a count of 2 the expected result is a new archive:
    // the single-archive rule must look at the count as well.
    BrowserDropFacts two = zip;
    two.count = 2;
    BrowserDropFacts twoWithKey = two;
    twoWithKey.shiftOrCtrlOnly = true;
    BrowserDropFacts dragged = two;
    dragged.fromDragFolder = true;
    // Shift or Ctrl wins over the drag folder: the same two names give MoveIntoOutput without the
    // key and DropMenu with it.
    BrowserDropFacts draggedWithKey = dragged;
    draggedWithKey.shiftOrCtrlOnly = true;
    // An open archive also wins over the drag folder, so these names are added to the archive and
    // not moved.
    BrowserDropFacts draggedInArchive = dragged;
    draggedInArchive.archiveOpen = true;
    BrowserDropFacts ownMarker = zip;
    ownMarker.ownDragMarker = true;
    const struct {
        const char* what;
        BrowserDropFacts facts;
        BrowserDrop expected;
    } cases[] = {
        {"one zip", zip, BrowserDrop::OpenArchive},
        {"one zip, Ctrl", zipWithKey, BrowserDrop::DropMenu},
        {"one exe", OneName(500, 1), BrowserDrop::NewArchive},
        {"one document", OneName(503, 1), BrowserDrop::NewArchive},
        {"one plain file", OneName(-1, 0), BrowserDrop::NewArchive},
        {"unsupported archive", OneName(1, 0), BrowserDrop::NewArchive},
        {"folder", OneName(-1, 1000), BrowserDrop::NewArchive},
        {"two archives", two, BrowserDrop::NewArchive},
        {"two, Shift", twoWithKey, BrowserDrop::DropMenu},
        {"drag folder", dragged, BrowserDrop::MoveIntoOutput},
        {"drag folder, Ctrl", draggedWithKey, BrowserDrop::DropMenu},
        {"own drag marker", ownMarker, BrowserDrop::DropMenu},
        {"zip on open archive", zipInArchive, BrowserDrop::AskOpenOrAdd},
        {"folder on open archive", folderInArchive, BrowserDrop::AddToOpenArchive},
        {"drag folder on open archive", draggedInArchive, BrowserDrop::AddToOpenArchive},
        {"bookmarks", bookmarks, BrowserDrop::AddBookmarks},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::DecideBrowserDrop(c.facts), c.expected) << c.what;
}

// Fills grid with marked rows (name, is a folder).
void MarkedRows(listing::ListingGrid& grid, const std::vector<std::pair<std::string, bool>>& rows) {
    // The folder text must equal the type cell written for folders below, leading space included,
    // since that is how a row can be told to be a folder.
    grid.SetFolderText(" [folder]");
    // One row more than the names, because row 0 is the header and the items start at row 1.
    grid.SetRowCount(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [name, folder] = rows[i];
        grid.SetCell(i + 1, 12, name);
        grid.SetCell(i + 1, 2, folder ? " [folder]" : ".txt");
        grid.SetCell(i + 1, 3, folder ? "" : "1000");
        // Cell 16 holds the mark; a test clears it with "0" to leave a row out of the summary.
        grid.SetCell(i + 1, 16, "1");
    }
}

// The count covers all four folders while the names stop after three, with "..." in place of "d".
TEST(DropRules, FourFoldersShowThreeNamesAndTheRest) {
    listing::ListingGrid grid;
    MarkedRows(grid, {{"a", true}, {"b", true}, {"c", true}, {"d", true}});
    const browser::DraggedSummary summary = browser::SummariseDraggedItems(grid);
    EXPECT_EQ(summary.folders, 4);
    EXPECT_EQ(summary.folderNames, "a, b, c, ...");
    EXPECT_EQ(browser::DragFolderLine(summary, "dir(s),"), "4 dir(s), a, b, c, ...");
}

TEST(DropRules, TwoFoldersAndNoFiles) {
    listing::ListingGrid grid;
    MarkedRows(grid, {{"a", true}, {"b", true}});
    const browser::DraggedSummary summary = browser::SummariseDraggedItems(grid);
    EXPECT_EQ(browser::DragFolderLine(summary, "dir(s),"), "2 dir(s), a, b");
    // With no files the line ends after the size text, without a comma or an empty name behind it.
    EXPECT_EQ(browser::DragFileLine(summary, "file(s),", "0 B"), "0 file(s), 0 B");
}

TEST(DropRules, FilesAddTheirSizesAndUnmarkedRowsDoNotCount) {
    listing::ListingGrid grid;
    MarkedRows(grid, {{"x.txt", false}, {"y.txt", false}, {"dir", true}});
    // Row 2 is y.txt. Unmarking it leaves x.txt as the one file, so the total is 1000 and not
    // 2000.
    grid.SetCell(2, 16, "0");
    const browser::DraggedSummary summary = browser::SummariseDraggedItems(grid);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.totalSize, 1000);
    EXPECT_EQ(browser::DragFileLine(summary, "file(s),", "1000 B"), "1 file(s), 1000 B, x.txt");
    EXPECT_EQ(browser::DragFolderLine(summary, "dir(s),"), "1 dir(s), dir");
}

// The margins differ by side. On the left 100 - 8 = 92 is still inside and 91 is out; on the right
// 100 + 400 + 12 = 512 is inside and 513 is out; at the bottom 100 + 300 + 32 = 432 is inside and
// 433 is out.
TEST(DropRules, ThePointerLeavesTheWindowPastItsMargins) {
    // A window at (100, 100), 400 x 300.
    EXPECT_FALSE(browser::IsOutsideDragWindow(92, 92, 100, 100, 400, 300));
    EXPECT_TRUE(browser::IsOutsideDragWindow(91, 200, 100, 100, 400, 300));
    EXPECT_FALSE(browser::IsOutsideDragWindow(512, 432, 100, 100, 400, 300));
    EXPECT_TRUE(browser::IsOutsideDragWindow(513, 200, 100, 100, 400, 300));
    EXPECT_TRUE(browser::IsOutsideDragWindow(200, 433, 100, 100, 400, 300));
}

} // namespace

} // namespace drop_rules_tests
