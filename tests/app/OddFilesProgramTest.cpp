// The run journal's locks and records, and the archives the program reads and writes, where the
// file system or the files are not as usual: a home whose file system grants an exclusive lock
// only through a writable descriptor (as NFS does), FIFOs under the names of records, locks and
// archives, and an ended run whose tool still works on an extraction or a set of volumes.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/RunJournal.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace odd_files_program_tests {

namespace {

namespace fs = std::filesystem;

class OddFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
        fs::create_directories(user.JournalFolder());
    }
    void TearDown() override {
        // A reader or a writer a FIFO holds at its open is let go.
        for (const std::string& fifo : fifos)
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(fifo.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
    }

    std::string Fifo(const std::string& path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        fifos.push_back(path);
        return path;
    }

    static std::string ThisMachine() {
        std::ifstream in("/etc/machine-id");
        std::string line, id;
        std::getline(in, line);
        for (char c : line)
            if (std::isalnum(static_cast<unsigned char>(c))) id += c;
        return id;
    }

    // A record as a killed run of the given run name leaves it.
    std::string WriteRecord(const std::string& run, const std::string& kind,
                            const std::vector<std::string>& fields) {
        char random[17];
        std::snprintf(random, sizeof random, "%.8s%08x", run.c_str(), ++records);
        const std::string path = user.JournalFolder() + "run-" + ThisMachine() + "-" + random;
        std::ofstream out(path);
        out << kind << "\n";
        for (const std::string& field : fields)
            out << field << "\n";
        ::chmod(path.c_str(), 0600);
        return path;
    }

    std::vector<std::string> JournalFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(user.JournalFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static app_test::ProgramEnd
    Start(const std::vector<std::string>& arguments, const std::string& steps,
          const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const app_test::ProgramEnd ended = app_test::RunToEnd({.arguments = arguments,
                                                               .steps = steps,
                                                               .environment = environment,
                                                               .limitSeconds = 60});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        return ended;
    }

    app_test::ScratchUser user;
    std::string dir;
    std::vector<std::string> fifos;
    unsigned records = 0;
};

const std::vector<std::pair<std::string, std::string>> kNfsLocks = {{"LD_PRELOAD", NFS_LOCK_SHIM}};

} // namespace

// On a file system that grants an exclusive lock only through a writable descriptor: a run that
// records its work leaves no lock behind, and a run killed midway is put right by the next start,
// which does not take it for one still at work.
TEST_F(OddFiles, LocksWorkWhereAnExclusiveLockNeedsAWritableDescriptor) {
    testing_support::WriteScratchFile(dir + "src/a.txt", "alpha\n");
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", dir + "a.7z", "a.txt"}, {}, dir + "src")
                  .exitCode,
              0);
    const app_test::ProgramEnd extracted =
        Start({"-ext2here", "-o", dir + "out", dir + "a.7z"}, "", kNfsLocks);
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(app_test::ReadText(dir + "out/a.txt"), "alpha\n");
    EXPECT_EQ(JournalFiles(), std::vector<std::string>{});

    // An extraction killed with its staging folder in the output folder; the lock its tools
    // held is left, no tool holds it any more.
    const std::string staging = dir + "OUT/.qetmp0123456789abcdef/";
    testing_support::WriteScratchFile(staging + "part.bin", "p");
    WriteRecord("abcdef01", "extraction-staging", {staging, dir + "OUT/"});
    const std::string lock = user.JournalFolder() + "tools-" + ThisMachine() + "-abcdef01";
    ::close(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    const app_test::ProgramEnd next = Start({}, "waitfor FormDlg/bok; click bok; close", kNfsLocks);
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_NE(next.errors.find("An extraction into " + dir + "OUT/ was interrupted"),
              std::string::npos)
        << next.errors;
    EXPECT_EQ(next.errors.find("still at work"), std::string::npos) << next.errors;
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(JournalFiles(), std::vector<std::string>{});
}

