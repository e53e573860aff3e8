/*
 * Turns keyboard, mouse, timer and folder-change events of the browser's table and icon view into
 * commands on its items. An event filter on the lists and their viewports passes raw events to the
 * handlers, which read the view's grid, where items start at row 1 and list row n is grid row n +
 * 1. Presses, clicks, moves and key releases share ClickedRow, PreviousClickedRow and the drag
 * flags, which decide whether a slow second click renames and whether a press becomes a drag.
 * Timers run the folder check, the hover description and the delayed rename. StopWatching takes
 * the filters off again.
 */
#include "app/input/BrowserListInput.h"

#include "app/archive/EditedFilesQuestion.h"
#include "app/archive/PresetMenuCommands.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/browser/OpenItems.h"
#include "app/browser/OwnDrag.h"
#include "app/extract/DragExtraction.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/TabsWindow.h"
#include "appearance/WindowAppearance.h"
#include "browser/BrowseRules.h"
#include "browser/BrowserListModel.h"
#include "browser/DragOut.h"
#include "browser/HoverText.h"
#include "extract/DragExtract.h"
#include "extract/ExtractJob.h"
#include "platform/Environment.h"
#include "platform/FileUrls.h"
#include "platform/MountTable.h"
#include "platform/PrivateTempFolder.h"
#include "util/ArchiveTypes.h"
#include "util/PreviewEdits.h"
#include "util/ProcessLaunch.h"
#include "util/ShownBytes.h"
#include "util/UnitDlg.h"
#include "util/WorkFolderItems.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDrag>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace col = listing::column;
using browser::KeyModifiers;

namespace {

// The browser's two lists, the table and the icon view; either may be missing.
std::array<QAbstractItemView*, 2> BrowserLists(TFormKivch& form) {
    return {form.browser->ListViewBrowser,
            form.browserView ? form.browserView->IconList() : nullptr};
}

// The dragged items as the list shows them: the name cells of the first marked rows in view, else
// the first marked row's icon, else the style's file icon.
QPixmap DragPicture(QAbstractItemView* list, const listing::ListingGrid& grid) {
    QAbstractItemModel* model = list->model();
    QRect shown;
    QIcon icon;
    int rows = 0;
    // Grid rows count from 1 and model rows from 0, hence row - 1 below. The walk ends after three
    // marked rows in view; a marked row scrolled out of view adds no rectangle but can still
    // supply the icon.
    for (size_t row = 1; row < grid.RowCount() && rows < 3; ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const QModelIndex index = model->index(int(row) - 1, 0);
        if (icon.isNull()) {
            const QVariant decoration = model->data(index, Qt::DecorationRole);
            icon = decoration.canConvert<QIcon>() ? decoration.value<QIcon>()
                                                  : QIcon(decoration.value<QPixmap>());
        }
        const QRect rect = list->visualRect(index) & list->viewport()->rect();
        if (rect.isEmpty()) continue;
        // Uniting gives the bounding box: with rows 2 and 5 of the table marked, the picture also
        // has rows 3 and 4 in it.
        shown |= rect;
        ++rows;
    }
    if (!shown.isEmpty()) return list->viewport()->grab(shown);
    // A list without an icon size of its own gets a picture of 16 by 16 pixels.
    const int size = list->iconSize().isValid() ? list->iconSize().width() : 16;
    if (icon.isNull()) icon = list->style()->standardIcon(QStyle::SP_FileIcon);
    return icon.pixmap(size, size);
}

// Without "Row select" a marked row is drawn selected in its name cell only, as a list of items
// shows it; the marks still belong to whole rows. The view paints a row's selection before its
// cells, so the list's style leaves the other cells unselected.
class NameCellSelectionStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style it is given. A fresh instance is made by name,
    // because the shared base style would otherwise be deleted together with this one.
    NameCellSelectionStyle() : QProxyStyle(QStyleFactory::create(ProgramBaseStyle()->name())) {}

    // The selection's background comes through these two primitives. The option belongs to the
    // caller, so the selected state is cleared on a copy and the base style paints from that.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow || element == PE_PanelItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                item && NameOnly(*item, widget)) {
                QStyleOptionViewItem plain(*item);
                plain.state &= ~State_Selected;
                QProxyStyle::drawPrimitive(element, &plain, painter, widget);
                return;
            }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // The cell's content takes its text colour from the selected state too. Cleared in
    // drawPrimitive alone, the other cells would have highlighted text on a plain background.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
                item && NameOnly(*item, widget)) {
                QStyleOptionViewItem plain(*item);
                plain.state &= ~State_Selected;
                QProxyStyle::drawControl(element, &plain, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // True for a cell that is to be painted unselected. The icon view is no QTableView and is
    // painted as usual; a rowSelect property that was never set reads as false, so the table then
    // marks names only.
    static bool NameOnly(const QStyleOptionViewItem& item, const QWidget* widget) {
        const auto* table = qobject_cast<const QTableView*>(widget);
        if (table == nullptr || table->property("rowSelect").toBool()) return false;
        // The row's panel comes without its cell: the column under the rectangle tells.
        const int column =
            item.index.isValid() ? item.index.column() : table->columnAt(item.rect.center().x());
        // Column 0 holds the name. columnAt() gives -1 where there is no column, and that too is
        // painted as usual.
        return column > 0;
    }
};

KeyModifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

std::string S(const QString& text) {
    return text.toStdString();
}

// The focused listing row's path and kind; empty when there is none.
std::string FocusedPath(TFormKivch& form, bool* folder = nullptr) {
    const size_t row = form.browserView->FocusedListingRow();
    listing::ListingGrid& grid = form.browserView->Grid();
    // Row 0 means that no row is focused. On this way out folder stays untouched, so a caller has
    // to give it a value first, as OpenInNewTab does.
    if (row == 0 || row >= grid.RowCount()) return {};
    if (folder) *folder = grid.IsFolderRow(row);
    // A string of its own, so the path stays valid when the grid is filled anew.
    return std::string(grid.Path(row));
}

} // namespace

