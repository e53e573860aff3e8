#pragma once

#include <string>

// The program's folders, each ending with "/".
struct ProgramFolders {
    std::string ProgramFolder; // folder of the running program
    std::string ResFolder;     // ProgramFolder + "res/"
    std::string BinFolder;     // ResFolder + "bin/": one sub-folder per external tool
    std::string ShareFolder;   // ResFolder + "share/": languages, themes, presets, icons
    std::string ConfFolder;    // ResFolder + "conf/" until the configuration folder is chosen
    std::string TempFolder;    // the user's private temporary folder
    // Where bulk data goes (previews, staged TARs, copies of whole archives): the private cache
    // folder's "tessaro-tmp/.tqtmp/" (TempFolder's when there is none), or the custom work folder.
    std::string WorkFolder;
    std::string DefaultWorkFolder; // the first WorkFolder, to reset a custom one
    std::string RandomSeedPath;    // ConfFolder + "rnd"
    // Where the stop-all marker and the lock files lie: the private temporary folder, whatever
    // the settings say of the work folder.
    std::string StopAllMarkerFolder;
};

// The folders below the program folder (ResFolder, BinFolder, ShareFolder, ConfFolder).
void InitProgramFolders(ProgramFolders& folders, const std::string& programFolder);
// Why the program's own folder cannot be used (it is no folder on disk: the tools and shared
// files beside the program cannot be reached); empty when it can.
std::string ProgramFolderProblemText(const ProgramFolders& folders);
// TempFolder, WorkFolder and DefaultWorkFolder. Of the work folder's path only the private cache
// folder is made (platform::PrivateCacheFolder).
void InitTempFolders(ProgramFolders& folders);

// The folder for bulk work data (previews, staged TARs, copies of whole archives), the one rule
// every road follows, a script's too: the work folder, made private (mode 0700, the user's own,
// never a link) where it is missing. Empty when it cannot be had.
std::string BulkWorkFolder(const ProgramFolders& folders);

// The one place that names the stop-all marker, for its writer (the task window's "Cancel All")
// and for every reader (the task loops).
std::string StopAllMarkerPath(const ProgramFolders& folders);
// The private folder of the markers and lock files, with a trailing separator.
std::string MarkerFolder(const ProgramFolders& folders);
bool StopAllMarkerExists(const ProgramFolders& folders);
void DeleteStopAllMarker(const ProgramFolders& folders);
