#include "app/extract/DirectExtraction.h"

#include "app/browser/OpenItems.h"
#include "app/extract/ExtractJobRun.h"
#include "app/extract/ExtractStartOptions.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowDesign.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/start/OneShotRuns.h"
#include "extract/ExtractEntryRules.h"
#include "platform/ChildProcess.h"
#include "util/ArchiveTypes.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <filesystem>
#include <functional>

namespace {

constexpr int kTextInvalidName = 683;
constexpr int kTextDangerous = 684;
constexpr int kTextComputerRoot = 1060;

std::string Text(TFormKivch& form, int number) {
    return form.state.language.Text(number);
}

void Warn(TFormKivch& form, const std::string& message) {
    form.windows.FormDlg->ShowWarningMessage(message);
}

// Starts an engine command and leaves it running (it shows its own window); false after the
// warning when the command is refused.
bool StartEngineCommand(TFormKivch& form, const std::string& command) {
    if (IsUnsafeCommandLine(command, form.state.processOptions.metacharacterMode) != 0) {
        Warn(form, Text(form, kTextDangerous) + " " + command);
        return false;
    }
    // Waited for: what the engine could not do (no application for its report) is told here.
    DeletionContext context = MakeDeletionContext(form);
    return RunEngineCommand(context, command, true, EngineFailureWords::ErrorsOnly) >= 0;
}

} // namespace

int ExtractArchiveDirect(TFormKivch& form, const std::string& archive, const std::string& outDir,
                         const std::string& mode, const std::vector<std::string>& items,
                         const std::string& twoStepSubPath) {
    // An unreadable keyfile stops here, before any tool runs.
    std::string password;
    if (extract::GetEffectivePassword(ExtractInputsFromForm(form, archive), password) != 0)
        return -1;
    password.assign(password.size(), '\0');
    if (ArchiveClassOfFile(archive, true) == kClassNone) {
        StartProgramInstance(form, "-ext2open", archive);
        return 1;
    }
    ExtractJobScope scope;
    scope.direct = true;
    if (!items.empty()) {
        scope.word = "selected";
        scope.entries = items;
    }
    form.state.launcher.OperationWord = mode == "convert" ? "convert" : "extract";
    extract::ExtractJobOptions options = ExtractJobOptionsFromForm(form);
    // Direct extraction writes below the folder it is given, whatever zpaq's option says.
    options.zpaqAbsolutePaths = false;
    if (mode == "convert") {
        // A conversion folder is the archive's own new folder: its entries go straight in.
        options.newFolderPerArchive = false;
        options.removeRedundantFolder = false;
        options.entriesOnly = true;
        options.innerTar = form.state.settings.ConvertInnerTar == 1;
    }
    if (!twoStepSubPath.empty()) {
        options.twoStep = true;
        options.twoStepSubPath = twoStepSubPath;
    }
    const extract::ExtractJobResult result = RunExtractJob(form, {archive}, outDir, options, scope);
    form.state.BackendKey = "FILEBROWSER";
    return result.AllSucceeded() ? 0 : 2;
}

int RunJoinCommand(TFormKivch& form, const std::string& first) {
    AppState& state = form.state;
    const std::string savedKey = state.BackendKey;
    const std::string jobId = extract::JoinJobId();
    state.BackendKey = "RFJ";
    state.launcher.OperationWord = "extract";
    // The joined file goes beside the volumes, or where the user chose when that folder refuses.
    std::string folder = PathBeforeDelimiter(first);
    int code = -1;
    state.launcher.EngineOutputTail.clear();
    if (EnsureWritableOutput(form, folder)) {
        const std::string output = extract::JoinOutputPath(folder, first);
        code = RunTask(form, extract::BuildJoinCommand(ToolLocationsOf(form), first, output), jobId,
                       first);
    }
    state.BackendKey = savedKey;
    // The engine names the joined file, then what its check against a checksum file found.
    const std::string report = extract::JoinReport(state.launcher.EngineOutputTail);
    if (code == 0 && !report.empty()) form.windows.FormDlg->ShowInfoMessage(report);
    return code;
}

void JoinSplitFiles(TFormKivch& form) {
    if (!HasNamedListing(form) || !AnyRowMarked(form)) return;
    const int current = form.browser->ListViewBrowser->currentIndex().row();
    size_t row = current < 0 ? 0 : size_t(current) + 1;
    // Without a current row (select all from the menu) the first marked row is the first volume.
    for (size_t marked = 1; row == 0 && marked < BrowserGrid(form).RowCount(); ++marked)
        if (IsRowMarked(form, marked)) row = marked;
    if (row == 0 || row >= BrowserGrid(form).RowCount()) return;
    const std::string path = RowPath(form, row);
    if (IsUncarriableName(path) != 0) {
        Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(path));
        return;
    }
    RunJoinCommand(form, path);
}

bool BuildPreviewCommand(TFormKivch& form, const std::string& kind, const std::string& file) {
    const std::string location = form.browserView->Location();
    if (IsUncarriableName(location) != 0) {
        Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(location));
        return false;
    }
    return StartEngineCommand(
        form, extract::PreviewCommand(ToolLocationsOf(form), kind, file == "*" ? location : file));
}

void PreviewFile(TFormKivch& form, const std::string& kind) {
    if (!HasNamedListing(form)) return;
    AppState& state = form.state;
    if (InFileBrowser(form)) {
        // The marks are read once: the folder may be listed again while an engine run is waited
        // for, which clears them.
        std::vector<std::string> marked;
        for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row)
            if (IsRowMarked(form, row)) marked.push_back(RowPath(form, row));
        for (const std::string& path : marked) {
            if (IsUncarriableName(path) != 0) {
                Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(path));
                return;
            }
            if (!StartEngineCommand(form,
                                    extract::PreviewCommand(ToolLocationsOf(form), kind, path)))
                return;
        }
        return;
    }
    if (extract::PreviewsArchiveFile(state.BackendKey) || !AnyRowMarked(form)) {
        BuildPreviewCommand(form, kind, "*");
        return;
    }
    // The selected items come out into a preview folder and are previewed there.
    ExtractSelectionAndRun(form, "preview", "hexpselected", kind == "HEXPREVIEW" ? 0 : 1);
}

void ShowDetails(TFormKivch& form) {
    if (form.browserView->Location() == Text(form, kTextComputerRoot)) return;
    if (InFileBrowser(form))
        BatchListOrTest(form, "details");
    else
        ListOrTestOpenArchive(form, "details", "all");
}

void ConnectDirectExtraction(TFormKivch& form) {
    const std::vector<DesignedCommand> commands = {
        {"po_hexp", [](TFormKivch& f) { PreviewFile(f, "HEXPREVIEW"); }},
        {"pmmorehex", [](TFormKivch& f) { PreviewFile(f, "HEXPREVIEW"); }},
        {"po_textp", [](TFormKivch& f) { PreviewFile(f, "TEXTPREVIEW"); }},
        {"pmmoretext", [](TFormKivch& f) { PreviewFile(f, "TEXTPREVIEW"); }},
        {"pmmorefun_details", ShowDetails},
        {"po_join", JoinSplitFiles},
    };
    ConnectDesignedCommands(form, commands);
}
