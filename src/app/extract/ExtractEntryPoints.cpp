/*
 * Turns the browser's and menus' extract commands into a filled extract list and, where asked, a
 * run of it. PrepareExtraction is the centre: it settles the scope, fills state.jobLists.extract
 * and sets up the extract page to match. The scope commands call it with mode "full", which brings
 * up the page, and StartExtractTask later runs the list; ExtractToFolder calls it with "quick" and
 * runs the job at once, borrowing the page's output field and folder options. The functions that
 * prepare or run an extraction first ask WaitForOpening, which calls them again once a location
 * still being opened has its listing.
 */
#include "app/extract/ExtractEntryPoints.h"

#include "app/extract/DefaultOutputFolders.h"
#include "app/extract/ExtractAfterOpening.h"
#include "app/extract/ExtractJobRun.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/BrowserListInput.h"
#include "app/input/MenuCopies.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/SessionCommands.h"
#include "app/settings/OptionControlsFill.h"
#include "app/start/SecondStageStarts.h"
#include "config/SessionState.h"
#include "extract/ExtractEntryRules.h"
#include "listing/ListingState.h"
#include "options/JobListOps.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/UnitAdvf.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <functional>

namespace {

constexpr int kTextExtracting = 673;
constexpr int kTextExtractingFrom = 674;
constexpr int kTextInvalidName = 683;
constexpr int kTextDropArchivesHere = 690;
constexpr int kTextFolderSizesNotChecked = 695;
constexpr int kTextAll = 802;
constexpr int kTextExtractAll = 938;
constexpr int kTextClickExtractAll = 281;
constexpr int kTextExtract = 936;

std::string Text(TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

// The archive the user opened, which a copy the browser lists stands for.
std::string ShownArchive(TFormKivch& form) {
    return listing::ShownLocation(form.state.listingState, form.browserView->Location());
}

bool AtComputerRoot(TFormKivch& form) {
    return form.browserView->Location() == form.browserView->Texts().computerRoot;
}

// Row 0 of the grid is its header, so a listing with one row holds no data; the row loops below
// start at 1 for the same reason.
bool HasDataRow(TFormKivch& form) {
    return BrowserGrid(form).RowCount() > 1;
}

void Warn(TFormKivch& form, const std::string& message) {
    form.windows.FormDlg->ShowWarningMessage(message);
}

void SetCaption(TFormKivch& form, const char* name, const std::string& text) {
    if (auto* label = form.findChild<QLabel*>(name)) label->setText(QString::fromStdString(text));
}

// A window that was not created, or one without the box, counts as filters off.
bool AdvancedFiltersOn(TFormKivch& form) {
    if (!form.windows.FormAdvf) return false;
    auto* box = form.windows.FormAdvf->findChild<QCheckBox*>("CheckBoxAdvFilters");
    return box && box->isChecked();
}

// Gathers what NormalizeExtractScope needs to turn the asked scope into the one that is used: the
// typed address, the filters, the search text and the marks.
extract::ScopeContext ScopeContextOf(TFormKivch& form) {
    extract::ScopeContext context;
    context.addressMatches = TypedAddressIsLocation(form);
    context.advancedFilters = AdvancedFiltersOn(form);
    context.searchText = form.browser->EditUn7zaFilterInteractive->text().toStdString();
    // Starts false for an empty listing, so that no rows at all does not pass for every row being
    // marked.
    bool every = HasDataRow(form);
    size_t markedRows = 0;
    size_t lastMarked = 0;
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row) {
        const bool marked = IsRowMarked(form, row);
        if (marked) {
            ++markedRows;
            lastMarked = row;
        }
        every = every && marked;
    }
    // The row a listing marks for the cursor (a flat listing's first row) is no choice: the
    // roads for what is chosen then take what they take with nothing chosen.
    context.anySelected =
        markedRows > 1 || (markedRows == 1 && lastMarked != form.browserView->ListingMarkedRow());
    // The cursor's own mark still counts here: in a listing of one row, marked by the listing
    // itself, everyRowSelected is true while anySelected is false.
    context.everyRowSelected = every;
    return context;
}

void ShowPageItem(TFormKivch& form, const char* name, bool visible) {
    if (auto* action = form.designed.Get<QAction>(name)) action->setVisible(visible);
}

// The extraction list as the items of the open archive: rows in listing order.
int FillWithArchiveItems(TFormKivch& form, bool markedOnly) {
    // Rebuilt from the grid each time. A return of -1 comes after a warning, and PrepareExtraction
    // then stops before it marks a row or brings up the page.
    JobList& list = form.state.jobLists.extract;
    list.Clear();
    // How many rows show each name that may stand for a line break.
    std::map<std::string, size_t> shown;
    // Counted over the whole listing, not just the marked rows, so that an unmarked row with the
    // same shown name is noticed too. Two rows "a_b" give 2; a name without an underscore is not
    // entered and is passed on as 0 below.
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row)
        if (const std::string path = RowPath(form, row); path.find('_') != std::string::npos)
            ++shown[path];
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row) {
        if (markedOnly && !IsRowMarked(form, row)) continue;
        const std::string path = RowPath(form, row);
        if (extract::ItemNameRefused(path, form.state.BackendKey, false)) {
            Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(path));
            return -1;
        }
        // Only a marked selection is stopped by an ambiguous name; the "displayed" scope takes all
        // rows, so the refusal is worked out but not applied there.
        const auto rows = shown.find(path);
        if (const std::string refusal =
                extract::ShownNameAmbiguity(path, rows == shown.end() ? 0 : rows->second);
            markedOnly && !refusal.empty()) {
            Warn(form, refusal);
            return -1;
        }
        JobListRow item;
        item.path = path;
        // Kept with the path, because the list row no longer has the grid row to ask whether it is
        // a folder.
        item.isFolder = IsFolderRow(form, row);
        list.Append(std::move(item));
    }
    return 0;
}

