// The started program killed with every process of its session (as a logout, a crash or kill -9
// would end it) in the middle of its work, its runtime folder emptied (as a reboot does), then
// started again: the user's archive and folders are as the user left them, and what the killed
// run left is gone.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "create/Conversion.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/ChildProcess.h"
#include "platform/RunJournal.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killed_runs_program_tests {

namespace {

namespace fs = std::filesystem;

class KilledRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    std::string Tool(const std::vector<std::string>& words, const std::string& folder) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    // Every entry's path, size and checksum as 7-Zip lists them.
    std::vector<std::string> Listing(const std::string& archive) {
        std::vector<std::string> lines;
        for (const std::string& line :
             app_test::Split(Tool({"7zz", "l", "-slt", "-ba", archive}, dir), '\n'))
            if (line.rfind("Path = ", 0) == 0 || line.rfind("Size = ", 0) == 0 ||
                line.rfind("CRC = ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The program in a session of its own (setsid -w starts it as the session's leader), so the
    // test can end it with every tool it started, each in its own process group, as the system
    // ends a session at logout.
    void Launch(const std::vector<std::string>& arguments, const std::string& steps,
                const std::string& program = app_test::BuildProgramFolder() + "tessaro",
                const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        session = 0;
        child = std::make_unique<platform::ChildProcess>();
        child->executable = "/usr/bin/setsid";
        child->parameters = {"-w", program};
        child->parameters.insert(child->parameters.end(), arguments.begin(), arguments.end());
        child->workingFolder = dir;
        child->output = platform::OutputMode::CaptureSeparately;
        child->extraEnvironment = {{"TESSARO_TEST_STEPS", steps}};
        child->extraEnvironment.insert(child->extraEnvironment.end(), environment.begin(),
                                       environment.end());
        ASSERT_TRUE(child->Start());
        // setsid forks first: until the forked child has called setsid() it is still in our
        // session, and killing that session would end the test runner itself.
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            for (const Stat& process : testing_support::LiveProcesses())
                if (process.parent == child->Pid() && process.session == process.pid)
                    session = process.session;
            return session > 0;
        }));
        ASSERT_NE(session, ::getsid(0));
        sessions.push_back(session);
    }

    // Whatever became of the case, nothing a program it started started in turn outlives it.
    void TearDown() override {
        for (const pid_t started : sessions)
            for (const Stat& process : testing_support::LiveProcesses())
                if (process.session == started) ::kill(-process.group, SIGKILL);
        if (child && child->Running()) child->Terminate();
    }

    // What the program writes on standard error while it runs, for two minutes at most, or
    // until seen finds what it waits for.
    std::string ErrorsWhileRunning(const std::function<bool(const std::string&)>& seen = {}) {
        std::string output, errors;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (child->Running() && std::chrono::steady_clock::now() < deadline) {
            child->WaitForOutput(20);
            child->ReadAvailable(output);
            child->ReadAvailableErrors(errors);
            if (seen && seen(errors)) break;
        }
        return errors;
    }

    // What the program wrote on standard error, once it has ended by itself.
    std::string ErrorsAtEnd(int& exitCode) {
        std::string output, errors = ErrorsWhileRunning();
        EXPECT_FALSE(child->Running());
        if (child->Running()) child->Terminate();
        child->WaitForExit(&output, &errors);
        exitCode = child->ExitCode();
        return errors;
    }

    // A tool the program started (its process name begins with name), once it runs; 0 when
    // none came.
    pid_t ToolRunning(const std::string& name) {
        pid_t tool = 0;
        testing_support::WaitUntil([&] {
            for (const Stat& process : testing_support::LiveProcesses())
                if (process.session == session && process.name.rfind(name, 0) == 0)
                    tool = process.pid;
            return tool > 0;
        });
        return tool;
    }

    // A 7-Zip the program started, killed alone (the program lives on).
    void KillSevenZip() {
        const pid_t tool = ToolRunning("7z");
        ASSERT_GT(tool, 0);
        ASSERT_EQ(::kill(tool, SIGKILL), 0);
    }

    using Stat = testing_support::ProcessStat;

