/*
 * Runs two kinds of work on the browser's listing: tools that read the files and write results
 * into the grid, and commands that hand quoted paths to the engine. A list tool passes
 * ListToolStart, holds a ListToolRun for its length, collects its rows and gives the tools
 * functions callbacks that write cells and pump events. The pump lets the user act during a run,
 * so location and listing generation are compared after each pump and a change ends the run. The
 * engine commands build one command line from guarded paths and start nothing when a path is
 * refused.
 */
#include "app/filetools/ChecksumCommands.h"

#include "app/browser/OpenItems.h"
#include "app/browser/ViewCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/jobpages/JobListEngineInput.h"
#include "browser/BrowserListModel.h"
#include "listing/ListingSort.h"
#include "listing/SortKeys.h"
#include "tools/EngineChecksums.h"
#include "tools/ListFileTools.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <functional>
#include <unistd.h>

namespace {

namespace col = listing::column;

// Results reach the list and the caption at most this often.
constexpr qint64 kRepaintIntervalMs = 100;

// Row 0 of the grid is the header, so a listing with items needs at least two rows. A first row
// with an empty name counts as no items.
bool ListingHasItems(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    return grid.RowCount() >= 2 && !grid.Cell(1, col::kName).empty();
}

// The caption of the list's checksum column ("CRC32", "Checksum/hash"...).
std::string ChecksumColumnCaption(TFormKivch& form) {
    // The model has no section for grid column 0, so its header sections are numbered one below
    // the grid's columns.
    const QVariant caption =
        form.browserView->Model().headerData(col::kHash - 1, Qt::Horizontal, Qt::DisplayRole);
    return caption.toString().toStdString();
}

// What every list tool checks first; resolves "neutral" when asked to and gives the total of the
// progress caption. False when there is nothing to do.
bool ListToolStart(TFormKivch& form, std::string& scope, bool resolveNeutral, size_t& total) {
    // A run handles window events while it works, so a second click on a tool can arrive in the
    // middle of it. This test turns that click away before it touches the grid.
    if (form.state.ListToolRunning) return false;
    const listing::ListingGrid& grid = form.browserView->Grid();
    // Besides an empty listing, a missing current row and the computer view leave nothing to read.
    if (!ListingHasItems(form) || ListingCurrentRow(form) == 0 ||
        form.browserView->IsComputerView())
        return false;
    // NoSelection gives 0 when something is selected, so "neutral" becomes "selected" exactly
    // then.
    if (resolveNeutral && scope == "neutral")
        scope = NoSelection(form) == 0 ? "selected" : "displayed";
    if (scope == "selected") {
        // The selected count serves as the total of the progress caption. A result other than 0
        // from the summary ends the tool before anything has changed.
        int count = 0;
        std::string names;
        if (GetSelectionSummary(form, count, names) != 0) return false;
        total = size_t(count);
    }
    if (form.state.settings.BrowserViewStyle != 0) {
        // The details view shows the columns written; switching to it loses the selection.
        SetViewPreset(form, 1, form.state.settings.BrowserIconSize);
        // The total counted above belongs to the lost selection. With the scope changed here, the
        // block below replaces it with the row count, so 3 selected items among 20 become a run
        // over the whole listing.
        if (scope == "selected") scope = "displayed";
    }
    // Whatever is not "selected" by now is treated as "displayed", also a "neutral" that the
    // caller did not want resolved. The total is the grid's row count with its header row, so 20
    // items give 21.
    if (scope != "selected") {
        scope = "displayed";
        total = grid.RowCount();
    }
    return form.isVisible();
}

// One run of a list tool: the busy state and the saved caption for its length, the repaint of
// the rows written, and the test that ends it when the user goes elsewhere.
class ListToolRun {
public:
    // Location and listing generation are remembered here and compared by StillHere. The object
    // must therefore be made before the first row number is collected, and after ListToolStart,
    // which may still change the view.
    explicit ListToolRun(TFormKivch& form)
        : form_(form), caption_(form.windowTitle()), location_(form.browserView->Location()),
          generation_(form.state.browserView.ListingGeneration) {
        form.state.ListToolRunning = true;
        // Clears a stop request left from earlier work; with it still set, the first Pump would
        // end the new run at once.
        form.state.browserView.CancelScan = false;
        form.browserView->BeginBusy();
        sinceRepaint_.start();
    }
    // Since this is done on leaving the scope, an early return in a tool also gives back the
    // caption, the busy state and the permission to start another tool. The last rows are flushed
    // first, because up to 100 ms of results may not be on screen yet.
    ~ListToolRun() {
        Flush();
        form_.browserView->EndBusy();
        form_.setWindowTitle(caption_);
        form_.state.ListToolRunning = false;
    }
    ListToolRun(const ListToolRun&) = delete;
    ListToolRun& operator=(const ListToolRun&) = delete;

