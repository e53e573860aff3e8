// Two windows of the built program on one home, as a user runs them side by side: neither takes
// away what the other made (an edited preview, the TAR staged from a compressed TAR), what an
// ended one left is named before it goes, and an archive has one writer: a second run that would
// rewrite it while the first one's 7-Zip is held before it replaces the archive is refused with
// words, its inputs kept.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace shared_home_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::ReadText;

// A window of the program running while the test goes on; ended by its id when the test is done
// with it, whatever became of the case.
class Window {
public:
    Window(const std::vector<std::string>& arguments, const std::string& steps,
           const std::string& program = app_test::BuildProgramFolder() + "tessaro") {
        child_.executable = program;
        child_.parameters = arguments;
        child_.output = platform::OutputMode::CaptureSeparately;
        child_.extraEnvironment = {{"TESSARO_TEST_STEPS", steps}};
        started_ = child_.Start();
    }
    ~Window() {
        if (child_.Running()) child_.Terminate();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Started() const { return started_; }
    pid_t Pid() const { return child_.Pid(); }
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
    // Killed as a crash ends it (its tools, each in a group of its own, live on).
    void Kill() {
        ASSERT_EQ(::kill(child_.Pid(), SIGKILL), 0);
        child_.WaitForExit();
    }

private:
    platform::ChildProcess child_;
    bool started_ = false;
    std::string errors_;
};

class SharedHome : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        // Only leaving the archive or closing asks about edits: the watch's question would come
        // at a moment of its own.
        const std::string conf = app_test::WithConfValue(
            ReadText(user.ConfFile()),
            "[automatically sync archives if previewed files are updated]", "0");
        std::ofstream(user.ConfFile(), std::ios::binary) << conf;
        dir = user.root().path() + "w/";
        fs::create_directories(dir + "src");
        std::ofstream(dir + "src/a.txt", std::ios::binary) << "alpha\n";
        Tool({"7zz", "a", "-bd", dir + "arc.7z", "a.txt"}, dir + "src");
        // The "editor" the program opens a file with: it saves an edit, then says where.
        editor = dir + "editor.sh";
        testing_support::WriteFakeProgram(editor, "printf 'USER EDIT\\n' >> \"$1\"\n"
                                                  "printf '%s' \"$1\" > '" +
                                                      dir + "edited.part'\nmv '" + dir +
                                                      "edited.part' '" + dir + "edited'\n");
        ::setenv("TESSARO_OPENER", editor.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TESSARO_OPENER");
        // A held 7-Zip let go, and whatever still works on the test's files ended by its id.
        std::ofstream(dir + "go-on") << "";
        for (pid_t pid : ProcessesOnTheFiles())
            ::kill(pid, SIGKILL);
    }

    // The processes whose command line names the test's folder (a 7-Zip a window started).
    std::vector<pid_t> ProcessesOnTheFiles() const {
        std::vector<pid_t> found;
        if (dir.empty()) return found;
        for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
            if (process.pid != ::getpid() &&
                testing_support::ReadProcFile(process.pid, "cmdline").find(dir) !=
                    std::string::npos)
                found.push_back(process.pid);
        return found;
    }

    void Tool(const std::vector<std::string>& words, const std::string& folder) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    // What the archive holds as a.txt.
    std::string EntryText(const std::string& archive, const std::string& entry) {
        return platform::RunAndCapture({"7zz", "e", "-so", archive, entry}).output;
    }

    // The steps that open a.txt of the archive shown with the editor and wait until it saved.
    std::string OpenAndEdit() const {
        return "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; key Return; "
               "waitfor file " +
               dir + "edited; ";
    }

    // The copy the editor changed, once it has.
    std::string EditedCopy() const {
        return testing_support::WaitUntil([&] { return fs::exists(dir + "edited"); },
                                          std::chrono::seconds(120))
                   ? ReadText(dir + "edited")
                   : std::string();
    }

    // Another window started and closed meanwhile (with the extra environment).
    void AnotherWindowComesAndGoes(
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const app_test::ProgramEnd other =
            app_test::RunToEnd({.steps = "close", .environment = environment});
        EXPECT_TRUE(other.byItself) << other.errors;
        EXPECT_EQ(other.code, 0) << other.errors;
    }

