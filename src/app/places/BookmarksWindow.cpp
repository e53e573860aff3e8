/*
 * Keeps the bookmark grid, the table that shows it and the menus filled from it in step. The grid
 * in the form's state is the data: row 0 holds the headers, and bookmark N is grid row N, table
 * row N - 1 and entry N of the menu families. A change goes into the grid first; LayOutBookmarks
 * then refreshes the table, and UpdateBookmarkMenus refills the menu entries, the navigation tree
 * and the cloned menu. ConnectBookmarks makes the menu actions that UpdateBookmarkMenus later
 * looks up by name, so it has to run first. Adding resolves a target against a snapshot of the
 * window; opening turns a row back into a location.
 */
#include "app/places/BookmarksWindow.h"

#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/StringGridModel.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/MenuCopies.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/SidePanelWindow.h"
#include "browser/BookmarkRules.h"
#include "browser/Selection.h"
#include "tools/SystemTools.h"
#include "util/ArchiveTypes.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/MenuCaptions.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QCollator>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

using namespace browser;

const char* const kBookmarksView = "StringGridBookmarks";
constexpr int kIconColumnWidth = 28;
// What the bottom panel shows ("[status bar view]").
constexpr int kBottomPanelRecent = 3;
constexpr int kBottomPanelHistory = 4;

StringGrid& Bookmarks(TFormKivch& form) {
    return form.state.StringGridBookmarks;
}

std::string Text(TFormKivch& form, int number) {
    const std::string& translated = form.state.language.Text(number);
    // An empty translation falls back to the default text, so a header or caption is not left
    // blank by a gap in the language.
    return translated.empty() ? std::string(DefaultEnglishText(number)) : translated;
}

std::string ComputerRoot(TFormKivch& form) {
    return form.browserView->Texts().computerRoot;
}

QTableView* View(TFormKivch& form) {
    return form.designed.Get<QTableView>(kBookmarksView);
}

QAction* Item(TFormKivch& form, const char* family, int k) {
    return form.designed.Get<QAction>(Numbered(family, k));
}

void SetItem(QAction* item, const std::string& caption, bool shown, const QIcon& icon) {
    // A name the form does not have gives a null item, which is passed over, so callers need not
    // test what Item returns.
    if (item == nullptr) return;
    SetPathCaption(item, caption);
    item->setVisible(shown);
    item->setIcon(shown ? icon : QIcon());
}

// The header row in the running language; column 0 and the two inner columns have none.
void SetBookmarkHeaders(TFormKivch& form) {
    // Each pair is a grid column and the number of its header text. A column not listed keeps what
    // its header cell already holds.
    static const std::pair<size_t, int> kHeaders[] = {
        {kBookmarkMode, 840},    {kBookmarkPath, 976},     {kBookmarkName, 1062},
        {kBookmarkInclude, 999}, {kBookmarkExclude, 929},  {kBookmarkNote, 1079},
        {kBookmarkUsed, 426},    {kBookmarkLastUsed, 423}, {kBookmarkAdded, 419}};
    StringGrid& grid = Bookmarks(form);
    for (const auto& [column, text] : kHeaders)
        grid.Cell(column, 0) = Text(form, text);
}

// Every column fitted to its text; the icon column keeps its width, the inner columns none.
void LayOutBookmarks(TFormKivch& form) {
    QTableView* view = View(form);
    if (view == nullptr) return;
    // The model hears of the change before the columns are measured, so the widths come from the
    // new rows.
    if (auto* model = dynamic_cast<StringGridModel*>(view->model())) model->GridChanged();
    view->resizeColumnsToContents();
    // The fit to contents has just touched the fixed columns as well, so their widths are put back
    // after it, not before.
    view->setColumnWidth(0, kIconColumnWidth);
    view->setColumnWidth(int(kBookmarkCountKey), 0);
    view->setColumnWidth(int(kBookmarkMarker), 0);
    const StringGrid& grid = Bookmarks(form);
    // The table has no header row of its own: grid row 3 is table row 2. Selecting also runs the
    // currentRowChanged handler from ConnectView, which writes the same number back to grid.Row.
    if (grid.Row >= 1 && grid.Row < grid.RowCount()) view->selectRow(int(grid.Row) - 1);
}