    const QString& SavedCaption() const { return caption_; }

    // Still at the place the run began, with the same listing, and not stopped or closing.
    bool StillHere() const {
        // The generation is compared as well as the location because the same folder can be listed
        // anew. Row numbers collected before that would then point at other files.
        return form_.state.flags.MainWindowActive && !form_.state.browserView.CancelScan &&
               form_.state.browserView.ListingGeneration == generation_ &&
               form_.browserView->Location() == location_;
    }

    // Widens one range instead of keeping a list of rows: after rows 3 and 9 the range is 3 to 9,
    // and the rows between are repainted with them.
    void RowWritten(size_t row) {
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
    }

    // Lets the window handle its events; every 100 ms shows the rows written and the progress.
    bool Pump(const std::function<std::string()>& progress) {
        // Handles events for at most 20 ms, so the reading is not held up for long. The user's
        // clicks take effect inside this call, which is why the place is tested right after it and
        // before the grid is used again.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!StillHere()) {
            // Stays set for the rest of the run, so the final Flush does nothing even if the user
            // has come back to the same place by then.
            stopped_ = true;
            return false;
        }
        // The progress text is built only when it is shown, so a list of many small files does not
        // pay for a caption per file.
        if (sinceRepaint_.elapsed() >= kRepaintIntervalMs) {
            Flush();
            form_.setWindowTitle(QString::fromStdString(progress()));
            sinceRepaint_.restart();
        }
        return true;
    }

    // Tells the model about the range written since the last call and then empties it. Item rows
    // begin at 1, so a last row of 0 means that nothing was written.
    void Flush() {
        if (lastRow_ == 0 || stopped_ || !StillHere()) return;
        form_.browserView->Model().RowsChanged(firstRow_, lastRow_);
        firstRow_ = SIZE_MAX;
        lastRow_ = 0;
    }

private:
    TFormKivch& form_;
    QString caption_;
    std::string location_;
    // Number of the listing the run's row numbers belong to.
    uint32_t generation_;
    QElapsedTimer sinceRepaint_;
    // SIZE_MAX with a last row of 0 is the empty range: the first row written replaces both ends
    // through min and max.
    size_t firstRow_ = SIZE_MAX;
    size_t lastRow_ = 0;
    bool stopped_ = false;
};

// The files a tool reads: item rows that are no folder and, with "selected", are marked. Rows
// left out by the selection lose their digest cell.
void GatherFiles(TFormKivch& form, const std::string& scope, ListToolRun& run,
                 std::vector<tools::FileItem>& items, std::vector<size_t>& rows) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.IsFolderRow(row)) continue;
        if (scope == "selected" && grid.Cell(row, col::kSelection) != "1") {
            // Without this, a digest from an earlier run would stay beside the new ones and look
            // like a result of this run.
            grid.SetCell(row, col::kHash, "");
            run.RowWritten(row);
            continue;
        }
        // A size cell that does not read as a number is taken as 0, and the file is still passed
        // on to be read.
        const auto size = listing::DecimalValue(grid.Cell(row, col::kSize));
        // Items and rows grow together, so items[i] always belongs to grid row rows[i]. The result
        // callbacks find their row through this index, and skipping a file in only one of the two
        // would shift every later result.
        items.push_back({std::string(grid.Path(row)), size.value_or(0)});
        rows.push_back(row);
    }
}

