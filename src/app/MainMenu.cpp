/*
 * Builds the main window's menu bar and two popup menus, and gives each menu, item and separator
 * an object name. These names are the link to the rest of the program: other code asks Item for an
 * action by name, then connects, hides or disables it. The constructor appends to the window's own
 * menu bar, so it must run once per window, and each name must stay unique for the lookup to find
 * the right entry.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu* TopMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    // The action that stands for the menu in the bar gets its own name, such as "mEditAction" for
    // "mEdit", so the menu and its action can be told apart.
    menu->menuAction()->setObjectName(QString(name) + "Action");
    return menu;
}

QMenu* SubMenu(QMenu* parent, const char* name, const char* caption) {
    // The parent menu owns the new submenu, and through it the submenu is a descendant of the
    // window, where Item can find it.
    QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

// A checkable item flips its check mark each time it is triggered; the others only send the
// signal.
QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool checkable = false) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

QAction* AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    // Separators are named too, so they can be hidden together with the items around them.
    separator->setObjectName(name);
    return separator;
}

} // namespace

MainMenu::MainMenu(QMainWindow* window) : window_(window) {
    // QMainWindow creates the menu bar on the first call if there is none yet, and it owns the
    // bar.
    MainMenu1 = window->menuBar();
    MainMenu1->setObjectName("MainMenu1");

    mFeatures = TopMenu(MainMenu1, "mFeatures", "File");
    AddItem(mFeatures, "mextract", "Extract");
    AddItem(mFeatures, "maddconvert", "Convert");
    AddSeparator(mFeatures, "MenuItemFeaturesSep");
    AddItem(mFeatures, "mQuit", "Quit");

    mEdit = TopMenu(MainMenu1, "mEdit", "Edit");
    AddItem(mEdit, "mSelectAll", "Select all");
    AddItem(mEdit, "mInvertSelection", "Invert selection");

    mBrowse = TopMenu(MainMenu1, "mBrowse", "Browser");
    AddItem(mBrowse, "mback", "Back");
    AddItem(mBrowse, "mFlat", "Flat view", true);
    AddItem(mBrowse, "mRefresh", "Refresh");

    mOrganize = TopMenu(MainMenu1, "mOrganize", "Organize");
    AddItem(mOrganize, "mshowhidden", "Show hidden items", true);
    AddItem(mOrganize, "mrowselect", "Row select", true);

    mLayout = TopMenu(MainMenu1, "mLayout", "Layout");
    AddItem(mLayout, "mtoggleop", "Open output");
    AddItem(mLayout, "mgobrowser", "Browser");
    AddItem(mLayout, "MenuItemRefresh", "Refresh");
    AddItem(mLayout, "mextractarchive", "Archive");
    AddItem(mLayout, "mtogglenew", "Extract to new folder", true);
    // The submenu is added at this point so that it stands between "mtogglenew" and the separator;
    // the order of calls is the order on screen.
    QMenu* types = SubMenu(mLayout, "mgotype", "Type");
    AddSeparator(types, "MenuItem110");
    AddItem(types, "mgotype7z", "7Z");
    AddItem(types, "mgotypezip", "ZIP");
    AddItem(types, "mgotypetar", "TAR");
    AddItem(types, "mgotypegz", "GZip");
    AddItem(types, "mgotypebz2", "BZip2");
    AddItem(types, "mgotypexz", "XZ");
    AddItem(types, "mgotype7zsfx", "SFX 7Z");
    AddItem(types, "mgotypeRAR", "RAR");
    AddSeparator(mLayout, "MenuItem121");
    AddItem(mLayout, "msavecompsettings", "Save compression settings");
    AddItem(mLayout, "mloadcompsettings", "Load compression settings");
    AddItem(mLayout, "mdefaultarchive", "Default archive options", true);
    AddItem(mLayout, "mdefaultextract", "Use the default extraction folder", true);
    AddItem(mLayout, "mForceClear", "Clear");
    AddItem(mLayout, "mcancel", "Cancel");

    mOptionsMenu = TopMenu(MainMenu1, "mOptionsMenu", "Tools");
    AddItem(mOptionsMenu, "mpm", "Password manager");
    AddItem(mOptionsMenu, "mkeyfile", "Keyfile");
    AddItem(mOptionsMenu, "mscheduledscripts", "Scheduled scripts");
    AddItem(mOptionsMenu, "mtaskscheduler", "Task scheduler");
    AddItem(mOptionsMenu, "mlog", "Commands log");

    mOptions = TopMenu(MainMenu1, "mOptions", "Options");
    AddItem(mOptions, "mDefaults", "Settings");
    AddItem(mOptions, "marcopt", "Archiving options");
    AddItem(mOptions, "mextopt", "Extraction options");
    AddItem(mOptions, "mLang", "Language");
    AddItem(mOptions, "mAdmin", "Run as administrator");
    AddItem(mOptions, "mSystemIntegration", "System integration");

    mHelp = TopMenu(MainMenu1, "mHelp", "?");
    AddItem(mHelp, "mTutorial", "Help");
    AddItem(mHelp, "mAbout", "About...");

    mroot = TopMenu(MainMenu1, "mroot", "");
    // This menu has no caption, so its entry in the bar is hidden. It can still be found by name.
    mroot->menuAction()->setVisible(false);

    // The popup menus are children of the window, not of the menu bar: they do not show in the
    // bar, yet the window deletes them and Item finds them and their items.
    PopupLayout = new QMenu(window);
    PopupLayout->setObjectName("PopupLayout");
    AddItem(PopupLayout, "pmBrowser", "Browser");
    AddItem(PopupLayout, "MenuItemEnumerate", "Enumerate");

    // Starts without any entries.
    PopupPathArchive = new QMenu(window);
    PopupPathArchive->setObjectName("PopupPathArchive");
}

QAction* MainMenu::Item(const QString& name) const {
    // Menus are searched first, and a menu is answered with its menuAction, so callers can treat
    // menus and items alike: "mgotype" gives the action that opens the submenu, "mgotypezip" the
    // item inside it. The search covers all descendants of the window, and an unknown name gives
    // null.
    if (auto* menu = window_->findChild<QMenu*>(name)) return menu->menuAction();
    return window_->findChild<QAction*>(name);
}

void MainMenu::SetItemVisible(const QString& name, bool visible) const {
    // Hiding a menu's action removes the whole menu from its bar or parent. A name that is not
    // found is ignored.
    if (QAction* action = Item(name)) action->setVisible(visible);
}

void MainMenu::SetItemEnabled(const QString& name, bool enabled) const {
    if (QAction* action = Item(name)) action->setEnabled(enabled);
}
