/*
 * Drives the job list, a table of text cells whose data starts at row 1, through adding, counting,
 * sorting, marking, refreshing and removing rows. The add list and the extract list share the
 * table but not the meaning of its columns, so a column number says something only together with
 * the kind of list. Most tests write real files into a temporary folder, add their paths and
 * compare cells. A folder added without counting has no totals until a counting refresh, and a
 * recount also puts the rows in order, which later steps rely on. The last tests compare folder
 * totals with a separate count and check how often the event callback runs.
 */
#include "options/JobListOps.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace job_list_tests {

namespace {

using testing_support::TempFolder;

// Starts at row 1, because RowCount includes the row above the data: one added file gives a
// RowCount of 2 and a DataRowCount of 1.
std::vector<std::string> Column(const JobList& list, int column) {
    std::vector<std::string> cells;
    for (size_t row = 1; row < list.RowCount(); ++row)
        cells.push_back(list.Cell(row, column));
    return cells;
}

// docs: three files and img/ with two.
std::string MakeDocs(const TempFolder& folder, const std::string& name = "docs") {
    // The sizes add up to 4 + 2 + 1 + 10 + 1 = 18 bytes in five files and two folders, the top one
    // included. Tests below expect these totals, so a change here has to be carried into them.
    folder.Write(name + "/a.txt", "aaaa");
    folder.Write(name + "/b.txt", "bb");
    folder.Write(name + "/c.bin", "c");
    folder.Write(name + "/img/x.png", "xxxxxxxxxx");
    folder.Write(name + "/img/y.png", "y");
    return folder / name;
}

TEST(JobList, SizeKeysSortAsNumbers) {
    // The key lets a text comparison order numbers. It is the length of the digit count, the digit
    // count, then the digits: 10 has 2 digits, and "2" is 1 long, which gives 1, 2, 10. For
    // 1234567890 the count 10 is itself 2 long, which gives 2, 10 and the number. Thus 119 sorts
    // before 1210, although 9 as text would follow 10.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "110"},     {9, "119"},         {10, "1210"},
        {100, "13100"}, {12345, "1512345"}, {1234567890, "2101234567890"}};
    for (const auto& [bytes, key] : cases)
        EXPECT_EQ(SizeKey(bytes), key) << bytes;
}

TEST(JobList, FileRowsOfTheAddListCarryEveryColumn) {
    TempFolder folder;
    const std::string path = folder.Write("notes.txt", std::string(1000, 'n'));
    JobList list(JobListKind::Add);
    AddFileToJobList(list, path);
    ASSERT_EQ(list.RowCount(), 2u);
    EXPECT_EQ(list.Cell(1, 0), "");
    EXPECT_EQ(list.Cell(1, 1), "notes.txt");
    EXPECT_EQ(list.Cell(1, 2), ".txt");
    EXPECT_EQ(list.Cell(1, 3), "1000 B");
    EXPECT_EQ(list.Cell(1, 4), "0");
    EXPECT_EQ(list.Cell(1, 5), "1");
    EXPECT_EQ(list.Cell(1, 6).size(), 19u);
    EXPECT_EQ(list.Cell(1, 7), "A");
    EXPECT_EQ(list.Cell(1, 8), path);
    // A file's name key starts with 2 and a folder's with 1, so plain text order puts folders
    // first.
    EXPECT_EQ(list.Cell(1, 9), "2" + path);
    EXPECT_EQ(list.Cell(1, 10), "141000");
    EXPECT_EQ(list.Cell(1, 11), "0");
    EXPECT_EQ(list.Cell(1, 12), "1000");
    EXPECT_EQ(list.Cell(1, 15), "10000"); // text files are expected at 10%

    // The estimate cell holds bytes times expected percent, 1000 * 10 = 10000. Divided by the 1000
    // bytes this leaves 10 percent, hence 90 percent saved.
    const AddListCount count = RecountAddList(list, true);
    EXPECT_EQ(
        PotentialCompressionPercent(static_cast<uint64_t>(count.totals.Bytes), count.estimate), 90);
    // Column 11 is the mark. It was 0 when the row was added and is 1 after the recount.
    EXPECT_EQ(list.Cell(1, 11), "1");
}

