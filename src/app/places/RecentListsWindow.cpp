/*
 * Shows the recent folders and recent archives held in the settings in several menus, in a grid
 * and in the navigation tree, and opens or removes entries from there. ConnectRecentLists has to
 * run first, because it makes the menu items and the grid view that the other functions look up by
 * name; refreshes skip items they don't find. A change goes to the settings lists first, then
 * captions, icons, grid and tree are rebuilt from them. Menu items are tied to a slot number and
 * not to a path, so handlers read the list at the moment of the click.
 */
#include "app/places/RecentListsWindow.h"

#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WidgetNames.h"
#include "app/frame/WindowVerbs.h"
#include "app/places/LocationGridModel.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/NavigationTreeWindow.h"
#include "browser/RecentLists.h"
#include "util/MenuCaptions.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

const char* const kRecentView = "StringGridRecent";
constexpr int kIconColumnWidth = 28;

// Copies of the recent folders and of the recent archives, with the menu each sits in.
struct Family {
    const char* prefix;
    const char* suffix;
    const char* submenuOf; // nullptr: the menu is given where the items are made
};
const Family kFolderCopies[] = {{"pnr", "", "smHistory1"},
                                {"pnra", "", "smHistorya1"},
                                {"pmemr", "", "pmemr0"},
                                {"pmemrf", "", "pmemrf0"},
                                {"mexttoh", "", "mexttohistory"}};
// Shares the menu pmemrf0 with the folder copies pmemrf. MakeCopies makes the folder families
// first, so the order of its two loops decides which group is added to that menu first.
const Family kArchiveCopies[] = {{"pmamr", "", "pmemrf0"}};

// The model of the recent grid's view owns the grid.
struct RecentGridStore {
    StringGrid grid = browser::MakeRecentGrid();
};
// The store is the first base on purpose: bases are constructed in the order they are declared, so
// `grid` exists before LocationGridModel receives it, and it is destroyed after that base.
class RecentGridModel : private RecentGridStore, public LocationGridModel {
public:
    RecentGridModel(TFormKivch& form, QObject* parent)
        : LocationGridModel(form, LocationGridKind::Recent, grid, parent) {}
    StringGrid& Grid() { return grid; }
};

// Numbers run from 1 to 8 as in the item names, while the settings lists start at 0, so item k
// shows entry k - 1. The result may be null and callers test it.
QAction* Item(TFormKivch& form, const char* family, int k, const char* suffix = "") {
    return form.designed.Get<QAction>(Numbered(family, k, suffix));
}

// An empty caption stands for an unused slot: the item is hidden and its icon dropped, so no icon
// of an earlier folder stays behind.
void SetItem(QAction* item, const std::string& caption, const QIcon& icon) {
    if (item == nullptr) return;
    SetPathCaption(item, caption);
    item->setVisible(!caption.empty());
    item->setIcon(caption.empty() ? QIcon() : icon);
}

// The eight items of a family inside `menu` before `before`, left for their owner to connect.
void MakeUnconnectedFamily(TFormKivch& form, QMenu* menu, QAction* before, const char* prefix,
                           const char* suffix) {
    // All eight go before the same action, so making them in ascending order leaves them in
    // ascending order in the menu.
    for (int k = 1; k <= 8; ++k)
        MakeItem(form, Numbered(prefix, k, suffix), menu, before);
}

// The eight items of a family inside `menu` before `before`, each running open(k).
template <class Open>
void MakeFamily(TFormKivch& form, QMenu* menu, QAction* before, const char* prefix,
                const char* suffix, Open open) {
    MakeUnconnectedFamily(form, menu, before, prefix, suffix);
    // `open` and `k` are captured by value, because the handlers run long after this call has
    // returned. With `form` as context object the connections end when the form is destroyed.
    for (int k = 1; k <= 8; ++k)
        if (QAction* item = form.designed.Get<QAction>(Numbered(prefix, k, suffix)))
            QObject::connect(item, &QAction::triggered, &form, [&form, open, k] { open(form, k); });
}

QAction* MakeSeparator(TFormKivch& form, const char* name, QMenu* menu, QAction* before) {
    QAction* separator = MakeItem(form, QString::fromLatin1(name), menu, before);
    separator->setSeparator(true);
    return separator;
}

void OpenArchive(TFormKivch& form, const std::string& path) {
    if (!path.empty()) OpenArchiveOrFolder(form.state, path);
}

