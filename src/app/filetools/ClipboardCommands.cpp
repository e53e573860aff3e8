/*
 * Keeps the program's own file clipboard, a list of records for marked items to copy, move or
 * extract, and carries the records out at a destination. Copy and cut turn marked rows into
 * records, which a small grid mirrors and the listing shows as marks. Paste passes a snapshot of
 * them to ExecuteClipRecords, which runs extractions, then copies, then moves. Drops and drags
 * build their own queue and join at that function without touching the clipboard. The
 * paste-running flag matters throughout, because events are handled while a paste works.
 */
#include "app/filetools/ClipboardCommands.h"

#include "app/archive/OpenArchiveUpdate.h"
#include "app/extract/DirectExtraction.h"
#include "app/filetools/RenameCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/StringGridModel.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "app/places/LocationCommands.h"
#include "browser/ArchiveRename.h"
#include "create/ArchiveChangeCheck.h"
#include "extract/ExtractJob.h"
#include "options/JobListOps.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"
#include "util/UnitFileOp.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <unordered_set>
#include <utility>

namespace {

namespace col = listing::column;
constexpr const char* kGridName = "StringGridClipboard";

// The values are the numbers handed to Text, so changing one changes the message that is shown.
enum ClipboardText : int {
    kTextOverwriteInArchive = 313,
    kTextInvalidPath = 683,
    kTextFolderText = 770,
    kTextCopy = 872,
    kTextCut = 888,
    kTextExists = 932,
    kTextExtract = 936,
    kTextFilesystem = 963,
    kTextMoveTo = 1059,
    kTextNotCopied = 1078,
    kTextNameRules = 1127,
    kTextPleaseWait = 1135,
};

// The clipboard grid's table, kept by its model.
struct ClipboardGridStore {
    StringGrid grid{7};
};
// The store is the first base because bases are constructed in the order they are listed: the grid
// must exist before StringGridModel receives it. Exchanging the two would hand over an object not
// yet constructed.
class ClipboardGridModel : private ClipboardGridStore, public StringGridModel {
public:
    explicit ClipboardGridModel(QObject* parent) : StringGridModel(grid, 7, parent) {}
    StringGrid& Grid() { return grid; }
};

// Null until MakeClipboardGrid has registered the grid, so callers test the result.
QTableView* GridView(TFormKivch& form) {
    return form.designed.Get<QTableView>(kGridName);
}

browser::TClipContent& Records(TFormKivch& form) {
    return form.state.browserView.ClipboardRecords;
}

// Gives the flag itself and not its value, because ExecuteClipRecords sets and clears it through
// this call.
bool& PasteRunning(TFormKivch& form) {
    return form.state.browserView.PasteRunning;
}

bool ClipboardAppends(TFormKivch& form) {
    return form.state.settings.ClipboardMode == 1;
}

// Only the "UN7Z" backend counts here. With other archive backends, taking entries into the
// clipboard and moving them inside the archive do nothing.
bool InArchive(TFormKivch& form) {
    return form.state.BackendKey == "UN7Z";
}

void RepaintList(TFormKivch& form) {
    form.browserView->RefreshClipboardMarks();
    form.browserView->UpdateStatusLabels();
}

// Copy (cut false) or cut of the marked rows into the clipboard.
void TakeMarked(TFormKivch& form, bool cut) {
    // Inside an archive entries can only be taken for extraction, so a cut is refused there, and
    // so is any take with a backend other than "UN7Z".
    if (!InFileBrowser(form) && (cut || !InArchive(form))) return;
    if (form.browserView->IsComputerView()) return;
    // A running paste handles window events, so this command can be called in the middle of it.
    // The records are left alone until it is done.
    if (PasteRunning(form)) {
        form.windows.FormDlg->ShowInfoMessage(Text(form, kTextPleaseWait));
        return;
    }
    const browser::ClipWords words = ClipboardWords(form);
    browser::ClipTake take;
    // The operation is stored as the displayed word, and the paste later sorts the records by
    // comparing with the same words. The source is the archive's path for an extraction and the
    // filesystem word for files of a folder.
    take.operation = cut ? words.cut : InFileBrowser(form) ? words.copy : words.extract;
    take.source = InFileBrowser(form) ? words.filesystem : form.browserView->Location();
    take.append = ClipboardAppends(form);
    listing::ListingGrid& grid = form.browserView->Grid();
    std::vector<int> taken;
    // Gives the first name that cannot be taken, or an empty text when all went well.
    const std::string bad = browser::TakeMarkedRows(grid, take, Records(form), taken);
    // After a refused name every row loses its mark, and since that test comes first, the taken
    // list is not read then. Otherwise rows with a value below 0 keep their mark, a cut row with
    // value 1 gets a blank as its mark, and the others are cleared.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (!bad.empty() || taken[row] >= 0)
            grid.SetCell(row, col::kClipboardMark,
                         cut && bad.empty() && taken[row] == 1 ? " " : "");
    if (!bad.empty())
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidPath) + " " + bad);
    ShowFileClipboard(form);
    RepaintList(form);
}