    // Every process of the program's session, killed until none is left.
    void KillSession() {
        ASSERT_GT(session, 0);
        const auto members = [this] {
            std::vector<Stat> found;
            for (const Stat& process : testing_support::LiveProcesses())
                if (process.session == session) found.push_back(process);
            return found;
        };
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            for (const Stat& process : members())
                ::kill(-process.group, SIGKILL);
            return members().empty();
        }));
        child->WaitForExit();
    }

    // True once the file has grown past a megabyte: the tool is well into its work.
    static bool WaitUntilGrown(const std::string& path) {
        return testing_support::WaitUntil(
            [&] {
                std::error_code ignored;
                return fs::file_size(path, ignored) > (1u << 20) && !ignored;
            },
            std::chrono::seconds(120));
    }

    // The file 7-Zip writes a new archive through ("<temporary>.tmp" beside the temporary the
    // archive is made under), once it has grown past a megabyte; empty when none did.
    std::string SevenZipWritingGrown() {
        std::string found;
        testing_support::WaitUntil(
            [&] {
                std::error_code ignored;
                for (auto it = fs::directory_iterator(dir, ignored); it != fs::directory_iterator();
                     it.increment(ignored)) {
                    const std::string name = it->path().filename().string();
                    if (name.rfind(".tsr", 0) == 0 && name.ends_with(".tmp") &&
                        fs::file_size(it->path(), ignored) > (1u << 20) && !ignored)
                        found = it->path().string();
                }
                return !found.empty();
            },
            std::chrono::seconds(120));
        return found;
    }

    // A start of the built program driven by steps, ended by the test if it hangs (a dialog no
    // step answers), so that what it said shows.
    static app_test::ProgramEnd NextStart(const std::string& steps,
                                          const std::vector<std::string>& arguments = {}) {
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = arguments, .steps = steps, .limitSeconds = 90});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        return ended;
    }

    // The next start puts right what the killed run left, tells the user so, and keeps no record.
    void ExpectNextStartTells(const std::string& message) {
        const app_test::ProgramEnd next = NextStart("waitfor FormDlg/bok; click bok; close");
        EXPECT_EQ(next.code, 0) << next.errors;
        EXPECT_NE(next.errors.find("dialog: Warning: " + message), std::string::npos)
            << next.errors;
        EXPECT_EQ(JournalRecords(), 0u);
    }

    // The system empties the runtime folder at logout and boot, the events the records outlast.
    void EmptyRuntimeFolder() {
        ASSERT_TRUE(fs::exists(user.TempFolder()));
        fs::remove_all(user.TempFolder());
    }

    size_t JournalRecords() {
        size_t count = 0;
        std::error_code ignored;
        for (auto it = fs::directory_iterator(user.JournalFolder(), ignored);
             it != fs::directory_iterator(); it.increment(ignored))
            ++count;
        return count;
    }

    bool AnyNamed(const std::string& folder, const std::string& part) {
        std::error_code ignored;
        for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator();
             it.increment(ignored))
            if (it->path().filename().string().find(part) != std::string::npos) return true;
        return false;
    }

    // t.7z holding a.txt at its root and docs/b.txt; new/a.txt to add into docs/.
    void MakeArchive() {
        fs::remove(dir + "t.7z");
        Write("src/a.txt", "old root\n");
        Write("src/docs/b.txt", "bee\n");
        Write("new/a.txt", "new content\n");
        Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"}, dir + "src");
    }

    // The steps that add new/a.txt into docs/ of the open t.7z.
    std::string AddIntoDocs() const {
        return "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; key Return; "
               "waitfor ListViewBrowser[0]=docs/; click po_addtoarchive; file " +
               dir + "new/a.txt; click pmAddFile; click ButtonArchiveOK";
    }

    // t.7z as MakeArchive makes it, with c.txt at its root too: a.txt, c.txt, docs/b.txt.
    void MakeArchiveWithC() {
        Write("src/c.txt", "sea\n");
        MakeArchive();
        Tool({"7zz", "a", "-bd", dir + "t.7z", "c.txt"}, dir + "src");
    }

    // The steps that delete c.txt from the open t.7z made by MakeArchiveWithC.
    static std::string DeleteC() {
        return "waitfor ListViewBrowser[2]=c.txt; click ListViewBrowser[2]; click po_delete; "
               "click byes";
    }

    // The deletion of c.txt from t.7z, its 7-Zip killed at the call named (see
    // ProgramWithKilledSevenZip), the program with it.
    void DeleteKilledWithProgramAt(const std::string& program, const std::string& call) {
        MakeArchiveWithC();
        std::ofstream(dir + "kill-d") << call;
        std::ofstream(dir + "kill-program") << "";
        Launch({dir + "t.7z"}, DeleteC(), program);
        AwaitKilledProgram();
        fs::remove(dir + "kill-program");
    }

    // A program folder of the test's own whose 7-Zip is 7-Zip itself, held for good at the
    // command a marker file names ("hold-rn": before the rename, "hold-after-rn": once it is
    // done), so that the test kills the program at that exact step.
    std::string ProgramWithHeldSevenZip() {
        return ProgramWithSevenZipScript(
            "if [ -e \"$w/hold-$1\" ]; then : > \"$w/held\"; exec tail -f /dev/null; fi\n"
            "if [ -e \"$w/hold-after-$1\" ]; then\n"
            "  7zz \"$@\" || exit\n"
            "  : > \"$w/held\"; exec tail -f /dev/null\n"
            "fi\n"
            "exec 7zz \"$@\"\n");
    }

    // A program folder of the test's own whose 7-Zip is a script (w: the test's folder).
    std::string ProgramWithSevenZipScript(const std::string& body) {
        const std::string program = app_test::CopyProgramFolder(user.root());
        const std::string tool = program + "res/bin/7z/7z";
        fs::remove(tool);
        testing_support::WriteFakeProgram(tool, "w='" + dir + "'\n" + body);
        return program + "tessaro";
    }

    // A program folder of the test's own whose 7-Zip is 7-Zip itself, killed by the system at the
    // call a marker file names ("kill-<command word>" holding "rename" or "unlink"). 7-Zip has then
    // written the new archive whole beside the old one and is about to delete the old one
    // ("unlink"), or has deleted it and is about to give the new one its name ("rename"). The
    // marker goes at its first use; with "kill-program" there too, the program goes with it.
    std::string ProgramWithKilledSevenZip() {
        return ProgramWithSevenZipScript(
            "if [ -e \"$w/kill-$1\" ]; then\n"
            "  call=$(cat \"$w/kill-$1\"); rm -f \"$w/kill-$1\"\n"
            "  strace -f -o /dev/null -e inject=\"$call\":signal=KILL 7zz \"$@\"\n"
            "  code=$?\n"
            "  if [ -e \"$w/kill-program\" ]; then kill -9 \"$PPID\"; fi\n"
            "  exit $code\n"
            "fi\n"
            "exec 7zz \"$@\"\n");
    }

    // The program started by Launch, once it has ended (killed from inside), and what is left of
    // its session.
    void AwaitKilledProgram() {
        ASSERT_TRUE(testing_support::WaitUntil([&] { return !child->Running(); },
                                               std::chrono::seconds(120)));
        KillSession();
    }

    // Waits until the program started by Launch has written text on standard error.
    bool ErrorsShow(const std::string& text) {
        return ErrorsWhileRunning([&text](const std::string& errors) {
                   return errors.find(text) != std::string::npos;
               }).find(text) != std::string::npos;
    }

    // The archive's entry paths, in order.
    std::vector<std::string> Paths(const std::string& archive) {
        std::vector<std::string> paths;
        for (const std::string& line : Listing(archive))
            if (line.rfind("Path = ", 0) == 0) paths.push_back(line.substr(7));
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // The files 7-Zip may write t.7z through, beside it.
    std::vector<std::string> TemporariesOfT() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("t.7z.tmp", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Starts the program, waits until its 7-Zip is held at the marked step, and kills it there.
    void KillWhenHeld(const std::vector<std::string>& arguments, const std::string& steps,
                      const std::string& program, const std::string& hold) {
        std::ofstream(dir + hold) << "";
        Launch(arguments, steps, program);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                               std::chrono::seconds(120)));
        KillSession();
        fs::remove(dir + hold);
        fs::remove(dir + "held");
    }

    // The text of one entry, as 7-Zip extracts it.
    std::string EntryText(const std::string& archive, const std::string& entry) {
        return Tool({"7zz", "e", "-so", "-spd", archive, entry}, dir);
    }

    static size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
        return size_t(std::count(lines.begin(), lines.end(), line));
    }

    // A record as a run killed on the given machine leaves it: nobody holds its lock. run: the
    // 8 hex digits that name the run (its tools' lock), else a run no tool ever held.
    std::string WriteRecord(const std::string& machine, const std::string& kind,
                            const std::vector<std::string>& fields, const std::string& run = "") {
        char random[17];
        if (run.empty())
            std::snprintf(random, sizeof random, "%016x", ++records);
        else
            std::snprintf(random, sizeof random, "%.8s%08x", run.c_str(), ++records);
        fs::create_directories(user.JournalFolder());
        const std::string path = user.JournalFolder() + "run-" + machine + "-" + random;
        std::ofstream out(path);
        out << kind << "\n";
        for (const std::string& field : fields)
            out << field << "\n";
        return path;
    }

    // This machine's id as records carry it.
    static std::string ThisMachine() {
        std::ifstream in("/etc/machine-id");
        std::string line, id;
        std::getline(in, line);
        for (char c : line)
            if (std::isalnum(static_cast<unsigned char>(c))) id += c;
        return id;
    }

    // What a process writes down and then is killed: its records stay as the kill left them.
    void KilledAfter(const std::function<void()>& work) {
        const std::string ready = dir + "recorded";
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            work();
            std::ofstream(ready) << "";
            for (;;)
                ::pause();
        }
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(ready); }));
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        ::waitpid(writer, nullptr, 0);
        fs::remove(ready);
    }

    app_test::ScratchUser user;
    std::string dir;
    std::unique_ptr<platform::ChildProcess> child;
    pid_t session = 0;
    std::vector<pid_t> sessions; // of every launch
    unsigned records = 0;
};

} // namespace

