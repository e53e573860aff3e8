/*
 * Runs the options page where the user edits two tables of external programs, a basic and an
 * advanced one. Both go through the same helpers, which take a small struct pairing the table's
 * view with the string grid behind it. ConnectApplicationsPage wires header drags, context menus,
 * menu actions and the reset labels to those helpers. An edit made here goes into the string grid
 * first, then the view is refreshed, and for a chosen or removed advanced program the state is
 * read again so that the sample command line matches.
 */
#include "app/ApplicationsPage.h"

#include "app/CustomAppCommands.h"
#include "app/MainWindowAccess.h"
#include "app/OptionsPages.h"
#include "app/ProgramWindows.h"
#include "app/StandIns.h"
#include "app/StringGridModel.h"
#include "app/UnitKivch.h"
#include "app/UserDataFiles.h"
#include "tools/CustomApps.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

namespace {

// One table seen from both sides. Grid row 0 lies outside the view, so view row r is grid row r +
// 1. The pointers are not owned, and the struct is copied into the signal handlers, so view and
// grid must outlive those connections.
struct AppsGrid {
    QTableView* view = nullptr;
    StringGrid* grid = nullptr;
    bool advanced = false;
};

AppsGrid BasicGrid(TFormKivch& form) {
    return {form.options->StringGridCustEdit, &form.state.customApps.StringGridCustEdit, false};
}
AppsGrid AdvancedGrid(TFormKivch& form) {
    return {form.options->StringGridCustEditAdv, &form.state.customApps.StringGridCustEditAdv,
            true};
}

// The grid row (1..) of the view's current row; 0 when none.
int CurrentRow(const AppsGrid& apps) {
    const QModelIndex current = apps.view->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

// The grid shown again, its current cell kept.
void Refresh(const AppsGrid& apps) {
    // Row and column are copied out before GridChanged, since an index should not be relied on
    // across a model change. With no current cell the row is -1 and nothing is selected
    // afterwards.
    const QModelIndex current = apps.view->currentIndex();
    const int row = current.row(), column = current.column();
    if (auto* model = dynamic_cast<StringGridModel*>(apps.view->model())) model->GridChanged();
    apps.view->resizeColumnsToContents();
    if (row >= 0) apps.view->setCurrentIndex(apps.view->model()->index(row, column));
}

// Column 0 counts the rows from the top again.
void RenumberRows(StringGrid& grid) {
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.Cell(0, row) = std::to_string(row);
}

// A header drag moves the row's cells; the header itself goes back to its place.
void MoveRow(const AppsGrid& apps, int fromVisual, int toVisual) {
    QHeaderView* header = apps.view->verticalHeader();
    {
        // Moving the section back would emit sectionMoved again and re-enter this function, so the
        // header's signals are blocked meanwhile. Once it is back, visual and logical positions
        // agree, and the visual numbers can serve as data rows.
        const QSignalBlocker blocker(header);
        header->moveSection(toVisual, fromVisual);
    }
    StringGrid& grid = *apps.grid;
    const size_t from = static_cast<size_t>(fromVisual) + 1;
    const size_t to = static_cast<size_t>(toVisual) + 1;
    if (from >= grid.RowCount() || to >= grid.RowCount()) return;
    std::vector<std::vector<std::string>> rows;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        std::vector<std::string> cells;
        for (size_t col = 0; col < grid.ColumnCount(); ++col)
            cells.push_back(grid.Cell(col, row));
        rows.push_back(std::move(cells));
    }
    // The target counts positions after the removal, which is how the header reports it. Dragging
    // A from 0 to 2 in A, B, C, D gives from = 1 and to = 3: erasing leaves B, C, D, and inserting
    // at index 2 gives B, C, A, D.
    std::vector<std::string> moved = std::move(rows[from - 1]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from - 1));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
    for (size_t row = 1; row < grid.RowCount(); ++row)
        for (size_t col = 0; col < grid.ColumnCount(); ++col)
            grid.Cell(col, row) = rows[row - 1][col];
    // Column 0 travelled with its row, so its numbers are out of order until this runs.
    RenumberRows(grid);
    Refresh(apps);
    apps.view->setCurrentIndex(apps.view->model()->index(toVisual, 1));
}

void EditCell(const AppsGrid& apps, int column) {
    const int row = CurrentRow(apps);
    if (row == 0) return;
    const QModelIndex index = apps.view->model()->index(row - 1, column);
    apps.view->setCurrentIndex(index);
    apps.view->edit(index);
}

// "Select application": the chosen program's full path. An advanced row gets it quoted and
// followed by a blank, so a path with blanks stays one word before the item's name.
void SelectApplication(TFormKivch& form, const AppsGrid& apps) {
    const int row = CurrentRow(apps);
    if (row == 0) return;
    const QWidget* dialog = form.designed.Get<QWidget>("OpenDialogApps1");
    const std::string title = dialog != nullptr ? dialog->windowTitle().toStdString() : "";
    const std::string file = AskFileToOpen(&form, {title, {}, {}, {}});
    // An empty name means no file was chosen; the row keeps its old program.
    if (file.empty()) return;
    apps.grid->Cell(2, static_cast<size_t>(row)) = apps.advanced ? "\"" + file + "\" " : file;
    Refresh(apps);
    if (apps.advanced) {
        // The hint is built from the state's before and after texts, not from the grid, so the
        // grids are read first.
        ReadCustomAppGrids(form.state.customApps);
        ShowAdvancedAppHint(form, row);
    }
}