TEST(JobList, FolderRowsBeforeAndAfterCounting) {
    TempFolder folder;
    const std::string docs = MakeDocs(folder);
    JobList list(JobListKind::Add);
    EventPump pump;
    // The path comes with a trailing slash, which has to go: the name and path cells below hold
    // the folder without it. Passing false skips the counting, so the row starts as one folder, no
    // files and 0 B.
    EXPECT_EQ(AddPathsToAddList(list, {docs + "/"}, false, pump).added, 1u);
    EXPECT_EQ(list.Cell(1, 1), "docs");
    EXPECT_EQ(list.Cell(1, 2), " [folder]");
    EXPECT_EQ(list.Cell(1, 3), "0 B");
    EXPECT_EQ(list.Cell(1, 4), "1");
    EXPECT_EQ(list.Cell(1, 5), "0");
    EXPECT_EQ(list.Cell(1, 8), docs);
    EXPECT_EQ(list.Cell(1, 9), "1" + docs);
    // Before counting, the size key is a bare 0 and not the 110 that SizeKey gives for zero bytes.
    EXPECT_EQ(list.Cell(1, 10), "0");
    EXPECT_EQ(list.Cell(1, 7), "D");

    RefreshJobList(list, true, pump);
    // With true the refresh walks the folder: docs and img are 2 folders, and the 18 bytes get the
    // key 1, 2, 18.
    EXPECT_EQ(list.Cell(1, 4), "2");
    EXPECT_EQ(list.Cell(1, 5), "5");
    EXPECT_EQ(list.Cell(1, 12), "18");
    EXPECT_EQ(list.Cell(1, 10), "1218");

    // The same folder again stays one row; another case is another row.
    AddPathsToAddList(list, {docs, docs + "/"}, true, pump);
    EXPECT_EQ(list.DataRowCount(), 1u);
    folder.Write("DOCS/one", "1");
    AddPathsToAddList(list, {folder / "DOCS"}, true, pump);
    ASSERT_EQ(list.DataRowCount(), 2u);
    // docs, img and DOCS make 3 folders, with 5 + 1 files and 18 + 1 bytes.
    const AddListCount count = RecountAddList(list, true);
    EXPECT_EQ(JobListStatusText(count.totals.Folders, count.totals.Files, count.totals.Bytes,
                                "dir(s),", "file(s),", 0),
              "3 dir(s), 6 file(s), 19 B");
}

TEST(JobList, RootFolderIsARowNamedSlashAndEmptyPathsAddNothing) {
    JobList list(JobListKind::Add);
    EventPump pump;
    AddPathsToAddList(list, {"", "/"}, false, pump);
    // The root consists of nothing but a slash, so dropping trailing slashes must not leave it
    // with an empty name or path.
    ASSERT_EQ(list.DataRowCount(), 1u);
    EXPECT_EQ(list.Cell(1, 1), "/");
    EXPECT_EQ(list.Cell(1, 8), "/");
}