// "n/T" of the progress caption: the row number over the row count, or the count done over the
// selected count.
std::string ProgressCount(const std::string& scope, size_t row, size_t done, size_t total) {
    // With a selection the file being worked on is counted: 4 done of 5 gives "5/5", and the
    // minimum keeps it at "5/5" when all 5 are done. For a whole listing, row 12 of 40 gives
    // "12/40".
    const size_t n = scope == "selected" ? std::min(done + 1, total) : row;
    return std::to_string(n) + "/" + std::to_string(total);
}

// Empty for row 0, which the callers use when there is no file, and for a row past the end of the
// grid.
std::string RowName(TFormKivch& form, size_t row) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    return row >= 1 && row < grid.RowCount() ? grid.Cell(row, col::kName) : std::string();
}

// Both finders share this path: quick chooses the comparison and the texts, while collecting,
// marking and the final message are the same.
void RunDuplicateFinder(TFormKivch& form, const std::string& requested, bool quick) {
    std::string scope = requested;
    size_t total = 0;
    if (!ListToolStart(form, scope, true, total)) return;
    listing::ListingGrid& grid = form.browserView->Grid();
    const int algorithm = tools::ValidChecksumAlgorithm(form.state.settings.BrowserHashAlgorithm);
    const std::string column = ChecksumColumnCaption(form);
    // Declared outside the block because the message needs the count after the run has ended.
    size_t count = 0;
    {
        // The run lives in its own block so that the busy state and the caption are restored
        // before the message box opens.
        ListToolRun run(form);
        std::vector<tools::FileItem> items;
        std::vector<size_t> rows;
        GatherFiles(form, scope, run, items, rows);
        const std::string head =
            quick ? Text(form, 319) + ", (" : Text(form, 571) + ", " + column + " (";
        const tools::RunPump pump = [&](size_t done) {
            return run.Pump([&] {
                // When the last file is finished, done equals the number of files; with 3 files,
                // done 3 is held to index 2. With no files the row is 0 and the name empty.
                const size_t row = rows.empty() ? 0 : rows[std::min(done, rows.size() - 1)];
                return head + ProgressCount(scope, row, done, total) + ") " + RowName(form, row) +
                       "...";
            });
        };
        const tools::DuplicateResult result =
            quick ? tools::FindQuickDuplicates(items, 0, pump)
                  : tools::FindFullDuplicates(items, algorithm, 0, pump);
        // A stopped run may have another listing in the grid by now, so no marks are written and
        // no count is told.
        if (result.stopped) return;
        const std::string saved = run.SavedCaption().toStdString();
        form.setWindowTitle(
            QString::fromStdString(quick ? Text(form, 319) + " " + saved + "..."
                                         : Text(form, 571) + ", " + column + " " + saved + "..."));

        // Every row without a twin loses its digest cell; all members of a group but the last
        // get "D".
        std::vector<int64_t> group(grid.RowCount(), -1);
        // Keys and groups are spread from file order to grid rows. A row that was not read, such
        // as a folder, keeps group -1 and an empty key, so it loses its digest cell below.
        std::vector<std::string> keys(grid.RowCount());
        for (size_t i = 0; i < rows.size(); ++i) {
            group[rows[i]] = result.group[i];
            keys[rows[i]] = result.keys[i];
        }
        const tools::DuplicateMarks marks = tools::MarkDuplicateGroups(group);
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            grid.SetCell(row, col::kHash, keys[row]);
            if (marks.marked[row]) {
                // The cell and its key cell are written together, so that sorting by the marks
                // agrees with what is displayed.
                grid.SetCell(row, col::kPacked, "D");
                grid.SetCell(row, col::kPackedKey, "D");
            } else if (grid.Cell(row, col::kPacked) == "D") {
                // Only a "D" of an earlier search is taken away. Other content of the cell, such
                // as the "E" that the folder analysis writes, stays.
                grid.SetCell(row, col::kPacked, "");
                grid.SetCell(row, col::kPackedKey, "");
            }
        }
        // Reporting the first and the last item row is enough, since RowWritten keeps a range:
        // together they cover the whole listing.
        run.RowWritten(1);
        run.RowWritten(grid.RowCount() - 1);
        count = marks.count;
    }
    // The count begins the message, and the second text follows only when something was marked.
    std::string message = std::to_string(count) + " " + Text(form, quick ? 317 : 570);
    if (count > 0) message += "; " + Text(form, 567);
    form.windows.FormDlg->ShowInfoMessage(message);
}

