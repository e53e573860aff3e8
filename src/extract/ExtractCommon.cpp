/*
 * Supplies the shared steps from which extraction commands are built: job ids, messages, quoting,
 * passwords, item names, target folders, and the listing or test of a tar inside another archive.
 * The functions read the request from ExtractInputs and hand results back through return values,
 * reference arguments or ExtractResult, keeping no state between calls. When a preparing step
 * returns false or -1, the builder must give up, and text already added to its command is not
 * usable.
 */
#include "extract/ExtractCommon.h"

#include "extract/ExtractionFolders.h"
#include "i18n/LanguageTexts.h"
#include "platform/HeldFolder.h"
#include "platform/PrivateTempFolder.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/WorkFolderItems.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace extract {

namespace {

std::string TimeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0. The fields run from year to millisecond with
    // leading zeros, so stamps sort as text in the order of the local clock.
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d.%02d.%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms.count()));
    return text;
}

} // namespace

// The stamp is as fine as a millisecond: two calls within the same one for the same backend give
// the same id.
std::string MakeJobId(const std::string& backendKey) {
    return TimeStamp() + "_" + backendKey;
}

std::string MakeJobIdJoined(const std::string& backendKey) {
    return TimeStamp() + backendKey;
}

std::string Text(const ExtractInputs& in, int number) {
    if (in.hooks.text) return in.hooks.text(number);
    return std::string(DefaultEnglishText(number));
}

void Warn(const ExtractInputs& in, const std::string& message) {
    if (in.hooks.showWarning) in.hooks.showWarning(message);
}

void ShowError(const ExtractInputs& in, const std::string& message) {
    if (in.hooks.showError) in.hooks.showError(message);
}

// Without a hook the answer is no, so nothing is overwritten when nobody can be asked.
bool AskYes(const ExtractInputs& in, const std::string& question) {
    return in.hooks.askYesNo && in.hooks.askYesNo(question);
}

std::string QuotedPath(const std::string& path) {
    // Quoting comes last, so that the quotes enclose the text as the earlier steps left it.
    return QuoteForCommandLine(CopyCommandText(GuardFileName(path, 0)));
}

std::string QuotedSwitchPath(const std::string& switchText, const std::string& path) {
    // The switch and its path are quoted together and reach the tool as one argument; only the
    // path is guarded.
    return QuoteForCommandLine(switchText + CopyCommandText(GuardFileName(path, 0)));
}

// workingFolder is written only when the switch is relative to it, and the command must then run
// there. For a plain folder it is left as the caller set it.
std::string SevenZipOutputSwitch(const std::string& folder, std::string& workingFolder) {
    std::string rest;
    const int held = platform::HeldFolderOf(WithoutTrailingSeparator(folder), rest);
    // A path below a held folder is given relative to that folder, and "./" marks it as relative.
    if (held >= 0 && !rest.empty() && folder.find('*') == std::string::npos) {
        workingFolder = platform::HeldFolderPath(held);
        return QuotedSwitchPath("-o", "./" + WithoutTrailingSeparator(rest));
    }
    if (held < 0 && folder.find('*') == std::string::npos)
        return QuotedSwitchPath("-o", WithoutTrailingSeparator(folder));
    // 7-Zip replaces "*" in an -o folder with the archive's name. Such a folder is made the
    // working folder instead, and "-o." writes into it without naming it. A held folder with
    // nothing below it takes this way too.
    workingFolder = WithoutTrailingSeparator(folder);
    return "-o.";
}