// Empties the row instead of deleting it, so the row count and the positions of the other rows
// stay the same. Clearing starts at column 1 to keep the row number in column 0.
void RemoveApplication(TFormKivch& form, const AppsGrid& apps) {
    const int row = CurrentRow(apps);
    if (row == 0) return;
    for (size_t col = 1; col < apps.grid->ColumnCount(); ++col)
        apps.grid->Cell(col, static_cast<size_t>(row)).clear();
    Refresh(apps);
    if (apps.advanced) {
        ReadCustomAppGrids(form.state.customApps);
        ShowAdvancedAppHint(form, row);
    }
}

// An action missing from the form is skipped silently. The form is the connection's context
// object, so the handler is disconnected when the form is destroyed.
void ConnectItem(TFormKivch& form, const char* name, std::function<void()> action) {
    if (auto* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

void SetUpGrid(TFormKivch& form, const AppsGrid& apps, const char* menuName) {
    QTableView* view = apps.view;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    QHeaderView* rows = view->verticalHeader();
    // Integer scaling of an 18 pixel row: 150 percent gives 27, 125 percent gives 22.
    rows->setDefaultSectionSize(18 * std::max(1, form.state.sizes.DpiPercent) / 100);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The row header is the handle the user drags a row by.
    rows->setSectionsMovable(true);
    rows->show();
    QObject::connect(rows, &QHeaderView::sectionMoved, &form,
                     [apps](int, int from, int to) { MoveRow(apps, from, to); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, &form,
                     [&form, view, menuName](const QPoint& at) {
                         const QModelIndex index = view->indexAt(at);
                         // The menu actions work on the current row, so the row under the pointer
                         // becomes current before the menu opens. A click below the last row
                         // leaves the current row as it was.
                         if (index.isValid()) view->setCurrentIndex(index);
                         if (auto* menu = form.designed.Get<QMenu>(menuName))
                             menu->popup(view->viewport()->mapToGlobal(at));
                     });
}

} // namespace

// Shows how the advanced row's command line would look, with a quoted %f standing between its
// before and after texts. Rows count from 1; row 0, meaning no current row, leaves the label
// unchanged.
void ShowAdvancedAppHint(TFormKivch& form, int row) {
    if (row < 1 || row > static_cast<int>(kAdvancedAppCount)) return;
    const CustomApps& apps = form.state.customApps.apps;
    const size_t n = static_cast<size_t>(row);
    if (auto* label = form.designed.Get<QLabel>("Labelcbsampleadvanced"))
        label->setText(
            QString::fromStdString(apps.before[n] + QuoteForCommandLine("%f") + apps.after[n]));
}

void LabelResetAppClick(TFormKivch& form) {
    if (form.windows.FormDlg->AskWarningYesNo(Text(form, 585)) != mrYes) return;
    CustomAppsState& apps = form.state.customApps;
    // The defaults must be in place before the hint, the menus and the saving below, which all
    // work from this state. Any answer but Yes has already returned with nothing changed.
    SetDefaultCustomEditors(apps, DefaultAppsContext{});
    ReadCustomAppGrids(apps);
    const AppsGrid advanced = AdvancedGrid(form);
    ShowAdvancedAppHint(form, CurrentRow(advanced));
    UpdateOpenWithMenus(form);
    SaveCustomEditors(form);
    Refresh(BasicGrid(form));
    Refresh(advanced);
}

void ConnectApplicationsPage(TFormKivch& form) {
    const AppsGrid basic = BasicGrid(form);
    const AppsGrid advanced = AdvancedGrid(form);
    SetUpGrid(form, basic, "pmCustEditApps");
    SetUpGrid(form, advanced, "pmCustEditApps1");
    // The selection model belongs to the model set on the view, so the view needs its model before
    // this call; setting another one later would leave this connection on the old selection model.
    QObject::connect(advanced.view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     &form, [&form](const QModelIndex& current) {
                         if (current.isValid()) ShowAdvancedAppHint(form, current.row() + 1);
                     });

    ConnectItem(form, "pmCustEditDesc", [basic] { EditCell(basic, 1); });
    ConnectItem(form, "pmCustEditAdd", [&form, basic] { SelectApplication(form, basic); });
    ConnectItem(form, "pmCustEditEdit", [basic] { EditCell(basic, 2); });
    ConnectItem(form, "pmCustEditRemove", [&form, basic] { RemoveApplication(form, basic); });
    ConnectItem(form, "pmCustEditDesc1", [advanced] { EditCell(advanced, 1); });
    ConnectItem(form, "pmCustEditAdd1", [&form, advanced] { SelectApplication(form, advanced); });
    ConnectItem(form, "pmCustEditEdit1", [advanced] { EditCell(advanced, 2); });
    ConnectItem(form, "pmCustEditEdit1after", [advanced] { EditCell(advanced, 3); });
    ConnectItem(form, "pmCustEditRemove1",
                [&form, advanced] { RemoveApplication(form, advanced); });

    for (const char* link : {"LabelResetApp1", "LabelResetOpenWith"})
        if (auto* label = form.designed.Get<QWidget>(link))
            OnLabelClick(label, [&form] { LabelResetAppClick(form); });
}
