// One archive, one writer, however the archive is reached and whoever runs the writers: while a
// window adds a large file to t.7z and its 7-Zip is held just before it replaces the archive,
// another run adds to the same archive by another road (a bind mount of its folder, another user
// of a group folder, a run started without XDG_RUNTIME_DIR as cron, su or ssh start it), deleting
// its input after archiving. The second run is refused with words and its input stays where it
// was; once the first 7-Zip goes on, t.7z holds what the first window added. Every road that
// changes an open archive meets the writer lock, and an archive reached through a symbolic link
// is changed at its target, the link kept. Where a lock or a run's record cannot be had (a file
// system that refuses locks), that is said once, with the folder and the system's reason, and a
// kill in 7-Zip's last step still leaves the archive whole under its name at the next start. A
// lock file another user holds shut refuses the run with words; another user's lock file in a
// sticky folder keeps no one out, a group folder's lock file is the group's from its first
// moment, a lock a killed run's tool left goes at the next start, and a FUSE mirror is said.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/LockFiles.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace archive_writers_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::ReadText;
using Environment = std::vector<std::pair<std::string, std::string>>;

// Two ordinary users of one group, as the members of a team share a folder.
constexpr int kGroup = 61000;
constexpr int kUserA = 61001;
constexpr int kUserB = 61002;

// How a window of the program is started: as this process's user, or as an ordinary user of
// the shared group (setpriv), with its own environment on top of the test's.
struct Start {
    std::vector<std::string> arguments = {};
    std::string steps = {};
    std::string program = {}; // empty: the built program
    Environment environment = {};
    int user = -1;
};