// The archives marked in the file browser; a marked folder brings every extractable archive
// below it (the list's path index keeps each add constant).
int FillWithMarkedArchives(TFormKivch& form) {
    // Paths are collected and checked before the list is cleared, so a refused name leaves the
    // earlier list as it was.
    std::vector<std::string> paths;
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row) {
        if (!IsRowMarked(form, row)) continue;
        std::string path = RowPath(form, row);
        if (IsUncarriableName(path) != 0) {
            Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(path));
            return -1;
        }
        // Folders are handed on with one closing slash: "docs" becomes "docs/", and "docs/" stays
        // as it is. The empty test comes first because back() needs at least one character.
        if (IsFolderRow(form, row) && (path.empty() || path.back() != '/')) path += '/';
        paths.push_back(std::move(path));
    }
    ClearExtractList(form);
    // A selection's other files are no news, unless none of it is an archive.
    AddPathsToExtractList(form, paths, true);
    // Also 0 when no archive was found. The page is then prepared with an empty list, which
    // StartExtractTask answers with its own warning.
    return 0;
}

// ArchiveItems tells whether the list's rows are entries of the open archive (true) or archive
// files on disk (false).
void SetListState(TFormKivch& form, const std::string& scope, bool archiveItems) {
    form.extract->listScope.ExtractScope = scope;
    form.extract->listScope.ArchiveItems = archiveItems;
}

// Used when only some of the archive's entries may come out: deleting the archive afterwards would
// lose the rest. PrepareExtraction enables both controls again at its start, so the block lasts
// only until the next preparation.
void DisableExtractInputDeletion(TFormKivch& form) {
    SetCaption(form, "LabelGoExtract", Text(form, kTextExtractAll));
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxDeleteInputExt")) {
        box->setEnabled(false);
        box->setToolTip(QString::fromStdString(Text(form, kTextClickExtractAll)));
    }
    if (auto* combo = form.findChild<QWidget*>("cbDeleteInputModeExt")) combo->setEnabled(false);
}

// Runs the prepared page and shows the folder again, so that what came out is listed.
void RunPreparedExtraction(TFormKivch& form) {
    // Only a folder listing is read again, since the extraction may have written into it; the
    // entries of an open archive are not changed by extracting them.
    RunExtractionOfPage(form);
    if (form.state.pages.CurrentPage == "open" && InFileBrowser(form) && form.browserView)
        form.browserView->ReloadLocation();
}

} // namespace

// The setting is what the job reads; the option model and the menu items only show it. Going
// through the model keeps its handlers from writing an older state back into the setting.
void SetNewFolderOption(TFormKivch& form, bool on) {
    form.state.settings.ExtractToNewFolder = on ? 1 : 0;
    form.state.options.controls.SetChecked("CheckBoxFolder", on);
    RefreshOptionsControls(form);
    SetExtractMenuCaptions(form, on ? 1 : 0);
}