// Asks more than the grid's own check: the current row must itself be a data row, not the header
// and not past the end.
bool HasDataRow(const StringGrid& grid) {
    return grid.HasDataRow() && grid.Row >= 1 && grid.Row < grid.RowCount();
}

// The path of the grid's current row; empty without one.
std::string SelectedPath(TFormKivch& form) {
    const StringGrid& grid = Bookmarks(form);
    return HasDataRow(grid) ? grid.Cell(kBookmarkPath, grid.Row) : std::string();
}

// Collects what a target such as "*recent" or "*history" may refer to, so that
// ResolveBookmarkTarget can choose without touching the window. A source the window cannot offer
// now stays at its default.
BookmarkSources SourcesNow(TFormKivch& form) {
    AppState& state = form.state;
    BookmarkSources sources;
    sources.browsingLabel = form.browserView->Texts().browsing;
    // The history's current row is the location on screen, also after a step back.
    const StringGrid& history = state.navigation.StringGridSessionHistory;
    if (history.Row >= 1 && history.Row < history.RowCount()) {
        sources.historyRow = LocationOfRow(history, history.Row);
        sources.current = *sources.historyRow;
    } else {
        sources.current = LocationOnScreen(form);
    }
    // The current listing row counts only in the file browser and while NoMarkedItem returns 0;
    // row 0 is not taken.
    if (state.BackendKey == "FILEBROWSER" && NoMarkedItem(form) == 0) {
        const size_t row = ListingCurrentRow(form);
        if (row >= 1) sources.markedItem = form.browserView->Grid().Cell(row, 12);
    }
    const bool archivePage =
        form.archive && form.archive->PanelArchive && form.archive->PanelArchive->isVisible();
    // The job list follows the page on screen: the add list while PanelArchive is visible, the
    // extraction list otherwise, also when the archive page does not exist yet.
    const JobList& jobs = archivePage ? state.jobLists.add : state.jobLists.extract;
    if (jobs.currentRow > 0 && size_t(jobs.currentRow) < jobs.RowCount())
        sources.layoutItem = jobs.Cell(size_t(jobs.currentRow), 8);
    if (const StringGrid* recent = RecentGrid(form))
        if (recent->Row >= 1 && recent->Row < recent->RowCount())
            sources.recentItem = recent->Cell(1, recent->Row);
    return sources;
}

bool BrowserPageShown(TFormKivch& form) {
    return form.browser && form.browser->PanelOpen && form.browser->PanelOpen->isVisible();
}

// The menu of the pmnavbooks item holds copies of the Bookmarks menu, made again each time.
void CloneBookmarksMenu(TFormKivch& form) {
    QMenu* clones = SubmenuOf(form, "pmnavbooks");
    QMenu* source = SubmenuOf(form, "mBookmarks");
    CloneMenuItems(form, source, clones, 0, true);
}