    // A program folder of its own whose 7-Zip, adding while the file "hold" is there, is held
    // before it removes the archive it rewrites (until the file "go-on" is made).
    std::string ProgramWithAHeldSevenZip() {
        const std::string program = app_test::CopyProgramFolder(user.root());
        const std::string sevenZip = program + "res/bin/7z/7z";
        fs::remove(sevenZip);
        testing_support::WriteFakeProgram(
            sevenZip, "if [ \"$1\" = a ] && [ -e '" + dir + "hold' ]; then\n  rm -f '" + dir +
                          "hold'\n  HOLD_IN='" + dir +
                          "' HOLD_ARCHIVE_REMOVAL=1 LD_PRELOAD='" HOLD_BEFORE_STEP
                          "' exec 7zz \"$@\"\nfi\nexec 7zz \"$@\"\n");
        return program;
    }

    // The start's words of what ended windows left edited.
    static constexpr const char* kEndedWindowsEdits =
        "were changed in a window of the program that has ended, and were not put into the "
        "archive";

    app_test::ScratchUser user;
    std::string dir, editor;
};

enum class Setting {
    Default,
    Custom,
    OtherStartWithoutRuntimeFolder,
    CustomOtherStartWithAnotherCache
};

// The same home with the work folder where the settings put it: the default one, or a folder of
// the user's choice ("Custom"), which moves the work files but none of the windows' locks; or
// the other window started without XDG_RUNTIME_DIR (from cron, su or ssh), whose private
// temporary folder is another while the work folder in the cache is the same; or a custom work
// folder while the other window's cache folder is another (XDG_CACHE_HOME set apart, as a cron
// job or su may have it): the work folder alone is the same.
class SharedHomeWorkFolder : public SharedHome, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        SharedHome::SetUp();
        if (GetParam() == Setting::OtherStartWithoutRuntimeFolder) {
            const std::string temp = user.root().path() + "tmp";
            fs::create_directories(temp);
            otherEnvironment = {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temp}};
        }
        if (GetParam() == Setting::CustomOtherStartWithAnotherCache) {
            const std::string cache = user.root().path() + "other cache";
            fs::create_directories(cache);
            otherEnvironment = {{"XDG_CACHE_HOME", cache}};
        }
        if (GetParam() != Setting::Custom &&
            GetParam() != Setting::CustomOtherStartWithAnotherCache)
            return;
        const std::string custom = user.root().path() + "custom work";
        fs::create_directories(custom);
        std::string conf =
            app_test::WithConfValue(ReadText(user.ConfFile()), "[working directory]", "3");
        conf = app_test::WithConfValue(conf, "[custom working directory]", custom);
        std::ofstream(user.ConfFile(), std::ios::binary) << conf;
    }

    std::vector<std::pair<std::string, std::string>> otherEnvironment;
};

INSTANTIATE_TEST_SUITE_P(WorkFolders, SharedHomeWorkFolder,
                         ::testing::Values(Setting::Default, Setting::Custom,
                                           Setting::OtherStartWithoutRuntimeFolder,
                                           Setting::CustomOtherStartWithAnotherCache),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             switch (info.param) {
                             case Setting::Custom:
                                 return "Custom";
                             case Setting::OtherStartWithoutRuntimeFolder:
                                 return "OtherStartWithoutRuntimeFolder";
                             case Setting::CustomOtherStartWithAnotherCache:
                                 return "CustomOtherStartWithAnotherCache";
                             default:
                                 return "Default";
                             }
                         });

} // namespace

// A window edits a file it opened from an archive; another window starts and closes meanwhile:
// the edit is still there, and the first window puts it into the archive when it leaves it.
TEST_P(SharedHomeWorkFolder, AnotherWindowLeavesAnEditedPreviewAlone) {
    Window first({"-ext2open", dir + "arc.7z"},
                 OpenAndEdit() + "waitfor file " + dir +
                     "go; click ctrlup; waitfor FormDlg/bok; click FormDlg/bok; "
                     "waitfor ListViewBrowser[0]=src; close");
    ASSERT_TRUE(first.Started());
    const std::string copy = EditedCopy();
    ASSERT_NE(copy, "");

    AnotherWindowComesAndGoes(otherEnvironment);
    EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");
    std::ofstream(dir + "go") << "";
    const app_test::ProgramEnd ended = first.End();
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(EntryText(dir + "arc.7z", "a.txt"), "alpha\nUSER EDIT\n");
}

