#include "appearance/ThemeInstall.h"

#include "appearance/ThemeLimits.h"
#include "appearance/ThemeValueBlock.h"
#include "extract/EntryNameCheck.h"
#include "extract/ExtractStaging.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FolderTreeRemoval.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackSwitches = " a -t7z -m0=LZMA -mmt=on -mx5 -md=16m -mfb=32 -ms=2g -spd";

std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string UpperExtension(const std::string& path) {
    const std::string name = NameAfterDelimiter(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : Upper(name.substr(dot));
}

// A theme name becomes one folder name: no separator, not "." or "..", a valid item name.
bool IsUsableThemeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           IsInvalidItemName(name) == 0;
}

std::string QuotedPath(const std::string& path) {
    return QuoteForCommandLine(GuardFileName(path, 0));
}

platform::ProcessOutcome RunSevenZip(ThemeToolContext& context, std::vector<std::string> arguments,
                                     const std::string& workingFolder = {}) {
    ++context.toolRuns;
    const ResolvedTool tool = ResolveSevenZip(context.tools);
    arguments.insert(arguments.begin(), tool.path);
    // An encrypted theme would make 7z ask: a placeholder answer makes it fail instead.
    return platform::RunAndCapture(arguments, "nocrypt\n", workingFolder);
}

// One folder named as the theme at the top, its theme.txt a regular file, and nothing but regular
// files and folders below it. Links are never followed.
bool IsPlainThemeTree(const std::string& staging, const std::string& name) {
    std::error_code error;
    int topItems = 0;
    for (const fs::directory_entry& item : fs::directory_iterator(staging, error)) {
        ++topItems;
        if (item.path().filename() != name) return false;
    }
    if (error || topItems != 1) return false;
    const fs::path top = fs::path(staging) / name;
    if (fs::symlink_status(top, error).type() != fs::file_type::directory) return false;
    if (fs::symlink_status(top / "theme.txt", error).type() != fs::file_type::regular) return false;
    for (auto it = fs::recursive_directory_iterator(top, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::file_type type = it->symlink_status(error).type();
        if (type != fs::file_type::regular && type != fs::file_type::directory) return false;
    }
    return !error;
}

// Unpacks the archive into a staging folder below the themes folder, checks it, and puts the
// theme folder in place of an earlier one of the same name. False when anything is refused.
bool UnpackThemeArchive(const std::string& archive, const std::string& name,
                        ThemeToolContext& context) {
    const std::string themes = context.folders.confFolder + "themes/";
    const std::string command = ResolveSevenZip(context.tools).command + " x -aoa " +
                                QuotedPath("-o" + themes) + " " + QuotedPath(archive);
    if (IsUnsafeCommandLine(command, context.metacharacterMode) != 0) {
        context.refusedCommand = command;
        return false;
    }
    // The listing is checked first, so no tool ever sees a name that leads out.
    const platform::ProcessOutcome listing =
        RunSevenZip(context, {"l", "-slt", "-spd", "--", archive});
    if (listing.exitCode != 0) return false;
    const std::vector<extract::ListedEntry> entries =
        extract::SevenZipTechnicalEntries(listing.output);
    if (entries.empty() || extract::FirstUnsafeEntry(entries)) return false;
    for (const extract::ListedEntry& entry : entries)
        if (entry.isLink) return false; // a theme is plain files and folders

    extract::StagingFolder staging(themes);
    if (!staging.valid()) return false;
    // 7z reads "*" in "-o" as the archive's name: it writes into its working folder instead;
    // "-spd" takes a "*" or "?" in the archive's own name literally.
    const platform::ProcessOutcome unpacked =
        RunSevenZip(context, {"x", "-aoa", "-y", "-spd", "-o.", "--", archive}, staging.path());
    if (unpacked.exitCode != 0) return false;
    if (!IsPlainThemeTree(staging.path(), name)) return false;

    const std::string target = themes + name;
    std::error_code error;
    if (fs::symlink_status(target, error).type() == fs::file_type::directory) {
        if (!platform::RemoveFolderTree(target)) return false;
    } else if (fs::exists(fs::symlink_status(target, error))) {
        return false; // a file or link of that name is not ours to replace
    }
    const extract::MoveReport report =
        extract::MoveStagedItems(staging.path(), themes, extract::OverwritePolicy::Skip);
    return report.failed.empty() && report.skipped.empty();
}

// Copies regular files and folders below source into target; links are left out.
bool CopyThemeTree(const std::string& source, const std::string& target) {
    std::error_code error;
    if (fs::symlink_status(source, error).type() != fs::file_type::directory) return false;
    for (auto it = fs::recursive_directory_iterator(source, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), source, error);
        if (error) return false;
        const fs::path destination = fs::path(target) / relative;
        const fs::file_type type = it->symlink_status(error).type();
        if (type == fs::file_type::directory) {
            fs::create_directory(destination, error);
        } else if (type == fs::file_type::regular) {
            fs::copy_file(it->path(), destination, fs::copy_options::none, error);
        }
        if (error) return false;
    }
    return !error;
}