TEST(JobList, DuplicatesAreExactAndBadNamesAreReported) {
    TempFolder folder;
    const std::string a = folder.Write("a.txt", "a");
    folder.Write("report.", "r");
    const std::string star = folder.Write("x*", "x");
    // The explicit length 3 keeps the zero byte. Built from the literal alone, the string would
    // end after the x.
    const std::string withNul = folder / std::string("x\0y", 3);
    JobList list(JobListKind::Add);
    EventPump pump;
    // Of the six paths, three are added, the second a.txt is dropped as a duplicate, and the one
    // with the zero byte is refused. The missing path is neither added nor counted as refused.
    const AddReport report = AddPathsToAddList(
        list, {a, folder / "report.", a, star, withNul, folder / "missing"}, false, pump);
    // Names ending in a dot or holding "*" are names of this disk; only the one no argument
    // can carry is refused.
    EXPECT_EQ(report.added, 3u);
    EXPECT_EQ(report.refusedCount, 1u);
    EXPECT_EQ(report.refused, (std::vector<std::string>{withNul}));
    EXPECT_EQ(IsInJobList(a, list), 1);
    EXPECT_EQ(IsInJobList(star, list), 1);
    EXPECT_EQ(IsInJobList(folder / "A.txt", list), 0);
    // Names that cannot be listed, the empty one and the one with a zero byte, answer 1 as well,
    // so a 1 does not prove that a row exists.
    EXPECT_EQ(IsInJobList("", list), 1);
    EXPECT_EQ(IsInJobList(withNul, list), 1);
    EXPECT_EQ(IsInJobList(folder / "b?.txt", list), 0);
}

TEST(JobList, SortsByHeaderClicksStablyAndFlipsOnTheSameColumn) {
    TempFolder folder;
    JobList list(JobListKind::Add);
    EventPump pump;
    AddPathsToAddList(list,
                      {folder.Write("c100", std::string(100, 'x')), folder.Write("a9", "123456789"),
                       folder.Write("b10", "1234567890")},
                      false, pump);
    RecountAddList(list, true);
    EXPECT_EQ(Column(list, 10), (std::vector<std::string>{"119", "1210", "13100"}));
    int32_t last = 9;
    // A click on the size text in column 3 has to sort by number: as plain text, "10 B" and "100
    // B" would come before "9 B". The last sort column is passed by reference and updated, which
    // is how the second click knows to flip.
    SortOnHeaderClick(list, 3, last);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"a9", "b10", "c100"}));
    SortOnHeaderClick(list, 3, last);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"c100", "b10", "a9"}));
    // The first click on Name after start flips, since the last sort column starts at the name key.
    last = 9;
    // The two size clicks left the list descending, so the direction is put back by hand. From
    // ascending, the flip gives c100, b10, a9.
    list.ascending = true;
    SortOnHeaderClick(list, 1, last);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"c100", "b10", "a9"}));
    // Equal texts keep their order.
    SortOnHeaderClick(list, 5, last);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"c100", "b10", "a9"}));
}

TEST(JobList, FolderRowsComeFirstOnlyWithTheirKeyPrefix) {
    TempFolder folder;
    JobList list(JobListKind::Add);
    EventPump pump;
    AddPathsToAddList(list, {folder.Write("a.txt", "a"), MakeDocs(folder, "z")}, false, pump);
    RecountAddList(list, true);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"z", "a.txt"}));
    // With the same prefix for files and folders the paths decide. Both lie in one folder, so
    // a.txt comes before z.
    list.display.fileKeyPrefix = '1';
    RecountAddList(list, true);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"a.txt", "z"}));
}

