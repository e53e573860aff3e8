// Once the user says Yes to a change inside an opened compressed TAR, the archive ends holding
// exactly the change, or exactly what it held with words saying why: a close of the window at
// any moment of the change waits for it, and never leaves the archive empty. A tool of the change
// that cannot go on (its disk full) is ended, said, and leaves no process behind; a change whose
// disk cannot take the rewritten TAR says the full disk by name and ends with 2. Checked on the
// started program, with tar reading the archive back.
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace change_ends_program_tests {

namespace {

namespace fs = std::filesystem;

// The delete of a.txt inside the archive called name, once its TAR is open, up to the Yes.
std::string DeleteSteps(const std::string& name) {
    return "waitfor Formkivch=" + name +
           " | .tar; waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; "
           "click pmdelfromarchive; waitfor FormDlg/byes; click FormDlg/byes";
}

class ChangeEnds : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        w = root + "w/";
        fs::create_directories(w);
    }

    // src/ with a.txt, b.txt and big.bin of bytes no stream compresses (megabytes of them).
    void MakeSource(size_t megabytes) {
        fs::remove_all(root + "src");
        user.root().Write("src/a.txt", "alpha\n");
        user.root().Write("src/b.txt", "beta\n");
        std::mt19937_64 random(megabytes);
        std::string bytes(megabytes << 20, '\0');
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t value = random();
            std::memcpy(bytes.data() + i, &value, 8);
        }
        std::ofstream(root + "src/big.bin", std::ios::binary) << bytes;
    }

    // src/ with a.txt, b.txt and big.bin, lines of a log (27 MB): its TAR is many times its gzip
    // stream (under 2 MB).
    void MakeLogSource() {
        fs::remove_all(root + "src");
        user.root().Write("src/a.txt", "alpha\n");
        user.root().Write("src/b.txt", "beta\n");
        std::ofstream out(root + "src/big.bin", std::ios::binary);
        char line[64];
        for (int i = 0; i < 700000; ++i)
            out.write(line,
                      std::snprintf(line, sizeof line, "entry %07d: request done, status ok\n", i));
    }

    static std::vector<std::string> Tar(const std::string& filter, std::vector<std::string> words) {
        words.insert(words.begin(), "tar");
        if (!filter.empty()) words.insert(words.begin() + 1, {"-I", filter});
        return words;
    }

    std::string Make(const std::string& archive, const std::string& filter) {
        const auto made = platform::RunAndCapture(
            Tar(filter, {"-cf", archive, "a.txt", "b.txt", "big.bin"}), {}, root + "src");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return archive;
    }

    // The entries the archive holds as tar reads it; {"<unreadable>"} when tar cannot.
    static std::set<std::string> Entries(const std::string& archive, const std::string& filter) {
        const auto listed = platform::RunAndCapture(Tar(filter, {"-tf", archive}));
        if (listed.exitCode != 0) return {"<unreadable>"};
        std::set<std::string> entries;
        for (const std::string& line : app_test::Split(listed.output, '\n'))
            if (!line.empty()) entries.insert(line);
        return entries;
    }

    app_test::ProgramEnd Run(const std::string& archive, const std::string& steps,
                             int limitSeconds = 120) {
        return app_test::RunToEnd({.arguments = {"-ext2open", archive},
                                   .folder = root,
                                   .steps = steps,
                                   .limitSeconds = limitSeconds});
    }

    app_test::ScratchUser user;
    std::string root, w;
};

// The archive holds the change and the run ended with 0, or it holds what it held, the run ended
// with 2 and the words said the change was not made; never anything else.
void ExpectWholeWithOrWithout(const app_test::ProgramEnd& ended, const std::set<std::string>& now,
                              const std::string& run) {
    const std::set<std::string> with = {"b.txt", "big.bin"};
    const std::set<std::string> without = {"a.txt", "b.txt", "big.bin"};
    EXPECT_TRUE(ended.byItself) << run << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << run << ended.errors;
    if (now == with) {
        EXPECT_EQ(ended.code, 0) << run << ended.errors;
        return;
    }
    EXPECT_EQ(now, without) << run << ended.errors;
    EXPECT_EQ(ended.code, 2) << run << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Error: "), std::string::npos) << run << ended.errors;
}

struct Form {
    const char* what;
    const char* name;
    const char* filter;
    size_t megabytes;
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.name;
}

class CloseAtOnce : public ChangeEnds, public ::testing::WithParamInterface<Form> {};

