#pragma once

#include "appearance/ThemeColors.h"
#include "appearance/ThemeSettings.h"
#include "config/ConfHooks.h"
#include "config/ProgramFolders.h"
#include "config/Settings.h"
#include "config/SettingsDefaults.h"
#include "config/SettingsValidation.h"
#include "util/ProcessLaunch.h"

#include <string>

// What the start-up sequence calls beyond reading conf.txt; do-nothing defaults, the main window
// overrides what it has.
class StartupHooks : public ConfHooks {
public:
    // The controls of the settings pages, the archive and extract pages show the settings.
    virtual void SetOptionsControls() {}
    virtual void ApplyBrowserColumns() {}
    // The theme's colours go to every window.
    virtual void ApplyThemeColors() {}
    // The configuration folder shown on the settings page.
    virtual void ShowConfFolder(const std::string& /*folder*/) {}
    // The screens a window may stand on, primary first; none: window positions are not checked.
    virtual std::vector<ScreenRect> Screens() { return {}; }
    // A settings file could not be written: the user is told, the old file stays whole.
    virtual void ReportSaveFailure(const std::string& /*path*/) {}
};

// Everything the configuration sequence reads and writes.
struct ConfigurationContext {
    ProgramFolders& folders;
    Settings& settings;
    ThemeSettings& theme;
    ProcessOptions& processOptions;
    StartupHooks& hooks;
    SystemColors systemColors;       // the system's colours, for the theme's accent choice
    SettingsStartValues startValues; // machine-dependent defaults
    bool interactiveSession = true;  // false while a task started from the command line runs
};

// Files of the configuration folder.
inline constexpr const char* kConfFileName = "conf.txt";
inline constexpr const char* kLastGoodConfFileName = "conf-lastgood.txt";
inline constexpr const char* kResetMarkerName = "tessaro-reset.txt";
inline constexpr const char* kErrorFileName = "tessaro-error.txt";
inline constexpr const char* kPortableMarkerName = "portable";

struct ConfigurationOutcome {
    // The step in progress when the sequence ended: "1" choosing the folder, "2" reading conf.txt,
    // "2a" conf.txt could not be read, "2b" rewriting the defaults.
    std::string confStatus;
    bool acceptedAsRead = false;      // conf.txt passed its check on the first read
    bool restoredLastGood = false;    // conf-lastgood.txt replaced a failing conf.txt
    bool wroteDefaults = false;       // no usable file was left: the defaults were written
    bool builtInDefaultsOnly = false; // nothing could be written: built-in defaults in memory
    // Why an existing conf.txt could not be read (a folder in its place, no permission); empty
    // when it was read or did not exist.
    std::string unreadableReason;
    // The mode the per-user configuration folder had when this start closed it to other users;
    // -1 when it was private already.
    int confFolderOpenModeBefore = -1;
};

// What the user is told about the start's configuration folder and its reading of conf.txt;
// empty when there is nothing to tell. confFolder: the folder the outcome concerns.
std::string ConfigurationProblemText(const ConfigurationOutcome& outcome,
                                     const std::string& confFolder);

// Chooses the configuration folder: ResFolder + "conf/" when the file "portable" lies in
// ResFolder, else $XDG_CONFIG_HOME/tessaro/ (default ~/.config/tessaro/), created when missing.
// The folder is made private to the user; openModeBefore, when given, receives the mode it had
// when it was open to other users (else it is left as it is). 0 when ConfFolder is set.
int SetConfFolder(ProgramFolders& folders, int* openModeBefore = nullptr);

// The sentence that says the configuration folder was closed to other users; empty for -1.
std::string ConfFolderMadePrivateText(int modeBefore, const std::string& confFolder);

// The configuration sequence of the first show: defaults, configuration folder, reset switches
// ("-tessaroreset", "-tessarototalreset" as firstArgument), conf.txt accepted by its check value,
// else conf-lastgood.txt, else the defaults written; then the theme, the validation and the
// controls. conf-lastgood.txt receives a copy only of a conf.txt that passed its check.
ConfigurationOutcome LoadConfiguration(ConfigurationContext& context,
                                       const std::string& firstArgument);

// Every setting and the theme to their built-in values, the built-in texts.
void SetDefaultsInMemory(ConfigurationContext& context);

// Writes conf.txt (temporary file renamed over it). False when it could not be written; the old
// file is then left whole.
bool SaveConf(ConfigurationContext& context);
