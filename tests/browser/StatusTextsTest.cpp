/*
 * Checks the functions that build the browser's status texts: the free space warning, the
 * clipboard summary, the information block and the free space figures. The first three work on
 * values given in the test and compare whole strings or their ends, so a changed space or line
 * break fails. The last one measures a real temporary folder, while a small mount list made here
 * decides which paths count as local. Most checks are tables of cases run through one loop, and
 * new cases belong there.
 */
#include "browser/StatusTexts.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace status_texts_tests {

using namespace browser;

namespace {

// One local ext4 root and one NFS share in the format of /proc/self/mountinfo. The temporary
// folder falls under the root entry, and paths below /mnt/nfs fall under the share.
std::vector<platform::MountEntry> Mounts() {
    std::vector<platform::MountEntry> mounts;
    for (const char* line : {"27 1 254:0 / / rw - ext4 /dev/vda rw",
                             "84 27 0:50 / /mnt/nfs rw - nfs4 server:/export rw"})
        mounts.push_back(*platform::ParseMountInfoLine(line));
    return mounts;
}

// Names count from 1 while indexes count from 0, so element 1 is file2.
std::vector<ClipboardRecord> Records(size_t count) {
    std::vector<ClipboardRecord> records;
    for (size_t i = 1; i <= count; ++i)
        records.push_back({"Copy", "file" + std::to_string(i), ".txt"});
    return records;
}

} // namespace

