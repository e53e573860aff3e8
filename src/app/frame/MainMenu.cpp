/*
 * Builds the menu bar and two popup menus under the main window, then lets other code reach any
 * menu or action in that window by its object name. Lookups go through a cached index of names,
 * which is filled on the first lookup and rebuilt when a name is missing or its entry no longer
 * holds. The index covers the window's whole object tree, so it also finds items made elsewhere.
 * Its pointers do not own anything; each one is checked before it is handed out.
 */
#include "app/frame/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// A top menu and its action are separate objects, and the suffix keeps their names apart: the menu
// is "mEdit" and its action "mEditAction". Item("mEdit") finds the menu and returns that action.
QMenu* TopMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(QString(name) + "Action");
    return menu;
}

QMenu* SubMenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool checkable = false) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

// A separator is an action too, so with a name it can be found and hidden like an item.
QAction* AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

} // namespace

// The names given here are the keys for Item(), while the captions play no part in a lookup. If a
// name is used twice in the window, only the first in search order can be reached, so new names
// should be unique. The menus belong to Qt parents and go with them.
MainMenu::MainMenu(QMainWindow* window) : window_(window) {
    // menuBar() creates the bar if the window has none yet, so the result is not null.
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
    // Hiding the menu's action takes the menu off the bar. Item("mroot") returns this same action,
    // so SetItemVisible("mroot", true) brings it back.
    mroot->menuAction()->setVisible(false);

    // The popups are not on the bar, but as children of the window they are still found by the
    // index and deleted with the window.
    PopupLayout = new QMenu(window);
    PopupLayout->setObjectName("PopupLayout");
    AddItem(PopupLayout, "pmBrowser", "Browser");
    AddItem(PopupLayout, "MenuItemEnumerate", "Enumerate");

    PopupPathArchive = new QMenu(window);
    PopupPathArchive->setObjectName("PopupPathArchive");
}

namespace {

// Direct children before grandchildren, one child's whole tree after another's: the order in
// which findChild meets them, so the first of a name is the one it would give.
void IndexChildren(const QObject* parent, QHash<QString, QPointer<QMenu>>& menus,
                   QHash<QString, QPointer<QAction>>& actions) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        const QString name = child->objectName();
        // Only the entry is skipped. The second loop still descends into an unnamed object, so
        // named items below it are found.
        if (name.isEmpty()) continue;
        if (auto* menu = qobject_cast<QMenu*>(child)) {
            // insert() would replace an earlier entry, so this check is what makes the first
            // object of a name win. Menus and actions have tables of their own, so one name can
            // stand in both.
            if (!menus.contains(name)) menus.insert(name, menu);
        } else if (auto* action = qobject_cast<QAction*>(child)) {
            if (!actions.contains(name)) actions.insert(name, action);
        }
    }
    // A second loop is needed: descending inside the first would let a grandchild under the first
    // child win over a direct child further on.
    for (QObject* child : children)
        IndexChildren(child, menus, actions);
}

// Climbs the parent chain from the object itself, so an object counts as within itself, and a null
// object gives false.
bool IsWithin(const QObject* object, const QObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

} // namespace

// Both tables must be emptied first, because IndexChildren keeps what it finds there and stale
// entries would block the new ones. The index is mutable, so const lookups can refresh it.
void MainMenu::RebuildIndex() const {
    index_.menus.clear();
    index_.actions.clear();
    IndexChildren(window_, index_.menus, index_.actions);
}

// Returns an entry only if it still holds. A QPointer turns null when its object is deleted, so
// that test has to come before the name is read.
template <class T>
T* MainMenu::Indexed(const QHash<QString, QPointer<T>>& table, const QString& name) const {
    const auto found = table.constFind(name);
    if (found == table.constEnd()) return nullptr;
    T* object = found->data();
    // Renamed, moved out of the window or deleted since: the index is out of date.
    if (!object || object->objectName() != name || !IsWithin(object, window_)) return nullptr;
    return object;
}

// The first pass trusts the index, the second rebuilds it, and only then is the answer nullptr.
// The very first call finds empty tables and so always rebuilds. Asking for a name that does not
// exist walks the whole window each time, which is costly in a loop.
QAction* MainMenu::Item(const QString& name) const {
    // Items come and go with the lists they show: a name the index lacks is looked for afresh.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) RebuildIndex();
        if (QMenu* menu = Indexed(index_.menus, name)) return menu->menuAction();
        // A menu takes precedence over an action of the same name. If the menu's entry is there
        // but out of date, the action is held back until the rebuild shows whether a menu of that
        // name still exists; after it, a listed menu has already been returned above.
        const bool menuUnknown = !index_.menus.contains(name);
        if (QAction* action = Indexed(index_.actions, name); action && menuUnknown) return action;
    }
    return nullptr;
}

// An unknown name is passed over silently, so a misspelt one shows no error. For a sub-menu the
// change hides or shows its entry in the parent menu.
void MainMenu::SetItemVisible(const QString& name, bool visible) const {
    if (QAction* action = Item(name)) action->setVisible(visible);
}

void MainMenu::SetItemEnabled(const QString& name, bool enabled) const {
    if (QAction* action = Item(name)) action->setEnabled(enabled);
}