// A window shows a .tar.gz (its TAR staged in the work folder); another window starts and closes
// meanwhile: the first window still extracts the TAR's files.
TEST_P(SharedHomeWorkFolder, AnotherWindowLeavesAStagedTarAlone) {
    fs::create_directories(dir + "W");
    Tool({"tar", "czf", dir + "W/t.tar.gz", "a.txt"}, dir + "src");
    const std::string listed = dir + "listed";
    Window first({"-ext2open", dir + "W/t.tar.gz"},
                 "waitfor ListViewBrowser[0]=a.txt; dump " + listed + "; waitfor file " + dir +
                     "go; click ButtonUn7zaTo; click ButtonExtOk; "
                     "waitfor FormGwrap=Done: Extract; close");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(
        testing_support::WaitUntil([&] { return fs::exists(listed); }, std::chrono::seconds(120)));

    AnotherWindowComesAndGoes(otherEnvironment);
    std::ofstream(dir + "go") << "";
    const app_test::ProgramEnd ended = first.End();
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ReadText(dir + "W/a.txt"), "alpha\n") << ended.errors;
}

// A window that edited a file it opened from an archive ends without closing (a crash): the
// close of a window that ran meanwhile leaves the edit; the next start names it once, with the
// archive it came from and what each answer does. Kept, it stays where it is after that window
// closes, and no later start names it again.
TEST_F(SharedHome, AnEndedWindowsEditIsNamedBeforeItGoes) {
    // Up, its start's look at ended windows done, before the other window opens anything.
    Window meanwhile({}, "dump " + dir + "up; waitfor file " + dir + "go; close");
    ASSERT_TRUE(meanwhile.Started());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "up"); },
                                           std::chrono::seconds(120)));
    Window crashing({"-ext2open", dir + "arc.7z"}, OpenAndEdit() + "waitfor file " + dir + "never");
    ASSERT_TRUE(crashing.Started());
    const std::string copy = EditedCopy();
    ASSERT_NE(copy, "");
    crashing.Kill();

    std::ofstream(dir + "go") << "";
    const app_test::ProgramEnd closed = meanwhile.End();
    EXPECT_EQ(closed.code, 0) << closed.errors;
    EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");

    const std::string shown = dir + "shown";
    const app_test::ProgramEnd next =
        app_test::RunToEnd({.steps = "waitfor FormDlg/bno; dump " + shown + "; click bno; close"});
    EXPECT_EQ(next.code, 0) << next.errors;
    const std::string told = "dialog: Warning: Files opened from " + dir + "arc.7z " +
                             kEndedWindowsEdits + ":\\r\\n " + user.WorkFolder() + ".qtmp";
    EXPECT_NE(next.errors.find(told), std::string::npos) << next.errors;
    EXPECT_NE(next.errors.find("/a.txt"), std::string::npos) << next.errors;
    EXPECT_NE(next.errors.find("Keep, open folder: they stay where they are until you remove "
                               "them"),
              std::string::npos)
        << next.errors;
    EXPECT_TRUE(fs::exists(shown));
    // Kept where it was, past that window's close; named by no later start.
    EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");
    const app_test::ProgramEnd later = app_test::RunToEnd({.steps = "waitfor Formkivch; close"});
    EXPECT_EQ(later.code, 0) << later.errors;
    EXPECT_EQ(later.errors.find(kEndedWindowsEdits), std::string::npos) << later.errors;
    EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");
    EXPECT_EQ(EntryText(dir + "arc.7z", "a.txt"), "alpha\n");
}

