// The frame of the browser page in the shown window: the main menu as a pop-up by page, the
// password indicators, the title tabs under the mouse and the quick-extract destinations.
#include "AppTestSupport.h"
#include "app/ArchivePage.h"
#include "app/MainPages.h"
#include "app/MenuCopies.h"
#include "app/TitleTabLook.h"
#include "app/ToolbarWindow.h"
#include "options/UnitPW.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using namespace app_test;

namespace {

class BrowserFrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
    }

    QAction* PopupItem(const char* name) const {
        auto* menu = main->designed.Get<QMenu>("pmmain");
        if (menu == nullptr) return nullptr;
        for (QAction* item : menu->actions())
            if (item->objectName() == name) return item;
        return nullptr;
    }

    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

TEST_F(BrowserFrameWindowTest, MainMenuPopupFollowsThePage) {
    SetMainPage(*main, "archive");
    for (const char* name : {"mEdit", "mBrowse", "mOrganize"}) {
        QAction* item = PopupItem(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->isEnabled()) << name;
    }
    ASSERT_NE(PopupItem("mLayout"), nullptr);
    EXPECT_TRUE(PopupItem("mLayout")->isEnabled());
    ASSERT_NE(PopupItem("pmshowstylemenu"), nullptr);
    EXPECT_TRUE(PopupItem("pmshowstylemenu")->isVisible());

    SetMainPage(*main, "open");
    EXPECT_FALSE(PopupItem("mLayout")->isEnabled());
    EXPECT_TRUE(PopupItem("mEdit")->isEnabled());

    // A copy runs its source; an item without a caption gives a hidden copy.
    QMenu sourceMenu;
    QAction* source = sourceMenu.addAction("Run me");
    source->setObjectName("mfunsample");
    int runs = 0;
    QObject::connect(source, &QAction::triggered, [&runs] { ++runs; });
    QAction* parent = new QAction("Parent", &sourceMenu);
    parent->setMenu(&sourceMenu);
    QObject owner;
    QAction* copy = CloneMenuItem(*main, parent, 0, &owner);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->menu(), nullptr);
    ASSERT_EQ(copy->menu()->actions().size(), 1);
    copy->menu()->actions().front()->trigger();
    EXPECT_EQ(runs, 1);
    QAction blank;
    QAction* blankCopy = CloneMenuItem(*main, &blank, 1, &owner);
    EXPECT_FALSE(blankCopy->isVisible());
}

TEST_F(BrowserFrameWindowTest, KeyfileAloneMarksThePasswordItems) {
    TFormPW& dialog = *main->windows.FormPW;
    dialog.EditPWpass->clear();
    dialog.EditPWkeyfile->setText("/tmp/some.key");
    UpdatePasswordIndicators(*main);
    for (const char* name : {"msetpw", "po_setpw", "menupw", "pmqesetpw", "MenuItemPW"}) {
        if (auto* item = main->designed.Get<QAction>(name)) {
            EXPECT_TRUE(item->text().endsWith(" *")) << name << ": " << item->text().toStdString();
        }
    }
    dialog.EditPWkeyfile->clear();
    UpdatePasswordIndicators(*main);
    auto* item = main->designed.Get<QAction>("msetpw");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->text().endsWith(" *"));
}

TEST_F(BrowserFrameWindowTest, HoveringTheSelectedTitleTabChangesNothing) {
    SetMainPage(*main, "archive");
    ASSERT_EQ(main->state.pages.SelectedAddTitle, 1);
    const TitleTabRow& row = main->archive->titleTabs;
    const auto looks = [&row] {
        std::vector<QString> out;
        for (size_t i = 0; i < row.labels.size(); ++i)
            out.push_back(row.markers[i]->styleSheet() + row.links[i]->styleSheet() +
                          row.labels[i]->styleSheet());
        return out;
    };
    const auto before = looks();
    TitleTabHover(*main, TitleTabGroup::Add, 1, true);
    EXPECT_EQ(looks(), before);
    TitleTabHover(*main, TitleTabGroup::Add, 1, false);
    EXPECT_EQ(looks(), before);
    TitleTabHover(*main, TitleTabGroup::Add, 2, true);
    EXPECT_NE(looks()[1], before[1]);
    TitleTabHover(*main, TitleTabGroup::Add, 2, false);
    EXPECT_EQ(looks(), before);

    SelectAddTitleTab(*main, 3);
    EXPECT_EQ(main->state.pages.SelectedAddTitle, 3);
    EXPECT_FALSE(main->archive->SubPages()[2]->isHidden());
    EXPECT_TRUE(main->archive->SubPages()[0]->isHidden());
}

TEST_F(BrowserFrameWindowTest, TwoBookmarksInOneFolderGiveOneQuickExtractEntry) {
    StringGrid& bookmarks = main->state.StringGridBookmarks;
    bookmarks.SetRowCount(3);
    bookmarks.Cell(2, 1) = "/data/r&d/one.7z";
    bookmarks.Cell(2, 2) = "/data/r&d/two.zip";
    main->state.settings.LastExtractPath.clear();
    ShowExtractActionsMenu(*main);
    auto* first = main->designed.Get<QAction>("pmqe1fav");
    auto* second = main->designed.Get<QAction>("pmqe2fav");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().contains("/data/r&&d/ (Ctrl+1)")) << first->text().toStdString();
    EXPECT_FALSE(second->isVisible());
}

} // namespace