// mb0 and mb24 are existing items moved into the menu; the numbered ones between them are made
// here. The entries get their captions, icons and visibility later, from UpdateBookmarkMenus.
void MakeBookmarkMenus(TFormKivch& form) {
    QMenu* main = SubmenuOf(form, "mBookmarks");
    MoveInto(form, "mb0", main, nullptr);
    for (int k = 1; k <= int(kBookmarkMenuItems); ++k) {
        QAction* item = MakeItem(form, Numbered("mb", k), main, nullptr);
        // k is captured by value, so each action keeps its own number after the loop. Entry 5
        // opens whatever bookmark is in grid row 5 at the time of the click.
        QObject::connect(item, &QAction::triggered, &form, [&form, k] { OpenBookmark(form, k); });
    }
    MoveInto(form, "mb24", main, nullptr);
    QMenu* jumps = SubmenuOf(form, "pmjumpsbook");
    for (int k = 1; k <= int(kBookmarkMenuItems); ++k) {
        QAction* item = MakeItem(form, Numbered("pmjb", k), jumps, nullptr);
        QObject::connect(item, &QAction::triggered, &form, [&form, k] { OpenBookmark(form, k); });
    }
    // The output-path, extraction and job-list menus use the caption as the chosen folder or
    // item: their owners connect them.
    const std::pair<const char*, const char*> folderFamilies[] = {
        {"pnb", "smBookmarks1"}, {"pnba", "smBookmarksa1"}, {"mexttob", "mexttobook"}};
    for (const auto& [family, owner] : folderFamilies) {
        QMenu* menu = SubmenuOf(form, owner);
        for (int k = 1; k <= int(kBookmarkMenuItems); ++k)
            MakeItem(form, Numbered(family, k), menu, nullptr);
    }
    for (const auto& [family, owner] :
         {std::pair{"pmemb", "pmExploremenu"}, std::pair{"pmembf", "pmFoldersmenu"}}) {
        QMenu* menu = SubmenuOf(form, owner);
        // These two families have 8 entries, the same limit as the k <= 8 test in
        // UpdateBookmarkMenus; the two numbers have to change together.
        for (int k = 1; k <= 8; ++k)
            MakeItem(form, Numbered(family, k), menu, nullptr);
    }
    // The navigation menu's copy of the Bookmarks menu.
    if (auto* navigation = form.designed.Get<QMenu>("pmnavbreadcrumb")) {
        // CloneBookmarksMenu fills the submenu of this item, so it has to be made before the first
        // UpdateBookmarkMenus.
        QAction* item = MakeItem(form, "pmnavbooks", navigation, nullptr);
        item->setText(QString::fromStdString(Text(form, 840)));
        item->setVisible(true);
    }
}

// An item the form lacks is skipped without a message. The form is the context of the connection,
// so Qt drops it when the form is destroyed and the captured reference is not used after that.
void Connect(TFormKivch& form, const char* name, std::function<void()> action) {
    if (QAction* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

// The address-bar element under the mouse names what "Add to Bookmarks" adds.
void AddBookmarkFromAddressBar(TFormKivch& form) {
    const int32_t segment = form.state.addressBar.HoverSegment;
    // Reads the path from a menu action or the text from a label; a name that is neither gives an
    // empty string.
    auto caption = [&form](const char* name) -> std::string {
        QObject* control = form.designed.Find(QString::fromLatin1(name));
        if (auto* action = qobject_cast<QAction*>(control)) return CaptionPath(action);
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
        return {};
    };
    // Outside segments 1 to 8 the mouse is on no folder level, so the browser's own context is
    // bookmarked instead.
    if (segment <= 0 || segment > 8) {
        AddBookmark(form, "*browsercontext");
    } else if (segment == 1) {
        // The first label shows the computer view's name with a space on each side. If it does,
        // the bare name is added; if not, the level's path is in pmbc8.
        const std::string root = ComputerRoot(form);
        AddBookmark(form,
                    caption("LabelClickAddress1") == " " + root + " " ? root : caption("pmbc8"));
    } else {
        // Segments count from the left and the pmbc items the other way: segment 2 reads pmbc7 and
        // segment 8 reads pmbc1. The temporary byte array lives until the whole call ends, so the
        // pointer into it stays valid.
        AddBookmark(form, caption(Numbered("pmbc", 9 - segment).toLatin1().constData()));
    }
}

void AddFolderBookmark(TFormKivch& form) {
    const std::string folder = AskFolder(&form, {Text(form, 795), "", "", ""});
    // An empty answer from the dialog adds nothing.
    if (!folder.empty()) AddBookmark(form, folder);
}

void AddArchiveBookmark(TFormKivch& form) {
    const std::string file = AskFileToOpen(&form, {Text(form, 796), "", "", ""});
    if (!file.empty()) AddBookmark(form, file);
}

void EditBookmarkNote(TFormKivch& form) {
    StringGrid& grid = Bookmarks(form);
    if (!HasDataRow(grid) || form.windows.FormInput == nullptr) return;
    // The dialog works on a copy, so a cancelled edit leaves the grid's note as it was.
    std::string note = grid.Cell(kBookmarkNote, grid.Row);
    const std::string title = Text(form, 915);
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, InputDialogContext{}, title,
                         title, "", note, false))
        return;
    // A note is one line of bookmarks.txt.
    for (char& c : note)
        if (c == '\r' || c == '\n') c = ' ';
    // Each line-break character was replaced on its own, so a "\r\n" in the typed text leaves two
    // spaces.
    grid.Cell(kBookmarkNote, grid.Row) = note;
    LayOutBookmarks(form);
}

