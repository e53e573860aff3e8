/*
 * Turns measurements and browser state into the texts shown to the user. For free space, a path is
 * first checked against the mount table, then measured at its nearest existing ancestor; the
 * resulting byte counts are what FreeSpaceWarningText compares with the size a job needs. The
 * status text is assembled separately from ready-made captions and includes the clipboard summary.
 * Nothing is kept between calls, so figures are as old as the call that produced them.
 */
#include "browser/StatusTexts.h"

#include "platform/MachineReadings.h"
#include "util/SizeFormatting.h"
#include "util/SmallHelpers.h"

#include <filesystem>

namespace browser {

namespace {

// Climbs one parent at a time: for "/data/new/out.7z" with only "/data" present, the result is
// "/data". Passing an error code keeps exists from throwing, and a path that cannot be queried
// counts as absent. The climb stops at a root, which is its own parent; a relative path with no
// existing part ends up empty.
std::string NearestExistingFolder(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p(path);
    std::error_code error;
    while (!p.empty() && !fs::exists(p, error)) {
        const fs::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return p.string();
}

} // namespace

bool QualifiesForMeasurement(const std::string& path,
                             const std::vector<platform::MountEntry>& mounts,
                             const BrowserTexts& texts) {
    if (path.empty() || path.find('/') == std::string::npos) return false;
    if (path == texts.computerRoot || path == "Computer's root") return false;
    // A path for which no mount is found still qualifies; only a known network mount rules it out.
    const platform::MountEntry* mount = platform::MountHolding(path, mounts);
    return !(mount && platform::IsNetworkFileSystem(mount->fileSystemType));
}

FreeSpace MeasureFreeSpace(const std::string& path, int unitMode, const BrowserTexts& texts) {
    FreeSpace out;
    const platform::FileSystemSpace space =
        platform::ReadFileSystemSpace(NearestExistingFolder(path));
    // A negative reading means the query failed, so the defaults of -1 and empty text are
    // returned.
    if (space.freeBytes < 0) return out;
    out.freeBytes = space.freeBytes;
    // The percentage is cut to a whole number, and a total of zero gives 0 instead of a division
    // by zero.
    const int64_t percent = space.totalBytes > 0 ? space.freeBytes * 100 / space.totalBytes : 0;
    out.text = FormatByteSize(std::to_string(space.freeBytes), unitMode) + " " + texts.free + " (" +
               std::to_string(percent) + "%)";
    return out;
}

// The destination and the work path are measured independently, so one can have figures while the
// other stays at -1. The early returns after the destination step skip just the work path and keep
// the destination figures already stored.
FreeSpaceFigures UpdateFreeSpaceTexts(const std::string& path, const FreeSpaceInputs& in,
                                      const std::vector<platform::MountEntry>& mounts,
                                      const BrowserTexts& texts) {
    FreeSpaceFigures out;
    if (path.empty() || path.find('/') == std::string::npos || path == texts.computerRoot ||
        path == "Computer's root")
        return out;
    if (QualifiesForMeasurement(path, mounts, texts)) {
        const FreeSpace destination = MeasureFreeSpace(path, in.unitMode, texts);
        out.DestinationFreeBytes = destination.freeBytes;
        out.FreeSpaceText = destination.text;
    }

    if (in.workingDirectoryMode == 5) return out;
    // On the archive page the work path matters for these two backends, or for any backend when a
    // tar step comes first.
    if (in.page == "archive" && !(in.backendKey == "7Z" || in.backendKey == "ARC" || in.tarBefore))
        return out;
    // On the extract page all three conditions must hold: one of the two backends,
    // extract-then-move on, and no new folder. Pages with other names pass both tests and get a
    // work path figure.
    if (in.page == "extract" && !((in.backendKey == "UN7Z" || in.backendKey == "FILEBROWSER") &&
                                  in.extractThenMove && !in.extractToNewFolder))
        return out;
    // Modes 0 and 1 measure the output path itself, so both figures then describe the same file
    // system; the remaining modes use the work folder.
    const std::string workPath =
        in.workingDirectoryMode == 0 || in.workingDirectoryMode == 1 ? path : in.workFolder;
    if (QualifiesForMeasurement(workPath, mounts, texts)) {
        const FreeSpace work = MeasureFreeSpace(workPath, in.unitMode, texts);
        out.WorkPathFreeBytes = work.freeBytes;
        out.WorkPathFreeText = work.text;
    }
    return out;
}

std::string FreeSpaceWarningText(int64_t requiredBytes, int64_t destinationFreeBytes,
                                 int64_t workPathFreeBytes, int unitMode,
                                 const BrowserTexts& texts) {
    if (requiredBytes <= 0) return {};
    std::string message;
    // Each location is tested by itself: with 500 bytes required, 400 free at the destination and
    // 600 on the work path, just the destination line appears. An exact fit does not warn.
    if (destinationFreeBytes > 0 && requiredBytes > destinationFreeBytes)
        message += texts.freeSpaceDestination + " (" +
                   FormatByteSize(std::to_string(destinationFreeBytes), unitMode) + ")\n";
    if (workPathFreeBytes > 0 && requiredBytes > workPathFreeBytes)
        message += texts.freeSpaceWorkPath + " (" +
                   FormatByteSize(std::to_string(workPathFreeBytes), unitMode) + ")\n";
    return message;
}

std::string GetClipboardSummary(const std::vector<ClipboardRecord>& records,
                                const BrowserTexts& texts) {
    uint64_t cutDirs = 0, cutFiles = 0, copiedDirs = 0, copiedFiles = 0;
    for (const ClipboardRecord& record : records) {
        const bool folder = record.type == texts.folder;
        // Anything other than the exact text "Cut" is tallied as copied, "Extract" included.
        if (record.operation == "Cut")
            ++(folder ? cutDirs : cutFiles);
        else
            ++(folder ? copiedDirs : copiedFiles);
    }
    auto counts = [&](uint64_t dirs, uint64_t files) {
        std::string part;
        if (dirs > 0) part += " " + std::to_string(dirs) + " " + texts.dirs;
        if (files > 0) part += " " + std::to_string(files) + " " + texts.files;
        return part;
    };
    std::string summary;
    if (cutDirs + cutFiles > 0) summary = texts.cut + counts(cutDirs, cutFiles);
    if (copiedDirs + copiedFiles > 0)
        summary +=
            (summary.empty() ? texts.copy : " " + texts.copy) + counts(copiedDirs, copiedFiles);
    if (summary.empty()) return summary;
    summary = texts.clipboard + ": " + summary;
    // The folder wording may end in a comma meant to separate it from a file count; when no files
    // follow, that comma would be left dangling at the end.
    if (summary.back() == ',') summary.pop_back();
    return summary;
}

std::string BuildStatusInfo(const StatusInfoInputs& in, const BrowserTexts& texts) {
    const bool computer = in.location == texts.computerRoot;
    std::string text;
    if (!in.volumeSummary.empty()) text += in.volumeSummary + "\n\n";
    if (!computer) text += in.location + "\n\n";
    if (in.backendKey != "FILEBROWSER" && !in.listingNotice.empty())
        text += texts.archive + " " + in.listingNotice + "\n\n";
    // Captions of search results and flat view already say what they show, so they go in without
    // the "displayed items" prefix.
    if (!in.displayedCaption.empty()) {
        if (in.displayedCaption.find(texts.found) != std::string::npos ||
            in.displayedCaption.find(texts.flatView) != std::string::npos)
            text += in.displayedCaption + "\n";
        else
            text += texts.displayedItems + " " + in.displayedCaption + "\n";
    }
    if (computer) text += in.cpuText + "\n" + in.ramText + "\n" + in.memoryText + "\n";
    if (!in.selectionCaption.empty()) text += in.selectionCaption + "\n";
    const std::string clipboard = GetClipboardSummary(in.clipboard, texts);
    if (!clipboard.empty()) {
        text += "\n" + clipboard + "\n";
        // At most five records are listed; a sixth is replaced by "..." and ends the loop, while
        // the summary above still counts them all.
        for (size_t i = 0; i < in.clipboard.size(); ++i) {
            if (i == 5) {
                text += "...\n";
                break;
            }
            const ClipboardRecord& record = in.clipboard[i];
            text += record.operation + " " + record.name;
            if (record.type == texts.folder) text += " " + record.type;
            text += "\n";
        }
    }
    switch (in.updatability) {
    case 0:
        text += "\n" + texts.canBeEdited + "\n";
        break;
    case 1:
        text += "\n" + texts.canBeEditedForced + "\n";
        break;
    case 2:
        text += "\n" + texts.cannotBeEdited + "\n";
        break;
    default:
        break;
    }
    // One line break is removed, the one that ended the last item. The replacement of "|" comes
    // last so that it covers the complete text, names and paths included.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    PipesToSlashes(text);
    return text;
}

} // namespace browser