// --- opening items

void OpenInNewTab(TFormKivch& form) {
    bool folder = false;
    // Read before the tab is made, so the folder and archive branches do not depend on what is
    // focused in the new tab.
    const std::string path = FocusedPath(form, &folder);
    if (path.empty()) return;
    // In the file browser a file that is neither a folder nor of an archive class has nothing to
    // show in a tab. Leaving here comes before NewTab, so no empty tab is left behind.
    if (form.state.BackendKey == "FILEBROWSER" && !folder && GetArchiveClass(path, false) == 0)
        return;
    SetTabsOption(form, 1);
    NewTab(form);
    // A folder is browsed and an archive file is opened, both by path. In an open archive the path
    // names an entry and not a file, so the focused item goes through OpenItem.
    if (form.state.BackendKey == "FILEBROWSER" && folder)
        form.browserView->BrowsePath(path);
    else if (form.state.BackendKey == "FILEBROWSER")
        OpenArchiveOrFolder(form.state, path);
    else
        OpenItem(form);
}

// Applies the setting without changing it. The menu items' handler in the constructor flips
// BrowserFullRowSelect and then calls this, so other callers can use it to bring the list and the
// menu items in line with the setting.
void ToggleRowSelect(TFormKivch& form) {
    const bool rows = form.state.settings.BrowserFullRowSelect;
    // Items stay whole rows (the marks follow rows); the choice decides the row painting.
    QTableView* list = form.browser->ListViewBrowser;
    // The style is installed at the first call only; later calls recognise it by its type and
    // change just the property it reads while painting.
    if (dynamic_cast<NameCellSelectionStyle*>(list->style()) == nullptr) {
        auto* style = new NameCellSelectionStyle;
        // setStyle() does not take ownership, so the list is made the parent and the style goes
        // with it.
        style->setParent(list);
        list->setStyle(style);
    }
    list->setProperty("rowSelect", rows);
    // Changing a dynamic property repaints nothing by itself.
    list->viewport()->update();
    for (const char* name : {"mrowselect", "pmrow"})
        if (auto* item = form.designed.Get<QAction>(name)) {
            // setChecked() emits toggled but not triggered, so the constructor's handlers do not
            // run from here and flip the setting back.
            item->setCheckable(true);
            item->setChecked(rows);
        }
}

// --- the list's events

BrowserListInput::BrowserListInput(TFormKivch& form) : QObject(&form), form_(form) {
    // The timers belong to the form and carry object names, so they can be found by name from
    // outside this class.
    auto makeTimer = [&form](const char* name, int interval, bool running) {
        auto* timer = new QTimer(&form);
        timer->setObjectName(name);
        timer->setInterval(interval);
        if (running) timer->start();
        return timer;
    };
    // One second is only the start: FolderCheck sets the interval anew to suit the place shown, or
    // stops the timer.
    TimerBrowser = makeTimer("TimerBrowser", 1000, true);
    TimerHintStart = makeTimer("TimerHintStart", 2000, true);
    Timerrename = makeTimer("Timerrename", 500, false);
    Timerrename->setSingleShot(true);
    connect(TimerBrowser, &QTimer::timeout, this, [this] { TimerBrowserTimer(); });
    connect(TimerHintStart, &QTimer::timeout, this, [this] { TimerHintStartTimer(); });
    connect(Timerrename, &QTimer::timeout, this, [this] { TimerrenameTimer(); });

    // A change of the folder shown runs the check at once, not at the next tick.
    // A burst of changes runs it at most once per 100 ms.
    watcher_ = new QFileSystemWatcher(this);
    auto* soon = new QTimer(this);
    soon->setSingleShot(true);
    soon->setInterval(100);
    connect(soon, &QTimer::timeout, this, [this] {
        // A stopped TimerBrowser means that no checks are wanted, and the watcher obeys that. It
        // is tested again here because the timer may have been stopped during the 100 ms.
        if (TimerBrowser->isActive()) TimerBrowserTimer();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this, soon] {
        // A running timer is left alone and not restarted, so a steady stream of changes cannot
        // put the check off: changes at 0, 40 and 80 ms give one check at about 100 ms.
        if (TimerBrowser->isActive() && !soon->isActive()) soon->start();
    });

    // The description of an item of the folder left never stays over the next one.
    auto previous = form.browserView->listingShown;
    // The handler found here is kept and run first, so this class adds to the hook instead of
    // replacing it; the same goes for listingReset below.
    form.browserView->listingShown = [this, previous] {
        if (previous) previous();
        WithdrawHover();
        WatchShownFolder();
    };
    auto previousReset = form.browserView->listingReset;
    form.browserView->listingReset = [this, previousReset] {
        if (previousReset) previousReset();
        WithdrawHover();
    };

    // Only copying is offered, so the receiving program cannot ask for a move of the files. Being
    // a member, the function can be exchanged for one that does not block.
    runDrag = [](QDrag* drag) { return drag->exec(Qt::CopyAction, Qt::CopyAction); };

    for (QAbstractItemView* list : BrowserLists(form)) {
        if (!list) continue;
        // Keys arrive at the list and mouse events at its viewport, so both need the filter. Mouse
        // tracking delivers moves with no button held, which the hover description depends on.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setMouseTracking(true);
        // Dragging is ours; enabling it keeps a press on a marked item from dropping the others.
        list->setDragEnabled(true);
        list->setDragDropMode(QAbstractItemView::DragOnly);
        connect(list, &QAbstractItemView::clicked, this, [this] { ListViewBrowserClick(); });
    }
    form.browser->ListViewBrowser->horizontalHeader()->installEventFilter(this);
    if (auto* popup = form.designed.Get<QMenu>("PopupOpen"))
        connect(popup, &QMenu::aboutToShow, this, [this] {
            // While this is set no move starts a drag; the next left press on an item clears it.
            RightClickSuppress = true;
            WithdrawHover();
        });
    for (const char* name : {"mrowselect", "pmrow"})
        if (auto* item = form.designed.Get<QAction>(name))
            connect(item, &QAction::triggered, this, [this] {
                bool& rows = form_.state.settings.BrowserFullRowSelect;
                rows = !rows;
                ToggleRowSelect(form_);
            });
    if (auto* item = form.designed.Get<QAction>("po_tabsopen"))
        connect(item, &QAction::triggered, this, [this] { OpenInNewTab(form_); });
    if (auto* item = form.designed.Get<QAction>("po_windowopen"))
        connect(item, &QAction::triggered, this, [this] {
            // An entry has no path of its own: its extracted copy is opened, as "Open with"
            // this program opens it (its name would name a file of the current folder).
            if (form_.state.BackendKey != "FILEBROWSER") {
                OpenArchiveItemsWith(form_, "preview", "tessaro");
                return;
            }
            const std::string path = FocusedPath(form_);
            if (!path.empty()) OpenPathInNewWindow(form_, path);
        });
}

