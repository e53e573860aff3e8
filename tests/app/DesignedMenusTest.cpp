// The designed menus as the user meets them: items that hold others open them as a sub-menu,
// titles cannot be chosen, and the view switches of the menus change what the window shows.
#include "AppTestSupport.h"
#include "app/BrowserPage.h"
#include "support/DialogDriver.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace designed_menus_tests {

using namespace app_test;

namespace {

std::vector<std::string> NamesIn(QMenu* menu) {
    std::vector<std::string> names;
    for (QAction* item : menu->actions())
        if (!item->isSeparator()) names.push_back(item->objectName().toStdString());
    return names;
}

int HiddenColumns(QTableView* list) {
    int hidden = 0;
    for (int k = 0; k < list->horizontalHeader()->count(); ++k)
        hidden += list->horizontalHeader()->isSectionHidden(k) ? 1 : 0;
    return hidden;
}

} // namespace

TEST(DesignedMenus, ItemsHoldingOthersOpenThemAsASubMenu) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const struct {
        const char* parent;
        std::vector<std::string> children;
    } cases[] = {
        {"mcolumns",
         {"mcname", "mctype", "mcsize", "mcpacked", "mcdate", "mcatt", "mccrc", "mcfree", "mcfs",
          "mccreated", "mcaccessed", "mcmethod", "mccomment"}},
        {"pmrender", {"pmrendernative", "pmrendersharp", "pmrendersoft"}},
        {"modock", {"motl", "mot", "motr", "mor", "mobr", "mob", "mobl", "mol", "modefault"}},
        {"mshowgroups", {"mshowb", "mshowfs", "mshowh"}},
        {"pmstylepresets",
         {"pmspminimal", "pmspclassic", "pmspmodern", "pmspold", "pmsppostmodern"}},
        {"MenuItemTB",
         {"pmtoollarge", "pmtoolmedium", "pmtoolsmall", "pmtoolcompact", "pmtoolnone", "mthl"}},
        {"mfilebrowser",
         {"pmsizesmall", "pmsizemedium", "pmsizelarge", "pmsizelargep", "pmsizelargepp",
          "pmsizelargeppp", "pmsizelargepppp"}},
        {"mzoom",
         {"mz50", "mz67", "mz80", "mz87", "mz100", "mz115", "mz125", "mz150", "mz175", "mz200"}},
        {"pmjumpbreadcrumb", {"mbtext", "mbkde", "mbgnome", "mbgnome4", "mbmac"}},
        {"pmtabsbook", {"pmtabsbookmarkadd", "pmtabsbookmarkorg"}},
        {"pmsaveas", {"pmsaveastxt", "pmsaveastsv", "pmsaveascsv", "pmsaveascsvl"}},
        {"pmbreadfun", {"pmfunaz"}},
        {"mDate",
         {"mDateYear", "mDateMonth", "mDateWeek", "mDateDay", "mDateHour", "msameyear",
          "msamemonth", "msameweek", "msameday", "msamehour", "mDateRecent", "mDateERecent",
          "mDateEqual", "mDateEOlder", "mDateOlder"}},
        {"mSize",
         {"msize0", "msize100k", "msize10m", "msize100m", "msizeover", "msizesimilar",
          "msizesimilar50", "mSizeSmaller", "mSizeESmaller", "mSizeEqual", "mSizeELarger",
          "mSizeLarger"}},
        {"mPackedSize",
         {"mpackedempty", "mpacked100k", "mpacked10m", "mpacked100m", "mpackedover",
          "mpackedsimilar", "mpackedsimilar50", "mPSSmaller", "mPSESmaller", "mPSEqual",
          "mPSELarger", "mPSLarger"}},
    };
    for (const auto& c : cases) {
        auto* parent = form->designed.Get<QAction>(c.parent);
        ASSERT_NE(parent, nullptr) << c.parent;
        ASSERT_NE(parent->menu(), nullptr) << c.parent;
        EXPECT_EQ(NamesIn(parent->menu()), c.children) << c.parent;
    }
}