// The engine's checks and comparisons.

tools::ChecksumChoices Choices(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    // The values are given by position, so their order must follow the fields of ChecksumChoices.
    return {settings.ChecksumOptions[1], settings.ChecksumOptions[2],
            settings.PreferredHashAlgorithms};
}

// The guard comes before the quoting, so that whatever it makes of the path ends up inside one
// quoted argument.
std::string QuotedForEngine(DeletionContext& context, const std::string& path) {
    return QuoteForCommandLine(GuardFileName(path, context.desktopKind));
}

// The files argument is a finished piece of the command line as AppendEnginePath builds it, not a
// plain path. A raw path given here would reach the engine unquoted.
void StartCheck(TFormKivch& form, DeletionContext& context, const std::string& files,
                const std::string& action) {
    // Waited for: what the engine could not do (no application for its report) is told here.
    RunEngineCommand(
        context, tools::BuildChecksumCommand(EngineCommand(context), files, action, Choices(form)),
        true);
}

// The second file of a comparison, from the open dialog; empty when cancelled.
std::string AskSecondFile(TFormKivch& form) {
    FileDialogRequest request;
    request.title = Text(form, 1092); // the open dialog of archives
    // Inside an archive the location is the archive file and not a folder, so the dialog gets no
    // starting folder.
    request.folder = InFileBrowser(form) ? form.browserView->Location() : std::string();
    return AskFileToOpen(&form, request);
}

// The second path comes fresh from a dialog and is tested here; when it is refused, the comparison
// is not started.
void StartCompare(DeletionContext& context, const std::string& first, const std::string& second) {
    std::string quotedSecond;
    if (!AppendEnginePath(context, second, quotedSecond)) return;
    // AppendEnginePath leaves one character after the path for the next one in a list. The second
    // file is a single argument, so that character is taken off.
    quotedSecond.pop_back();
    RunEngineCommand(context,
                     tools::BuildCompareCommand(EngineCommand(context),
                                                QuotedForEngine(context, first), quotedSecond),
                     true, EngineFailureWords::ErrorsOnly);
}

// Archives of these backends are always checked as the whole file.
bool WholeArchiveOnly(const std::string& backend) {
    return backend == "UNKIV" || backend == "UNPAQ" || backend == "UNLPAQ" || backend == "UNACE";
}

// The location passes the name test; text 683 otherwise.
bool LocationIsUsable(TFormKivch& form, DeletionContext& context) {
    const std::string location = form.browserView->Location();
    // IsUncarriableName gives 0 for a name that can be passed on; any other result leads to the
    // warning.
    if (IsUncarriableName(location) == 0) return true;
    context.dialogs.ShowWarningMessage(Text(form, 683) + " " + VisibleName(location));
    return false;
}

