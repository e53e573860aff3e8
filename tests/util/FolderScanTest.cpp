/*
 * Checks the folder scanning functions, mostly against real trees built in temporary folders.
 * Several list tests go through ScanAll, which runs ScanFolderList with fresh lists, and then
 * compare names, counters and the parallel lists by index. FixtureTree supplies one tree with
 * hidden items and a link leading back up, so that the hidden setting, the mask and the totals are
 * checked on the same items. The other tests call the totals, expanding, moving, size, link and
 * mask functions directly and look at what the output arguments hold after success and after
 * failure.
 */
#include "util/FolderScan.h"

#include "support/TempFolder.h"
#include "util/SizeFormatting.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_scan_tests {

namespace fs = std::filesystem;

namespace {

// The lists are parallel: index i in Names, Sizes, Ages, Attribs and Letters describes the same
// item, and count says how many entries from the front are valid.
struct Scan {
    int64_t count = 0;
    int64_t folders = 0;
    FoundLists lists;
};

// Starts from empty lists on purpose: ScanFolderList leaves old entries in place when it finds
// nothing, so reused lists could show items of an earlier scan. The fixed true argument makes the
// scan go into subfolders.
Scan ScanAll(const std::string& folder, uint8_t includeHidden, const std::string& mask = "*",
             bool countRoot = false) {
    FolderScanSettings settings{includeHidden};
    Scan scan;
    ScanFolderList(settings, folder, mask, kAttrAll, true, countRoot, scan.count, scan.folders,
                   scan.lists);
    return scan;
}

// The names of the valid entries, without the scanned folder in front.
std::vector<std::string> RelativeNames(const Scan& scan, const std::string& folder) {
    // The folder text must end with the separator, since exactly its length is cut off: with
    // "/tmp/X/" in front, "/tmp/X/B/d.txt" becomes "B/d.txt". A name shorter than the folder text
    // would make substr throw.
    std::vector<std::string> names;
    for (int64_t i = 0; i < scan.count; ++i)
        names.push_back(scan.lists.Names[static_cast<size_t>(i)].substr(folder.size()));
    return names;
}

// Returns void because ASSERT_EQ leaves the function with a plain return, which a function with a
// result cannot compile.
void SetModified(const std::string& path, time_t seconds) {
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The tree of the examples: a.txt, B/ with d.txt, c.txt; then hidden items and a link to the
// scanned folder's parent.
class FixtureTree : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, so a test may change the tree freely.
    // The files have five different sizes (3, 4, 2, 1 and 5 bytes), which lets a wrong total point
    // to the file that was missed or added.
    void SetUp() override {
        root_ = folder_.path() + "X/";
        folder_.Write("X/a.txt", "aaa");
        folder_.Write("X/B/d.txt", "dddd");
        folder_.Write("X/c.txt", "cc");
        folder_.Write("X/.hidden", "h");
        folder_.Write("X/.hid/inside.txt", "iiiii");
        fs::create_directory_symlink("..", root_ + "link-up");
    }
    testing_support::TempFolder folder_;
    std::string root_;
};

} // namespace

// The order is by level and ignores case: "B/" stands between "a.txt" and "c.txt", where plain
// byte order would put it first, and "B/d.txt" follows only after the whole upper level.
TEST(ScanFolderList, OrderAndCountersOfTheExample) {
    testing_support::TempFolder folder;
    folder.Write("X/c.txt", "c");
    folder.Write("X/B/d.txt", "d");
    folder.Write("X/a.txt", "a");
    std::string x = folder.path() + "X";
    Scan scan = ScanAll(x, 0); // given without the trailing separator
    EXPECT_EQ(RelativeNames(scan, x + "/"),
              (std::vector<std::string>{"a.txt", "B/", "c.txt", "B/d.txt"}));
    EXPECT_EQ(scan.count, 4);
    EXPECT_EQ(scan.folders, 1);
    EXPECT_EQ(scan.lists.Names.size(), 4u);
    // Index 1 is the folder "B/" and index 0 the file "a.txt". A folder has size 0 and the letter
    // D, a file its byte count and the letter A.
    EXPECT_EQ(scan.lists.Letters[1], "D");
    EXPECT_EQ(scan.lists.Attribs[1], kAttrDirectory);
    EXPECT_EQ(scan.lists.Sizes[1], 0u);
    EXPECT_EQ(scan.lists.Letters[0], "A");
    EXPECT_EQ(scan.lists.Sizes[0], 1u);

    // Counting the root adds one item and one folder (4 becomes 5, 1 becomes 2). The root takes
    // index 0, so "a.txt" moves to index 1.
    Scan rooted = ScanAll(x, 0, "*", true);
    EXPECT_EQ(rooted.count, 5);
    EXPECT_EQ(rooted.folders, 2);
    EXPECT_EQ(rooted.lists.Names[1], x + "/a.txt");
}