void DeleteBookmark(TFormKivch& form) {
    StringGrid& grid = Bookmarks(form);
    if (!HasDataRow(grid)) return;
    // The row is moved to the end first, because shortening the grid can only drop its last row.
    MoveBookmarkRow(grid, grid.Row, grid.RowCount() - 1);
    grid.SetRowCount(grid.RowCount() - 1);
    // Keeps the current row inside the grid. Deleting the only bookmark takes the count from 2 to
    // 1 and the row from 1 to 0, which HasDataRow refuses, so the commands on the current row then
    // do nothing.
    if (grid.Row >= grid.RowCount()) grid.Row = grid.RowCount() - 1;
    LayOutBookmarks(form);
    UpdateBookmarkMenus(form);
}

void ConnectPopupItems(TFormKivch& form) {
    Connect(form, "mbAddPath", [&form] { AddFolderBookmark(form); });
    Connect(form, "mbAddArchive", [&form] { AddArchiveBookmark(form); });
    Connect(form, "mbkiv", [&form] { BrowseBookmarkFolder(form); });
    Connect(form, "mbexplore", [&form] { ExploreBookmarkPath(form); });
    Connect(form, "mbcl", [&form] { CommandPromptAtBookmark(form); });
    Connect(form, "mbNotes", [&form] { EditBookmarkNote(form); });
    Connect(form, "mbDelete", [&form] { DeleteBookmark(form); });
    Connect(form, "mb0", [&form] {
        if (!BrowserPageShown(form)) return;
        Verbs(form).SetMainPage("open");
        AddBookmark(form, "*browser");
        ReloadLocation(form);
    });
    Connect(form, "mb24", [&form] {
        if (!BrowserPageShown(form)) return;
        Verbs(form).SetMainPage("open");
        // Only opens the panel when the table is missing or hidden. The organize items below
        // differ: they toggle it.
        if (QTableView* view = View(form); view == nullptr || !view->isVisible())
            ShowSidePanel(form, "bookmarks");
        ReloadLocation(form);
    });
    for (const char* organize : {"MenuItemOpen_organizebookmarks", "pmbcorganizebookmarks",
                                 "pmorganizebookmarks", "pmtabsbookmarkorg"})
        Connect(form, organize, [&form] { ToggleBookmarksPanel(form); });
    Connect(form, "MenuItemOpen_addtobookmarks", [&form] { AddBookmark(form, "*browsercontext"); });
    Connect(form, "pmbcaddbookmark", [&form] { AddBookmarkFromAddressBar(form); });
    // The history menu serves the grid the bottom panel shows.
    Connect(form, "MenuItemHistoryBook", [&form] {
        // Any other value of StatusBarView, or a shown grid without data rows, adds nothing.
        const int shown = form.state.settings.StatusBarView;
        if (shown == kBottomPanelRecent) {
            if (RecentGrid(form) && RecentGrid(form)->HasDataRow()) AddBookmark(form, "*recent");
        } else if (shown == kBottomPanelHistory &&
                   form.state.navigation.StringGridSessionHistory.HasDataRow()) {
            AddBookmark(form, "*history");
        }
    });
}

// Letters step through the bookmarks by display name.
class TypeAheadFilter : public QObject {
public:
    // The form is the parent and so deletes the filter; the table does not own it.
    explicit TypeAheadFilter(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete removes the bookmark in grid.Row and is consumed here, so the table does not see
        // the key.
        if (key->key() == Qt::Key_Delete) {
            DeleteBookmark(form_);
            return true;
        }
        const QString text = key->text();
        // Arrows, Enter and non-ASCII letters go on to the table. What remains is a single
        // character up to 127, so the cast to char below loses nothing.
        if (text.size() != 1 || !text[0].isPrint() || text[0].unicode() > 127)
            return QObject::eventFilter(watched, event);
        StringGrid& grid = Bookmarks(form_);
        const size_t row = BookmarkTypeAheadRow(grid, char(text[0].unicode()));
        // Row 0 means that no bookmark matches, and the selection stays where it is.
        if (row != 0) {
            grid.Row = row;
            if (QTableView* view = View(form_)) view->selectRow(int(row) - 1);
        }
        // Consumed even without a match, or the table's built-in keyboard search would act on the
        // same letter.
        return true;
    }

private:
    TFormKivch& form_;
};