QAbstractItemView* BrowserListInput::List() const {
    return form_.browserView->ActiveList();
}

bool BrowserListInput::IsListWidget(QObject* object) const {
    return object == form_.browser->ListViewBrowser ||
           (form_.browserView->IconList() && object == form_.browserView->IconList());
}

bool BrowserListInput::FileBrowser() const {
    return form_.state.BackendKey == "FILEBROWSER";
}

// Grid row 0 is no item, so a listing with items has at least two rows. A first row without a path
// counts as no data too.
bool BrowserListInput::HasDataRow() const {
    const listing::ListingGrid& grid = form_.browserView->Grid();
    return grid.RowCount() >= 2 && !grid.Path(1).empty();
}

// Also true while the list is being filled, so the handlers that ask this leave a half-filled list
// alone.
bool BrowserListInput::NoSelection() const {
    if (form_.browserView->ListViewFilling() || !HasDataRow()) return true;
    QItemSelectionModel* selection = List()->selectionModel();
    return !selection || !selection->hasSelection();
}

// selectedRows() leaves out rows with only some of their cells selected, so whole rows are
// counted.
int BrowserListInput::SelectedCount() const {
    QItemSelectionModel* selection = List()->selectionModel();
    return selection ? int(selection->selectedRows().size()) : 0;
}

// row counts from 1 as in the grid; 0 becomes -1, gives an invalid index and changes nothing. With
// select the row becomes the only selected one, without it just the current row moves and the
// selection stays as it is.
void BrowserListInput::SetCurrentRow(size_t row, bool select) {
    QAbstractItemView* list = List();
    const QModelIndex index = list->model()->index(int(row) - 1, 0);
    if (!index.isValid()) return;
    const auto command = select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                : QItemSelectionModel::NoUpdate;
    list->selectionModel()->setCurrentIndex(index, command);
    list->scrollTo(index);
}

// Gives the grid row under the point, or 0 over empty space. Only the current row is moved here:
// the filter sees a press before the list does, and the list then does the selecting itself.
size_t BrowserListInput::SelectClickedRow(QPoint viewportPos) {
    const QModelIndex index = List()->indexAt(viewportPos);
    if (!index.isValid()) return 0;
    SetCurrentRow(size_t(index.row()) + 1, false);
    return size_t(index.row()) + 1;
}

// Removing a filter that is not installed does nothing, so the application can be included
// although its filter is there only while StartDragOut runs.
void BrowserListInput::StopWatching() {
    for (QAbstractItemView* list : BrowserLists(form_)) {
        if (!list) continue;
        list->removeEventFilter(this);
        list->viewport()->removeEventFilter(this);
    }
    form_.browser->ListViewBrowser->horizontalHeader()->removeEventFilter(this);
    if (form_.ItemHintWindow) form_.ItemHintWindow->removeEventFilter(this);
    qApp->removeEventFilter(this);
}

// The paths are copies in grid order, so they stay valid when a command lists the folder again.
// Marked rows without a path are left out.
std::vector<std::string> BrowserListInput::MarkedPaths() const {
    const listing::ListingGrid& grid = form_.browserView->Grid();
    std::vector<std::string> paths;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1" && !grid.Path(row).empty())
            paths.emplace_back(grid.Path(row));
    return paths;
}