// Adding a.txt into the folder docs of an open archive that has its own a.txt at the root:
// killed while 7-Zip writes, between the moves into the staging folder and back.
TEST_F(KilledRuns, AnUpdateOfTheOpenArchiveKilledMidwayIsUndoneAtTheNextStart) {
    Write("src/a.txt", "old root\n");
    Write("src/docs/b.txt", "bee\n");
    Write("new/a.txt", testing_support::RandomBytes(48 << 20, 7));
    Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"}, dir + "src");
    const std::vector<std::string> original = Listing(dir + "t.7z");

    Launch({dir + "t.7z"}, "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; key Return; "
                           "waitfor ListViewBrowser[0]=docs/; click po_addtoarchive; file " +
                               dir + "new/a.txt; click pmAddFile; click ButtonArchiveOK");
    // The add writes megabytes; the moves inside the small archive before it write a few bytes.
    ASSERT_TRUE(WaitUntilGrown(dir + "t.7z.tmp"));
    KillSession();
    // What the kill left: the root a.txt inside the staging folder, 7-Zip's temporary beside.
    bool staged = false;
    for (const std::string& line : Listing(dir + "t.7z"))
        staged = staged || line.find(".qtmpdir/a.txt") != std::string::npos;
    EXPECT_TRUE(staged);
    // The update's record and 7-Zip's, the lock the run's tools held, and the second name that
    // keeps the archive as it was until the change is read back.
    EXPECT_EQ(JournalRecords(), 4u);
    EmptyRuntimeFolder();

    ExpectNextStartTells("An update of " + dir + "t.7z");
    EXPECT_EQ(Listing(dir + "t.7z"), original);
    EXPECT_FALSE(fs::exists(dir + "t.7z.tmp"));
}

// An extraction killed while 7-Zip writes into the hidden staging folder: the next start removes
// the partly extracted files and says so.
TEST_F(KilledRuns, AnExtractionKilledMidwayLeavesNoStagingFolderAfterTheNextStart) {
    Write("src/big.bin", testing_support::RandomBytes(16 << 20, 11));
    // PPMd unpacks slowly: the run is still writing when the session is killed, even on a fast
    // disk (a stored entry could be out and moved before the kill).
    Tool({"7zz", "a", "-bd", "-m0=PPMd", "-mx1", dir + "big.7z", "big.bin"}, dir + "src");
    fs::create_directories(dir + "OUT");

    Launch({"-ext2here", "-o", dir + "OUT", dir + "big.7z"}, "");
    ASSERT_TRUE(testing_support::WaitUntil([&] { return AnyNamed(dir + "OUT", ".qetmp"); },
                                           std::chrono::seconds(120)));
    KillSession();
    EXPECT_TRUE(AnyNamed(dir + "OUT", ".qetmp"));
    EmptyRuntimeFolder();

    ExpectNextStartTells("An extraction into " + dir + "OUT");
    EXPECT_TRUE(fs::is_empty(dir + "OUT"));
}

// 7-Zip killed alone while it writes a new archive through "<archive>.tmp", by a one-shot add and
// by a conversion: the program removes what it wrote, and says on standard error that the run
// failed; a conversion's extraction folder goes as after any failed job.
TEST_F(KilledRuns, WhatAKilledSevenZipWroteIsRemovedAndTheFailureTold) {
    Write("src/big.bin", testing_support::RandomBytes(48 << 20, 5));
    Tool({"7zz", "a", "-bd", "-tzip", "-mx0", dir + "conv.zip", "big.bin"}, dir + "src");
    fs::rename(dir + "src/big.bin", dir + "b.bin");
    struct Case {
        std::vector<std::string> arguments;
        std::string archive;
    };
    for (const Case& item : {Case{{"-add27z", dir + "b.bin"}, dir + "b.7z"},
                             Case{{"-add2convimm", dir + "conv.zip"}, dir + "conv.7z"}}) {
        SCOPED_TRACE(item.arguments[0]);
        Launch(item.arguments, "");
        const std::string writing = SevenZipWritingGrown();
        ASSERT_NE(writing, "");
        KillSevenZip();
        int code = 0;
        const std::string errors = ErrorsAtEnd(code);
        EXPECT_NE(code, 0);
        EXPECT_NE(errors.find("tessaro: "), std::string::npos) << errors;
        EXPECT_NE(errors.find("137"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(writing));
        EXPECT_FALSE(AnyNamed(dir, ".tsr"));
        EXPECT_FALSE(fs::exists(item.archive));
        EXPECT_FALSE(fs::exists(dir + "conv"));
        EXPECT_TRUE(fs::exists(dir + "b.bin"));
        EXPECT_TRUE(fs::exists(dir + "conv.zip"));
        EXPECT_EQ(JournalRecords(), 0u);
    }
}

// zpaq writes an archive in place as it goes: a new one is made under a temporary name and takes
// its name only when zpaq succeeded. zpaq killed alone leaves nothing (the program removes what
// it wrote and says the run failed); the whole session killed leaves no archive under the new
// name, and the next start removes the temporary without a word.
TEST_F(KilledRuns, AKilledZpaqLeavesNoCutArchiveUnderTheNewName) {
    Write("b.bin", testing_support::RandomBytes(48 << 20, 13));
    const auto zpaqFiles = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".zpaq") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    };
    // zpaq has opened the archive it writes, under whatever name (it makes it at its start and
    // writes the compressed blocks near its end).
    const auto opened = [&] {
        return testing_support::WaitUntil([&] { return !zpaqFiles().empty(); },
                                          std::chrono::seconds(120));
    };
    for (const bool wholeSession : {false, true}) {
        SCOPED_TRACE(wholeSession ? "the session killed" : "zpaq killed");
        Launch({"-add2zpaq", dir + "b.bin"}, "");
        const pid_t zpaq = ToolRunning("zpaq");
        ASSERT_GT(zpaq, 0);
        ASSERT_TRUE(opened());
        if (wholeSession) {
            KillSession();
            EXPECT_FALSE(fs::exists(dir + "b.zpaq"));
            EXPECT_EQ(zpaqFiles().size(), 1u); // the temporary, until the next start
            EmptyRuntimeFolder();
            const app_test::ProgramEnd next = NextStart("close");
            EXPECT_EQ(next.code, 0) << next.errors;
            EXPECT_EQ(next.errors.find("dialog:"), std::string::npos) << next.errors;
        } else {
            ASSERT_EQ(::kill(zpaq, SIGKILL), 0);
            int code = 0;
            const std::string errors = ErrorsAtEnd(code);
            EXPECT_NE(code, 0) << errors;
            EXPECT_NE(errors.find("tessaro: "), std::string::npos) << errors;
        }
        EXPECT_TRUE(zpaqFiles().empty()) << zpaqFiles().front();
        EXPECT_TRUE(fs::exists(dir + "b.bin"));
        EXPECT_EQ(JournalRecords(), 0u);
    }
}

// "TAR before" of GZip killed with the program once 7-Zip has written the TAR, just before it
// gives the TAR its name: what 7-Zip wrote lies in the run's own folder, never among the user's
// files, and the next start removes it without a word.
TEST_F(KilledRuns, AKilledTarStageLeavesNothingAmongTheUsersFiles) {
    Write("new/a.txt", "alpha\n");
    std::ofstream(dir + "kill-a") << "rename";
    std::ofstream(dir + "kill-program") << "";
    Launch({"-add2gzip", dir + "new"}, "", ProgramWithKilledSevenZip());
    AwaitKilledProgram();
    fs::remove(dir + "kill-program");
    EXPECT_FALSE(fs::exists(dir + "kill-a")); // the TAR stage's 7-Zip was the one killed
    EXPECT_FALSE(fs::exists(dir + "new.tar.tmp"));

    const app_test::ProgramEnd next = NextStart("close");
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_EQ(next.errors.find("dialog:"), std::string::npos) << next.errors;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"new"});
    EXPECT_EQ(JournalRecords(), 0u);
}