// The table must have its model by now: the selection model connected below belongs to it, and
// setting another model later would replace it and lose the currentRowChanged connection.
void ConnectView(TFormKivch& form) {
    QTableView* view = View(form);
    if (view == nullptr) return;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->verticalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setSectionsClickable(true);
    view->installEventFilter(new TypeAheadFilter(form));
    QObject::connect(view, &QTableView::doubleClicked, &form, [&form](const QModelIndex& index) {
        if (index.isValid()) OpenBookmark(form, size_t(index.row() + 1));
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &form,
                     [&form](const QModelIndex& index) {
                         if (!index.isValid()) return;
                         StringGrid& grid = Bookmarks(form);
                         grid.Row = size_t(index.row() + 1);
                         // Only a row whose marker is "0" is marked, so moving back onto a marked
                         // row changes nothing.
                         if (grid.Cell(kBookmarkMarker, grid.Row) == "0")
                             MarkBookmarkRow(grid, grid.Row);
                     });
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, &form,
                     [&form](int column) { SortBookmarksByHeader(form, column); });
    // Holds the fixed columns at their widths when the user drags a header edge. Setting the width
    // emits this signal again; the size tests end that second round, as the size is then the
    // wanted one.
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, &form,
                     [view](int column, int, int size) {
                         if (column == 0 && size != kIconColumnWidth)
                             view->setColumnWidth(0, kIconColumnWidth);
                         if ((column == int(kBookmarkCountKey) || column == int(kBookmarkMarker)) &&
                             size != 0)
                             view->setColumnWidth(column, 0);
                     });
    // A row dragged to another place: the grid takes the new order, the header its old one.
    QObject::connect(view->verticalHeader(), &QHeaderView::sectionMoved, &form,
                     [&form, view](int, int oldVisual, int newVisual) {
                         QHeaderView* header = view->verticalHeader();
                         // Moving the section back would emit sectionMoved again and run this
                         // handler a second time, so the header's signals are blocked.
                         const QSignalBlocker blocker(header);
                         // The header returns to its natural order because only the grid may hold
                         // the order; otherwise table row N - 1 would no longer be drawn at the
                         // place of bookmark N. Dragging the third row to the top gives 2 and 0:
                         // the section goes back from 0 to 2, and MoveBookmark gets 3 and 1.
                         header->moveSection(newVisual, oldVisual);
                         MoveBookmark(form, size_t(oldVisual + 1), size_t(newVisual + 1));
                     });
    if (auto* popup = form.designed.Get<QMenu>("PopupMenuBookmarks")) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(
            view, &QWidget::customContextMenuRequested, &form,
            [view, popup](const QPoint& at) { popup->popup(view->viewport()->mapToGlobal(at)); });
    }
}

// The name check of the path items: a refused path is shown, nothing started.
// Type codes from 100 to 499 are archives only while non-canonical formats are browsed; 501 to
// 503 and unknown types are never opened as archives.
bool OpensAsArchive(const AppState& state, const std::string& path) {
    // Code 250 passes only with BrowseNonCanonical on, 500 and 504 pass with either setting, and
    // 502 and -1 with neither.
    const int code = GetArchiveTypeCode(path);
    if (code < 0 || (code >= 501 && code <= 503)) return false;
    return state.settings.BrowseNonCanonical != 0 || code < 100 || code > 499;
}

} // namespace

// Meant for one call per form: a second would connect the designed items again, and one click
// would then run their action twice.
void ConnectBookmarks(TFormKivch& form) {
    MakeBookmarkMenus(form);
    ConnectPopupItems(form);
    ConnectView(form);
}

