// The designed menus as the user meets them: items that hold others open them as a sub-menu,
// titles cannot be chosen, and the view switches of the menus change what the window shows.
#include "AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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
        {"mbrowsersort",
         {"mbrowsercname", "mbrowserctype", "mbrowsercsize", "mbrowsercpacked", "mbrowsercdate",
          "mbrowserccreated", "mbrowsercaccessed", "mbrowsercmethod", "mbrowserccomment",
          "mbrowsercatt", "mbrowserccrc"}},
        {"po_more",
         {"pob_adler", "pob_crc16", "pob_crc24", "pob_crc32", "pob_crc64", "pob_edonkey", "pob_md4",
          "pob_md5", "pob_ripemd", "pob_sha1", "pob_blake2s", "pob_sha256", "pob_sha3256",
          "pob_blake2b", "pob_sha512", "pob_sha3512", "pob_whirlpool"}},
        {"pmstylesidebar", {"pmsnav", "pmstree", "pmscompact", "pmsnone"}},
        {"pmstylestatus",
         {"pmmstatus_status", "pmmstatus_bookmarks", "pmmstatus_ra", "pmmstatus_r",
          "pmmstatus_clipboard", "pmstatusnone"}},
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
    // Menus that hold their fixed items before the ones the user's applications add.
    const struct {
        const char* parent;
        std::vector<std::string> first;
    } leading[] = {
        {"pmapp", {"pmapprun", "pmappapps"}},
        {"po_open", {"MenuItemOpen_run", "owapps"}},
        {"MenuItemOpen_preview", {"powRun", "powapps"}},
    };
    for (const auto& c : leading) {
        auto* parent = form->designed.Get<QAction>(c.parent);
        ASSERT_NE(parent, nullptr) << c.parent;
        ASSERT_NE(parent->menu(), nullptr) << c.parent;
        const std::vector<std::string> names = NamesIn(parent->menu());
        for (const std::string& name : c.first)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
                << c.parent << " " << name;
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

namespace {

// The caption as the user reads it: without mnemonic marks and without the shortcut column.
std::string ShownCaption(const QAction* item) {
    QString text = item->text();
    text = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed().toStdString();
}

// Every menu of the window: the menu bar's, the context menus and the sub-menus they open.
void CollectMenus(QMenu* menu, std::vector<QMenu*>& menus) {
    if (menu == nullptr || std::find(menus.begin(), menus.end(), menu) != menus.end()) return;
    menus.push_back(menu);
    for (QAction* item : menu->actions())
        CollectMenus(item->menu(), menus);
}

std::vector<QMenu*> AllMenus(TFormKivch& form) {
    std::vector<QMenu*> menus;
    for (QAction* top : form.menuBar()->actions())
        CollectMenus(top->menu(), menus);
    for (QMenu* menu : form.findChildren<QMenu*>())
        CollectMenus(menu, menus);
    return menus;
}

// Items of one level that read alike, each as "menu: caption (first, second)".
std::string TwiceAtOneLevel(TFormKivch& form) {
    std::string twice;
    for (QMenu* menu : AllMenus(form)) {
        std::map<std::string, std::string> seen;
        for (QAction* item : menu->actions()) {
            // A separator starts a section of its own, whose title tells its items apart (the
            // history menus list one path as a recent folder and as a level of the breadcrumb).
            if (item->isSeparator() && item->isVisible()) seen.clear();
            if (item->isSeparator() || !item->isVisible()) continue;
            const std::string caption = ShownCaption(item);
            if (caption.empty()) continue;
            const std::string name = item->objectName().toStdString();
            auto [at, added] = seen.emplace(caption, name);
            if (!added)
                twice += menu->objectName().toStdString() + "/" +
                         (menu->menuAction() ? menu->menuAction()->objectName().toStdString()
                                             : std::string()) +
                         ": \"" + caption + "\" (" + at->second + ", " + name + ")\n";
        }
    }
    return twice;
}

} // namespace

// No menu level offers two items that read the same: the user could not tell which is which.
TEST(DesignedMenus, NoLevelShowsTheSameCaptionTwice) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    EXPECT_EQ(TwiceAtOneLevel(*form), "");

    // Inside an archive the menus offer the archive's items.
    const std::string dir = user.root().path();
    std::ofstream(dir + "a.txt", std::ios::binary) << "alpha\n";
    const auto made = platform::RunAndCapture({"7zz", "a", "-bd", dir + "t.7z", "a.txt"}, {}, dir);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    OpenArchiveOrFolder(form->state, dir + "t.7z");
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    EXPECT_EQ(TwiceAtOneLevel(*form), "");
}

} // namespace designed_menus_tests
