// The rules behind the browser list's keys, buttons, folder check, hover description and drags.
#include "browser/ListInput.h"

#include "browser/DragOut.h"
#include "browser/FolderCheck.h"
#include "browser/HoverText.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace list_input_tests {

using namespace browser;
namespace fs = std::filesystem;
namespace column = listing::column;

namespace {

// The order is shift, ctrl, alt, as the failure messages below print them.
constexpr KeyModifiers kShiftCtrl{true, true, false};
constexpr KeyModifiers kCtrlAlt{false, true, true};
constexpr KeyModifiers kShiftAlt{true, false, true};
constexpr KeyModifiers kAll{true, true, true};

// The match is on the whole combination, not on single keys: Shift with Ctrl opens the marked
// items although each alone extracts. In the computer view Shift or Ctrl alone does nothing, while
// Alt still shows the properties.
TEST(ListInput, EnterByExactModifiers) {
    struct Case {
        KeyModifiers modifiers;
        bool computerView;
        EnterAction expected;
    };
    const Case cases[] = {
        {kNoModifier, false, EnterAction::OpenMarked},
        {kAlt, false, EnterAction::ShowProperties},
        {kAlt, true, EnterAction::ShowProperties},
        {kShift, false, EnterAction::ExtractToNewFolder},
        {kCtrl, false, EnterAction::Extract},
        {kShift, true, EnterAction::Nothing},
        {kCtrl, true, EnterAction::Nothing},
        // Any other combination opens the marked items.
        {kShiftCtrl, false, EnterAction::OpenMarked},
        {kShiftCtrl, true, EnterAction::OpenMarked},
        {kCtrlAlt, false, EnterAction::OpenMarked},
        {kAll, false, EnterAction::OpenMarked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnterActionFor(c.modifiers, c.computerView), c.expected)
            << c.modifiers.shift << c.modifiers.ctrl << c.modifiers.alt << c.computerView;
}

// Codes -1 and 500 to 503 open at once, and the neighbours 499 and 504 mark the edges of that
// range. The folder flag outweighs the code: -1 opens at once for a file but not for a folder.
TEST(ListInput, EnterOpensPlainFilesAtOnceAndEntersFoldersAndArchivesLast) {
    EXPECT_TRUE(OpensAtOnceOnEnter(false, -1));
    for (int code : {500, 501, 502, 503})
        EXPECT_TRUE(OpensAtOnceOnEnter(false, code)) << code;
    for (int code : {0, 1, 40, 499, 504})
        EXPECT_FALSE(OpensAtOnceOnEnter(false, code)) << code;
    EXPECT_FALSE(OpensAtOnceOnEnter(true, -1));
}

// The second value tells whether the list shows real files. If not, there is no recycling, so the
// bare key deletes directly, and the two wiping actions do nothing. Two modifiers together do
// nothing, so a slip of the hand does not wipe files.
TEST(ListInput, DeleteKeyByModifiersAndBackend) {
    struct Case {
        KeyModifiers modifiers;
        bool fileBrowser;
        DeleteAction expected;
    };
    const Case cases[] = {
        {kNoModifier, true, DeleteAction::Recycle}, {kNoModifier, false, DeleteAction::Delete},
        {kShift, true, DeleteAction::Delete},       {kShift, false, DeleteAction::Delete},
        {kCtrl, true, DeleteAction::WipeOverwrite}, {kCtrl, false, DeleteAction::Nothing},
        {kAlt, true, DeleteAction::WipeZero},       {kAlt, false, DeleteAction::Nothing},
        {kShiftCtrl, true, DeleteAction::Nothing},  {kCtrlAlt, true, DeleteAction::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeleteActionFor(c.modifiers, c.fileBrowser), c.expected)
            << c.modifiers.shift << c.modifiers.ctrl << c.modifiers.alt << c.fileBrowser;
}

// Kinds 1 to 5 stand for exact combinations; all three keys together fall back to 0. With false as
// the second argument Ctrl gives 0 as well.
TEST(ListInput, ContextMenuByModifiersOfTheRightPress) {
    EXPECT_EQ(ContextMenuKindFor(kNoModifier, true), 0);
    EXPECT_EQ(ContextMenuKindFor(kCtrl, true), 1);
    EXPECT_EQ(ContextMenuKindFor(kShift, true), 2);
    EXPECT_EQ(ContextMenuKindFor(kShiftCtrl, true), 3);
    EXPECT_EQ(ContextMenuKindFor(kCtrlAlt, true), 4);
    EXPECT_EQ(ContextMenuKindFor(kShiftAlt, true), 5);
    EXPECT_EQ(ContextMenuKindFor(kAll, true), 0);
    EXPECT_EQ(ContextMenuKindFor(kCtrl, false), 0);

    EXPECT_EQ(ContextMenuName(0, true, true, false), "PopupOpen");
    EXPECT_EQ(ContextMenuName(1, false, false, false), "pmnavbreadcrumb");
    EXPECT_EQ(ContextMenuName(2, false, false, false), "pmnavhistory");
    EXPECT_EQ(ContextMenuName(3, false, false, false), "pmnavbooks");
    // Kinds 4 and 5 depend on the flags: 4 needs the first one for its own menu and 5 gets the
    // rename menu with just the second one set. Otherwise these rows fall back to PopupOpen, as
    // the unknown kind 9 does.
    EXPECT_EQ(ContextMenuName(4, true, false, false), "pmtopen");
    EXPECT_EQ(ContextMenuName(4, false, true, false), "PopupOpen");
    EXPECT_EQ(ContextMenuName(5, false, true, false), "PopupMenuRename");
    EXPECT_EQ(ContextMenuName(5, true, false, false), "PopupOpen");
    EXPECT_EQ(ContextMenuName(9, true, true, false), "PopupOpen");
    // The last flag wins over the kind: kind 1 would give the breadcrumb menu without it.
    EXPECT_EQ(ContextMenuName(1, true, true, true), "PopupHeader");
}

TEST(ListInput, MiddleButtonSettingAboveFourOpensInANewTab) {
    EXPECT_EQ(MiddleButtonActionFrom(0), MiddleButtonAction::Up);
    EXPECT_EQ(MiddleButtonActionFrom(4), MiddleButtonAction::NewWindow);
    EXPECT_EQ(MiddleButtonActionFrom(5), MiddleButtonAction::NewTab);
    // A negative setting is out of range like 5, so it also gives a new tab and not the first
    // action.
    EXPECT_EQ(MiddleButtonActionFrom(-1), MiddleButtonAction::NewTab);
}

// Fills just the path cells, so the type-ahead search has to take each name from the end of its
// path. Clearing first lets one grid serve several lists, with the first name in row 1.
void FillNames(listing::ListingGrid& grid, std::initializer_list<const char*> names) {
    grid.Clear();
    for (const char* name : names) {
        const size_t row = grid.AppendRow();
        grid.SetCell(row, column::kPath, std::string("/x/") + name);
    }
}

// The search begins below the current row, goes round once and ends on the current row itself; 0
// means no match. From row 3 it passes "charlie" and finds "bob" in row 5.
TEST(ListInput, TypeAheadMovesOnAndWrapsByFirstByte) {
    listing::ListingGrid grid;
    FillNames(grid, {"alpha", "beta", "Bravo", "charlie", "bob"});
    EXPECT_EQ(TypeAheadRow(grid, 0, 'b'), 2u);
    EXPECT_EQ(TypeAheadRow(grid, 2, 'b'), 3u); // upper case matches too
    EXPECT_EQ(TypeAheadRow(grid, 3, 'B'), 5u);
    EXPECT_EQ(TypeAheadRow(grid, 5, 'b'), 2u); // wraps to the first
    EXPECT_EQ(TypeAheadRow(grid, 2, 'z'), 0u);
    FillNames(grid, {"alpha", "beta", "charlie"});
    EXPECT_EQ(TypeAheadRow(grid, 2, 'b'), 2u); // only the current row: it stays
    EXPECT_EQ(TypeAheadRow(grid, 1, 'a'), 1u);
}

// The steps lie at 4096, 8192 and 16384 rows, each limit still belonging to the lower step: 4096
// rows give 1000 ms and 4097 give 2000. A network folder doubles the interval, so 9001 rows give
// 16000 instead of 8000.
TEST(FolderCheck, IntervalGrowsWithTheListingAndStopsAbove16384Rows) {
    struct Case {
        size_t rows;
        bool network;
        int expected;
    };
    const Case cases[] = {
        {2, false, 1000},
        {4096, false, 1000},
        {4097, false, 2000},
        {5001, false, 2000},
        {8192, false, 2000},
        {8193, false, 8000},
        {9001, false, 8000},
        {16384, false, 8000},
        {16385, false, kFolderCheckOff},
        {20001, false, kFolderCheckOff},
        {2, true, 2000},
        {5001, true, 4000},
        {9001, true, 16000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderCheckIntervalMs(c.rows, c.network, false, 0), c.expected) << c.rows;
    // A whole tree: at least ten times the last scan.
    EXPECT_EQ(FolderCheckIntervalMs(100, false, true, 400), 4000);
    // Ten times 50 is 500, which is below the 1000 ms for 100 rows, so the larger value stands.
    EXPECT_EQ(FolderCheckIntervalMs(100, false, true, 50), 1000);
    // The last scan time counts for a whole tree alone; here 400 is ignored.
    EXPECT_EQ(FolderCheckIntervalMs(100, false, false, 400), 1000);
}

// The memory is shared by all the calls, and each check compares with the figures left by the one
// before, so the order of the steps matters.
TEST(FolderCheck, ReloadsOnCountsThenOnSizeOrNameLengthOfTheSameFolder) {
    testing_support::TempFolder temp;
    temp.Write("d/abc.txt", "12345");
    temp.Write("d/x.bin", "1");
    FolderScanRequest request;
    request.folder = temp.path() + "d/";
    FolderCheckMemory memory;
    const std::string location = request.folder;

    FolderCheckFigures figures = CountFolderCheckFigures(request);
    EXPECT_EQ(figures.count, 2u);
    EXPECT_EQ(figures.size, 6u);
    // "abc.txt" has 7 bytes and "x.bin" has 5, which makes 12; the sizes make 5 + 1 = 6.
    EXPECT_EQ(figures.nameBytes, 12u);
    // First check of a folder: only the count against the rows (two items + header).
    EXPECT_FALSE(FolderCheckNeedsReload(figures, 3, true, location, memory));
    EXPECT_TRUE(FolderCheckNeedsReload(figures, 4, true, location, memory));

    // Same length, size and count: nothing.
    fs::rename(request.folder + "abc.txt", request.folder + "abd.txt");
    EXPECT_FALSE(
        FolderCheckNeedsReload(CountFolderCheckFigures(request), 3, true, location, memory));
    // Another length of name.
    fs::rename(request.folder + "abd.txt", request.folder + "abcd.txt");
    // The names now add up to 8 + 5 = 13 bytes instead of 12, while count and size are unchanged.
    EXPECT_TRUE(
        FolderCheckNeedsReload(CountFolderCheckFigures(request), 3, true, location, memory));
    // Another size.
    temp.Write("d/x.bin", "123");
    EXPECT_TRUE(
        FolderCheckNeedsReload(CountFolderCheckFigures(request), 3, true, location, memory));
    // Nothing changed since the last call, which already took in the new size. Without that update
    // the list would reload at every check.
    EXPECT_FALSE(
        FolderCheckNeedsReload(CountFolderCheckFigures(request), 3, true, location, memory));
    // The first check of another folder never reloads on size or names.
    EXPECT_FALSE(
        FolderCheckNeedsReload(CountFolderCheckFigures(request), 3, true, "/other/", memory));

    // An empty folder shows one empty row; one item shows two rows.
    FolderCheckFigures none;
    // The third argument tells whether the first item row is filled. Two rows can mean an empty
    // folder or a single item, and this flag separates them: a blank row fits a count of 0, a
    // filled one does not.
    EXPECT_FALSE(FolderCheckNeedsReload(none, 2, false, "/e/", memory));
    EXPECT_TRUE(FolderCheckNeedsReload(none, 2, true, "/e/", memory));
    FolderCheckFigures one;
    one.count = 1;
    EXPECT_TRUE(FolderCheckNeedsReload(one, 2, false, "/f/", memory));
    EXPECT_TRUE(FolderCheckNeedsReload(one, 3, true, "/f/", memory));
    EXPECT_FALSE(FolderCheckNeedsReload(one, 2, true, "/f/", memory));
}

// Uses the same request type as the listing, so hidden files, masks and flat views must affect
// both alike; a difference would look like a change in the folder and cause a reload.
TEST(FolderCheck, CountsWhatTheListingShows) {
    testing_support::TempFolder temp;
    temp.Write("d/a.log", "aa");
    temp.Write("d/.hidden", "h");
    temp.Write("d/sub/b.log", "bbb");
    temp.Write("d/sub/c.txt", "c");
    fs::create_directory_symlink(temp.path() + "d/sub", temp.path() + "d/link");
    FolderScanRequest request;
    request.folder = temp.path() + "d/";
    EXPECT_EQ(CountFolderCheckFigures(request).count, 3u); // a.log, sub, link
    request.includeHidden = true;
    EXPECT_EQ(CountFolderCheckFigures(request).count, 4u);
    request.includeHidden = false;
    request.flat = true;
    request.mask = "*.log";
    const FolderCheckFigures flat = CountFolderCheckFigures(request);
    // a.log and sub/b.log match, giving 2 + 3 = 5 bytes and 5 + 5 = 10 bytes of names. Entering
    // the link would count b.log twice.
    EXPECT_EQ(flat.count, 2u); // the link is not entered
    EXPECT_EQ(flat.size, 5u);
    EXPECT_EQ(flat.nameBytes, 10u);
}

// The texts go by position, and the value lists below use the same order: index 2 is the size, 3
// the packed flag, 10 the checksum and 11 the path.
ListTexts Captions() {
    return {"Name",     "Type",   "Size",    "Packed",     "Modified", "Created",
            "Accessed", "Method", "Comment", "Attributes", "CRC32",    "Path"};
}

// A line appears for a column with a value, and the lines do not follow the column order:
// Attributes comes before Modified. The name stands first without a caption.
TEST(HoverText, LinesOfTheColumnsThatHoldAValue) {
    ListTexts values{"a.txt", ".txt", "12 B", "",        "2024-01-02 03:04:05", "", "", "",
                     "",      "A",    "",     "/x/a.txt"};
    EXPECT_EQ(BuildHoverText(Captions(), values, true, {}),
              "a.txt\r\nType - .txt\r\nSize - 12 B\r\nAttributes - A\r\n"
              "Modified - 2024-01-02 03:04:05");
    // Outside a plain folder view the item's folder comes last.
    EXPECT_EQ(BuildHoverText(Captions(), values, false, {}),
              "a.txt\r\nType - .txt\r\nSize - 12 B\r\nAttributes - A\r\n"
              "Modified - 2024-01-02 03:04:05\r\nPath - /x/");
    // The packed cell may hold a flag instead of a size: "+" is written out as an archive and "."
    // as a container.
    values[3] = "+";
    ListTexts captions = Captions();
    // Captions are used as given, so a sort mark in the header text appears in the description
    // too.
    captions[2] = "Size <";
    EXPECT_NE(BuildHoverText(captions, values, true, {})
                  .find("Size < - 12 B\r\nPacked - Archive "
                        "file type"),
              std::string::npos);
    values[3] = ".";
    EXPECT_NE(BuildHoverText(Captions(), values, true, {}).find("Packed - Container file type"),
              std::string::npos);
    // A folder: its content, no size.
    ListTexts folder{"docs", " [folder]", "", "", "", "", "", "", "", "D", "3 files", "/x/docs"};
    // For a folder the value at index 10 is shown as "Content" instead of under its caption. The
    // two spaces after the dash come from the folder text, which itself starts with a space.
    EXPECT_EQ(BuildHoverText(Captions(), folder, true, {}),
              "docs\r\nType -  [folder]\r\nContent - 3 files\r\nAttributes - D");
    // No values give an empty text and not a list of bare captions.
    EXPECT_EQ(BuildHoverText(Captions(), ListTexts{}, true, {}), "");
}

// The work folder must be absolute and the suffix a plain name. A refused or failed request gives
// an empty string, so callers have to test for it before using the path.
TEST(DragOut, FoldersAreMadeAndRemovedInsideTheWorkFolderOnly) {
    testing_support::TempFolder temp;
    const std::string work = temp.path() + "work/";
    fs::create_directories(work);
    EXPECT_EQ(DragMarkerPath(work), work + ".qdd");
    const std::string folder = MakeDragFolder(work, "Ab3_-x");
    ASSERT_EQ(folder, work + ".qdtmpAb3_-x/");
    EXPECT_TRUE(fs::is_directory(folder + "virtual"));
    EXPECT_TRUE(fs::is_directory(folder + "source"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Only the owner may read, write or enter the folder, since extracted files pass through it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A name taken by a planted link is never used.
    fs::create_directories(temp.path() + "elsewhere");
    fs::create_directory_symlink(temp.path() + "elsewhere", work + ".qdtmpPLANTD");
    EXPECT_EQ(MakeDragFolder(work, "PLANTD"), "");
    // The link leads to a real folder, so checking the returned string is not enough: this shows
    // that nothing was created behind it.
    EXPECT_FALSE(fs::exists(temp.path() + "elsewhere/virtual"));
    // A separator in the suffix would lead out of the work folder, so it is refused, as is a
    // relative work folder.
    EXPECT_EQ(MakeDragFolder(work, "../up"), "");
    EXPECT_EQ(MakeDragFolder("relative/", "abcdef"), "");

    // Removal never follows a link and touches nothing but drag folders.
    temp.Write("elsewhere/keep.txt", "k");
    fs::create_directory_symlink(temp.path() + "elsewhere", folder + "virtual/out");
    EXPECT_FALSE(RemoveDragFolder(work, temp.path() + "elsewhere/"));
    // This path begins like a real drag folder and then climbs out with "..", so comparing the
    // start of the text would not be enough to refuse it.
    EXPECT_FALSE(RemoveDragFolder(work, work + ".qdtmpAb3_-x/../../elsewhere/"));
    EXPECT_TRUE(RemoveDragFolder(work, folder));
    EXPECT_FALSE(fs::exists(folder));
    // The link inside the drag folder was removed as a link; the file it led to is still there.
    EXPECT_TRUE(fs::exists(temp.path() + "elsewhere/keep.txt"));
}

// Three of the ten names survive, in the order given, and "dir/" loses its slash. Names that pass
// through a link, are links themselves or do not exist are dropped. So is "dir/../a.txt", although
// it would end at a file inside the folder.
TEST(DragOut, DraggedPathsStayInsideTheVirtualFolder) {
    testing_support::TempFolder temp;
    const std::string virt = temp.path() + "virtual/";
    temp.Write("virtual/a.txt", "a");
    temp.Write("virtual/dir/b.txt", "b");
    temp.Write("outside.txt", "o");
    fs::create_directory_symlink(temp.path(), virt + "up");
    fs::create_symlink(temp.path() + "outside.txt", virt + "link.txt");
    const std::vector<std::string> paths =
        DraggedItemPaths(virt, {"a.txt", "dir/", "dir/b.txt", "../outside.txt", "/etc/passwd",
                                "up/outside.txt", "link.txt", "dir/../a.txt", "missing.txt", ""});
    EXPECT_EQ(paths, (std::vector<std::string>{virt + "a.txt", virt + "dir", virt + "dir/b.txt"}));
}

} // namespace

} // namespace list_input_tests
