/*
 * Checks the helpers that settle where an archive goes and what it is called: free names, time
 * stamps, encryption marks, work folders, volume sizes, custom extensions, extraction folders and
 * the check that a folder can be written to. The naming helpers take the name by reference and
 * rewrite it in place, so the tests compare the variable after the call. Helpers that look at the
 * disk run in a temporary folder of their test's own, while the others get made-up paths such as
 * /o/data.7z. Within a test, later steps often build on files, folders or flags that earlier ones
 * left, so their order matters.
 */
#include "create/CreateNames.h"

#include "create/CreateFolders.h"
#include "options/JobListOps.h"
#include "support/OwnJournal.h"
#include "support/RefusedSyscalls.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <vector>

namespace create_names_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// One byte is enough, because the unique-name cases depend on a path being there and not on what
// it holds.
void Touch(const std::string& path) {
    testing_support::WriteScratchFile(path, "x");
}

TEST(CreateNames, UniqueNamesSkipTakenFilesFoldersAndVolumes) {
    TempFolder tmp;
    struct Case {
        std::vector<std::string> taken;
        std::string name;
        bool split;
        std::string expected;
    };
    // A trailing slash in taken stands for a folder. In the last row the plain y.7z blocks the
    // split set too, and "y - 1" is blocked by its first volume, so the counter reaches 2. For
    // a.tar.gz the number goes before the double extension.
    const std::vector<Case> cases = {
        {{}, "free.7z", false, "free.7z"},
        {{"report.7z"}, "report.7z", false, "report - 1.7z"},
        {{"a.tar.gz", "a - 1.tar.gz"}, "a.tar.gz", false, "a - 2.tar.gz"},
        {{"dir.zip/"}, "dir.zip", false, "dir - 1.zip"},
        {{"x.7z.001"}, "x.7z", true, "x - 1.7z"},
        {{"y.7z", "y - 1.7z.001"}, "y.7z", true, "y - 2.7z"},
    };
    // The rows share one folder and nothing is removed between them, so each needs a base name of
    // its own or it would meet the files of an earlier row.
    for (const Case& c : cases) {
        for (const std::string& taken : c.taken) {
            if (taken.back() == '/')
                fs::create_directories(tmp / taken);
            else
                Touch(tmp / taken);
        }
        std::string name = tmp / c.name;
        if (c.split)
            create::MakeUniqueSplitName(name);
        else
            create::MakeUniqueName(name);
        EXPECT_EQ(name, tmp / c.expected) << c.name;
    }
}

TEST(CreateNames, TimeStampsAndEncMarks) {
    // tm counts years from 1900 and months from 0, so 11 is December. mktime reads the fields as
    // local time, with -1 leaving daylight saving for it to work out, so the expected 040506 holds
    // in whatever time zone the test runs.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 3;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 6;
    when.tm_isdst = -1;
    create::NameMarks marks;
    marks.now = std::mktime(&when);
    marks.stampOn = true;
    // Styles 0 and 1 put the stamp between name and extension, 2 and 3 put it in front of the
    // name; the odd ones leave out the time of day.
    const std::vector<std::pair<int, std::string>> styles = {
        {0, "/o/data.20261203.040506.7z"},
        {1, "/o/data.20261203.7z"},
        {2, "/o/20261203.040506.data.7z"},
        {3, "/o/20261203.data.7z"},
    };
    for (const auto& [style, expected] : styles) {
        marks.stampStyle = style;
        std::string name = "/o/data.7z";
        create::ApplyTimestampToName(name, marks, false, false, "file");
        EXPECT_EQ(name, expected) << style;
    }
    // An update of the open archive never gets a stamp.
    marks.updatingOpenArchive = true;
    std::string name = "/o/data.7z";
    create::ApplyTimestampToName(name, marks, false, false, "file");
    EXPECT_EQ(name, "/o/data.7z");

    create::NameMarks enc;
    enc.encSuffixOn = true;
    enc.formatEncrypts = true;
    enc.passwordGiven = true;
    name = "/o/data.7z";
    create::AddEncSuffix(name, enc, false);
    create::AddEncSuffix(name, enc, false);
    EXPECT_EQ(name, "/o/data.enc.7z"); // not twice
    // The password is taken back, so the keyfile alone has to bring the mark here.
    enc.passwordGiven = false;
    enc.keyfileGiven = true;
    name = "/o/k.7z";
    create::AddEncSuffix(name, enc, false);
    EXPECT_EQ(name, "/o/k.enc.7z");
    enc.selfExtracting = true; // a keyfile alone is no password for self-extracting archives
    name = "/o/k.exe";
    create::AddEncSuffix(name, enc, false);
    EXPECT_EQ(name, "/o/k.exe");
}