TEST_F(FixtureTree, HiddenItemsFollowTheSettingAndLinksEndTheScan) {
    auto run = [&](uint8_t includeHidden) {
        // A scan that followed "link-up" would come back to X again and again, so it runs on a
        // thread of its own and must be ready within 20 seconds.
        auto future = std::async(std::launch::async, [&] { return ScanAll(root_, includeHidden); });
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    };
    Scan without = run(0);
    // A hidden folder is left out, but its content is still listed.
    EXPECT_EQ(RelativeNames(without, root_),
              (std::vector<std::string>{"a.txt", "B/", "c.txt", "link-up", ".hid/inside.txt",
                                        "B/d.txt"}));
    // ".hid/" and ".hidden" are missing here, yet "inside.txt" counts, so the six items include
    // one from a folder that is not an item itself. Only "B/" counts as a folder, not the link.
    EXPECT_EQ(without.count, 6);
    EXPECT_EQ(without.folders, 1);

    Scan with = run(1);
    EXPECT_EQ(RelativeNames(with, root_),
              (std::vector<std::string>{".hid/", ".hidden", "a.txt", "B/", "c.txt", "link-up",
                                        ".hid/inside.txt", "B/d.txt"}));
    EXPECT_EQ(with.count, 8);
    EXPECT_EQ(with.folders, 2);
    // H comes in front of the letter for the kind: "HD" is the hidden folder, "HA" the hidden
    // file.
    EXPECT_EQ(with.lists.Letters[0], "HD");
    EXPECT_EQ(with.lists.Letters[1], "HA");

    // The link is an item of its own: no folder separator, no size, never a folder.
    size_t link = 5;
    EXPECT_EQ(with.lists.Attribs[link], kAttrReparsePoint);
    EXPECT_EQ(with.lists.Sizes[link], 0u);
    EXPECT_EQ(with.lists.Letters[link], "");
}

TEST_F(FixtureTree, MaskAppliesAtEveryDepth) {
    // The mask decides what is listed, not where the scan goes: "B/" does not match "*.TXT" and is
    // left out, but its "d.txt" is still found. Upper and lower case match each other.
    Scan scan = ScanAll(root_, 0, "*.TXT");
    EXPECT_EQ(RelativeNames(scan, root_),
              (std::vector<std::string>{"a.txt", "c.txt", ".hid/inside.txt", "B/d.txt"}));
    EXPECT_EQ(scan.folders, 0);
    // The question mark stands for exactly one character, so a, c and d match while "inside.txt"
    // does not.
    Scan single = ScanAll(root_, 0, "?.txt");
    EXPECT_EQ(single.count, 3);
}

TEST_F(FixtureTree, TotalsAndCounts) {
    FolderScanSettings hiddenOut{0};
    int64_t count = 0, folders = 0;
    uint64_t total = 0;
    ScanFolderTotals(hiddenOut, root_, "*", kAttrAll, true, false, count, folders, total);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(folders, 1);
    // The files a.txt, d.txt, c.txt and inside.txt add up to 14 bytes; the link adds an item but
    // no bytes.
    EXPECT_EQ(total, 3u + 4 + 2 + 5);

    // Starting at 10 shows that this function adds to the totals it is given, while
    // ScanFolderTotals sets them anew. A caller must clear them before the first folder.
    int64_t items = 10, visited = 10;
    uint64_t bytes = 10;
    std::string names;
    CountFolderTotalsWithNames(hiddenOut, root_, "*", kAttrAll, true, items, visited, bytes, names);
    EXPECT_EQ(items, 10 + 6);
    EXPECT_EQ(visited, 10 + 3); // every folder visited, the top and the hidden one included
    EXPECT_EQ(bytes, 10u + 14);
    // Names are joined bare, without path or separator, in the order of the list scan.
    EXPECT_EQ(names, "a.txtBc.txtlink-upinside.txtd.txt");

    FolderScanSettings hiddenIn{1};
    items = visited = 0;
    bytes = 0;
    // Without subfolders the six items of the top level remain, hidden ones included, and only the
    // top folder is visited. The bytes come from a.txt, c.txt and .hidden.
    CountFolderTotals(hiddenIn, root_, "*", kAttrAll, false, items, visited, bytes);
    EXPECT_EQ(items, 6);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(bytes, 3u + 2 + 1);
}

