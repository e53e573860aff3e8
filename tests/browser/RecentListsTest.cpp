/*
 * Checks the lists of recently used archives and folders as plain data: adding to the top, purging
 * what no longer exists, filling the grid that shows both lists, and choosing a location that can
 * be stored. Lists have eight slots, filled from the front, with empty strings in the unused ones.
 * The purge and remove tests need real files and folders, since those functions look at the disk;
 * the others work on text alone.
 */
#include "browser/RecentLists.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace recent_lists_tests {

using namespace browser;

namespace {

// Builds a slot list from the front; slots without a text stay empty, so two lists compare equal
// only if their unused slots agree too. The index is not checked, so a caller may pass at most
// eight texts.
RecentSlots Entries(std::initializer_list<const char*> texts) {
    RecentSlots entries;
    size_t i = 0;
    for (const char* text : texts)
        entries[i++] = text;
    return entries;
}

} // namespace

TEST(RecentLists, MoveToTop) {
    struct Case {
        const char* name;
        RecentSlots before;
        std::string added;
        RecentSlots after;
    };
    // A full list shows both outcomes of an addition: "3" is moved, so nothing is lost, while "9"
    // is new and pushes "8" out.
    const RecentSlots full = Entries({"1", "2", "3", "4", "5", "6", "7", "8"});
    const Case cases[] = {
        {"into an empty list", {}, "a", Entries({"a"})},
        {"slot 1 stays", Entries({"a", "b"}), "a", Entries({"a", "b"})},
        {"slot 3 moves up", full, "3", Entries({"3", "1", "2", "4", "5", "6", "7", "8"})},
        {"a ninth drops slot 8", full, "9", Entries({"9", "1", "2", "3", "4", "5", "6", "7"})},
        {"slot 8 moves up", full, "8", Entries({"8", "1", "2", "3", "4", "5", "6", "7"})},
        {"letter case tells apart", Entries({"/x/A.7z"}), "/x/a.7z",
         Entries({"/x/a.7z", "/x/A.7z"})},
        {"a trailing slash tells apart", Entries({"/x/"}), "/x", Entries({"/x", "/x/"})},
    };
    for (const Case& c : cases) {
        RecentSlots entries = c.before;
        // The result is true even where the entry already stands in slot 1 and the list does not
        // change: it says that the entry was accepted, not that something moved.
        EXPECT_TRUE(AddRecentEntry(entries, c.added)) << c.name;
        EXPECT_EQ(entries, c.after) << c.name;
    }
}

TEST(RecentLists, ALineBreakOrNothingIsNeverTakenIn) {
    const RecentSlots before = Entries({"/a/", "/b/"});
    // Both line break characters are tried, in a folder and in an archive name, and the empty text
    // too. A refusal must leave the list exactly as it was.
    for (const std::string bad : {"/x\ny/", "/x\ry.7z", ""}) {
        RecentSlots entries = before;
        EXPECT_FALSE(AddRecentEntry(entries, bad));
        EXPECT_EQ(entries, before);
    }
}

TEST(RecentLists, PurgeKeepsWhatExistsInOrder) {
    testing_support::TempFolder fx;
    // Just a.7z, c.7z and docs/ exist on disk; gone.7z and old/ are names without anything behind
    // them. Folder entries end with "/", archive entries do not.
    const std::string a = fx.Write("a.7z", "x"), c = fx.Write("c.7z", "x");
    const std::string gone = fx.path() + "gone.7z";
    const std::string docs = fx.path() + "docs/", old = fx.path() + "old/";
    std::filesystem::create_directories(docs);

    struct Case {
        const char* name;
        RecentSlots entries;
        bool folders;
        RecentSlots kept;
    };
    // Purging closes gaps but does not remove duplicates: a, gone, c, a, gone, c, a, c becomes a,
    // c, a, c, a, c.
    const Case cases[] = {
        {"missing archive in the middle", Entries({a.c_str(), gone.c_str(), c.c_str()}), false,
         Entries({a.c_str(), c.c_str()})},
        {"entries 2 and 5 missing",
         Entries({a.c_str(), gone.c_str(), c.c_str(), a.c_str(), gone.c_str(), c.c_str(), a.c_str(),
                  c.c_str()}),
         false, Entries({a.c_str(), c.c_str(), a.c_str(), c.c_str(), a.c_str(), c.c_str()})},
        {"a folder is no archive", Entries({docs.c_str(), a.c_str()}), false, Entries({a.c_str()})},
        {"empty entries close up", Entries({"", docs.c_str()}), true, Entries({docs.c_str()})},
        {"missing folder", Entries({old.c_str(), docs.c_str()}), true, Entries({docs.c_str()})},
        {"a file is no folder, the computer view neither",
         Entries({a.c_str(), "Computer's root", docs.c_str()}), true, Entries({docs.c_str()})},
    };
    for (const Case& c : cases) {
        RecentSlots entries = c.entries;
        if (c.folders)
            PurgeMissingRecentFolders(entries);
        else
            PurgeMissingRecentArchives(entries);
        EXPECT_EQ(entries, c.kept) << c.name;
    }
}

