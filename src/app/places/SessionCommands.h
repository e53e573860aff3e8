#pragma once

#include <string>

struct AppState;
class TFormKivch;

// The ways the program ends or starts again, built from the same few steps: save the state
// (through the close handler), start a new instance, close without saving.

// The running program's own path: the one the start recorded, else the one Qt reports.
std::string ProgramPathForRestart(const AppState& state);
// Starts the program again by its own path and closes this instance without saving, so conf.txt
// stays as it is on disk.
void RestartProgram(TFormKivch& form);
// Saves the state, then restarts.
void SaveAndRestart(TFormKivch& form);
// Runs the system-integration program and waits for it, then restarts without saving.
void RunSystemIntegration(TFormKivch& form);
// Puts back the two extraction options a command-line run changed for itself.
void RestoreCommandLineExtractOptions(AppState& state);
// Saves and closes, then runs the system's shut-down command (when it has one).
void ShutdownComputer(TFormKivch& form, const std::string& command);
// The end of an archive or extraction job with "Halt system when task is completed" ticked.
void ShutdownAfterTask(TFormKivch& form, bool haltChecked);
