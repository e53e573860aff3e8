/*
 * Puts a table over the session history rows kept in the window's state and lets a popup menu act
 * on the chosen row. Selecting a row moves the history's current row, and a double click goes to
 * the row through the same call the numbered history items use. The table has to be made first,
 * because laying it out does nothing until it exists; after that it is laid out again whenever the
 * rows or the current row change. The menu commands look up the current path at the moment they
 * run and pass it to the location commands.
 */
#include "app/places/SessionHistoryGrid.h"

#include "app/filetools/SystemToolCommands.h"
#include "app/frame/AppState.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/places/LocationCommands.h"
#include "app/places/LocationGridModel.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/SessionHistory.h"
#include "i18n/LanguageTexts.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

constexpr const char* kHistoryView = "StringGridSessionHistory";
constexpr int kRowHeight = 18;
constexpr int kLeastGridWidth = 250;

StringGrid& History(TFormKivch& form) {
    return form.state.navigation.StringGridSessionHistory;
}

int IconColumnWidth(TFormKivch& form) {
    // Multiplied before dividing, so whole-number sizes lose little: a base of 125 gives 2500 /
    // 100 = 25.
    return 20 * form.state.sizes.UiSizeBase / 100;
}

QTableView* View(TFormKivch& form, const char* name) {
    return form.designed.Get<QTableView>(QString::fromLatin1(name));
}

} // namespace

void MakeSessionHistoryGrid(TFormKivch& form) {
    // A second call stops here, so the handlers below are connected once.
    if (View(form, kHistoryView) != nullptr) return;
    auto* view = new QTableView(form.PanelBack);
    view->setObjectName(kHistoryView);
    view->hide();
    view->setModel(
        new LocationGridModel(form, LocationGridKind::SessionHistory, History(form), view));
    view->setProperty("jobListHeaderRow", true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->setMinimumWidth(kLeastGridWidth);
    form.designed.byName.insert(kHistoryView, view);
    if (auto* menu = form.designed.Get<QMenu>("PopupMenuHistory")) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports this point in viewport coordinates, so the viewport maps it to the
        // screen, not the view.
        QObject::connect(
            view, &QWidget::customContextMenuRequested, menu,
            [view, menu](QPoint point) { menu->popup(view->viewport()->mapToGlobal(point)); });
    }
    TFormKivch* window = &form;
    // Must come after setModel, which gives the view a new selection model; a connection to the
    // earlier one would hear nothing.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &form,
                     [window](const QModelIndex& index) {
                         // Row 0 of the grid holds the captions, so view row 0 is grid row 1. An
                         // invalid index leaves the current row alone.
                         if (index.isValid()) History(*window).Row = size_t(index.row() + 1);
                     });
    QObject::connect(view, &QTableView::doubleClicked, &form, [window](const QModelIndex& index) {
        StringGrid& grid = History(*window);
        if (!index.isValid() || !grid.HasDataRow()) return;
        // Steps count from the end of the grid: with 5 rows, captions included, view row 1 is grid
        // row 2 and gives 5 - 2 = 3; the last row gives 1.
        GoBackInHistory(*window, grid.RowCount() - size_t(index.row() + 1));
    });
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, &form,
                     [window, view](int column, int, int size) {
                         // Keeps the icon column at its fixed width; the size test ends the signal
                         // that this correction itself raises.
                         if (column == 0 && size != IconColumnWidth(*window))
                             view->setColumnWidth(0, IconColumnWidth(*window));
                     });
    auto connect = [&form](const char* name, void (*action)(TFormKivch&)) {
        if (QAction* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
            QObject::connect(item, &QAction::triggered, &form, [&form, action] { action(form); });
    };
    connect("mhkiv", BrowseHistoryPopupPath);
    connect("mhexplore", ExploreHistoryPopupPath);
    connect("mhcl", CommandPromptAtHistoryPopupPath);
}

void LayOutSessionHistoryGrid(TFormKivch& form) {
    QTableView* view = View(form, kHistoryView);
    if (view == nullptr) return;
    // The header in the running language.
    StringGrid& history = History(form);
    const std::pair<size_t, int> captions[] = {{1, 493}, {2, 1062}, {3, 999}, {4, 929}};
    for (const auto& [column, text] : captions) {
        const std::string& translated = form.state.language.Text(text);
        history.Cell(column, 0) =
            translated.empty() ? std::string(DefaultEnglishText(text)) : translated;
    }
    // Before the columns are measured, so that their widths fit the present rows.
    if (auto* model = dynamic_cast<StringGridModel*>(view->model())) model->GridChanged();
    view->resizeColumnsToContents();
    // After the fit to contents, which also resizes this column.
    view->setColumnWidth(0, IconColumnWidth(form));
    if (history.Row >= 1 && history.Row < history.RowCount()) view->selectRow(int(history.Row - 1));
}

std::string HistoryPopupPath(TFormKivch& form) {
    // The recent items' grid, when the bottom panel shows it: its column 1 is the path.
    // The path is the list's own, bytes and all, never the text the grid shows of it.
    if (QTableView* recent = View(form, "StringGridRecent"); recent && recent->isVisible()) {
        const StringGrid* grid = RecentGrid(form);
        const QModelIndex current = recent->currentIndex();
        // The view's row is checked against the grid after adding 1 for the caption row.
        if (grid == nullptr || !current.isValid() || size_t(current.row() + 1) >= grid->RowCount())
            return std::string();
        return grid->Cell(1, size_t(current.row() + 1));
    }
    // Here the history's own current row decides, not the view's selection; row 0, the captions,
    // never counts as a path.
    const StringGrid& history = History(form);
    if (!history.HasDataRow() || history.Row < 1 || history.Row >= history.RowCount())
        return std::string();
    return history.Cell(browser::kPathColumn, history.Row);
}

// The path may be empty when no row is current; it is passed on as it is, here and in the two
// commands below.
void BrowseHistoryPopupPath(TFormKivch& form) {
    BrowseLocationFolder(form, HistoryPopupPath(form));
}

void ExploreHistoryPopupPath(TFormKivch& form) {
    ExploreLocation(form, HistoryPopupPath(form));
}

void CommandPromptAtHistoryPopupPath(TFormKivch& form) {
    CommandPromptAtLocation(form, HistoryPopupPath(form));
}