// A window of the program running while the test goes on; ended by its id when the test is done
// with it, whatever became of the case.
class Window {
public:
    explicit Window(const Start& start) {
        child_.executable =
            start.program.empty() ? app_test::BuildProgramFolder() + "tessaro" : start.program;
        child_.parameters = start.arguments;
        if (start.user >= 0) {
            child_.parameters.insert(child_.parameters.begin(),
                                     {"--reuid=" + std::to_string(start.user),
                                      "--regid=" + std::to_string(kGroup), "--clear-groups",
                                      child_.executable});
            child_.executable = "/usr/bin/setpriv";
        }
        child_.output = platform::OutputMode::CaptureSeparately;
        child_.extraEnvironment = start.environment;
        child_.extraEnvironment.push_back({"TESSARO_TEST_STEPS", start.steps});
        started_ = child_.Start();
    }
    ~Window() {
        if (child_.Running()) child_.Terminate();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Started() const { return started_; }
    // Killed as a crash ends it (its tools, each in a group of its own, live on).
    void Kill() {
        ASSERT_EQ(::kill(child_.Pid(), SIGKILL), 0);
        child_.WaitForExit(nullptr, &errors_);
    }
    // Waits up to two minutes for the end; what it said on standard error.
    app_test::ProgramEnd End() {
        app_test::ProgramEnd ended;
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (child_.Running() && std::chrono::steady_clock::now() < deadline) {
            child_.WaitForOutput(20);
            child_.ReadAvailable(output);
            child_.ReadAvailableErrors(errors_);
        }
        ended.byItself = !child_.Running();
        if (child_.Running()) child_.Terminate();
        child_.WaitForExit(&output, &errors_);
        ended.code = child_.ExitCode();
        ended.errors = errors_;
        return ended;
    }

private:
    platform::ChildProcess child_;
    bool started_ = false;
    std::string errors_;
};

class ArchiveWriters : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        // Other users reach the test's files below the scratch folder.
        ::chmod(user.root().path().c_str(), 0755);
        dir = user.root().path() + "w/";
        marks = dir + "marks/";
        fs::create_directories(marks);
        ::chmod(dir.c_str(), 0755);
        ::chmod(marks.c_str(), 0777);
        testing_support::WriteScratchFile(dir + "src/a.txt", "alpha\n");
        testing_support::WriteScratchFile(dir + "src/c.txt", "sea\n");
        testing_support::WriteScratchFile(dir + "in/big.bin",
                                          testing_support::RandomBytes(1 << 20, 3));
        testing_support::WriteScratchFile(dir + "in2/new.txt", "new\n");
        program = app_test::CopyProgramFolder(user.root());
        // A 7-Zip held before it removes the archive it rewrites (or just after, where the
        // marker says "after"), where the marker of its command ("hold-a", "hold-d") asks for it.
        const std::string sevenZip = program + "res/bin/7z/7z";
        fs::remove(sevenZip);
        testing_support::WriteFakeProgram(
            sevenZip, "if [ -e '" + marks + "hold-'\"$1\" ]; then\n  HOLD_WHEN=$(cat '" + marks +
                          "hold-'\"$1\")\n  rm -f '" + marks + "hold-'\"$1\"\n  HOLD_IN='" + marks +
                          "' HOLD_ARCHIVE_REMOVAL=${HOLD_WHEN:-1} LD_PRELOAD='" HOLD_BEFORE_STEP
                          "' exec 7zz \"$@\"\nfi\nexec 7zz \"$@\"\n");
        ::chmod(sevenZip.c_str(), 0755);
    }
    void TearDown() override {
        // A held 7-Zip let go, and whatever still works on the test's files ended by its id.
        std::ofstream(marks + "go-on") << "";
        for (const pid_t pid : ProcessesOnTheFiles())
            ::kill(pid, SIGKILL);
        for (const std::string& mounted : mounts)
            platform::RunAndCapture({"umount", "-l", mounted});
    }

    void Tool(const std::vector<std::string>& words, const std::string& folder = "") {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    // t.7z holding a.txt (and c.txt, when asked), made in folder.
    void MakeArchive(const std::string& folder, bool withC = false) {
        fs::create_directories(folder);
        std::vector<std::string> words = {"7zz", "a", "-bd", folder + "t.7z", "a.txt"};
        if (withC) words.push_back("c.txt");
        Tool(words, dir + "src");
    }

    // The entries of an archive, as 7-Zip lists them.
    static std::vector<std::string> Paths(const std::string& archive) {
        std::vector<std::string> paths;
        for (const std::string& line : app_test::Split(
                 platform::RunAndCapture({"7zz", "l", "-ba", "-slt", archive}).output, '\n'))
            if (line.rfind("Path = ", 0) == 0) paths.push_back(line.substr(7));
        return paths;
    }

    // The processes whose command line names the test's folder (a 7-Zip a window started).
    std::vector<pid_t> ProcessesOnTheFiles() const {
        std::vector<pid_t> found;
        for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
            if (process.pid != ::getpid() &&
                testing_support::ReadProcFile(process.pid, "cmdline").find(dir) !=
                    std::string::npos)
                found.push_back(process.pid);
        return found;
    }

    // A window opens folder's t.7z (a.txt, c.txt) and deletes c.txt, answering what it is told
    // at its start and before 7-Zip runs with the steps given; its 7-Zip is held just after it
    // removed the old archive, before the new one takes its name, and the program is killed
    // there as a crash ends it; its 7-Zip ends with it. What the window said on standard error.
    std::string DeletionKilledInTheReplaceStep(const std::string& folder,
                                               const std::string& atStart,
                                               const std::string& beforeSevenZip,
                                               Start start = {}) {
        MakeArchive(folder, true);
        // Held once the old archive is gone: the tool ends with the killed program there.
        std::ofstream(marks + "hold-d") << "after";
        start.arguments = {folder + "t.7z"};
        start.steps = atStart +
                      "waitfor ListViewBrowser[1]=c.txt; click ListViewBrowser[1]; click "
                      "po_delete; click byes" +
                      beforeSevenZip + "; waitfor file " + marks + "never";
        start.program = program + "tessaro";
        Window window(start);
        EXPECT_TRUE(window.Started());
        EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "held"); },
                                               std::chrono::seconds(120)));
        window.Kill();
        std::ofstream(marks + "go-on") << "";
        EXPECT_TRUE(testing_support::WaitUntil([&] { return ProcessesOnTheFiles().empty(); },
                                               std::chrono::seconds(120)));
        fs::remove(marks + "held");
        fs::remove(marks + "go-on");
        return window.End().errors;
    }

    // The steps of the archive page of "-add2archive" that add to t.7z in folder.
    static std::string IntoT(const std::string& folder) {
        return "set EditAddFilepath=" + folder + "; set EditAddFilename=t; set ComboBox7zFun=1; ";
    }

    // The first window adds big.bin to folder's t.7z; its 7-Zip is held before it replaces it.
    std::unique_ptr<Window> FirstAddsHeld(const std::string& folder, Start start = {}) {
        std::ofstream(marks + "hold-a") << "";
        start.arguments = {"-add2archive", dir + "in/big.bin"};
        start.steps = IntoT(folder) + "click ButtonArchiveOK";
        start.program = program + "tessaro";
        auto first = std::make_unique<Window>(start);
        EXPECT_TRUE(first->Started());
        EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "held"); },
                                               std::chrono::seconds(120)));
        return first;
    }

    // The second run adds new.txt to folder's t.7z, deleting it after archiving: refused with
    // words that name the archive as it reached it; new.txt stays. Then the first window goes
    // on and ends well, and t.7z holds what it added.
    void ExpectSecondRefused(Window& first, const std::string& archiveFolder,
                             const std::string& secondFolder, Start second = {}) {
        second.arguments = {"-add2archive", dir + "in2/new.txt"};
        second.steps = IntoT(secondFolder) +
                       "set CheckBoxDeleteInputAdd=1; click ButtonArchiveOK; waitfor FormDlg/bok; "
                       "click bok; waitfor FormDlg/bok; click bok";
        const app_test::ProgramEnd refused = Window(second).End();
        EXPECT_TRUE(refused.byItself) << refused.errors;
        EXPECT_NE(refused.errors.find(secondFolder +
                                      "t.7z is being rewritten by another run of the program"),
                  std::string::npos)
            << refused.errors;
        EXPECT_EQ(ReadText(dir + "in2/new.txt"), "new\n");

        std::ofstream(marks + "go-on") << "";
        const app_test::ProgramEnd ended = first.End();
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const platform::ProcessOutcome listed =
            platform::RunAndCapture({"7zz", "l", "-ba", "-slt", archiveFolder + "t.7z"});
        EXPECT_NE(listed.output.find("Path = a.txt"), std::string::npos) << listed.output;
        EXPECT_NE(listed.output.find("Path = big.bin"), std::string::npos) << listed.output;
        EXPECT_EQ(listed.output.find("Path = new.txt"), std::string::npos) << listed.output;
    }

    // A home of its own for an ordinary user of the group, started once (its settings written).
    Environment HomeOf(int id) {
        const std::string home = user.root().path() + "user" + std::to_string(id) + "/";
        for (const char* folder : {"home", "config", "run", "state"}) {
            fs::create_directories(home + folder);
            EXPECT_EQ(::chown((home + folder).c_str(), uid_t(id), gid_t(kGroup)), 0);
        }
        EXPECT_EQ(::chown(home.c_str(), uid_t(id), gid_t(kGroup)), 0);
        ::chmod((home + "run").c_str(), 0700);
        const Environment environment = {{"HOME", home + "home"},
                                         {"XDG_CONFIG_HOME", home + "config"},
                                         {"XDG_RUNTIME_DIR", home + "run"},
                                         {"XDG_STATE_HOME", home + "state"}};
        const app_test::ProgramEnd first =
            Window({.steps = "close", .environment = environment, .user = id}).End();
        EXPECT_EQ(first.code, 0) << first.errors;
        return environment;
    }

    app_test::ScratchUser user;
    std::string dir, marks, program;
    std::vector<std::string> mounts;
};

} // namespace

