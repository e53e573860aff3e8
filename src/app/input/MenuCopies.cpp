/*
 * Copies menu items at run time and keeps the extract command's pictures and captions in step with
 * its options. CloneMenuItem is the core: it copies one item with its submenus and links the
 * copy's trigger to the source. BuildMainMenuPopup uses it to fill pmmain from the menu bar, and
 * CloneMenuItems to refill a given menu with nameless copies. The quick-extract menu is not
 * copied; its own items are updated each time it is about to show. Controls are looked up by name
 * in form.designed, and lookups that find nothing are mostly skipped.
 */
#include "app/input/MenuCopies.h"

#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/input/MenuCopyRules.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "util/MenuCaptions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

QPixmap Bitmap(TFormKivch& form, const char* member) {
    return GraphicsOf(form).graphics.bitmaps.Get(member);
}

// The name may belong to an action, a tool button or a label, tried in that order. A null picture
// leaves the present one in place.
void SetItemIcon(TFormKivch& form, const char* name, const QPixmap& picture) {
    if (picture.isNull()) return;
    if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
        item->setIcon(picture);
    else if (auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(name)))
        button->setIcon(picture);
    else if (auto* label = form.designed.Get<QLabel>(QString::fromLatin1(name)))
        label->setPixmap(picture);
}

void SetHint(TFormKivch& form, const char* name, const std::string& hint) {
    if (auto* widget = form.designed.Get<QWidget>(QString::fromLatin1(name)))
        widget->setToolTip(QString::fromStdString(hint));
}

// Made on first use and entered in the name table, so that later calls and lookups get the same
// menu. The form is its parent and deletes it.
QMenu* MainMenuPopup(TFormKivch& form) {
    auto* menu = form.designed.Get<QMenu>("pmmain");
    if (menu == nullptr) {
        menu = new QMenu(&form);
        menu->setObjectName("pmmain");
        form.designed.byName.insert("pmmain", menu);
    }
    return menu;
}

} // namespace

QAction* CloneMenuItem(TFormKivch& form, QAction* source, int keepVisibility, QObject* owner) {
    if (source == nullptr) return nullptr;
    auto* copy = new QAction(owner);
    copy->setSeparator(source->isSeparator());
    copy->setText(source->text());
    // An item with no caption would show as a blank row, so its copy is hidden; separators have no
    // caption either but stay.
    if (source->text().isEmpty() && !source->isSeparator()) copy->setVisible(false);
    // The key shows in the copy; the source keeps the shortcut itself.
    copy->setShortcut(source->shortcut());
    // Two actions with the same window-wide key would make it ambiguous, and Qt would then run
    // neither. The narrower context keeps the copy's key for display.
    copy->setShortcutContext(Qt::WidgetShortcut);
    copy->setData(source->data());
    copy->setCheckable(source->isCheckable());
    copy->setChecked(source->isChecked());
    if (keepVisibility == 0) {
        // The copy's own state is part of the test so that a caption-less copy hidden above is not
        // shown again.
        copy->setVisible(source->isVisible() && copy->isVisible());
        copy->setEnabled(source->isEnabled());
    }
    copy->setIcon(source->icon());

    // A menu's item is known by the menu's name.
    const QString name = source->menu() != nullptr && !source->menu()->objectName().isEmpty()
                             ? source->menu()->objectName()
                             : source->objectName();
    // The page rules come after the visibility copied above and so override it. Among them
    // forceShown is applied last and wins over hide and disable.
    const CopyRule rule = MenuCopyRule(form.state.pages.CurrentPage, name.toStdString());
    if (rule.disable) copy->setEnabled(false);
    if (rule.hide) copy->setVisible(false);
    if (rule.forceShown) {
        copy->setVisible(true);
        copy->setEnabled(true);
    }

    if (QMenu* children = source->menu()) {
        auto* menu = new QMenu(children->title());
        // setMenu does not take ownership, and this menu has no parent, so it is tied to the
        // copy's end here. The child copies belong to the menu and go with it.
        QObject::connect(copy, &QObject::destroyed, menu, &QObject::deleteLater);
        copy->setMenu(menu);
        // Only the item asked for keeps its visibility; what it holds shows as its source does,
        // so that items hidden there (titles, never-shown entries) stay hidden in the copy.
        for (QAction* child : children->actions())
            if (QAction* childCopy = CloneMenuItem(form, child, 0, menu))
                menu->addAction(childCopy);
    } else if (!source->isSeparator()) {
        // The source is the context object, so the link ends when either action is destroyed and
        // the copy never triggers a deleted source.
        QObject::connect(copy, &QAction::triggered, source, [source] { source->trigger(); });
    }
    copy->setObjectName(name);
    return copy;
}

namespace {

// A nameless copy leaves its source the one control of that name.
void MakeNamelessAsWritten(QAction* copy, bool captionsAsWritten) {
    copy->setObjectName(QString());
    if (captionsAsWritten)
        // Escaped once, whether the source's caption was escaped already or not.
        copy->setText(EscapedCaption(PlainCaption(copy->text())));
    if (QMenu* children = copy->menu())
        for (QAction* child : children->actions())
            MakeNamelessAsWritten(child, captionsAsWritten);
}

} // namespace

void CloneMenuItems(TFormKivch& form, QMenu* source, QMenu* target, int last,
                    bool captionsAsWritten) {
    if (source == nullptr || target == nullptr) return;
    // actions() returns a list of its own, so removing items inside the loop is fine. Only items
    // owned by target are deleted; those owned elsewhere are just taken out.
    for (QAction* old : target->actions()) {
        target->removeAction(old);
        if (old->parent() == target) delete old;
    }
    const QList<QAction*> items = source->actions();
    // last is an index, not a count: 3 copies items 0 to 3, four in all, while 0 stands for the
    // whole menu. A larger index than the menu has stops at its end.
    for (int index = 0; index < items.size() && (last == 0 || index <= last); ++index)
        if (QAction* copy = CloneMenuItem(form, items[index], 0, target)) {
            MakeNamelessAsWritten(copy, captionsAsWritten);
            target->addAction(copy);
        }
}

