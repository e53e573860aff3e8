// The "-add2" format switches checked from outside: the program started with one switch and no
// item prepares the archive page for the format (and, for the Kiv encryption switches, asks for
// the password), then waits; a dump shows what it set.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace format_switches_program_tests {

namespace {

using app_test::DumpLine;
using app_test::ReadText;
using app_test::RunProgramWith;
using app_test::ScratchUser;

TEST(FormatSwitchesProgram, EachSwitchSetsUpItsFormat) {
    ScratchUser user;
    // RAR is made by a rar program: one stands on the search path for "-add2rar".
    const std::string bin = user.root().path() + "bin/";
    std::filesystem::create_directories(bin);
    testing_support::WriteFakeProgram(bin + "rar", "exit 0\n");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const struct {
        const char* word;
        const char* shownPanel;
        const char* format;     // the format list's choice
        const char* checkedBox; // checked after the start; empty: none to look at
        bool asksPassword;
    } cases[] = {
        {"-add2arc", "PanelARC", "ARC", "", false},
        {"-add2sfxarc", "PanelARC", "Self-extracting ARC", "CheckBoxARCsfx", false},
        {"-add2rar", "PanelCustom", "Custom/RAR", "", false},
        {"-add2crypt", "PanelKIV", "KIV", "", true},
        {"-add2crypti", "PanelKIV", "KIV", "", true},
        {"-add27zmail", "Panel7z", "7Z", "CheckBoxMailAdd", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.word);
        const std::string dump = user.root().path() + std::string(test.word) + ".txt";
        std::string steps;
        if (test.asksPassword) steps += "click FormPW/ButtonPanelPWCancel; ";
        steps += "dump " + dump + "; close";
        ::setenv("PATH", (bin + ":" + path).c_str(), 1);
        const auto outcome = RunProgramWith(steps, {test.word});
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        const std::string text = ReadText(dump);
        const auto type = DumpLine(text, "cbType");
        ASSERT_EQ(type.size(), 11u);
        EXPECT_EQ(type[8], test.format);
        for (const char* panel : {"Panel7z", "PanelARC", "PanelCustom", "PanelKIV", "PanelPAQ"}) {
            const auto line = DumpLine(text, panel);
            ASSERT_EQ(line.size(), 11u) << panel;
            EXPECT_EQ(line[10], std::string(panel) == test.shownPanel ? "0" : "1") << panel;
        }
        if (*test.checkedBox) {
            const auto line = DumpLine(text, test.checkedBox);
            ASSERT_EQ(line.size(), 11u);
            EXPECT_EQ(line[3], "1") << test.checkedBox;
        }
        if (test.asksPassword) {
            EXPECT_EQ(DumpLine(text, "ComboBoxKIVStream")[8], "AES+Twofish+Serpent EAX 256 bit");
            if (std::string(test.word) == "-add2crypti") {
                EXPECT_EQ(DumpLine(text, "CheckBoxDeleteInputAdd")[3], "0");
            }
        }
    }
}

// "-add2sfx7z d" makes d.exe with the console module of this system: it can be run as it is and,
// run in an empty folder, gives back d equal.
TEST(FormatSwitchesProgram, SelfExtracting7zRunsAndGivesBackItsFolder) {
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = user.root().path() + "w/";
    user.root().Write("w/d/a.txt", "alpha\n");
    user.root().Write("w/d/sub/b.bin", std::string(4000, 'b') + "\x01\x02\xff");
    const app_test::ProgramEnd made =
        app_test::RunToEnd({.arguments = {"-add2sfx7z", "d"}, .folder = dir});
    ASSERT_TRUE(made.byItself) << made.errors;
    ASSERT_EQ(made.code, 0) << made.errors;
    const std::string program = dir + "d.exe";
    ASSERT_TRUE(std::filesystem::is_regular_file(program)) << made.errors;
    EXPECT_EQ(::access(program.c_str(), X_OK), 0) << "d.exe is not executable";
    const std::string out = user.root().path() + "out/";
    std::filesystem::create_directories(out);
    const auto ran = platform::RunAndCapture({program, "-y"}, {}, out);
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(testing_support::TreeSnapshot(out + "d"), testing_support::TreeSnapshot(dir + "d"));
}

// The console module gives a stored symbolic link back as an empty file, and zpaq stores no
// links at all: "-add2sfx7z" and "-add2zpaq" of a folder that holds one name it and ask first.
// No makes nothing and the run ends with 2; Yes makes the archive as before.
TEST(FormatSwitchesProgram, ArchivesThatLoseLinksAskFirst) {
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = user.root().path() + "w/";
    user.root().Write("w/d/a.txt", "alpha\n");
    std::filesystem::create_symlink("a.txt", dir + "d/link");
    const std::string question = "The inputs hold 1 symbolic link(s) (d/link)";
    const struct {
        const char* word;
        const char* archive;
        const char* why;
    } formats[] = {
        {"-add2sfx7z", "d.exe", "its module cannot make links"},
        {"-add2zpaq", "d.zpaq", "zpaq stores no links: the archive would leave each of them out"},
    };
    for (const auto& format : formats)
        for (const char* answer : {"bno", "byes"}) {
            SCOPED_TRACE(std::string(format.word) + " " + answer);
            const app_test::ProgramEnd made = app_test::RunToEnd(
                {.arguments = {format.word, "d"},
                 .folder = dir,
                 .steps = std::string("waitfor FormDlg/") + answer + "; click " + answer});
            ASSERT_TRUE(made.byItself) << made.errors;
            EXPECT_NE(made.errors.find(question), std::string::npos) << made.errors;
            EXPECT_NE(made.errors.find(format.why), std::string::npos) << made.errors;
            const bool yes = std::string(answer) == "byes";
            EXPECT_EQ(made.code, yes ? 0 : 2) << made.errors;
            EXPECT_EQ(std::filesystem::exists(dir + format.archive), yes) << made.errors;
        }
}

} // namespace

} // namespace format_switches_program_tests