// The archive's folder reached through a bind mount as well as by its own path.
TEST_F(ArchiveWriters, ABindMountOfTheFolderMeetsTheSameWriter) {
    MakeArchive(dir + "Q/");
    fs::create_directories(dir + "M");
    const platform::ProcessOutcome mounted =
        platform::RunAndCapture({"mount", "--bind", dir + "Q", dir + "M"});
    ASSERT_EQ(mounted.exitCode, 0) << mounted.output;
    mounts.push_back(dir + "M");

    const auto first = FirstAddsHeld(dir + "Q/");
    ExpectSecondRefused(*first, dir + "Q/", dir + "M/");
}

// Two users of one group add to the same archive in their group's folder.
TEST_F(ArchiveWriters, AnotherUserOfAGroupFolderMeetsTheSameWriter) {
    const std::string group = dir + "G/";
    MakeArchive(group);
    ASSERT_EQ(::chown(group.c_str(), 0, gid_t(kGroup)), 0);
    ::chmod(group.c_str(), 02770);
    ASSERT_EQ(::chown((group + "t.7z").c_str(), uid_t(kUserA), gid_t(kGroup)), 0);
    ::chmod((group + "t.7z").c_str(), 0660);
    ASSERT_EQ(::chown((dir + "in2").c_str(), uid_t(kUserB), gid_t(kGroup)), 0);
    ASSERT_EQ(::chown((dir + "in2/new.txt").c_str(), uid_t(kUserB), gid_t(kGroup)), 0);
    const Environment a = HomeOf(kUserA);
    const Environment b = HomeOf(kUserB);

    const auto first = FirstAddsHeld(group, {.environment = a, .user = kUserA});
    ExpectSecondRefused(*first, group, group, {.environment = b, .user = kUserB});
}

