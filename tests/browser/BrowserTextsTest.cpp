/*
 * Checks the texts the browser composes from plain values: the location caption, the selection
 * summary, and the volume and machine lines. A test fills a struct or a listing grid by hand,
 * passes it with a default BrowserTexts to the composing function and compares whole strings, so a
 * change of default wording shows up here as well as a change of logic. No window is needed. One
 * volume test reads the real root file system instead of made-up figures.
 */
#include "browser/BrowserCaption.h"
#include "browser/VolumeTexts.h"

#include <gtest/gtest.h>

namespace browser_texts_tests {

using namespace browser;
namespace column = listing::column;

// The caption joins name, mode or type tag, and notice with " | ". The encrypted flag alone adds
// nothing: the 7z rows with an empty notice or the no-match notice stay plain, while "2 errors"
// brings out "(encrypted)".
TEST(BrowserCaption, LocationCaptionTable) {
    BrowserTexts texts;
    const struct {
        std::string location;
        std::string mode;
        std::string notice;
        bool encrypted;
        std::string backend;
        std::string tag;
        std::string caption;
    } cases[] = {
        {"/data/docs/", "Browsing", "", false, "FILEBROWSER", "", "docs"},
        {"/data/docs", "Browsing", "", false, "FILEBROWSER", "", "docs"},
        {"/", "Browsing", "", false, "FILEBROWSER", "", "/"},
        {"Computer's root", "Browsing", "", false, "FILEBROWSER", "", "Computer's root"},
        {"/data/docs/", "Flat view", "", false, "FILEBROWSER", "", "docs | Flat (show all)"},
        {"/data/a.zip", "Browsing", "", false, "UN7Z", ".zip/ZIP", "a.zip | .zip/ZIP"},
        {"/data/a.7z", "Browsing", "", true, "UN7Z", ".7z/7Z", "a.7z | .7z/7Z"},
        {"/data/a.7z", "Browsing", "2 errors", true, "UN7Z", ".7z/7Z",
         "a.7z | .7z/7Z (encrypted) | 2 errors"},
        {"/data/a.7z", "Browsing", texts.noMatch + texts.noMatchHelp, true, "UN7Z", ".7z/7Z",
         "a.7z | .7z/7Z | " + texts.noMatch + texts.noMatchHelp},
        // A listing whose type nobody read names no type and leaves no blank behind.
        {"/data/a.zst", "Browsing", "", false, "UNZSTD", "", "a.zst"},
        {"/data/a.zst", "Browsing", "2 errors", false, "UNZSTD", "", "a.zst | 2 errors"},
    };
    for (const auto& c : cases) {
        // The values are matched by position, and five of the six are strings, so two swapped ones
        // would still compile.
        CaptionInputs in{c.location, c.mode, c.notice, c.encrypted, c.backend, c.tag};
        const std::string caption = LocationCaption(in, texts);
        EXPECT_EQ(caption, c.caption) << c.location;
        // Catches a part that is empty but still joined: an empty tag before "2 errors" would
        // leave two blanks in a row, and an empty last part a blank at the end.
        EXPECT_EQ(caption.find("  "), std::string::npos) << caption;
        EXPECT_NE(caption.back(), ' ') << caption;
    }
}

namespace {

void AddRow(listing::ListingGrid& grid, const std::string& path, bool folder,
            const std::string& size, const std::string& packed, const char* mark) {
    size_t row = grid.AppendRow();
    grid.SetCell(row, column::kPath, path);
    // This cell alone tells a folder row from a file row; a file leaves its type unset.
    if (folder) grid.SetCell(row, column::kType, grid.FolderText());
    grid.SetCell(row, column::kSize, size);
    grid.SetCell(row, column::kPacked, packed);
    grid.SetCell(row, column::kSelection, mark);
}

} // namespace

TEST(BrowserCaption, SelectionSummaryTable) {
    BrowserTexts texts;
    listing::ListingGrid folders;
    AddRow(folders, "/fx/a", true, "", "", "1");
    AddRow(folders, "/fx/b", true, "", "", "1");
    AddRow(folders, "/fx/c.txt", false, "100", "", "0");
    // The row marked "0" counts neither as a file nor with its 100 bytes.
    EXPECT_EQ(SelectionSummary(folders, false, 0, texts), "Selected 2 dir(s), 0 file(s), 0 B");
    EXPECT_EQ(SelectionSummary(folders, false, 1, texts), "Selected 2 dir(s), 0 file(s), 0 B");
    EXPECT_EQ(SelectionSummary(folders, true, 0, texts), "");

    listing::ListingGrid archive;
    AddRow(archive, "x", false, "2048", "1024", "1");
    AddRow(archive, "y", false, "oops", "5000", "1"); // a size that is no number adds nothing
    // The "oops" row still counts as a file, but its packed 5000 is dropped along with its size:
    // 1024 of 2048 gives 50%.
    EXPECT_EQ(SelectionSummary(archive, false, 0, texts),
              "Selected 0 dir(s), 2 file(s), 2.0 KB > 1.0 KB (50%)");

    listing::ListingGrid grown;
    AddRow(grown, "x", false, "10", "20", "1"); // above 100 %: no percentage
    EXPECT_EQ(SelectionSummary(grown, false, 0, texts),
              "Selected 0 dir(s), 1 file(s), 10 B > 20 B");
    listing::ListingGrid zero;
    // A size of zero must not become a divisor; the ratio is given as 0%.
    AddRow(zero, "x", false, "0", "20", "1");
    EXPECT_EQ(SelectionSummary(zero, false, 0, texts),
              "Selected 0 dir(s), 1 file(s), 0 B > 20 B (0%)");

    listing::ListingGrid none;
    AddRow(none, "x", false, "10", "", "0");
    EXPECT_EQ(SelectionSummary(none, false, 0, texts), "");
}

TEST(VolumeTexts, UnknownFiguresAndEmptyVolumesGiveNoNumbers) {
    BrowserTexts texts;
    VolumeFigures data{"/data/", "ext4", false, 1000, 250};
    VolumeTexts t = ComposeVolumeTexts(data, "/data/docs/", 2, texts);
    // The mount point loses its closing slash, and 250 of 1000 gives 25%. The root below keeps its
    // slash, as nothing would be left of it.
    EXPECT_EQ(t.volumeSummary, "/data: ext4 1000, 250 free (25%)");
    EXPECT_EQ(t.locationSpace, "/data 1000, 250 free");
    EXPECT_EQ(t.freeSpace, "250 free (25%)");

    // A total of zero is a known figure, so the sizes are shown, but there is no percentage to
    // compute from it.
    VolumeFigures empty{"/", "tmpfs", false, 0, 0};
    t = ComposeVolumeTexts(empty, "/x/", 0, texts);
    EXPECT_EQ(t.volumeSummary, "/: tmpfs 0 B, 0 B free");
    EXPECT_EQ(t.freeSpace, "0 B free");

    // Figures of -1 mean unknown: the mount point and file system name remain, and the free space
    // text is empty.
    VolumeFigures unknown{"/mnt/", "ext4", false, -1, -1};
    t = ComposeVolumeTexts(unknown, "/mnt/x/", 0, texts);
    EXPECT_EQ(t.volumeSummary, "/mnt: ext4");
    EXPECT_EQ(t.freeSpace, "");

    VolumeFigures share{"/net/", "nfs4", true, -1, -1};
    t = ComposeVolumeTexts(share, "/net/x/", 0, texts);
    // For a network volume without figures the location asked for stands here, not the mount
    // point.
    EXPECT_EQ(t.locationSpace, "/net/x/");
    EXPECT_EQ(t.freeSpace, "");
    EXPECT_TRUE(IsNetworkFileSystem("cifs"));
    EXPECT_TRUE(IsNetworkFileSystem("fuse.sshfs"));
    EXPECT_FALSE(IsNetworkFileSystem("ext4"));
}

TEST(VolumeTexts, ReadsTheFileSystemOfARealFolderWithoutANetworkCheck) {
    const VolumeFigures root = ReadVolumeFigures("/");
    EXPECT_EQ(root.mountPoint, "/");
    EXPECT_FALSE(root.fileSystem.empty());
    // Zero is allowed, but not the -1 of an unknown figure.
    EXPECT_GE(root.totalBytes, 0);
}

TEST(MachineTexts, NoSwapGivesNoPercentage) {
    BrowserTexts texts;
    platform::MemoryStatus memory;
    // The swap fields keep their defaults, which must come out as 0 B without a percentage.
    memory.totalPhysical = 2048;
    memory.availablePhysical = 1024;
    const MachineTexts t = ComposeMachineTexts(memory, 4, 0, texts);
    EXPECT_EQ(t.cpu, "4 CPU");
    EXPECT_EQ(t.ram, "2.0 KB RAM, 1.0 KB free (50%)");
    EXPECT_EQ(t.memory, "0 B total memory 0 B free");
}

} // namespace browser_texts_tests
