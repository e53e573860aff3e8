// The system tools of the browser's menus, checked from outside with fake desktop programs first
// on PATH that record what they were given, and in this process for the hidden items and the
// warning without a terminal.
#include "app/filetools/SystemToolCommands.h"

#include "AppTestSupport.h"
#include "app/frame/MainWindow.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace system_tool_commands_tests {

using namespace app_test;
namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::WaitForFileText;
using testing_support::WriteFakeProgram;

namespace {

// A fake that writes its working folder, then each argument on a line, into record.
void WriteRecorder(const std::string& path, const std::string& record) {
    // The record is built under a ".part" name and then renamed within the same folder, so a test
    // waiting for the record cannot read it half written. The mv is called by its full path and
    // does not depend on PATH. The first line of a record is the working folder; each argument
    // adds one line after it.
    WriteFakeProgram(path, "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record +
                               ".part'\n/bin/mv '" + record + ".part' '" + record + "'\n");
}

// Runs the built program as a child process without a display. The steps reach it through the
// environment, so both variables must stay in scope until RunAndCapture returns. The steps should
// end with "close", or the program has nothing to make it exit. The arguments are taken by value
// because the program's own path is put in front of them.
platform::ProcessOutcome RunProgram(const std::string& steps, std::vector<std::string> arguments) {
    ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    ScopedVariable stepsVariable("TESSARO_TEST_STEPS", steps);
    arguments.insert(arguments.begin(), BuildProgramFolder() + "tessaro");
    return platform::RunAndCapture(arguments);
}

// The folders and fakes one test works with. It does not touch PATH: each test puts bin there
// itself, alone or ahead of the system folders. The member temp must stay declared first, since
// bin and dir are initialised from its path. The browsed folder has a space in its name, so a path
// split at blanks would show in the records.
struct FakeDesktop {
    testing_support::TempFolder temp;
    std::string bin = temp.path() + "bin/";
    std::string dir = temp.path() + "browsed dir/";
    FakeDesktop() {
        fs::create_directories(bin);
        fs::create_directories(dir);
        temp.Write("browsed dir/file.txt", "x");
    }
    // A recording fake of program (see WriteRecorder); returns where its record comes.
    std::string Recorder(const std::string& program) {
        // Records lie beside bin and the browsed folder, not inside them, so they never show up as
        // entries of the folder the program lists.
        const std::string record = temp.path() + program + ".txt";
        WriteRecorder(bin + program, record);
        return record;
    }
    // A fake opener that copies the file it is given; returns where the copy comes.
    std::string OpenedFileCopy() {
        const std::string copy = temp.path() + "opened.txt";
        // The contents are copied, not just the path, so the test can read what was opened
        // whatever becomes of the opened file later. The rename follows only a cp that succeeded.
        WriteFakeProgram(bin + "xdg-open", "/bin/cp \"$1\" '" + copy + ".part' && /bin/mv '" +
                                               copy + ".part' '" + copy + "'\n");
        return copy;
    }
};

} // namespace