// The same user on the same home, the second run started without XDG_RUNTIME_DIR (its private
// temporary folder is another).
TEST_F(ArchiveWriters, ARunWithoutTheSessionsRuntimeFolderMeetsTheSameWriter) {
    MakeArchive(dir + "Q/");
    const std::string temp = user.root().path() + "tmp";
    fs::create_directories(temp);
    const auto first = FirstAddsHeld(dir + "Q/");
    ExpectSecondRefused(*first, dir + "Q/", dir + "Q/",
                        {.environment = {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temp}}});
}

namespace {

// One change inside the open archive, by each road that changes an archive: steps from the
// listing of a.txt (and c.txt) until the change is shown, or until what refused it was said;
// {new} is the file added, {marker} the file the editor leaves once it saved.
struct Road {
    const char* name;
    const char* steps;
    std::vector<std::string> entries; // what the archive holds after the change
};

const Road kRoads[] = {
    {"add",
     "click ButtonUn7zaAdd; file {new}; click pmAddFile; waitfor StringGridAdd[1]; "
     "click ButtonArchiveOK; waitfor ListViewBrowser[2]=new.txt",
     {"a.txt", "c.txt", "new.txt"}},
    {"deletion",
     "click ListViewBrowser[0]; click pmdelfromarchive; waitfor FormDlg/byes; click FormDlg/byes; "
     "waitfor ListViewBrowser[0]=c.txt",
     {"c.txt"}},
    {"rename",
     "click ListViewBrowser[0]; key F2; waitfor FormInput/Editinputquery; "
     "set Editinputquery=z.txt; click ButtonPanelInputOK; waitfor ListViewBrowser[1]=z.txt",
     {"c.txt", "z.txt"}},
    {"new folder",
     "click po_newfolder; waitfor FormInput/Editinputquery; set Editinputquery=made; "
     "click ButtonPanelInputOK; waitfor ListViewBrowser[0]=made",
     {"a.txt", "c.txt", "made"}},
    // The editor saves "edited\n" (7 bytes in place of 6); the answer takes it back.
    {"edit taken back",
     "click ListViewBrowser[0]; key Return; waitfor file {marker}; waitfor FormDlg/bok; "
     "click FormDlg/bok; waitfor ListViewBrowser[0]=7 B",
     {"a.txt", "c.txt"}},
};

// The names in folder, writer locks left out.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!platform::IsWriterLockName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The "editor" the program opens an entry with: it saves new content, then says it is done.
std::string WriteEditor(const std::string& folder) {
    const std::string editor = folder + "editor.sh";
    std::ofstream(editor, std::ios::binary)
        << "#!/bin/sh\nprintf 'edited\\n' > \"$1\"\ntouch '" << folder << "edited.flag'\n";
    ::chmod(editor.c_str(), 0755);
    return editor;
}

} // namespace

// t.7z in T/, opened through the link Q/L.7z that leads to it: each road changes t.7z in its own
// folder, and L.7z stays the link it was; nothing is left beside either.
TEST_F(ArchiveWriters, AChangeThroughALinkLandsInItsTargetAndTheLinkStays) {
    const std::string editor = WriteEditor(dir);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        fs::remove_all(dir + "T");
        fs::remove_all(dir + "Q");
        fs::remove(dir + "edited.flag");
        MakeArchive(dir + "T/", true);
        fs::create_directories(dir + "Q");
        fs::create_symlink("../T/t.7z", dir + "Q/L.7z");
        const std::string steps =
            app_test::Replaced(app_test::Replaced(road.steps, "{new}", dir + "in2/new.txt"),
                               "{marker}", dir + "edited.flag");
        const app_test::ProgramEnd run =
            app_test::RunToEnd({.arguments = {dir + "Q/L.7z"},
                                .steps = "waitfor ListViewBrowser[0]=a.txt; " + steps + "; close",
                                .environment = {{"TESSARO_OPENER", editor}},
                                .limitSeconds = 120});
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
        EXPECT_TRUE(fs::is_symlink(dir + "Q/L.7z"));
        EXPECT_EQ(fs::read_symlink(dir + "Q/L.7z"), "../T/t.7z");
        std::vector<std::string> entries = Paths(dir + "T/t.7z");
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, road.entries);
        if (std::string(road.name) == "edit taken back") {
            const platform::ProcessOutcome read =
                platform::RunAndCapture({"7zz", "x", "-so", dir + "T/t.7z", "a.txt"});
            EXPECT_EQ(read.output, "edited\n");
        }
        EXPECT_EQ(NamesIn(dir + "Q/"), std::vector<std::string>{"L.7z"});
        EXPECT_EQ(NamesIn(dir + "T/"), std::vector<std::string>{"t.7z"});
    }
}