// An archive split into volumes on the archive page, killed before the program has tested the
// set: nothing ever stands under the archive's names. The whole session killed while 7-Zip writes
// its volumes (the first and the current one unfinished, under 7-Zip's ".tmp" ending): the next
// start removes them all without a word. 7-Zip killed alone once it has written the set: the
// program removes it and says the run failed.
TEST_F(KilledRuns, AKilledCreationOfVolumesLeavesNoneUnderTheArchivesName) {
    const auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir + "in"))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> arguments = {"-add2archive", dir + "in/a.bin"};
    {
        SCOPED_TRACE("the session killed");
        Write("in/a.bin", testing_support::RandomBytes(24 << 20, 17));
        Launch(arguments, "set cbType=0; set cbSplit=1; set SpinEditSplit=1; "
                          "set ComboBoxSplit=2; click ButtonArchiveOK");
        // 7-Zip is at its third volume of 24, the first still open.
        ASSERT_TRUE(testing_support::WaitUntil([&] { return AnyNamed(dir + "in", ".003"); },
                                               std::chrono::seconds(120)));
        KillSession();
        const std::vector<std::string> left = names();
        size_t unfinished = 0;
        for (const std::string& name : left) {
            // The writer lock the killed run held beside the archive is no archive's name.
            if (name == "a.bin" || platform::IsWriterLockName(name)) continue;
            EXPECT_EQ(name.rfind(".tsr", 0), 0u) << name;
            unfinished += name.ends_with(".tmp") ? 1 : 0;
        }
        EXPECT_GT(left.size(), 3u) << testing::PrintToString(left);
        EXPECT_GT(unfinished, 0u) << testing::PrintToString(left);
        EmptyRuntimeFolder();
        const platform::ProcessOutcome next = app_test::RunProgramWith("close");
        EXPECT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(next.output.find("dialog:"), std::string::npos) << next.output;
        EXPECT_EQ(names(), std::vector<std::string>{"a.bin"});
        EXPECT_EQ(JournalRecords(), 0u);
    }
    {
        SCOPED_TRACE("7-Zip killed");
        Write("in/a.bin", testing_support::RandomBytes(900000, 17));
        std::ofstream(dir + "hold-after-a") << "";
        const std::string dump = dir + "dump.txt";
        Launch(arguments,
               "set cbType=0; set cbSplit=1; set SpinEditSplit=300; set ComboBoxSplit=1; "
               "click ButtonArchiveOK; waitfor FormGwrap/ButtonOK; dump " +
                   dump + "; click FormGwrap/ButtonOK",
               ProgramWithHeldSevenZip());
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                               std::chrono::seconds(120)));
        const pid_t held = ToolRunning("tail");
        ASSERT_GT(held, 0);
        ASSERT_EQ(::kill(held, SIGKILL), 0);
        int code = 0;
        const std::string errors = ErrorsAtEnd(code);
        EXPECT_NE(code, 0) << errors;
        const std::vector<std::string> end =
            app_test::DumpLine(app_test::ReadText(dump), "FormGwrap/l6");
        ASSERT_GT(end.size(), 8u) << errors;
        EXPECT_NE(end[8].find(dir + "in/a.7z.001 was not made: "), std::string::npos) << end[8];
        EXPECT_EQ(names(), std::vector<std::string>{"a.bin"});
        EXPECT_EQ(JournalRecords(), 0u);
    }
}

// A run killed while the volumes of a whole set took their names one after the other: the next
// start removes those already named, which are still the run's files, with the ones under the
// temporary base, and says so; a file the user put under a recorded name since stays.
TEST_F(KilledRuns, AStartRemovesVolumesKilledWhileTheyTookTheirNames) {
    Write("in/.tsrabcdefghij.7z.002", "second");
    Write("in/.tsrabcdefghij.7z.003.tmp", "third, unfinished");
    Write("in/made.7z.001", "first");
    Write("in/made.7z.002", "the user's");
    const std::string in = dir + "in/";
    const auto written = [](const std::string& path) {
        return std::vector<std::string>{platform::IdentityText(platform::IdentityOf(path)),
                                        std::to_string(platform::ModifiedNsOf(path))};
    };
    std::vector<std::string> fields = {in + ".tsrabcdefghij.7z", in + "made.7z", "001"};
    for (const std::string& field : written(in + "made.7z.001"))
        fields.push_back(field);
    fields.push_back("002");
    for (const std::string& field : written(in + ".tsrabcdefghij.7z.002"))
        fields.push_back(field);
    WriteRecord(ThisMachine(), platform::kTemporaryVolumesRecord, fields);

    ExpectNextStartTells("A creation of " + in +
                         "made.7z.001 was interrupted while its volumes took their names; the "
                         "volumes it had named were removed.");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(in))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"made.7z.002"});
    EXPECT_EQ(app_test::ReadText(in + "made.7z.002"), "the user's");
}

// A start looks for the volumes a killed run left by the names of the folder they lie in: the
// other files there, however many, are not looked at one by one.
TEST_F(KilledRuns, AStartLooksForLeftVolumesByNameOnly) {
    const std::string in = dir + "in/";
    for (int i = 0; i < 2000; ++i)
        Write("in/beside-" + std::to_string(i) + ".txt", "");
    Write("in/.tsrabcdefghij.7z.001", "first");
    Write("in/.tsrabcdefghij.7z.002.tmp", "second, unfinished");
    WriteRecord(ThisMachine(), platform::kTemporaryVolumesRecord, {in + ".tsrabcdefghij.7z"});

    const std::string trace = dir + "trace";
    Launch({"-f", "-qq", "-s", "4096", "-e", "trace=%stat,%lstat,%fstat", "-o", trace,
            app_test::BuildProgramFolder() + "tessaro"},
           "close", "/usr/bin/strace");
    int code = 0;
    const std::string errors = ErrorsAtEnd(code);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(JournalRecords(), 0u);
    EXPECT_FALSE(AnyNamed(in, ".tsr"));
    const std::string calls = app_test::ReadText(trace);
    EXPECT_NE(calls.find(".tsrabcdefghij.7z.001"), std::string::npos);
    EXPECT_EQ(calls.find("beside-"), std::string::npos);
}

// An extraction into a folder that holds a mount point: the mover copies what goes there across
// file systems. The program killed with its session once a copy is whole, just before it takes
// its name: the next start removes the copy (the output then holds nothing of it), as it removes
// the staging folder.
TEST_F(KilledRuns, ACopyAcrossFileSystemsKilledBeforeItsNameIsRemovedAtTheNextStart) {
    Write("src/m/big.bin", testing_support::RandomBytes(8 << 20, 21));
    Tool({"7zz", "a", "-bd", "-mx0", dir + "big.7z", "m"}, dir + "src");
    const testing_support::SmallTmpfs mounted("64m", dir + "out/m");
    if (!mounted.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();

    Launch({"-ext2to", dir + "big.7z"}, "file " + dir + "out",
           app_test::BuildProgramFolder() + "tessaro",
           {{"LD_PRELOAD", HOLD_BEFORE_STEP}, {"HOLD_IN", dir}, {"HOLD_RENAME_TO", "big.bin"}});
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                           std::chrono::seconds(120)));
    KillSession();
    EXPECT_FALSE(fs::exists(dir + "out/m/big.bin"));
    EXPECT_FALSE(fs::is_empty(dir + "out/m")); // the whole copy, under a name of the run's

    ExpectNextStartTells("An extraction into " + dir + "out/ was interrupted before its end");
    EXPECT_TRUE(fs::is_empty(dir + "out/m"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir + "out"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"m"});
}

