/*
 * Lets the user edit, pick, clear, reorder and reset applications of their own, held in two string
 * grids, a basic and an advanced one. ConnectApplicationsPage wires the views, menus and links to
 * small routines that change a grid cell and then call Refresh to show it. For the advanced grid,
 * edits also go through ReadCustomAppGrids, which brings the application list up to date from the
 * cells, before ShowAdvancedAppHint builds the sample from that list. View rows count from 0 and
 * grid rows from 1, so conversions between them add or take one.
 */
#include "app/settings/ApplicationsPage.h"

#include "app/filetools/CustomAppCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/StringGridModel.h"
#include "app/places/UserDataFiles.h"
#include "tools/CustomApps.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

namespace {

// Text numbers of the input box titles, looked up through Text in the current language.
constexpr int kTextNotes = 1079;
constexpr int kTextEdit = 909;
constexpr int kTextBefore = 721;
constexpr int kTextAfter = 720;
constexpr int kTextAlternative = 592;

// A view paired with the string grid it shows, so one routine can serve both tables. It only
// points at them and is captured by value in the signal handlers, so the grid in form.state and
// the view must live as long as the connections. The advanced flag selects the quoting and the
// sample update.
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
    // Grid row 0 is not an application, so view row 0 is grid row 1. That leaves 0 free to mean
    // that nothing is current.
    const QModelIndex current = apps.view->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

// The grid shown again, its current cell kept.
void Refresh(const AppsGrid& apps) {
    // Row and column are noted before the model is told of the change, because that may drop the
    // view's current index. With no current cell both are -1 and nothing is put back.
    const QModelIndex current = apps.view->currentIndex();
    const int row = current.row(), column = current.column();
    if (auto* model = dynamic_cast<StringGridModel*>(apps.view->model())) model->GridChanged();
    apps.view->resizeColumnsToContents();
    if (row >= 0) apps.view->setCurrentIndex(apps.view->model()->index(row, column));
}

// Column 0 counts the rows from the top again.
void RenumberRows(StringGrid& grid) {
    // Starts at 1 to leave the heading row alone.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.Cell(0, row) = std::to_string(row);
}

// A header drag moves the row's cells; the header itself goes back to its place.
void MoveRow(const AppsGrid& apps, int fromVisual, int toVisual) {
    QHeaderView* header = apps.view->verticalHeader();
    {
        // Moving the section back would emit sectionMoved again and re-enter MoveRow; the blocker
        // prevents that. With the header restored, visual and logical positions stay equal, which
        // lets the visual positions serve as row numbers.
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
    // The moved row is taken out first and then inserted at its target position in the shortened
    // list. Dragging view row 0 to 2 gives from = 1 and to = 3: A B C becomes B C, and inserting
    // at index 2 gives B C A. Dragging upwards works the same way, as the target index is the
    // final position in either case.
    std::vector<std::string> moved = std::move(rows[from - 1]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from - 1));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
    for (size_t row = 1; row < grid.RowCount(); ++row)
        for (size_t col = 0; col < grid.ColumnCount(); ++col)
            grid.Cell(col, row) = rows[row - 1][col];
    // Column 0 travelled with its row, so the numbers have to be counted afresh.
    RenumberRows(grid);
    Refresh(apps);
    apps.view->setCurrentIndex(apps.view->model()->index(toVisual, 1));
}

// One cell of the current row in the input box titled by text `title`; OK stores the text.
// False when there is no current row or the box was not confirmed.
bool EditCellInBox(TFormKivch& form, const AppsGrid& apps, size_t column, int title) {
    const int row = CurrentRow(apps);
    if (row == 0 || column >= apps.grid->ColumnCount()) return false;
    // The box works on a copy, so a cancelled edit leaves the cell as it was. The reference is
    // held while the box is open, so the grid must not be resized meanwhile.
    std::string& cell = apps.grid->Cell(column, static_cast<size_t>(row));
    std::string value = cell;
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, InputDialogContext{},
                         Text(form, title), "", "", value, false))
        return false;
    cell = value;
    Refresh(apps);
    return true;
}