// Another run holds t.7z's writer lock (this test, as a window of another user or session
// would): every road that changes the open archive is refused with words before it writes, and
// t.7z stays byte for byte as it was; an edit not taken back is kept and named.
TEST_F(ArchiveWriters, EveryRoadThatChangesAnArchiveMeetsItsWriterLock) {
    const std::string editor = WriteEditor(dir);
    MakeArchive(dir + "Q/", true);
    const std::string before = ReadText(dir + "Q/t.7z");
    const int held = platform::TakeLockFile(platform::WriterLockBeside(dir + "Q/t.7z"),
                                            LOCK_EX | LOCK_NB, platform::LockSharing::Shared);
    ASSERT_GE(held, 0);
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const bool edit = std::string(road.name) == "edit taken back";
        fs::remove(dir + "edited.flag");
        // The steps up to the refusal: those of the change less its last wait.
        std::string steps = road.steps;
        steps.erase(steps.rfind("; waitfor "));
        steps = app_test::Replaced(app_test::Replaced(steps, "{new}", dir + "in2/new.txt"),
                                   "{marker}", dir + "edited.flag");
        const app_test::ProgramEnd run = app_test::RunToEnd(
            {.arguments = {dir + "Q/t.7z"},
             .steps = "waitfor ListViewBrowser[0]=a.txt; " + steps +
                      "; waitfor FormDlg=Error; click bok" +
                      (edit ? "; waitfor FormDlg=Warning; click bok" : "") + "; close",
             .environment = {{"TESSARO_OPENER", editor}},
             .limitSeconds = 120});
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(dir + "Q/t.7z is being rewritten by another run of the program"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(ReadText(dir + "Q/t.7z"), before);
        EXPECT_EQ(NamesIn(dir + "Q/"), std::vector<std::string>{"t.7z"});
        if (edit) {
            EXPECT_NE(run.errors.find("The edited files were not put into this archive. They are "
                                      "kept, not removed when this window closes, in:"),
                      std::string::npos)
                << run.errors;
        }
    }
    ::close(held);
}

// While another window's add is in its replace step, New folder inside the same open t.7z is
// refused with words; that window is then killed there, and after the next start t.7z holds
// what the add made: a.txt and big.bin, no folder made alone.
TEST_F(ArchiveWriters, ANewFolderMeetsAnotherWindowsReplaceStepAndItsKill) {
    MakeArchive(dir + "Q/");
    const auto first = FirstAddsHeld(dir + "Q/");
    const app_test::ProgramEnd refused =
        Window({.arguments = {dir + "Q/t.7z"},
                .steps = "waitfor ListViewBrowser[0]=a.txt; click po_newfolder; waitfor "
                         "FormInput/Editinputquery; set Editinputquery=made; click "
                         "ButtonPanelInputOK; waitfor FormDlg/bok; click bok; close",
                .program = program + "tessaro"})
            .End();
    EXPECT_TRUE(refused.byItself) << refused.errors;
    EXPECT_NE(refused.errors.find(dir + "Q/t.7z is being rewritten by another run of the program"),
              std::string::npos)
        << refused.errors;

    first->Kill();
    std::ofstream(marks + "go-on") << "";
    EXPECT_TRUE(testing_support::WaitUntil([&] { return ProcessesOnTheFiles().empty(); },
                                           std::chrono::seconds(120)));
    const app_test::ProgramEnd next =
        Window({.steps = "waitfor FormDlg/bok; click bok; close", .program = program + "tessaro"})
            .End();
    EXPECT_TRUE(next.byItself) << next.errors;
    EXPECT_EQ(Paths(dir + "Q/t.7z"), (std::vector<std::string>{"a.txt", "big.bin"}));
}

// While a start's message names an archive it put right, the archive is another run's to write.
TEST_F(ArchiveWriters, AStartsMessageKeepsNoArchiveItSettledFromOtherRuns) {
    DeletionKilledInTheReplaceStep(dir + "Q/", "", "");
    ASSERT_FALSE(fs::exists(dir + "Q/t.7z")); // what the kill left: the new archive beside

    Window start({.steps = "waitfor FormDlg/bok; dump " + marks + "shown; waitfor file " + marks +
                           "go; click bok; close"});
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "shown"); },
                                           std::chrono::seconds(120)));
    const app_test::ProgramEnd added =
        app_test::RunToEnd({.arguments = {"-add2archive", dir + "in2/new.txt"},
                            .steps = IntoT(dir + "Q/") + "click ButtonArchiveOK"});
    EXPECT_EQ(added.code, 0) << added.errors;
    std::ofstream(marks + "go") << "";
    const app_test::ProgramEnd started = start.End();
    EXPECT_EQ(started.code, 0) << started.errors;
    EXPECT_NE(started.errors.find("A run of 7-Zip on " + dir + "Q/t.7z was interrupted"),
              std::string::npos)
        << started.errors;
    EXPECT_EQ(Paths(dir + "Q/t.7z"), (std::vector<std::string>{"a.txt", "new.txt"}));
}