const JobList& CurrentJobList(TFormKivch& form) {
    // The archive page and its panel may not exist yet, so both pointers are tested before the
    // visibility. While that panel is hidden the extraction list is the one meant.
    const bool archivePage =
        form.archive && form.archive->PanelArchive && form.archive->PanelArchive->isVisible();
    return archivePage ? form.state.jobLists.add : form.state.jobLists.extract;
}

} // namespace

// --- the browser's own tools

void ComputeListChecksums(TFormKivch& form, const std::string& requested) {
    std::string scope = requested;
    size_t total = 0;
    if (!ListToolStart(form, scope, true, total)) return;
    listing::ListingGrid& grid = form.browserView->Grid();
    const int algorithm = tools::ValidChecksumAlgorithm(form.state.settings.BrowserHashAlgorithm);
    const std::string column = ChecksumColumnCaption(form);
    // Unlike in the duplicate finder, the run lasts to the end of the function, since no message
    // follows. Its destructor shows the last rows and restores the caption.
    ListToolRun run(form);
    std::vector<tools::FileItem> items;
    std::vector<size_t> rows;
    GatherFiles(form, scope, run, items, rows);
    // The caption names the row written last. Starting with the first file gives the first caption
    // a name, and 0 stands for a list without files.
    size_t lastRow = rows.empty() ? 0 : rows.front();
    tools::HashListFiles(
        items, algorithm, 0,
        [&](size_t i, tools::ReadOutcome outcome, const tools::ColumnDigest& digest) {
            const size_t row = rows[i];
            const bool done = outcome == tools::ReadOutcome::Done;
            // A file that was not read to its end gets an empty cell, so an old digest cannot pass
            // for its current one.
            grid.SetCell(row, col::kHash, done ? digest.text : std::string());
            if (done && !digest.eMule.empty())
                grid.SetCell(row, col::kAccessed,
                             grid.Cell(row, col::kAccessed) + " / eMule: " + digest.eMule);
            run.RowWritten(row);
            lastRow = row;
        },
        [&](size_t done) {
            return run.Pump([&] {
                return column + " (" + ProgressCount(scope, lastRow, done, total) + ") " +
                       RowName(form, lastRow) + "...";
            });
        });
}

void FindDuplicates(TFormKivch& form, const std::string& scope) {
    // Any value but 1 selects the full finder, which compares with the checksum algorithm set for
    // the browser.
    if (form.state.settings.QuickDeduplication == 1)
        CrcListedFiles(form, scope);
    else
        HashListedFiles(form, scope);
}

void HashListedFiles(TFormKivch& form, const std::string& scope) {
    RunDuplicateFinder(form, scope, false);
}

void CrcListedFiles(TFormKivch& form, const std::string& scope) {
    RunDuplicateFinder(form, scope, true);
}

