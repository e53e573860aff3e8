#pragma once

#include <map>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// What configure-tessaro puts into the user's data folder so that the desktop knows the program:
// its .desktop file with the archive types it opens, and the file-manager actions that call the
// program's extraction and archiving switches.
namespace integration {

// Exit codes, as the program's tools use them.
inline constexpr int kDone = 0;
inline constexpr int kWriteFailed = 2;
inline constexpr int kBadArguments = 7;

// One file below the data folder.
struct IntegrationFile {
    std::string relativePath; // below the data folder, "/" between folders
    std::string content;
    mode_t mode = 0644;
};

// The archive types the program opens, by their shared-mime-info names.
const std::vector<std::string>& ArchiveMimeTypes();

// An argument of a Desktop Entry Exec key: in double quotes with '"', '`', '$' and '\' escaped,
// '%' doubled, and then the string-value escaping of the key file ('\' doubled).
std::string DesktopExecArgument(const std::string& argument);
// The string-value escaping of a key file value: '\' doubled.
std::string DesktopStringValue(const std::string& value);
// A text in single quotes for /bin/sh.
std::string ShellSingleQuoted(const std::string& text);

// The captions of the file-manager actions by text number; a missing or empty one is English.
using ActionCaptions = std::map<int, std::string>;
// The captions in the language the user chose in the program: the "[language]" line of conf.txt
// (the program's own conf folder when it is portable, else $XDG_CONFIG_HOME/tessaro/), read from
// the program's "lang" folder; English when either is missing.
ActionCaptions CaptionsOfChosenLanguage(const std::string& programFolder);

// Every file that integrates the program at programPath, in writing order.
std::vector<IntegrationFile> IntegrationFiles(const std::string& programPath,
                                              const ActionCaptions& captions);
// The relative paths of every file the program writes (for the removal).
std::vector<std::string> IntegrationPaths();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; with a trailing "/".
std::string UserDataFolder();

// Writes the files below dataFolder, each by a temporary file renamed over the old one, creating
// the folders they need and refusing any folder below dataFolder that is a symbolic link. One
// line per file goes to out. kWriteFailed when a file could not be written.
int InstallFiles(const std::string& dataFolder, const std::vector<IntegrationFile>& files,
                 std::ostream& out, std::ostream& err);
// Removes exactly the program's files (regular files only) below dataFolder.
int RemoveFiles(const std::string& dataFolder, std::ostream& out, std::ostream& err);

// The whole program: "/DIR=<program folder>" installs or refreshes, "/REMOVE" removes.
int RunConfigureTessaro(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

} // namespace integration