// The state folder's and the archive folder's file systems refuse locks (NFS without its lock
// service): the window says so once, at its start for its records, before 7-Zip runs for the
// archive's writer lock, naming each folder with the system's reason, and keeps its record where
// a lock can be had. Killed in 7-Zip's last step, it leaves the archive to the next start, which
// gives the new archive the name.
TEST_F(ArchiveWriters, RefusedLocksAreSaidOnceAndAKillInTheReplaceStepIsPutRight) {
    const std::string state = user.root().path() + "state/";
    const Environment refusing = {{"LD_PRELOAD", NO_LOCK_SHIM},
                                  {"NO_LOCK_UNDER", state + ":" + dir + "Q/"}};
    const std::string answer = "waitfor FormDlg/bok; click bok";
    const std::string told = DeletionKilledInTheReplaceStep(
        dir + "Q/", answer + "; ", "; " + answer, {.environment = refusing});
    const std::string refused = "the file system refuses the lock (No locks available)";
    EXPECT_EQ(app_test::Occurrences(told, "cannot be kept in " + dir + "Q/ (" + refused + ")"), 1u)
        << told;
    EXPECT_EQ(app_test::Occurrences(told, "Records of the program's runs cannot be kept in " +
                                              state + "tessaro/journal/: " + refused),
              1u)
        << told;

    const app_test::ProgramEnd next =
        Window({.steps = "waitfor FormDlg/bok; click bok; close", .environment = refusing}).End();
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_NE(next.errors.find("A run of 7-Zip on " + dir +
                               "Q/t.7z was interrupted before its end; it was replacing the "
                               "archive with the one it had written, which is whole"),
              std::string::npos)
        << next.errors;
    EXPECT_EQ(Paths(dir + "Q/t.7z"), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(fs::exists(dir + "Q/t.7z.tmp"));
}

// No file system takes a lock: the start says its own lock cannot be kept, and a rewrite that no
// record would follow asks first; No leaves the archive and the input as they were.
TEST_F(ArchiveWriters, ARewriteWithoutItsRecordAsksFirst) {
    const Environment refusing = {{"LD_PRELOAD", NO_LOCK_SHIM}, {"NO_LOCK_UNDER", "/"}};
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove(dir + "Q/t.7z");
        MakeArchive(dir + "Q/");
        const app_test::ProgramEnd run =
            Window({
                       .arguments = {"-add2archive", dir + "in2/new.txt"},
                       .steps = "waitfor FormDlg/bok; click bok; " + IntoT(dir + "Q/") +
                                "click ButtonArchiveOK; waitfor FormDlg/bok; click bok; waitfor "
                                "FormDlg/byes; "
                                "click " +
                                (yes ? "byes" : "bno"),
                       .environment = refusing,
                   })
                .End();
        EXPECT_TRUE(run.byItself) << run.errors;
        EXPECT_NE(run.errors.find("This window's lock cannot be kept in "), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("No record of this run can be written ("), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.code == 0, yes) << run.errors;
        const std::vector<std::string> expected =
            yes ? std::vector<std::string>{"a.txt", "new.txt"} : std::vector<std::string>{"a.txt"};
        EXPECT_EQ(Paths(dir + "Q/t.7z"), expected);
    }
}