TEST(RecentLists, GridListsFoldersThenArchives) {
    StringGrid grid = MakeRecentGrid();
    FillRecentGrid(grid, {}, {});
    // The header counts as a row, so an empty grid has one row and the first entry stands in row
    // 1. Cells are addressed by column, then row.
    EXPECT_EQ(grid.RowCount(), 1u);

    FillRecentGrid(grid, Entries({"/f1/"}), {});
    ASSERT_EQ(grid.RowCount(), 2u);
    EXPECT_EQ(grid.Cell(0, 1), "");
    EXPECT_EQ(grid.Cell(1, 1), "/f1/");

    const RecentSlots folders = Entries({"/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/", "/8/"});
    const RecentSlots archives =
        Entries({"/a.7z", "/b.7z", "/c.7z", "/d.7z", "/e.7z", "/f.7z", "/g.7z", "/h.7z"});
    FillRecentGrid(grid, folders, archives);
    // One header, eight folders and eight archives give 17 rows. The row of the previous fill is
    // gone, so filling replaces the content. Folders take rows 1 to 8 and archives rows 9 to 16;
    // column 0 is empty for a folder and holds a space for an archive.
    ASSERT_EQ(grid.RowCount(), 17u);
    EXPECT_EQ(grid.Cell(1, 8), "/8/");
    EXPECT_EQ(grid.Cell(0, 9), " ");
    EXPECT_EQ(grid.Cell(1, 9), "/a.7z");
    EXPECT_EQ(grid.Cell(1, 16), "/h.7z");
}

TEST(RecentLists, RemovingAnEntryPurgesBothLists) {
    testing_support::TempFolder fx;
    const std::string a = fx.Write("a.7z", "x"), b = fx.Write("b.7z", "x");
    const std::string gone = fx.path() + "gone.7z";
    RecentSlots archives = Entries({a.c_str(), gone.c_str(), b.c_str()});
    RecentSlots folders = Entries({fx.path().c_str(), (fx.path() + "missing/").c_str()});
    // a.7z still exists and goes because it is named; gone.7z and the missing folder go because
    // the same call purges both lists.
    RemoveRecentEntry(archives, folders, a);
    EXPECT_EQ(archives, Entries({b.c_str()}));
    EXPECT_EQ(folders, Entries({fx.path().c_str()}));
    RemoveRecentEntry(archives, folders, fx.path());
    EXPECT_EQ(folders, RecentSlots{});
}

TEST(RecentLists, ArchiveFolderEndsWithTheSeparator) {
    EXPECT_EQ(FolderOfRecentArchive("/home/u/FX/a.7z"), "/home/u/FX/");
    // A bare file name has no folder part, so the answer is empty rather than a separator.
    EXPECT_EQ(FolderOfRecentArchive("a.7z"), "");
}

// conf.txt cannot carry a name holding a line break: the next start returns to the folder that
// holds it.
TEST(RecentLists, LastLocationHoldingALineBreakIsTheFolderHoldingIt) {
    EXPECT_EQ(StorableLastLocation("/home/u/d/"), "/home/u/d/");
    // The cut is made before the part that holds the break, not at the break itself: "new\nline"
    // goes as a whole, with what lies below it, and "/home/u/" is left.
    EXPECT_EQ(StorableLastLocation("/home/u/new\nline/in/"), "/home/u/");
    EXPECT_EQ(StorableLastLocation("/home/u/cr\rx/a.7z"), "/home/u/");
    EXPECT_EQ(StorableLastLocation("Computer's root"), "Computer's root");
}

} // namespace recent_lists_tests
