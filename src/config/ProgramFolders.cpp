/*
 * Derives the program's folders from its own location and the temporary and work folders from the
 * platform, then builds the stop-all marker's path on them. An empty path means that no private
 * folder is available, and it is passed on as empty so that no name is ever joined to nothing.
 * InitTempFolders must run before the marker functions, which read the folders it stores.
 */
#include "config/ProgramFolders.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PrivateTempFolder.h"
#include "util/PathTextHelpers.h"
#include "util/ShownBytes.h"
#include "util/SystemEnvironment.h"

#include <chrono>
#include <thread>

namespace {
constexpr const char* kStopAllMarkerName = ".qstopalltmp";
}

// The paths are computed once: a later change of ConfFolder does not move RandomSeedPath.
void InitProgramFolders(ProgramFolders& folders, const std::string& programFolder) {
    folders.ProgramFolder = platform::WithTrailingSeparator(programFolder);
    folders.ResFolder = folders.ProgramFolder + "res/";
    folders.BinFolder = folders.ResFolder + "bin/";
    folders.ShareFolder = folders.ResFolder + "share/";
    folders.ConfFolder = folders.ResFolder + "conf/";
    folders.RandomSeedPath = folders.ConfFolder + "rnd";
}

std::string ProgramFolderProblemText(const ProgramFolders& folders) {
    if (!folders.ProgramFolder.empty() && platform::IsFolder(folders.ProgramFolder)) return {};
    return "Tessaro cannot find its own folder \"" + TextOfBytes(folders.ProgramFolder) +
           "\": the archivers and the engine that lie beside the program cannot be started, and "
           "its languages and themes cannot be read.";
}

void InitTempFolders(ProgramFolders& folders) {
    const std::string temp = TempFolderPath();
    // No private folder: nothing derived from it, the start refuses to go on.
    folders.TempFolder = temp.empty() ? temp : platform::WithTrailingSeparator(temp);
    // Bulk data stays out of the runtime folder (a RAM disk of the session, often small): the
    // work folder lies in the user's cache, else where it always lay.
    const std::string cache = platform::PrivateCacheFolder();
    const std::string base = !cache.empty() ? cache : folders.TempFolder;
    folders.WorkFolder = temp.empty() ? temp : base + "tessaro-tmp/.tqtmp/";
    folders.DefaultWorkFolder = folders.WorkFolder;
    // A copy, so that SetCustomWorkFolder can change TempFolder later without moving the markers.
    folders.StopAllMarkerFolder = folders.TempFolder;
}

// The work folder is created here, on demand. Empty tells the caller that there is none or that it
// could not be made private.
std::string BulkWorkFolder(const ProgramFolders& folders) {
    const std::string& work = folders.WorkFolder;
    return !work.empty() && platform::EnsurePrivateFolderAndParents(work) ? work : std::string();
}

std::string MarkerFolder(const ProgramFolders& folders) {
    const std::string& base =
        folders.StopAllMarkerFolder.empty() ? folders.TempFolder : folders.StopAllMarkerFolder;
    return base.empty() ? base : platform::WithTrailingSeparator(base);
}

std::string StopAllMarkerPath(const ProgramFolders& folders) {
    const std::string folder = MarkerFolder(folders);
    return folder.empty() ? folder : folder + kStopAllMarkerName;
}

bool StopAllMarkerExists(const ProgramFolders& folders) {
    return platform::Exists(StopAllMarkerPath(folders));
}

void DeleteStopAllMarker(const ProgramFolders& folders) {
    const std::string marker = StopAllMarkerPath(folders);
    if (!platform::Exists(marker)) return;
    if (ForceDeleteFile(marker)) return;
    // A failed deletion is tried once more after half a second, which blocks the calling thread.
    // The second result is dropped, so callers are not told if the marker remains.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ForceDeleteFile(marker);
}