void SetSmartOption(TFormKivch& form, bool on) {
    form.state.settings.RemoveLoneTopFolder = on ? 1 : 0;
    // Three controls mirror this one setting and are set together, so that none of them keeps
    // showing the old state.
    OptionControls& controls = form.state.options.controls;
    for (const char* name : {"CheckBoxSmartFolder", "CheckBoxIntDir", "pmqnointdir"})
        controls.SetChecked(name, on);
    RefreshOptionsControls(form);
}

void ToggleIntermediateFolderOption(TFormKivch& form) {
    // From the setting, not the item: a click has already flipped the item's own check.
    SetSmartOption(form, form.state.settings.RemoveLoneTopFolder == 0);
    RefreshOptionsControls(form);
}

// "1" is the layout for a list of archive files, with the items that add, load and save list rows;
// "2" is for the entries of one open archive, with its name shown instead. Another value changes
// nothing.
void SetExtractLayoutState(TFormKivch& form, const std::string& source) {
    if (source != "1" && source != "2") return;
    const bool files = source == "1";
    if (auto* name = form.designed.Get<QAction>("marchname")) {
        name->setVisible(!files);
        name->setText(files ? QString()
                            : QString::fromStdString(NameAfterDelimiter(ShownArchive(form))));
    }
    for (const char* item :
         {"pmAddFile", "pmAddFolder", "pmFoldersmenu", "Separator19", "pmSearchAdd",
          "pmExploremenu", "Separator18", "pmLoadList", "pmSaveList", "MenuItem3", "MenuItem1",
          "MenuItem93", "MenuItem27", "MenuItem5b", "MenuItemTools", "mMisc", "mwebs",
          "pmExplorepath", "mProperties"})
        ShowPageItem(form, item, files);
}

// An open archive with a named listing can be extracted whatever is marked. In the file browser at
// least one marked file must be extractable; a marked folder does not count by itself, as its
// contents are not looked into here.
bool CanExtractSelection(TFormKivch& form) {
    if (!HasNamedListing(form)) return false;
    if (!InFileBrowser(form)) return true;
    ExtractRuleOptions rule;
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row)
        if (IsRowMarked(form, row) && !IsFolderRow(form, row) &&
            IsExtractableFile(RowPath(form, row), rule))
            return true;
    return false;
}

// Offered in the file browser only. The number of marked rows, whether a folder is among them and
// the chosen archive type go to the rule together, because they decide the answer jointly.
bool CanAddToSeparateArchives(TFormKivch& form) {
    if (!InFileBrowser(form)) return false;
    size_t marked = 0;
    bool anyFolder = false;
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row) {
        if (!IsRowMarked(form, row)) continue;
        ++marked;
        anyFolder = anyFolder || IsFolderRow(form, row);
    }
    const OptionControls& options = form.state.options.controls;
    return extract::CanAddSeparately(HasNamedListing(form), marked, anyFolder,
                                     options.ItemText("cbType"), options.Index("RadioGroupPaq"));
}

