/*
 * Carries out small commands of the main menu. ConnectMainMenuCommands ties item names to
 * handlers, and a handler gets the main window's form and works on its state. Some hand a folder
 * to the opener, others fill the shared path-list window, others start a program. KivUtils and the
 * kiv benchmark go through RunEngineCommand with a DeletionContext, while the 7z benchmark goes
 * through RunTask and swaps the form's BackendKey for that call.
 */
#include "app/input/MainMenuCommands.h"

#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/ArchiveCommentWindow.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/FunctionsMenu.h"
#include "app/input/KeyboardActions.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationEntryPoints.h"
#include "extract/ExtractCommon.h"
#include "platform/ChildProcess.h"
#include "platform/SystemPrograms.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/SmallHelpers.h"
#include "util/UnitDlg.h"
#include "util/UnitPaths.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The one answer that stops a benchmark; ConfirmBenchmark takes every other value as a yes.
constexpr int kAnswerNo = 7;

// The window is shared, so the lines of an earlier use are cleared first. exec() is modal: the
// caller goes on only after the window is closed.
void ShowLines(TFormKivch& form, const std::string& title, const std::vector<std::string>& lines) {
    TFormPaths& window = *form.windows.FormPaths;
    window.MemoPaths->clear();
    for (const std::string& line : lines)
        window.MemoPaths->appendPlainText(QString::fromStdString(line));
    window.setWindowTitle(QString::fromStdString(title));
    window.exec();
}

bool ConfirmBenchmark(TFormKivch& form, const std::string& engine) {
    return form.windows.FormDlg->AskInfoYesNo(engine + "\r\n\r\n" + Text(form, 1219)) != kAnswerNo;
}

void OpenFolder(TFormKivch& form, const std::string& folder) {
    ShellOpen(folder, MainShellContext(form), *form.windows.FormDlg);
}

} // namespace

// The name is joined straight to ConfFolder, which must therefore end in a slash: "Layouts" gives
// ConfFolder + "Layouts/".
void OpenConfSubfolder(TFormKivch& form, const std::string& name) {
    const std::string folder = form.state.folders.ConfFolder + name + "/";
    // mkdir runs only when the folder is not found. It makes the last level alone, so ConfFolder
    // itself must exist, and 0700 lets only the owner in.
    if (!DirExistsLoose(folder) && ::mkdir(folder.c_str(), 0700) != 0) {
        // The system's own words for the failure, with the folder.
        form.windows.FormDlg->ShowErrorMessage(folder + "\r\n" + std::strerror(errno));
        return;
    }
    OpenFolder(form, folder);
}

void OpenSampleScripts(TFormKivch& form) {
    OpenFolder(form, form.state.folders.ShareFolder + "batch/");
}

void ShowCommandsLog(TFormKivch& form) {
    ShowLines(form, Text(form, 28), form.state.processOptions.commandLog);
}

void ShowScheduledTasks(TFormKivch& form) {
    const std::string crontab =
        platform::FindSystemProgram(platform::SystemProgramKind::TaskScheduler);
    // Without a crontab program there is nothing to list, and no window opens.
    if (crontab.empty()) return;
    const platform::ProcessOutcome listed = platform::RunAndCapture({crontab, "-l"});
    ShowLines(form, Text(form, 478), SplitTextLines(listed.output));
}

void StartKivUtilities(TFormKivch& form) {
    DeletionContext context = MakeDeletionContext(form);
    std::string marked;
    // Row 1 is the first one looked at, so a grid of fewer than two rows, or one whose row 1 has
    // no name, starts the program without paths. When MarkedEnginePaths returns false, nothing is
    // started.
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (grid.RowCount() >= 2 && !grid.NamePart(1).empty() &&
        !MarkedEnginePaths(form, context, marked))
        return;
    if (!marked.empty()) marked.pop_back(); // the blank after the last path
    RunEngineCommand(context, EngineCommand(context) + (marked.empty() ? "" : " " + marked), true,
                     EngineFailureWords::ErrorsOnly);
}

void RunKivBenchmark(TFormKivch& form) {
    if (!ConfirmBenchmark(form, "KIV")) return;
    DeletionContext context = MakeDeletionContext(form);
    RunEngineCommand(context, EngineCommand(context) + " bench", true,
                     EngineFailureWords::ErrorsOnly);
}

void Run7zBenchmark(TFormKivch& form) {
    if (!ConfirmBenchmark(form, "7Z / P7ZIP")) return;
    AppState& state = form.state;
    const std::string remembered = state.BackendKey;
    const std::string& alias = state.settings.SevenZipAlias;
    // With the system's 7z the alias stands alone, so "7z" gives "7z b". Otherwise the path under
    // BinFolder is quoted, and " b" is added outside the quotes so that it stays a separate
    // argument.
    const std::string command =
        state.settings.UseSystem7z > 0
            ? alias + " b"
            : QuoteForCommandLine(GuardFileName(state.folders.BinFolder, state.system.desktopKind) +
                                  "7z/" + alias) +
                  " b";
    // Set before MakeJobId, which takes the key for the job's name. The earlier value was copied
    // above and is put back once RunTask returns; OperationWord keeps "bench".
    state.BackendKey = "7Z";
    state.launcher.OperationWord = "bench";
    RunTask(form, command, extract::MakeJobId(state.BackendKey), "");
    state.BackendKey = remembered;
}

void ConnectMainMenuCommands(TFormKivch& form) {
    QMenu* tools = form.menus->mOptionsMenu;
    // This item is created here, so it must come before the table below, which connects it by
    // name.
    MakeItem(form, "mkivutils", tools, nullptr)->setVisible(true);
    form.designed.Get<QAction>("mkivutils")->setText("KivUtils");

    ConnectDesignedCommands(
        form,
        {
            {"mlayouts", [](TFormKivch& f) { OpenConfSubfolder(f, "Layouts"); }},
            {"mscripts", [](TFormKivch& f) { OpenConfSubfolder(f, "Scripts"); }},
            {"mscheduledscripts", [](TFormKivch& f) { OpenConfSubfolder(f, "Scheduled scripts"); }},
            {"msamplescripts", OpenSampleScripts},
            {"mlog", ShowCommandsLog},
            {"mtaskscheduler", ShowScheduledTasks},
            {"mkivutils", StartKivUtilities},
            {"mBenchkiv", RunKivBenchmark},
            {"mBench", Run7zBenchmark},
            {"maddexisting",
             [](TFormKivch& f) {
                 // Adding follows only when the dialog returns 1; any other result leaves the
                 // archive commands alone.
                 if (OpenArchiveDialog(f) == 1) AddSelectionToArchive(f);
             }},
            {"munkivbrowse", BrowseChosenFolder},
            {"munkiv", [](TFormKivch& f) { OpenArchiveDialog(f); }},
            {"mgolayout", [](TFormKivch& f) { Verbs(f).SetMainPage("archive"); }},
            {"mgoextlayout", [](TFormKivch& f) { PrepareExtraction(f, "none", "full"); }},
            {"mcomment", EditArchiveComment},
            {"mtoggleop",
             [](TFormKivch& f) {
                 // The setting is a number used as a switch: 0 becomes 1, and any other value
                 // becomes 0.
                 uint8_t& open = f.state.settings.OpenOutputWhenDone;
                 open = open == 0 ? 1 : 0;
             }},
        });
}