// An ordinary user's writer lock file beside the archive has lost its permissions (mode 000):
// the lock file is the user's own, given its rights again, and the add and deletion work with
// nothing to say. The same file another user's, whose run may hold it: the deletion is refused
// with words that name it, and the archive stays as it was.
TEST_F(ArchiveWriters, ALockFileTheUserMayNotOpenIsNoLeaveToWrite) {
    const std::string folder = dir + "U/";
    MakeArchive(folder, true);
    const std::string lock = platform::WriterLockBeside(folder + "t.7z");
    std::ofstream(lock) << "";
    for (const std::string& path : {folder, folder + "t.7z", lock})
        ASSERT_EQ(::chown(path.c_str(), uid_t(kUserA), gid_t(kGroup)), 0);
    ::chmod(lock.c_str(), 0);
    const Environment home = HomeOf(kUserA);

    const app_test::ProgramEnd run =
        Window({.arguments = {folder + "t.7z"},
                .steps =
                    "waitfor ListViewBrowser[1]=c.txt; click ListViewBrowser[1]; click po_delete; "
                    "click byes; waitfor ListViewBrowser[0]=a.txt; click po_addtoarchive; file " +
                    dir +
                    "in2/new.txt; click pmAddFile; click ButtonArchiveOK; waitfor "
                    "ListViewBrowser[1]=new.txt; close",
                .environment = home,
                .user = kUserA})
            .End();
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("Permission denied"), std::string::npos) << run.errors;
    EXPECT_EQ(Paths(folder + "t.7z"), (std::vector<std::string>{"a.txt", "new.txt"}));

    std::ofstream(lock) << "";
    ASSERT_EQ(::chown(lock.c_str(), uid_t(kUserB), gid_t(kGroup)), 0);
    ::chmod(lock.c_str(), 0);
    const app_test::ProgramEnd refused =
        Window({.arguments = {folder + "t.7z"},
                .steps = "waitfor ListViewBrowser[1]=new.txt; click ListViewBrowser[1]; click "
                         "po_delete; click byes; waitfor FormDlg/bok; click bok; close",
                .environment = home,
                .user = kUserA})
            .End();
    EXPECT_TRUE(refused.byItself) << refused.errors;
    EXPECT_NE(refused.errors.find(folder + "t.7z was left as it is: the lock file " + lock),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(Paths(folder + "t.7z"), (std::vector<std::string>{"a.txt", "new.txt"}));
}

// In a sticky folder open to all (1777, as /tmp), another user makes the writer lock file beside
// the owner's t.7z (its name is known from the archive's) and holds it: the owner's deletion and
// root's go on all the same, each saying once that the lock guards nothing.
TEST_F(ArchiveWriters, AnotherUsersLockInAStickyFolderKeepsNoOneOut) {
    const std::string folder = dir + "S/";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 01777);
    const std::string lock = platform::WriterLockBeside(folder + "t.7z");
    // The other user's hold, for as long as the test lasts.
    platform::ChildProcess holder;
    holder.executable = "/usr/bin/setpriv";
    holder.parameters = {"--reuid=" + std::to_string(kUserB),
                         "--regid=" + std::to_string(kGroup),
                         "--clear-groups",
                         "/usr/bin/flock",
                         "-o",
                         lock,
                         "-c",
                         "touch '" + marks + "b-holds'; while [ ! -e '" + marks +
                             "go-on' ]; do sleep 0.1; done"};
    holder.output = platform::OutputMode::Discard;
    ASSERT_TRUE(holder.Start());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "b-holds"); },
                                           std::chrono::seconds(60)));
    const Environment a = HomeOf(kUserA);
    for (const int user : {kUserA, -1}) {
        SCOPED_TRACE(user < 0 ? "root" : "the owner");
        fs::remove(folder + "t.7z");
        MakeArchive(folder, true);
        ASSERT_EQ(::chown((folder + "t.7z").c_str(), uid_t(kUserA), gid_t(kGroup)), 0);
        const app_test::ProgramEnd run =
            Window({.arguments = {folder + "t.7z"},
                    .steps = "waitfor ListViewBrowser[1]=c.txt; click ListViewBrowser[1]; click "
                             "po_delete; click byes; waitfor FormDlg/bok; click bok; waitfor "
                             "ListViewBrowser[0]=a.txt; close",
                    .environment = user < 0 ? Environment{} : a,
                    .user = user})
                .End();
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(app_test::Occurrences(run.errors, lock + " is user " + std::to_string(kUserB) +
                                                        "'s, who cannot replace the archives of " +
                                                        folder),
                  1u)
            << run.errors;
        EXPECT_EQ(Paths(folder + "t.7z"), std::vector<std::string>{"a.txt"});
    }
    EXPECT_TRUE(holder.Running());
    std::ofstream(marks + "go-on") << "";
    holder.WaitForExit();
}