// True ends the event here, false lets the widget handle it next. During a drag-out the filter
// also sits on the application, so watched can then be any object and most events have to fall
// through untouched.
bool BrowserListInput::eventFilter(QObject* watched, QEvent* event) {
    if (!form_.browserView) return false; // the window is going
    // The description's window never shows as an empty box.
    if (watched == form_.ItemHintWindow) {
        // Hidden through a zero timer because the window is still in the middle of being shown.
        // The window is the timer's context, so the call is dropped if it is deleted first.
        if (event->type() == QEvent::Show && form_.ItemHintWindow->text().trimmed().isEmpty())
            QTimer::singleShot(0, form_.ItemHintWindow, &QWidget::hide);
        return false;
    }
    // Esc anywhere during a drag of our items: nothing is to be dropped.
    if (DragOutStarted && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        DragCancelled = true;
    if (watched == form_.browser->ListViewBrowser->horizontalHeader()) {
        if (event->type() == QEvent::ContextMenu) {
            ListViewBrowserContextPopup(static_cast<QContextMenuEvent*>(event)->globalPos(), true);
            return true;
        }
        return false;
    }
    if (IsListWidget(watched)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter is kept from the list, so that its own activation of the item does not run
                // as well.
                ListViewBrowserKeyDown(key);
                return true;
            }
            // Space and Ctrl+Space are the keys of "View image" and "View thumbnails".
            if (key->key() == Qt::Key_Space) return false;
            // The handler runs first; what is returned below only decides whether the list sees
            // the key too. A plain "a" is kept back, while Ctrl+A and the arrow keys go on to the
            // list, which selects and moves by itself.
            const bool goOn = ListViewBrowserKeyPress(key);
            const QString text = key->text();
            const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            const bool clipboardKey =
                (key->modifiers() & Qt::ControlModifier) &&
                (key->key() == Qt::Key_X || key->key() == Qt::Key_C || key->key() == Qt::Key_V);
            // The type-ahead replaces the list's own keyboard search.
            return !goOn || printable || clipboardKey;
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key can send releases along with its repeats. Passing over those makes a held
            // Delete act once, when it is really let go.
            if (!key->isAutoRepeat()) ListViewBrowserKeyUp(key);
        }
        return false;
    }
    QAbstractItemView* list = List();
    // Only the list in use is served; events of the other list's viewport go by.
    if (watched != list->viewport()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        ListViewBrowserMouseDown(mouse);
        // The other buttons have been dealt with in full and are kept from the list. Left and
        // right go on to it, as it does the selecting.
        return mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (OwnDragRunning(form_)) {
            // DragCancelled goes along because Esc may have been pressed on the list during the
            // drag; ListViewBrowserKeyPress sets it.
            EndOwnDrag(form_, mouse->globalPosition().toPoint(), mouse->modifiers(), DragCancelled);
            InternalDragActive = false;
        }
        ListViewBrowserMouseUp();
        dragArmed_ = false;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        ListViewBrowserDblClick(static_cast<QMouseEvent*>(event));
        // Kept from the list, so that its own double-click handling does not follow the opening of
        // the item.
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        ListViewBrowserMouseMove(mouse);
        if (OwnDragRunning(form_)) return true; // the feedback window follows on its timer
        // The distance is |dx| + |dy| from the press: with a start distance of 10, a move of 6
        // across and 4 down is enough. Requiring the left button ends the attempt if its release
        // was missed.
        if (dragArmed_ && !RightClickSuppress && (mouse->buttons() & Qt::LeftButton)) {
            if ((mouse->position().toPoint() - pressPos_).manhattanLength() >=
                QApplication::startDragDistance()) {
                // Disarmed before the start, since StartDragOut blocks until the drop and moves
                // arriving meanwhile or afterwards must not start a second drag.
                dragArmed_ = false;
                if (form_.state.settings.NativeDragDrop == 1)
                    StartDragOut();
                else
                    BeginOwnDrag(form_, false);
            }
            return true; // no rubber band from a press on an item
        }
        return false;
    }
    case QEvent::Leave:
        ListViewBrowserMouseLeave();
        return false;
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        ListViewBrowserContextPopup(menu->globalPos(), false);
        return true;
    }
    default:
        return false;
    }
}

void BrowserListInput::ListViewBrowserKeyDown(QKeyEvent* event) {
    if (!HasDataRow() || NoSelection()) return;
    BrowserView& view = *form_.browserView;
    switch (browser::EnterActionFor(ModifiersOf(event->modifiers()), view.IsComputerView())) {
    case browser::EnterAction::ShowProperties:
        ShowProperties(form_);
        return;
    case browser::EnterAction::ExtractToNewFolder:
    case browser::EnterAction::Extract:
        // The comparison takes in all modifiers together, so the box is ticked for kShift and
        // cleared for any other combination that leads here. It is set before PrepareExtraction
        // runs.
        if (auto* box = form_.designed.Get<QCheckBox>("CheckBoxFolder"))
            box->setChecked(ModifiersOf(event->modifiers()) == browser::kShift);
        PrepareExtraction(form_, form_.state.BackendKey == "FILEBROWSER" ? "multi" : "selected",
                          "full");
        return;
    case browser::EnterAction::OpenMarked:
        OpenMarkedOnEnter();
        return;
    case browser::EnterAction::Nothing:
        return;
    }
}

// Items that open at once are opened as the walk meets them; of the others only the first is kept
// and opened last. With rows 2 and 6 of the second kind and row 4 of the first, row 4 opens, then
// row 2, and row 6 does not open.
void BrowserListInput::OpenMarkedOnEnter() {
    BrowserView& view = *form_.browserView;
    const std::string location = view.Location();
    size_t candidate = 0;
    for (size_t row = 1; row < view.Grid().RowCount(); ++row) {
        // Opening an item can change the location, and the row numbers would then belong to
        // another listing. The walk ends, and the same test after the loop drops the row kept
        // back.
        if (view.Location() != location) break;
        listing::ListingGrid& grid = view.Grid();
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const bool folder = grid.IsFolderRow(row);
        const int code = folder ? -1 : GetArchiveTypeCode(std::string(grid.Path(row)));
        if (browser::OpensAtOnceOnEnter(folder, code)) {
            SetCurrentRow(row, false);
            OpenItem(form_);
        } else if (candidate == 0) {
            candidate = row;
        }
    }
    if (view.Location() == location && candidate != 0) {
        SetCurrentRow(candidate, false);
        OpenItem(form_);
    }
}