// Adding to a zpaq archive that exists appends to it as zpaq does: killed midway, the user's
// archive stays, with what it held.
TEST_F(KilledRuns, AKilledZpaqUpdateKeepsTheUsersArchive) {
    Write("first.txt", "first\n");
    Tool({"zpaq", "a", "b.zpaq", "first.txt"}, dir);
    Write("b.bin", testing_support::RandomBytes(48 << 20, 17));
    Launch({"-ext2open", dir + "b.zpaq"},
           "waitfor ListViewBrowser[0]; click po_addtoarchive; file " + dir +
               "b.bin; click pmAddFile; click ButtonArchiveOK");
    ASSERT_GT(ToolRunning("zpaq"), 0);
    KillSession();
    ASSERT_TRUE(fs::exists(dir + "b.zpaq"));
    EXPECT_NE(Tool({"zpaq", "l", "b.zpaq"}, dir).find("first.txt"), std::string::npos);
}

// A conversion killed with its session while it compresses what it extracted: the next start
// removes the extraction folder beside the archive, and says so.
TEST_F(KilledRuns, AConversionKilledMidwayLeavesNoExtractionFolderAfterTheNextStart) {
    Write("src/big.bin", testing_support::RandomBytes(48 << 20, 9));
    Tool({"7zz", "a", "-bd", "-tzip", "-mx0", dir + "conv.zip", "big.bin"}, dir + "src");
    const std::vector<std::string> original = Listing(dir + "conv.zip");

    Launch({"-add2convimm", dir + "conv.zip"}, "");
    const std::string writing = SevenZipWritingGrown();
    ASSERT_NE(writing, "");
    KillSession();
    EXPECT_TRUE(fs::exists(dir + "conv/conv/big.bin"));
    EmptyRuntimeFolder();

    ExpectNextStartTells("A conversion of " + dir + "conv.zip");
    EXPECT_FALSE(fs::exists(dir + "conv"));
    EXPECT_FALSE(fs::exists(writing));
    EXPECT_FALSE(AnyNamed(dir, ".tsr"));
    EXPECT_FALSE(fs::exists(dir + "conv.7z"));
    EXPECT_EQ(Listing(dir + "conv.zip"), original);
}

// A conversion killed while it compresses, and a file it extracted edited in place since, to the
// same length: the next start removes what the run extracted and keeps the edited file, naming
// it. What the run wrote is told by the listing's CRC (ZIP), or where the listing gives none, by
// its modification time (TAR).
TEST_F(KilledRuns, AStartAfterAKilledConversionKeepsAFileEditedSinceAndNamesIt) {
    Write("src/big.bin", testing_support::RandomBytes(48 << 20, 19));
    Write("src/note.txt", "original note\n");
    fs::last_write_time(dir + "src/note.txt",
                        fs::last_write_time(dir + "src/note.txt") - std::chrono::hours(24 * 400));
    for (const std::string type : {"zip", "tar"}) {
        SCOPED_TRACE(type);
        const std::string archive = dir + "conv." + type;
        // Stored: 7-Zip extracts it in a moment and takes long to compress it again.
        Tool({"7zz", "a", "-bd", "-t" + type, type == "zip" ? "-mx0" : "-bb0", archive, "big.bin",
              "note.txt"},
             dir + "src");
        Launch({"-add2convimm", archive}, "");
        const std::string writing = SevenZipWritingGrown();
        ASSERT_NE(writing, "");
        KillSession();
        const std::string note = dir + "conv/conv/note.txt";
        ASSERT_TRUE(fs::exists(note));
        {
            std::fstream edit(note, std::ios::in | std::ios::out | std::ios::binary);
            edit << "an edited one\n";
        }
        EmptyRuntimeFolder();

        const app_test::ProgramEnd next = NextStart("waitfor FormDlg/bok; click bok; close");
        EXPECT_EQ(next.code, 0) << next.errors;
        EXPECT_NE(next.errors.find("dialog: Warning: A conversion of " + archive),
                  std::string::npos)
            << next.errors;
        EXPECT_NE(next.errors.find("conv/note.txt"), std::string::npos) << next.errors;
        EXPECT_FALSE(fs::exists(dir + "conv/conv/big.bin"));
        std::ifstream kept(note);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an edited one\n");
        EXPECT_EQ(JournalRecords(), 0u);
        EXPECT_FALSE(fs::exists(writing));
        EXPECT_FALSE(AnyNamed(dir, ".tsr"));
        fs::remove_all(dir + "conv");
        fs::remove(archive);
    }
}

// A temporary file of a killed run's atomic write (conf.txt.XXXXXX), recorded by a process
// killed before it could finish: the next start removes it, without a word.
TEST_F(KilledRuns, ATemporaryOfAKilledWriteIsRemovedAtTheNextStart) {
    const std::string temporary = user.ConfFolder() + "conf.txt.Zq81xW";
    KilledAfter([&] {
        new platform::JournalEntry(platform::kTemporaryFileRecord, {temporary});
        std::ofstream(temporary) << "[half";
    });
    ASSERT_TRUE(fs::exists(temporary));

    const app_test::ProgramEnd next = NextStart("close");
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_EQ(next.errors.find("dialog:"), std::string::npos) << next.errors;
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(JournalRecords(), 0u);
}

