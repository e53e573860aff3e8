#include "config/CustomWorkFolder.h"

#include "platform/ChildProcess.h"
#include "platform/Environment.h"
#include "platform/InstanceLock.h"
#include "platform/PrivateTempFolder.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

namespace {

constexpr int kCustomWorkingDirectoryMode = 3;
constexpr int kDefaultCommandLengthLimit = 32768;

} // namespace

bool SetCustomWorkFolder(ProgramFolders& folders, const Settings& settings,
                         ProcessOptions& options) {
    options.commandLengthLimit = kDefaultCommandLengthLimit;
    const std::string& custom = settings.CustomWorkFolder;
    if (settings.WorkingDirectoryMode != kCustomWorkingDirectoryMode || custom.empty() ||
        !DirExistsLoose(custom))
        return false;
    const std::string base = platform::WithTrailingSeparator(custom);
    const std::string area = base + "tessaro-tmp/";
    const std::string work = area + ".tqtmp/";
    // The work area holds extracted files and markers: others may not read it or plant a link.
    if (!platform::EnsurePrivateFolder(area) || !platform::EnsurePrivateFolder(work)) return false;
    // Markers and lock files stay where every instance looks for them (StopAllMarkerFolder):
    // an instance started before the setting changed meets them there too.
    folders.TempFolder = base;
    folders.WorkFolder = work;
    // What this instance makes there is its own while it runs, whoever else uses the folder.
    platform::HoldOwnInstance(work);
    return true;
}

std::string ConfigureToolCommand(const ProgramFolders& folders, unsigned char desktopKind) {
    const std::string exe =
        QuoteForCommandLine(GuardFileName(folders.BinFolder, desktopKind) + kConfigureToolName);
    const std::string dir = QuoteForCommandLine(GuardFileName(folders.ProgramFolder, desktopKind));
    return exe + " /DIR=" + dir;
}

int RunConfigureTool(const ProgramFolders& folders, unsigned char desktopKind,
                     ProcessOptions& options, MessageDialogs& dialogs,
                     const std::string& refusedText, bool wait) {
    const std::string cmd = ConfigureToolCommand(folders, desktopKind);
    if (IsUnsafeCommandLine(cmd, options.metacharacterMode) != 0) {
        if (!cmd.empty()) dialogs.ShowWarningMessage(refusedText + " " + cmd);
        return -1;
    }
    platform::ChildProcess process;
    process.output = platform::OutputMode::Discard;
    if (LaunchProcess(process, cmd, options) != 0) return -1;
    return wait ? process.WaitForExit() : 0;
}

void WarnQuoteInPassword(MessageDialogs& dialogs, const std::string& quoteWarningText) {
    dialogs.ShowWarningMessage(GetQuoteChar() + " " + quoteWarningText);
}