void AnalyzeFolders(TFormKivch& form, const std::string& requested) {
    std::string scope = requested;
    size_t total = 0;
    // "neutral" is refused outright: the caller has to decide between "displayed" and "selected".
    // ListToolStart can still turn "selected" into "displayed" when it has to switch the view.
    if (scope == "neutral" || !ListToolStart(form, scope, false, total)) return;
    listing::ListingGrid& grid = form.browserView->Grid();
    const int unit = form.state.settings.SizeUnitMode;
    {
        // The block ends the run before the sorting below. The row numbers collected here and the
        // range waiting for repaint are valid only while the rows keep their places.
        ListToolRun run(form);
        std::vector<std::string> folders;
        std::vector<size_t> rows;
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            if (!grid.IsFolderRow(row)) continue;
            if (scope == "selected" && grid.Cell(row, col::kSelection) != "1") {
                grid.SetCell(row, col::kHash, "");
                run.RowWritten(row);
                continue;
            }
            std::string path(grid.Path(row));
            // The path is passed on with a closing slash: "/data/photos" becomes "/data/photos/",
            // and one that already ends in a slash is kept.
            if (path.empty() || path.back() != '/') path += '/';
            folders.push_back(path);
            rows.push_back(row);
        }
        FolderScanSettings settings{form.state.settings.ShowHiddenItems};
        size_t lastRow = rows.empty() ? 0 : rows.front();
        const bool finished = tools::AnalyzeFolderList(
            settings, folders, 0,
            [&](size_t i, const tools::FolderTotals& totals) {
                const size_t row = rows[i];
                const std::string size = FormatByteSize(std::to_string(totals.bytes), unit);
                grid.SetCell(row, col::kSize, size);
                // The visible size is rounded text with a unit, which does not sort by amount. The
                // key is therefore made from the plain byte count.
                grid.SetCell(row, col::kSizeKey,
                             listing::NumericSortKey(std::to_string(totals.bytes)));
                // The folder count includes the analysed folder itself, so one is taken off:
                // totals of 3 folders and 10 items are shown as 2 folders and 10 items.
                grid.SetCell(row, col::kHash,
                             std::to_string(totals.folders - 1) + " " + Text(form, 897) + " " +
                                 std::to_string(totals.items) + " " + Text(form, 961) + " " + size);
                // A sum of 1 is the folder itself and nothing in it, so the row is marked "E" as
                // empty.
                if (totals.folders + totals.items == 1) {
                    grid.SetCell(row, col::kPacked, "E");
                    grid.SetCell(row, col::kPackedKey, "E");
                }
                run.RowWritten(row);
                lastRow = row;
            },
            [&](size_t done) {
                return run.Pump([&] {
                    return Text(form, 307) + ", (" + ProgressCount(scope, lastRow, done, total) +
                           ") " + RowName(form, lastRow) + "...";
                });
            });
        // After a stop the grid may hold another listing, which must be neither sorted here nor
        // lose its periodic refresh.
        if (!finished) return;
    }
    // The sizes were filled in after the listing had been sorted, so a list ordered by size has to
    // be sorted again. With another sort column the order has not changed.
    if (form.state.settings.BrowserSortColumn == col::kSizeKey) {
        listing::SortListByColumn(grid, col::kSizeKey, form.state.listingState, false);
        form.browserView->ShowListing();
    }
    // The periodic re-listing would put the plain folder rows back.
    if (auto* timer = form.findChild<QObject*>("TimerBrowser"))
        QMetaObject::invokeMethod(timer, "stop");
}

// --- the engine's checks and comparisons

void RunHashToolOnTaskList(TFormKivch& form, const std::string& action) {
    const JobList& list = CurrentJobList(form);
    // Row 0 is the header of the job list, so it stands for no current row.
    if (list.currentRow == 0) return;
    DeletionContext context = MakeDeletionContext(form);
    const std::string files = MarkedRowsForEngine(form, context, list);
    if (files.empty()) return;
    StartCheck(form, context, files, action);
}

void RunChecksumCommand(TFormKivch& form, const std::string& action, const std::string& target) {
    DeletionContext context = MakeDeletionContext(form);
    if (!LocationIsUsable(form, context)) return;
    std::string files;
    // "*" is replaced by the browser's location before the path is tested, so folder, archive and
    // single file take the same way into the command.
    if (!AppendEnginePath(context, target == "*" ? form.browserView->Location() : target, files))
        return;
    StartCheck(form, context, files, action);
}

void SaveChecksumOfArchiveItem(TFormKivch& form, const std::string& action,
                               const std::string& copy) {
    // The copy is the file to be read, while the check file goes to the folder worked out below;
    // the two are tested and quoted separately.
    DeletionContext context = MakeDeletionContext(form);
    std::string files;
    if (!AppendEnginePath(context, copy, files)) return;
    std::string folder = form.browserView->HereFolder();
    // Making a new file in a folder takes write and search permission, so both are asked for. When
    // one is missing, the dialog opens at that folder, and cancelling it ends the command.
    if (folder.empty() || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        FileDialogRequest request;
        request.title = DesignedDialogTitle(form, "SelectDirectoryDialog1");
        request.folder = folder;
        folder = AskFolder(&form, request);
        if (folder.empty()) return;
    }
    std::string quotedFolder;
    if (!AppendEnginePath(context, folder, quotedFolder)) return;
    // The folder is one argument of its own, so the character that AppendEnginePath leaves for a
    // following path is removed.
    quotedFolder.pop_back();
    RunEngineCommand(context,
                     tools::BuildChecksumCommand(EngineCommand(context), files, action,
                                                 Choices(form), quotedFolder),
                     true);
}

