/*
 * Turns menu items into started programs: a terminal or PowerShell at a folder, the system
 * monitor, the user's crontab, desktop tools, a chosen application, or a report of the program's
 * own engine. ConnectSystemToolCommands ties item names to handlers and SystemToolItemStates
 * decides which items show, so a name must be spelled alike in both. The usual path is to find the
 * folder or file, refuse a bad name, let the menus close, start the program and hand the result to
 * ReportStart, which is silent on 0. Engine reports go through RunEngineCommand instead.
 */
#include "app/filetools/SystemToolCommands.h"

#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "platform/ChildProcess.h"
#include "platform/DesktopApplications.h"
#include "platform/Environment.h"
#include "platform/OpenWithApplication.h"
#include "platform/SystemPrograms.h"
#include "tasks/TaskReport.h"
#include "tasks/UnitGwrap.h"
#include "tools/Deletion.h"
#include "tools/SystemTools.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>

namespace {

namespace col = listing::column;

// Numbers of language texts for Text(). Where they are used, a blank and the refused name or
// command follow the text.
constexpr int kTextInvalidName = 683;
constexpr int kTextDangerousCommand = 684;

void Warn(TFormKivch& form, const std::string& message) {
    form.windows.FormDlg->ShowWarningMessage(message);
}

// The menu that started a program closes before the program's window comes up.
void LetMenusClose(TFormKivch& form) {
    // Runs the events already waiting, so other handlers can run before this returns. With the
    // window hidden there is no menu to close and the step is skipped.
    if (form.isVisible()) QApplication::processEvents();
}

// Gathers what tools::ConsoleFolder needs to pick a folder, so that the choice itself depends on
// plain values and not on the window.
tools::ConsoleSite SiteOf(TFormKivch& form) {
    tools::ConsoleSite site;
    site.inArchive = !InFileBrowser(form);
    site.computerView = form.browserView->IsComputerView();
    site.noMarkedItem = NoMarkedItem(form) != 0;
    site.address = form.browserView->Location();
    const size_t row = ListingCurrentRow(form);
    // Row 0 counts as no focused row; focusedIsFolder and focusedPath then keep their initial
    // values.
    if (row > 0) {
        const listing::ListingGrid& grid = form.browserView->Grid();
        site.focusedIsFolder = grid.IsFolderRow(row);
        site.focusedPath = std::string(grid.Path(row));
    }
    return site;
}

// The focused row's full path when it is marked, else empty.
std::string MarkedFocusedPath(TFormKivch& form) {
    // Both conditions must hold: something is marked and a row has the focus. A focused row alone
    // gives an empty path.
    if (NoMarkedItem(form) != 0) return {};
    const size_t row = ListingCurrentRow(form);
    return row > 0 ? std::string(form.browserView->Grid().Path(row)) : std::string();
}

// The words are joined straight onto the engine's command, so they must begin with a blank, as in
// " envstr".
void StartEngine(TFormKivch& form, const std::string& words) {
    DeletionContext context = MakeDeletionContext(form);
    // Waited for: what the engine could not do (no application for its report) is told here.
    RunEngineCommand(context, EngineCommand(context) + words, true, EngineFailureWords::ErrorsOnly);
}

// A started program needs no word; else the warning names what it was for, then the exit-code
// text on a line of its own.
void ReportStart(TFormKivch& form, int result, const std::string& what) {
    if (result == 0) return;
    Warn(form, what + "\r\n" + GetExitCodeText(result, false, "", form.windows.FormGwrap->texts));
}

void ShowUserCrontab(TFormKivch& form) {
    LetMenusClose(form);
    const std::string crontab =
        platform::FindSystemProgram(platform::SystemProgramKind::TaskScheduler);
    // Program and option are passed as separate list elements, so a blank in the crontab path
    // needs no quoting.
    ReportStart(form, tools::RunInTerminal({crontab, "-l"}, ""), "crontab");
}

void OpenTaskManager(TFormKivch& form) {
    LetMenusClose(form);
    ReportStart(form, tools::StartSystemMonitor(), Text(form, 1223));
}

} // namespace

namespace {

// Starts the console of kind at folder; a warning when it cannot start.
bool OpenConsoleAt(TFormKivch& form, const std::string& folder, int kind) {
    LetMenusClose(form);
    // Only 1 means PowerShell; any other kind opens the plain terminal.
    const int result = kind == 1 ? tools::OpenPowerShellAt(folder) : tools::OpenTerminalAt(folder);
    ReportStart(form, result, folder);
    return result == 0;
}

} // namespace

bool OpenCommandPromptAt(TFormKivch& form, const std::string& folder) {
    return OpenConsoleAt(form, folder, 0);
}

bool OpenPowerShellAt(TFormKivch& form, const std::string& folder) {
    return OpenConsoleAt(form, folder, 1);
}

