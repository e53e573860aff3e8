// Items met while clicking through the started program, each doing what it says or not offered.
#include "ProgramRunSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace clicked_items_program_tests {

using namespace app_test;

// OK in the password manager with no master password says why the window comes back.
TEST(ClickedItemsProgram, PasswordManagerAsksForItsMasterPassword) {
    ScratchUser user;
    auto outcome = RunProgramWith(
        "click mpm; waitfor FormPM; click FormPM/ButtonPanelPMOK; "
        "waitfor FormDlg/bok; click bok; waitfor FormPM; click FormPM/ButtonPanelPMCancel; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(
        outcome.output.find("Setting a password/keyfile to encrypt password list is mandatory"),
        std::string::npos)
        << outcome.output;
}

// The drop menus offer copy and move only for a drop; opened without one they offer neither.
TEST(ClickedItemsProgram, DropMenusWithoutADropOfferNoCopyOrMove) {
    ScratchUser user;
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith("waitfor Formkivch; click pmsystoapp; click pmintdd; dump " +
                                  dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string text = ReadText(dump);
    for (const char* item : {"pms2a_copy", "pms2a_move", "pmintddcopy", "pmintddmove"})
        EXPECT_EQ(DumpLine(text, item).at(2), "0") << item << " is not enabled";
}

// "Search and drag here" of the job lists opens the program's own search prompt on the browser.
TEST(ClickedItemsProgram, SearchAndDragHereOpensTheSearchPrompt) {
    ScratchUser user;
    const std::string folder = user.root().path() + "files/";
    std::filesystem::create_directories(folder);
    auto outcome =
        RunProgramWith("page archive; click pmSearchAdd; waitfor FormInput; key Escape; close",
                       {"-ext2open", folder});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("127"), std::string::npos) << outcome.output;
}

} // namespace clicked_items_program_tests