// The other answers to an ended window's edit: "Update archive" puts it into the archive and
// its copy goes; "Discard" removes the copy and leaves the archive as it was; no answer (Esc)
// leaves both, and the next start asks again. A start after the answer names nothing.
TEST_F(SharedHome, AnEndedWindowsEditGoesWhereTheAnswerSays) {
    const struct {
        const char* name;
        std::string answer;
        const char* entry; // a.txt in the archive afterwards
        bool copyStays;
        bool askedAgain;
    } answers[] = {
        {"update", "click byes; waitfor ListViewBrowser[0]=a.txt", "alpha\nUSER EDIT\n", false,
         false},
        {"discard", "click byesall", "alpha\n", false, false},
        {"no answer", "key Escape", "alpha\n", true, true},
    };
    for (const auto& c : answers) {
        SCOPED_TRACE(c.name);
        fs::remove(dir + "edited");
        fs::remove(dir + "arc.7z");
        Tool({"7zz", "a", "-bd", dir + "arc.7z", "a.txt"}, dir + "src");
        Window crashing({"-ext2open", dir + "arc.7z"},
                        OpenAndEdit() + "waitfor file " + dir + "never");
        ASSERT_TRUE(crashing.Started());
        const std::string copy = EditedCopy();
        ASSERT_NE(copy, "");
        crashing.Kill();

        const app_test::ProgramEnd next =
            app_test::RunToEnd({.steps = "waitfor FormDlg/byes; " + c.answer + "; close"});
        EXPECT_TRUE(next.byItself) << next.errors;
        EXPECT_NE(next.errors.find(kEndedWindowsEdits), std::string::npos) << next.errors;
        EXPECT_EQ(EntryText(dir + "arc.7z", "a.txt"), c.entry) << next.errors;
        EXPECT_EQ(fs::exists(copy), c.copyStays) << next.errors;

        const app_test::ProgramEnd later =
            app_test::RunToEnd({.steps = c.askedAgain ? "waitfor FormDlg/byes; click byesall; close"
                                                      : "waitfor Formkivch; close"});
        EXPECT_TRUE(later.byItself) << later.errors;
        EXPECT_EQ(later.errors.find(kEndedWindowsEdits) != std::string::npos, c.askedAgain)
            << later.errors;
    }
}

// While a window adds a large file to t.7z and its 7-Zip is held just before it replaces the
// archive, another window adds to t.7z, deleting its input after archiving, or deletes an entry
// of t.7z: it is refused with words and changes nothing. Once the first 7-Zip goes on, t.7z holds
// both its old entry and what the first window added, and the second window's input is where it
// was. The same while the first window's program was killed and its 7-Zip lives on.
TEST_F(SharedHome, ASecondRunRewritingTheSameArchiveIsRefusedWithWords) {
    const std::string program = ProgramWithAHeldSevenZip();
    testing_support::WriteScratchFile(dir + "Q3/big.bin", testing_support::RandomBytes(1 << 20, 3));
    // "Add" to the archive of that name.
    const std::string intoT =
        "set EditAddFilepath=" + dir + "Q/; set EditAddFilename=t; set ComboBox7zFun=1; ";
    struct Second {
        const char* name;
        std::vector<std::string> arguments;
        std::string steps;
    };
    const Second seconds[] = {
        {"an add deleting its input",
         {"-add2archive", dir + "Q2/new.txt"},
         intoT + "set CheckBoxDeleteInputAdd=1; click ButtonArchiveOK; waitfor FormDlg/bok; "
                 "click bok; waitfor FormDlg/bok; click bok"},
        {"a deletion of an entry",
         {dir + "Q/t.7z"},
         "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; click po_delete; click "
         "byes; waitfor FormDlg/bok; click bok; close"},
    };
    for (const bool killed : {false, true}) {
        for (const Second& second : seconds) {
            SCOPED_TRACE(std::string(second.name) + (killed ? ", the first program killed" : ""));
            fs::remove_all(dir + "Q");
            fs::create_directories(dir + "Q");
            Tool({"7zz", "a", "-bd", dir + "Q/t.7z", "a.txt"}, dir + "src");
            testing_support::WriteScratchFile(dir + "Q2/new.txt", "new\n");
            std::ofstream(dir + "hold") << "";
            Window first({"-add2archive", dir + "Q3/big.bin"},
                         intoT + "click ButtonArchiveOK" + (killed ? "; waitfor file never" : ""),
                         program + "tessaro");
            ASSERT_TRUE(first.Started());
            ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                                   std::chrono::seconds(120)));
            if (killed) first.Kill();

            const app_test::ProgramEnd refused = app_test::RunToEnd(
                {.arguments = second.arguments,
                 .steps = (killed ? "waitfor FormDlg/bok; click bok; " : "") + second.steps,
                 .limitSeconds = 90});
            EXPECT_TRUE(refused.byItself) << refused.errors;
            ASSERT_NE(refused.errors.find(dir + "Q/t.7z is being rewritten by another run of "
                                                "the program"),
                      std::string::npos)
                << refused.errors;
            EXPECT_EQ(ReadText(dir + "Q2/new.txt"), "new\n");

            std::ofstream(dir + "go-on") << "";
            if (!killed) {
                const app_test::ProgramEnd ended = first.End();
                EXPECT_EQ(ended.code, 0) << ended.errors;
            } else {
                // The held 7-Zip ends at its first write without a reader; a start then gives
                // the archive it wrote the archive's name.
                EXPECT_TRUE(testing_support::WaitUntil(
                    [&] { return ProcessesOnTheFiles().empty(); }, std::chrono::seconds(120)));
                const app_test::ProgramEnd settled = app_test::RunToEnd(
                    {.steps = "waitfor FormDlg/bok; click bok; close", .limitSeconds = 150});
                EXPECT_EQ(settled.code, 0) << settled.errors;
            }
            const platform::ProcessOutcome listed =
                platform::RunAndCapture({"7zz", "l", "-ba", "-slt", dir + "Q/t.7z"});
            EXPECT_NE(listed.output.find("Path = a.txt"), std::string::npos) << listed.output;
            EXPECT_NE(listed.output.find("Path = big.bin"), std::string::npos) << listed.output;
            fs::remove(dir + "held");
            fs::remove(dir + "go-on");
        }
    }
}