TEST(ScanFolderTotals, EmptyFolderAndEmptyText) {
    testing_support::TempFolder folder;
    FolderScanSettings settings;
    // Odd starting values prove that the results are overwritten, even when the folder has nothing
    // in it.
    int64_t count = -5, folders = -5;
    uint64_t total = 99;
    ScanFolderTotals(settings, folder.path(), "*", kAttrAll, true, true, count, folders, total);
    EXPECT_EQ(std::make_tuple(count, folders, total), std::make_tuple(1, 1, 0u));
    ScanFolderTotals(settings, folder.path(), "*", kAttrAll, true, false, count, folders, total);
    EXPECT_EQ(std::make_tuple(count, folders, total), std::make_tuple(0, 0, 0u));

    FoundLists lists;
    lists.Names = {"kept"};
    ScanFolderList(settings, "", "*", kAttrAll, true, true, count, folders, lists);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(folders, 0);
    EXPECT_EQ(lists.Names, std::vector<std::string>{"kept"});
}

TEST(ScanFolderList, ListsAreCutAtTheFirstWrittenEntryAndKeptWhenNothingIsFound) {
    testing_support::TempFolder folder;
    FolderScanSettings settings;
    FoundLists lists;
    // Ten old entries in every list make it visible whether a scan cuts the lists or leaves them.
    lists.Names.assign(10, "old");
    lists.Sizes.assign(10, 1);
    lists.Ages.assign(10, 1);
    lists.Attribs.assign(10, 1);
    lists.Letters.assign(10, "old");
    int64_t count = 0, folders = 0;
    ScanFolderList(settings, folder.path(), "*", kAttrAll, true, false, count, folders, lists);
    EXPECT_EQ(count, 0);
    // With no find the old entries stay, so callers must go by count and not by the size of the
    // lists.
    EXPECT_EQ(lists.Names.size(), 10u);

    folder.Write("one", "1");
    ScanFolderList(settings, folder.path(), "*", kAttrAll, true, false, count, folders, lists);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lists.Names, std::vector<std::string>{folder / "one"});
    EXPECT_EQ(lists.Sizes.size(), 1u);
    EXPECT_EQ(lists.Letters.size(), 1u);
}

TEST(ScanFolderList, AgesArePackedLocalTimes) {
    // The packed times are local times, so the zone is fixed before the scan; tzset makes the C
    // library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    testing_support::TempFolder folder;
    SetModified(folder.Write("late", "x"), 4354819199); // 2107-12-31 23:59:59
    SetModified(folder.Write("odd", "x"), 1700000001);  // 2023-11-14 22:13:21
    SetModified(folder.Write("early", "x"), 315532799); // 1979-12-31 23:59:59
    Scan scan = ScanAll(folder.path(), 0);
    ASSERT_EQ(scan.count, 3);
    // The fields are year since 1980, month, day, hour, minute and seconds halved. A time before
    // 1980 is raised to the first day of 1980: year 0, month 1, day 1.
    EXPECT_EQ(scan.lists.Ages[0], (1u << 21) | (1u << 16));                  // early
    // The year 2107 gives 127, the largest value seven bits can hold, and 59 seconds become 29.
    EXPECT_EQ(scan.lists.Ages[1], (127u << 25) | (12u << 21) | (31u << 16) | // late
                                      (23u << 11) | (59u << 5) | 29u);
    // 2023 gives 43, and 21 seconds are halved down to 10, so an odd second is lost.
    EXPECT_EQ(scan.lists.Ages[2], (43u << 25) | (11u << 21) | (14u << 16) | // odd
                                      (22u << 11) | (13u << 5) | 10u);
    unsetenv("TZ");
    tzset();
}

