/*
 * Shows and runs the two job lists, the one of files to archive and the one of archives to
 * extract. The rows live in JobList objects in the form's state; a table view shows each through a
 * JobListModel, and an event filter turns mouse and keys into marks and a current row. Most
 * changes take one path: alter the rows, recount in UpdateAddListStatus or RefreshExtractPanel,
 * then rebuild the view with ShowRows. Long folder walks run on a worker thread and hand their
 * rows back to the GUI thread. SetUpJobLists has to run before the functions that touch a view's
 * model.
 */
#include "app/jobpages/JobListPages.h"

#include "app/browser/OpenItems.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WidgetNames.h"
#include "app/jobpages/JobListHeaders.h"
#include "app/jobpages/TaskOptions.h"
#include "create/PageNaming.h"
#include "options/FormatChoice.h"
#include "options/JobListModel.h"
#include "options/JobListOps.h"
#include "tasks/TaskLauncher.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/GuiThreadWork.h"
#include "util/SizeFormatting.h"
#include "util/SplitVolumes.h"
#include "util/UnitAdvf.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

namespace {

// Fixed: a handler in SetUpView sets the icon column back to this width when it is dragged.
constexpr int kIconColumnWidth = 28;
constexpr int kNameColumnWidth = 220;
constexpr int kSampledRows = 200; // rows looked at to fit a column's width

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

JobListState& Lists(TFormKivch& form) {
    return form.state.jobLists;
}

QTableView* AddView(TFormKivch& form) {
    return form.archive->StringGridAdd;
}

QTableView* ExtractView(TFormKivch& form) {
    return form.extract->StringGridExtract;
}

// The cast is not checked, so the view must already have the JobListModel that SetUpView gives it.
// Before that the result is null.
JobListModel* ModelOf(QTableView* view) {
    return static_cast<JobListModel*>(view->model());
}

bool ArchivePageShown(TFormKivch& form) {
    return !form.archive->PanelArchive->isHidden();
}

// The extract list holds items of the open archive, not files of their own.
bool ExtractingOpenArchive(TFormKivch& form) {
    auto* label = form.findChild<QLabel*>("LabelStatusExtract");
    return label && label->text().toStdString() == Text(form, 673);
}

// Lets window events through during long work on the lists.
EventPump MakePump() {
    // Repaints and timers go on, but clicks and keys are held back until later, so the user cannot
    // change a list while it is being worked on.
    return EventPump([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

constexpr int kTextAdding = 726;
constexpr int kTextExtractNotArchives = 675;
constexpr int kTextExtractUnsupported = 676;
constexpr int kTextStop = 524;

// A walk over the file system that can be long (a folder's whole content, "/" itself): off the
// GUI thread, with the busy window and its Stop. The walk reads what the window shows and writes
// only its own results; scripted steps wait for its end or answer the busy window.
void RunLongWalk(TFormKivch& form, const std::string& doing,
                 const std::function<void(EventPump&)>& walk) {
    AppState& state = form.state;
    // The old value is kept and put back at the end, so a walk started while another list tool is
    // running does not mark that tool as finished.
    const bool wasRunning = std::exchange(state.ListToolRunning, true);
    std::atomic<bool>& stop = state.CancelJobListWalk;
    // Cleared before the walk, so an old Stop does not end it at once, and again afterwards, so a
    // Stop given now does not reach the next walk.
    stop = false;
    EventPump pump; // no window events from the worker thread
    pump.StopWhen(&stop);
    RunOffGuiThreadWithStop(&form, doing, Text(form, kTextStop), stop, [&] { walk(pump); });
    stop = false;
    state.ListToolRunning = wasRunning;
}

// Holds the wait cursor for the length of a scope, so the early returns and exceptions of a caller
// also give the normal cursor back. The widget is not owned and has to outlive the object.
class BusyCursor {
public:
    explicit BusyCursor(QWidget* widget) : widget_(widget) { widget_->setCursor(Qt::WaitCursor); }
    ~BusyCursor() { widget_->unsetCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QWidget* widget_;
};

// The view shows the marks as its selection and the list's current row as its current index.
void ShowMarks(QTableView* view) {
    JobList& list = ModelOf(view)->list();
    QItemSelection selection;
    const int columns = kJobListColumns - 1;
    int start = -1;
    // Goes one step past the last row, where marked is false, so that a run reaching the end is
    // closed too. With rows 1, 2 and 4 of 0 to 4 marked, i = 3 closes 1 to 2 and i = 5 closes 4 to
    // 4.
    for (size_t i = 0; i <= list.DataRowCount(); ++i) {
        const bool marked = i < list.DataRowCount() && list.Row(i).marked;
        if (marked && start < 0) start = static_cast<int>(i);
        if (!marked && start >= 0) {
            selection.select(view->model()->index(start, 0),
                             view->model()->index(static_cast<int>(i) - 1, columns));
            start = -1;
        }
    }
    QItemSelectionModel* model = view->selectionModel();
    // The list counts its rows from 1 and the model from 0. NoUpdate moves the current index
    // without changing the selection. A current row of 0 leaves the index as it is.
    if (list.currentRow >= 1)
        model->setCurrentIndex(view->model()->index(list.currentRow - 1, 1),
                               QItemSelectionModel::NoUpdate);
    // Replaces the whole selection, so rows that lost their mark are cleared. This works although
    // the view is set to NoSelection, which stops only selection by the user.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    view->viewport()->update();
}

void ShowRows(QTableView* view) {
    // A model reset also clears the view's selection and current index, so the marks must be shown
    // after it and not before.
    ModelOf(view)->Reset();
    ShowMarks(view);
}

// Column widths fitted to the header and a sample of rows, so a long list costs no more.
void FitColumns(QTableView* view) {
    JobList& list = ModelOf(view)->list();
    const QFontMetrics metrics(view->font());
    // Rows after the first 200 are not measured, so a wider text further down can be cut off in
    // its column.
    const size_t rows = std::min<size_t>(list.DataRowCount(), kSampledRows);
    // Measures from column 2 up to the path; icon and name have fixed widths. Cell row 0 is the
    // header. A widest text of 84 pixels gives a column of 100.
    for (int column = 2; column <= kJobColPath; ++column) {
        int width = metrics.horizontalAdvance(Q(list.Cell(0, column)));
        for (size_t row = 1; row <= rows; ++row)
            width = std::max(width, metrics.horizontalAdvance(Q(list.Cell(row, column))));
        view->setColumnWidth(column, width + 16);
    }
    view->setColumnWidth(0, kIconColumnWidth);
    view->setColumnWidth(1, kNameColumnWidth);
    // The columns from the name key on hold values that are not meant for display, so they stay in
    // the model but are hidden.
    for (int column = kJobColNameKey; column < kJobListColumns; ++column)
        view->setColumnHidden(column, true);
}

// Reads the two boxes of the Advanced tab. A box that does not exist leaves the rule's default
// value in place. It touches widgets, so it has to be called on the GUI thread, before a walk
// starts.
ExtractRuleOptions ExtractRule(TFormKivch& form) {
    ExtractRuleOptions rule;
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxExtNotArchives"))
        rule.ExtractNotArchives = box->isChecked();
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxExtUnsupported"))
        rule.ExtractUnsupported = box->isChecked();
    return rule;
}

// Copies the size unit and the folder text into the lists, the buffer included, because the lists
// keep display values of their own. Called before each recount, so a changed setting shows at the
// next refresh.
void SyncDisplay(TFormKivch& form) {
    for (JobList* list : {&Lists(form).add, &Lists(form).extract, &Lists(form).buffer}) {
        list->display.sizeUnitMode = form.state.settings.SizeUnitMode;
        list->display.folderTypeText = Text(form, 770);
    }
}

// Marks and current row by the mouse, as the grid's own selection would have them.
class JobGridEvents : public QObject {
public:
    JobGridEvents(TFormKivch& form, QTableView* view, bool extractList)
        : QObject(view), form_(form), view_(view), viewport_(view->viewport()),
          extract_(extractList) {}

protected:
    // True means that the event ends here and the view does not see it. Mouse events arrive at the
    // viewport and keys at the view, which is why the filter is installed on both.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The viewport as it was made: the view may be half gone when its viewport's last
        // events come.
        if (watched == viewport_) {
            if (event->type() == QEvent::MouseButtonPress)
                return MousePress(static_cast<QMouseEvent*>(event));
            if (event->type() == QEvent::MouseButtonRelease)
                return MouseRelease(static_cast<QMouseEvent*>(event));
            if (event->type() == QEvent::MouseButtonDblClick) {
                // Uses the row stored by the press that came before; 0 means that the press hit no
                // row. On the extract list nothing is opened while its rows are items of the open
                // archive.
                if (Lists(form_).GridRowUnderMouse != 0 && !Blocked()) OpenJobListItem(form_);
                return true;
            }
            if (event->type() == QEvent::MouseMove) return true; // no drag selection of its own
        }
        if (watched == view_) {
            if (event->type() == QEvent::KeyPress) return KeyPress(static_cast<QKeyEvent*>(event));
            if (event->type() == QEvent::KeyRelease)
                return KeyRelease(static_cast<QKeyEvent*>(event));
        }
        return false;
    }

private:
    JobList& List() { return ModelOf(view_)->list(); }
    bool Blocked() { return extract_ && ExtractingOpenArchive(form_); }

    // Gives the row counted from 1, as the list counts, and 0 for a point below the last row.
    int GridRowAt(const QPoint& position) {
        const QModelIndex index = view_->indexAt(position);
        return index.isValid() ? index.row() + 1 : 0;
    }

    bool MousePress(QMouseEvent* event) {
        if (extract_)
            HideExtractHint(form_);
        else
            HideAddHint(form_);
        view_->setFocus(Qt::MouseFocusReason);
        JobList& list = List();
        if (list.Empty()) return true;
        const int row = GridRowAt(event->position().toPoint());
        Lists(form_).GridRowUnderMouse = row;
        if (event->button() == Qt::RightButton) {
            MarkOnRightButton(list, row);
            ShowMarks(view_);
            return false; // the context menu follows
        }
        if (event->button() == Qt::LeftButton && row >= 1) {
            // With Shift the range starts at the old current row, otherwise at the clicked one.
            // Current row 2 and Shift with a click on 5 give anchor 2 and current row 5, and the
            // release then marks 2 to 5. The anchor has to be taken before the next statement
            // overwrites currentRow.
            anchor_ = (event->modifiers() & Qt::ShiftModifier) && list.currentRow >= 1
                          ? list.currentRow
                          : row;
            list.currentRow = row;
        }
        return true;
    }

    // Marks are changed on release, from the anchor to the row of the press. The place of release
    // must be on some row, but it does not set the range: pressing on 3 and releasing on 7 without
    // Shift marks only row 3.
    bool MouseRelease(QMouseEvent* event) {
        JobList& list = List();
        if (event->button() != Qt::LeftButton || list.Empty()) return true;
        const int row = GridRowAt(event->position().toPoint());
        if (row < 1 || anchor_ < 1) return true;
        // An exact comparison: Ctrl together with Shift does not count as Ctrl alone.
        const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
        MarkOnLeftButton(list, std::min(anchor_, list.currentRow),
                         std::max(anchor_, list.currentRow), ctrlOnly);
        ShowMarks(view_);
        return true;
    }

    // Handles the keys of the list. Returning false leaves a key to the view, which is how the
    // arrow keys, having no text, still move its current index.
    bool KeyPress(QKeyEvent* event) {
        JobListState& lists = Lists(form_);
        JobList& list = List();
        const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
        if (ctrlOnly && (event->key() == Qt::Key_X || event->key() == Qt::Key_V)) {
            // The grid's own cut and paste never change the rows; paste resets the columns.
            lists.GridRowMatrix = list.Rows();
            if (event->key() == Qt::Key_V) FitColumns(view_);
            RestoreGridFromMatrix(form_, extract_);
            return true;
        }
        if (ctrlOnly && event->key() == Qt::Key_Backspace) {
            RemoveMarked();
            return true;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (!Blocked()) OpenJobListItem(form_);
            return true;
        }
        const QString text = event->text();
        // Only a single character typed without Ctrl or Alt goes on to the type-ahead search, so
        // key combinations stay free for other uses.
        if (text.size() != 1 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // A character outside Latin-1 becomes 0 and is then skipped below. The keys ? and = start
        // their tool and afterwards still go through the search.
        const char c = static_cast<char>(text.at(0).toLatin1());
        if (c == '?' && !Blocked()) RunHashToolOnTaskList(form_, "check");
        if (c == '=' && !Blocked()) CompareFiles(form_);
        if (c != 0 && !list.Empty()) {
            list.currentRow = TypeAheadRow(list, list.currentRow, c);
            if (list.currentRow >= 1) {
                const QModelIndex index = view_->model()->index(list.currentRow - 1, 1);
                // Moves the current index to the row found without touching the marks, then brings
                // that row into sight.
                view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                view_->scrollTo(index);
            }
        }
        return true;
    }

    bool KeyRelease(QKeyEvent* event) {
        // Acts on release and only for Delete without modifiers; with a modifier the key is left
        // to the view.
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            RemoveMarked();
            return true;
        }
        return false;
    }

    void RemoveMarked() {
        if (extract_)
            RemoveMarkedExtractItems(form_);
        else
            RemoveMarkedAddItems(form_);
    }

    TFormKivch& form_;
    QTableView* view_;
    const QWidget* viewport_;
    bool extract_;
    // The fixed end of the range to mark, as a row counted from 1; 0 until a row has been pressed,
    // and then a release does nothing.
    int anchor_ = 0;
};

void HeaderClicked(TFormKivch& form, bool extractList, int column) {
    JobListState& lists = Lists(form);
    JobList& list = extractList ? lists.extract : lists.add;
    if (list.Empty()) return;
    // The icon column has nothing to sort by, so a click on it reads the rows again from disk.
    // This is left out for items of the open archive, which are not files of their own.
    if (column == 0) {
        if (!(extractList && ExtractingOpenArchive(form))) RefreshTaskList(form, "");
        return;
    }
    if (extractList)
        SortExtractGrid(form, column);
    else
        SortAddGrid(form, column);
}

// Gives a view its model and handlers. Model and event filter are children of the view and are
// deleted with it; the list is only referenced and has to outlive the view. The widths are fitted
// last, because FitColumns needs the model and the hidden columns it works on.
void SetUpView(TFormKivch& form, QTableView* view, JobList& list, bool extractList) {
    auto* model = new JobListModel(list, view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setProperty("jobListHeaderRow", true);  // the dump lists the header as row 0
    view->setProperty("rowsMarkedByMouse", true); // test steps click rows as a user does
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    auto* events = new JobGridEvents(form, view, extractList);
    view->installEventFilter(events);
    view->viewport()->installEventFilter(events);
    QObject::connect(header, &QHeaderView::sectionClicked, view, [&form, extractList](int column) {
        HeaderClicked(form, extractList, column);
    });
    QObject::connect(header, &QHeaderView::sectionResized, view, [view](int column, int, int size) {
        // Setting the width raises this signal again, and the test on size ends it: the second
        // call comes with the fixed width and does nothing.
        if (column == 0 && size != kIconColumnWidth) view->setColumnWidth(0, kIconColumnWidth);
    });
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [&form, view](QPoint at) {
        // For a scroll area such as this view the point is given in viewport coordinates, so it is
        // mapped from the viewport and not from the view, whose header would shift it.
        form.menus->PopupLayout->popup(view->viewport()->mapToGlobal(at));
    });
    FitColumns(view);
}

// Searches the whole form by object name and returns a found widget where it is; the parent given
// is used only for a new one. The caller must ask for the type the widget really has, otherwise a
// second one with the same name is made.
template <class T> T* FindOrMake(TFormKivch& form, const char* name, QWidget* parent) {
    if (auto* found = form.findChild<T*>(name)) return found;
    return Named(new T(parent), name);
}

QAction* MenuItem(TFormKivch& form, const char* name, const std::string& caption) {
    // Returns the existing item, so a later request for the same name can share one action. The
    // caption is used only for a new item; an existing one keeps its own.
    if (QAction* item = form.menus->Item(name)) return item;
    QAction* item = form.menus->PopupLayout->addAction(Q(caption));
    item->setObjectName(name);
    return item;
}

// A hint panel above an empty list with the add links of its page.
QFrame* MakeHintPanel(TFormKivch& form, const char* name, QWidget* page, QTableView* view,
                      const std::string& text) {
    if (auto* found = form.findChild<QFrame*>(name)) return found;
    auto* panel = Named(new QFrame(page), name);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    auto* hint = new QLabel(Q(text), panel);
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    // Placed at the index of the view, which puts it directly above. If the view is not in this
    // layout, indexOf gives -1 and the panel goes to the end.
    if (auto* column = qobject_cast<QBoxLayout*>(page->layout()))
        column->insertWidget(column->indexOf(view), panel);
    return panel;
}

void SetLinkText(QLabel* label, const QString& caption) {
    // The label reads its text as HTML, so a caption with an ampersand or angle bracket has to be
    // escaped. The target "add" is never opened; the linkActivated handlers do the work.
    label->setText(QString("<a href=\"add\">[%1]</a>").arg(caption.toHtmlEscaped()));
}

// A link of the hint panel reads as the menu item that does the same, in the language of the
// moment: the window is built before the language texts are read.
QLabel* MakeLinkLabel(TFormKivch& form, const char* name, QFrame* panel, QAction* item) {
    if (auto* found = form.findChild<QLabel*>(name)) return found;
    auto* label = Named(new QLabel(panel), name);
    SetLinkText(label, item->text());
    // The label is the context of the connection, so updates end when it is deleted. A change of
    // the action's text or of another property sets the link text again.
    QObject::connect(item, &QAction::changed, label,
                     [label, item] { SetLinkText(label, item->text()); });
    panel->layout()->addWidget(label);
    return label;
}

// Completes the extract page with the controls the design may lack, each looked up by name first.
// Those that exist are kept with their texts, so this adds only what is missing.
void SetUpExtractControls(TFormKivch& form) {
    ExtractPage& page = *form.extract;
    QWidget* holder = page.OptionsExtract;
    auto* column = qobject_cast<QBoxLayout*>(holder->layout());
    // Made hidden and used as a state: ExtractingOpenArchive reads its text.
    FindOrMake<QLabel>(form, "LabelStatusExtract", holder)->hide();

    auto* panel = form.findChild<QFrame*>("PanelExtZPAQ");
    if (!panel) {
        panel = Named(new QFrame(holder), "PanelExtZPAQ");
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* title = Named(new QLabel(Q("Zpaq"), panel), "Labeladvextzpaq");
        row->addWidget(title);
        // The window design already made these boxes; they only move into the panel.
        for (const char* name : {"CheckBoxzpaqabsolute", "CheckBoxzpaqall", "CheckBoxzpaqfull"})
            row->addWidget(FindOrMake<QCheckBox>(form, name, panel));
        row->addStretch(1);
        if (column) column->addWidget(panel);
    }
    // The layout has no parent yet, so it must end either in the column or in the delete below.
    // Deleting it does not delete the widgets, which belong to holder.
    auto* lists = new QHBoxLayout;
    bool added = false;
    for (const char* name : {"ComboBoxActionExtract", "ComboBoxOverwrite"})
        if (!form.findChild<QComboBox*>(name)) {
            lists->addWidget(Named(new QComboBox(holder), name));
            added = true;
        }
    if (!form.findChild<QLabel*>("LabelAdvExtZpaqBrZst")) {
        lists->addWidget(Named(new QLabel(Q("Br, Zst, Zpaq"), holder), "LabelAdvExtZpaqBrZst"));
        added = true;
    }
    if (!form.findChild<QCheckBox*>("CheckBoxzpaqforce")) {
        lists->addWidget(Named(new QCheckBox(Q(Text(form, 1105)), holder), "CheckBoxzpaqforce"));
        added = true;
    }
    lists->addStretch(1);
    if (added && column)
        column->addLayout(lists);
    else
        delete lists;

    QWidget* advanced = page.OptionsExtractAdv;
    auto* notArchives = FindOrMake<QCheckBox>(form, "CheckBoxExtNotArchives", advanced);
    auto* unsupported = FindOrMake<QCheckBox>(form, "CheckBoxExtUnsupported", advanced);
    if (notArchives->text().isEmpty()) notArchives->setText(Q(Text(form, 675)));
    if (unsupported->text().isEmpty()) unsupported->setText(Q(Text(form, 676)));
    // A box is placed only if it is still a direct child of the page and not in its layout, so one
    // that the design has put elsewhere stays there.
    for (QCheckBox* box : {notArchives, unsupported})
        if (advanced->layout() && advanced->layout()->indexOf(box) < 0 &&
            box->parentWidget() == advanced)
            advanced->layout()->addWidget(box);
    // The states are set before the handlers are connected, so filling the boxes does not write
    // back to the settings.
    notArchives->setChecked(form.state.settings.ExtractNonArchiveTypes != 0);
    unsupported->setChecked(form.state.settings.ExtractUnsupportedTypes != 0);
    QObject::connect(notArchives, &QCheckBox::toggled, &form,
                     [&form](bool on) { form.state.settings.ExtractNonArchiveTypes = on ? 1 : 0; });
    QObject::connect(unsupported, &QCheckBox::toggled, &form, [&form](bool on) {
        form.state.settings.ExtractUnsupportedTypes = on ? 1 : 0;
    });
}

void SetUpMenuItems(TFormKivch& form) {
    // Builds a handler that picks the list when the item is triggered, since one menu action
    // serves both pages. If neither page is shown it does nothing. The functions are copied into
    // the closure because it outlives this call.
    auto onPage = [&form](auto addList, auto extractList) {
        return [&form, addList, extractList] {
            if (ArchivePageShown(form))
                addList(form);
            else if (!form.extract->PanelExtract->isHidden())
                extractList(form);
        };
    };
    QObject::connect(MenuItem(form, "pmAddFile", Text(form, 793)), &QAction::triggered, &form,
                     onPage(AddFilesDialogToAddList, AddFilesDialogToExtractList));
    QObject::connect(MenuItem(form, "pmAddFolder", Text(form, 794)), &QAction::triggered, &form,
                     onPage(AddFolderDialogToAddList, AddFolderDialogToExtractList));
    QObject::connect(MenuItem(form, "MenuItem3", Text(form, 856)), &QAction::triggered, &form,
                     onPage(ClearAddList, ClearExtractList));
    QObject::connect(MenuItem(form, "MenuItem1", Text(form, 1151)), &QAction::triggered, &form,
                     onPage(RemoveMarkedAddItems, RemoveMarkedExtractItems));
    QObject::connect(MenuItem(form, "MenuItemEnumerate", Text(form, 486)), &QAction::triggered,
                     &form, [&form] { RefreshTaskList(form, "enum"); });
}

} // namespace

void ShowRefusedNames(TFormKivch& form, const AddReport& report) {
    if (report.refusedCount == 0) return;
    // Names the portable naming rules refuse are left out; say so once for the whole add.
    std::string message = std::to_string(report.refusedCount) +
                          " item(s) not added, their names are not valid in archives:";
    for (const std::string& name : report.refused)
        message += "\n" + VisibleName(name);
    // The report counts each refused name but may hold fewer of them. With a count of 25 and 10
    // names kept, the message says 25, lists 10 and ends with dots.
    if (report.refusedCount > report.refused.size()) message += "\n...";
    form.windows.FormDlg->ShowWarningMessage(message);
}

void ShowFilesLeftOut(TFormKivch& form, const AddReport& report) {
    // Each group names the option of the Advanced tab that would take its files.
    auto say = [&form](size_t count, const std::vector<std::string>& names, const std::string& what,
                       int option) {
        if (count == 0) return;
        std::string message = std::to_string(count) + " file(s) not added, " + what +
                              " (the option \"" + Text(form, option) + "\" takes them):";
        for (const std::string& name : names)
            message += "\n" + VisibleName(name);
        if (count > names.size()) message += "\n...";
        form.windows.FormDlg->ShowWarningMessage(message);
    };
    say(report.notArchiveCount, report.notArchives, "programs or documents that hold no archive",
        kTextExtractNotArchives);
    say(report.unsupportedCount, report.unsupported, "files of no archive type",
        kTextExtractUnsupported);
}

// Entry 0 stands for the icon column, which has no header text, so the loop starts at 1. The
// tables differ from column 4 to 7: column 5 is text 962 in the add list and 194 in the extract
// list. The buffer takes the add texts, since its rows go back to that list.
void SetJobListHeaders(TFormKivch& form) {
    static constexpr std::array<int, 9> kAddTexts = {0, 1062, 1247, 1193, 970, 962, 194, 829, 976};
    static constexpr std::array<int, 9> kExtractTexts = {0,   1062, 1247, 1193, 1106,
                                                         194, 829,  854,  976};
    JobListState& lists = Lists(form);
    for (size_t c = 1; c < kAddTexts.size(); ++c) {
        const std::string add = LauncherText(form.state.language, kAddTexts[c]);
        lists.add.display.headers[c] = add;
        lists.buffer.display.headers[c] = add;
        lists.extract.display.headers[c] = LauncherText(form.state.language, kExtractTexts[c]);
    }
    for (QTableView* view : {AddView(form), ExtractView(form)})
        if (view != nullptr && view->model() != nullptr)
            emit view->model()->headerDataChanged(Qt::Horizontal, 0,
                                                  view->model()->columnCount() - 1);
}

// The order matters: display values and headers come first, because SetUpView fits the columns to
// the header texts. The hint links need their menu actions, so MenuItem is already asked for them
// here, and SetUpMenuItems connects those actions at the end.
void SetUpJobLists(TFormKivch& form) {
    JobListState& lists = Lists(form);
    SyncDisplay(form);
    SetJobListHeaders(form);
    SetUpView(form, AddView(form), lists.add, false);
    SetUpView(form, ExtractView(form), lists.extract, true);

    ArchivePage& archive = *form.archive;
    QFrame* hintAdd =
        MakeHintPanel(form, "PanelHintAdd", archive.OptionsAdd, AddView(form), Text(form, 689));
    QLabel* files =
        MakeLinkLabel(form, "LabelAddFiles", hintAdd, MenuItem(form, "pmAddFile", Text(form, 793)));
    QLabel* folder = MakeLinkLabel(form, "LabelAddFolder", hintAdd,
                                   MenuItem(form, "pmAddFolder", Text(form, 794)));
    // The links sit on the archive page itself, so they call the add list directly without asking
    // which page is shown.
    QObject::connect(files, &QLabel::linkActivated, &form,
                     [&form] { AddFilesDialogToAddList(form); });
    QObject::connect(folder, &QLabel::linkActivated, &form,
                     [&form] { AddFolderDialogToAddList(form); });
    MakeHintPanel(form, "PanelHintExtract", form.extract->OptionsExtract, ExtractView(form),
                  Text(form, 690));
    SetUpExtractControls(form);
    SetUpMenuItems(form);
}

// The hint stays available as the tooltip of the view once the panel is gone.
void HideAddHint(TFormKivch& form) {
    if (auto* panel = form.findChild<QFrame*>("PanelHintAdd")) panel->hide();
    AddView(form)->setToolTip(Q(Text(form, 689)));
}

void HideExtractHint(TFormKivch& form) {
    if (auto* panel = form.findChild<QFrame*>("PanelHintExtract")) panel->hide();
    ExtractView(form)->setToolTip(Q(Text(form, 690)));
}

void ResetAddGridColumns(TFormKivch& form) {
    FitColumns(AddView(form));
}

void ResetExtractGridColumns(TFormKivch& form) {
    FitColumns(ExtractView(form));
}

// Recounts the add list and brings everything that depends on it up to date: totals, the archive
// job, the view, the status line and a default archive name. To be called after each change of its
// rows.
void UpdateAddListStatus(TFormKivch& form, bool resetMarks) {
    JobListState& lists = Lists(form);
    // The recount lets window events through, and one of them could lead back here. Such a nested
    // call returns at once, so the totals are not changed in the middle of a count.
    if (lists.AddListStatusBusy == 1) return;
    lists.AddListStatusBusy = 1;
    SyncDisplay(form);
    lists.SpaceCheckBytes = 0;
    JobList& list = lists.add;
    if (list.Empty()) {
        if (auto* panel = form.findChild<QFrame*>("PanelHintAdd")) panel->show();
    } else {
        HideAddHint(form);
    }
    EventPump pump = MakePump();
    const AddListCount count = RecountAddList(list, resetMarks, &pump);
    lists.totals = count.totals;
    // The job's fields are unsigned, so a negative total is raised to 0 first; cast directly, -1
    // would become a huge number.
    form.state.archiveJob.Folders =
        static_cast<uint64_t>(std::max<int64_t>(0, count.totals.Folders));
    form.state.archiveJob.Files = static_cast<uint64_t>(std::max<int64_t>(0, count.totals.Files));
    form.state.archiveJob.Bytes = static_cast<uint64_t>(std::max<int64_t>(0, count.totals.Bytes));
    ShowRows(AddView(form));
    FitColumns(AddView(form));
    // The rule depends on the number of folders, so it follows the recount. It is left out once
    // the tar pre-pass is done.
    if (!lists.TarPrepassDone) {
        OptionsContext options = OptionsOf(form.state);
        ApplySingleStreamRule(options, count.totals.Folders);
    }

    std::string status =
        JobListStatusText(count.totals.Folders, count.totals.Files, count.totals.Bytes,
                          Text(form, 897), Text(form, 961), form.state.settings.SizeUnitMode);
    if (!list.Empty()) {
        lists.SpaceCheckBytes = count.totals.Bytes;
        const int percent =
            PotentialCompressionPercent(static_cast<uint64_t>(count.totals.Bytes), count.estimate);
        // A negative percentage means that there is no estimate, and the status line then ends
        // after the sizes.
        if (percent >= 0) status += " | " + Text(form, 531) + " " + std::to_string(percent) + "%";
    }
    form.archive->LabelStatusArDetails->setText(Q(status));
    form.archive->LabelStatusAddUpdate->clear();
    if (lists.UpdatingOpenArchive) {
        form.archive->LabelStatusAddUpdate->setText(Q(Text(form, 697)));
    }
    // A name is proposed only while folder or file name is empty, so an output that is already
    // complete is not overwritten when more files are added.
    if (!list.Empty() && (form.archive->EditAddFilepath->text().isEmpty() ||
                          form.archive->EditAddFilename->text().isEmpty())) {
        OptionsContext options = OptionsOf(form.state);
        create::SetDefaultArchiveName(options, form.state.settings.DesktopPath,
                                      form.state.options.controls.Checked("mdefaultarchive"),
                                      form.state.settings.DefaultArchiveOutput);
    }
    lists.AddListStatusBusy = 0;
}

// Mode 0 hides both groups, 1 and 2 show the zpaq panel and the stream controls, 3 shows the
// stream controls alone. Any other mode changes nothing. Each control may be missing and is then
// skipped.
void SetExtractOptionsPanel(TFormKivch& form, int mode) {
    if (mode < 0 || mode > 3) return;
    auto* panel = form.findChild<QFrame*>("PanelExtZPAQ");
    auto* title = form.findChild<QLabel*>("Labeladvextzpaq");
    auto* action = form.findChild<QComboBox*>("ComboBoxActionExtract");
    auto* overwrite = form.findChild<QComboBox*>("ComboBoxOverwrite");
    auto* brZst = form.findChild<QLabel*>("LabelAdvExtZpaqBrZst");
    auto* force = form.findChild<QCheckBox*>("CheckBoxzpaqforce");
    const bool zpaqPanel = mode == 1 || mode == 2;
    const bool streamControls = mode != 0;
    if (panel) panel->setVisible(zpaqPanel);
    if (title) title->setVisible(zpaqPanel);
    // Every Function and every Naming runs for every archive, one or several: the lists are
    // the same for a zpaq or zstd file alone as in a mixed list.
    if (action) action->setEnabled(true);
    if (overwrite) overwrite->setEnabled(true);
    if (brZst) brZst->setVisible(streamControls);
    if (force) force->setVisible(streamControls);
}

// The counterpart of UpdateAddListStatus for the extract list: recounts, updates free space and
// status texts, rebuilds the view and picks the option controls that suit the rows.
void RefreshExtractPanel(TFormKivch& form) {
    JobListState& lists = Lists(form);
    SyncDisplay(form);
    lists.totals = {};
    lists.SpaceCheckBytes = 0;
    JobList& list = lists.extract;
    if (list.Empty()) {
        if (auto* panel = form.findChild<QFrame*>("PanelHintExtract")) panel->show();
    } else {
        HideExtractHint(form);
    }
    JobListTotals totals = RecountExtractList(list);
    if (form.browserView != nullptr)
        form.browserView->UpdateFreeSpaceTexts(TextBytes(form.extract->EditOutExtract));
    // When the whole open archive is extracted the rows do not count: the totals become one file
    // with the size of the archive set, taken from the path in the open field. If no size is
    // filled in it stays 0.
    if (lists.ExtractWholeArchive) {
        uint64_t whole = 0;
        GetArchiveSetSize(TextBytes(form.browser->EditOpenIn), whole);
        totals = {0, 1, static_cast<int64_t>(whole)};
    }
    lists.totals = totals;
    form.extract->LabelStatusExDetails->setText(
        Q(JobListStatusText(totals.Folders, totals.Files, totals.Bytes, Text(form, 897),
                            Text(form, 961), form.state.settings.SizeUnitMode)));
    // A list with rows always gets a current row, at least the first one. Done before ShowRows,
    // which passes it on to the view.
    if (!list.Empty()) list.currentRow = std::max(list.currentRow, 1);
    ShowRows(ExtractView(form));
    FitColumns(ExtractView(form));
    lists.SpaceCheckBytes = totals.Bytes;
    // Comes last because the mode depends on the backend and on the rows as they are now.
    SetExtractOptionsPanel(form, ExtractPanelMode(form.state.BackendKey, list));
}

// Reads the rows of the shown list again from disk. Mode "enum" counts the content of folders even
// if the setting is off; with another mode the setting decides.
void RefreshTaskList(TFormKivch& form, const std::string& mode) {
    JobListState& lists = Lists(form);
    const bool archivePage = ArchivePageShown(form);
    JobList& list = archivePage ? lists.add : lists.extract;
    if (list.Empty()) return;
    QTableView* view = archivePage ? AddView(form) : ExtractView(form);
    BusyCursor busy(view);
    lists.FolderContentScan =
        (form.state.settings.EnumerateInputFolders == 1 || mode == "enum") ? 1 : 0;
    // Wins over both the setting and "enum": while a task page is being cancelled, no folder
    // content is counted.
    if (form.state.pages.CancellingTaskPage) lists.FolderContentScan = 0;
    const bool countContent = lists.FolderContentScan == 1;
    std::vector<JobListRow> fresh;
    // The worker only reads the list and writes into fresh. The list itself is replaced afterwards
    // on the GUI thread, because the view reads it while the busy window is open.
    RunLongWalk(form, Text(form, kTextAdding) + "...",
                [&](EventPump& pump) { fresh = RefreshedJobRows(list, countContent, pump); });
    list.SetRows(std::move(fresh));
    lists.FolderContentScan = 0;
    if (archivePage)
        UpdateAddListStatus(form, true);
    else
        RefreshExtractPanel(form);
}

// Adds the paths and shows them at once, before any folder is counted. The old marks are dropped
// first. Warnings come last, when the list on screen is already complete.
void AddPathsToAddList(TFormKivch& form, const std::vector<std::string>& paths) {
    JobListState& lists = Lists(form);
    BusyCursor busy(AddView(form));
    ResetJobListMarks(lists.add);
    EventPump pump = MakePump();
    const AddReport report = AddPathsToAddList(lists.add, paths, false, pump);
    UpdateAddListStatus(form, true);
    bool folders = false;
    // One refresh at the end covers all folders not yet counted, instead of a walk for each.
    // Without such a folder the second pass over the disk is saved.
    for (const JobListRow& row : lists.add.Rows())
        folders = folders || (row.isFolder && !row.counted);
    if (folders) RefreshTaskList(form, "");
    ShowRefusedNames(form, report);
}

void AddItemToAddList(TFormKivch& form, const std::string& name) {
    AddPathsToAddList(form, std::vector<std::string>{name});
}

void AddPathToAddList(TFormKivch& form, const std::string& path) {
    if (path.empty()) return;
    const QString caption = form.windowTitle();
    // A slash at the end marks a folder, whose walk can take long, so the title names it until the
    // old title is put back below.
    if (path.back() == '/') form.setWindowTitle(Q(Text(form, 726) + " " + path));
    AddPathsToAddList(form, std::vector<std::string>{path});
    form.setWindowTitle(caption);
}

void AddFilesDialogToAddList(TFormKivch& form) {
    const std::vector<std::string> files =
        AskFilesToOpen(&form, {Text(form, 1093), "", "", "All files (*)"});
    if (!files.empty()) AddPathsToAddList(form, files);
}

void AddFolderDialogToAddList(TFormKivch& form) {
    const std::string folder = AskFolder(&form, {Text(form, 794), "", "", ""});
    // The slash at the end is what marks the path as a folder: "/home/a" becomes "/home/a/", while
    // "/" stays as it is.
    if (!folder.empty()) AddPathToAddList(form, folder.back() == '/' ? folder : folder + "/");
}

void AddPathsToExtractList(TFormKivch& form, const std::vector<std::string>& paths,
                           bool quietWhenAnyAdded) {
    JobListState& lists = Lists(form);
    BusyCursor busy(ExtractView(form));
    ResetJobListMarks(lists.extract);
    // The folders are walked into a list of the walk's own; the rows it found join the shown
    // list afterwards, on this thread.
    JobList found(JobListKind::Extract);
    // The walk gets a copy of the present rows, so it knows what is listed already without
    // touching the shown list from its thread.
    for (const JobListRow& row : lists.extract.Rows())
        found.Append(row);
    const size_t before = found.DataRowCount();
    const ExtractRuleOptions rule = ExtractRule(form);
    AddReport report;
    RunLongWalk(form, Text(form, kTextAdding) + "...",
                [&](EventPump& pump) { report = AddPathsToExtractList(found, paths, rule, pump); });
    // Only the new rows are carried over. With three rows before and two found, before is 3 and
    // the rows 3 and 4 are appended.
    for (size_t i = before; i < found.DataRowCount(); ++i)
        lists.extract.Append(found.Row(i));
    RefreshExtractPanel(form);
    ShowRefusedNames(form, report);
    // With quietWhenAnyAdded the left-out files are reported only if nothing at all was added.
    // Refused names are reported in either case.
    if (!quietWhenAnyAdded || report.added == 0) ShowFilesLeftOut(form, report);
}

void AddItemToExtractList(TFormKivch& form, const std::string& name) {
    // Folders are turned away here; they go through AddPathToExtractList.
    if (name.empty() || name.back() == '/') return;
    AddPathsToExtractList(form, std::vector<std::string>{name});
}

void AddPathToExtractList(TFormKivch& form, const std::string& path) {
    if (path.empty()) return;
    AddPathsToExtractList(form, std::vector<std::string>{path});
}

void AddFilesDialogToExtractList(TFormKivch& form) {
    const std::vector<std::string> files = AskFilesToOpen(
        &form, {Text(form, 1093), "", "",
                "Archives (*.7z *.zip *.rar *.tar *.gz *.bz2 *.xz *.zst *.br *.zpaq *.arc *.iso "
                "*.cab *.wim);;All files (*)"});
    if (!files.empty()) AddPathsToExtractList(form, files);
}

void AddFolderDialogToExtractList(TFormKivch& form) {
    const std::string folder = AskFolder(&form, {Text(form, 794), "", "", ""});
    if (!folder.empty()) AddPathToExtractList(form, folder.back() == '/' ? folder : folder + "/");
}

void ClearAddList(TFormKivch& form) {
    Lists(form).add.Clear();
    UpdateAddListStatus(form, true);
}

void ClearExtractList(TFormKivch& form) {
    Lists(form).extract.Clear();
    ShowRows(ExtractView(form));
    // Clearing this text also ends the open-archive mode, so items can again be opened, removed
    // and refreshed.
    if (auto* label = form.findChild<QLabel*>("LabelStatusExtract")) label->clear();
}

void RestoreAddListFromBuffer(TFormKivch& form) {
    JobListState& lists = Lists(form);
    lists.add.SetRows(lists.buffer.Rows());
    // 0 means no current row: the old number belonged to the rows that were just replaced.
    lists.add.currentRow = 0;
    UpdateAddListStatus(form, true);
}

void RemoveMarkedAddItems(TFormKivch& form) {
    RemoveMarkedRows(Lists(form).add);
    UpdateAddListStatus(form, true);
}

void RemoveMarkedExtractItems(TFormKivch& form) {
    // The rows stand for the selection in the open archive, so they are not removed one by one
    // here.
    if (ExtractingOpenArchive(form)) return;
    RemoveMarkedRows(Lists(form).extract);
    RefreshExtractPanel(form);
}

void SortAddGrid(TFormKivch& form, int column) {
    JobListState& lists = Lists(form);
    // The last sorted column is kept for each list separately and handed to the sort with the
    // clicked one. Sorting changes no totals, so the rows are shown again without a recount.
    SortOnHeaderClick(lists.add, column, lists.AddListSortColumn);
    ShowRows(AddView(form));
}

void SortExtractGrid(TFormKivch& form, int column) {
    JobListState& lists = Lists(form);
    SortOnHeaderClick(lists.extract, column, lists.ExtractListSortColumn);
    ShowRows(ExtractView(form));
}

void ShowJobListRows(TFormKivch& form, bool extractList) {
    ShowRows(extractList ? ExtractView(form) : AddView(form));
}

void RestoreGridFromMatrix(TFormKivch& form, bool extractList) {
    JobListState& lists = Lists(form);
    JobList& list = extractList ? lists.extract : lists.add;
    // A copy, so the saved rows stay in GridRowMatrix and can be restored again. The current row
    // is kept around SetRows and put back, so the cursor stays at its row number.
    std::vector<JobListRow> rows = lists.GridRowMatrix;
    const int current = list.currentRow;
    list.SetRows(std::move(rows));
    list.currentRow = current;
    ShowRows(extractList ? ExtractView(form) : AddView(form));
}

// Gives 0 when the job can go on and -1 when there is nothing to do. An empty list also gives 0
// while the advanced filters are switched on. It shows no message, unlike IsExtractListEmpty.
int IsAddListEmpty(TFormKivch& form) {
    if (!Lists(form).add.Empty()) return 0;
    auto* filters = form.windows.FormAdvf
                        ? form.windows.FormAdvf->findChild<QCheckBox*>("CheckBoxAdvFilters")
                        : nullptr;
    return filters && filters->isChecked() ? 0 : -1;
}

// Shows a warning itself before it returns -1, so a caller only has to stop.
int IsExtractListEmpty(TFormKivch& form) {
    if (!Lists(form).extract.Empty()) return 0;
    form.windows.FormDlg->ShowWarningMessage(Text(form, 694));
    return -1;
}

std::string FocusedJobListPath(TFormKivch& form) {
    const bool add = ArchivePageShown(form);
    const JobList& list = add ? Lists(form).add : Lists(form).extract;
    QTableView* view = add ? AddView(form) : ExtractView(form);
    const int current = view->currentIndex().row();
    // The view's current index comes first, since keys can move it; it counts from 0, so index 2
    // is list row 3. An invalid index has row -1, and then the list's own current row is used. A
    // negative one turns huge in the cast and is caught by the range test below.
    const size_t row = current >= 0 ? size_t(current) + 1 : size_t(list.currentRow);
    if (row == 0 || row >= list.RowCount()) return {};
    return list.Cell(row, 8);
}