TEST(CreateNames, WorkFolderSwitchVolumeSizesAndSummary) {
    // The text form carries quotes for a command line, while the word is the bare argument. Choice
    // 0 takes the folder of the archive, 2 gives the switch without a folder, 3 takes the custom
    // folder without its trailing slash, and 5 gives no switch at all.
    create::WorkDirSwitch work = create::GetWorkDirSwitch(0, "/out/a.7z", "");
    EXPECT_EQ(work.text, "\"-w/out\"");
    EXPECT_EQ(work.word, "-w/out");
    EXPECT_EQ(create::GetWorkDirSwitch(2, "/out/a.7z", "").word, "-w");
    EXPECT_EQ(create::GetWorkDirSwitch(3, "/out/a.7z", "/custom/").word, "-w/custom");
    EXPECT_TRUE(create::GetWorkDirSwitch(5, "/out/a.7z", "").word.empty());

    // 4290772992 is 4092 MiB, 4 MiB short of 4 GiB. The next line is 3 * 1024^3, so its unit is
    // the binary gigabyte.
    EXPECT_EQ(create::VolumeSizeOfChoice(7, "", 2).bytes, 4290772992);
    EXPECT_EQ(create::VolumeSizeOfChoice(1, "3", 3).bytes, 3221225472);
    EXPECT_EQ(create::VolumeSizeOfChoice(0, "", 2).bytes, 0);
    EXPECT_FALSE(create::VolumeSizeOfChoice(1, "3x", 2).valid);

    TempFolder tmp;
    JobList list(JobListKind::Add);
    int count = 0;
    std::string text;
    EXPECT_EQ(create::GetAddListSummary(list, count, text), -1);
    // Five names are listed in full, without dots; the sixth is replaced by "..." but still
    // counted. An empty list is told apart by the return value -1 above.
    for (int i = 1; i <= 6; ++i) {
        AddFileToJobList(list, tmp.Write("f" + std::to_string(i), "x"));
        ASSERT_EQ(create::GetAddListSummary(list, count, text), 0);
        if (i == 5) {
            EXPECT_EQ(text, "f1\r\nf2\r\nf3\r\nf4\r\nf5");
        }
    }
    EXPECT_EQ(count, 6);
    EXPECT_EQ(text, "f1\r\nf2\r\nf3\r\nf4\r\nf5\r\n...");
}

TEST(CreateNames, CustomExtensionMovesWithoutReplacing) {
    TempFolder tmp;
    // The extension works with or without its dot. Removing the moved file frees a.zz for the
    // second round, which would otherwise be refused as a taken name.
    for (const std::string& extension : {std::string("zz"), std::string(".zz")}) {
        std::string out = tmp.Write("a.7z", "archive");
        const create::CustomExtensionResult result = create::ApplyCustomExtension(out, extension);
        EXPECT_TRUE(result.moved);
        EXPECT_EQ(out, tmp / "a.zz");
        fs::remove(out);
    }
    // A long extension is no short one: the custom one is appended.
    std::string longName = tmp.Write("b.archive7", "archive");
    create::ApplyCustomExtension(longName, "zz");
    EXPECT_EQ(longName, tmp / "b.archive7.zz");
    // A taken name is never replaced: the archive keeps its name and the failure is reported.
    std::string kept = tmp.Write("c.7z", "new");
    tmp.Write("c.zz", "old");
    const create::CustomExtensionResult refused = create::ApplyCustomExtension(kept, "zz");
    // Applied and moved are separate answers: the extension was to be used, yet the file stayed
    // where it was.
    EXPECT_TRUE(refused.applied);
    EXPECT_FALSE(refused.moved);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(kept, tmp / "c.7z");
    std::ifstream old(tmp / "c.zz");
    std::string content;
    old >> content;
    EXPECT_EQ(content, "old");
}

