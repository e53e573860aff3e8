// The "-add2" format switches checked from outside: the program started with one switch and no
// item prepares the archive page for the format (and, for the Kiv encryption switches, asks for
// the password), then waits; a dump shows what it set.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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

} // namespace

} // namespace format_switches_program_tests
