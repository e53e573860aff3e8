#include "config/Startup.h"

#include "appearance/ThemeFile.h"
#include "config/ConfFile.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/XdgUserDirs.h"
#include "util/PathTextHelpers.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

std::string ConfPath(const ConfigurationContext& context, const char* name) {
    return context.folders.ConfFolder + name;
}

ThemeFolders ThemeFoldersOf(const ProgramFolders& folders) {
    return {folders.ShareFolder, folders.ConfFolder};
}

// Creates a folder and its parents, private to the user; an existing one is made private.
// openModeBefore, when given, receives the mode of an existing folder that was open to other users
// (else it is left as it is).
bool CreateFolder(const std::string& folder, int* openModeBefore = nullptr) {
    const bool existed = platform::IsFolder(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!platform::IsFolder(folder)) return false;
    // A folder made just now was open to nobody yet.
    const int before = platform::MakeOwnFolderPrivate(folder);
    if (openModeBefore && existed && before >= 0) *openModeBefore = before;
    return true;
}

// Reads conf.txt into the model. The read may end early; whether the file is accepted is decided
// by its check value.
ConfReadResult ReadConf(ConfigurationContext& context) {
    ConfReadContext readContext{context.hooks, context.processOptions};
    bool light = IsLightColor(SystemColorValue(SystemColor::Window), context.systemColors);
    return ReadConfFile(ConfPath(context, kConfFileName), context.settings, context.theme,
                        readContext, light);
}

// When no configuration folder could be set up, the fallback folder is created for this file
// alone, so that the reason can still be found.
void WriteConfErrorFile(const ConfigurationContext& context, const std::string& status) {
    if (!platform::IsFolder(context.folders.ConfFolder)) CreateFolder(context.folders.ConfFolder);
    platform::WriteFileAtomically(ConfPath(context, kErrorFileName), status + "\n");
}

// Writes the defaults and reads them back. False when they could not be written or read back.
bool ResetConfToDefaults(ConfigurationContext& context) {
    SetDefaultsInMemory(context);
    if (!WriteDefaultConfFile(ConfPath(context, kConfFileName), context.settings, context.theme,
                              context.hooks))
        return false;
    ReadConf(context);
    return ConfAccepted(context.settings);
}

bool CopyFileWhole(const std::string& from, const std::string& to) {
    auto content = platform::ReadRegularFile(from);
    if (!content) return false;
    // A copy that already holds these bytes is left as it is: every start would otherwise
    // rewrite and flush it.
    auto present = platform::ReadRegularFile(to);
    if (present && *present == *content) return true;
    return platform::WriteFileAtomically(to, *content);
}

} // namespace

int SetConfFolder(ProgramFolders& folders, int* openModeBefore) {
    folders.BinFolder = folders.ResFolder + "bin/";
    folders.ShareFolder = folders.ResFolder + "share/";
    const std::string portableFolder = folders.ResFolder + "conf/";
    if (platform::Exists(folders.ResFolder + kPortableMarkerName)) {
        folders.ConfFolder = portableFolder;
        return 0;
    }
    std::string perUser = platform::XdgConfigHome() + "tessaro/";
    CreateFolder(perUser, openModeBefore);
    perUser = platform::WithTrailingSeparator(platform::LexicalFullPath(perUser));
    if (platform::IsFolder(perUser)) {
        folders.ConfFolder = perUser;
        return 0;
    }
    // Neither the user's folder nor the program's own can hold the configuration.
    folders.ConfFolder = portableFolder;
    return platform::IsFolder(portableFolder) ? 0 : -1;
}

void SetDefaultsInMemory(ConfigurationContext& context) {
    SetDefaultSettings(context.settings, context.startValues, context.hooks);
    LoadBuiltInTheme(context.theme, ThemeFoldersOf(context.folders), context.systemColors);
    AdoptTheme(context.theme);
    context.hooks.LoadLanguage("volatile");
    context.hooks.SetOptionsControls();
    context.hooks.ApplyBrowserColumns();
    context.hooks.ShowConfFolder("");
    context.settings.InitialBrowserFolder = context.hooks.ComputerRootText();
}