void RunEngineOnSelection(TFormKivch& form, const EngineStart& start, const char* extractKind,
                          int extractIndex) {
    DeletionContext context = MakeDeletionContext(form);
    std::string files;
    if (!InFileBrowser(form)) {
        // NoSelection is not 0 when nothing is selected. In that case, and for the whole-archive
        // backends even with a selection, the archive file itself is what the engine gets.
        if (WholeArchiveOnly(form.state.BackendKey) || NoSelection(form) != 0) {
            if (!LocationIsUsable(form, context) ||
                !AppendEnginePath(context, form.browserView->Location(), files))
                return;
            start(context, files);
        } else if (extractIndex >= 0) {
            // The entries are not files on the disk yet, so start is not called here. The
            // extraction carries the kind and the index, which name the run that follows it.
            ExtractSelectionAndRun(form, "preview", extractKind, extractIndex);
        }
        return;
    }
    // In a folder there is nothing to fall back on: without a selection the command does nothing,
    // whereas inside an archive it takes the archive file.
    if (NoSelection(form) != 0) return;
    const listing::ListingGrid& grid = form.browserView->Grid();
    // The quoted paths gather in one string. A single refused path ends the command, so the engine
    // is never started on only part of the selection.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1" &&
            !AppendEnginePath(context, std::string(grid.Path(row)), files))
            return;
    start(context, files);
}

void RunHashToolOnSelection(TFormKivch& form, const std::string& action) {
    if (!ListingHasItems(form)) return;
    // The action is captured by reference, which holds because RunEngineOnSelection calls start
    // before it returns and does not keep it. Storing start for later would need a copy of the
    // word.
    RunEngineOnSelection(
        form,
        [&form, &action](DeletionContext& context, const std::string& files) {
            StartCheck(form, context, files, action);
        },
        "checkselected", tools::ChecksumActionIndex(action));
}

void RunHashToolOnList(TFormKivch& form, const std::string& action) {
    if (ListingHasItems(form)) RunHashToolOnSelection(form, action);
}

void CompareFiles(TFormKivch& form) {
    const JobList& list = CurrentJobList(form);
    // The row is tested before the cast below, where a negative value would turn into a huge row
    // number.
    if (list.currentRow <= 0) return;
    const std::string first = list.Cell(size_t(list.currentRow), kJobColPath);
    if (first.empty()) return;
    const std::string second = AskSecondFile(form);
    if (second.empty()) return;
    DeletionContext context = MakeDeletionContext(form);
    StartCompare(context, first, second);
}

void RunCompareCommand(TFormKivch& form, const std::string& target) {
    DeletionContext context = MakeDeletionContext(form);
    // The location is tested even when the target is a single file.
    if (!LocationIsUsable(form, context)) return;
    const std::string first = target == "*" ? form.browserView->Location() : target;
    const std::string second = AskSecondFile(form);
    if (second.empty()) return;
    StartCompare(context, first, second);
}