TEST(ScanFolderList, ReadOnlyMeansNotWritableByTheUser) {
    testing_support::TempFolder folder;
    std::string file = folder.Write("locked.txt", "x");
    fs::permissions(file, fs::perms::owner_read);
    Scan scan = ScanAll(folder.path(), 0);
    ASSERT_EQ(scan.count, 1);
    // The administrator may write to anything.
    EXPECT_EQ(scan.lists.Letters[0], ::geteuid() == 0 ? "A" : "RA");
}

TEST(ExpandPathList, FileFolderHiddenFolderAndLink) {
    testing_support::TempFolder folder;
    FolderScanSettings settings{1};
    FoundLists lists;
    int64_t count = -1;

    std::string file = folder.Write("tree/file.bin", "12345");
    ExpandPathList(settings, file, lists, count);
    // For a single file count is 0 although entry 0 is filled, so a count of 0 does not mean that
    // nothing was described.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lists.Names[0], file);
    EXPECT_EQ(lists.Sizes[0], 5u);
    EXPECT_EQ(lists.Letters[0], "A");
    EXPECT_NE(lists.Ages[0], 0u);

    folder.Write("tree/sub/inner.txt", "x");
    ExpandPathList(settings, folder / "tree", lists, count);
    EXPECT_EQ(lists.Names[0], folder / "tree/");
    // The folder itself is entry 0, followed by file.bin, sub/ and inner.txt, which makes four.
    EXPECT_EQ(count, 1 + 3);
    EXPECT_EQ(lists.Attribs[0], kAttrDirectory);
    EXPECT_EQ(lists.Names[1], folder / "tree/file.bin");
    EXPECT_EQ(lists.Names[3], folder / "tree/sub/inner.txt");

    folder.Write(".secret/x", "x");
    ExpandPathList(settings, folder / ".secret", lists, count);
    EXPECT_EQ(count, 2);
    // A hidden folder given as the path gets no size, age or attribute; only its letters tell what
    // it is.
    EXPECT_EQ(lists.Sizes[0], 0u);
    EXPECT_EQ(lists.Ages[0], 0u);
    EXPECT_EQ(lists.Attribs[0], 0u);
    EXPECT_NE(lists.Letters[0].find('H'), std::string::npos);
    EXPECT_NE(lists.Letters[0].find('D'), std::string::npos);

    // A link to a folder is described, never expanded.
    fs::create_directory_symlink(folder / "tree", folder / "tree-link");
    ExpandPathList(settings, folder / "tree-link", lists, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lists.Names[0], folder / "tree-link");
    EXPECT_EQ(lists.Attribs[0], kAttrReparsePoint);
}

TEST(FolderContentTests, SingleItemsAndEmptiness) {
    testing_support::TempFolder folder;
    std::string name;
    EXPECT_TRUE(IsFolderEmpty(folder.path()));
    // A folder that does not exist counts as empty, so a true result is no proof that the folder
    // is there.
    EXPECT_TRUE(IsFolderEmpty(folder / "missing/"));
    EXPECT_FALSE(GetSingleItem(folder.path(), name));

    fs::create_directory(folder / "only");
    EXPECT_TRUE(GetSingleSubfolder(folder.path(), name));
    EXPECT_EQ(name, "only");
    EXPECT_TRUE(GetSingleItem(folder.path(), name));
    EXPECT_FALSE(IsFolderEmpty(folder.path()));

    folder.Write(".hidden", "x");
    // A hidden file is an item like the others, so the folder "only" is no longer alone and both
    // questions get false.
    EXPECT_FALSE(GetSingleSubfolder(folder.path(), name));
    EXPECT_FALSE(GetSingleItem(folder.path(), name));

    testing_support::TempFolder linked;
    fs::create_directory_symlink(folder.path(), linked / "link");
    // A link to a folder is a single item but not a single subfolder.
    EXPECT_FALSE(GetSingleSubfolder(linked.path(), name));
    EXPECT_TRUE(GetSingleItem(linked.path(), name));
    EXPECT_EQ(name, "link");
}