// A window edits a file it opened from arc.7z while another window's 7-Zip is at work on arc.7z:
// the update the question asks for, at the close or while the archive stays shown, is refused
// with words; the edit is not removed with the window but named, with its archive, by the next
// start. The other window's change lands.
TEST_F(SharedHome, AnEditWhoseUpdateWasRefusedIsKeptForTheNextStart) {
    const std::string program = ProgramWithAHeldSevenZip();
    testing_support::WriteScratchFile(dir + "Q3/big.bin", testing_support::RandomBytes(1 << 20, 3));
    const std::string refused =
        "waitfor FormDlg=Error; click bok; waitfor FormDlg=Warning; click bok";
    const struct {
        const char* moment;
        bool watch; // the question while the archive stays shown
        std::string steps;
    } moments[] = {
        {"at the close", false, "close; waitfor FormDlg/bok; click FormDlg/bok; " + refused},
        {"while shown", true, "waitfor FormDlg/bok; click FormDlg/bok; " + refused + "; close"},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.moment);
        fs::remove_all(dir + "Q");
        fs::create_directories(dir + "Q");
        Tool({"7zz", "a", "-bd", dir + "Q/arc.7z", "a.txt"}, dir + "src");
        for (const char* marker : {"listed", "go", "held", "go-on", "edited"})
            fs::remove(dir + marker);
        const std::string conf =
            app_test::WithConfValue(ReadText(user.ConfFile()),
                                    "[automatically sync archives if previewed files are updated]",
                                    moment.watch ? "1" : "0");
        std::ofstream(user.ConfFile(), std::ios::binary) << conf;

        Window editing({"-ext2open", dir + "Q/arc.7z"}, "waitfor ListViewBrowser[0]=a.txt; dump " +
                                                            dir + "listed; waitfor file " + dir +
                                                            "go; " + OpenAndEdit() + moment.steps);
        ASSERT_TRUE(editing.Started());
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "listed"); },
                                               std::chrono::seconds(120)));
        std::ofstream(dir + "hold") << "";
        Window adding({"-add2archive", dir + "Q3/big.bin"},
                      "set EditAddFilepath=" + dir +
                          "Q/; set EditAddFilename=arc; set ComboBox7zFun=1; click ButtonArchiveOK",
                      program + "tessaro");
        ASSERT_TRUE(adding.Started());
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "held"); },
                                               std::chrono::seconds(120)));
        std::ofstream(dir + "go") << "";
        const std::string copy = EditedCopy();
        ASSERT_NE(copy, "");
        const app_test::ProgramEnd edited = editing.End();
        EXPECT_TRUE(edited.byItself) << edited.errors;
        EXPECT_NE(edited.errors.find(dir + "Q/arc.7z is being rewritten by another run"),
                  std::string::npos)
            << edited.errors;
        EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n") << edited.errors;

        std::ofstream(dir + "go-on") << "";
        const app_test::ProgramEnd added = adding.End();
        EXPECT_EQ(added.code, 0) << added.errors;
        EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");

        const app_test::ProgramEnd next =
            app_test::RunToEnd({.steps = "waitfor FormDlg/bno; click bno; close"});
        EXPECT_NE(next.errors.find("Files opened from " + dir + "Q/arc.7z " + kEndedWindowsEdits),
                  std::string::npos)
            << next.errors;
        EXPECT_NE(next.errors.find("/a.txt"), std::string::npos) << next.errors;
        EXPECT_EQ(EntryText(dir + "Q/arc.7z", "a.txt"), "alpha\n");
        EXPECT_NE(platform::RunAndCapture({"7zz", "l", dir + "Q/arc.7z"}).output.find("big.bin"),
                  std::string::npos);
    }
}

