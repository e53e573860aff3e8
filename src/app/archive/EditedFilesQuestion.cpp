#include "app/archive/EditedFilesQuestion.h"

#include "app/archive/PresetMenuCommands.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "util/UnitDlg.h"
#include "util/WorkFolderItems.h"

#include <QLineEdit>
#include <cctype>

namespace {

constexpr int kTextPreviewModified = 314;
constexpr int kTextClearOption = 165;

std::string UpperExtension(const std::string& location) {
    std::string ext;
    const size_t dot = location.find_last_of('.');
    if (dot != std::string::npos && location.find('/', dot) == std::string::npos)
        ext = location.substr(dot);
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Reopening the same archive keeps the preview folder and its edited files.
void KeepEditedFiles(AppState& state, const std::string& location) {
    state.archiveBrowser.browse.editedPreviews = true;
    state.archiveBrowser.browse.editedPreviewsArchive = location;
}

struct Flag {
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
};

} // namespace

bool TakesBackEditedFiles(const TFormKivch& form, const std::string& location) {
    const std::string ext = UpperExtension(location);
    if (ext == ".7Z" || ext == ".TAR" || ext == ".ZIP" || ext == ".WIM") return true;
    // No RAR program exists here, so RAR archives are never written back; ARC never takes them.
    return form.state.settings.NonCanonicalEdit == 1 && ext != ".RAR" && ext != ".ARC" &&
           ext != ".WRC";
}

bool PreviewFilesEdited(TFormKivch& form) {
    const AppState& state = form.state;
    const std::string location = form.browserView->Location();
    if (!TakesBackEditedFiles(form, location)) return false;
    const listing::ListingState& listing = state.listingState;
    if (listing.previewFolderName.empty() || listing.previewFolder.empty()) return false;
    // A change against what was unpacked, saved since the archive was (last) opened: what was
    // answered before is not asked again until a file is saved again.
    const int64_t openedNs = state.archiveBrowser.browse.openingTimeNs;
    for (const EditedFile& edit : EditedFilesIn(listing.previewFolder, openedNs))
        if (edit.modifiedNs > openedNs) return true;
    return false;
}

bool AskAboutEditedFiles(TFormKivch& form, EditedFilesMoment moment) {
    AppState& state = form.state;
    bool& asking = state.archiveBrowser.browse.askingAboutEditedFiles;
    if (asking || !PreviewFilesEdited(form)) return false;
    // The one message window is in use (its answer pending): the watch asks on a later tick.
    if (moment == EditedFilesMoment::Watch && form.windows.FormDlg->isVisible()) return false;
    Flag busy(asking);
    const std::string location = form.browserView->Location();
    const size_t slash = location.find_last_of('/');
    const std::string question = location.substr(slash + 1) + "\r\n" +
                                 Text(form, kTextPreviewModified) + "\r\n" +
                                 Text(form, kTextClearOption);
    const int answer = form.windows.FormDlg->AskUpdateEditedFiles(question);
    // Whoever leaves may have named the next backend already; the update is the shown archive's.
    const std::string nextKey = state.BackendKey;
    if (moment == EditedFilesMoment::Leaving) state.BackendKey = state.archiveBrowser.backendKey;
    if (answer == mrOk) {
        SyncAndClearEditedFiles(form);
    } else if (answer == mrYes) {
        KeepEditedFiles(state, location);
        SyncEditedFiles(form);
    } else if (answer == mrYesToAll) {
        ClearEditedFiles(form);
        if (moment == EditedFilesMoment::Watch) state.archiveBrowser.OpenPath(location);
    } else {
        KeepEditedFiles(state, location);
        // Opened again, the archive takes a new base time: no question until a file is saved again.
        if (moment == EditedFilesMoment::Watch) state.archiveBrowser.OpenPath(location);
    }
    if (moment == EditedFilesMoment::Leaving) state.BackendKey = nextKey;
    return true;
}

void ConnectEditedFilesQuestion(TFormKivch& form) {
    TFormKivch* window = &form;
    auto leaving = [window] { AskAboutEditedFiles(*window, EditedFilesMoment::Leaving); };
    form.browserView->leavingLocation = leaving;
    form.state.archiveBrowser.hooks.leavingLocation = leaving;
}
