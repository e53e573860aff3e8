// The reset routines in a started program: the window's zoom and bounds before the reload, and
// the history lists.
#include "AppTestSupport.h"
#include "app/settings/ResetCommands.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

namespace reset_commands_window_tests {

using namespace app_test;

namespace {

// Answers the next message dialogs with the buttons named, one per dialog.
void AnswerDialogs(std::vector<const char*> buttons) {
    // The empty list ends the recursion: after the last named button no further handler is armed.
    if (buttons.empty()) return;
    // The lambda owns a copy of the list, and mutable lets it drop the name it has just used.
    testing_support::WhenModalOpens([buttons](QWidget* window) mutable {
        const char* button = buttons.front();
        buttons.erase(buttons.begin());
        // Armed before the click, because the click may itself bring up the next dialog.
        AnswerDialogs(buttons);
        testing_support::ClickButton(window, button);
    });
}

} // namespace

TEST(ResetCommandsWindow, AResetScalesTheZoomedWindowBackToItsNormalBounds) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    form->state.theme.current.zoom = 150;
    // Read after the zoom is set to 150 in the state alone, so this size is the one the reset
    // scales by 100/150: 15 points would become 10.
    const qreal zoomedFont = form->font().pointSizeF();
    form->showMaximized();
    AnswerDialogs({"byes", "bno"});
    ASSERT_TRUE(ResetAllSettings(*form));
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry(), QRect(64, 64, 1024, 600));
    EXPECT_NEAR(form->font().pointSizeF(), zoomedFont * 100 / 150, 0.5);
    EXPECT_EQ(form->windowTitle(), "Tessaro");
}

TEST(ResetCommandsWindow, ClearingTheHistoryEmptiesTheThreeListsWithoutAsking) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    // The filled slots differ per list, 0, 3 and 7, so clearing only the first entry would not
    // pass.
    settings.RecentArchives[0] = "/a/b.7z";
    settings.RecentFolders[3] = "/a/";
    settings.SearchHistory[7] = "*.txt";
    ClearHistoryMenus(*form);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(settings.RecentArchives[i], "");
        EXPECT_EQ(settings.RecentFolders[i], "");
        EXPECT_EQ(settings.SearchHistory[i], "");
    }
}

} // namespace reset_commands_window_tests