// False makes eventFilter swallow the key whatever it is. After true, eventFilter still keeps
// printable and clipboard keys from the list.
bool BrowserListInput::ListViewBrowserKeyPress(QKeyEvent* event) {
    AppState& state = form_.state;
    BrowserView& view = *form_.browserView;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool fileBrowser = FileBrowser();
    const bool sevenZip = state.BackendKey == "UN7Z";
    const size_t current = view.FocusedListingRow();
    // The focused row need not be a marked one, for instance after Ctrl+click took its mark away.
    // The commands on "<" and "=" ask for both.
    const bool currentMarked = current >= 1 && current < view.Grid().RowCount() &&
                               view.Grid().Cell(current, col::kSelection) == "1";
    if (ctrl && event->key() == Qt::Key_X) {
        if (!NoSelection()) CutToFileClipboard(form_);
    } else if (ctrl && event->key() == Qt::Key_C) {
        if (!NoSelection()) CopyToFileClipboard(form_);
    } else if (ctrl && event->key() == Qt::Key_V) {
        // The computer view has no folder that could take the files.
        if (fileBrowser && view.IsComputerView()) return false;
        if (fileBrowser) {
            PasteFromFileClipboard(form_);
        } else if ((state.BackendKey == "UNARC" || sevenZip || state.BackendKey == "UNZPAQ") &&
                   !state.browserView.ClipboardRecords.empty()) {
            PasteIntoOpenArchive(form_);
        } else {
            // With nothing to paste, or in an archive of another kind, the location shown is
            // opened again.
            state.archiveBrowser.OpenPath(view.Location());
        }
    } else if (event->key() == Qt::Key_Escape) {
        // Esc gives up everything pending at once: the cut or copied files, a drag under way and
        // the running thumbnails.
        ClearFileClipboard(form_);
        DragCancelled = true;
        state.browserView.ForcedThumbnailsRunning = false;
    } else {
        const QString text = event->text();
        // Only a text of exactly one character counts, and toLatin1() gives 0 for a character
        // outside Latin-1. Such keys match no command below and do no type-ahead.
        const char key = text.size() == 1 ? char(text.at(0).toLatin1()) : '\0';
        if (key == '<' && (fileBrowser || sevenZip) && currentMarked) {
            OpenInNewTab(form_);
        } else if (key == '*' && (fileBrowser || sevenZip)) {
            if (auto* flat = form_.designed.Get<QAction>("mFlat")) flat->trigger();
        } else if (key == '>') {
            view.GoUpFolder();
        } else if (key == '?' && fileBrowser && !NoSelection()) {
            if (!HasDataRow()) return false;
            RunHashToolOnSelection(form_, "check");
        } else if (key == '=' && fileBrowser && currentMarked) {
            if (!HasDataRow()) return false;
            CompareSelectedItems(form_);
        }
        // Type-ahead on the first byte of the names.
        if (key != '\0' && QChar(key).isPrint() && !ctrl &&
            !event->modifiers().testFlag(Qt::AltModifier)) {
            // The focused row is asked for again because a command above may have moved it. A
            // result of 0 means no match and leaves the selection alone; otherwise the row found
            // becomes the only selected one.
            const size_t row = browser::TypeAheadRow(view.Grid(), view.FocusedListingRow(), key);
            if (row != 0) SetCurrentRow(row, true);
        }
    }
    return true;
}

void BrowserListInput::ListViewBrowserKeyUp(QKeyEvent* event) {
    BrowserView& view = *form_.browserView;
    view.UpdateSelectionStatus();
    // A key ends the chance of a rename: the next click finds -1 as the row clicked before.
    ClickedRow = -1;
    if (NoSelection()) return;
    if (event->key() == Qt::Key_Delete) {
        // The modifiers and the kind of place choose between recycling, deleting and the two ways
        // of wiping. NoSelection has already returned above, so there is something selected to act
        // on.
        switch (browser::DeleteActionFor(ModifiersOf(event->modifiers()), FileBrowser())) {
        case browser::DeleteAction::Recycle:
            RecycleSelection(form_);
            break;
        case browser::DeleteAction::Delete:
            DeleteSelectedItems(form_);
            break;
        case browser::DeleteAction::WipeOverwrite:
            WipeSelection(form_, 1);
            break;
        case browser::DeleteAction::WipeZero:
            WipeSelection(form_, 2);
            break;
        case browser::DeleteAction::Nothing:
            break;
        }
    }
    if (auto* label = form_.designed.Get<QWidget>("LabelExtHere"))
        label->setVisible(view.HasMarkedFiles());
}

void BrowserListInput::ListViewBrowserMouseDown(QMouseEvent* event) {
    // Set for any button and cleared at the release, or at the end of StartDragOut when a drag
    // took the release away.
    InternalDragActive = true;
    if (!List()->currentIndex().isValid()) ClickedRow = -1;
    switch (event->button()) {
    case Qt::MiddleButton:
        // The row under the pointer becomes the current one first, because opening a new tab or
        // window works on the focused row.
        SelectClickedRow(event->position().toPoint());
        RunMiddleButton();
        return;
    case Qt::BackButton:
        GoBack(form_);
        return;
    case Qt::ForwardButton:
        GoForward(form_);
        return;
    default:
        break;
    }
    // The kind of menu is fixed at the press, where the modifiers are known. The menu itself opens
    // with a later event, and ListViewBrowserContextPopup uses the kind up.
    ContextMenuKind = browser::ContextMenuKindFor(ModifiersOf(event->modifiers()),
                                                  event->button() == Qt::RightButton);
    const size_t row = SelectClickedRow(event->position().toPoint());
    pressOnItem_ = row != 0;
    // A press on empty space arms no drag, so moves go on to the list and it can draw its rubber
    // band.
    if (row == 0) return;
    if (event->button() == Qt::LeftButton) {
        RightClickSuppress = false;
        pressPos_ = event->position().toPoint();
        // A press on an archive item right after a click (no move between) starts no drag.
        const bool native = form_.state.settings.NativeDragDrop == 1;
        // ListViewBrowserClick sets ListClickPending and the next move clears it, so it is still
        // set only for a second press on the same spot. A native drag from an archive begins with
        // an extraction, which a double click must not set off.
        if (native && !FileBrowser() && ListClickPending) {
            ListClickPending = false;
            return;
        }
        // The program's own drag does not start from the computer view; only a native one can.
        if (!native && form_.browserView->IsComputerView()) return;
        dragArmed_ = true;
        // An earlier double click or Esc leaves this set, and the new drag would count as
        // cancelled from the start.
        DragCancelled = false;
    }
}