TEST(DesignedMenus, TitlesAndItemsNothingShowsCannotBeChosen) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // Titles over the breadcrumb levels and the session's locations.
    for (const char* title : {"mbc0", "mexttoc0", "mexttos0", "pmnavbc0"}) {
        auto* item = form->designed.Get<QAction>(title);
        ASSERT_NE(item, nullptr) << title;
        EXPECT_FALSE(item->isEnabled()) << title;
    }
    // Items the window has but never shows.
    for (const char* name : {"pmh9", "pmjb24"}) {
        auto* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->isVisible()) << name;
    }
    // The name column is always there: checked, not to be switched off.
    for (const char* name : {"mcname", "pmcname"}) {
        auto* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isChecked()) << name;
        EXPECT_FALSE(item->isEnabled()) << name;
    }
}

TEST(DesignedMenus, ColumnSwitchesOfBothMenusShowAndHideTheColumn) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    const struct {
        const char* mainItem;
        const char* headerItem; // nullptr: the main menu's switch only
        bool& shown;
    } cases[] = {
        {"mctype", "pmctype", settings.ShowColumn[1]},
        {"mcsize", "pmcsize", settings.ShowColumn[2]},
        {"mcpacked", "pmcpacked", settings.ShowColumn[3]},
        {"mcdate", "pmcdate", settings.ShowColumn[4]},
        {"mcatt", "pmcatt", settings.ShowColumn[9]},
        {"mccrc", "pmccrc", settings.ShowColumn[10]},
        {"mcfree", "pmcfree", settings.ShowDriveColumn[3]},
        {"mcfs", nullptr, settings.ShowDriveColumn[4]}, // no twin in the header menu
    };
    for (const auto& c : cases) {
        auto* mainItem = form->designed.Get<QAction>(c.mainItem);
        ASSERT_NE(mainItem, nullptr) << c.mainItem;
        const bool before = c.shown;
        mainItem->trigger();
        EXPECT_EQ(c.shown, !before) << c.mainItem;
        EXPECT_EQ(mainItem->isChecked(), !before) << c.mainItem;
        if (c.headerItem == nullptr) {
            mainItem->trigger();
            EXPECT_EQ(c.shown, before) << c.mainItem;
            continue;
        }
        auto* headerItem = form->designed.Get<QAction>(c.headerItem);
        ASSERT_NE(headerItem, nullptr) << c.headerItem;
        EXPECT_EQ(headerItem->isChecked(), !before) << c.headerItem;
        headerItem->trigger();
        EXPECT_EQ(c.shown, before) << c.headerItem;
        EXPECT_EQ(mainItem->isChecked(), before) << c.mainItem;
    }

    // In the file browser the type column goes away and comes back.
    QTableView* list = form->browser->ListViewBrowser;
    ASSERT_TRUE(settings.ShowColumn[1]);
    const int hiddenBefore = HiddenColumns(list);
    form->designed.Get<QAction>("mctype")->trigger();
    EXPECT_EQ(HiddenColumns(list), hiddenBefore + 1);
    form->designed.Get<QAction>("pmctype")->trigger();
    EXPECT_EQ(HiddenColumns(list), hiddenBefore);
}

TEST(DesignedMenus, ViewItemsOfTheStyleAndHeaderMenusRun) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;

    // The clipboard items put the clipboard in the bottom panel and take it back.
    for (const char* name : {"pmclip", "po_clip"}) {
        auto* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        const int before = settings.StatusBarView;
        ASSERT_NE(before, 5) << name;
        item->trigger();
        EXPECT_EQ(settings.StatusBarView, 5) << name;
        item->trigger();
        EXPECT_NE(settings.StatusBarView, 5) << name;
    }

    // "Highlight toolbar buttons" flips the setting and its check mark.
    auto* highlight = form->designed.Get<QAction>("mthl");
    ASSERT_NE(highlight, nullptr);
    const bool highlighted = settings.ToolbarHighlight;
    highlight->trigger();
    EXPECT_EQ(settings.ToolbarHighlight, !highlighted);
    EXPECT_EQ(highlight->isChecked(), !highlighted);
    highlight->trigger();
    EXPECT_EQ(settings.ToolbarHighlight, highlighted);

    // "Copy path" of the header menu shows the paths window.
    std::string opened;
    testing_support::WhenModalOpens([&opened](QWidget* modal) {
        opened = modal->objectName().toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
    auto* copyPath = form->designed.Get<QAction>("pmhcopypath");
    ASSERT_NE(copyPath, nullptr);
    copyPath->trigger();
    EXPECT_EQ(opened, "FormPaths");
}

} // namespace designed_menus_tests
