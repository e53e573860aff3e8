#include "app/places/SessionCommands.h"

#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "config/CustomWorkFolder.h"
#include "config/SessionState.h"
#include "platform/Environment.h"
#include "util/CommandLineSafety.h"
#include "util/UnitDlg.h"

#include <QCoreApplication>

std::string ProgramPathForRestart(const AppState& state) {
    if (!state.programPath.empty()) return state.programPath;
    // By its bytes: a folder whose name is not UTF-8 comes back from Qt's text with U+FFFD.
    const std::string program = platform::RunningProgramPath();
    return program.empty() ? QCoreApplication::applicationFilePath().toStdString() : program;
}

void RestartProgram(TFormKivch& form) {
    StartNewInstance(ProgramPathForRestart(form.state));
    Verbs(form).CloseMainForm();
    // The new instance takes over: this one ends even when another window still counts as open.
    QCoreApplication::quit();
}

void SaveAndRestart(TFormKivch& form) {
    ConfigurationContext configuration = form.Configuration();
    SaveSessionState(configuration, WindowStateOf(form), form.hooks);
    RestartProgram(form);
}

void RunSystemIntegration(TFormKivch& form) {
    AppState& state = form.state;
    if (form.isVisible()) QCoreApplication::processEvents();
    RunConfigureTool(state.folders, state.system.desktopKind, state.processOptions,
                     *form.windows.FormDlg, state.language.Text(684), true);
    RestartProgram(form);
}

void RestoreCommandLineExtractOptions(AppState& state) {
    const CommandLineExtractOptions& saved = state.commandLineExtract;
    if (!saved.CommandLineExtractOverride) return;
    state.settings.ExtractToNewFolder = saved.SavedExtractToNewFolder ? 1 : 0;
    state.settings.RemoveLoneTopFolder = saved.SavedRemoveLoneTopFolder;
}

void ShutdownComputer(TFormKivch& form, const std::string& command) {
    // The system's power-off gives no grace time, so the state is saved before it is asked for.
    Verbs(form).SaveAndClose();
    AppState& state = form.state;
    if (!command.empty() &&
        IsUnsafeCommandLine(command, state.processOptions.metacharacterMode) == 0) {
        // Not waited for: the program ends while the system goes down.
        platform::ChildProcess process;
        process.output = platform::OutputMode::Discard;
        process.outlivesProgram = true;
        LaunchProcess(process, command, state.processOptions);
    }
}

void ShutdownAfterTask(TFormKivch& form, bool haltChecked) {
    if (haltChecked) ShutdownComputer(form, ShutdownCommand());
}
