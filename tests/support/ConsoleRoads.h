#pragma once

// A console text run the two ways it runs without OK: by the Launch task (the launcher's own
// line runner) and as the saved script (the shell script written from it, run with sh).
#include "platform/ChildProcess.h"
#include "tasks/TaskLauncher.h"
#include "tasks/TaskScripts.h"

#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

enum class ConsoleRoad {
    Launch,
    SavedScript,
};

inline const char* NameOf(ConsoleRoad road) {
    return road == ConsoleRoad::Launch ? "Launch task" : "saved script";
}

struct ConsoleRun {
    int exitCode = -1; // -1: the Launch task refused a line
    std::string said;  // the Launch task's messages, or the script's output
};

// The messages the Launch task shows, kept.
class KeptMessages : public MessageDialogs {
public:
    int Show(const MessageDialogRequest& request) override {
        said += request.title + ": " + request.message + "\n";
        return mrOk;
    }
    std::string said;
};

// Runs text by road; the saved script is written to folder + "console.sh" and run in folder.
inline ConsoleRun RunConsoleText(const std::string& text, ConsoleRoad road,
                                 const std::string& folder) {
    ConsoleRun run;
    if (road == ConsoleRoad::Launch) {
        Settings settings;
        LauncherState state;
        TaskWindowValues task;
        ProgramFolders folders;
        LanguageState language;
        ProcessOptions options;
        KeptMessages messages;
        LauncherContext ctx{settings, state, task, folders, language, options, messages};
        const JobLinesResult result = RunJobLines(ctx, text);
        run.exitCode = result.refused ? -1 : result.exitCode;
        run.said = messages.said;
        return run;
    }
    const std::string script = folder + "console.sh";
    std::ofstream(script, std::ios::binary) << ShellScriptFromText(text);
    const platform::ProcessOutcome outcome = platform::RunAndCapture({"sh", script}, {}, folder);
    run.exitCode = outcome.exitCode;
    run.said = ShellScriptFromText(text) + "\n" + outcome.output;
    return run;
}

// The lines of a script as the console holds them.
inline std::string ConsoleTextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace testing_support
