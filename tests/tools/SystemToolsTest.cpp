/*
 * Starts terminals through fake shell scripts that are found by a temporary PATH, then checks what
 * those scripts wrote to a file. The scripts build their output under a .part name and rename it
 * when it is complete, and the tests wait for the final name before they compare. Folder names and
 * arguments contain shell syntax that would create a file x if a shell ever evaluated it. The
 * argument lists and the choice of the console folder are checked without starting a program.
 */
#include "tools/SystemTools.h"

#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace system_tools_tests {

namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::WaitForFileText;

namespace {

// A fake program that records its working folder and its argument count in record.
void WriteRecordingProgram(const std::string& path, const std::string& record) {
    // The rename at the end keeps a waiting test from reading half a record. mv is called by its
    // full path because one test sets PATH to the fake folder alone; pwd and echo are built into
    // the shell.
    std::ofstream(path) << "#!/bin/sh\npwd > '" << record << ".part'\necho \"$#\" >> '" << record
                        << ".part'\n/bin/mv '" << record << ".part' '" << record << "'\n";
    fs::permissions(path, fs::perms::owner_all);
}

} // namespace

TEST(SystemTools, TerminalStartsInTheFolderWithNoCommandText) {
    testing_support::TempFolder temp;
    const std::string bin = temp.path() + "bin";
    fs::create_directories(bin);
    const std::string record = temp.path() + "record.txt";
    WriteRecordingProgram(bin + "/x-terminal-emulator", record);
    // If the folder name were put into a shell command, the $(touch x) in it would run and leave a
    // file x behind.
    const std::string folder = temp.path() + "a $(touch x) folder";
    fs::create_directories(folder);

    // The fake folder comes first, so its program is found before an installed one of the same
    // name.
    ScopedVariable path("PATH", bin + ":/usr/bin:/bin");
    ASSERT_EQ(tools::OpenTerminalAt(folder), 0);
    // The zero is the argument count: the folder reaches the terminal as its working folder, not
    // as an argument.
    EXPECT_EQ(WaitForFileText(record), folder + "\n0\n");
    EXPECT_FALSE(fs::exists(folder + "/x"));
    EXPECT_FALSE(fs::exists(temp.path() + "x"));
}

TEST(SystemTools, AnotherTerminalServesWhenTheDefaultIsMissing) {
    testing_support::TempFolder temp;
    const std::string bin = temp.path() + "bin";
    fs::create_directories(bin);
    const std::string record = temp.path() + "record.txt";
    WriteRecordingProgram(bin + "/xterm", record);
    // No system folders are in PATH here, so an installed default terminal can't be found and the
    // fake xterm has to serve.
    ScopedVariable path("PATH", bin);
    ASSERT_EQ(tools::OpenTerminalAt(temp.path()), 0);
    // The temporary path ends in a slash but pwd prints none; parent_path turns "/t/" into "/t".
    EXPECT_EQ(WaitForFileText(record), fs::path(temp.path()).parent_path().string() + "\n0\n");
}

TEST(SystemTools, NoTerminalCannotBeStarted) {
    testing_support::TempFolder temp;
    // The folder is empty, so no terminal name can be found in it.
    ScopedVariable path("PATH", temp.path());
    EXPECT_EQ(tools::OpenTerminalAt(temp.path()), platform::kExitCannotStart);
}

TEST(SystemTools, CommandsRunInTheTerminalAsTheirOwnArguments) {
    struct Case {
        const char* terminal;
        const char* executeWord;
    };
    // The terminals differ in the word that announces a command, and a wrong one would be taken as
    // an option of the terminal itself.
    for (const Case& c :
         {Case{"/usr/bin/x-terminal-emulator", "-e"}, Case{"/usr/bin/gnome-terminal", "--"},
          Case{"/usr/bin/xfce4-terminal", "-x"}, Case{"/usr/bin/xterm", "-e"}}) {
        const auto arguments = tools::TerminalRunArguments(c.terminal, {"df", "-h"});
        // The seven are the execute word, /bin/sh, three words with the script in the middle, and
        // the two words of the command.
        ASSERT_EQ(arguments.size(), 7u) << c.terminal;
        EXPECT_EQ(arguments[0], c.executeWord) << c.terminal;
        EXPECT_EQ(arguments[1], "/bin/sh");
        // The script names no command: the command follows as "$@".
        EXPECT_EQ(arguments[3].find("df"), std::string::npos);
        EXPECT_EQ(arguments[5], "df");
        EXPECT_EQ(arguments[6], "-h");
    }
}

TEST(SystemTools, TheTerminalRunsTheCommandAndStaysOpen) {
    testing_support::TempFolder temp;
    const std::string bin = temp.path() + "bin";
    fs::create_directories(bin);
    // The fake terminal runs what follows "-e" with a SHELL that records it was reached.
    std::ofstream(bin + "/x-terminal-emulator")
        << "#!/bin/sh\nshift\nexec \"$@\" > '" << temp.path() << "out.part'\n";
    fs::permissions(bin + "/x-terminal-emulator", fs::perms::owner_all);
    // Stands in for the user's shell, which is started once the command has ended. It adds its
    // line to the output and only then renames the file, so the final name appears when both lines
    // are there.
    std::ofstream(bin + "/kept") << "#!/bin/sh\necho kept\n/bin/mv '" << temp.path()
                                 << "out.part' '" << temp.path() << "out.txt'\n";
    fs::permissions(bin + "/kept", fs::perms::owner_all);
    ScopedVariable path("PATH", bin + ":/usr/bin:/bin");
    ScopedVariable shell("SHELL", bin + "/kept");
    ASSERT_EQ(tools::RunInTerminal({"echo", "a $(touch x) b"}, temp.path()), 0);
    // The argument is printed as it was given, its two inner spaces included in one word, and
    // "kept" follows because the shell ran after the command.
    EXPECT_EQ(WaitForFileText(temp.path() + "out.txt"), "a $(touch x) b\nkept\n");
    EXPECT_FALSE(fs::exists(temp.path() + "x"));
}

TEST(SystemTools, ConsoleFolderForWhatTheBrowserShows) {
    struct Case {
        const char* what;
        tools::ConsoleSite site;
        const char* folder;
    };
    // The flags stand for an open archive, the computer view, nothing marked and a marked folder,
    // in that order. With nothing marked the last path is still filled in but must be ignored, and
    // for an archive the path inside it is no folder on disk, so the archive's own folder is used.
    const Case cases[] = {
        {"folder, nothing marked",
         {false, false, true, false, "/data/docs/", "/data/docs/a"},
         "/data/docs/"},
        {"marked folder", {false, false, false, true, "/data/", "/data/docs/"}, "/data/docs/"},
        {"marked file", {false, false, false, false, "/data/", "/data/docs/a.txt"}, "/data/docs/"},
        {"open archive", {true, false, true, false, "/data/a.7z", "x/y"}, "/data/"},
        {"computer view, nothing marked", {false, true, true, false, "Computer", "/mnt/usb"}, "/"},
        {"computer view, marked volume",
         {false, true, false, false, "Computer", "/mnt/usb/"},
         "/mnt/usb/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::ConsoleFolder(c.site), c.folder) << c.what;
}

} // namespace system_tools_tests