TEST(MoveFolderItems, ConflictsMoveNothingAndModeOneRemovesTheSource) {
    testing_support::TempFolder folder;
    folder.Write("src/a.txt", "a");
    folder.Write("src/sub/b.txt", "b");
    folder.Write("dst/sub/other.txt", "o");
    // Both sides have "sub", so the move is refused before anything is moved: even a.txt, which
    // has no conflict, stays in the source.
    EXPECT_EQ(MoveFolderItems(folder / "src/", folder / "dst/", 1), -1);
    EXPECT_TRUE(fs::exists(folder / "src/a.txt"));
    EXPECT_FALSE(fs::exists(folder / "dst/a.txt"));

    fs::remove_all(folder / "dst/sub");
    EXPECT_EQ(MoveFolderItems(folder / "src/", folder / "dst/", 1), 0);
    EXPECT_FALSE(fs::exists(folder / "src"));
    EXPECT_TRUE(fs::exists(folder / "dst/a.txt"));
    EXPECT_TRUE(fs::exists(folder / "dst/sub/b.txt"));

    folder.Write("keep/c.txt", "c");
    // Mode 0 moves the same way but leaves the emptied source folder standing.
    EXPECT_EQ(MoveFolderItems(folder / "keep/", folder / "dst/", 0), 0);
    EXPECT_TRUE(fs::is_directory(folder / "keep"));
    EXPECT_TRUE(fs::exists(folder / "dst/c.txt"));
}

TEST(GetFileSizeOrFail, FilesOnly) {
    testing_support::TempFolder folder;
    uint64_t size = 77;
    EXPECT_EQ(GetFileSizeOrFail(folder.path(), size), -1);
    EXPECT_EQ(GetFileSizeOrFail(folder / "missing", size), -1);
    // Both failures leave the caller's size as it was.
    EXPECT_EQ(size, 77u);
    std::string file = folder.Write("f", "123");
    EXPECT_EQ(GetFileSizeOrFail(file, size), 0);
    EXPECT_EQ(size, 3u);
    fs::create_symlink(file, folder / "to-f");
    // A link is followed: 3 is the size of the file, not of the link, whose own size would be the
    // length of its path text.
    EXPECT_EQ(GetFileSizeOrFail(folder / "to-f", size), 0);
    EXPECT_EQ(size, 3u);
}

TEST(FindFolderJunction, LinksWhereTheSourceHasFolders) {
    testing_support::TempFolder source, target, elsewhere;
    fs::create_directories(source / "a/b");
    auto find = [&] {
        bool found = false;
        FindFolderJunction(source.path(), source.path(), "", target.path(), found);
        return found;
    };
    EXPECT_FALSE(find());
    fs::create_directory(target / "a");
    fs::create_directory_symlink(elsewhere.path(), target / "a/b");
    // The source only supplies the relative places to look at: it has "a/b", and the target has a
    // link there. With no "a" in the target, or a real folder at "a/b", nothing is found.
    EXPECT_TRUE(find());

    fs::remove(target / "a/b");
    fs::create_directory(target / "a/b");
    EXPECT_FALSE(find());

    // Only places below the target count: a target that is itself a link is not reported.
    testing_support::TempFolder holder;
    fs::create_directory_symlink(target.path(), holder / "target-link");
    bool found = false;
    FindFolderJunction(source.path(), source.path(), "", holder / "target-link/", found);
    EXPECT_FALSE(found);
}

TEST(MatchesFileMask, Wildcards) {
    EXPECT_TRUE(MatchesFileMask("anything", "*"));
    // "*.*" matches a name without a dot too, so it means the same as "*" here.
    EXPECT_TRUE(MatchesFileMask("noext", "*.*"));
    EXPECT_TRUE(MatchesFileMask("Report.TXT", "*.txt"));
    EXPECT_TRUE(MatchesFileMask("a.b.c", "a*c"));
    EXPECT_TRUE(MatchesFileMask("abc", "a?c"));
    EXPECT_FALSE(MatchesFileMask("abbc", "a?c"));
    // The mask must cover the whole name, so ".txt" in the middle is not enough.
    EXPECT_FALSE(MatchesFileMask("a.txt.bak", "*.txt"));
    EXPECT_TRUE(MatchesFileMask("", "*"));
}

} // namespace folder_scan_tests