// The copy or move of paths into destination through the file operations; failures reported.
void RunShellOperation(TFormKivch& form, const std::vector<std::string>& paths,
                       const std::string& destination, int op, int kind) {
    if (paths.empty()) return;
    std::vector<FileOperationFailure> failures;
    // The operation takes the index of the last path and not their number, so 3 paths are passed
    // as 2. That is why an empty list has to return first.
    const int result =
        ShellFileOperationWithWindow(&form, *form.windows.FormDlg, Text(form, kTextExists), paths,
                                     int(paths.size()) - 1, destination, op, kind, &failures);
    // Only the result for failed items is reported here; any other outcome ends without a message.
    if (result != kShellItemsFailed) return;
    // Each item that failed, and the system's reason.
    std::string message = "Not copied or moved into " + VisibleName(destination) + ":";
    for (const FileOperationFailure& failure : failures)
        message += "\n" + VisibleName(failure.item) + ": " + failure.reason;
    // Without details for single items, the general text and the result number take their place.
    if (failures.empty())
        message += "\n" + Text(form, kTextNotCopied) + " " + std::to_string(result);
    form.windows.FormDlg->ShowWarningMessage(message);
}

// The marked rows as a queue with operation, as drops and drags make it.
browser::TClipContent MarkedQueue(TFormKivch& form, const std::string& operation) {
    // The queue is separate from the clipboard's records, so a drag does not disturb what the user
    // copied earlier.
    browser::TClipContent queue;
    const listing::ListingGrid& grid = form.browserView->Grid();
    const std::string filesystem = ClipboardWords(form).filesystem;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1")
            queue.push_back({operation, grid.Cell(row, col::kName), grid.Cell(row, col::kType),
                             grid.Cell(row, col::kPath), filesystem, "", ""});
    return queue;
}

std::string AskDestinationFolder(TFormKivch& form, int title) {
    FileDialogRequest request;
    request.title = Text(form, title);
    // Inside an archive the location is a file, so the dialog starts without a folder.
    request.folder = InFileBrowser(form) ? form.browserView->Location() : "";
    return AskFolder(&form, request);
}

// Also true for a list that holds only its header row, so the caller has to test that there are
// entries.
bool AllDotNamed(const listing::ArchivePathList& entries) {
    for (size_t row = 1; row < entries.RowCount(); ++row)
        if (!create::IsDotNamed(entries.Path(row))) return false;
    return true;
}