// Scopes: "multi" for marked archives in the file browser, "none" for the bare page, "all",
// "displayed" and "selected" for the open archive. Gives -1 when a name was refused or a selection
// turned out empty, and callers that run the job must stop on it.
int PrepareExtraction(TFormKivch& form, std::string scope, const std::string& mode) {
    AppState& state = form.state;
    SetCaption(form, "LabelGoExtract", "");
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxDeleteInputExt")) {
        box->setEnabled(true);
        box->setToolTip({});
    }
    if (auto* combo = form.findChild<QWidget*>("cbDeleteInputModeExt")) combo->setEnabled(true);
    ClearMinimizedMarker(state.folders);
    // Cleared on each preparation and set again only for "all", so that an earlier whole-archive
    // extraction cannot widen a later selection.
    state.jobLists.ExtractWholeArchive = false;
    // The scope used may differ from the one asked for, so the branches below test only this
    // result.
    scope = extract::NormalizeExtractScope(scope, ScopeContextOf(form));

    const std::string openedFrom = Text(form, kTextExtractingFrom) + " " + ShownArchive(form);
    if (scope == "multi" || scope == "none") {
        // "none" does not touch the list: archives added earlier are still there when the page
        // appears.
        SetListState(form, "all", false);
        SetExtractLayoutState(form, "1");
        form.extract->StringGridExtract->setToolTip(
            QString::fromStdString(Text(form, kTextDropArchivesHere)));
        form.extract->LabelStatusExDetails->setToolTip({});
        // Filled before the caption: emptying the list empties the caption too.
        if (scope == "multi" && FillWithMarkedArchives(form) != 0) return -1;
        SetCaption(form, "LabelStatusExtract", Text(form, kTextExtracting));
        RefreshExtractPanel(form);
    } else if (scope == "all") {
        SetListState(form, "all", true);
        state.jobLists.ExtractWholeArchive = true;
        SetExtractLayoutState(form, "2");
        form.extract->StringGridExtract->setToolTip({});
        SetCaption(form, "LabelStatusExtract", openedFrom);
        form.extract->LabelStatusExDetails->setToolTip({});
        // One row with the bracketed text stands for the whole archive. The list must not stay
        // empty, because StartExtractTask takes an empty list for nothing to do;
        // ExtractWholeArchive is what says that the row is no real entry.
        JobList& list = state.jobLists.extract;
        list.Clear();
        JobListRow whole;
        whole.path = "(" + Text(form, kTextAll) + ")";
        list.Append(std::move(whole));
        ResetExtractGridColumns(form);
        RefreshExtractPanel(form);
    } else if (scope == "displayed" || scope == "selected") {
        DisableExtractInputDeletion(form);
        SetListState(form, scope, true);
        SetExtractLayoutState(form, "2");
        form.extract->StringGridExtract->setToolTip({});
        SetCaption(form, "LabelStatusExtract", openedFrom);
        form.extract->LabelStatusExDetails->setToolTip(
            QString::fromStdString(Text(form, kTextFolderSizesNotChecked)));
        if (FillWithArchiveItems(form, scope == "selected") != 0) return -1;
        // A selection without marked rows ends here, while "displayed" may go on with an empty
        // list.
        if (scope == "selected" && state.jobLists.extract.Empty()) return -1;
        RefreshExtractPanel(form);
    }
    JobList& list = state.jobLists.extract;
    // Old marks are dropped first, so that the first row is the only one marked when the page
    // appears.
    if (!list.Empty()) {
        ResetJobListMarks(list);
        list.SetMark(0, true);
        list.currentRow = 1;
        ShowJobListRows(form, true);
    }
    // In "quick" mode the current page stays, which lets ExtractToFolder run from the browser
    // without leaving it.
    if (mode == "full") Verbs(form).SetMainPage("extract");
    return 0;
}

void StartExtractTask(TFormKivch& form) {
    if (WaitForOpening(form, StartExtractTask)) return;
    AppState& state = form.state;
    // The window's body stays disabled for the whole run. Each branch below must fall through to
    // the last line, which enables it again; an early return would leave the window locked.
    SetMainWindowBodyEnabled(form, false);
    CancelPendingWorkFolder(state);
    // Read before the free-space check, which may empty the list itself. Only a list that was
    // empty from the start gets the "Nothing to extract" message.
    const bool nothingListed = state.jobLists.extract.Empty();
    if (form.browserView && form.browserView->FreeSpaceWarning()) ClearExtractList(form);
    if (state.jobLists.extract.Empty()) {
        // OK on an empty page is answered, and a run started for it ends as refused.
        if (nothingListed)
            form.windows.FormDlg->ShowWarningMessage(
                "Nothing to extract: the list holds no archive.");
        // A run without a user reports the refusal through the exit code and then closes; an
        // interactive session gets the page reopened.
        if (!state.flags.InteractiveSession) state.exitCode = 2;
        ResetExtractAction(form);
        if (state.flags.InteractiveSession)
            Verbs(form).ClearExtractPageAndReopen();
        else
            Verbs(form).SaveAndClose();
    } else {
        // Read before the job: the page is reset when it reopens.
        const bool halt = state.options.controls.Checked("CheckBoxAutoHaltE");
        RunExtractJobFromPage(form);
        ResetExtractAction(form);
        ShutdownAfterTask(form, halt);
    }
    SetMainWindowBodyEnabled(form, true);
}