void BrowserListInput::RunMiddleButton() {
    switch (browser::MiddleButtonActionFrom(form_.state.settings.MiddleClickAction)) {
    case browser::MiddleButtonAction::Up:
        form_.browserView->GoUpFolder();
        break;
    case browser::MiddleButtonAction::Back:
        GoBack(form_);
        break;
    case browser::MiddleButtonAction::Rename:
        RenameItems(form_, "rename");
        break;
    case browser::MiddleButtonAction::NewTab:
        OpenInNewTab(form_);
        break;
    case browser::MiddleButtonAction::NewWindow: {
        const std::string path = FocusedPath(form_);
        if (!path.empty()) OpenPathInNewWindow(form_, path);
        break;
    }
    }
}

void BrowserListInput::ListViewBrowserMouseUp() {
    InternalDragActive = false;
    form_.browserView->UpdateSelectionStatus();
    if (auto* label = form_.designed.Get<QWidget>("LabelExtHere"))
        label->setVisible(form_.browserView->HasMarkedFiles());
}

// ClickedRow gets a row only when the click leaves a single marked item in a place that allows the
// rename, else it stays -1. A first click on row 3 gives previous -1 and clicked 3. A second click
// gives 3 and 3, which starts the rename timer.
void BrowserListInput::ListViewBrowserClick() {
    PreviousClickedRow = ClickedRow;
    ClickedRow = -1;
    // Tells the next press that no move has come between; see ListViewBrowserMouseDown.
    ListClickPending = true;
    BrowserView& view = *form_.browserView;
    const size_t current = view.FocusedListingRow();
    if ((FileBrowser() || form_.state.BackendKey == "UN7Z") && !view.IsComputerView() &&
        !view.ListViewFilling() && HasDataRow() && SelectedCount() == 1 && current >= 1 &&
        current < view.Grid().RowCount() && view.Grid().Cell(current, col::kSelection) == "1")
        ClickedRow = int(current);
    // The rename of a slow second click; never on the large-list mode.
    if (ClickedRow == PreviousClickedRow && ClickedRow > 0 && SelectedCount() == 1 &&
        !form_.state.browserView.OwnerDataMode)
        Timerrename->start();
}

void BrowserListInput::ListViewBrowserDblClick(QMouseEvent* event) {
    // The first click of a double click may have started the rename timer. With -1 here
    // TimerrenameTimer finds nothing to rename, and DragCancelled and dragArmed_ likewise keep a
    // drag from following.
    ClickedRow = -1;
    DragCancelled = true;
    dragArmed_ = false;
    if (SelectClickedRow(event->position().toPoint()) != 0) OpenItem(form_);
}

void BrowserListInput::ListViewBrowserMouseLeave() {
    ClickedRow = -1;
    PreviousClickedRow = -1;
    if (form_.state.settings.ShowHints) WithdrawHover();
}

void BrowserListInput::ListViewBrowserMouseMove(QMouseEvent* event) {
    // Moving with the left button held is a drag and not a slow second click. A move with no
    // button held leaves the row as it is, or a slightly unsteady hand could never rename.
    if (event->buttons() == Qt::LeftButton) ClickedRow = -1;
    ListClickPending = false;
    if (form_.state.settings.NativeDragDrop == 1) DragOutStarted = false;
    UpdateHoverText(event->position().toPoint());
}

void BrowserListInput::ListViewBrowserContextPopup(QPoint globalPos, bool inHeader) {
    // The busy state takes the list's menus away.
    if (form_.browser->ListViewBrowser->contextMenuPolicy() == Qt::NoContextMenu) return;
    auto enabled = [this](const char* name) {
        auto* widget = form_.designed.Get<QWidget>(name);
        return widget && widget->isEnabled();
    };
    const std::string name = browser::ContextMenuName(ContextMenuKind, enabled("Buttonopenactions"),
                                                      enabled("Buttonfmactions1"), inHeader);
    // A name for which no menu exists falls back to PopupOpen.
    QMenu* menu = form_.designed.Get<QMenu>(QString::fromStdString(name));
    if (!menu) menu = form_.designed.Get<QMenu>("PopupOpen");
    // The kind holds for one menu. Back at 0, a menu opened without a mouse press does not inherit
    // the modifiers of the last one.
    ContextMenuKind = 0;
    if (menu) menu->popup(globalPos);
}

// --- hover description

void BrowserListInput::WithdrawHover() {
    // Both texts are emptied together, so TimerHintStartTimer sees no difference and shows nothing
    // until another description has been built.
    HoverText.clear();
    ShownHoverText.clear();
    if (form_.ItemHintWindow) form_.ItemHintWindow->hide();
}