void CompareSelectedItems(TFormKivch& form) {
    const size_t row = ListingCurrentRow(form);
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (row == 0 || grid.Path(row).empty()) return;
    // Inside an archive the same choice is made as for the checks: the archive file when nothing
    // is selected or the backend demands it, otherwise the selection is extracted before the
    // comparison.
    if (!InFileBrowser(form)) {
        if (WholeArchiveOnly(form.state.BackendKey) || NoSelection(form) != 0)
            RunCompareCommand(form, "*");
        else
            ExtractSelectionAndRun(form, "preview", "compareselected", 0);
        return;
    }
    if (NoMarkedItem(form) != 0) return;
    // Only the current row gives the first file, however many rows are marked.
    const std::string first(grid.Path(row));
    DeletionContext context = MakeDeletionContext(form);
    // This text is not used; only the refusal counts. Testing the first path now spares the user
    // from choosing a second file for a comparison that cannot start.
    std::string tested;
    if (!AppendEnginePath(context, first, tested)) return;
    const std::string second = AskSecondFile(form);
    if (second.empty()) return;
    StartCompare(context, first, second);
}

void ConnectChecksumCommands(TFormKivch& form) {
    std::vector<DesignedCommand> commands = {
        {"ButtonDup", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"ButtonDup1", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"po_dedup", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"po_pdup", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"pmpdup", [](TFormKivch& f) { FindDuplicates(f, "neutral"); }},
        {"pmcheck", [](TFormKivch& f) { ComputeListChecksums(f, "neutral"); }},
        {"po_checksum", [](TFormKivch& f) { ComputeListChecksums(f, "neutral"); }},
        {"pmpanalyzefolders", [](TFormKivch& f) { AnalyzeFolders(f, "displayed"); }},
        {"po_analyzefolders", [](TFormKivch& f) { AnalyzeFolders(f, "displayed"); }},
        {"po_compare",
         [](TFormKivch& f) {
             if (ListingHasItems(f)) CompareSelectedItems(f);
         }},
        {"MenuItemToolCompare", [](TFormKivch& f) { CompareFiles(f); }},
    };
    // The same engine words from the context menu, the tool-bar menu and the job lists' menu.
    const struct {
        const char* contextItem;
        const char* toolBarItem;
        const char* jobListItem;
        const char* word;
    } words[] = {
        {"po_check", "pmmorecheck", "MenuItemToolCheck", "check"},
        {"po_analyze", "pmmoreanalysis", "MenuItemToolAnalyze", "list"},
        {"po_cksum", "pmmorecksave", "MenuItemToolCrc32", "CRC32SAVE"},
        {"po_md5sum", "pmmoremd5save", "MenuItemToolMD5", "MD5SAVE"},
        {"po_sha1sum", "pmmoresha1save", "MenuItemToolSHA1", "SHA1SAVE"},
        {"po_sha256sum", "pmmoreshasave", "MenuItemToolSHA256", "SHA256SAVE"},
        {"po_b2sum", "pmmoreblake2bsave", "MenuItemToolBlake2s", "BLAKE2BSAVE"},
        {"po_s256g", "pmmoreshag", "MenuItemToolsg", "SHA256G"},
        {"po_s256v", "pmmoreshav", "MenuItemToolsv", "SHA256V"},
        {"po_s256j", "pmmoreshaj", "MenuItemToolsj", "SHA256J"},
    };
    for (const auto& entry : words) {
        // The handlers run long after this function has returned, so each one holds its own copy
        // of the word.
        const std::string word = entry.word;
        auto onList = [word](TFormKivch& f) { RunHashToolOnList(f, word); };
        commands.push_back({entry.contextItem, onList});
        commands.push_back({entry.toolBarItem, onList});
        // The job list's item carries the same word but works on the rows marked in the job list,
        // not on the browser's listing.
        commands.push_back(
            {entry.jobListItem, [word](TFormKivch& f) { RunHashToolOnTaskList(f, word); }});
    }
    // Connected in one call after the loop, when the list holds both the fixed commands and those
    // made from the word table.
    ConnectDesignedCommands(form, commands);
    // The test and information button opens its menu below itself.
    ConnectDropDownMenu(form, "ButtonTestActions", "pmtestinfolist");
}