void UpdateBookmarkMenus(TFormKivch& form) {
    // The headers are written on each update too, so a changed language reaches them without a
    // separate call.
    SetBookmarkHeaders(form);
    const StringGrid& grid = Bookmarks(form);
    const auto items = BookmarkMenuItems(grid);
    const IconContext icons = IconContextOf(form);
    const std::string root = ComputerRoot(form);
    for (int k = 1; k <= int(kBookmarkMenuItems); ++k) {
        const BookmarkMenuItem& item = items[size_t(k - 1)];
        // The grid is asked about row k only when the entry exists, since there may be fewer
        // bookmarks than menu entries.
        const QIcon icon = item.exists ? PathIcon(form, item.path,
                                                  GetBookmarkViewKind(grid, size_t(k), icons.texts))
                                       : QIcon();
        SetItem(Item(form, "mb", k), item.name, item.exists, icon);
        SetItem(Item(form, "pmjb", k), item.name, item.exists, icon);
        const bool folderShown = item.exists && !item.folder.empty();
        const QIcon folderIcon = folderShown ? PathIcon(form, item.folder, 0) : QIcon();
        // These families carry the folder, not the bookmark's name, and are hidden for a bookmark
        // without one.
        for (const char* family : {"pnb", "pnba", "mexttob"})
            SetItem(Item(form, family, k), item.folder, folderShown, folderIcon);
        if (k <= 8) {
            SetItem(Item(form, "pmemb", k), item.folder, folderShown, folderIcon);
            // The computer view's name is left out of this family, while the other families that
            // show names keep it.
            SetItem(Item(form, "pmembf", k), item.name, item.exists && item.name != root, icon);
        }
    }
    RebuildNavTree(form);
    // Comes after the loop because it copies the entries as they now stand; cloned earlier, the
    // menu would show the old captions.
    CloneBookmarksMenu(form);
}

// The target is a path or a word with a leading asterisk, such as "*browser".
// ResolveBookmarkTarget gives no location when there is nothing to add, and reports a name that
// cannot be stored through unstorable.
void AddBookmark(TFormKivch& form, const std::string& target) {
    AppState& state = form.state;
    std::string unstorable;
    const std::optional<Location> location =
        ResolveBookmarkTarget(target, SourcesNow(form), ComputerRoot(form), &unstorable);
    if (!unstorable.empty())
        form.windows.FormDlg->ShowWarningMessage(
            "Bookmarks are kept one per line, so this location, whose name holds a line break, "
            "was not bookmarked:\n" +
            VisibleName(unstorable));
    if (location) {
        // With the history switched off the time is passed as an empty string, so no time is
        // recorded for the bookmark.
        const bool historyOn = state.settings.KeepRecentHistory == 1;
        const size_t row =
            AppendBookmark(Bookmarks(form), *location,
                           GetBookmarkName(location->path, state.places, state.language),
                           historyOn ? LocalTimeNowText() : std::string());
        // A result of 0 leaves the current row and the table as they are; the menus are still
        // refreshed below.
        if (row != 0) {
            Bookmarks(form).Row = row;
            LayOutBookmarks(form);
        }
    }
    UpdateBookmarkMenus(form);
}