// The built-in pictures under their theme file names; a picture that is not there is left out,
// as the theme then keeps the built-in one.
bool CopyBuiltInPictures(const std::vector<std::pair<std::string, std::string>>& pictures,
                         const std::string& target) {
    if (pictures.empty()) return false;
    std::error_code error;
    for (const auto& [source, place] : pictures) {
        if (fs::symlink_status(source, error).type() != fs::file_type::regular) continue;
        const fs::path destination = fs::path(target) / place;
        if (fs::exists(fs::symlink_status(destination, error))) continue; // a shared picture
        fs::create_directories(destination.parent_path(), error);
        if (!error) fs::copy_file(source, destination, fs::copy_options::none, error);
        if (error) return false;
    }
    return true;
}

} // namespace

std::string ThemeNameOfArchive(const std::string& archive) {
    std::string name = NameAfterDelimiter(archive);
    StripShortExtension(name);
    StripShortExtension(name);
    return name;
}

int InstallTheme(const std::string& archive, ThemeSettings& theme, ThemeToolContext& context) {
    if (Upper(NameAfterDelimiter(archive)).find(".THEME") == std::string::npos) return 1;
    const std::string name = ThemeNameOfArchive(archive);
    theme.themePath = "themes/" + name + "/theme.txt";
    theme.themeName = name;
    const std::string extension = UpperExtension(archive);
    if (extension != ".ZIP" && extension != ".7Z" && extension != ".RAR") return 2;
    if (!IsUsableThemeName(name) || !UnpackThemeArchive(archive, name, context)) return -1;
    if (!LoadThemeFile(theme, context.folders, context.system)) return -1;
    ValidateThemeValues(theme);
    return 0;
}

int ChangeTheme(int entry, const std::string& customArchive, ThemeSettings& theme,
                ThemeToolContext& context) {
    int installed = 0;
    if (entry == 0) {
        theme.themeName = kBuiltInThemeName;
        theme.themePath = kBuiltInThemePath;
        installed = LoadThemeFile(theme, context.folders, context.system) ? 0 : -1;
        if (installed == 0) ValidateThemeValues(theme);
    } else if (entry >= 1 && entry <= 4) {
        installed =
            InstallTheme(context.folders.shareFolder + "themes/" + kShippedThemeArchives[entry - 1],
                         theme, context);
    } else if (entry == kCustomThemeEntry) {
        if (customArchive.empty()) return 1;
        installed = InstallTheme(customArchive, theme, context);
    }
    if (installed != 0) {
        ReloadBuiltInTheme(theme, context.folders, context.system);
        return -1;
    }
    AdoptTheme(theme);
    return 0;
}

SaveThemeResult SaveTheme(const SaveThemeRequest& request, ThemeSettings& theme,
                          ThemeToolContext& context) {
    SaveThemeResult result;
    result.licence = request.licence.empty() ? std::string(kBuiltInThemeLicence) : request.licence;
    if (!IsUsableThemeName(request.name) || request.name.find('\n') != std::string::npos ||
        request.author.find_first_of("\r\n") != std::string::npos ||
        result.licence.find_first_of("\r\n") != std::string::npos)
        return result;
    const std::string relativeFolder = "themes/" + request.name + "/";
    const std::string folder = context.folders.confFolder + relativeFolder;
    const std::string target = context.desktopFolder + request.name + ".theme.7z";
    result.newThemeFolder = folder;

    std::error_code error;
    for (const std::string& taken : {folder, target}) {
        if (fs::exists(fs::symlink_status(taken, error))) {
            result.outcome = SaveThemeOutcome::AlreadyExists;
            result.detail = taken;
            return result;
        }
    }
    std::string packed = folder;
    packed.pop_back(); // the folder itself, so the archive holds "name/..."
    const std::string command = ResolveSevenZip(context.tools).command + kPackSwitches + " " +
                                QuotedPath(target) + " " + QuotedPath(packed);
    if (IsUnsafeCommandLine(command, context.metacharacterMode) != 0) {
        result.outcome = SaveThemeOutcome::Refused;
        result.detail = command;
        return result;
    }

    fs::create_directories(folder, error);
    bool ok = !error && (fs::is_directory(fs::symlink_status(request.sourceFolder, error))
                             ? CopyThemeTree(request.sourceFolder, folder)
                             : CopyBuiltInPictures(request.builtInPictures, folder));
    if (ok) {
        ThemeValues values = theme.current;
        values.themeFolder = relativeFolder;
        std::string text =
            "\xEF\xBB\xBF" + request.name + "\n" + request.author + "\n" + result.licence + "\n";
        for (const std::string& line : FormatThemeValueBlock(values))
            text += line + "\n";
        ok = platform::WriteFileAtomically(folder + "theme.txt", text);
    }
    if (ok) {
        // "-spd": a "*" or "?" in the folder's path is part of its name, not a pattern.
        const platform::ProcessOutcome run =
            RunSevenZip(context, {"a", "-t7z", "-m0=LZMA", "-mmt=on", "-mx5", "-md=16m", "-mfb=32",
                                  "-ms=2g", "-spd", "--", target, packed});
        ok = run.exitCode == 0 && fs::is_regular_file(target, error);
    }
    if (!ok) {
        // Nothing half made stays behind: both names were free before.
        platform::RemoveFolderTree(folder);
        fs::remove(target, error);
        return result;
    }
    theme.themePath = relativeFolder + "theme.txt";
    theme.current.themeFolder = relativeFolder;
    result.outcome = SaveThemeOutcome::Done;
    result.detail = target;
    return result;
}