// "*here" switches both the new folder and the removal of a lone top folder off, "*new" switches
// only the new folder on, and "*smart" switches both on. Another mode, such as "*neutral", leaves
// the user's options alone. An empty destination means the browser's own folder for extracting
// here.
void ExtractToFolder(TFormKivch& form, std::string destination, const std::string& mode,
                     const std::string& scope) {
    // The arguments are captured by value, because a waiting request runs after this call has
    // returned.
    if (WaitForOpening(form, [destination, mode, scope](TFormKivch& f) {
            ExtractToFolder(f, destination, mode, scope);
        }))
        return;
    AppState& state = form.state;
    const std::string page = state.pages.CurrentPage;
    const bool browserPage = page == "open";
    if ((!browserPage && page != "extract") || AtComputerRoot(form)) return;
    // On the browser page CanExtractSelection asks for a named listing anyway, so leaving
    // non-interactive runs out of this test matters only on the extract page.
    if (state.flags.InteractiveSession && !HasNamedListing(form)) return;
    if (browserPage && !CanExtractSelection(form)) return;

    QLineEdit* output = form.extract->EditOutExtract;
    // The run takes its folder from the page's output field, so what the user left there is kept
    // now and put back after the job.
    const EditAsLeft savedOutput = KeepEditAsLeft(output);
    const QString savedCaption = form.windowTitle();
    const bool savedNewFolder = state.settings.ExtractToNewFolder == 1;
    const bool savedSmart = state.settings.RemoveLoneTopFolder == 1;
    const bool forced = mode == "*here" || mode == "*new" || mode == "*smart";
    if (forced) {
        SetNewFolderOption(form, mode != "*here");
        SetSmartOption(form, mode == "*smart");
    }
    const bool fileBrowser = InFileBrowser(form);
    // "/tmp/out" gives the target "/tmp/out/". destination is kept apart from target because it is
    // the one remembered as the last output path.
    std::string target = destination.empty() ? form.browserView->HereFolder() : destination;
    if (!target.empty() && target.back() != '/') target += '/';
    if (!destination.empty() && destination.back() != '/') destination += '/';
    SetTextKeepingBytes(output, target);
    if (state.BackendKey.empty()) state.BackendKey = "FILEBROWSER";

    // Nothing is prepared here: PrepareExtraction would refill the list from the browser's marks
    // and lose what the user put together on the page.
    if (fileBrowser && !browserPage) {
        // The extract page with archive files: its list as it stands.
        RunPreparedExtraction(form);
        state.settings.LastOutputPath = destination;
        PutEditBack(output, savedOutput);
        return;
    }
    // In the file browser the asked scope gives way to "multi", since the rows there are archives
    // and not entries.
    if (PrepareExtraction(form, fileBrowser ? "multi" : scope, "quick") != 0) return;
    RunPreparedExtraction(form);
    state.settings.LastOutputPath = destination;
    PutEditBack(output, savedOutput);
    Verbs(form).RestoreCaption(savedCaption.toStdString());
    if (forced) {
        // Both put back, mirrors included, even where the job already restored the setting.
        SetNewFolderOption(form, savedNewFolder);
        SetSmartOption(form, savedSmart);
    }
}

void ExtractToChosenFolder(TFormKivch& form, const std::string& scope) {
    if (WaitForOpening(form, [scope](TFormKivch& f) { ExtractToChosenFolder(f, scope); })) return;
    AppState& state = form.state;
    const std::string page = state.pages.CurrentPage;
    if (page != "open" && page != "extract") return;
    if (page == "open" && !CanExtractSelection(form)) return;
    const std::string start =
        extract::ChosenFolderStart(state.settings.DefaultExtractOutput,
                                   state.settings.LastOutputPath, state.places.DesktopFolder);
    // The folder check would relist the browser, and drop its marks, under the open dialog.
    QTimer* refresh = form.listInput ? form.listInput->TimerBrowser : nullptr;
    const bool refreshing = refresh && refresh->isActive();
    if (refreshing) refresh->stop();
    const std::string folder = AskFolder(&form, {Text(form, kTextExtract), start, "", ""});
    // Comes before the test for a cancelled dialog, so that the timer runs again either way, and
    // only if it was running before.
    if (refreshing) refresh->start();
    if (folder.empty()) return;
    // Stored before the extraction, so the choice is remembered even when ExtractToFolder returns
    // early; a finished run stores it again with a closing slash.
    state.settings.LastOutputPath = folder;
    ExtractToFolder(form, folder, "*neutral", scope);
}