void BuildMainMenuPopup(TFormKivch& form) {
    QMenu* target = MainMenuPopup(form);
    // Deletion waits for the event loop, so an item whose own trigger led to this rebuild still
    // exists until its handlers have returned.
    for (QAction* old : target->actions()) {
        target->removeAction(old);
        old->deleteLater();
    }
    // The style entry and the top menus are copied with 1, so hidden or disabled sources still
    // appear here unless a page rule or an empty caption hides them. Their children are copied
    // with 0 and follow their sources.
    if (QAction* copy =
            CloneMenuItem(form, form.designed.Get<QAction>("pmshowstylemenu"), 1, target))
        target->addAction(copy);
    target->addSeparator();
    if (QMenuBar* bar = form.menuBar())
        for (QAction* top : bar->actions())
            if (QAction* copy = CloneMenuItem(form, top, 1, target)) target->addAction(copy);
}

void SetExtractMenuCaptions(TFormKivch& form, int mode) {
    if (mode == 0 || mode == 1) {
        const bool newFolder = mode == 1;
        const QPixmap small =
            Bitmap(form, newFolder ? "bmp16_archive_extract_tonew" : "bmp16_archive_extract");
        const QPixmap large =
            Bitmap(form, newFolder ? "bmp32_archive_extract_tonew" : "bmp32_archive_extract");
        for (const char* item : {"MenuItemOpen_ExtractHere", "po_exthere", "pmqeto",
                                 "MenuItemExtAllTo", "ImageFlatext"})
            SetItemIcon(form, item, small);
        const std::string hint =
            newFolder ? Text(form, 936) + " " + Text(form, 768) : Text(form, 948);
        SetHint(form, "ButtonUn7zaTo", hint);
        SetHint(form, "ImageFlatext", hint);
        const int toolbarMode = form.state.settings.ToolbarModeActive;
        auto* button = form.designed.Get<QToolButton>("ButtonUn7zaTo");
        // Modes below 3 take the large picture, 3 to 5 the small one; above 5 the button's icon is
        // left as it is.
        if (button != nullptr && toolbarMode < 3) {
            if (!large.isNull()) button->setIcon(large);
            LoadToolbarIcon(form, button, "extract");
        } else if (button != nullptr && toolbarMode <= 5 && !small.isNull()) {
            button->setIcon(small);
        }
        // Plain extraction shows text 946. Into a new folder it is 77 when RemoveLoneTopFolder is
        // 1, and 76 otherwise.
        int here = 946;
        if (newFolder) here = form.state.settings.RemoveLoneTopFolder == 1 ? 77 : 76;
        if (auto* label = form.designed.Get<QLabel>("LabelExtHere"))
            label->setText(QString::fromStdString(Text(form, here)));
    }
    // Outside the mode test, so the tree is rebuilt for every value of mode.
    RebuildNavTree(form);
}

void SetQuickExtractItemsEnabled(TFormKivch& form, bool enabled) {
    for (const char* name : {"pmqen1", "pmqen2", "pmqen3", "pmqen4", "pmqen5"})
        if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
            item->setEnabled(enabled);
}

void ShowExtractActionsMenu(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    std::array<std::string, 3> bookmarks;
    const StringGrid& grid = form.state.StringGridBookmarks;
    // Bookmarks start at grid row 1. With a RowCount of 3, rows 1 and 2 fill the first two places
    // and the third stays empty.
    for (size_t i = 0; i < 3; ++i)
        if (i + 1 < grid.RowCount()) bookmarks[i] = grid.Cell(2, i + 1);
    for (const QuickExtractEntry& entry : QuickExtractEntries(
             Text(form, 940), settings.DefaultExtractOutput, settings.LastExtractPath, bookmarks))
        if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(entry.item))) {
            // A hidden entry keeps its old caption, which is set again when the entry is next
            // shown.
            item->setVisible(entry.shown);
            if (entry.shown) item->setText(QString::fromStdString(entry.caption));
        }
    const std::string& key = form.state.BackendKey;
    // The overwrite items are usable only in the file browser or with the UN7Z key; every other
    // key greys them out.
    SetQuickExtractItemsEnabled(form, key == "FILEBROWSER" || key == "UN7Z");
}

void ConnectMenuCopies(TFormKivch& form) {
    TFormKivch* window = &form;
    // Creates pmmain up front; its items come from BuildMainMenuPopup, which must have run before
    // the pop-up has anything to show.
    MainMenuPopup(form);
    if (auto* menu = form.designed.Get<QMenu>("pmquickextract"))
        QObject::connect(menu, &QMenu::aboutToShow, &form,
                         [window] { ShowExtractActionsMenu(*window); });
    // The style button's right press and the menu item open the main menu as a pop-up.
    if (QToolButton* style = form.designed.Get<QToolButton>("BtnStyle")) {
        // Qt sends customContextMenuRequested only under this policy.
        style->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(style, &QWidget::customContextMenuRequested, &form,
                         [window, style](const QPoint& at) {
                             // The signal gives the point in the button's own coordinates, while
                             // popup() expects screen coordinates.
                             MainMenuPopup(*window)->popup(style->mapToGlobal(at));
                         });
    }
    OnAction(form, "pmshowmainmenu", [window] { MainMenuPopup(*window)->popup(QCursor::pos()); });
}