// "Move to..." inside the open archive: the marked entries go to another folder of it.
void MoveEntriesInArchive(TFormKivch& form) {
    if (!HasNamedListing(form) || NoSelection(form) != 0 || !OpenArchiveTakesChanges(form)) return;
    // The folder shown now is the suggested answer. It is normalised before the dialog for
    // display, and again afterwards because the user may have typed it in another form.
    std::string answer = form.browserView->IncludeFilter();
    browser::NormaliseArchiveFolder(answer);
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, context,
                         Text(form, kTextMoveTo), Text(form, kTextNameRules), "", answer, false))
        return;
    browser::NormaliseArchiveFolder(answer);
    // A folder the program makes inside the archive keeps the portable naming rules.
    const bool badName =
        !answer.empty() && (IsInvalidFileName(answer) != 0 || IsBadOrWildcardName(answer) != 0);
    // An empty answer means the top of the archive, so the naming rules are tested only for a
    // typed name. The folder must also pass the test that keeps it within the archive.
    if (badName || !browser::IsSafeArchiveFolder(answer)) {
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidPath) + " \"" + answer +
                                                 "\"");
        return;
    }
    // The slash makes the answer a prefix for the names: "docs" and "a.txt" give "docs/a.txt",
    // while an empty answer leaves "a.txt" at the top.
    if (!answer.empty()) answer += "/";
    const listing::ArchivePathList& all = form.state.listing.StringGridArchive;
    // In a TAR whose names all begin with "./" the folder typed as "z" is stored as "./z".
    if (all.RowCount() > 1 && !create::IsDotNamed(answer) && AllDotNamed(all))
        answer = "./" + answer;
    struct Entry {
        std::string path;
        std::string target;
        bool folder;
    };
    // The paths are copied out of the grid before any change, since events are handled between the
    // moves and the listing may not stay as it is.
    std::vector<Entry> entries;
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1")
            entries.push_back({grid.Cell(row, col::kPath), answer + std::string(grid.NamePart(row)),
                               grid.IsFolderRow(row)});
    // Taken from the whole archive and not from the rows shown, because the target folder is
    // usually not the one on display.
    const std::unordered_set<std::string> names = browser::ArchiveEntryNames(all);
    const bool conflict = std::any_of(entries.begin(), entries.end(),
                                      [&](const Entry& e) { return names.count(e.target) != 0; });
    // One question covers all conflicts, and any answer but yes ends the command before the
    // archive is touched.
    if (conflict &&
        form.windows.FormDlg->AskInfoYesNo(Text(form, kTextOverwriteInArchive)) != mrYes)
        return;
    const std::string archive = form.browserView->Location();
    // The moves inside a staged TAR are one change of its compressed archive.
    OpenArchiveChange change(form);
    if (!change.Begin()) return;
    // The moves go straight into a staged TAR's archive, together.
    ArchiveRenames renames(form, archive, change.WriteThrough(), entries.size());
    for (const Entry& entry : entries) {
        if (entry.path == entry.target) continue;
        // A folder is never deleted to make room for another entry.
        const bool replace =
            names.count(entry.target) != 0 && !browser::IsArchiveFolder(all, entry.target);
        renames.Rename({entry.path, entry.target, replace});
        // Keeps the window alive between the moves. The program may be closed in this call, so the
        // flag is tested before the next entry.
        QApplication::processEvents();
        if (!form.state.flags.MainWindowActive) break;
    }
    // The renames are completed before the change that encloses them. When the window is closing
    // they are not finished, while the change is ended either way.
    if (form.state.flags.MainWindowActive) renames.Finish();
    change.Finish();
    if (!form.state.flags.MainWindowActive) return;
    Verbs(form).RelistCurrentArchive();
}

// Works through the clipboard: the marked rows become records, the browser goes to the target
// folder and pastes there. The clipboard's content is thus replaced or, in append mode, extended
// and pasted as a whole.
void CopyOrMoveTo(TFormKivch& form, const std::string& given, bool move) {
    if (!HasNamedListing(form)) return;
    if (move)
        CutToFileClipboard(form);
    else
        CopyToFileClipboard(form);
    if (Records(form).empty()) return;
    std::string folder = given;
    if (folder.empty()) folder = AskDestinationFolder(form, move ? kTextMoveTo : 873);
    // Cancelling the dialog leaves the records in the clipboard, so they can still be pasted
    // elsewhere.
    if (folder.empty()) return;
    AddTrailingBackslash(folder);
    // Browsing has to come before the paste, which takes the browser's location as its
    // destination.
    form.browserView->BrowsePath(folder);
    Verbs(form).AddToSessionHistory();
    PasteFromFileClipboard(form);
}

