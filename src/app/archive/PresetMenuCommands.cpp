#include "app/archive/PresetMenuCommands.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/OpenArchiveUpdate.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ContextMenuRules.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "options/JobListOps.h"
#include "tools/Deletion.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"
#include "util/WorkFolderItems.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <filesystem>

namespace {

constexpr int kTextNotSupported = 312;
constexpr int kTextCannotBeEdited = 50;

// The archive open in the browser takes edited files back, else text 312 was shown.
bool TakesEditedFiles(TFormKivch& form) {
    if (!RefusesEditedFiles(form.browserView->Location())) return true;
    form.windows.FormDlg->ShowInfoMessage(Text(form, kTextNotSupported));
    return false;
}

void ToggleImmediateExecution(TFormKivch& form) {
    uint8_t& setting = form.state.settings.RunPresetImmediately;
    setting = setting == 1 ? 0 : 1;
    if (QAction* item = form.designed.Get<QAction>("mprofileimmediate")) {
        item->setCheckable(true);
        item->setChecked(setting == 1);
    }
}

// "Add <> Convert": the conversion box flips (a grayed box becomes checked) and its handler
// re-captions the page.
void SwapAddAndConvert(TFormKivch& form) {
    OptionControls& c = form.state.options.controls;
    c.SetChecked("CheckBoxConvert", !c.Checked("CheckBoxConvert"));
    c.RunHandler("CheckBoxConvert");
}

} // namespace

namespace {

// The update of the shown archive with the files of its preview folder.
int UpdateWithEditedFiles(TFormKivch& form, const std::string& folder) {
    AppState& state = form.state;
    const std::string shownPath = form.browser->EditUn7zaFilterInteractive->text().toStdString();
    if (!shownPath.empty() && shownPath.front() == '/') {
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextNotSupported) + "\r\n" +
                                                 Text(form, kTextCannotBeEdited));
        return -1;
    }
    JobListState& lists = state.jobLists;
    PrepareUpdateOpenArchive(form, false);
    if (!lists.UpdatingOpenArchive) return -1; // not updatable: the warning was shown
    form.setEnabled(false);
    lists.add.Clear();
    ResetJobListMarks(lists.add);
    EventPump pump([] { QApplication::processEvents(); });
    // The preview folder's own entries as rows: each goes in under its own name at the root, at
    // the path it had in the archive; the update's moves into the shown folder stay out.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_directory(error))
            AddFolderToJobList(lists.add, entry.path().string(), false, pump);
        else
            AddFileToJobList(lists.add, entry.path().string());
    }
    UpdateAddListStatus(form, true);
    form.setEnabled(true);
    lists.SyncingEditedFiles = true;
    const int code = StartArchiveTask(form);
    lists.SyncingEditedFiles = false;
    return code;
}

} // namespace

int SyncEditedFiles(TFormKivch& form) {
    AppState& state = form.state;
    const std::string folder = state.listingState.previewFolder;
    if (folder.empty() || !DirExistsLoose(folder)) return -1;
    // Kept while the update runs: the archive opened again after it keeps them.
    listing::ArchiveBrowserState& browse = state.archiveBrowser.browse;
    const std::string location = form.browserView->Location();
    const int64_t openedNs = browse.openingTimeNs;
    browse.editedPreviews = true;
    browse.editedPreviewsArchive = location;
    const int code = UpdateWithEditedFiles(form, folder);
    if (code == 0) {
        // The archive holds the files as they are now: a change from here on is the next edit.
        if (DirExistsLoose(folder)) RecordPreviewSettled(folder);
    } else {
        // Not in the archive: no close removes them before a start has named them.
        const std::string archive = listing::ShownLocation(state.listingState, location);
        LeavePreviewFolder(folder, archive, openedNs);
        // Whatever refused the change, the user learns where the only copy of the edits is.
        if (form.state.flags.MainWindowActive)
            form.windows.FormDlg->ShowWarningMessage(
                archive +
                "\r\n\r\nThe edited files were not put into this archive. They are "
                "kept, not removed when this window closes, in:\r\n" +
                folder);
    }
    return code;
}

void ClearEditedFiles(TFormKivch& form) {
    AppState& state = form.state;
    state.archiveBrowser.browse.editedPreviews = false;
    state.archiveBrowser.browse.editedPreviewsArchive.clear();
    std::string folder = state.listingState.previewFolder;
    if (!folder.empty()) {
        DeletionContext deletion = MakeDeletionContext(form);
        DeleteWorkFolder(deletion, folder, true, false);
    }
    state.listingState.previewFolder.clear();
    state.archiveBrowser.NewPreviewFolder();
}

bool SyncAndClearEditedFiles(TFormKivch& form) {
    const int code = SyncEditedFiles(form);
    // A failed update keeps the only copy of the user's edits, and said where.
    if (code != 0) return false;
    ClearEditedFiles(form);
    return true;
}

bool PutKeptEditsIntoArchive(TFormKivch& form, const std::string& folder,
                             const std::string& archive) {
    AppState& state = form.state;
    const PreviewNote note = ReadPreviewNote(folder);
    const std::string adopted = AdoptPreviewFolder(folder);
    // No opening wipes it before the update has taken it (a wipe passes over a folder left).
    if (adopted.empty() || !LeavePreviewFolder(adopted, archive, note.openedNs)) {
        form.windows.FormDlg->ShowWarningMessage(
            "The changed files in " + (adopted.empty() ? folder : adopted) +
            " could not be taken over by this window: they stay there, and the next start asks "
            "about them again.");
        return false;
    }
    listing::ArchiveBrowserState& browse = state.archiveBrowser.browse;
    browse.editedPreviews = true;
    browse.editedPreviewsArchive = archive;
    state.listingState.previewFolderName = NameAfterDelimiter(adopted);
    state.listingState.previewFolder = adopted;
    // The place left for the archive never had these files: leaving it asks nothing.
    browse.askingAboutEditedFiles = true;
    OpenArchiveOrFolder(state, archive);
    browse.askingAboutEditedFiles = false;
    if (form.browserView->Location() != archive || state.listingState.previewFolder != adopted) {
        form.windows.FormDlg->ShowWarningMessage(
            archive + " could not be opened to take the changed files back: they stay in " +
            adopted + ", and the next start asks about them again.");
        return false;
    }
    return SyncAndClearEditedFiles(form);
}

void ConnectPresetMenuCommands(TFormKivch& form) {
    // The menu's title and the add / convert switch come first.
    if (QMenu* menu = form.designed.Get<QMenu>("PopupMenuType")) {
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        for (const char* name : {"pmttitle", "pmtypeswap"})
            if (QAction* item = form.designed.Get<QAction>(name)) {
                menu->removeAction(item);
                menu->insertAction(first, item);
            }
        if (QAction* title = form.designed.Get<QAction>("pmttitle")) title->setEnabled(false);
    }
    OnAction(form, "mprofileimmediate", [&form] { ToggleImmediateExecution(form); });
    OnAction(form, "pmtypeswap", [&form] { SwapAddAndConvert(form); });
    OnAction(form, "mForceSyncedits", [&form] {
        if (TakesEditedFiles(form)) SyncEditedFiles(form);
    });
    OnAction(form, "mForceClear", [&form] {
        if (!TakesEditedFiles(form)) return;
        ClearEditedFiles(form);
        Verbs(form).ClearAddPageAndReopen();
    });
    OnAction(form, "mForceSynceditsClear", [&form] {
        if (TakesEditedFiles(form)) SyncAndClearEditedFiles(form);
    });
}