// The main menu passes true, to switch to the browser page before the folder is loaded; the
// address bar's menu passes false and leaves the page as it is. An unused slot does nothing, not
// even the page switch.
void OpenRecentFolderItem(TFormKivch& form, int k, bool showBrowserPage) {
    const std::string path = form.state.settings.RecentFolders[size_t(k - 1)];
    if (path.empty()) return;
    if (showBrowserPage) Verbs(form).SetMainPage("open");
    BrowseFolder(form, path);
}

void MakeMainMenuItems(TFormKivch& form) {
    // mHistory: the recent folders, the recent archives, a separator, then the session history.
    QMenu* history = SubmenuOf(form, "mHistory");
    // The heading serves as insertion point only while it sits in this very menu. If another menu
    // holds it, it is dropped and the items are placed without an anchor.
    QAction* sessionHeading = form.designed.Get<QAction>("mhistory0s");
    if (history != nullptr && sessionHeading != nullptr && MenuHolding(sessionHeading) != history)
        sessionHeading = nullptr;
    for (int k = 1; k <= 8; ++k)
        MoveInto(form, Numbered("mRecent", k, "f"), history, sessionHeading);
    for (int k = 1; k <= 8; ++k)
        MoveInto(form, Numbered("mRecent", k), history, sessionHeading);
    // Follows both moves: everything is inserted before the same heading, so a separator made
    // earlier would end up above the entries instead of between them and the session history.
    MakeSeparator(form, "MenuItem55", history, sessionHeading);
    for (int k = 1; k <= 8; ++k) {
        if (QAction* item = Item(form, "mRecent", k, "f"))
            QObject::connect(item, &QAction::triggered, &form,
                             [&form, k] { OpenRecentFolderItem(form, k, true); });
        if (QAction* item = Item(form, "mRecent", k))
            QObject::connect(item, &QAction::triggered, &form, [&form, k] {
                OpenArchive(form, form.state.settings.RecentArchives[size_t(k - 1)]);
            });
    }
}

void MakeCopies(TFormKivch& form) {
    // The address bar's history menu: folders, archives, then the session history.
    QMenu* pmbc = SubmenuOf(form, "pmbc");
    QAction* sessionHeading = form.designed.Get<QAction>("pmh0s");
    if (pmbc != nullptr && MenuHolding(sessionHeading) != pmbc) sessionHeading = nullptr;
    MakeFamily(form, pmbc, sessionHeading, "pmhr", "f",
               [](TFormKivch& f, int k) { OpenRecentFolderItem(f, k, false); });
    MakeFamily(form, pmbc, sessionHeading, "pmhr", "", [](TFormKivch& f, int k) {
        OpenArchive(f, f.state.settings.RecentArchives[size_t(k - 1)]);
    });
    MakeSeparator(form, "MenuItem59", pmbc, sessionHeading);
    // The output-path and job-list menus use the caption as the chosen folder: their owners
    // connect them.
    for (const Family& family : kFolderCopies)
        MakeUnconnectedFamily(form, SubmenuOf(form, family.submenuOf), nullptr, family.prefix,
                              family.suffix);
    for (const Family& family : kArchiveCopies)
        MakeUnconnectedFamily(form, SubmenuOf(form, family.submenuOf), nullptr, family.prefix,
                              family.suffix);
    // Made after the folder copies of these two menus, so that the separators come below the eight
    // folders.
    MakeSeparator(form, "MenuItem57", SubmenuOf(form, "smHistory1"), nullptr);
    MakeSeparator(form, "MenuItem58", SubmenuOf(form, "smHistorya1"), nullptr);
}