// The close comes right after Yes, then a little later each time, so that it meets the change
// before its tool, during it, during the write-back and after it.
TEST_P(CloseAtOnce, LeavesTheArchiveWholeWithOrWithoutTheChange) {
    const Form& form = GetParam();
    MakeSource(form.megabytes);
    const std::string archive = w + form.name;
    for (int run = 0; run < 20; ++run) {
        Make(archive, form.filter);
        const std::string delay = run == 0 ? "" : "; wait " + std::to_string(run * 40);
        const app_test::ProgramEnd ended = Run(archive, DeleteSteps(form.name) + delay + "; close");
        ExpectWholeWithOrWithout(ended, Entries(archive, form.filter),
                                 "run " + std::to_string(run) + ": ");
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseAtOnce,
                         ::testing::Values(Form{"zstd", "m.tar.zst", "zstd", 20},
                                           Form{"xz", "m.tar.xz", "xz", 2}),
                         testing_support::CaseName<Form>);

class CloseDuringWriteBack : public ChangeEnds, public ::testing::WithParamInterface<Form> {};

// The close comes while the window says it writes the archive: the window stays until the
// archive holds the change.
TEST_P(CloseDuringWriteBack, WaitsForTheArchiveToHoldTheChange) {
    const Form& form = GetParam();
    MakeSource(form.megabytes);
    const std::string archive = w + form.name;
    for (int run = 0; run < 3; ++run) {
        Make(archive, form.filter);
        const app_test::ProgramEnd ended =
            Run(archive,
                DeleteSteps(form.name) + "; waitfor Formkivch=Writing " + form.name + "...; close");
        const std::set<std::string> now = Entries(archive, form.filter);
        ExpectWholeWithOrWithout(ended, now, "run " + std::to_string(run) + ": ");
        EXPECT_EQ(now, (std::set<std::string>{"b.txt", "big.bin"})) << ended.errors;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseDuringWriteBack,
                         ::testing::Values(Form{"zstd", "m.tar.zst", "zstd", 60},
                                           Form{"xz", "m.tar.xz", "xz", 8}),
                         testing_support::CaseName<Form>);

class LeaveDuringChange : public ChangeEnds, public ::testing::WithParamInterface<Form> {};

// The user goes up out of the archive right after Yes, then a little later each time: the window
// moves nowhere until the change has ended, and the archive holds it.
TEST_P(LeaveDuringChange, TheArchiveHoldsTheChange) {
    const Form& form = GetParam();
    MakeSource(form.megabytes);
    const std::string archive = w + form.name;
    for (int run = 0; run < 6; ++run) {
        Make(archive, form.filter);
        const std::string delay = run == 0 ? "" : "; wait " + std::to_string(run * 60);
        const app_test::ProgramEnd ended =
            Run(archive, DeleteSteps(form.name) + delay + "; key Backspace; key Backspace; close");
        const std::set<std::string> now = Entries(archive, form.filter);
        ExpectWholeWithOrWithout(ended, now, "run " + std::to_string(run) + ": ");
        EXPECT_EQ(now, (std::set<std::string>{"b.txt", "big.bin"})) << ended.errors;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, LeaveDuringChange,
                         ::testing::Values(Form{"zstd", "m.tar.zst", "zstd", 40}),
                         testing_support::CaseName<Form>);

// The processes still running whose command line names text.
std::vector<std::string> ProcessesNaming(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char& c : line)
            if (c == '\0') c = ' ';
        if (line.find(text) != std::string::npos) found.push_back(name + ": " + line);
    }
    return found;
}

// The disk of a .tar.bz2 fills while its stream is written back (7-Zip's bzip2 writer then
// blocks for ever): the tool is ended, the full disk said by name, the archive left as it was,
// and nothing of the run is left running or beside the archive.
TEST_F(ChangeEnds, AWriteBackOntoAFullDiskEndsSaidAndLeavesNoTool) {
    testing_support::SmallTmpfs disk("12m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    MakeSource(5);
    const std::string archive = Make(disk / "t.tar.bz2", "bzip2");
    const std::string before = testing_support::ReadWholeFile(archive);
    disk.FillLeaving(2 << 20);
    const auto start = std::chrono::steady_clock::now();
    const app_test::ProgramEnd ended = Run(
        archive, DeleteSteps("t.tar.bz2") + "; waitfor FormDlg/bok; click FormDlg/bok; close", 90);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Error: " + archive +
                                "\\r\\n\\r\\nNothing was deleted: the disk of " + disk.path() +
                                " is full"),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
    EXPECT_TRUE(ProcessesNaming(disk.path()).empty())
        << testing::PrintToString(ProcessesNaming(disk.path()));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".filler", "t.tar.bz2"}));
}

