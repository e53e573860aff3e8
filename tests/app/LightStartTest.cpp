#include "AppTestSupport.h"
#include "app/frame/MainMenu.h"
#include "app/jobpages/TaskLaunch.h"
#include "appearance/WindowAppearance.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <gtest/gtest.h>

namespace light_start_tests {

// The look keeps the pictures it has made: the same request gives the same picture, a request
// for a control still reaches the style, and a control's own style starts from Fusion.
TEST(LightStart, TheLookKeepsStandardPicturesAndStaysFusion) {
    testing_support::EnsureQApplication();
    ApplyProgramLook(false);
    QStyle* style = QApplication::style();
    const QIcon first = style->standardIcon(QStyle::SP_DirIcon);
    const QIcon again = style->standardIcon(QStyle::SP_DirIcon);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(style->standardIcon(QStyle::SP_FileIcon).cacheKey(), first.cacheKey());
    QWidget control;
    EXPECT_FALSE(style->standardIcon(QStyle::SP_DirIcon, nullptr, &control).isNull());
    EXPECT_EQ(ProgramBaseStyle()->name().toLower(), "fusion");
}

// Items found by name through the index are the ones a search of the window finds, also after
// items come, go and are renamed.
TEST(LightStart, MenuItemsByNameFollowTheWindow) {
    app_test::ScratchUser user;
    ProgramSession session = app_test::CreatedProgram();
    ASSERT_TRUE(session.mainWindow);
    TFormKivch& form = *session.mainWindow;
    MainMenu& menus = *form.menus;
    for (const char* name : {"mQuit", "mSelectAll", "mHelp", "mDefaults"}) {
        QAction* expected = nullptr;
        if (auto* menu = form.findChild<QMenu*>(name))
            expected = menu->menuAction();
        else
            expected = form.findChild<QAction*>(name);
        ASSERT_NE(expected, nullptr) << name;
        EXPECT_EQ(menus.Item(name), expected) << name;
    }
    EXPECT_EQ(menus.Item("mHelp"), menus.mHelp->menuAction());

    auto* added = menus.mHelp->addAction("later");
    added->setObjectName("itemAddedLater");
    EXPECT_EQ(menus.Item("itemAddedLater"), added);
    added->setObjectName("itemRenamed");
    EXPECT_EQ(menus.Item("itemAddedLater"), nullptr);
    EXPECT_EQ(menus.Item("itemRenamed"), added);
    delete added;
    EXPECT_EQ(menus.Item("itemRenamed"), nullptr);
    EXPECT_EQ(menus.Item("noSuchItem"), nullptr);
}

// A run from the command line leaves its hidden window's controls as they are; a shown window,
// or a hidden one in a session a user drives, is disabled while a task runs, and enabled after.
TEST(LightStart, OnlyAWindowThatCanTakeInputIsDisabledForATask) {
    app_test::ScratchUser user;
    ProgramSession session = app_test::CreatedProgram();
    ASSERT_TRUE(session.mainWindow);
    TFormKivch& form = *session.mainWindow;
    QWidget* body = form.centralWidget();
    ASSERT_NE(body, nullptr);

    form.hide();
    form.state.flags.InteractiveSession = false;
    SetMainWindowBodyEnabled(form, false);
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(form.menuBar()->isEnabled());

    form.state.flags.InteractiveSession = true;
    SetMainWindowBodyEnabled(form, false);
    EXPECT_FALSE(body->isEnabled());
    EXPECT_FALSE(form.menuBar()->isEnabled());
    // Enabling runs whatever the window's state: nothing disabled before stays so.
    form.state.flags.InteractiveSession = false;
    SetMainWindowBodyEnabled(form, true);
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(form.menuBar()->isEnabled());

    form.show();
    SetMainWindowBodyEnabled(form, false);
    EXPECT_FALSE(body->isEnabled());
    SetMainWindowBodyEnabled(form, true);
    EXPECT_TRUE(body->isEnabled());
    form.state.flags.SaveStateOnClose = false;
    form.hide();
}

} // namespace light_start_tests