void MakeRecentGridView(TFormKivch& form) {
    auto* view = Named(new QTableView(form.PanelBack), kRecentView);
    view->hide();
    // The model is a child of the view and lives as long as it does. It must be set before the
    // connections below, since setModel gives the view a new selection model and currentRowChanged
    // would otherwise be connected to the old one.
    view->setModel(new RecentGridModel(form, view));
    view->setProperty("jobListHeaderRow", true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(18);
    // Registers the view under its name; RecentGrid and LayOutRecentGrid find it only through this
    // table.
    form.designed.byName.insert(view->objectName(), view);
    QObject::connect(view, &QTableView::doubleClicked, &form, [&form](const QModelIndex& index) {
        // Grid row 0 is the header, which the view doesn't count among its rows: view row 0 is
        // grid row 1. Row is set first because OpenRecentGridEntry takes the entry from it.
        if (StringGrid* grid = RecentGrid(form)) grid->Row = size_t(index.row() + 1);
        OpenRecentGridEntry(form);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &form,
                     [&form](const QModelIndex& index) {
                         StringGrid* grid = RecentGrid(form);
                         // An invalid index means no current row, as can happen when the model is
                         // reset; the grid then keeps its former Row.
                         if (grid != nullptr && index.isValid())
                             grid->Row = size_t(index.row() + 1);
                     });
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, &form,
                     [view](int column, int, int size) {
                         // Keeps the icon column fixed and the columns from 2 on closed, so only
                         // column 1 can be resized. Setting the width raises this signal again,
                         // but the size then matches and it stops: dragging column 0 to 40 sets
                         // 28, and the second call does nothing.
                         if (column == 0 && size != kIconColumnWidth)
                             view->setColumnWidth(0, kIconColumnWidth);
                         if (column >= 2 && size != 0) view->setColumnWidth(column, 0);
                     });
}

void LayOutRecentGrid(TFormKivch& form) {
    auto* view = form.designed.Get<QTableView>(kRecentView);
    if (view == nullptr) return;
    if (auto* model = dynamic_cast<StringGridModel*>(view->model())) model->GridChanged();
    // Fits all columns to their contents, including those meant to stay closed, so the fixed
    // widths have to be set again afterwards.
    view->resizeColumnsToContents();
    view->setColumnWidth(0, kIconColumnWidth);
    for (int column = 2; column < int(browser::kRecentGridColumns); ++column)
        view->setColumnWidth(column, 0);
}

} // namespace

// Null until MakeRecentGridView has run. The pointer leads into the view's model, so it is valid
// only as long as that model.
StringGrid* RecentGrid(TFormKivch& form) {
    auto* view = form.designed.Get<QTableView>(kRecentView);
    auto* model = view != nullptr ? dynamic_cast<RecentGridModel*>(view->model()) : nullptr;
    return model != nullptr ? &model->Grid() : nullptr;
}

void ConnectRecentLists(TFormKivch& form) {
    MakeMainMenuItems(form);
    MakeCopies(form);
    MakeRecentGridView(form);
    // Slots end at 8, and no refresh here touches a ninth item, so hiding these once is enough.
    for (const char* hidden : {"mr9", "mRecent9", "pmhr9"})
        if (QAction* item = form.designed.Get<QAction>(QString::fromLatin1(hidden)))
            item->setVisible(false);
    if (QAction* remove = form.designed.Get<QAction>("mhremove"))
        QObject::connect(remove, &QAction::triggered, &form,
                         [&form] { RemoveRecentGridEntry(form); });
}

void AddRecentArchive(TFormKivch& form, const std::string& path) {
    Settings& settings = form.state.settings;
    if (settings.KeepRecentHistory == 0) return;
    if (!browser::AddRecentEntry(settings.RecentArchives, path)) return;
    UpdateRecentArchiveMenus(form);
    // The archive's folder joins the recent folders too. That call returns early if the folder
    // list doesn't change, so the grid and tree are still refreshed below for the new archive.
    AddRecentFolder(form, browser::FolderOfRecentArchive(path));
    UpdateRecentArchiveIcons(form);
    FillRecentGrid(form);
    RebuildNavTree(form);
}

void AddRecentFolder(TFormKivch& form, const std::string& path) {
    Settings& settings = form.state.settings;
    if (settings.KeepRecentHistory == 0) return;
    if (!browser::AddRecentEntry(settings.RecentFolders, path)) return;
    UpdateRecentArchiveMenus(form);
    UpdateRecentPathMenus(form);
    // Needed after the captions: when a new folder pushes entries down, the caption step copies
    // the icon item k still had for its previous folder, and this sets the one for the present
    // folder.
    UpdateRecentFolderIcons(form);
    FillRecentGrid(form);
    RebuildNavTree(form);
}

void UpdateRecentArchiveMenus(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    for (int k = 1; k <= 8; ++k) {
        const std::string& archive = settings.RecentArchives[size_t(k - 1)];
        const std::string& folder = settings.RecentFolders[size_t(k - 1)];
        for (QAction* item : {Item(form, "mRecent", k), Item(form, "pmhr", k)})
            if (item) {
                SetPathCaption(item, archive);
                item->setVisible(!archive.empty());
            }
        for (const Family& family : kArchiveCopies)
            if (QAction* item = Item(form, family.prefix, k)) {
                SetPathCaption(item, archive);
                item->setVisible(!archive.empty());
            }
        for (QAction* item : {Item(form, "mRecent", k, "f"), Item(form, "pmhr", k, "f")})
            if (item) {
                SetPathCaption(item, folder);
                item->setVisible(!folder.empty());
            }
    }
    // Testing the first slots is enough as long as the lists are filled from the front without
    // gaps. One recent folder and no archive already shows the separators.
    const bool any = !settings.RecentArchives[0].empty() || !settings.RecentFolders[0].empty();
    for (const char* separator : {"MenuItem55", "MenuItem57", "MenuItem58", "MenuItem59"})
        if (QAction* item = form.designed.Get<QAction>(QString::fromLatin1(separator)))
            item->setVisible(any);
    UpdateRecentPathMenus(form);
}