// One disk holds the archive and the work folder, with room for the archive, its staged TAR and
// the new archive, but not for a second TAR: a change writes no second TAR, so the delete lands.
TEST_F(ChangeEnds, ADiskWithRoomForOneTarAndTheNewArchiveTakesTheChange) {
    testing_support::SmallTmpfs disk("40m", root + "cache");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    MakeLogSource();
    const std::string archive = Make(disk / "t.tar.gz", "gzip");
    ASSERT_LT(fs::file_size(archive) * 8, fs::file_size(root + "src/big.bin"));
    const app_test::ProgramEnd ended =
        Run(archive, DeleteSteps("t.tar.gz") + "; waitfor ListViewBrowser[0]=b.txt; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(Entries(archive, "gzip"), (std::set<std::string>{"b.txt", "big.bin"}));
    EXPECT_EQ(platform::RunAndCapture({"sh", "-c",
                                       "gzip -dc < \"$0\" | tar -xOf - big.bin | cmp - \"$1\"",
                                       archive, root + "src/big.bin"})
                  .exitCode,
              0);
}

// The same disk, and several entries renamed or moved by one command: they go together into the
// one pass of the TAR, so they land where a second TAR would not fit.
TEST_F(ChangeEnds, SeveralEntriesRenamedOrMovedAtOnceTakeNoSecondTar) {
    testing_support::SmallTmpfs disk("40m", root + "cache");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    MakeLogSource();
    const struct {
        const char* name;
        const char* steps; // after the archive's entries are shown, all selected
        const char* shownAfter;
        std::set<std::string> entries;
    } cases[] = {
        {"upper case",
         "click po_rename_uppercase; waitfor FormDlg/byes; click FormDlg/byes",
         "A.TXT",
         {"A.TXT", "B.TXT", "BIG.BIN"}},
        {"move to a folder",
         "click po_moveto; waitfor FormInput/Editinputquery; set Editinputquery=z; "
         "click ButtonPanelInputOK",
         "z",
         {"z/a.txt", "z/b.txt", "z/big.bin"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string archive = Make(disk / "t.tar.gz", "gzip");
        const app_test::ProgramEnd ended =
            Run(archive, std::string("waitfor Formkivch=t.tar.gz | .tar; "
                                     "waitfor ListViewBrowser[0]=a.txt; click po_selectall; ") +
                             test.steps + "; waitfor ListViewBrowser[0]=" + test.shownAfter +
                             "; close");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::set<std::string> entries = Entries(archive, "gzip");
        entries.erase("z/");
        EXPECT_EQ(entries, test.entries);
        fs::remove(archive);
    }
}

// The work folder's disk has room for the staged TAR but not for the TAR an add makes of it: the
// add says the full disk by name and ends with 2, the archive left as it was and its entries
// shown again.
TEST_F(ChangeEnds, ACacheTooSmallForTheNewTarIsSaid) {
    testing_support::SmallTmpfs cache("12m", root + "cache");
    if (!cache.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    MakeSource(7);
    const std::string archive = Make(w + "t.tar.gz", "gzip");
    const std::string before = testing_support::ReadWholeFile(archive);
    std::string added(6 << 20, '\0');
    std::mt19937_64 random(6);
    for (char& byte : added)
        byte = char(random());
    user.root().Write("new/new.bin", added);
    const app_test::ProgramEnd ended =
        Run(archive, "waitfor Formkivch=t.tar.gz | .tar; waitfor ListViewBrowser[0]=a.txt; "
                     "click ButtonUn7zaAdd; file " +
                         root +
                         "new/new.bin; click pmAddFile; waitfor StringGridAdd[1]; "
                         "click ButtonArchiveOK; waitfor FormDlg/byes; click FormDlg/byes; "
                         "waitfor FormDlg/bok; click FormDlg/bok; "
                         "waitfor ListViewBrowser[0]=a.txt; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("The files were not added: the disk of " + cache.path()),
              std::string::npos)
        << ended.errors;
    EXPECT_NE(ended.errors.find(" is full"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("probably the archive type"), std::string::npos) << ended.errors;
    EXPECT_EQ(testing_support::ReadWholeFile(archive), before);
}

} // namespace

} // namespace change_ends_program_tests