TEST(CreateFolders, ExtractionFolderNamesAndNewFolders) {
    // Compound extensions, part numbers and volume numbers go as a whole, letter case does not
    // matter, and trailing dots are dropped even where no extension follows.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"/x/data.tar.gz", "data"}, {"/x/film.part1.rar", "film"},
        {"/x/a.7z.001", "a"},       {"/x/archive.zip", "archive"},
        {"/x/b.TAR", "b"},          {"/x/noext", "noext"},
        {"/x/dots...", "dots"},
    };
    for (const auto& [archive, expected] : names)
        EXPECT_EQ(create::ExtractionFolderName(archive), expected) << archive;

    TempFolder tmp;
    fs::create_directories(tmp / "archive");
    EXPECT_EQ(create::MakeNewExtractionFolder(tmp.path(), "archive"), tmp / "archive - 1/");
    EXPECT_TRUE(fs::is_directory(tmp / "archive - 1"));
    EXPECT_EQ(create::MakeNewExtractionFolder(tmp.path(), "fresh"), tmp / "fresh/");
    // Inside an extraction's staging folder the names of the output folder around it count.
    fs::create_directories(tmp / ".qetmp0123/");
    // The staging folder is still empty, but "archive" and "archive - 1" stand in the folder
    // around it from the steps above, so the first free number is 2. "other" is free in both
    // places and stays unnumbered.
    EXPECT_EQ(create::MakeNewExtractionFolder(tmp / ".qetmp0123/", "archive"),
              tmp / ".qetmp0123/archive - 2/");
    EXPECT_EQ(create::MakeNewExtractionFolder(tmp / ".qetmp0123/", "other"),
              tmp / ".qetmp0123/other/");
}

TEST(CreateFolders, ProbeAndTheQuestionForAnotherFolder) {
    TempFolder tmp;
    EXPECT_EQ(create::ProbeFolderWritable(tmp.path()), 0);
    EXPECT_TRUE(fs::is_empty(tmp.path())); // the probe is gone again
    EXPECT_EQ(create::ProbeFolderWritable(tmp / "missing"), -1);

    // Killed before it removes the probe, it leaves the probe written down for the next start.
    {
        const testing_support::OwnJournal journal;
        // Stopping at the first unlinkat means the probe file has been created but not yet
        // removed.
        EXPECT_TRUE(testing_support::KilledAtFirstCall(
            {SYS_unlinkat}, [&] { create::ProbeFolderWritable(tmp.path()); }));
        const auto records = journal.EndedRecords();
        ASSERT_EQ(records.size(), 1u);
        // A record is its kind followed by the path, and both are indexed below, so the sizes are
        // asserted first.
        ASSERT_EQ(records[0].size(), 2u);
        EXPECT_EQ(records[0][0], platform::kTemporaryFileRecord);
        EXPECT_TRUE(fs::exists(records[0][1]));
        // tmp.path() ends with a slash, so its parent_path is the folder itself: the probe lies
        // directly in the folder that was probed.
        EXPECT_EQ(fs::path(records[0][1]).parent_path(), fs::path(tmp.path()).parent_path());
        fs::remove(records[0][1]);
    }

    std::string folder = tmp / "missing/";
    create::FolderCheckHooks no;
    std::string asked;
    no.askYesNo = [&](const std::string& question) {
        asked = question;
        return false;
    };
    // Declining the question ends the check with -1.
    EXPECT_EQ(create::EnsureWritableFolder(folder, no), -1);
    EXPECT_NE(asked.find("path is not writeable"), std::string::npos);

    create::FolderCheckHooks other;
    other.askYesNo = [](const std::string&) { return true; };
    other.chooseFolder = [&](std::string& chosen) {
        chosen = tmp.path();
        return true;
    };
    // The chosen folder is written back through the argument, so the caller goes on with the new
    // path.
    EXPECT_EQ(create::EnsureWritableFolder(folder, other), 0);
    EXPECT_EQ(folder, tmp.path());
}

} // namespace

} // namespace create_names_tests
