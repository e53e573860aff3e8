/*
 * Checks how clipboard records are turned into work for a paste, and how the target folder inside
 * an archive is cleaned and judged. Records are grouped into extraction runs or filtered by
 * operation, and a typed folder is first normalised in place and then tested. The last test covers
 * how many listing rows must exist before the records are shown.
 */
#include "browser/FileClipboard.h"

#include "browser/PasteRows.h"

#include <gtest/gtest.h>

namespace file_clipboard_tests {

using namespace browser;

namespace {

// Fills the operation, path and source fields by position and leaves the other four empty.
ClipContent Record(const std::string& path, const std::string& operation,
                   const std::string& source) {
    return {operation, "", "", path, source, "", ""};
}

} // namespace

// The Copy record between the first two Extract records does not end their run, but B.zip does.
// A.7z therefore comes back as a third run instead of joining the first, which keeps the order of
// the records.
TEST(FileClipboard, ExtractRunsFollowTheArchiveOfConsecutiveRecords) {
    const ClipWords words;
    const TClipContent records = {
        Record("docs/a.txt", "Extract", "/x/A.7z"), Record("/x/f.txt", "Copy", "Filesystem"),
        Record("docs/sub/b.txt", "Extract", "/x/A.7z"), Record("c.txt", "Extract", "/x/B.zip"),
        Record("d.txt", "Extract", "/x/A.7z")};
    const std::vector<ExtractionRun> runs = ExtractionRunsOf(records, words);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].archive, "/x/A.7z");
    EXPECT_EQ(runs[0].items, (std::vector<std::string>{"docs/a.txt", "docs/sub/b.txt"}));
    // The folder of b.txt, the run's last item, and not "docs/", which both items share. An item
    // without a folder gives "*", as in the second run.
    EXPECT_EQ(runs[0].twoStepSubPath, "docs/sub/");
    EXPECT_EQ(runs[1].archive, "/x/B.zip");
    EXPECT_EQ(runs[1].twoStepSubPath, "*");
    EXPECT_EQ(runs[2].archive, "/x/A.7z");
    EXPECT_EQ(PathsOfOperation(records, "Copy"), (std::vector<std::string>{"/x/f.txt"}));
    EXPECT_TRUE(PathsOfOperation(records, "Cut").empty());
    EXPECT_EQ(IsInFileClipboard(records, "c.txt"), 1);
    // The lookup minds upper and lower case.
    EXPECT_EQ(IsInFileClipboard(records, "C.txt"), 0);
}

TEST(FileClipboard, FolderPartIgnoresATrailingSeparator) {
    EXPECT_EQ(FolderPartOf("/home/u/a.txt"), "/home/u/");
    EXPECT_EQ(FolderPartOf("/home/u/dir/"), "/home/u/");
    EXPECT_EQ(FolderPartOf("a.txt"), "");
}

TEST(FileClipboard, ArchiveFoldersAreNormalisedAndKeptInside) {
    struct Case {
        const char* typed;
        const char* normalised;
        bool safe;
    };
    const Case cases[] = {
        {"docs//sub/", "docs/sub", true},
        {"/docs/sub*", "docs/sub", true},
        {"docs\\sub\\", "docs/sub", true},
        {"", "", true},
        {"*", "", true},
        {"../x", "../x", false},
        {"docs/../../x", "docs/../../x", false},
        {"C:/x", "C:/x", false},
        {"a/./b", "a/./b", false},
        {"ab", "ab", true},
    };
    // Normalising leaves ".." and "." parts alone, so "../x" reaches the second check unchanged
    // and is refused there. Testing the typed text instead would skip that order.
    for (const Case& c : cases) {
        std::string path = c.typed;
        NormaliseArchiveFolder(path);
        EXPECT_EQ(path, c.normalised) << c.typed;
        EXPECT_EQ(IsSafeArchiveFolder(path), c.safe) << c.typed;
    }
}

TEST(FileClipboard, ThePasteButtonMakesARowPerRecord) {
    const struct {
        size_t gridRows, records, rows;
    } cases[] = {
        {1, 3, 4}, // an empty folder, three records: a row each and the header
        {2, 3, 4}, {4, 3, 4}, {9, 3, 9}, // enough rows already: nothing changes
        {1, 0, 1},
    };
    // The result is the larger of the present rows and records + 1: 2 rows with 3 records become
    // 4, while 9 rows stay 9.
    for (const auto& c : cases)
        EXPECT_EQ(ListingRowsBeforePaste(c.gridRows, c.records), c.rows)
            << c.gridRows << " rows, " << c.records << " records";
}

} // namespace file_clipboard_tests