void UpdateRecentPathMenus(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    for (int k = 1; k <= 8; ++k) {
        const std::string& folder = settings.RecentFolders[size_t(k - 1)];
        QAction* source = Item(form, "mRecent", k, "f");
        // The copies take over the icon of the main menu's item instead of looking it up again; if
        // that item doesn't exist they get an empty icon.
        const QIcon icon = source ? source->icon() : QIcon();
        for (const Family& family : kFolderCopies)
            SetItem(Item(form, family.prefix, k, family.suffix), folder, icon);
    }
}

void UpdateRecentArchiveIcons(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    for (int k = 1; k <= 8; ++k) {
        const std::string& archive = settings.RecentArchives[size_t(k - 1)];
        // The copies are named one by one here and not taken from kArchiveCopies, so a family
        // added to that table needs its prefix in this list as well.
        const QIcon icon = MenuPathIcon(form, archive);
        for (QAction* item :
             {Item(form, "mRecent", k), Item(form, "pmhr", k), Item(form, "pmamr", k)})
            if (item) item->setIcon(icon);
    }
}

void UpdateRecentFolderIcons(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    for (int k = 1; k <= 8; ++k) {
        const std::string& folder = settings.RecentFolders[size_t(k - 1)];
        const QIcon icon = PathIcon(form, folder, 0);
        for (QAction* item : {Item(form, "mRecent", k, "f"), Item(form, "pmhr", k, "f")})
            if (item) item->setIcon(icon);
        for (const Family& family : kFolderCopies)
            if (QAction* item = Item(form, family.prefix, k, family.suffix)) item->setIcon(icon);
    }
}

void FillRecentGrid(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    StringGrid* grid = RecentGrid(form);
    if (grid == nullptr) return;
    browser::FillRecentGrid(*grid, settings.RecentFolders, settings.RecentArchives);
    LayOutRecentGrid(form);
}

// Works on its own list, apart from the folders and archives. The text of the item is the command
// itself, and unused slots are hidden.
void ApplyRecentCustomCommands(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    for (int k = 1; k <= 8; ++k)
        if (QAction* item = Item(form, "pcustom", k)) {
            const std::string& command = settings.RecentCustomExecutables[size_t(k - 1)];
            item->setText(QString::fromStdString(command));
            item->setVisible(!command.empty());
        }
}

void RemoveRecentGridEntry(TFormKivch& form) {
    if (RecentGrid(form) == nullptr) return;
    StringGrid& grid = *RecentGrid(form);
    // Valid rows run from 1 to RowCount() - 1: with three entries below the header RowCount() is 4
    // and rows 1 to 3 pass. Row 0, the header, is never an entry.
    if (!grid.HasDataRow() || grid.Row < 1 || grid.Row >= grid.RowCount()) return;
    Settings& settings = form.state.settings;
    // The path in column 1 identifies the entry, and both lists are handed over, so the row's kind
    // isn't checked. The grid is read here before FillRecentGrid rewrites it.
    browser::RemoveRecentEntry(settings.RecentArchives, settings.RecentFolders,
                               grid.Cell(1, grid.Row));
    UpdateRecentArchiveMenus(form);
    UpdateRecentFolderIcons(form);
    UpdateRecentArchiveIcons(form);
    FillRecentGrid(form);
    RebuildNavTree(form);
}

void OpenRecentGridEntry(TFormKivch& form) {
    if (RecentGrid(form) == nullptr) return;
    const StringGrid& grid = *RecentGrid(form);
    if (!grid.HasDataRow() || grid.Row < 1 || grid.Row >= grid.RowCount()) return;
    // A copy, because the grid can be refilled while its entry is being opened: AddRecentArchive
    // and AddRecentFolder both rewrite the cells.
    const std::string path = grid.Cell(1, grid.Row);
    // Column 0 tells the kinds apart: it is empty for a folder and filled for an archive.
    if (grid.Cell(0, grid.Row).empty())
        BrowseFolder(form, path);
    else
        OpenArchive(form, path);
}
