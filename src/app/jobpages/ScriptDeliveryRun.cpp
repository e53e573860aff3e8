#include "app/jobpages/ScriptDeliveryRun.h"

#include "create/ScriptCreation.h"
#include "extract/ScriptDelivery.h"
#include "platform/ChildProcess.h"
#include "platform/StopSignals.h"
#include "tasks/LauncherTexts.h"
#include "tasks/TaskOutput.h"
#include "tasks/TaskReport.h"
#include "util/MessageDialog.h"

#include <cstring>
#include <iostream>

namespace {

// English only, as the task window's report says it.
constexpr const char* kNotExtracted = "Not extracted:";
constexpr const char* kItemsNotExtracted = "item(s) not extracted";

// A message as a line on a terminal: its CR LF line ends as LF.
std::string TerminalText(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

// A tool's failure as the task window's status says it: its own words (the Kiv engine's
// refusal of backend's run among them), else its code's.
std::string ToolFailureText(int code, const std::string& outputTail, const std::string& archive,
                            const std::string& backend = "") {
    TaskOutput output;
    output.Append(outputTail);
    output.Finish();
    std::string status = ToolFailureStatus(output, "", code, archive);
    if (status.empty()) status = EngineRefusalStatus(backend, code, outputTail);
    return status.empty() ? GetExitCodeText(code, false, "", DefaultLauncherTexts()) : status;
}

// The end of the first tool run that failed, as the task window's status says it, and what the
// archive's run left out; empty when no tool failed.
std::string FailedRunText(const extract::DeliveryOutcome& outcome, const std::string& backend) {
    if (outcome.job.archives.empty()) return "";
    const extract::ArchiveOutcome& archive = outcome.job.archives.front();
    for (const extract::ToolRun& run : outcome.runs) {
        if (run.exitCode == 0 || run.exitCode == platform::kExitStoppedByUser) continue;
        std::string status =
            ToolFailureText(run.exitCode, run.outputTail, archive.archive, backend);
        if (!run.diskFailure.empty() && status.find(run.diskFailure) == std::string::npos)
            status += ": " + run.diskFailure;
        if (!archive.failedEntries.empty())
            status +=
                " - " + std::to_string(archive.failedEntries.size()) + " " + kItemsNotExtracted;
        for (const std::string& entry : archive.failedEntries)
            status += std::string("\r\n") + kNotExtracted + " " + entry;
        return status;
    }
    return "";
}

// OK's words on standard error. Its one question (a run no record of which can be written) is
// answered No: a script may run where nobody is there to answer, and the archive stays as it is.
class TerminalDialogs : public MessageDialogs {
public:
    int Show(const MessageDialogRequest& request) override {
        std::cerr << TerminalText(request.message) << std::endl;
        return request.visible[kNo] ? mrNo : request.visible[kCancel] ? mrCancel : mrOk;
    }
};

} // namespace

int RunScriptCreation(const std::vector<std::string>& arguments, MessageDialogs& dialogs,
                      const std::function<void(int)>& waitEvents) {
    create::ScriptCreation creation;
    std::string why;
    if (!create::ParseCreationArguments(arguments, creation, why)) {
        dialogs.ShowErrorMessage("2: " + why);
        return 2;
    }
    const create::CreationOutcome outcome =
        create::RunScriptCreation(creation, {&dialogs, waitEvents});
    // A window kept what the tool said: its failure is said there, as the task window says it.
    if (waitEvents && outcome.toolCode != 0 && outcome.toolCode != -1 &&
        outcome.toolCode != platform::kExitStoppedByUser)
        dialogs.ShowErrorMessage(
            ToolFailureText(outcome.toolCode, outcome.outputTail, outcome.archive));
    return outcome.exitCode;
}

int RunScriptDelivery(const std::vector<std::string>& arguments, const DeliverySay& say,
                      const std::function<void(int)>& waitEvents,
                      const std::function<bool()>& stop) {
    extract::ScriptDelivery delivery;
    std::string why;
    if (!extract::ParseDeliveryArguments(arguments, delivery, why)) {
        if (say.failed) say.failed("2: " + why);
        return 2;
    }
    extract::ExtractJobHooks hooks;
    hooks.warn = say.warn;
    hooks.waitEvents = waitEvents;
    hooks.stopRequested = stop;
    const extract::DeliveryOutcome outcome = extract::RunScriptDelivery(delivery, hooks);
    if (outcome.job.archives.empty()) return 2;
    const extract::ArchiveOutcome& archive = outcome.job.archives.front();
    const int code = extract::RunEndCode(archive);
    if (const std::string failed = FailedRunText(outcome, delivery.built.backendKey);
        !failed.empty() && say.failed)
        say.failed(failed);
    return code;
}

bool IsDeliveryLine(const std::vector<std::string>& words, const std::string& program) {
    return words.size() >= 2 && !program.empty() && words[0] == program &&
           words[1] == extract::kScriptDeliverySwitch;
}

bool IsCreationLine(const std::vector<std::string>& words, const std::string& program) {
    return words.size() >= 2 && !program.empty() && words[0] == program &&
           words[1] == create::kScriptCreationSwitch;
}

int RunScriptDeliverySwitch(const std::vector<std::string>& argv) {
    const auto print = [](const std::string& text) {
        std::cerr << TerminalText(text) << std::endl;
    };
    const std::vector<std::string> arguments(argv.begin() + std::min<long>(2, long(argv.size())),
                                             argv.end());
    if (argv.size() >= 2 && argv[1] == create::kScriptCreationSwitch) {
        TerminalDialogs dialogs;
        return RunScriptCreation(arguments, dialogs);
    }
    // A stop ends the tool first; the staging folder goes as the run ends.
    const platform::StopSignalCatch signals;
    const int code = RunScriptDelivery(arguments, {print, print}, {},
                                       [] { return platform::StopSignalCatch::Caught() != 0; });
    if (const int signal = platform::StopSignalCatch::Caught(); signal != 0) {
        print("Stopped by " + std::string(::sigabbrev_np(signal) ? "SIG" : "") +
              (::sigabbrev_np(signal) ? ::sigabbrev_np(signal) : std::to_string(signal)) +
              ": nothing more was extracted, and the run's staging folder is removed");
        return 128 + signal;
    }
    return code;
}
