// The main window stays as the user left it: maximised through page changes and through a hide
// and show around a task, whatever the desktop does meanwhile; its normal bounds on the screen.
#include "AppTestSupport.h"
#include "app/window/MainPages.h"
#include "app/input/TrayCommands.h"
#include "app/window/WindowPlacement.h"
#include "app/window/WindowPlacementRules.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace window_placement_window_tests {

using namespace app_test;

namespace {

TEST(WindowPlacementRules, FitInsideMovesAndShrinksOnlyWhatStandsOut) {
    const WindowBox area{0, 0, 1600, 1000};
    const struct {
        WindowBox window;
        WindowBox fitted;
    } cases[] = {
        {{64, 64, 1024, 600}, {64, 64, 1024, 600}},     // inside: unchanged
        {{288, 64, 1360, 600}, {240, 64, 1360, 600}},   // past the right edge: moved left
        {{-50, -20, 800, 600}, {0, 0, 800, 600}},       // above and left: moved in
        {{900, 700, 800, 600}, {800, 400, 800, 600}},   // past both far edges
        {{100, 100, 2000, 1200}, {0, 0, 1600, 1000}},   // larger than the screen: shrunk
        {{1700, 1100, 300, 200}, {1300, 800, 300, 200}} // wholly off: brought back
    };
    for (const auto& c : cases) {
        const WindowBox got = FitInside(c.window, area);
        EXPECT_EQ(got.left, c.fitted.left) << c.window.left;
        EXPECT_EQ(got.top, c.fitted.top) << c.window.left;
        EXPECT_EQ(got.width, c.fitted.width) << c.window.left;
        EXPECT_EQ(got.height, c.fitted.height) << c.window.left;
    }
    // A second screen to the left keeps its own coordinates.
    const WindowBox left = FitInside({-1500, 10, 1024, 600}, {-1280, 0, 1280, 1024});
    EXPECT_EQ(left.left, -1280);
    EXPECT_EQ(FitInside({5, 5, 10, 10}, {}).left, 5); // no area: as it is
}

class WindowPlacementWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
        main->showMaximized();
        Settle();
        ASSERT_TRUE(main->isMaximized());
    }

    static void Settle() {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    }

    // What a window manager does on its own: the state changes from the desktop's side.
    void DesktopSets(Qt::WindowStates states) {
        main->windowHandle()->setWindowStates(states);
        Settle();
    }

    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

TEST_F(WindowPlacementWindowTest, PagesChangeAndTheWindowStaysMaximised) {
    for (const char* page : {"extract", "open", "archive", "open", "defaults", "open"}) {
        SetMainPage(*main, page);
        Settle();
        EXPECT_TRUE(main->isMaximized()) << page;
        // The desktop drops the state in answer to the page's new size.
        DesktopSets(Qt::WindowNoState);
        Settle();
        EXPECT_TRUE(main->isMaximized()) << page;
    }
}

TEST_F(WindowPlacementWindowTest, HiddenForATaskAndShownAgainItIsStillMaximised) {
    main->hide();
    Settle();
    DesktopSets(Qt::WindowNoState);
    main->show();
    Settle();
    EXPECT_TRUE(main->isMaximized());

    // The same when the desktop takes the state once the window is mapped again.
    main->setVisible(false);
    Settle();
    main->setVisible(true);
    DesktopSets(Qt::WindowNoState);
    Settle();
    EXPECT_TRUE(main->isMaximized());
}

TEST_F(WindowPlacementWindowTest, TheTrayGivesTheWindowBackAsItWas) {
    main->showMinimized();
    Settle();
    RestoreFromTray(*main);
    Settle();
    EXPECT_TRUE(main->isMaximized());
    EXPECT_FALSE(main->isMinimized());
}

TEST_F(WindowPlacementWindowTest, TheUsersOwnChoiceIsKept) {
    SetMainPage(*main, "extract");
    main->showNormal(); // the program's own command, as the full-screen key gives it
    Settle();
    EXPECT_FALSE(main->isMaximized());
    SetMainPage(*main, "open");
    Settle();
    EXPECT_FALSE(main->isMaximized());
    main->showMaximized();
    Settle();
    EXPECT_TRUE(main->isMaximized());
}

TEST_F(WindowPlacementWindowTest, NormalBoundsComeBackOnTheScreen) {
    main->showNormal();
    Settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main->move(screen.right() - 100, screen.top() + 10);
    Settle();
    SetMainPage(*main, "extract");
    Settle();
    SetMainPage(*main, "open");
    Settle();
    const QRect frame = main->frameGeometry();
    EXPECT_GE(frame.left(), screen.left());
    EXPECT_LE(frame.left() + std::min(frame.width(), screen.width()),
              screen.left() + screen.width());
}

} // namespace

} // namespace window_placement_window_tests