// A warning needs a requirement above the free space: 1001 against 1000 warns, 1000 against 1000
// does not. Figures of 0 or -1 mean unknown and give no line. In the last case both lines appear,
// destination first, and 2000 bytes are 1.95 KB, cut to 1.9 rather than rounded up.
TEST(StatusTexts, FreeSpaceWarningComparesStrictlyAndIgnoresUnknownFigures) {
    const BrowserTexts texts;
    struct Case {
        int64_t required, destination, work;
        const char* message;
    } cases[] = {
        {1001, 1000, -1, "Free space on destination may not be enough (1000 B)\n"},
        {1000, 1000, -1, ""},
        {5, 0, -1, ""},
        {5, -1, -1, ""},
        {0, 1, 1, ""},
        {-3, 1, 1, ""},
        {1001, -1, 1000, "Free space on temporary work path may not be enough (1000 B)\n"},
        {3000, 1000, 2000,
         "Free space on destination may not be enough (1000 B)\n"
         "Free space on temporary work path may not be enough (1.9 KB)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeSpaceWarningText(c.required, c.destination, c.work, 0, texts), c.message)
            << c.required << " " << c.destination << " " << c.work;
}

// Only "Cut" counts as cut; "Extract" is counted with the copies. In the mixed case d1 and d2 are
// the two folders, and x, y and z the three files. A count of zero is left out, and an empty
// clipboard gives an empty text.
TEST(StatusTexts, ClipboardSummaryCountsCutAndCopiedFoldersAndFiles) {
    const BrowserTexts texts;
    struct Case {
        std::vector<ClipboardRecord> records;
        const char* summary;
    } cases[] = {
        {{}, ""},
        {{{"Cut", "a", ".txt"},
          {"Copy", "d1", " [folder]"},
          {"Copy", "d2", " [folder]"},
          {"Copy", "x", ".bin"},
          {"Extract", "y", ""},
          {"Copy", "z", ".c"}},
         "Clipboard: Cut 1 file(s), Copy 2 dir(s), 3 file(s)"},
        {{{"Extract", "a", ".txt"}, {"Extract", "b", ".txt"}}, "Clipboard: Copy 2 file(s)"},
        {{{"Cut", "d", " [folder]"}}, "Clipboard: Cut 1 dir(s)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClipboardSummary(c.records, texts), c.summary);
}

TEST(StatusTexts, StatusInformationListsFiveClipboardRowsAndShowsPipesAsSlashes) {
    const BrowserTexts texts;
    StatusInfoInputs in;
    in.location = "/home/a|b/";
    in.volumeSummary = "/: ext4 10 GB, 5 GB free (50%)";
    in.backendKey = "FILEBROWSER";
    in.displayedCaption = "1 dir(s), 2 file(s), 3 B";
    in.selectionCaption = "Selected 0 dir(s), 1 file(s), 1 B";
    in.clipboard = Records(7);
    // Makes the second row a folder with a pipe in its name. The row shows a slash instead, and
    // two spaces before [folder]: the separator and the one that the type itself starts with. File
    // rows show no type.
    in.clipboard[1] = {"Cut", "dir|x", " [folder]"};
    const std::string seven = BuildStatusInfo(in, texts);
    EXPECT_EQ(seven, "/: ext4 10 GB, 5 GB free (50%)\n\n"
                     "/home/a/b/\n\n"
                     "Displayed items 1 dir(s), 2 file(s), 3 B\n"
                     "Selected 0 dir(s), 1 file(s), 1 B\n"
                     "\nClipboard: Cut 1 dir(s), Copy 6 file(s)\n"
                     "Copy file1\nCut dir/x  [folder]\nCopy file3\nCopy file4\nCopy file5\n...");

    in.clipboard = Records(5);
    const std::string five = BuildStatusInfo(in, texts);
    // "Copy file5" is ten characters long, so five records end with their fifth row and no dots
    // follow.
    EXPECT_EQ(five.substr(five.size() - 10), "Copy file5");

    // The computer view has no location line but the machine's lines; archives their notice and
    // whether they can be edited.
    StatusInfoInputs computer;
    computer.location = texts.computerRoot;
    computer.backendKey = "FILEBROWSER";
    // This caption is printed as it stands, without the "Displayed items" prefix of the folder
    // view above.
    computer.displayedCaption = "Found 3";
    computer.cpuText = "CPU";
    computer.ramText = "RAM";
    computer.memoryText = "MEM";
    EXPECT_EQ(BuildStatusInfo(computer, texts), "Found 3\nCPU\nRAM\nMEM");
    StatusInfoInputs archive;
    archive.location = "/a.7z";
    archive.backendKey = "7Z";
    archive.listingNotice = "encrypted";
    archive.updatability = 2;
    EXPECT_EQ(BuildStatusInfo(archive, texts),
              "/a.7z\n\nArchive encrypted\n\n\nThis archive type cannot be edited");
}

TEST(StatusTexts, FreeSpaceIsMeasuredOnLocalPathsOnly) {
    const BrowserTexts texts;
    testing_support::TempFolder fx;
    FreeSpaceInputs in;
    in.workFolder = fx.path();
    // In this mode the figure is printed as plain bytes, so the expected text can be built from
    // DestinationFreeBytes.
    in.unitMode = 2;

    // A folder about to be made is measured on the folder that holds it.
    const FreeSpaceFigures local = UpdateFreeSpaceTexts(fx / "new/out.7z", in, Mounts(), texts);
    EXPECT_GT(local.DestinationFreeBytes, 0);
    // rfind with position 0 tests for a prefix. What follows the bracket depends on the disk, so
    // it is not compared.
    EXPECT_EQ(local.FreeSpaceText.rfind(std::to_string(local.DestinationFreeBytes) + " free (", 0),
              0u)
        << local.FreeSpaceText;
    EXPECT_GT(local.WorkPathFreeBytes, 0);

    // A network share, an empty path, a name without a folder and the computer view all give -1
    // and no text.
    for (const std::string& path : {std::string("/mnt/nfs/out/"), std::string(""),
                                    std::string("name-only"), texts.computerRoot}) {
        const FreeSpaceFigures none = UpdateFreeSpaceTexts(path, in, Mounts(), texts);
        EXPECT_EQ(none.DestinationFreeBytes, -1) << path;
        EXPECT_EQ(none.FreeSpaceText, "") << path;
    }

    // Mode 2 is measured and mode 5 is not. In mode 1 the answer depends on the job: ZPAQ needs
    // the work path only with a tar step before it, 7Z needs it without one, and extraction needs
    // it when files are moved afterwards and not into a new folder.
    struct Case {
        int32_t mode;
        const char* page;
        const char* backend;
        bool tar, thenMove, newFolder, measured;
    } cases[] = {
        {5, "", "", false, false, false, false},
        {2, "", "", false, false, false, true},
        {1, "archive", "ZPAQ", false, false, false, false},
        {1, "archive", "ZPAQ", true, false, false, true},
        {1, "archive", "7Z", false, false, false, true},
        {1, "extract", "UN7Z", false, true, false, true},
        {1, "extract", "UN7Z", false, true, true, false},
        {1, "extract", "UN7Z", false, false, false, false},
    };
    // The inputs are reused between cases, so a field added to the table must be set here too, or
    // the value from the case before stays.
    for (const Case& c : cases) {
        in.workingDirectoryMode = c.mode;
        in.page = c.page;
        in.backendKey = c.backend;
        in.tarBefore = c.tar;
        in.extractThenMove = c.thenMove;
        in.extractToNewFolder = c.newFolder;
        // The destination on the network share: only the work path can be measured.
        const FreeSpaceFigures f =
            UpdateFreeSpaceTexts(c.mode == 2 ? "/mnt/nfs/out/" : fx.path(), in, Mounts(), texts);
        EXPECT_EQ(f.WorkPathFreeBytes > 0, c.measured) << c.mode << c.page << c.backend;
        EXPECT_EQ(f.WorkPathFreeText.empty(), !c.measured);
    }
}

} // namespace status_texts_tests