void EditAdvancedCell(TFormKivch& form, size_t column, int title) {
    const AppsGrid advanced = AdvancedGrid(form);
    if (!EditCellInBox(form, advanced, column, title)) return;
    // The sample shows what the application will run, so it follows the edit.
    ReadCustomAppGrids(form.state.customApps);
    ShowAdvancedAppHint(form, CurrentRow(advanced));
}

// "Select application": the chosen program's full path. An advanced row gets it quoted and
// followed by a blank, so a path with blanks stays one word before the item's name.
void SelectApplication(TFormKivch& form, const AppsGrid& apps) {
    const int row = CurrentRow(apps);
    if (row == 0) return;
    // The designed dialog only lends its title; without it the title is empty.
    const QWidget* dialog = form.designed.Get<QWidget>("OpenDialogApps1");
    const std::string title = dialog != nullptr ? dialog->windowTitle().toStdString() : "";
    const std::string file = AskFileToOpen(&form, {title, {}, {}, {}});
    if (file.empty()) return;
    apps.grid->Cell(2, static_cast<size_t>(row)) = apps.advanced ? "\"" + file + "\" " : file;
    Refresh(apps);
    if (apps.advanced) {
        ReadCustomAppGrids(form.state.customApps);
        ShowAdvancedAppHint(form, row);
    }
}

void RemoveApplication(TFormKivch& form, const AppsGrid& apps) {
    const int row = CurrentRow(apps);
    if (row == 0) return;
    // The row itself stays, with its number in column 0: only its texts are emptied, so the other
    // rows keep their places.
    for (size_t col = 1; col < apps.grid->ColumnCount(); ++col)
        apps.grid->Cell(col, static_cast<size_t>(row)).clear();
    Refresh(apps);
    if (apps.advanced) {
        ReadCustomAppGrids(form.state.customApps);
        ShowAdvancedAppHint(form, row);
    }
}

