// The start-up password of the privacy setting, on the started program.
#include "ProgramRunSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace start_password_program_tests {

using namespace app_test;

namespace {

const char* const kPrivacy = "[privacy_mode directive";

void SetPrivacy(const ScratchUser& user, int mode) {
    FirstRun(user);
    const std::string conf =
        WithConfValue(ReadText(user.ConfFile()), kPrivacy, std::to_string(mode));
    std::ofstream(user.ConfFile()) << conf;
}

} // namespace

// The prompt that cannot be skipped: Cancel ends the program before its window shows.
TEST(StartPassword, CancelOfTheMandatoryPromptEndsTheProgram) {
    ScratchUser user;
    SetPrivacy(user, 2);
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith("click FormPW/ButtonPanelPWCancel; waitfor Formkivch; dump " +
                                  dump + "; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_FALSE(std::filesystem::exists(dump)) << "the main window never showed";
}

// OK with neither password nor keyfile asks again; a keyfile alone lets the program start.
TEST(StartPassword, MandatoryPromptAsksUntilAPasswordOrKeyfileIsGiven) {
    ScratchUser user;
    SetPrivacy(user, 2);
    const std::string keyfile = user.root().path() + "key.bin";
    std::ofstream(keyfile) << "key material";
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith(
        "click FormPW/ButtonPanelPWOK; set FormPW/EditPWkeyfile=" + keyfile +
        "; click FormPW/ButtonPanelPWOK; waitfor Formkivch; dump " + dump + "; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(DumpLine(ReadText(dump), "Formkivch").at(1), "1") << "the main window shows";
}

// The prompt that may be skipped: Cancel goes on to the window.
TEST(StartPassword, CancelOfTheOptionalPromptStartsTheProgram) {
    ScratchUser user;
    SetPrivacy(user, 1);
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith("click FormPW/ButtonPanelPWCancel; waitfor Formkivch; dump " +
                                  dump + "; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(DumpLine(ReadText(dump), "Formkivch").at(1), "1");
}

} // namespace start_password_program_tests