// The way back of an update into a folder of the open archive cannot be recorded (the state
// folder is on a full disk): no entry is moved aside, and the user is told why.
TEST_F(KilledRuns, AnUpdateWhoseWayBackCannotBeRecordedIsRefusedWithTheReason) {
    testing_support::SmallTmpfs disk("2m");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    ::setenv("XDG_STATE_HOME", (disk.path() + "state").c_str(), 1);
    for (const char* folder : {"state", "state/tessaro", "state/tessaro/journal"}) {
        fs::create_directories(disk.path() + folder);
        ::chmod((disk.path() + folder).c_str(), 0700);
    }
    MakeArchive();
    const std::vector<std::string> original = Listing(dir + "t.7z");
    disk.FillLeaving(0);

    const app_test::ProgramEnd run =
        NextStart(AddIntoDocs() + "; waitfor FormDlg/bok; click bok; close", {dir + "t.7z"});
    EXPECT_NE(run.errors.find("cannot record the update: No space left on device"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(Listing(dir + "t.7z"), original);
    EXPECT_FALSE(fs::exists(dir + "t.7z.tmp"));
}

// The journal folder open to others (a copy or a wide umask made it so) is closed, and the
// record of an update killed while 7-Zip adds lives there, past the runtime folder a reboot
// empties: the next start puts the root entry back.
TEST_F(KilledRuns, AnUpdateKilledWithAWideJournalFolderIsPutBackAfterAReboot) {
    MakeArchive();
    const std::vector<std::string> original = Listing(dir + "t.7z");
    fs::create_directories(user.JournalFolder());
    ::chmod(user.JournalFolder().c_str(), 0755);
    const std::string program = ProgramWithHeldSevenZip();

    KillWhenHeld({dir + "t.7z"}, AddIntoDocs(), program, "hold-a");
    struct stat info {};
    ASSERT_EQ(::stat(user.JournalFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EmptyRuntimeFolder();

    ExpectNextStartTells("An update of " + dir +
                         "t.7z was interrupted before its end; the entries moved aside were put "
                         "back.");
    EXPECT_EQ(Listing(dir + "t.7z"), original);
}

// An update killed while 7-Zip adds; the next start puts the root a.txt back and is itself killed
// at that rename; the start after it goes on from the recorded step. Done or not, the rename is
// never taken for the run's own a.txt (which would go into docs/), and an archive the user has
// changed since is not rewritten.
TEST_F(KilledRuns, AnInterruptedPutBackGoesOnFromItsLastRecordedStep) {
    const std::string program = ProgramWithHeldSevenZip();
    struct Case {
        const char* name;
        const char* firstHold; // where the update is killed
        const char* hold;      // where the second start is killed
        bool userAddsMeanwhile;
        const char* told;
    };
    const Case cases[] = {
        {"killed once the rename is done", "hold-a", "hold-after-rn", false,
         "the entries moved aside were put back."},
        {"killed before the rename, a.txt added by the user meanwhile", "hold-a", "hold-rn", true,
         "the archive was changed since, so it was not rewritten"},
        {"the add done, killed before placing it, a.txt added by the user meanwhile",
         "hold-after-a", "hold-rn", true, "the archive was changed since, so it was not rewritten"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        MakeArchive();
        const std::vector<std::string> original = Listing(dir + "t.7z");
        KillWhenHeld({dir + "t.7z"}, AddIntoDocs(), program, item.firstHold);
        KillWhenHeld({}, "close", program, item.hold);
        if (item.userAddsMeanwhile) {
            Write("user/a.txt", "the user's own\n");
            Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt"}, dir + "user");
        }

        ExpectNextStartTells("An update of " + dir + "t.7z was interrupted before its end; " +
                             item.told);
        const std::vector<std::string> listed = Listing(dir + "t.7z");
        EXPECT_EQ(CountOf(listed, "Path = docs/a.txt"), 0u);
        EXPECT_EQ(CountOf(listed, "Path = a.txt"), 1u);
        if (item.userAddsMeanwhile)
            EXPECT_EQ(EntryText(dir + "t.7z", "a.txt"), "the user's own\n");
        else
            EXPECT_EQ(listed, original);
    }
}

// The records of killed runs name what those runs made; a start removes that and nothing else:
// files the user put into a conversion's folder since, a plain folder or one deeper than the
// recorded output, a file that took the name of 7-Zip's temporary. Records of another machine
// (a home shared between two) and of another user are left alone.
TEST_F(KilledRuns, AStartPutsRightOnlyWhatItsOwnKilledRunsMade) {
    Write("src/big.bin", testing_support::RandomBytes(64 << 10, 3));
    Write("src/sub/c.txt", "sea\n");
    Tool({"7zz", "a", "-bd", "-tzip", dir + "conv.zip", "big.bin", "sub"}, dir + "src");
    // The job extracts into a folder named after the archive, below its own.
    Tool({"7zz", "x", "-bd", "-o" + dir + "conv/conv", dir + "conv.zip"}, dir);
    KilledAfter([&] {
        auto* record = new create::ConversionRecord;
        create::RecordConversionFolder(*record, dir + "conv.zip", dir + "conv");
    });
    Write("conv/notes.txt", "mine\n");
    Write("conv/conv/sub/mine.txt", "mine too\n");

    const std::string machine = ThisMachine();
    Write("OUT/plain/keep.txt", "keep\n");
    WriteRecord(machine, "extraction-staging", {dir + "OUT/plain/", dir + "OUT/"});
    const std::string deeper = "OUT/deep/.qetmp0123456789abcdef/";
    Write(deeper + "x.txt", "x\n");
    WriteRecord(machine, "extraction-staging", {dir + deeper, dir + "OUT/"});

    Write("t.7z", "archive");
    Write("t.7z.tmp", "the run's");
    struct stat made {};
    ASSERT_EQ(::stat((dir + "t.7z.tmp").c_str(), &made), 0);
    // Made while the run's file still exists, so it cannot take the same inode.
    Write("t.7z.tmp.user", "the user's");
    fs::rename(dir + "t.7z.tmp.user", dir + "t.7z.tmp");
    WriteRecord(machine, "archiver-temporary",
                {dir + "t.7z.tmp", "1", std::to_string(made.st_dev), std::to_string(made.st_ino)});

    const std::string live = "OUT2/.qetmpaaaaaaaaaaaaaaaa/";
    Write(live + "part.bin", "p");
    const std::string otherMachine = machine == "0123456789abcdef0123456789abcdef"
                                         ? "fedcba9876543210fedcba9876543210"
                                         : "0123456789abcdef0123456789abcdef";
    const std::string otherMachines =
        WriteRecord(otherMachine, "extraction-staging", {dir + live, dir + "OUT2/"});
    const std::string othersLive = "OUT3/.qetmpbbbbbbbbbbbbbbbb/";
    Write(othersLive + "part.bin", "p");
    const std::string anotherUsers =
        WriteRecord(machine, "extraction-staging", {dir + othersLive, dir + "OUT3/"});
    ASSERT_EQ(::chown(anotherUsers.c_str(), 12345, 12345), 0);
    const std::string own = "OUT4/.qetmpcccccccccccccccc/";
    Write(own + "part.bin", "p");
    WriteRecord(machine, "extraction-staging", {dir + own, dir + "OUT4/"});

    const app_test::ProgramEnd next = NextStart("waitfor FormDlg/bok; click bok; close");
    EXPECT_EQ(next.code, 0) << next.errors;
    // What the runs made is gone.
    for (const std::string gone :
         {"conv/conv/big.bin", "conv/conv/sub/c.txt", "OUT4/.qetmpcccccccccccccccc"})
        EXPECT_FALSE(fs::exists(dir + gone)) << gone;
    // What is not theirs stays, and the user is told.
    for (const std::string& kept :
         std::vector<std::string>{"conv/notes.txt", "conv/conv/sub/mine.txt", "OUT/plain/keep.txt",
                                  deeper + "x.txt", live + "part.bin", othersLive + "part.bin"})
        EXPECT_TRUE(fs::exists(dir + kept)) << kept;
    std::ifstream temporary(dir + "t.7z.tmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(temporary), {}), "the user's");
    for (const std::string& named :
         std::vector<std::string>{"notes.txt", "OUT/plain/", deeper, "t.7z.tmp"})
        EXPECT_NE(next.errors.find(named), std::string::npos) << named << "\n" << next.errors;
    EXPECT_TRUE(fs::exists(otherMachines));
    EXPECT_TRUE(fs::exists(anotherUsers));
}

// 7-Zip killed between deleting the archive it rewrites and giving the new one its name, on each
// road that rewrites the open archive: a deletion, a rename over another entry (a delete and a
// rename, two runs), an add into a folder (moving aside, adding, placing, moving back). Killed
// alone, the program gives the new archive the name at once and goes on; killed with the
// program, the next start does, then puts back what the road had moved aside. Either way the
// archive is whole under its name, holds what the road meant, and nothing is left beside it.
TEST_F(KilledRuns, SevenZipKilledAtItsRenameLeavesTheArchiveWholeUnderItsName) {
    const std::string program = ProgramWithKilledSevenZip();
    const std::string deleteC = DeleteC();
    const std::string renameAOverC =
        "waitfor ListViewBrowser[2]=c.txt; click ListViewBrowser[1]; click po_rename; "
        "waitfor FormInput/Editinputquery; set Editinputquery=c.txt; click ButtonPanelInputOK; "
        "click byes";
    const std::vector<std::string> original = {"a.txt", "c.txt", "docs", "docs/b.txt"};
    struct Case {
        const char* name;
        std::string steps;
        const char* killed; // the command word of the run killed at its rename
        bool withProgram;
        std::vector<std::string> paths;
        std::string cText; // c.txt's text, where it is there
    };
    const Case cases[] = {
        {"delete, 7-Zip alone", deleteC, "d", false, {"a.txt", "docs", "docs/b.txt"}, ""},
        {"delete, with the program", deleteC, "d", true, {"a.txt", "docs", "docs/b.txt"}, ""},
        {"rename over an entry, 7-Zip alone",
         renameAOverC,
         "rn",
         false,
         {"c.txt", "docs", "docs/b.txt"},
         "old root\n"},
        {"rename over an entry, with the program",
         renameAOverC,
         "rn",
         true,
         {"c.txt", "docs", "docs/b.txt"},
         "old root\n"},
        {"add into a folder, 7-Zip alone",
         AddIntoDocs(),
         "a",
         false,
         {"a.txt", "c.txt", "docs", "docs/a.txt", "docs/b.txt"},
         "sea\n"},
        {"add into a folder, with the program",
         AddIntoDocs(),
         "a",
         true,
         {"a.txt", "c.txt", "docs", "docs/a.txt", "docs/b.txt"},
         "sea\n"},
        {"add into a folder, killed moving aside, with the program", AddIntoDocs(), "rn", true,
         original, "sea\n"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        MakeArchiveWithC();
        ASSERT_EQ(Paths(dir + "t.7z"), original);
        std::ofstream(dir + "kill-" + item.killed) << "rename";
        if (item.withProgram) std::ofstream(dir + "kill-program") << "";
        if (item.withProgram) {
            Launch({dir + "t.7z"}, item.steps, program);
            AwaitKilledProgram();
            ASSERT_FALSE(fs::exists(dir + "t.7z")); // what the kill left
            EmptyRuntimeFolder();
            ExpectNextStartTells("A run of 7-Zip on " + dir +
                                 "t.7z was interrupted before its end; it was replacing the "
                                 "archive with the one it had written, which is whole");
        } else {
            // The task window of an add stays open on the failure it saw.
            const std::string taskWindow =
                std::string(item.killed) == "a"
                    ? "; waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK"
                    : "";
            Launch({dir + "t.7z"},
                   item.steps + taskWindow +
                       "; waitfor FormDlg/bok; click FormDlg/bok; waitfor PanelOpen; close",
                   program);
            int code = 0;
            const std::string errors = ErrorsAtEnd(code);
            EXPECT_EQ(code, 0) << errors;
            EXPECT_NE(errors.find("dialog: Warning: 7-Zip was stopped while it put the new " + dir +
                                  "t.7z in place of the old one; the new one is whole"),
                      std::string::npos)
                << errors;
            EXPECT_EQ(JournalRecords(), 0u);
        }
        EXPECT_FALSE(fs::exists(dir + "kill-" + std::string(item.killed)));
        fs::remove(dir + "kill-program");
        ASSERT_TRUE(fs::exists(dir + "t.7z"));
        EXPECT_EQ(Paths(dir + "t.7z"), item.paths);
        Tool({"7zz", "t", dir + "t.7z"}, dir); // whole
        if (!item.cText.empty()) {
            EXPECT_EQ(EntryText(dir + "t.7z", "c.txt"), item.cText);
        }
        if (CountOf(item.paths, "docs/a.txt") != 0) {
            EXPECT_EQ(EntryText(dir + "t.7z", "docs/a.txt"), "new content\n");
            EXPECT_EQ(EntryText(dir + "t.7z", "a.txt"), "old root\n");
        }
        EXPECT_TRUE(TemporariesOfT().empty()) << TemporariesOfT().front();
    }
}

// A deletion inside the open archive killed with the program once 7-Zip had written the new
// archive, before it deleted the old one, while a file of the user's holds the name t.7z.tmp
// (7-Zip then writes t.7z.tmp1): the next start removes what the run wrote, without a word, and
// leaves the archive and the user's file as they were.
TEST_F(KilledRuns, AStartRemovesTheTemporaryOfADeletionKilledBeforeItReplacedTheArchive) {
    const std::string program = ProgramWithKilledSevenZip();
    Write("t.7z.tmp", "the user's");
    DeleteKilledWithProgramAt(program, "unlink");
    const std::vector<std::string> original = {"a.txt", "c.txt", "docs", "docs/b.txt"};
    ASSERT_TRUE(fs::exists(dir + "t.7z.tmp1")); // the new archive the run wrote, whole
    EmptyRuntimeFolder();

    const app_test::ProgramEnd next = NextStart("close");
    EXPECT_EQ(next.code, 0) << next.errors;
    EXPECT_EQ(next.errors.find("dialog:"), std::string::npos) << next.errors;
    EXPECT_FALSE(fs::exists(dir + "t.7z.tmp1"));
    std::ifstream users(dir + "t.7z.tmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(users), {}), "the user's");
    EXPECT_EQ(Paths(dir + "t.7z"), original);
    EXPECT_EQ(JournalRecords(), 0u);
}

// A start that puts right what a killed run left tells the user so; killed itself while its
// message shows, it leaves the words to the next start, which tells them again.
TEST_F(KilledRuns, AStartKilledWhileItsMessageShowsLeavesItToTheNextStart) {
    DeleteKilledWithProgramAt(ProgramWithKilledSevenZip(), "rename");
    ASSERT_FALSE(fs::exists(dir + "t.7z"));

    const std::string told = "A run of 7-Zip on " + dir + "t.7z was interrupted before its end";
    Launch({}, "waitfor file " + dir + "never");
    ASSERT_TRUE(ErrorsShow("dialog: Warning: " + told));
    KillSession();
    EXPECT_TRUE(fs::exists(dir + "t.7z"));

    ExpectNextStartTells(told);
    EXPECT_EQ(Paths(dir + "t.7z"), (std::vector<std::string>{"a.txt", "docs", "docs/b.txt"}));
}

// The program killed alone (SIGKILL to it only: the 7-Zip of an add runs in a process group of
// its own and lives on) while 7-Zip holds at the last step of a rewrite of the open archive, just
// before it removes the old archive to give the new one its name; a start meanwhile; then 7-Zip
// goes on. The start leaves the archive and what 7-Zip writes alone and says that the earlier run
// is still at work. Once 7-Zip has ended (its output has no reader any more: it ends at its next
// write, between removing the old archive and naming the new one), the start puts right what
// the run left: the archive is whole under its name and holds what the road meant, with
// nothing beside it and no record left.
TEST_F(KilledRuns, AStartLeavesASevenZipThatOutlivedItsProgramToFinish) {
    const std::string program = ProgramWithSevenZipScript(
        "if [ -e \"$w/hold-$1\" ]; then\n"
        "  rm -f \"$w/hold-$1\"\n"
        "  HOLD_IN=\"$w\" HOLD_ARCHIVE_REMOVAL=1 LD_PRELOAD='" HOLD_BEFORE_STEP
        "' exec 7zz \"$@\"\n"
        "fi\n"
        "exec 7zz \"$@\"\n");
    const std::string namedBack = "A run of 7-Zip on " + dir +
                                  "t.7z was interrupted before its end; it was replacing the "
                                  "archive with the one it had written, which is whole";
    struct Case {
        const char* name;
        std::string steps;
        const char* held;              // the command word of the run held
        std::vector<std::string> told; // what the start tells once 7-Zip has ended
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        // The entries moved aside for the add are put back only once 7-Zip has ended.
        {"an add into a folder",
         AddIntoDocs(),
         "a",
         {namedBack, "An update of " + dir +
                         "t.7z was interrupted before its end; the entries moved aside were put "
                         "back."},
         {"a.txt", "c.txt", "docs", "docs/a.txt", "docs/b.txt"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        MakeArchiveWithC();
        std::ofstream(dir + "hold-" + item.held) << "";
        Launch({dir + "t.7z"}, item.steps, program);
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                               std::chrono::seconds(120)));
        const pid_t tool = ToolRunning("7zz");
        ASSERT_GT(tool, 0);
        ASSERT_EQ(::kill(session, SIGKILL), 0); // the program alone, the leader of its session
        child->WaitForExit();

        Launch({}, "click bok; waitfor FormDlg/bok; click FormDlg/bok; close");
        EXPECT_TRUE(ErrorsShow("dialog: Warning: An earlier run of the program is still at work: "
                               "the program has ended, but a tool it started still runs. What "
                               "that run works on is left as it is, and put right once the tool "
                               "has ended:\\r\\n " +
                               dir + "t.7z"));
        EXPECT_TRUE(fs::exists(dir + "t.7z"));
        EXPECT_EQ(TemporariesOfT(), std::vector<std::string>{"t.7z.tmp"});

        std::ofstream(dir + "go-on") << "";
        ASSERT_TRUE(testing_support::WaitUntil(
            [&] {
                testing_support::ProcessStat stat;
                return !testing_support::ReadProcessStat(tool, stat) || stat.state == 'Z';
            },
            std::chrono::seconds(120)));
        int code = 0;
        const std::string errors = ErrorsAtEnd(code);
        EXPECT_EQ(code, 0) << errors;
        // One message, once 7-Zip has ended.
        EXPECT_EQ(app_test::Occurrences(errors, "dialog: Warning: "), 1u) << errors;
        for (const std::string& told : item.told)
            EXPECT_NE(errors.find(told), std::string::npos) << errors;
        ASSERT_TRUE(fs::exists(dir + "t.7z"));
        Tool({"7zz", "t", dir + "t.7z"}, dir); // whole
        EXPECT_EQ(Paths(dir + "t.7z"), item.paths);
        EXPECT_TRUE(TemporariesOfT().empty());
        EXPECT_EQ(JournalRecords(), 0u);
        fs::remove(dir + "held");
        fs::remove(dir + "go-on");
    }
}

// The program killed alone while the 7-Zip of a deletion inside the open archive holds just
// before it removes the old archive: that tool ends with the program, so nothing writes the
// archive once its window is gone, and the next start finds it whole as it was, nothing beside
// it and no record left.
TEST_F(KilledRuns, TheToolOfADeletionEndsWithItsKilledProgram) {
    const std::string program = ProgramWithSevenZipScript(
        "if [ -e \"$w/hold-$1\" ]; then\n"
        "  rm -f \"$w/hold-$1\"\n"
        "  HOLD_IN=\"$w\" HOLD_ARCHIVE_REMOVAL=1 LD_PRELOAD='" HOLD_BEFORE_STEP
        "' exec 7zz \"$@\"\n"
        "fi\n"
        "exec 7zz \"$@\"\n");
    MakeArchiveWithC();
    std::ofstream(dir + "hold-d") << "";
    Launch({dir + "t.7z"}, DeleteC(), program);
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                           std::chrono::seconds(120)));
    const pid_t tool = ToolRunning("7zz");
    ASSERT_GT(tool, 0);
    ASSERT_EQ(::kill(session, SIGKILL), 0); // the program alone, the leader of its session
    child->WaitForExit();
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] {
            testing_support::ProcessStat stat;
            return !testing_support::ReadProcessStat(tool, stat) || stat.state == 'Z';
        },
        std::chrono::seconds(120)));

    const app_test::ProgramEnd next = NextStart("waitfor Formkivch; close");
    EXPECT_EQ(next.code, 0) << next.errors;
    Tool({"7zz", "t", dir + "t.7z"}, dir); // whole
    EXPECT_EQ(Paths(dir + "t.7z"),
              (std::vector<std::string>{"a.txt", "c.txt", "docs", "docs/b.txt"}))
        << next.errors;
    EXPECT_TRUE(TemporariesOfT().empty()) << next.errors;
    EXPECT_EQ(JournalRecords(), 0u);
}

// While a tool of an ended run still rewrites an archive, a start leaves every record of that
// archive alone, another ended run's too (its temporary removed or its entries put back meanwhile
// would meet that tool's work); once the tool has ended, a start puts them right.
TEST_F(KilledRuns, AStartTouchesNoArchiveThatAToolOfAnEndedRunStillRewrites) {
    MakeArchiveWithC();
    const std::vector<std::string> original = {"a.txt", "c.txt", "docs", "docs/b.txt"};
    const std::string machine = ThisMachine();
    // The tool of run aaaaaaaa is at work: its lock is held (by the test, as a tool would).
    fs::create_directories(user.JournalFolder());
    const std::string lock = user.JournalFolder() + "tools-" + machine + "-aaaaaaaa";
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    WriteRecord(machine, platform::kArchiverTemporaryRecord, {dir + "t.7z.tmp", "1"}, "aaaaaaaa");
    // Another ended run's temporary of the same archive, which a start would remove.
    Write("t.7z.tmp1", "the other run's");
    WriteRecord(machine, platform::kArchiverTemporaryRecord,
                platform::ArchiverTemporaryFields(dir + "t.7z.tmp1", true,
                                                  platform::IdentityOf(dir + "t.7z.tmp1"), 0, {}));

    const app_test::ProgramEnd meanwhile = NextStart("click bok; close");
    EXPECT_EQ(meanwhile.code, 0) << meanwhile.errors;
    EXPECT_NE(meanwhile.errors.find("dialog: Warning: An earlier run of the program is still at "
                                    "work"),
              std::string::npos)
        << meanwhile.errors;
    EXPECT_NE(meanwhile.errors.find(dir + "t.7z"), std::string::npos) << meanwhile.errors;
    EXPECT_TRUE(fs::exists(dir + "t.7z.tmp1"));
    EXPECT_EQ(JournalRecords(), 3u); // the two records and the lock

    ::close(held);
    const app_test::ProgramEnd after = NextStart("close");
    EXPECT_EQ(after.code, 0) << after.errors;
    EXPECT_EQ(after.errors.find("dialog:"), std::string::npos) << after.errors;
    EXPECT_FALSE(fs::exists(dir + "t.7z.tmp1"));
    EXPECT_EQ(Paths(dir + "t.7z"), original);
    EXPECT_EQ(JournalRecords(), 0u);
}

} // namespace killed_runs_program_tests