// Only fills the output field. A cancelled dialog gives -1 and leaves the field as it was.
int ChooseExtractFolder(TFormKivch& form) {
    const std::string folder =
        AskFolder(&form, {Text(form, kTextExtract), form.state.places.DesktopFolder, "", ""});
    if (folder.empty()) return -1;
    SetTextKeepingBytes(form.extract->EditOutExtract, folder);
    return 0;
}

namespace {

// The scope commands: the leftmost column of the table that applies.
void ScopeCommand(TFormKivch& form, const std::string& scope) {
    if (WaitForOpening(form, [scope](TFormKivch& f) { ScopeCommand(f, scope); })) return;
    if (AtComputerRoot(form)) {
        PrepareExtraction(form, "none", "full");
        return;
    }
    // Asked after the computer root, which opens the bare page even when no row is listed.
    if (!HasDataRow(form)) return;
    const bool fileBrowser = InFileBrowser(form);
    // Without a named listing there are no entry names to fill the list with, so an open archive
    // can only be taken whole; "displayed" and "selected" do nothing.
    if (!HasNamedListing(form)) {
        if (fileBrowser)
            PrepareExtraction(form, "none", "full");
        else if (scope == "all")
            PrepareExtraction(form, "all", "full");
        return;
    }
    // In the file browser the three scope commands come to the same request, "multi".
    PrepareExtraction(form, fileBrowser ? "multi" : scope, "full");
}

// Unlike the scope commands it takes the whole archive whatever is marked, and it does nothing for
// an open archive without a named listing.
void ExtractFromContextMenu(TFormKivch& form) {
    if (WaitForOpening(form, ExtractFromContextMenu)) return;
    if (AtComputerRoot(form))
        PrepareExtraction(form, "none", "full");
    else if (HasNamedListing(form))
        PrepareExtraction(form, InFileBrowser(form) ? "multi" : "all", "full");
    else if (InFileBrowser(form))
        PrepareExtraction(form, "none", "full");
}

void SetDefaultExtractItems(TFormKivch& form, const std::string& folder) {
    ShowDefaultOutputFolder(form, kTextExtract, folder, {"mdefaultextract", "pmusedefault"},
                            "lsetdefaultout_ext");
}

} // namespace

void ExtractAllItems(TFormKivch& form) {
    ScopeCommand(form, "all");
}

void ExtractDisplayedItems(TFormKivch& form) {
    ScopeCommand(form, "displayed");
}

void ExtractSelectedItems(TFormKivch& form) {
    ScopeCommand(form, "selected");
}

// Chooses the scope by itself, from the browser page only: the marked archives in the file
// browser, otherwise the whole archive, the chosen entries or the displayed ones.
void OpenExtractLayout(TFormKivch& form) {
    if (WaitForOpening(form, OpenExtractLayout)) return;
    if (form.state.pages.CurrentPage != "open" || !HasDataRow(form)) return;
    if (AtComputerRoot(form)) {
        PrepareExtraction(form, "none", "full");
        return;
    }
    const bool fileBrowser = InFileBrowser(form);
    if (!HasNamedListing(form)) {
        if (fileBrowser)
            PrepareExtraction(form, "none", "full");
        else if (form.state.settings.ConsolePassword == 1)
            PrepareExtraction(form, "all", "full");
        return;
    }
    if (fileBrowser) {
        PrepareExtraction(form, "multi", "full");
        return;
    }
    // A hidden item makes the command take the whole archive; a missing item counts as visible,
    // and the marks then decide.
    auto* here = form.designed.Get<QAction>("MenuItemOpen_ExtractHere");
    if (here && !here->isVisible())
        PrepareExtraction(form, "all", "full");
    else
        PrepareExtraction(form, ScopeContextOf(form).anySelected ? "selected" : "displayed",
                          "full");
}