TEST(JobList, MarksByMouseAndTypeAhead) {
    TempFolder folder;
    JobList list(JobListKind::Add);
    EventPump pump;
    AddPathsToAddList(list,
                      {folder.Write("alpha", "1"), folder.Write("beta", "1"),
                       folder.Write("Bravo", "1"), folder.Write("charlie", "1")},
                      false, pump);
    RecountAddList(list, true); // rows: Bravo, alpha, beta, charlie (byte order)
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"Bravo", "alpha", "beta", "charlie"}));
    // Marks the range from row 1 to row 3 and clears the rest. With true as the last argument,
    // further down, the range is toggled instead and other marks stay.
    MarkOnLeftButton(list, 1, 3, false);
    EXPECT_EQ(Column(list, 11), (std::vector<std::string>{"1", "1", "1", "0"}));
    MarkOnRightButton(list, 2); // already marked: all three stay
    EXPECT_EQ(Column(list, 11), (std::vector<std::string>{"1", "1", "1", "0"}));
    // Row 4 was not marked, so the right button moves the mark to it alone.
    MarkOnRightButton(list, 4);
    EXPECT_EQ(Column(list, 11), (std::vector<std::string>{"0", "0", "0", "1"}));
    MarkOnLeftButton(list, 2, 2, true);
    EXPECT_EQ(Column(list, 11), (std::vector<std::string>{"0", "1", "0", "1"}));
    MarkOnLeftButton(list, 2, 2, true);
    EXPECT_EQ(Column(list, 11), (std::vector<std::string>{"0", "0", "0", "1"}));

    // The search begins below the current row and ignores case: from 0 it finds Bravo, from 1 it
    // skips alpha and finds beta. Without a match the current row is returned, as with x from row
    // 2.
    EXPECT_EQ(TypeAheadRow(list, 0, 'b'), 1);
    EXPECT_EQ(TypeAheadRow(list, 1, 'b'), 3);
    EXPECT_EQ(TypeAheadRow(list, 3, 'B'), 1); // wraps
    EXPECT_EQ(TypeAheadRow(list, 2, 'x'), 2);

    // Row 2 was toggled on and off again, so charlie is the one marked row left to remove.
    EXPECT_EQ(RemoveMarkedRows(list), 1u);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"Bravo", "alpha", "beta"}));
    EXPECT_EQ(IsInJobList(folder / "charlie", list), 0);
}

TEST(JobList, RefreshDropsVanishedPathsAndKeepsOrder) {
    TempFolder folder;
    JobList list(JobListKind::Add);
    EventPump pump;
    const std::string b = folder.Write("b", "22");
    AddPathsToAddList(list, {folder.Write("a", "1"), b, folder.Write("c", "333")}, false, pump);
    // One file disappears and another grows from 3 to 5 bytes behind the list's back. The refresh
    // must drop the first, reread the second and also forget the dropped path in the duplicate
    // lookup.
    std::filesystem::remove(b);
    folder.Write("c", "33333");
    RefreshJobList(list, false, pump);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Column(list, 12), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(IsInJobList(b, list), 0);
}

TEST(JobList, ExtractRuleAndArchiveMarks) {
    TempFolder folder;
    const std::string exe = folder.Write("x.exe", "MZ");
    const std::string plain = folder.Write("notes.unknownext", "x");
    const std::string sevenZip = folder.Write("a.7z", "7z");
    ExtractRuleOptions rule;
    EXPECT_FALSE(IsExtractableFile(exe, rule));
    EXPECT_FALSE(IsExtractableFile(plain, rule));
    EXPECT_TRUE(IsExtractableFile(sevenZip, rule));
    // Each flag opens one more group: this one admits the exe, and ExtractUnsupported below admits
    // the unknown extension.
    rule.ExtractNotArchives = true;
    EXPECT_TRUE(IsExtractableFile(exe, rule));
    rule.ExtractUnsupported = true;
    EXPECT_TRUE(IsExtractableFile(plain, rule));

    JobList list(JobListKind::Extract);
    EventPump pump;
    // The rule still has both flags set from above, which is why the exe gets a row. The repeated
    // archive stays one row. Column 4 then tells them apart, + for the archive and . for the exe.
    AddPathsToExtractList(list, {sevenZip, exe, sevenZip}, rule, pump);
    ASSERT_EQ(list.DataRowCount(), 2u);
    EXPECT_EQ(list.Cell(1, 4), "+");
    EXPECT_EQ(list.Cell(2, 4), ".");
    EXPECT_EQ(list.Cell(1, 5).size(), 19u); // the time
    EXPECT_EQ(list.Cell(1, 7), "");
    EXPECT_EQ(list.Cell(1, 15), "");

    // A folder adds every extractable file below it, and no folder row.
    JobList below(JobListKind::Extract);
    folder.Write("deep/more/b.zip", "PK");
    AddPathsToExtractList(below, {folder / "deep/"}, ExtractRuleOptions{}, pump);
    EXPECT_EQ(Column(below, 1), (std::vector<std::string>{"b.zip"}));
}

