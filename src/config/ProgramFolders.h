#pragma once

#include <string>

// The program's folders, each ending with "/".
struct ProgramFolders {
    std::string ProgramFolder;     // folder of the running program
    std::string ResFolder;         // ProgramFolder + "res/"
    std::string BinFolder;         // ResFolder + "bin/": one sub-folder per external tool
    std::string ShareFolder;       // ResFolder + "share/": languages, themes, presets, icons
    std::string ConfFolder;        // ResFolder + "conf/" until the configuration folder is chosen
    std::string TempFolder;        // the user's private temporary folder
    std::string WorkFolder;        // TempFolder + "tessaro-tmp/.tqtmp/", or the custom work folder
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
// TempFolder, WorkFolder and DefaultWorkFolder. Nothing is created on disk.
void InitTempFolders(ProgramFolders& folders);

// The one place that names the stop-all marker, for its writer (the task window's "Cancel All")
// and for every reader (the task loops).
std::string StopAllMarkerPath(const ProgramFolders& folders);
// The private folder of the markers and lock files, with a trailing separator.
std::string MarkerFolder(const ProgramFolders& folders);
bool StopAllMarkerExists(const ProgramFolders& folders);
void DeleteStopAllMarker(const ProgramFolders& folders);
