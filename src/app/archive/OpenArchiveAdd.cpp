/*
 * Checks an add to the archive on show against a reading taken before it. Begin finds the real
 * file behind the location, gets the password where entries need one, reads the archive and lists
 * what is to be added. Then the ways part: a TAR is changed by AddToTar, while for another kind
 * the archiver runs and Settle judges the result. Both use the state Begin left, so Begin comes
 * first; where it set up no check, Settle answers 0.
 */
#include "app/archive/OpenArchiveAdd.h"

#include "app/archive/OpenArchiveUpdate.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskLaunch.h"
#include "extract/ExtractEntryRules.h"
#include "listing/BackendChoice.h"
#include "options/UnitPW.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "util/PathTextHelpers.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <algorithm>
#include <utility>

namespace {

// A lone "/" keeps its slash, so the root does not turn into an empty path; "a/b//" becomes "a/b".
std::string Unslashed(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Each input of the page as (file on disk, name it takes in the folder): a row "dir/*" gives
// what the folder holds.
std::vector<std::pair<std::string, std::string>> Inputs(const AppState& state) {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const JobListRow& row : state.jobLists.add.Rows()) {
        const std::string path = Unslashed(row.path);
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "/*") == 0) {
            const std::string folder = path.substr(0, path.size() - 1);
            const auto items = platform::ListFolder(folder, {.namesOnly = true});
            if (!items) continue;
            std::vector<std::string> names;
            for (const platform::ItemInfo& item : *items)
                names.push_back(item.name);
            // Sorted by bytes, so the order of the added files does not depend on the order the
            // folder listing gives.
            std::sort(names.begin(), names.end());
            for (const std::string& name : names)
                inputs.emplace_back(folder + name, name);
            continue;
        }
        inputs.emplace_back(path, NameAfterDelimiter(path));
    }
    return inputs;
}

} // namespace

OpenArchiveAdd::OpenArchiveAdd(TFormKivch& form) : form_(form) {}

OpenArchiveAdd::~OpenArchiveAdd() {
    secret_.assign(secret_.size(), '\0');
}

bool OpenArchiveAdd::Begin() {
    AppState& state = form_.state;
    // True without a check object: WritesItself then says false and Settle answers 0, so callers
    // need no case of their own.
    if (!state.jobLists.UpdatingOpenArchive) return true;
    const std::string location = form_.browserView->Location();
    // The read-back lists through 7-Zip: an archive of another tool's kind (zpaq, ARC) is
    // checked by that tool's own run.
    std::string backend;
    listing::BackendChoiceState choice;
    listing::GetBackendForPath(location, backend, choice);
    if (backend != "UN7Z") return true;
    // An archive reached through a link changes at its target; the link stays.
    archive_ = platform::FileBehindLinks(location);
    if (form_.windows.FormPW->HasEntries() &&
        extract::GetEffectivePassword(ExtractInputsFromForm(form_, location), secret_) != 0)
        return false;
    checked_ = std::make_unique<create::CheckedArchiveChange>(
        archive_, ResolveSevenZip(ToolLocationsOf(form_)).path, secret_,
        [] { QApplication::processEvents(); });
    if (const std::string why = checked_->Begin(); !why.empty()) {
        checked_.reset();
        // Failed returns 2, so this comparison yields false and the message and the refusal take
        // one line.
        return Failed("The files were not added: " + why + ".") == 0;
    }
    // The edited files go back where they were taken from: their paths from the root.
    const std::string folder = state.jobLists.SyncingEditedFiles ? "" : ShownArchiveFolder(form_);
    for (const auto& [source, name] : Inputs(state)) {
        change_.added.push_back(
            create::AddedEntryName(checked_->Before().entries, Unslashed(folder), name));
        // Kept in step with added: the same index names the entry in one list and its file on disk
        // in the other.
        change_.addedFrom.push_back(source);
    }
    return true;
}

bool OpenArchiveAdd::WritesItself() const {
    return checked_ && checked_->IsTar();
}

int OpenArchiveAdd::AddToTar(create::TarWriteThrough* through) {
    // Set before ChangeTar, which makes the change.
    checked_->WriteThrough(through);
    if (const std::string why = checked_->ChangeTar(change_); !why.empty())
        return Failed("The files were not added: " + why + ".");
    return 0;
}

int OpenArchiveAdd::Settle(int exitCode) {
    // A TAR's outcome was already told by AddToTar, so the archiver's exit code has no say here.
    if (!checked_ || WritesItself()) return 0;
    const std::string why = checked_->Settle(change_, exitCode != 0);
    checked_.reset();
    return why.empty() ? 0 : Failed("The files were not added. " + why);
}

int OpenArchiveAdd::Failed(const std::string& words) {
    AppState& state = form_.state;
    // An earlier failure code is kept; a plain 0 becomes 2.
    if (state.exitCode == 0) state.exitCode = 2;
    const std::string shown =
        listing::ShownLocation(state.listingState, form_.browserView->Location());
    form_.windows.FormDlg->ShowErrorMessage(shown + "\r\n\r\n" + words);
    return 2;
}
