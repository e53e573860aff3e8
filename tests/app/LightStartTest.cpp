#include "AppTestSupport.h"
#include "app/frame/MainMenu.h"
#include "app/jobpages/TaskLaunch.h"
#include "appearance/WindowAppearance.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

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

QImage Drawn(const QIcon& icon, int side) {
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The standard pictures are made when first drawn: drawn, measured or changed, each is the
// picture Fusion itself gives, also for a control and after the control has gone.
TEST(LightStart, StandardPicturesMadeWhenDrawnAreFusionsOwn) {
    testing_support::EnsureQApplication();
    ApplyProgramLook(false);
    QStyle* style = QApplication::style();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    for (QStyle::StandardPixmap which :
         {QStyle::SP_DirIcon, QStyle::SP_MessageBoxWarning, QStyle::SP_ArrowBack,
          QStyle::SP_FileDialogContentsView, QStyle::SP_ToolBarHorizontalExtensionButton}) {
        const QIcon expected = fusion->standardIcon(which);
        const QIcon icon = style->standardIcon(which);
        EXPECT_EQ(icon.isNull(), expected.isNull()) << which;
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes()) << which;
        for (int side : {12, 16, 32, 64}) {
            EXPECT_EQ(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)))
                << which;
            EXPECT_EQ(Drawn(icon, side), Drawn(expected, side)) << which << " " << side;
            EXPECT_EQ(icon.pixmap(side, QIcon::Disabled).toImage(),
                      expected.pixmap(side, QIcon::Disabled).toImage())
                << which;
            QImage painted(side + 4, side + 4, QImage::Format_ARGB32);
            QImage paintedExpected = painted;
            painted.fill(Qt::transparent);
            paintedExpected.fill(Qt::transparent);
            {
                QPainter painter(&painted);
                icon.paint(&painter, QRect(2, 2, side, side));
                QPainter other(&paintedExpected);
                expected.paint(&other, QRect(2, 2, side, side));
            }
            EXPECT_EQ(painted, paintedExpected) << which << " " << side;
        }
        auto control = std::make_unique<QWidget>();
        const QIcon forControl = style->standardIcon(which, nullptr, control.get());
        control.reset();
        EXPECT_EQ(Drawn(forControl, 16), Drawn(expected, 16)) << which;
    }
    // A kept picture that a caller adds to stays the picture with the addition.
    QIcon changed = style->standardIcon(QStyle::SP_TrashIcon);
    QPixmap red(48, 48);
    red.fill(Qt::red);
    changed.addPixmap(red);
    EXPECT_EQ(changed.pixmap(48, 48).toImage().pixel(24, 24), QColor(Qt::red).rgb());
    EXPECT_FALSE(
        style->standardIcon(QStyle::SP_TrashIcon).availableSizes().contains(QSize(48, 48)));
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