void RemoveCurrentRecord(TFormKivch& form) {
    QTableView* view = GridView(form);
    if (view == nullptr || Records(form).empty()) return;
    const int current = view->currentIndex().row();
    // The view gives -1 when no row is current, which is tested before the cast to an unsigned
    // type.
    if (current < 0 || size_t(current) >= Records(form).size()) return;
    // The path is copied because the record is erased below, while the listing is searched for the
    // same path to remove its mark and selection.
    const std::string path = Records(form)[size_t(current)].fullPath;
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kPath) == path) {
            grid.SetCell(row, col::kClipboardMark, "");
            grid.SetCell(row, col::kSelection, "0");
        }
    Records(form).erase(Records(form).begin() + current);
    ShowFileClipboard(form);
    RepaintList(form);
}

// Esc in the clipboard grid empties the clipboard.
class ClipboardGridKeys : public QObject {
public:
    ClipboardGridKeys(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ClearFileClipboard(form_);
            // The key is reported as handled, so the Esc does not reach the grid as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormKivch& form_;
};

void MakeClipboardGrid(TFormKivch& form) {
    // Makes a second call harmless: the grid is created and its signals are connected only once.
    if (GridView(form) != nullptr) return;
    auto* view = new QTableView(form.PanelBack);
    view->setObjectName(kGridName);
    view->hide();
    view->setModel(new ClipboardGridModel(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->installEventFilter(new ClipboardGridKeys(form));
    // GridView finds the grid through this table; without the entry the clipboard would work but
    // not be shown.
    form.designed.byName.insert(view->objectName(), view);
    QObject::connect(view, &QTableView::doubleClicked, &form, [&form](const QModelIndex& index) {
        const size_t row = size_t(index.row());
        if (row < Records(form).size())
            ShellOpen(Records(form)[row].fullPath, MainShellContext(form), *form.windows.FormDlg);
    });
}

} // namespace

// Read from the language texts at each call. These words are the values stored in the records, so
// whatever compares operations has to take them from here.
browser::ClipWords ClipboardWords(TFormKivch& form) {
    browser::ClipWords words;
    words.copy = Text(form, kTextCopy);
    words.cut = Text(form, kTextCut);
    words.extract = Text(form, kTextExtract);
    words.filesystem = Text(form, kTextFilesystem);
    return words;
}

void CopyToFileClipboard(TFormKivch& form) {
    TakeMarked(form, false);
}

void CutToFileClipboard(TFormKivch& form) {
    TakeMarked(form, true);
}

void PasteFromFileClipboard(TFormKivch& form) {
    if (!InFileBrowser(form) || form.browserView->IsComputerView()) return;
    browser::TClipContent& records = Records(form);
    int result = 0;
    if (!records.empty() && !records.front().fullPath.empty()) {
        form.state.browserView.PasteDestination = form.browserView->Location();
        // A copy is passed on because events are handled during the paste, and clearing the
        // clipboard or removing a record then would change the list being worked through.
        const browser::TClipContent queue = records;
        result = ExecuteClipRecords(form, queue, form.state.browserView.PasteDestination);
    }
    // Records are dropped after a cut, whose sources have moved, and in append mode, where they
    // would otherwise join the next take. A plain copy stays and can be pasted again. A refused
    // paste gives -1 and keeps everything.
    if (!PasteRunning(form) && !records.empty() && result == 0 &&
        (records.front().operation == ClipboardWords(form).cut || ClipboardAppends(form))) {
        records.clear();
        ShowFileClipboard(form);
        form.browserView->UpdateStatusLabels();
    }
}

void PasteIntoOpenArchive(TFormKivch& form) {
    PrepareUpdateOpenArchive(form, true);
    // An archive that cannot be updated was refused there, and the page stayed.
    if (form.state.pages.CurrentPage != "archive") return;
    QWidget* list = form.archive->StringGridAdd;
    list->setCursor(Qt::WaitCursor);
    ResetJobListMarks(form.state.jobLists.add);
    const std::string extract = ClipboardWords(form).extract;
    std::vector<std::string> paths;
    // Records for extraction are left out, since their paths name entries of an archive and not
    // files that could be added.
    for (const browser::ClipContent& record : Records(form))
        if (record.operation != extract && !record.fullPath.empty())
            paths.push_back(record.fullPath);
    AddPathsToAddList(form, paths);
    list->unsetCursor();
}

int ExecuteClipRecords(TFormKivch& form, const browser::TClipContent& records,
                       const std::string& destination) {
    const browser::ClipWords words = ClipboardWords(form);
    // A move is refused with -1 while another paste runs, since it could take files away that the
    // other still reads.
    if (PasteRunning(form) && !records.empty() && records.front().operation == words.cut) return -1;
    form.browserView->BeginBusy();
    PasteRunning(form) = true;
    // Keeps the list tools from starting during the paste. The former value is put back at the
    // end, so a flag that was already set is not cleared.
    const bool wasRunning = std::exchange(form.state.ListToolRunning, true);
    if (form.isVisible()) QApplication::processEvents();

    const std::vector<browser::ExtractionRun> runs = browser::ExtractionRunsOf(records, words);
    // The window steps aside while the extractions run; their task window shows the progress.
    const bool hidden = !runs.empty() && form.isVisible();
    if (hidden) form.hide();
    for (const browser::ExtractionRun& run : runs) {
        // Only the content of the run's folder may reach the destination: a folder that could
        // lead out of the work folder stops this run before anything is extracted.
        std::string subPath;
        if (!extract::NormalizeTwoStepSubPath(run.twoStepSubPath, subPath)) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidPath) + " " +
                                                     run.twoStepSubPath);
            // Only this run is skipped; the other extractions, the copies and the moves still
            // follow.
            continue;
        }
        ExtractArchiveDirect(form, run.archive, destination, "extract", run.items,
                             run.twoStepSubPath);
        // Set back after each run because the key decides whether the window counts as being in an
        // archive, and the code below asks for that.
        form.state.BackendKey = "FILEBROWSER";
    }
    // The window is not shown again when the program was closed during the extractions.
    if (hidden && form.state.flags.MainWindowActive) form.show();

    const std::vector<std::string> copies = browser::PathsOfOperation(records, words.copy);
    if (!copies.empty()) {
        // Copies into their own folder take new names instead of asking.
        const int kind = browser::FolderPartOf(copies.front()) == destination ? 1 : 0;
        // The kind is chosen once for the whole list, from the folder of the first path.
        RunShellOperation(form, copies, destination, kShellCopy, kind);
    }
    // Moves come last, so a path queued for both copying and moving is still in its place when it
    // is copied.
    RunShellOperation(form, browser::PathsOfOperation(records, words.cut), destination, kShellMove,
                      0);

    PasteRunning(form) = false;
    form.state.ListToolRunning = wasRunning;
    form.browserView->EndBusy();
    // The user may have gone elsewhere during the paste; only a listing that still shows the
    // destination needs reloading.
    if (form.state.flags.MainWindowActive && InFileBrowser(form) &&
        !form.browserView->IsComputerView() && form.browserView->Location() == destination)
        form.browserView->ReloadLocation();
    // Means that the queue was worked through, not that every item succeeded: failures were
    // already reported on the way.
    return 0;
}