// Works as a switch: a default that is set is dropped without a question, otherwise the folder
// dialog asks for one, starting at the page's output folder or, when that is empty, at the
// desktop.
void UseDefaultExtractFolder(TFormKivch& form) {
    Settings& settings = form.state.settings;
    if (!settings.DefaultExtractOutput.empty()) {
        settings.DefaultExtractOutput.clear();
        SetDefaultExtractItems(form, "");
        return;
    }
    std::string start = TextBytes(form.extract->EditOutExtract);
    if (start.empty()) start = form.state.places.DesktopFolder;
    const std::string folder = AskFolder(&form, {Text(form, kTextExtract), start, "", ""});
    // A cancelled dialog leaves no default, and the items are shown again in their unset state.
    if (folder.empty()) {
        SetDefaultExtractItems(form, "");
        return;
    }
    SetTextKeepingBytes(form.extract->EditOutExtract, folder);
    settings.DefaultExtractOutput = folder;
    SetDefaultExtractItems(form, folder);
}

// Takes the folder typed on the page without a dialog, and replaces a default already set instead
// of dropping it. An unusable or empty path changes nothing.
void SetDefaultExtractFolder(TFormKivch& form) {
    const std::optional<std::string> typed =
        UsablePathOf(form.windows, form.extract->EditOutExtract);
    if (!typed || typed->empty()) return;
    std::string folder = *typed;
    // back() is allowed here because the empty path has already been turned away.
    if (folder.back() != '/') folder += '/';
    form.state.settings.DefaultExtractOutput = folder;
    SetDefaultExtractItems(form, folder);
}

void ConnectExtractEntryPoints(TFormKivch& form) {
    // The same command sits in several menus, so several item names lead to one function; an item
    // added to another menu needs its own row here.
    const std::vector<DesignedCommand> commands = {
        {"MenuItemOpen_ext_all", ExtractAllItems},
        {"pmextcontextall", ExtractAllItems},
        {"pmqeall", ExtractAllItems},
        {"MenuItemOpen_ext_displayed", ExtractDisplayedItems},
        {"pmextcontextdisplayed", ExtractDisplayedItems},
        {"pmqedisplayed", ExtractDisplayedItems},
        {"MenuItemOpen_ext_selected", ExtractSelectedItems},
        {"pmextcontextselected", ExtractSelectedItems},
        {"pmqeselected", ExtractSelectedItems},
        {"MenuItemExtAllHere", [](TFormKivch& f) { ExtractToFolder(f, "", "*here", "selected"); }},
        {"MenuItemExtAllHereNew",
         [](TFormKivch& f) { ExtractToFolder(f, "", "*new", "selected"); }},
        {"MenuItemExtAllHereSmart",
         [](TFormKivch& f) { ExtractToFolder(f, "", "*smart", "selected"); }},
        {"MenuItemExtAllTo", [](TFormKivch& f) { ExtractToChosenFolder(f, "selected"); }},
        {"pmqeherenew", [](TFormKivch& f) { ExtractToFolder(f, "", "*new", "all"); }},
        {"pmqeheresmart", [](TFormKivch& f) { ExtractToFolder(f, "", "*smart", "all"); }},
        {"pmusedefault", UseDefaultExtractFolder},
        {"mdefaultextract", UseDefaultExtractFolder},
        {"mextto_here",
         [](TFormKivch& f) {
             // The view counts rows from 0 without the header, the grid from 1: view row 4 is grid
             // row 5. No current row gives -1, which becomes 0 and is refused below.
             const int current = f.browser->ListViewBrowser->currentIndex().row();
             const size_t row = current < 0 ? 0 : size_t(current) + 1;
             if (!AnyRowMarked(f) || row == 0 || row >= BrowserGrid(f).RowCount()) return;
             // The target comes from the current row's own path and not from the browser's
             // location, as the two can differ when a listing shows rows of several folders.
             ExtractToFolder(f, PathBeforeDelimiter(RowPath(f, row)), "*neutral", "selected");
         }},
        {"po_exthere", ExtractFromContextMenu},
        {"pmmoreextract", OpenExtractLayout},
        {"pmqnointdir", ToggleIntermediateFolderOption},
    };
    // Made checkable first, since an action shows a check only then; the tick starts from the
    // setting, which ToggleIntermediateFolderOption later reads and reverses.
    if (auto* smart = form.designed.Get<QAction>("pmqnointdir")) {
        smart->setCheckable(true);
        smart->setChecked(form.state.settings.RemoveLoneTopFolder == 1);
    }
    ConnectDesignedCommands(form, commands);
}
