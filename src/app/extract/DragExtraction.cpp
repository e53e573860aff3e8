#include "app/extract/DragExtraction.h"

#include "app/extract/ExtractJobRun.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/ArchivePasswords.h"
#include "extract/DragExtract.h"
#include "extract/ExtractDispatch.h"
#include "tasks/LauncherTexts.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

namespace {

constexpr int kTextPartialExtraction = 1112;
constexpr int kNoPreviewWorkingDirectory = 5;

// What the builder needs and whether the drag may go on; warns about single-item backends.
bool MayExtract(TFormKivch& form, const extract::DragExtractCall& call) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    if (!call.supported || grid.RowCount() < 2) return false;
    if (call.singleItemOnly && grid.RowCount() > 2) {
        form.windows.FormDlg->ShowWarningMessage(
            LauncherText(form.state.language, kTextPartialExtraction));
        return false;
    }
    const std::string& key = form.state.BackendKey;
    if ((key == "UN7Z" || key == "UNARC") && AskPasswordIfEncrypted(form) != 0) return false;
    return true;
}

// Extracts the marked items into folder (through a staging folder inside it).
bool RunDragExtraction(TFormKivch& form, const std::string& folder,
                       const extract::DragExtractCall& call, bool keepPaths) {
    const std::string archive = form.browserView->Location();
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.nativeDragDrop = keepPaths;
    in.errorsNamed = true;
    in.linksJudgedByStaging = true;
    in.overwritePolicy = 3;
    if (in.consoleInterface == 0) in.consoleInterface = 2;
    extract::ExtractJobOptions options = ExtractJobOptionsFromForm(form);
    options.newFolderPerArchive = false;
    options.removeRedundantFolder = false;
    // A tool that writes below a folder named after the archive (the Kiv engine, zpaq) gives
    // the entries from inside it, as 7-Zip writes them.
    options.entriesOnly = true;
    options.innerTar = false;
    // The dragged entries come as the drag's own call extracts them.
    options.withoutPaths = false;
    options.sameLayoutForEveryTool = false;
    options.policy = keepPaths ? extract::OverwritePolicy::Overwrite : options.policy;
    extract::ExtractJobHooks hooks = FormExtractHooks(form);
    hooks.build = [in, call](const std::string& path, const std::string& staging,
                             extract::ExtractResult& built) {
        extract::ExtractInputs here = in;
        here.archive = path;
        here.outputFolder = staging;
        return extract::BuildExtractCommand(here, call.mode, call.scope, true, built);
    };
    hooks.checkInputs = [in](const std::string& path) {
        extract::ExtractInputs here = in;
        here.archive = path;
        return here;
    };
    return extract::ExtractArchiveStaged(archive, folder, options, hooks).succeeded;
}

// The folder of the dragged entries inside the archive, which they arrive without: the one that
// holds the marked rows (the focused row when none is marked). A flat listing (zpaq's, the flat
// view) shows rows of several folders: those keep their paths below the folder they share.
std::string DraggedEntryFolder(TFormKivch& form) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    std::vector<std::string> paths;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, 16) == "1") paths.emplace_back(grid.Path(row));
    if (paths.empty()) {
        size_t row = form.browserView->FocusedListingRow();
        if (row < 1 || row >= grid.RowCount()) row = 1;
        if (row < grid.RowCount()) paths.emplace_back(grid.Path(row));
    }
    return extract::SharedEntryFolder(paths);
}

} // namespace

std::vector<std::string> ExtractDraggedItems(TFormKivch& form, const std::string& dragFolder) {
    if (form.state.settings.WorkingDirectoryMode == kNoPreviewWorkingDirectory) return {};
    const extract::DragExtractCall call = extract::DragExtractCallFor(form.state.BackendKey);
    if (!MayExtract(form, call)) return {};
    const std::string virtualFolder = dragFolder + "virtual/";
    const std::string source = dragFolder + "source/";
    if (!RunDragExtraction(form, virtualFolder, call, true)) return {};
    if (extract::MoveDraggedItems(virtualFolder, DraggedEntryFolder(form), source) != 0) return {};
    return extract::DeliveredItems(source);
}

bool ExtractDraggedItemsTo(TFormKivch& form, const std::string& folder) {
    const extract::DragExtractCall call = extract::DragExtractCallFor(form.state.BackendKey);
    if (!MayExtract(form, call)) return false;
    return RunDragExtraction(form, folder, call, false);
}