// Two users of a group folder (2775) add to one archive at nearly the same moment: the first is
// held just after its lock file beside the archive has its name. The second meets that file open
// to the group and held: it is refused with words, its input kept, and the first one's add lands.
TEST_F(ArchiveWriters, AGroupFoldersLockFileIsTheGroupsFromItsFirstMoment) {
    const std::string group = dir + "G/";
    MakeArchive(group);
    ASSERT_EQ(::chown(group.c_str(), 0, gid_t(kGroup)), 0);
    ::chmod(group.c_str(), 02775);
    ASSERT_EQ(::chown((group + "t.7z").c_str(), uid_t(kUserA), gid_t(kGroup)), 0);
    ::chmod((group + "t.7z").c_str(), 0664);
    ASSERT_EQ(::chown((dir + "in2").c_str(), uid_t(kUserB), gid_t(kGroup)), 0);
    ASSERT_EQ(::chown((dir + "in2/new.txt").c_str(), uid_t(kUserB), gid_t(kGroup)), 0);
    Environment a = HomeOf(kUserA);
    const Environment b = HomeOf(kUserB);
    a.insert(a.end(),
             {{"LD_PRELOAD", HOLD_BEFORE_STEP}, {"HOLD_IN", marks}, {"HOLD_LOCK_NAMED", "1"}});

    Window first({.arguments = {"-add2archive", dir + "in/big.bin"},
                  .steps = IntoT(group) + "click ButtonArchiveOK",
                  .program = program + "tessaro",
                  .environment = a,
                  .user = kUserA});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "held"); },
                                           std::chrono::seconds(120)));
    ExpectSecondRefused(first, group, group, {.environment = b, .user = kUserB});
}

// A window adds to the t.zpaq it shows ("-method 3 a ..."), and is killed while zpaq appends:
// zpaq ends with it, and the start after it removes the writer lock file it left beside the
// archive.
TEST_F(ArchiveWriters, ALockAKilledRunsToolLeftGoesAtTheNextStart) {
    const std::string folder = dir + "Z/";
    fs::create_directories(folder);
    Tool({app_test::BuildProgramFolder() + "res/bin/zpaq/zpaq", "a", folder + "t.zpaq", "a.txt"},
         dir + "src");
    const std::string zpaq = program + "res/bin/zpaq/zpaq";
    fs::remove(zpaq);
    fs::create_directories(program + "res/bin/zpaq");
    testing_support::WriteFakeProgram(
        zpaq, "real='" + app_test::BuildProgramFolder() +
                  "res/bin/zpaq/zpaq'\ncase \" $* \" in *' a '*)\n  touch '" + marks +
                  "held'\n  while [ ! -e '" + marks +
                  "go-on' ]; do sleep 0.05; done;;\nesac\nexec \"$real\" \"$@\"\n");
    const std::string lock = platform::WriterLockBeside(folder + "t.zpaq");
    Window window({.arguments = {folder + "t.zpaq"},
                   .steps = "waitfor ListViewBrowser[0]=a.txt; click po_addtoarchive; file " + dir +
                            "in2/new.txt; click pmAddFile; click ButtonArchiveOK; waitfor file " +
                            marks + "never",
                   .program = program + "tessaro"});
    ASSERT_TRUE(window.Started());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(marks + "held"); },
                                           std::chrono::seconds(120)));
    EXPECT_TRUE(fs::exists(lock));
    window.Kill();
    std::ofstream(marks + "go-on") << "";
    ASSERT_TRUE(testing_support::WaitUntil([&] { return ProcessesOnTheFiles().empty(); },
                                           std::chrono::seconds(120)));
    EXPECT_TRUE(fs::exists(lock)); // zpaq has ended; its lock file stays

    const app_test::ProgramEnd next =
        Window({.steps = "waitfor Formkivch; close", .program = program + "tessaro"}).End();
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_FALSE(fs::exists(lock)) << next.errors;
}

// The archive's folder reached through a FUSE mirror of it (bindfs) as well as by its own path:
// the lock reaches only the runs of one mount, which the run through the mirror says, once.
TEST_F(ArchiveWriters, AFuseMirrorOfTheFolderIsSaidOnce) {
    MakeArchive(dir + "Q/");
    fs::create_directories(dir + "M");
    const platform::ProcessOutcome mounted =
        platform::RunAndCapture({"bindfs", dir + "Q", dir + "M"});
    ASSERT_EQ(mounted.exitCode, 0) << mounted.output;
    mounts.push_back(dir + "M");

    const auto first = FirstAddsHeld(dir + "Q/");
    const app_test::ProgramEnd second =
        Window({.arguments = {"-add2archive", dir + "in2/new.txt"},
                .steps = IntoT(dir + "M/") + "click ButtonArchiveOK; waitfor FormDlg/bok; "
                                             "click bok"})
            .End();
    EXPECT_TRUE(second.byItself) << second.errors;
    EXPECT_EQ(
        app_test::Occurrences(second.errors, "The folder " + dir + "M/ lies on a FUSE file system"),
        1u)
        << second.errors;
    std::ofstream(marks + "go-on") << "";
    first->End();
}

} // namespace archive_writers_program_tests