std::string WithoutTrailingSeparator(const std::string& folder) {
    // The root "/" stays as it is, since cutting it would leave an empty path.
    if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string WithTrailingSeparator(const std::string& folder) {
    std::string result = folder;
    AddTrailingBackslash(result);
    return result;
}

// The dot is part of the result and only the last extension counts: "Pack.TAR.GZ" gives ".gz".
std::string LowerExtension(const std::string& path) {
    std::string name = NameAfterDelimiter(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string GuardedOut(const ExtractInputs& in, const std::string& path) {
    return in.processMode == 0 ? GuardFileName(path, 0) : path;
}

bool EnsureWritable(const ExtractInputs& in, std::string& folder) {
    // Unlike AskYes, a missing hook counts as consent here.
    return !in.hooks.ensureWritableOutput || in.hooks.ensureWritableOutput(folder);
}

void MakeExtractionTarget(const ExtractInputs& in, std::string& folder, bool createOut) {
    if (!createOut || !in.newFolderPerArchive) return;
    const std::string name = ExtractionFolderName(in.archive);
    if (name.empty()) return;
    // Only named here: the tool makes it, and a command for a script makes nothing.
    folder = FreeExtractionFolder(WithTrailingSeparator(folder), name);
}

bool ReadPassword(const ExtractInputs& in, std::string& password) {
    password = in.password;
    if (in.keyfile.empty()) return true;
    // The typed password goes in through the same variable that is handed back, so after a failure
    // its content must not be used.
    if (HashFileBase64(password, in.keyfile, in.limitKeyfileSize) != 0) {
        ShowError(in, in.keyfile + " " + Text(in, kTextKeyfileUnreadable));
        return false;
    }
    return true;
}

bool ReadLinePassword(const ExtractInputs& in, std::string& password) {
    if (!ReadPassword(in, password)) return false;
    // The check comes after the keyfile step, so it covers the password that is really used.
    if (password.find('"') == std::string::npos) return true;
    Warn(in, Text(in, kTextQuoteInPassword));
    return false;
}

const ListingEntry* FocusedEntry(const ExtractInputs& in) {
    // The sign is tested before the cast, because -1 would turn into a huge index. The pointer
    // returned leads into in.listing and lasts no longer than that list.
    if (in.focusedRow < 0 || static_cast<size_t>(in.focusedRow) >= in.listing.size())
        return nullptr;
    return &in.listing[static_cast<size_t>(in.focusedRow)];
}

std::vector<std::string> SelectedNames(const ExtractInputs& in) {
    // Away from the browser page the marks are not consulted and the extraction list stands for
    // the selection. Either way the result may be empty, which callers have to handle.
    if (!in.browserPageShown) return in.extractionList;
    std::vector<std::string> names;
    for (const ListingEntry& entry : in.listing)
        if (entry.marked) names.push_back(entry.archivePath);
    return names;
}

int CheckItemName(const ExtractInputs& in, const std::string& name) {
    if (IsBadOrWildcardName(name) == 0) return 0;
    Warn(in, Text(in, kTextInvalidName) + " " + VisibleName(name));
    return -1;
}

// "x" extracts with folder paths and "e" without. The switch to "e" is made only when no folder is
// among the entries concerned: all rows for "displayed", the marked ones for "selected".
std::string ApplyIgnorePaths(const ExtractInputs& in, const std::string& word,
                             const std::string& mode, const std::string& scope) {
    if (word != "x" || in.flatView) return word;
    if (scope == "displayed" && in.ignorePathsDisplayed) {
        bool anyFolder = std::any_of(in.listing.begin(), in.listing.end(),
                                     [](const ListingEntry& e) { return e.isFolder; });
        return anyFolder ? word : "e";
    }
    if (scope == "selected") {
        // A drag does not look at the user's ignorePathsSelected setting; nativeDragDrop alone
        // decides.
        bool ignore = mode == "draganddrop" ? !in.nativeDragDrop : in.ignorePathsSelected;
        if (!ignore) return word;
        bool anyFolder = std::any_of(in.listing.begin(), in.listing.end(),
                                     [](const auto& e) { return e.marked && e.isFolder; });
        return anyFolder ? word : "e";
    }
    return word;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '\\' || path[0] == '/') return true;
    // A colon in second place is enough, so "C:x" counts as absolute as well as "C:\x".
    return path.size() >= 2 && path[1] == ':';
}

int AppendPlainItems(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                     std::string& cmd, bool includeSwitch) {
    if (scope == "all" || (scope == "displayed" && in.advancedFilters.active)) {
        if (includeSwitch)
            listing::AppendSevenZipFilters(cmd, in.advancedFilters);
        else
            listing::AppendRarFilters(cmd, in.advancedFilters);
    } else if (scope == "displayed") {
        if (!in.browserFilter.empty()) {
            // The switch has to come before "--", after which everything is read as a name.
            if (in.browserFilterRecursive) cmd += " -r";
            cmd += " -- " + QuotedPath(in.browserFilter);
        }
    } else if (scope == "selected") {
        // With "--" in front, an entry called "-r" is taken as a name and not as a switch.
        cmd += " --";
        size_t added = 0;
        for (const std::string& name : SelectedNames(in)) {
            if (CheckItemName(in, name) != 0) return -1;
            cmd += " " + QuoteForCommandLine(name);
            ++added;
        }
        // A command without names would take the whole archive, so an empty selection is a
        // failure.
        if (added == 0) return -1;
    }
    // "single" adds no name and so leaves the whole archive to the tool.
    if ((mode == "extandrun" || mode == "preview") && scope != "single") {
        const ListingEntry* focused = FocusedEntry(in);
        if (!focused || CheckItemName(in, focused->archivePath) != 0) return -1;
        cmd += " -- " + QuoteForCommandLine(focused->archivePath);
    }
    return 0;
}

} // namespace extract

namespace extract {

bool PrepareStreamTarget(const ExtractInputs& in, const std::string& mode, bool createOut,
                         ExtractResult& out, std::string& folder) {
    folder = in.outputFolder;
    if (mode == "preview") {
        if (in.workingDirectory == 5) return false;
        folder = WithTrailingSeparator(in.workTempFolder.empty() ? folder : in.workTempFolder) +
                 in.previewFolderName;
        // Stored before MakeExtractionTarget may add a folder named after the archive, so it stays
        // the root of the preview.
        out.PreviewFolder = folder;
        if (in.workTempFolder.empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
        } else if (!platform::EnsurePrivateFolderAndParents(folder)) {
            return false; // the work area is private or not used
        }
    } else if (mode != "info" && mode != "list" && mode != "test") {
        if (!EnsureWritable(in, folder)) return false;
    }
    folder = WithTrailingSeparator(folder);
    MakeExtractionTarget(in, folder, createOut);
    return true;
}

// Only settles the name and records it in out; the folder is not made here, and the result carries
// no separator of its own at the end.
bool PrepareRunFolder(const ExtractInputs& in, ExtractResult& out, std::string& folder) {
    if (in.workingDirectory == 5) return false;
    folder = WithTrailingSeparator(in.workTempFolder.empty() ? in.outputFolder : in.workTempFolder);
    if (in.extractAllForRun) {
        folder += ".qstmp" + OwnWorkToken();
        out.ExtractAllFolder = folder;
    } else {
        folder += in.previewFolderName;
        out.PreviewFolder = folder;
    }
    return true;
}

void ListStagedInnerTar(const ExtractInputs& in, const std::string& stage, bool details,
                        ExtractResult& out) {
    out.TarStageCmd = stage;
    // "-si" reads the tar from standard input, where no file name hints at the format, hence
    // "-ttar". The command therefore depends on the output of the stage command. Nothing is
    // written to disk by the listing, so OutDir is cleared.
    out.Cmd = ResolveSevenZip(in.tools).command + " l -si -ttar -bb0 -bse1 -bsp2 -sccUTF-8" +
              (details ? " -slt" : "");
    out.OperationWord = "list";
    out.OutDir.clear();
}

void TestStagedInnerTar(const ExtractInputs& in, const std::string& stage, ExtractResult& out) {
    out.TarStageCmd = stage;
    out.Cmd = ResolveSevenZip(in.tools).command + " t -si -ttar -bb0 -bse1 -bsp2";
    out.OperationWord = "test";
    out.OutDir.clear();
}

std::string ToolCommand(const ExtractInputs& in, const std::string& folder,
                        const std::string& name) {
    // From 2 upwards the bare name is returned and no bundled tool is looked up.
    if (in.tools.UseSystem7z >= 2) return name;
    return ResolveBundledTool(in.tools, folder, name).command;
}

std::string RawExtension(const std::string& path) {
    std::string name = NameAfterDelimiter(path);
    size_t dot = name.rfind('.');
    // The case is kept, unlike in LowerExtension, and a name that begins with its only dot is
    // returned whole.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace extract