void CheckMarkOfTheWebOf(TFormKivch& form, const std::string& kind, const std::string& files) {
    // With no files there is nothing to report on, so neither the menus nor the engine are
    // touched.
    if (files.empty()) return;
    LetMenusClose(form);
    // The files text is appended as it stands, so the caller must have quoted the paths. For kind
    // "full" and one file the engine's words become: MOTWFULL "/a/b.txt". Any other kind, the
    // empty one included, uses the shorter report.
    StartEngine(form, (kind == "full" ? " MOTWFULL " : " MOTW ") + files);
}

void OpenConsoleHere(TFormKivch& form, int kind) {
    const std::string folder = tools::ConsoleFolder(SiteOf(form));
    // Checked before anything starts. The warning shows the name through VisibleName, since the
    // raw folder name is the very thing that was refused.
    if (IsUncarriableName(folder) != 0) {
        Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(folder));
        return;
    }
    OpenConsoleAt(form, folder, kind);
}

void ShowEnvironmentStrings(TFormKivch& form) {
    LetMenusClose(form);
    StartEngine(form, " envstr");
}

void CheckMarkOfTheWeb(TFormKivch& form, const std::string& kind) {
    const std::string word = kind == "full" ? " MOTWFULL " : " MOTW ";
    // Unlike CheckMarkOfTheWebOf, the files are not given by the caller: RunEngineOnSelection
    // supplies them to the lambda together with the context. The word is captured by value, so the
    // lambda does not depend on this function's locals.
    RunEngineOnSelection(
        form,
        [word](DeletionContext& context, const std::string& files) {
            RunEngineCommand(context, EngineCommand(context) + word + files, true,
                             EngineFailureWords::ErrorsOnly);
        },
        "listcheckmotw", kind.empty() ? 0 : 1);
}

void OpenWithApplication(TFormKivch& form, std::string text) {
    const std::string focused = MarkedFocusedPath(form);
    // Picks the proposed answer in order: the caller's text, the marked item's path, the last
    // command. With empty text and "/a/b.txt" marked and focused, the box proposes "/a/b.txt";
    // with nothing marked it proposes LastRunCommand.
    if (text.empty()) text = focused.empty() ? form.state.LastRunCommand : focused;
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, context, Text(form, 597),
                         Text(form, 595), "", text, false) ||
        text.empty())
        return;
    // Tested on the answer as typed, before its outer quotes are removed. A refused answer leaves
    // by the return and is therefore not remembered as the last command.
    if (IsUnsafeCommandLine(text, form.state.settings.MetacharacterMode) != 0) {
        Warn(form, Text(form, kTextDangerousCommand) + " " + text);
        return;
    }
    // The whole answer is one argument of the opener: a program, file, folder or address, without
    // the quotes a command line would put around it.
    if (!platform::OpenWithApplication(UnquotedWholeArgument(text)))
        ReportStart(form, platform::kExitCannotStart, platform::kDefaultOpener);
    // Reached after a failed start too, so a mistyped command is proposed again and can be
    // corrected. The marked item's own path is left out, which keeps the earlier command for a
    // time when nothing is marked.
    if (text != focused) form.state.LastRunCommand = text;
}

void OpenFolderWith(TFormKivch& form, const std::string& path) {
    if (IsUncarriableName(path) != 0) {
        Warn(form, Text(form, kTextInvalidName) + " " + VisibleName(path));
        return;
    }
    const std::vector<platform::DesktopApplication> applications =
        platform::ApplicationsForMimeType(platform::MimeTypeOfFile(path));
    // This return also guarantees that front() below has an element to read.
    if (applications.empty()) {
        OpenWithApplication(form, path);
        return;
    }
    InputDialogContext context;
    context.timestampStyle = form.state.settings.TimestampStyle;
    context.currentFolder = form.browserView->Location();
    // The list is captured by reference: it lives until this function returns, so the callback
    // must not be used after the dialog has closed.
    context.choices = [&applications](InputMode) {
        std::vector<std::string> names;
        for (const platform::DesktopApplication& application : applications)
            names.push_back(application.name);
        return names;
    };
    // The first application is the preset, so confirming the dialog unchanged starts that one.
    std::string choice = applications.front().name;
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, context, Text(form, 593),
                         Text(form, 1096), path, choice, false) ||
        choice.empty())
        return;
    // The dialog gives back a name and not an index, so the application is found again by exact
    // text. If two share a name, the first in the list is started.
    const auto chosen = std::find_if(
        applications.begin(), applications.end(),
        [&choice](const platform::DesktopApplication& app) { return app.name == choice; });
    // A name of no listed application: the Run dialog with the file, to pick a program there.
    if (chosen == applications.end()) {
        OpenWithApplication(form, path);
        return;
    }
    std::vector<std::string> command =
        platform::DesktopExecArguments(chosen->exec, chosen->name, path);
    // A bare program name is looked up in PATH, while one containing a slash is used as written:
    // "viewer" is searched for, "/opt/viewer/run" is not. The test for an empty command must come
    // first, because front() needs an element.
    if (!command.empty() && command.front().find('/') == std::string::npos)
        command.front() =
            platform::FindProgramInPath(command.front(), platform::GetEnvironmentValue("PATH"));
    LetMenusClose(form);
    // Stays the result when the application's command line yields no words, so the user gets a
    // warning with the application's name instead of silence.
    int result = platform::kExitCannotStart;
    if (!command.empty())
        result = chosen->terminal ? tools::RunInTerminal(command, "")
                                  : tools::RunDesktopCommand(command);
    ReportStart(form, result, chosen->name);
}

