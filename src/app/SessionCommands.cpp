/*
 * Ends or restarts the program, with or without saving the session first, and can start a system
 * shutdown on the way out. It also puts back extraction settings that the command line had
 * replaced.
 */
#include "app/SessionCommands.h"

#include "app/MainWindowLifeCycle.h"
#include "app/UnitKivch.h"
#include "config/SessionState.h"
#include "util/CommandLineSafety.h"

void RestartProgram(TFormKivch& form) {
    StartNewInstance(form.state.programPath);
    CloseMainForm(form);
}

void SaveAndRestart(TFormKivch& form) {
    ConfigurationContext configuration = form.Configuration();
    // Saving comes before the restart, so the new instance does not start ahead of the saved
    // state.
    SaveSessionState(configuration, WindowStateOf(form), form.hooks);
    RestartProgram(form);
}

void RestoreCommandLineExtractOptions(AppState& state) {
    const CommandLineExtractOptions& saved = state.commandLineExtract;
    // Without an override the saved values mean nothing, and copying them would overwrite the
    // user's settings.
    if (!saved.CommandLineExtractOverride) return;
    state.settings.ExtractToNewFolder = saved.SavedExtractToNewFolder ? 1 : 0;
    state.settings.RemoveLoneTopFolder = saved.SavedRemoveLoneTopFolder;
}

void ShutdownComputer(TFormKivch& form, const std::string& command) {
    AppState& state = form.state;
    // An empty command, or one that the command line check turns down, starts nothing, but the
    // state is still saved and the program still closes.
    if (!command.empty() &&
        IsUnsafeCommandLine(command, state.processOptions.metacharacterMode) == 0) {
        // Not waited for: the state is saved and the program closes while the system goes down.
        platform::ChildProcess process;
        // The output is dropped because the program does not stay to read it.
        process.output = platform::OutputMode::Discard;
        LaunchProcess(process, command, state.processOptions);
    }
    SaveAndClose(form);
}

void ShutdownAfterTask(TFormKivch& form, bool haltChecked) {
    // With the box unchecked nothing happens, and the window stays open.
    if (haltChecked) ShutdownComputer(form, ShutdownCommand());
}