// A window that edited a file of arc.7z is killed; a one-shot start (an add from a file
// manager's menu) ends without taking the edit over; the next start with a window names it.
TEST_F(SharedHome, AOneShotStartLeavesAnEndedWindowsEditToAStartWithAWindow) {
    Window crashing({"-ext2open", dir + "arc.7z"}, OpenAndEdit() + "waitfor file " + dir + "never");
    ASSERT_TRUE(crashing.Started());
    const std::string copy = EditedCopy();
    ASSERT_NE(copy, "");
    crashing.Kill();

    testing_support::WriteScratchFile(dir + "in/new.txt", "new\n");
    const app_test::ProgramEnd oneShot =
        app_test::RunToEnd({.arguments = {"-add27z", dir + "in/new.txt"}, .steps = "wait 1"});
    EXPECT_TRUE(oneShot.byItself) << oneShot.errors;
    EXPECT_EQ(oneShot.code, 0) << oneShot.errors;
    EXPECT_EQ(oneShot.errors.find(kEndedWindowsEdits), std::string::npos) << oneShot.errors;
    EXPECT_EQ(ReadText(copy), "alpha\nUSER EDIT\n");

    const app_test::ProgramEnd next =
        app_test::RunToEnd({.steps = "waitfor FormDlg/bno; click bno; close"});
    EXPECT_NE(next.errors.find("Files opened from " + dir + "arc.7z " + kEndedWindowsEdits),
              std::string::npos)
        << next.errors;
}

// Files opened from archives whose entries carry a time in the future, or that come out with the
// time of their unpacking (lzip), and left as they came: after the window is killed, the next
// start names no edit.
TEST_F(SharedHome, AnUntouchedCopyIsNoEditAfterACrash) {
    fs::create_directories(dir + "F");
    std::ofstream(dir + "F/a.txt", std::ios::binary) << "alpha\n";
    Tool({"touch", "-d", "2031-01-01", "a.txt"}, dir + "F");
    Tool({"7zz", "a", "-bd", dir + "future.7z", "a.txt"}, dir + "F");
    Tool({"tar", "czf", dir + "future.tar.gz", "a.txt"}, dir + "F");
    Tool({"lzip", "-k", "a.txt"}, dir + "F");
    fs::rename(dir + "F/a.txt.lz", dir + "a.txt.lz");
    // The "editor" only looks: it changes nothing.
    testing_support::WriteFakeProgram(editor, "touch '" + dir + "edited'\n");
    const struct {
        const char* archive;
        const char* listed; // in the entry's row once the listing is whole
    } archives[] = {{"future.7z", "2031"}, {"future.tar.gz", "2031"}, {"a.txt.lz", "a.txt"}};
    for (const auto& c : archives) {
        SCOPED_TRACE(c.archive);
        fs::remove(dir + "edited");
        Window crashing({"-ext2open", dir + c.archive},
                        std::string("waitfor ListViewBrowser[0]=") + c.listed +
                            "; click ListViewBrowser[0]; key Return; waitfor file " + dir +
                            "edited; waitfor file " + dir + "never");
        ASSERT_TRUE(crashing.Started());
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(dir + "edited"); },
                                               std::chrono::seconds(120)));
        crashing.Kill();
        const app_test::ProgramEnd next = app_test::RunToEnd({.steps = "waitfor Formkivch; close"});
        EXPECT_EQ(next.code, 0) << next.errors;
        EXPECT_EQ(next.errors.find(kEndedWindowsEdits), std::string::npos) << next.errors;
    }
}

} // namespace shared_home_program_tests