void OpenBookmark(TFormKivch& form, size_t row) {
    AppState& state = form.state;
    StringGrid& grid = Bookmarks(form);
    // Menu entries pass a fixed number, so one beyond the bookmarks that now exist is ignored
    // here.
    if (row < 1 || row >= grid.RowCount()) return;
    const Location bookmark = BookmarkLocation(grid, row);
    if (bookmark.path.empty()) return;
    // Starts from the file browser; the archive branch further down tells from this key whether
    // opening switched to an archive.
    state.BackendKey = "FILEBROWSER";
    form.browserView->SetIncludeFilter(bookmark.include);
    // The use is recorded before the path is checked, so a bookmark whose target is gone is
    // counted as well.
    RecordBookmarkUse(grid, row, state.settings.KeepRecentHistory == 1, LocalTimeNowText());
    LayOutBookmarks(form);
    Verbs(form).SetMainPage("open");

    const BrowserTexts texts = form.browserView->Texts();
    if (IsComputerRootName(form, bookmark.path)) {
        form.browserView->ShowComputerRoot();
        AddToSessionHistory(form);
        return;
    }
    // Device paths skip the folder branch, and the existence test after it decides whether they go
    // any further.
    if (!IsDevicePath(bookmark.path) && DirExistsLoose(bookmark.path)) {
        // A search result keeps its "Found" label through the listing.
        if (bookmark.modeLabel == texts.found) state.browserView.PendingModeLabel = texts.found;
        form.browserView->BrowsePath(bookmark.path, bookmark.modeLabel != texts.browsing);
        AddToSessionHistory(form);
        // The pending label is for this listing alone; left set, it could mark a later one as a
        // search result.
        state.browserView.PendingModeLabel.clear();
        // The bookmark's label is set after the listing is made, and the caption is refreshed last
        // so that it shows this label.
        state.listingState.modeLabel = bookmark.modeLabel;
        form.browserView->UpdateCaptionAndBars();
        return;
    }
    // Ends for a missing path. A folder reaches this line only as a device path, and it is not
    // opened either.
    if (!PathExists(bookmark.path) || DirExistsLoose(bookmark.path)) return;
    if (!OpensAsArchive(state, bookmark.path)) {
        // Not an archive this program browses: the user's application for its type opens it.
        if (ConfirmRunByExtension(form, bookmark.path, "") == 0)
            ShellOpen(bookmark.path, MainShellContext(form), *form.windows.FormDlg);
        return;
    }
    listing::ArchiveBrowser& archive = state.archiveBrowser;
    OpenArchiveOrFolder(state, bookmark.path);
    // Any other key means that there is no archive listing here to filter.
    if (state.BackendKey != "UN7Z") return;
    archive.browse.includeFilter = bookmark.include;
    archive.backendKey = state.BackendKey;
    if (bookmark.modeLabel != texts.browsing) {
        archive.ShowFoundListing();
        return;
    }
    // The include filter picks the items of the bookmarked level, and this pattern drops those
    // with a further separator below it, so the view shows one level. Both filters have to be set
    // before RefreshArchiveView.
    archive.browse.excludeFilter = PathBeforeDelimiter(bookmark.include) + "*/*";
    state.listingState.modeLabel = texts.browsing;
    archive.RefreshArchiveView();
    AddToSessionHistory(form);
}

void SortBookmarksByHeader(TFormKivch& form, int column) {
    StringGrid& grid = Bookmarks(form);
    // The icon column and the columns after kBookmarkAdded are not sortable.
    if (!grid.HasDataRow() || column < 1 || column > int(kBookmarkAdded)) return;
    // The column of the last header click and its direction live on the view.
    QTableView* view = View(form);
    if (view == nullptr) return;
    // Only a second click on the same column turns the order round. Clicks on 3, 3, 3, 5 sort
    // ascending, descending, ascending, ascending. Before the first click the property is unset
    // and reads as 0, which matches no sortable column.
    const bool descending = column == view->property("bookmarkSortColumn").toInt() &&
                            !view->property("bookmarkSortDescending").toBool();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as text, so "10" comes before "9".
    collator.setNumericMode(false);
    SortBookmarks(grid, size_t(column), descending,
                  [&collator](const std::string& a, const std::string& b) {
                      return collator.compare(QString::fromStdString(a), QString::fromStdString(b));
                  });
    view->setProperty("bookmarkSortColumn", column);
    view->setProperty("bookmarkSortDescending", descending);
    LayOutBookmarks(form);
    // The menu entries follow the row order, so sorting the table reorders the menus too.
    UpdateBookmarkMenus(form);
}

void MoveBookmark(TFormKivch& form, size_t from, size_t to) {
    StringGrid& grid = Bookmarks(form);
    MoveBookmarkRow(grid, from, to);
    // The current row stays with the bookmark that was moved, not with its old place.
    if (grid.Row == from) grid.Row = to;
    LayOutBookmarks(form);
    UpdateBookmarkMenus(form);
}

void BrowseBookmarkFolder(TFormKivch& form) {
    // Without a current data row the path passed on is empty, as in the two commands below.
    BrowseLocationFolder(form, SelectedPath(form));
}

void ExploreBookmarkPath(TFormKivch& form) {
    ExploreLocation(form, SelectedPath(form));
}

void CommandPromptAtBookmark(TFormKivch& form) {
    CommandPromptAtLocation(form, SelectedPath(form));
}