ConfigurationOutcome LoadConfiguration(ConfigurationContext& context,
                                       const std::string& firstArgument) {
    ConfigurationOutcome outcome;
    SetDefaultsInMemory(context);
    outcome.confStatus = "1";

    if (SetConfFolder(context.folders, &outcome.confFolderOpenModeBefore) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (SetConfFolder(context.folders, &outcome.confFolderOpenModeBefore) != 0) {
            SetDefaultsInMemory(context);
            WriteConfErrorFile(context, outcome.confStatus);
            outcome.builtInDefaultsOnly = true;
            return outcome;
        }
    }

    const std::string resetMarker = ConfPath(context, kResetMarkerName);
    if (firstArgument == "-tessaroreset" || firstArgument == "-tessarototalreset") {
        platform::WriteFileAtomically(resetMarker, " \n");
        DeleteStopAllMarker(context.folders);
    }
    context.folders.RandomSeedPath = context.folders.ConfFolder + "rnd";
    outcome.confStatus = "2";

    ConfReadResult read = ReadConf(context);
    if (read.status == ConfReadStatus::Unreadable) {
        outcome.confStatus = "2a";
        outcome.unreadableReason = platform::WhyNotReadableFile(ConfPath(context, kConfFileName));
    }
    // A read that stopped before the file's end would leave every later setting at its default
    // unnoticed: while a last good copy exists, such a file is not accepted and the copy takes
    // its place.
    const bool cutShort = read.status == ConfReadStatus::Stopped &&
                          platform::IsRegularFile(ConfPath(context, kLastGoodConfFileName));
    if (ConfAccepted(context.settings) && !cutShort) {
        outcome.acceptedAsRead = true;
        // Only a file read to its last line is a good copy to fall back on.
        if (read.status == ConfReadStatus::Complete)
            CopyFileWhole(ConfPath(context, kConfFileName),
                          ConfPath(context, kLastGoodConfFileName));
        if (platform::Exists(resetMarker)) ForceDeleteFile(resetMarker);
    } else {
        if (platform::Exists(resetMarker)) {
            ForceDeleteFile(resetMarker);
        } else if (CopyFileWhole(ConfPath(context, kLastGoodConfFileName),
                                 ConfPath(context, kConfFileName))) {
            ReadConf(context);
            outcome.restoredLastGood = ConfAccepted(context.settings);
        }
        if (!ConfAccepted(context.settings)) {
            outcome.confStatus = "2b";
            if (!ResetConfToDefaults(context)) {
                SetDefaultsInMemory(context);
                WriteConfErrorFile(context, outcome.confStatus);
                outcome.builtInDefaultsOnly = true;
                return outcome;
            }
            outcome.wroteDefaults = true;
        }
    }

    LoadSelectedThemeAtStartUp(context.theme, ThemeFoldersOf(context.folders),
                               context.systemColors);
    context.hooks.ApplyThemeColors();
    SettingsValidationInputs inputs;
    inputs.screens = context.hooks.Screens();
    inputs.homeFolder = platform::HomeFolder();
    inputs.start = context.startValues;
    ValidateSettings(context.settings, inputs, context.hooks);
    context.hooks.SetOptionsControls();
    context.hooks.ShowConfFolder(context.folders.ConfFolder);
    return outcome;
}

namespace {

// What the start's reading of conf.txt leaves the user to know; empty when nothing.
std::string ConfReadProblemText(const ConfigurationOutcome& outcome,
                                const std::string& confFolder) {
    const std::string conf = confFolder + kConfFileName;
    const std::string lastGood = confFolder + kLastGoodConfFileName;
    // Changes made since the last good copy are gone: the user hears of it.
    if (outcome.unreadableReason.empty())
        return outcome.restoredLastGood ? conf + " could not be read to its end; the settings " +
                                              "were restored from " + lastGood
                                        : std::string();
    std::string text = conf + " cannot be read: " + outcome.unreadableReason + "; ";
    if (outcome.restoredLastGood) return text + "the settings were restored from " + lastGood;
    if (outcome.wroteDefaults) return text + "the default settings were written in its place";
    return text + "the default settings are used, and the settings of this session cannot be "
                  "saved there";
}

} // namespace

std::string ConfFolderMadePrivateText(int modeBefore, const std::string& confFolder) {
    if (modeBefore < 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(modeBefore) & 07777u);
    return "The configuration folder " + confFolder + " was open to other users (mode " + mode +
           "). It holds your settings and your password list: it is now closed to them.";
}

std::string ConfigurationProblemText(const ConfigurationOutcome& outcome,
                                     const std::string& confFolder) {
    const std::string madePrivate =
        ConfFolderMadePrivateText(outcome.confFolderOpenModeBefore, confFolder);
    const std::string problem = ConfReadProblemText(outcome, confFolder);
    if (madePrivate.empty() || problem.empty()) return madePrivate + problem;
    return madePrivate + "\n\n" + problem;
}

bool SaveConf(ConfigurationContext& context) {
    const std::string path = ConfPath(context, kConfFileName);
    if (SaveConfFile(path, context.settings, context.theme, context.hooks)) return true;
    context.hooks.ReportSaveFailure(path);
    return false;
}