void PasteMarkedItemsTo(TFormKivch& form, const std::string& operation,
                        const std::string& destination) {
    if (PasteRunning(form)) {
        form.windows.FormDlg->ShowInfoMessage(Text(form, kTextPleaseWait));
        return;
    }
    const browser::TClipContent queue = MarkedQueue(form, operation);
    // An empty destination falls back on the one used last.
    if (!destination.empty()) form.state.browserView.PasteDestination = destination;
    if (!queue.empty() && !queue.front().fullPath.empty())
        ExecuteClipRecords(form, queue, form.state.browserView.PasteDestination);
}

void PasteDroppedFiles(TFormKivch& form, const std::string& operation) {
    if (PasteRunning(form)) {
        form.windows.FormDlg->ShowInfoMessage(Text(form, kTextPleaseWait));
        return;
    }
    browser::TClipContent queue;
    const std::string filesystem = ClipboardWords(form).filesystem;
    for (const std::string& dropped : form.state.dragDrop.DroppedNames) {
        std::string path = dropped;
        // The closing slash is removed before the name is taken: "/data/photos/" gives "photos"
        // and not an empty name. A single "/" is kept.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::string name = NameAfterDelimiter(path);
        const size_t dot = name.rfind('.');
        // A folder gets the folder word as its type even with a dot in its name. For a file the
        // part from the last dot counts, so "a.tar.gz" gives ".gz" and a name without a dot gives
        // nothing.
        const std::string type = DirExistsLoose(dropped)    ? Text(form, kTextFolderText)
                                 : dot == std::string::npos ? std::string()
                                                            : name.substr(dot);
        queue.push_back({operation, name, type, dropped, filesystem, "", ""});
    }
    // Dropped files go to the output folder of the extraction page. Without a usable path there
    // the drop ends here.
    const std::optional<std::string> destination =
        UsablePathOf(form.windows, form.extract->EditOutExtract);
    if (!destination) return;
    form.state.browserView.PasteDestination = *destination;
    if (!queue.empty() && !queue.front().fullPath.empty())
        ExecuteClipRecords(form, queue, form.state.browserView.PasteDestination);
}