// Only computes the states by item name; nothing in the menus changes here. Programs are looked up
// anew on each call, so a later call notices a tool installed meanwhile.
NamedMenuStates SystemToolItemStates() {
    using platform::SystemProgramKind;
    auto installed = [](SystemProgramKind kind) {
        return !platform::FindSystemProgram(kind).empty();
    };
    NamedMenuStates states;
    // Windows utilities with no counterpart here.
    for (const char* item :
         {"po_diskclean", "po_defrag", "po_manage", "po_removeunits", "po_cpl", "po_computer",
          "po_alltasks", "po_sysmore", "po_sysinfo", "po_convert"})
        states.SetVisible(item, false);
    const bool terminal = installed(SystemProgramKind::Terminal);
    for (const char* item : {"MenuItemOpen_commandprompt", "pmcommand"})
        states.SetVisible(item, terminal);
    // PowerShell runs inside a terminal, so its items need both programs.
    const bool powerShell = terminal && installed(SystemProgramKind::PowerShell);
    for (const char* item : {"MenuItemOpen_powershell", "MenuItemPowerShell", "pmpowershell"})
        states.SetVisible(item, powerShell);
    states.SetVisible("po_taskman", installed(SystemProgramKind::SystemMonitor));
    // The crontab listing is printed in a terminal, so po_task needs one, while mtaskscheduler
    // depends on the scheduler alone. With a scheduler but no terminal, po_task is hidden and
    // mtaskscheduler is shown.
    states.SetVisible("po_task", terminal && installed(SystemProgramKind::TaskScheduler));
    states.SetVisible("mtaskscheduler", installed(SystemProgramKind::TaskScheduler));
    for (const char* item : {"mAdmin", "mUser"})
        states.SetVisible(item, installed(SystemProgramKind::RunAs));
    // These names are the ones ConnectDesktopToolItems gives the items it creates, which is how a
    // state finds its item.
    for (const tools::DesktopToolItem& tool : tools::DesktopToolItems())
        states.SetVisible(tool.item, tools::DesktopToolAvailable(tool));
    return states;
}

namespace {

// The desktop's own tools join the system tools sub-menu: one "System tools" in the menu. The
// second environment report stays in its own sub-menu, which nothing shows.
void ConnectDesktopToolItems(TFormKivch& form) {
    MoveInto(form, "po_dispenvstrlin", SubmenuOf(form, "po_linsystemtools"), nullptr);
    QMenu* menu = SubmenuOf(form, "po_systemtools");
    for (const tools::DesktopToolItem& tool : tools::DesktopToolItems()) {
        QAction* item = MakeItem(form, QString::fromLatin1(tool.item), menu, nullptr);
        std::string caption;
        // Joins the words with single blanks and none in front: {"tool", "-a"} becomes "tool -a".
        // The caption serves as the item's text and as the heading of a failure warning.
        for (const std::string& word : tool.command)
            caption += (caption.empty() ? "" : " ") + word;
        item->setText(QString::fromStdString(caption));
        // The tool is captured by reference, so the entries of DesktopToolItems must outlive the
        // menu items; the caption is a local and is copied. Passing the form as context makes Qt
        // drop the connection when the form is destroyed, before the captured reference could
        // dangle.
        QObject::connect(item, &QAction::triggered, &form, [&form, &tool, caption] {
            LetMenusClose(form);
            ReportStart(form, tools::RunDesktopTool(tool), caption);
        });
    }
}

} // namespace

// Meant to run once the named menu items exist. The handlers hold the form by reference and read
// the selection and folder when triggered, not at connection time.
void ConnectSystemToolCommands(TFormKivch& form) {
    ConnectDesktopToolItems(form);
    for (const char* item : {"MenuItemOpen_commandprompt", "pmcommand"})
        OnAction(form, item, [&form] { OpenConsoleHere(form, 0); });
    // The job-list menu's PowerShell item opens at the list's row (its own handler).
    for (const char* item : {"MenuItemOpen_powershell", "pmpowershell"})
        OnAction(form, item, [&form] { OpenConsoleHere(form, 1); });
    for (const char* item : {"po_envstr", "po_dispenvstrlin"})
        OnAction(form, item, [&form] { ShowEnvironmentStrings(form); });
    for (const char* item : {"po_checkmotw", "pmmoremotw"})
        OnAction(form, item, [&form] { CheckMarkOfTheWeb(form, ""); });
    OnAction(form, "po_motwfull", [&form] { CheckMarkOfTheWeb(form, "full"); });
    OnAction(form, "po_taskman", [&form] { OpenTaskManager(form); });
    OnAction(form, "po_task", [&form] { ShowUserCrontab(form); });
    // The empty text lets the dialog propose the marked item or the last command.
    OnAction(form, "MenuItemOpen_run", [&form] { OpenWithApplication(form, ""); });
}