void BrowserListInput::UpdateHoverText(QPoint viewportPos) {
    if (!form_.state.flags.FirstShowDone || !form_.state.settings.ShowHints) return;
    QAbstractItemView* list = List();
    const bool report = list == form_.browser->ListViewBrowser;
    if (report) {
        // In the table only the name column has a description. The scroll offset turns the
        // viewport's x into the list's: with a name 200 wide and the list scrolled by 50, x = 160
        // means 210 and lies beyond the name. A stored width of 0 switches this test off.
        const int nameWidth = form_.state.settings.BrowserColumnWidths[0];
        const int x =
            viewportPos.x() + form_.browser->ListViewBrowser->horizontalScrollBar()->value();
        if (nameWidth > 0 && x >= nameWidth) {
            WithdrawHover();
            return;
        }
    }
    const QModelIndex at = list->indexAt(viewportPos);
    if (!at.isValid()) {
        // ShownHoverText is kept on purpose: the next tick of TimerHintStart finds the two
        // different and hides the window.
        HoverText.clear();
        return;
    }
    BrowserListModel& model = form_.browserView->Model();
    browser::ListTexts captions, values;
    for (int column = 0; column < browser::kListColumnCount; ++column) {
        captions[size_t(column)] =
            S(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        values[size_t(column)] = S(model.index(at.row(), column).data(Qt::DisplayRole).toString());
    }
    const LanguageState& language = form_.state.language;
    browser::HoverLabels labels;
    labels.folderType = form_.browserView->Texts().folder;
    labels.archiveType = language.Text(356);
    labels.containerType = language.Text(357);
    labels.content = language.Text(869);
    labels.path = language.Text(1119);
    const bool browsing = form_.state.listingState.modeLabel == form_.browserView->Texts().browsing;
    const std::string text = browser::BuildHoverText(captions, values, browsing, labels);
    if (text.empty()) {
        HoverText.clear();
        return;
    }
    if (text == HoverText) return; // the description stays where it was first placed
    if (form_.ItemHintWindow) {
        // Hidden while its text and size change; the next tick of TimerHintStart shows it at the
        // new place.
        form_.ItemHintWindow->hide();
        QString shown = QString::fromStdString(text);
        shown.replace("\r\n", "\n");
        form_.ItemHintWindow->setText(shown);
        form_.ItemHintWindow->setWordWrap(true);
        form_.ItemHintWindow->setMaximumWidth(320);
        // Comes after the text, the wrapping and the maximum width, since all of them decide the
        // size that HoverRect takes over.
        form_.ItemHintWindow->adjustSize();
        // Placed 19 pixels below the pointer, so the window does not cover the item pointed at.
        const QPoint topLeft = list->viewport()->mapToGlobal(viewportPos + QPoint(0, 19));
        HoverRect = QRect(topLeft, form_.ItemHintWindow->size());
    }
    HoverText = text;
}

// The tick doubles as the delay: a description appears at the first tick after it was built, so up
// to two seconds after the pointer reached the item.
void BrowserListInput::TimerHintStartTimer() {
    if (!form_.state.settings.ShowHints || QApplication::activeWindow() != &form_) return;
    if (HoverText == ShownHoverText) return;
    // Noted before the tests below, so an empty text, or one that cannot be shown now, is not
    // tried again at each tick.
    ShownHoverText = HoverText;
    if (!form_.ItemHintWindow) return;
    form_.ItemHintWindow->hide();
    if (QString::fromStdString(HoverText).trimmed().isEmpty()) return;
    // Only over the list it describes, which may have gone with its page meanwhile.
    if (!List()->isVisible()) return;
    form_.ItemHintWindow->move(HoverRect.topLeft());
    form_.ItemHintWindow->show();
}

// --- rename after a slow second click

void BrowserListInput::TimerrenameTimer() {
    Timerrename->stop();
    // Half a second has passed since the click, so all is checked again: a key, a drag, a double
    // click or the pointer leaving the list has set ClickedRow to -1 in the meantime.
    if (SelectedCount() == 1 && PreviousClickedRow == ClickedRow && ClickedRow > 0) {
        // Cleared before the rename, so the next click on the row counts as a first one.
        ClickedRow = -1;
        RenameItems(form_, "rename");
    }
}

// --- the folder check

void BrowserListInput::WatchShownFolder() {
    // The former folder is taken off before the early return below, so in an archive or in the
    // computer view nothing stays watched.
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    // Let go only after its path has left the watcher.
    watchedFolder_ = platform::ScopedFd();
    const std::string location = form_.browserView->Location();
    if (!FileBrowser() || form_.browserView->IsComputerView() || location.empty() ||
        location.front() != '/')
        return;
    if (IsUtf8Text(location)) {
        watcher_->addPath(QString::fromStdString(location));
        return;
    }
    // The watcher takes paths as text: a folder whose name is not UTF-8 is watched through the
    // link to it that its open descriptor gives.
    watchedFolder_ =
        platform::ScopedFd(::open(location.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The link under /proc exists only while the descriptor is open, so the descriptor is kept in
    // a member and not in a local variable.
    if (watchedFolder_.valid())
        watcher_->addPath(QStringLiteral("/proc/self/fd/%1").arg(watchedFolder_.get()));
}

void BrowserListInput::TimerBrowserTimer() {
    // A frozen list's grid may be being filled on a worker.
    if (form_.browserView->Model().Frozen()) return;
    // With no row beyond row 0, or with the browser's panel out of sight, there is nothing to
    // compare.
    if (form_.browserView->Grid().RowCount() < 2 || !form_.browser->PanelOpen->isVisible()) return;
    if (FileBrowser())
        FolderCheck();
    else
        EditedFilesWatch();
}

void BrowserListInput::FolderCheck() {
    AppState& state = form_.state;
    BrowserView& view = *form_.browserView;
    // A listing being made would be compared half-finished.
    if (state.browserView.ListingInProgress) return;
    if (!TypedAddressIsLocation(form_)) return;
    if (BrowserCheckRunning) {
        TimerBrowser->stop();
        return;
    }
    BrowserCheckRunning = true;
    // Clears the flag on each way out of the function, the early returns included.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{BrowserCheckRunning};

    const browser::BrowserTexts texts = view.Texts();
    // Any mode other than plain browsing counts as flat here.
    const bool flat = state.listingState.modeLabel != texts.browsing;
    const size_t rows = view.Grid().RowCount();
    const bool network = platform::IsNetworkFileSystem(state.browserView.VolumeFileSystem);
    if (view.IsComputerView()) {
        TimerBrowser->setInterval(2000);
        // The grid has one row more than there are drives, so three drives go with four rows. A
        // negative count is no figure to compare and leaves the view alone; otherwise the drives
        // are read again before the reload lists them.
        const int64_t count = view.WatchDrives();
        if (count >= 0 && size_t(count) + 1 != rows) {
            view.RefreshDrives();
            view.ReloadLocation();
        }
        return;
    }
    // LastScanMs is the time of the scan before, so a place that was slow to count can be given a
    // longer interval.
    const int interval = browser::FolderCheckIntervalMs(rows, network, flat, LastScanMs);
    if (interval == browser::kFolderCheckOff) {
        TimerBrowser->stop();
        return;
    }
    TimerBrowser->setInterval(interval);
    const std::string location = view.Location();
    // A folder that is gone, or a location that is no absolute path, is not reloaded, and the
    // listing stays as it was.
    if (location.empty() || location.front() != '/' || ::access(location.c_str(), F_OK) != 0)
        return;

    // The scan has to use the same filter, depth and hidden-item setting as the listing. Counted
    // otherwise, its figures could differ from the rows with nothing changed, and each tick would
    // reload.
    browser::FolderScanRequest request;
    request.folder = location;
    request.mask = browser::ScanMask(view.IncludeFilter(), state.settings.SimpleSearch == 1);
    request.flat = flat;
    request.includeHidden = state.settings.ShowHiddenItems;
    // The steady clock is not moved by changes of the system time, which could otherwise give a
    // negative or huge duration.
    const auto started = std::chrono::steady_clock::now();
    const browser::FolderCheckFigures figures = browser::CountFolderCheckFigures(request);
    LastScanMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - started)
                     .count();
    // Uses the time just measured; the interval set further up still came from the scan before.
    if (flat)
        TimerBrowser->setInterval(browser::FolderCheckIntervalMs(rows, network, flat, LastScanMs));
    const bool firstRowHasName = !view.Grid().Path(1).empty();
    if (browser::FolderCheckNeedsReload(figures, rows, firstRowHasName, location, LastChecked))
        view.ReloadLocation();
}

void BrowserListInput::EditedFilesWatch() {
    AppState& state = form_.state;
    if (state.settings.SyncPreviewedFiles != 1 || state.browserView.InBusyState) return;
    if (!PreviewFilesSaved(form_)) return;
    // The timer rests while the question is being asked, since a tick arriving meanwhile could ask
    // it a second time.
    TimerBrowser->stop();
    AskAboutEditedFiles(form_, EditedFilesMoment::Watch);
    TimerBrowser->start();
}

// --- drag-out

QDrag* BrowserListInput::MakeDrag(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(platform::UrlOfLocalPath(path));
    data->setUrls(urls);
    auto* drag = new QDrag(List()->viewport());
    // The drag takes ownership of the data, so the two are deleted together.
    drag->setMimeData(data);
    if (ShowsDragImages(List())) drag->setPixmap(DragPicture(List(), form_.browserView->Grid()));
    return drag;
}

// In the file browser the marked files are offered as they are. Entries of an open archive are
// first extracted to a folder under the work folder, and the copies are offered. The call returns
// only when runDrag does, and gives IgnoreAction when nothing was dropped.
Qt::DropAction BrowserListInput::StartDragOut() {
    AppState& state = form_.state;
    if (!FileBrowser() && !extract::DragExtractCallFor(state.BackendKey).supported)
        return Qt::IgnoreAction;
    std::vector<std::string> entries = MarkedPaths();
    if (entries.empty()) return Qt::IgnoreAction;
    const std::string work = state.folders.WorkFolder;
    platform::EnsurePrivateFolderAndParents(work);
    std::vector<std::string> paths;
    std::string marker;
    if (FileBrowser()) {
        paths = entries;
        marker = browser::DragMarkerPath(work);
        // O_EXCL makes the call fail if the name already exists, and O_NOFOLLOW refuses a link.
        // After a failure the marker is emptied, so that the unlink further down cannot remove a
        // file this drag did not create.
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
        else
            marker.clear();
    } else {
        const std::string folder = browser::MakeDragFolder(work, OwnWorkToken());
        if (folder.empty()) return Qt::IgnoreAction;
        // The folders go in pairs. After drags A and B both are kept; drag C finds A as the
        // previous one, removes A and B, and leaves C alone. The drag after that keeps C beside
        // its own.
        if (!PreviousDragOutFolder.empty()) ClearDragOutFolders();
        PreviousDragOutFolder = DragOutFolder;
        // Noted before the extraction, so ClearDragOutFolders also removes a folder whose
        // extraction gave no files.
        DragOutFolder = folder;
        paths = ExtractDraggedItems(form_, folder);
        if (paths.empty()) return Qt::IgnoreAction;
    }
    // From here to the reset below, Esc in any of the application's windows cancels: eventFilter
    // looks for the key only while DragOutStarted is set and sees other widgets' keys only through
    // the filter on the application.
    DragOutStarted = true;
    DragCancelled = false;
    qApp->installEventFilter(this);
    // The drag of the time before has long been answered: its data can go.
    if (lastDrag_) lastDrag_->deleteLater();
    QDrag* drag = MakeDrag(paths);
    // The drag and its data stay after the drop: on X11 the other program asks for the data only
    // then, and the platform lets the drag go once it has answered (or gave up waiting).
    lastDrag_ = drag;
    Qt::DropAction result = runDrag(drag);
    qApp->removeEventFilter(this);
    // Esc wins over whatever action the platform reports.
    if (DragCancelled) result = Qt::IgnoreAction;
    if (!marker.empty()) ::unlink(marker.c_str());
    DragOutStarted = false;
    // The platform may have let the drag go by now, so it is tested before target() is asked. The
    // target is a widget only for a drop inside this program; a drop on the own window is then
    // handled here at the pointer's position.
    auto* target = lastDrag_ ? qobject_cast<QWidget*>(lastDrag_->target()) : nullptr;
    if (result != Qt::IgnoreAction && target && target->window() == form_.window())
        DropOnNavigationTarget(form_, QCursor::pos());
    // The drag took the button's release, so ListViewBrowserMouseUp cannot be relied on to clear
    // this.
    InternalDragActive = false;
    if (!form_.isEnabled()) form_.setEnabled(true);
    return result;
}

// Each name is emptied whatever the removal achieves, so a folder is tried once. Empty names are
// passed over, which makes repeated calls harmless.
void BrowserListInput::ClearDragOutFolders() {
    const std::string work = form_.state.folders.WorkFolder;
    for (std::string* folder : {&PreviousDragOutFolder, &DragOutFolder}) {
        if (!folder->empty()) browser::RemoveDragFolder(work, *folder);
        folder->clear();
    }
}