void CopyItemsTo(TFormKivch& form, const std::string& folder) {
    CopyOrMoveTo(form, folder, false);
}

void MoveItemsTo(TFormKivch& form, const std::string& folder) {
    // The folder argument counts only in a folder listing; inside an archive the dialog asks for
    // the target. With other archive backends nothing happens.
    if (InFileBrowser(form))
        CopyOrMoveTo(form, folder, true);
    else if (InArchive(form))
        MoveEntriesInArchive(form);
}

void ClearFileClipboard(TFormKivch& form) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        grid.SetCell(row, col::kSelection, "0");
        grid.SetCell(row, col::kClipboardMark, "");
    }
    // The selection is reset along with the marks and falls back on the first item. The test
    // leaves out a grid that holds only its header.
    if (grid.RowCount() > 1) grid.SetCell(1, col::kSelection, "1");
    Records(form).clear();
    ShowFileClipboard(form);
    RepaintList(form);
}

void ShowFileClipboard(TFormKivch& form) {
    QTableView* view = GridView(form);
    auto* model = view ? dynamic_cast<ClipboardGridModel*>(view->model()) : nullptr;
    if (model == nullptr) return;
    StringGrid& grid = model->Grid();
    // The titles are in column order and must stay seven, as the loop below reads seven cells from
    // each row.
    const std::vector<std::string> header = {Text(form, 738),  Text(form, 1062), Text(form, 1247),
                                             Text(form, 1119), Text(form, 298),  Text(form, 1193),
                                             Text(form, 805)};
    const auto rows = browser::ClipboardGridRows(Records(form), header);
    grid.SetRowCount(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < 7; ++column)
            grid.Cell(column, row) = rows[row][column];
    // The model is told after all cells are written, so the view never draws a half-filled table.
    model->GridChanged();
    view->resizeColumnsToContents();
}

void ConnectClipboardCommands(TFormKivch& form) {
    // Made first, because the commands below refresh this grid whenever the records change.
    MakeClipboardGrid(form);
    OnAction(form, "po_copy", [&form] { CopyToFileClipboard(form); });
    for (const char* item : {"po_cut", "pmcut"})
        OnAction(form, item, [&form] { CutToFileClipboard(form); });
    OnAction(form, "po_paste", [&form] { PasteFromFileClipboard(form); });
    // The empty folder makes the command ask for the destination.
    for (const char* item : {"po_copyto", "pmcpyto"})
        OnAction(form, item, [&form] { CopyItemsTo(form, ""); });
    for (const char* item : {"po_moveto", "pmmvto"})
        OnAction(form, item, [&form] { MoveItemsTo(form, ""); });
    OnAction(form, "pclip_clearclip", [&form] { ClearFileClipboard(form); });
    OnAction(form, "pclip_removeitem", [&form] { RemoveCurrentRecord(form); });
    // The clicked signal comes only from the user's own click and not from setting the box in
    // code, so loading the settings does not empty the clipboard. Leaving append mode does, since
    // the gathered records belong to that mode.
    if (auto* box = form.designed.Get<QCheckBox>("CheckBoxClip"))
        QObject::connect(box, &QCheckBox::clicked, &form, [&form](bool ticked) {
            form.state.settings.ClipboardMode = ticked ? 1 : 0;
            if (!ticked) ClearFileClipboard(form);
        });
}
