#include "tools/ConfigProfiles.h"

#include "config/ConfFile.h"
#include "config/Startup.h"
#include "extract/EntryNameCheck.h"
#include "extract/ExtractStaging.h"
#include "platform/ChildProcess.h"
#include "platform/FolderTreeRemoval.h"
#include "platform/ServedRun.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kPackSwitches[] = {"-t7z",    "-m0=LZMA", "-mmt=on", "-mx5",
                                     "-md=16m", "-mfb=32",  "-ms=2g"};
// 7z matches the exclusion with case on this system: the folder's own name.
const std::string kExcludeProfiles = std::string("-xr0!") + kProfilesFolderName;

std::string Quoted(const std::string& path) {
    return QuoteForCommandLine(GuardFileName(path, 0));
}

std::string WithoutTrailingSeparator(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The line the user may be shown and the safety check reads: the program, then the arguments,
// paths quoted. The password is never part of it.
std::string CommandLineOf(const ResolvedTool& tool, const std::vector<std::string>& arguments,
                          size_t firstPath) {
    std::string line = tool.command;
    for (size_t i = 0; i < arguments.size(); ++i)
        line += " " + (i >= firstPath ? Quoted(arguments[i]) : arguments[i]);
    return line;
}

platform::ProcessOutcome RunSevenZip(ProfileToolContext& context,
                                     std::vector<std::string> arguments, const std::string& input,
                                     const std::string& workingFolder = {}) {
    arguments.insert(arguments.begin(), ResolveSevenZip(context.tools).path);
    platform::ProcessOutcome outcome =
        platform::RunAndCaptureServing(arguments, input, workingFolder, context.whileWaiting);
    context.toolOutput = outcome.output;
    return outcome;
}

// What 7z reads when it asks for a password: the password, or a placeholder that makes an
// encrypted profile fail instead of waiting for an answer.
std::string PasswordInput(const ProfileToolContext& context) {
    return (context.password.empty() ? std::string("nocrypt") : context.password) + "\n";
}

bool IsPlainTree(const std::string& staging) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(staging, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::file_type type = it->symlink_status(error).type();
        if (type != fs::file_type::regular && type != fs::file_type::directory) return false;
        const std::string relative = fs::relative(it->path(), staging, error).string();
        if (error || IsOutsideBaseFolder(staging, relative) != 0) return false;
    }
    return !error;
}

bool StagedConfPasses(const std::string& staging) {
    const std::string conf = staging + kConfFileName;
    std::error_code error;
    if (fs::symlink_status(conf, error).type() != fs::file_type::regular) return false;
    ConfHooks hooks;
    ProcessOptions options;
    ConfReadContext readContext{hooks, options};
    Settings settings;
    ThemeSettings theme;
    ReadConfFile(conf, settings, theme, readContext, true);
    return ConfAccepted(settings);
}