// FIFOs named like a record, a record's new text and a lock of a run's tools: a start neither
// waits on them nor takes them for what they are named as; it names them and leaves them.
TEST_F(OddFiles, FifosNamedLikeRecordsOrLocksAreNamedAndLeft) {
    const std::string journal = user.JournalFolder();
    const std::string machine = ThisMachine();
    const std::vector<std::string> named = {
        Fifo(journal + "run-" + machine + "-0123456789abcdef"),
        Fifo(journal + "new-" + machine + "-0123456789abcdee"),
        Fifo(journal + "tools-" + machine + "-abcdef01"),
    };
    // A record of the run whose tools' lock is a FIFO.
    const std::string record =
        WriteRecord("abcdef01", platform::kTemporaryFileRecord, {dir + "conf.txt.Ab12Cd"});
    const app_test::ProgramEnd started = Start({}, "waitfor FormDlg/bok; click bok; close");
    EXPECT_EQ(started.code, 0) << started.errors;
    for (const std::string& path : named) {
        EXPECT_NE(started.errors.find(path + " (not a regular file)"), std::string::npos)
            << started.errors;
        EXPECT_TRUE(fs::is_fifo(path)) << path;
    }
    EXPECT_NE(started.errors.find(record), std::string::npos) << started.errors;
    EXPECT_TRUE(fs::exists(record));
}

// A FIFO under an archive's name, to extract or to add to: the run says so and ends, no tool
// waits on it.
TEST_F(OddFiles, AFifoNamedLikeAnArchiveIsNamedAndNeverOpened) {
    const std::string archive = Fifo(dir + "f.7z");
    const app_test::ProgramEnd extracted =
        Start({"-ext2here", archive}, "waitfor FormDlg/bok; click bok");
    EXPECT_NE(extracted.code, 0) << extracted.errors;
    EXPECT_NE(extracted.errors.find(archive + " is a FIFO, a socket or a device, not an archive"),
              std::string::npos)
        << extracted.errors;

    testing_support::WriteScratchFile(dir + "in/new.txt", "new\n");
    const app_test::ProgramEnd added =
        Start({"-add2archive", dir + "in/new.txt"},
              "set EditAddFilepath=" + dir +
                  "; set EditAddFilename=f; set ComboBox7zFun=1; click ButtonArchiveOK; "
                  "waitfor FormDlg/bok; click bok");
    EXPECT_NE(added.code, 0) << added.errors;
    EXPECT_NE(added.errors.find(archive + " is a FIFO, a socket or a device, not an archive"),
              std::string::npos)
        << added.errors;
    EXPECT_TRUE(fs::is_fifo(archive));
    EXPECT_EQ(app_test::ReadText(dir + "in/new.txt"), "new\n");
}

// A FIFO under an archive's name, tested, listed or opened in the browser: each road says so
// and the run ends at once; no tool is left waiting on the FIFO after the program has ended.
TEST_F(OddFiles, AFifoNamedLikeAnArchiveIsRefusedOnEveryRoad) {
    const std::string archive = Fifo(dir + "f.7z");
    const struct {
        const char* what;
        std::string switchWord;
        std::string steps;
    } roads[] = {
        {"a test", "-ext2test", "waitfor FormDlg/bok; click bok"},
        {"a listing", "-ext2list", "waitfor FormDlg/bok; click bok"},
        {"the browser", "-ext2open", "waitfor FormDlg/bok; click bok; close"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {road.switchWord, archive}, .steps = road.steps, .limitSeconds = 30});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_NE(ended.errors.find(archive + " is a FIFO, a socket or a device, not an archive"),
                  std::string::npos)
            << ended.errors;
        for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
            EXPECT_EQ(testing_support::ReadProcFile(process.pid, "cmdline").find(archive),
                      std::string::npos)
                << "still at work on the FIFO: " << process.pid;
        EXPECT_TRUE(fs::is_fifo(archive));
    }
}

// Runs that ended while a tool of theirs still works, on an extraction and on a set of volumes:
// the start's warning names the folder and the archive they work on.
TEST_F(OddFiles, TheStillAtWorkWarningNamesWhatIsAtWork) {
    const std::string lock = user.JournalFolder() + "tools-" + ThisMachine() + "-abcdef01";
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    WriteRecord("abcdef01", "extraction-staging",
                {dir + "OUT/.qetmp0123456789abcdef/", dir + "OUT/"});
    WriteRecord("abcdef01", platform::kTemporaryVolumesRecord,
                {dir + "in/.tsrabcdefghij.7z", dir + "in/made.7z"});
    const app_test::ProgramEnd started = Start({}, "waitfor FormDlg/bok; click bok; close");
    ::close(held);
    EXPECT_EQ(started.code, 0) << started.errors;
    EXPECT_NE(started.errors.find("An earlier run of the program is still at work"),
              std::string::npos)
        << started.errors;
    for (const std::string& named : {dir + "OUT/", dir + "in/made.7z.001"})
        EXPECT_NE(started.errors.find("\\r\\n " + named), std::string::npos) << named << "\n"
                                                                             << started.errors;
}

} // namespace odd_files_program_tests