void ConnectItem(TFormKivch& form, const char* name, std::function<void()> action) {
    // A menu item that is not found is passed over. The form is the connection's context, so the
    // action is not called after the form is gone.
    if (auto* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

void SetUpGrid(TFormKivch& form, const AppsGrid& apps, const char* menuName) {
    QTableView* view = apps.view;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    QHeaderView* rows = view->verticalHeader();
    // Row height grows with the screen scale in whole pixels: at 150 percent 18 becomes 27, at 125
    // percent 22. The section size is then fixed, so a drag on the header can only move a row.
    rows->setDefaultSectionSize(18 * std::max(1, form.state.sizes.DpiPercent) / 100);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The row header is the handle the user drags a row by.
    rows->setSectionsMovable(true);
    rows->show();
    QObject::connect(rows, &QHeaderView::sectionMoved, &form,
                     [apps](int, int from, int to) { MoveRow(apps, from, to); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The handler keeps the menuName pointer itself, so callers must pass a string that lives as
    // long as the connection, such as a literal.
    QObject::connect(view, &QWidget::customContextMenuRequested, &form,
                     [&form, view, menuName](const QPoint& at) {
                         const QModelIndex index = view->indexAt(at);
                         // The row under the pointer becomes current before the menu opens,
                         // because the menu's items act on the current row. A click below the last
                         // row leaves the current row unchanged.
                         if (index.isValid()) view->setCurrentIndex(index);
                         if (auto* menu = form.designed.Get<QMenu>(menuName))
                             menu->popup(view->viewport()->mapToGlobal(at));
                     });
}

} // namespace

void EditCustomAppNotes(TFormKivch& form) {
    EditCellInBox(form, BasicGrid(form), 1, kTextNotes);
}

void EditCustomAppCommand(TFormKivch& form) {
    EditCellInBox(form, BasicGrid(form), 2, kTextEdit);
}

void EditAdvancedAppNotes(TFormKivch& form) {
    EditAdvancedCell(form, 1, kTextNotes);
}

void EditAdvancedAppBefore(TFormKivch& form) {
    EditAdvancedCell(form, 2, kTextBefore);
}

void EditAdvancedAppAfter(TFormKivch& form) {
    EditAdvancedCell(form, 3, kTextAfter);
}

void EditAdvancedAppAlternative(TFormKivch& form) {
    EditAdvancedCell(form, 4, kTextAlternative);
}

void ShowAdvancedAppHint(TFormKivch& form, int row) {
    // A row of 0, meaning no current row, or one past the last application leaves the label as it
    // is. The bound also protects the array accesses below.
    if (row < 1 || row > static_cast<int>(kAdvancedAppCount)) return;
    const CustomApps& apps = form.state.customApps.apps;
    const size_t n = static_cast<size_t>(row);
    // Nothing is put between the parts, so any blank before or after the file name must come from
    // the stored texts themselves.
    if (auto* label = form.designed.Get<QLabel>("Labelcbsampleadvanced"))
        label->setText(
            QString::fromStdString(apps.before[n] + QuoteForCommandLine("%f") + apps.after[n]));
}

void LabelResetAppClick(TFormKivch& form) {
    // Any answer but Yes leaves grids, list and file alone.
    if (form.windows.FormDlg->AskWarningYesNo(Text(form, 585)) != mrYes) return;
    CustomAppsState& apps = form.state.customApps;
    SetDefaultCustomEditors(apps, DefaultAppsContext{});
    // The list is read from the new cells before the sample, the Open with menus and the saved
    // file are made.
    ReadCustomAppGrids(apps);
    const AppsGrid advanced = AdvancedGrid(form);
    ShowAdvancedAppHint(form, CurrentRow(advanced));
    UpdateOpenWithMenus(form);
    SaveCustomEditors(form);
    Refresh(BasicGrid(form));
    Refresh(advanced);
}

// Call it once, after both views have their models: a view has no selection model before that, and
// setting another model later would replace the one connected here. A second call would connect
// the handlers twice, so one drag would move a row twice.
void ConnectApplicationsPage(TFormKivch& form) {
    const AppsGrid basic = BasicGrid(form);
    const AppsGrid advanced = AdvancedGrid(form);
    SetUpGrid(form, basic, "pmCustEditApps");
    SetUpGrid(form, advanced, "pmCustEditApps1");
    QObject::connect(advanced.view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     &form, [&form](const QModelIndex& current) {
                         if (current.isValid()) ShowAdvancedAppHint(form, current.row() + 1);
                     });

    // Cells are edited in the input box, never in place: a double click picks the routine of
    // the column it hits.
    for (const AppsGrid& apps : {basic, advanced})
        apps.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(basic.view, &QAbstractItemView::doubleClicked, &form,
                     [&form](const QModelIndex& index) {
                         if (index.column() == 1) EditCustomAppNotes(form);
                         if (index.column() == 2) EditCustomAppCommand(form);
                     });
    QObject::connect(advanced.view, &QAbstractItemView::doubleClicked, &form,
                     [&form](const QModelIndex& index) {
                         // Column 0 holds the row number and falls to the default, so it cannot be
                         // edited.
                         switch (index.column()) {
                         case 1:
                             EditAdvancedAppNotes(form);
                             break;
                         case 2:
                             EditAdvancedAppBefore(form);
                             break;
                         case 3:
                             EditAdvancedAppAfter(form);
                             break;
                         case 4:
                             EditAdvancedAppAlternative(form);
                             break;
                         default:
                             break;
                         }
                     });
    ConnectItem(form, "pmCustEditDesc", [&form] { EditCustomAppNotes(form); });
    ConnectItem(form, "pmCustEditAdd", [&form, basic] { SelectApplication(form, basic); });
    ConnectItem(form, "pmCustEditEdit", [&form] { EditCustomAppCommand(form); });
    ConnectItem(form, "pmCustEditRemove", [&form, basic] { RemoveApplication(form, basic); });
    ConnectItem(form, "pmCustEditDesc1", [&form] { EditAdvancedAppNotes(form); });
    ConnectItem(form, "pmCustEditAdd1", [&form, advanced] { SelectApplication(form, advanced); });
    ConnectItem(form, "pmCustEditEdit1", [&form] { EditAdvancedAppBefore(form); });
    ConnectItem(form, "pmCustEditEdit1after", [&form] { EditAdvancedAppAfter(form); });
    ConnectItem(form, "pmCustEditRemove1",
                [&form, advanced] { RemoveApplication(form, advanced); });

    // Both links run the same reset, which covers the basic and the advanced grid together.
    for (const char* link : {"LabelResetApp1", "LabelResetOpenWith"})
        if (auto* label = form.designed.Get<QWidget>(link))
            OnLabelClick(label, [&form] { LabelResetAppClick(form); });
}