TEST(JobList, ExtractPanelModes) {
    TempFolder folder;
    JobList list(JobListKind::Extract);
    EventPump pump;
    // With FILEBROWSER the rows decide: an empty or mixed list gives 2, a pure zpaq list 1 and a
    // pure br list 3. The other words tried here give their own mode whatever the list holds, so
    // UNZPAQ yields 1 even for the br list.
    EXPECT_EQ(ExtractPanelMode("FILEBROWSER", list), 2);
    AddPathsToExtractList(list, {folder.Write("a.zpaq", "z")}, {}, pump);
    EXPECT_EQ(ExtractPanelMode("FILEBROWSER", list), 1);
    EXPECT_EQ(ExtractPanelMode("7Z", list), 0);
    AddPathsToExtractList(list, {folder.Write("b.7z", "z")}, {}, pump);
    EXPECT_EQ(ExtractPanelMode("FILEBROWSER", list), 2);
    JobList br(JobListKind::Extract);
    AddPathsToExtractList(br, {folder.Write("c.br", "z")}, {}, pump);
    EXPECT_EQ(ExtractPanelMode("FILEBROWSER", br), 3);
    EXPECT_EQ(ExtractPanelMode("UNZPAQ", br), 1);
    EXPECT_EQ(ExtractPanelMode("UNZSTD", br), 3);
}

TEST(JobList, CellsWrittenAsTextAndMatrixCopies) {
    TempFolder folder;
    JobList list(JobListKind::Add);
    EventPump pump;
    const std::string a = folder.Write("a", "1");
    AddPathsToAddList(list, {a}, false, pump);
    // The rows are copied out before the cells change, so the copy can bring the old state back.
    const std::vector<JobListRow> matrix = list.Rows();
    list.SetCell(1, 7, "converted");
    // Column 8 is the path that duplicates are checked against, so writing it must move the lookup
    // to the new path. SetRows has to rebuild that lookup too, or the old path would not be found
    // again.
    list.SetCell(1, 8, "/elsewhere/a");
    EXPECT_EQ(list.Cell(1, 7), "converted");
    EXPECT_EQ(IsInJobList("/elsewhere/a", list), 1);
    EXPECT_EQ(IsInJobList(a, list), 0);
    list.SetRows(matrix);
    EXPECT_EQ(list.Cell(1, 7), "A");
    EXPECT_EQ(IsInJobList(a, list), 1);
}

TEST(JobList, CountFolderContentWithAndWithoutRoot) {
    TempFolder folder;
    const std::string docs = MakeDocs(folder);
    EventPump pump;
    int64_t items = 0, dirs = 0;
    uint64_t bytes = 0, estimate = 0;
    EXPECT_EQ(CountFolderContent(docs, true, items, dirs, bytes, estimate, pump), 0);
    EXPECT_EQ(items, 7); // root, img, five files
    EXPECT_EQ(dirs, 2);
    EXPECT_EQ(bytes, 18u);
    // The totals are set anew and not added to: the same variables go in again and come out as 6
    // and 1, one less each for the root.
    EXPECT_EQ(CountFolderContent(docs, false, items, dirs, bytes, estimate, pump), 0);
    EXPECT_EQ(items, 6);
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(CountFolderContent("", true, items, dirs, bytes, estimate, pump), 4);
}