// The top-level names a swap touches: the replaced items and whatever the profile brings.
std::vector<std::string> SwapNames(const std::string& staging) {
    std::vector<std::string> names = ProfileReplacedItems();
    std::error_code error;
    for (const fs::directory_entry& item : fs::directory_iterator(staging, error)) {
        const std::string name = item.path().filename().string();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

bool Present(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Moves the current items to backup and the staged ones in, all by rename inside one folder.
// On a failure every step done is undone.
bool SwapIn(const std::string& conf, const std::string& staging, const std::string& backup) {
    struct Step {
        std::string from, to;
    };
    std::vector<Step> done;
    const auto move = [&done](const std::string& from, const std::string& to) {
        std::error_code error;
        fs::rename(from, to, error);
        if (error) return false;
        done.push_back({from, to});
        return true;
    };
    bool ok = true;
    for (const std::string& name : SwapNames(staging)) {
        if (name == kProfilesFolderName) continue; // the profiles stay where they are
        if (Present(conf + name) && !move(conf + name, backup + name)) ok = false;
        if (ok && Present(staging + name) && !move(staging + name, conf + name)) ok = false;
        if (!ok) break;
    }
    if (ok) return true;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::error_code error;
        fs::rename(it->to, it->from, error);
    }
    return false;
}

} // namespace

std::string ProfileNameFromChoice(const std::string& chosen) {
    std::string name = WithoutTrailingSeparator(chosen);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::string extension = kProfileExtension;
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    if (name == "." || name == "..") return {};
    return name;
}

std::string ProfilePath(const std::string& confFolder, const std::string& name) {
    return confFolder + kProfilesFolderName + "/" + name + kProfileExtension;
}

const std::vector<std::string>& ProfileReplacedItems() {
    static const std::vector<std::string> items = {"conf.txt",
                                                   "conf-lastgood.txt",
                                                   "textpreview.txt",
                                                   "tabs.txt",
                                                   "bookmarks.txt",
                                                   "custedit.txt",
                                                   "pm",
                                                   "Compression settings",
                                                   "Layouts",
                                                   "Scheduled scripts",
                                                   "Scripts",
                                                   "themes"};
    return items;
}

ProfileStatus SaveProfileArchive(ProfileToolContext& context, const std::string& target) {
    const std::string partial = target + ".partial";
    std::vector<std::string> arguments = {"a"};
    arguments.insert(arguments.end(), std::begin(kPackSwitches), std::end(kPackSwitches));
    if (!context.workSwitch.empty()) arguments.push_back(context.workSwitch);
    if (!context.password.empty()) {
        // A bare "-p": 7z reads the password from its standard input.
        arguments.push_back("-p");
        if (context.encryptNames) arguments.push_back("-mhe=on");
    }
    const size_t firstPath = arguments.size();
    arguments.push_back(partial);
    arguments.push_back(context.confFolder + "*");
    context.commandLine = CommandLineOf(ResolveSevenZip(context.tools), arguments, firstPath) +
                          " " + Quoted(kExcludeProfiles);
    // 7z runs inside the folder: a "*" or "?" in the folder's own path would be a pattern too.
    arguments.back() = "*";
    arguments.push_back(kExcludeProfiles);
    if (IsUnsafeCommandLine(context.commandLine, context.metacharacterMode) != 0)
        return ProfileStatus::UnsafeCommand;
    ForceDeleteFile(partial);
    const platform::ProcessOutcome outcome =
        RunSevenZip(context, arguments, context.password.empty() ? "" : context.password + "\n",
                    context.confFolder);
    std::error_code error;
    if (outcome.exitCode == 0) fs::rename(partial, target, error);
    if (outcome.exitCode != 0 || error) {
        ForceDeleteFile(partial);
        return ProfileStatus::ToolFailed;
    }
    return ProfileStatus::Done;
}

ProfileStatus LoadProfileArchive(ProfileToolContext& context, const std::string& profile) {
    const std::string conf = context.confFolder;
    const std::vector<std::string> shown = {"x", "-aoa", "-o" + WithoutTrailingSeparator(conf),
                                            profile};
    context.commandLine = CommandLineOf(ResolveSevenZip(context.tools), shown, 2);
    if (IsUnsafeCommandLine(context.commandLine, context.metacharacterMode) != 0)
        return ProfileStatus::UnsafeCommand;
    const std::string input = PasswordInput(context);
    // The names are checked before anything is written.
    const platform::ProcessOutcome listing =
        RunSevenZip(context, {"l", "-slt", "-spd", "--", profile}, input);
    if (listing.exitCode != 0) return ProfileStatus::ToolFailed;
    const std::vector<extract::ListedEntry> entries =
        extract::SevenZipTechnicalEntries(listing.output);
    if (entries.empty() || extract::FirstUnsafeEntry(entries)) return ProfileStatus::Refused;
    for (const extract::ListedEntry& entry : entries)
        if (entry.isLink || entry.isHardLink) return ProfileStatus::Refused;

    extract::StagingFolder staging(conf);
    if (!staging.valid()) return ProfileStatus::SwapFailed;
    // 7z reads "*" in "-o" as the archive's name: it writes into its working folder instead;
    // "-spd" takes a "*" or "?" in the archive's own name literally.
    const platform::ProcessOutcome unpacked = RunSevenZip(
        context, {"x", "-aoa", "-y", "-spd", "-o.", "--", profile}, input, staging.path());
    if (unpacked.exitCode != 0) return ProfileStatus::ToolFailed;
    if (!IsPlainTree(staging.path()) || !StagedConfPasses(staging.path()))
        return ProfileStatus::Refused;

    // The earlier files wait in a second private folder until the swap is complete.
    extract::StagingFolder backup(conf);
    if (!backup.valid()) return ProfileStatus::SwapFailed;
    if (!SwapIn(conf, staging.path(), backup.path())) return ProfileStatus::SwapFailed;
    return ProfileStatus::Done;
}
