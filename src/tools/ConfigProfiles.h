#pragma once

#include "util/ToolResolver.h"

#include <functional>
#include <string>
#include <vector>

// Configuration profiles: the whole configuration folder packed by 7z into
// "Profiles/<name>.profile.7z", and such an archive put back in its place. A profile may come from
// anywhere, so loading unpacks it into a private staging folder, checks it, and only then swaps it
// in, keeping the current files until the swap has succeeded.

inline constexpr const char* kProfilesFolderName = "Profiles";
inline constexpr const char* kProfileExtension = ".profile.7z";

struct ProfileToolContext {
    std::string confFolder; // ends with "/"
    ToolLocations tools;
    int metacharacterMode = 0;
    // The password (keyfile digest already in front); empty: none. It reaches 7z on its
    // standard input only.
    std::string password;
    bool encryptNames = false;          // saving: "-mhe=on" with a password
    std::string workSwitch;             // saving: the work-folder switch as one word, or empty
    std::function<void()> whileWaiting; // called now and then while 7z runs
    std::string commandLine;            // out: the line as shown to the user (never the password)
    std::string toolOutput;             // out: what 7z printed
};

// The profile's name from a name the save dialog returned: its last component, without the
// profile extension. Empty: nothing to save.
std::string ProfileNameFromChoice(const std::string& chosen);
// ConfFolder + "Profiles/" + name + ".profile.7z".
std::string ProfilePath(const std::string& confFolder, const std::string& name);

enum class ProfileStatus {
    Done,
    UnsafeCommand, // the safety check refused the line (commandLine holds it)
    ToolFailed,    // 7z ended with an error, or could not be started
    Refused,       // the profile holds a link, an absolute or ".." name, or a conf.txt that fails
    SwapFailed,    // the files could not be swapped in; the earlier ones are back
};

// Packs the configuration folder, without its profiles, into target. 7z writes to a temporary
// name renamed over target only when it succeeds, so a failed save leaves no partial profile.
ProfileStatus SaveProfileArchive(ProfileToolContext& context, const std::string& target);

// The files and folders of the configuration folder that a loaded profile replaces.
const std::vector<std::string>& ProfileReplacedItems();

// Checks and unpacks the profile into a staging folder inside the configuration folder and
// swaps the staged items in. On any failure the configuration folder is as it was.
ProfileStatus LoadProfileArchive(ProfileToolContext& context, const std::string& profile);