// The fake terminal's pwd prints the folder without a trailing slash while desktop.dir ends in
// one, so the expected record drops the last character.
TEST(SystemToolCommands, CommandPromptOpensTheFakeTerminalInTheBrowsedFolder) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string record = desktop.Recorder("x-terminal-emulator");
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    const auto run =
        RunProgram("click MenuItemOpen_commandprompt; close", {"-ext2open", desktop.dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The working folder and no argument at all: nothing is read as a command.
    EXPECT_EQ(WaitForFileText(record), desktop.dir.substr(0, desktop.dir.size() - 1) + "\n");
}

TEST(SystemToolCommands, EnvironmentReportReachesTheOpenerWithSecretsMasked) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string copy = desktop.OpenedFileCopy();
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    // Both variables are set in this process and inherited by the started program. One has a name
    // that calls for masking; the other shows that ordinary values still come through.
    ScopedVariable token("FOO_TOKEN", "s3cr3t-value");
    ScopedVariable plain("FOO_PLAIN", "shown-value");
    const auto run = RunProgram("click po_envstr; close", {"-ext2open", desktop.dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string report = WaitForFileText(copy);
    // The masked variable must still be listed by name; only its value has to be absent.
    EXPECT_NE(report.find("FOO_TOKEN"), std::string::npos) << report;
    EXPECT_EQ(report.find("s3cr3t-value"), std::string::npos);
    EXPECT_NE(report.find("shown-value"), std::string::npos);
}

TEST(SystemToolCommands, RunDialogHandsTheAnswerToTheOpenerAsOneArgument) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string record = desktop.Recorder("xdg-open");
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    const auto run = RunProgram(
        "click MenuItemOpen_run; set Editinputquery=a $(touch x); click ButtonPanelInputOK; close",
        {"-ext2open", desktop.dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string recorded = WaitForFileText(record);
    // Drops the first line, the working folder, and compares the rest: an answer split at its
    // blanks would give several lines instead of one.
    EXPECT_EQ(recorded.substr(recorded.find('\n') + 1), "a $(touch x)\n");
    // Had a shell expanded the answer, touch would have left a file named x; these are two folders
    // where it could land.
    EXPECT_FALSE(fs::exists(desktop.dir + "x"));
    EXPECT_FALSE(fs::exists(desktop.temp.path() + "x"));
}

TEST(SystemToolCommands, OriginReportOfTheMarkedFiles) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string file = desktop.dir + "file.txt";
    const std::string url = "https://example.org/file.txt";
    // Marks the file with its origin as an extended attribute, stored by length without a closing
    // null. Not every file system takes user attributes, so a failure here skips the test instead
    // of failing it.
    if (::setxattr(file.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    const std::string copy = desktop.OpenedFileCopy();
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    const auto run =
        RunProgram("click po_selectall; click po_checkmotw; close", {"-ext2open", desktop.dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string report = WaitForFileText(copy);
    EXPECT_NE(report.find(url), std::string::npos) << report;
}

TEST(SystemToolCommands, WithoutATerminalTheItemsHideAndTheCommandWarns) {
    ScratchUser user;
    FakeDesktop desktop;
    // PATH holds nothing but the empty bin folder, so a terminal installed on the test machine
    // cannot be found.
    ScopedVariable path("PATH", desktop.bin);
    auto form = ShownProgram({"tessaro", "-ext2open", desktop.dir});
    ASSERT_TRUE(form);
    for (const char* item : {"MenuItemOpen_commandprompt", "pmcommand", "MenuItemOpen_powershell",
                             "po_taskman", "po_task", "po_diskclean", "po_cpl", "po_convert"}) {
        auto* action = form->designed.Get<QAction>(item);
        ASSERT_NE(action, nullptr) << item;
        EXPECT_FALSE(action->isVisible()) << item;
    }
    auto text = std::make_shared<std::string>();
    // Set up before the command runs, because a modal dialog holds up the caller until it is
    // closed. If no dialog opens, the text stays empty and the check for 127 fails.
    testing_support::WhenModalOpens([text](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            *text = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    OpenConsoleHere(*form, 0);
    // 127 is the exit code a POSIX shell gives for a command it cannot find.
    EXPECT_NE(text->find("127"), std::string::npos) << *text;
    form->close();
}

TEST(SystemToolCommands, LinuxToolItemsShowOnlyWhatIsInstalled) {
    ScratchUser user;
    FakeDesktop desktop;
    // These programs only have to exist and be executable: the test looks at which items are
    // visible and clicks none of them.
    for (const char* program : {"x-terminal-emulator", "df", "gnome-disks"})
        WriteFakeProgram(desktop.bin + program, "exit 0\n");
    ScopedVariable path("PATH", desktop.bin);
    auto form = ShownProgram({"tessaro", "-ext2open", desktop.dir});
    ASSERT_TRUE(form);
    // The desktop's tools stand in the one "System tools" sub-menu.
    QMenu* tools = form->designed.Get<QAction>("po_systemtools")->menu();
    ASSERT_NE(tools, nullptr);
    for (const char* item : {"po_systemtools", "po_envstr", "po_lindfh", "po_lingdisks"}) {
        auto* action = form->designed.Get<QAction>(item);
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isVisible()) << item;
        // The sub-menu's own action is not among the actions inside it, so only the other items
        // are looked for there.
        if (std::string(item) != "po_systemtools") {
            EXPECT_TRUE(tools->actions().contains(action)) << item;
        }
    }
    EXPECT_FALSE(form->designed.Get<QAction>("po_linsystemtools")->isVisible());
    // With just the three fakes on PATH, the programs behind these items are not found, and the
    // items exist but stay hidden.
    for (const char* item : {"po_lintop", "po_linpsef", "po_gnomecc", "po_kdesyssett"}) {
        auto* action = form->designed.Get<QAction>(item);
        ASSERT_NE(action, nullptr) << item;
        EXPECT_FALSE(action->isVisible()) << item;
    }
    // A shell built-in and the graphical sudo front end have no item at all.
    EXPECT_EQ(form->designed.Get<QAction>("po_linhistory"), nullptr);
    EXPECT_EQ(form->designed.Get<QAction>("po_synaptic"), nullptr);
    EXPECT_EQ(form->designed.Get<QAction>("po_lindfh")->text(), "df -h");
    form->close();
}

TEST(SystemToolCommands, LinuxToolsRunInTheTerminalOrOnTheirOwn) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string terminal = desktop.Recorder("x-terminal-emulator");
    const std::string disks = desktop.Recorder("gnome-disks");
    // The fake df stands first on PATH, so the expected command carries its full path in bin. The
    // fake terminal only records its arguments and does not run it.
    WriteFakeProgram(desktop.bin + "df", "exit 0\n");
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    const auto run =
        RunProgram("click po_lindfh; click po_lingdisks; close", {"-ext2open", desktop.dir});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The command's program and its argument, each an argument of its own after the fixed
    // script that keeps the window open.
    const std::string recorded = WaitForFileText(terminal);
    // The newline in front makes "sh" match as a whole line, and the program and "-h" must follow
    // on lines of their own.
    EXPECT_NE(recorded.find("\nsh\n" + desktop.bin + "df\n-h\n"), std::string::npos) << recorded;
    // The desktop program gets no argument: its record is the working folder alone.
    const std::string started = WaitForFileText(disks);
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 1) << started;
}

TEST(SystemToolCommands, OpenWithOffersTheApplicationsOfTheFilesType) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string record = desktop.Recorder("fake-editor");
    const std::string home = user.root().path() + "home/";
    fs::create_directories(home + ".local/share/applications");
    // The unnamed stream is closed at the end of this statement, so the entry is complete on disk
    // before the program starts. In Exec, %f stands for a single file path.
    std::ofstream(home + ".local/share/applications/fake-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake Editor\nExec=fake-editor --edit %f\n"
           "MimeType=text/plain;\n";
    // The system's type database, none of its applications.
    fs::create_directories(desktop.temp.path() + "types");
    fs::create_symlink("/usr/share/mime", desktop.temp.path() + "types/mime");
    // Replaces the system's data folders, so applications installed on the test machine are not
    // offered. The steps accept the dialog's choice as it stands, which therefore has to be the
    // fake editor.
    ScopedVariable dataDirs("XDG_DATA_DIRS", desktop.temp.path() + "types");
    const std::string folder = desktop.temp.path() + "open/";
    // The only file in its folder, so selecting everything marks just this one. Its name holds a
    // command substitution that a shell would run.
    const std::string file = desktop.temp.Write("open/a $(touch x).txt", "text");
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    const auto run =
        RunProgram("click po_selectall; click po_open_custom; click ButtonPanelInputOK; close",
                   {"-ext2open", folder});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string recorded = WaitForFileText(record);
    // After the working folder come the entry's own switch and the whole file path, blanks and
    // "$(" included, as one argument.
    EXPECT_EQ(recorded.substr(recorded.find('\n') + 1), "--edit\n" + file + "\n");
    EXPECT_FALSE(fs::exists(folder + "x"));
}

TEST(SystemToolCommands, RunDialogRefusesAControlCharacter) {
    ScratchUser user;
    FakeDesktop desktop;
    const std::string record = desktop.Recorder("xdg-open");
    ScopedVariable path("PATH", desktop.bin + ":/usr/bin:/bin");
    auto form = ShownProgram({"tessaro", "-ext2open", desktop.dir});
    ASSERT_TRUE(form);
    auto warning = std::make_shared<std::string>();
    testing_support::WhenModalOpens([warning](QWidget* input) {
        // The text is written as two literals because a hex escape takes every hex digit that
        // follows: "\x07b" would be the single character 0x7B, "{", instead of a bell and a "b".
        input->findChild<QComboBox*>("Editinputquery")
            ->setEditText("a\x07"
                          "b");
        // The handler for the warning is set before OK is clicked, since that click is what brings
        // the warning up while the input dialog is still being handled.
        testing_support::WhenModalOpens([warning](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                *warning = label->text().toStdString();
            testing_support::ClickButton(modal, "bok");
        });
        testing_support::ClickButton(input, "ButtonPanelInputOK");
    });
    OpenWithApplication(*form, "");
    EXPECT_NE(warning->find("potentially dangerous command"), std::string::npos) << *warning;
    // The opener's fake would have left a record, so its absence shows that the refused text was
    // not handed on.
    EXPECT_FALSE(fs::exists(record));
    form->close();
}

} // namespace system_tool_commands_tests
