/*
 * Builds the browser's context menu from a layout table and adjusts it each time it is about to
 * show. ConnectBrowserContextMenu arranges the items first, then ties PopupOpenPopup to the menu's
 * aboutToShow signal and binds commands to items by name. Arranging moves existing actions instead
 * of copying them, so an action keeps its text, state and connections wherever it lands. What
 * shows at an opening depends on whether files or an open archive are browsed and on what is
 * marked.
 */
#include "app/input/BrowserContextMenu.h"

#include "app/archive/SelectionToArchive.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ContextMenuRules.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/NamedMenuItems.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskPageMenus.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/LocationCommands.h"
#include "options/TaskMenuRules.h"
#include "platform/Trash.h"
#include "util/ShellOpen.h"

#include <QAction>
#include <QMenu>
#include <set>

namespace {

constexpr int kTextLastUsed = 1030;

QMenu* ContextMenu(TFormKivch& form) {
    return form.designed.Get<QMenu>("PopupOpen");
}

// Moves item to the end of menu; an item another menu holds too (the main menu's) is shared.
void PlaceItem(QAction* item, QMenu* popup, QMenu* menu) {
    // Taking the action out of the target menu as well makes addAction put it at the end, so the
    // order of the calls becomes the order of the menu. The list of owners is a copy, so removing
    // does not disturb the walk, and the comparison guarantees that the cast meets a QMenu.
    for (QObject* owner : item->associatedObjects())
        if (owner == popup || owner == menu) static_cast<QMenu*>(owner)->removeAction(item);
    menu->addAction(item);
}

// An empty name adds a plain separator. With a name, the separator is an item that is found or
// made under it, so that SetShown can hide it later, as PopupOpenPopup does with SeparatorDE.
void PlaceSeparator(TFormKivch& form, const std::string& name, QMenu* popup, QMenu* menu) {
    if (name.empty()) {
        menu->addSeparator();
        return;
    }
    const QString itemName = QString::fromStdString(name);
    QAction* item = FindItem(form, itemName);
    if (item == nullptr) {
        item = MakeItem(form, itemName, menu, nullptr);
        item->setVisible(true);
    } else {
        PlaceItem(item, popup, menu);
    }
    item->setSeparator(true);
}

void SetShown(TFormKivch& form, const char* name, bool shown) {
    // A name without an action is passed over.
    if (QAction* item = form.designed.Get<QAction>(name)) item->setVisible(shown);
}

// PopupOpenPopup settles the visibility of po_addsep only in the file browser, so the command
// checks the mode itself and does nothing in an open archive.
void AddToSeparateArchives(TFormKivch& form) {
    if (InFileBrowser(form)) AddMarkedToSeparateArchives(form);
}

} // namespace

// A second run would add the nameless separators again, while named items would only be moved.
void ArrangeContextMenu(TFormKivch& form) {
    QMenu* popup = ContextMenu(form);
    if (popup == nullptr) return;
    std::set<QAction*> topLevel;
    for (const MenuLayout& layout : ContextMenuLayout()) {
        // An empty owner stands for the popup itself. A layout whose submenu cannot be found is
        // skipped with all its items.
        const bool own = std::string(layout.owner).empty();
        QMenu* menu = own ? popup : SubmenuOf(form, layout.owner);
        if (menu == nullptr) continue;
        for (const char* entry : layout.items) {
            const std::string name = entry;
            if (name.front() == '-') {
                PlaceSeparator(form, name.substr(1), popup, menu);
                continue;
            }
            const QString itemName = QString::fromStdString(name);
            QAction* item = FindItem(form, itemName);
            if (item == nullptr)
                item = MakeItem(form, itemName, menu, nullptr);
            else
                PlaceItem(item, popup, menu);
            if (own) topLevel.insert(item);
        }
    }
    // What no submenu names follows the menu's own items, in the order it had.
    for (QAction* item : popup->actions())
        if (topLevel.count(item) == 0) {
            popup->removeAction(item);
            popup->addAction(item);
        }
    SetShown(form, "mhiddennav", false);
}

void PopupOpenPopup(TFormKivch& form) {
    BrowserView& view = *form.browserView;
    view.UpdateSelectionStatus();
    static const char* const kExtractionItems[] = {"SeparatorDE",
                                                   "mextto",
                                                   "MenuItemExtAllTo",
                                                   "MenuItemExtAllHere",
                                                   "MenuItemExtAllHereSmart",
                                                   "MenuItemExtAllHereNew"};
    // Everything is shown again first, so that what an earlier opening hid does not stay hidden.
    // In an open archive the function returns before the hiding below, and the extraction items
    // remain.
    for (const char* name : kExtractionItems)
        SetShown(form, name, true);
    Settings& settings = form.state.settings;
    const std::string last = LastUsedOutputFolder(settings.LastOutputPath, settings.DesktopPath);
    if (QAction* item = form.designed.Get<QAction>("mextto_Last"))
        item->setText(QString::fromStdString(Text(form, kTextLastUsed) + " " + last));
    if (!InFileBrowser(form)) return;
    if (!view.HasMarkedFiles())
        for (const char* name : kExtractionItems)
            SetShown(form, name, false);
    SetShown(form, "po_addsep", CanAddToSeparateArchives(form));
}

void ConnectBrowserContextMenu(TFormKivch& form) {
    ArrangeContextMenu(form);
    // Tied to the form as context, so the connection ends with the form that the lambda refers to.
    if (QMenu* popup = ContextMenu(form))
        QObject::connect(popup, &QMenu::aboutToShow, &form, [&form] { PopupOpenPopup(form); });
    auto relist = [](TFormKivch& f) { AskPasswordAndRelist(f); };
    const std::vector<DesignedCommand> commands = {
        {"po_addsep", AddToSeparateArchives},
        {"po_addtoarchive", AddSelectionToArchive},
        {"pmmoreadd", AddSelectionToArchive},
        {"pmmoreconvert", ConvertSelection},
        {"po_setpw", relist},
        {"pmqesetpw", relist},
        {"MenuItemOpenWeb", WebSearchCurrentName},
        {"pmws", WebSearchCurrentName},
        {"pmbookmarks", [](TFormKivch& f) { AddBookmark(f, "*browser"); }},
    };
    ConnectDesignedCommands(form, commands);
    // Only the RAR tool writes RAR comments; without it the item stays hidden.
    SetShown(form, "mcommentrar", form.state.RarAvailable);
}
