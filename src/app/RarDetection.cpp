/*
 * Looks for a rar program by the settings and a fixed list of places, and records in the
 * application state whether one was found.
 */
#include "app/RarDetection.h"

#include "app/UnitKivch.h"
#include "config/Settings.h"
#include "platform/ChildProcess.h"

std::string FindRarProgram(const Settings& settings, const std::string& programFolder,
                           const std::string& binFolder) {
    // This mode comes first and rules rar out even when the user has named a program.
    if (settings.FreeSoftwareMode == 2) return "";
    // The named program is returned as it stands, with no lookup and no fallback to the list
    // below.
    if (settings.ManualRarBinary == 1) return settings.RecentCustomExecutables[0];
    // The first hit wins. The folders are joined without a separator, so they must end in a slash:
    // "/opt/app/" gives "/opt/app/rar".
    for (const std::string& candidate :
         {std::string("rar"), programFolder + "rar", binFolder + "rar", binFolder + "rar/rar"}) {
        const std::string found = platform::FindExecutable(candidate);
        if (!found.empty()) return found;
    }
    return "";
}

std::string DetectRar(TFormKivch& form) {
    AppState& state = form.state;
    const std::string rar =
        FindRarProgram(state.settings, state.folders.ProgramFolder, state.folders.BinFolder);
    state.RarAvailable = !rar.empty();
    return rar;
}