// A wide and deep tree is read on several threads: the totals are those of a plain walk, links
// count as items and are never entered, and window events go through on the calling thread only.
TEST(JobList, CountFolderContentOfAWideDeepTreeMatchesAPlainWalk) {
    TempFolder folder;
    namespace fs = std::filesystem;
    uint64_t expectedBytes = 0;
    int64_t expectedFiles = 0, expectedFolders = 1; // the top
    for (int group = 0; group < 6; ++group) {
        for (int sub = 0; sub < 7; ++sub) {
            const std::string dir =
                "tree/g" + std::to_string(group) + "/s" + std::to_string(sub) + "/d";
            // Folder sN gets N + 1 files, so a group has 1 + 2 + ... + 7 = 28 files and the tree
            // 168.
            for (int file = 0; file <= sub; ++file) {
                // No two files have the same size: group 1, sub 2, file 3 gives 124 bytes, and the
                // largest has 567. A file counted in place of another would therefore change the
                // byte total.
                const std::string content(size_t(group * 100 + sub * 10 + file + 1), 'x');
                folder.Write(dir + "/f" + std::to_string(file) + ".txt", content);
                expectedBytes += content.size();
                ++expectedFiles;
            }
            expectedFolders += 2; // sN and its d
        }
        expectedFolders += 1; // gN
    }
    // Lies beside the tree, so its 5000 bytes would appear in the totals only if a link were
    // followed.
    folder.Write("outside/big.bin", std::string(5000, 'b'));
    const std::string tree = folder / "tree";
    // Links to a folder and to a file outside: items of their own, nothing below them counted.
    fs::create_directory_symlink(folder / "outside", tree + "/g0/linked");
    fs::create_symlink(folder / "outside/big.bin", tree + "/g1/s1/linkedfile");
    fs::create_directories(tree + "/empty/deeper/still");
    expectedFolders += 3;

    const std::thread::id caller = std::this_thread::get_id();
    bool onlyCaller = true;
    // The zero interval lets the callback run as often as the pump allows, which gives a call from
    // a wrong thread the best chance to show.
    EventPump pump(
        [&] {
            if (std::this_thread::get_id() != caller) onlyCaller = false;
        },
        std::chrono::milliseconds(0));
    int64_t items = 0, dirs = 0;
    uint64_t bytes = 0, estimate = 0;
    for (bool countRoot : {true, false}) {
        ASSERT_EQ(CountFolderContent(tree, countRoot, items, dirs, bytes, estimate, pump), 0);
        const int64_t rootItem = countRoot ? 1 : 0;
        EXPECT_EQ(dirs, expectedFolders - (countRoot ? 0 : 1));
        // There are 1 + 6 * 15 + 3 = 94 folders with the top, so the items are 1 + 93 + 168 + 2
        // links = 264, or 263 without the root. The links add neither bytes nor folders.
        EXPECT_EQ(items, rootItem + (expectedFolders - 1) + expectedFiles + 2);
        EXPECT_EQ(bytes, expectedBytes);
        EXPECT_EQ(estimate, expectedBytes * 10); // text files are expected at 10%
    }
    EXPECT_TRUE(onlyCaller);
    // The same totals with a trailing separator and again at once (no state kept between runs).
    ASSERT_EQ(CountFolderContent(tree + "/", true, items, dirs, bytes, estimate, pump), 0);
    EXPECT_EQ(dirs, expectedFolders);
    EXPECT_EQ(bytes, expectedBytes);
    // A folder that is gone counts as itself alone.
    ASSERT_EQ(CountFolderContent(folder / "gone", true, items, dirs, bytes, estimate, pump), 0);
    // The call still returns 0, so a vanished folder is no error here, unlike the empty path,
    // which returns 4.
    EXPECT_EQ(items, 1);
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(bytes, 0u);
}

TEST(JobList, EventPumpCallsBackDuringLongWork) {
    int calls = 0;
    EventPump pump([&] { ++calls; }, std::chrono::milliseconds(0));
    // With a zero interval time holds no call back, so 10 calls from 320 ticks mean that the pump
    // acts on one tick in 32.
    for (int i = 0; i < 320; ++i)
        pump.Tick();
    EXPECT_EQ(calls, 10);
}

} // namespace

} // namespace job_list_tests
