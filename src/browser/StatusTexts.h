#pragma once

#include "browser/BrowserTexts.h"
#include "platform/MountTable.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The status information, the clipboard summary and the free-space figures that the archive and
// extract pages check before a job starts.
namespace browser {

// The free space of the file system holding a path (-1: not measured) and its text
// "12.3 GB free (41%)" (empty when not measured).
struct FreeSpace {
    int64_t freeBytes = -1;
    std::string text;
};

// True when a path may be measured: not empty, holding a "/", not the computer view's name, and
// not on a network file system (whose query could hang) by the given mount table.
bool QualifiesForMeasurement(const std::string& path,
                             const std::vector<platform::MountEntry>& mounts,
                             const BrowserTexts& texts);

// statvfs of the path, or of its nearest existing folder when it does not exist yet (an archive
// or folder about to be made).
FreeSpace MeasureFreeSpace(const std::string& path, int unitMode, const BrowserTexts& texts);

// What UpdateFreeSpaceTexts reads besides the path.
struct FreeSpaceInputs {
    int32_t workingDirectoryMode = 1; // 0 output .. 5 none (no preview)
    std::string page;                 // "archive", "extract" or anything else
    std::string backendKey;
    bool tarBefore = false;
    bool extractThenMove = false; // "Extract then move to destination" checked and enabled
    bool extractToNewFolder = false;
    std::string workFolder; // the private work folder
    int unitMode = 0;
};

struct FreeSpaceFigures {
    std::string FreeSpaceText;
    std::string WorkPathFreeText;
    int64_t DestinationFreeBytes = -1;
    int64_t WorkPathFreeBytes = -1;
};

FreeSpaceFigures UpdateFreeSpaceTexts(const std::string& path, const FreeSpaceInputs& in,
                                      const std::vector<platform::MountEntry>& mounts,
                                      const BrowserTexts& texts);

// The warning lines (joined with "\n", each ending with one) when the job may not fit; empty when
// there is nothing to warn about. Figures of 0 or -1 never warn, nor a required size of 0.
std::string FreeSpaceWarningText(int64_t requiredBytes, int64_t destinationFreeBytes,
                                 int64_t workPathFreeBytes, int unitMode,
                                 const BrowserTexts& texts);

// One record of the internal file clipboard (see browser/FileClipboard).
struct ClipboardRecord {
    ClipboardRecord(std::string operation = {}, std::string name = {}, std::string type = {},
                    std::string fullPath = {}, std::string source = {}, std::string size = {},
                    std::string date = {})
        : operation(std::move(operation)), name(std::move(name)), type(std::move(type)),
          fullPath(std::move(fullPath)), source(std::move(source)), size(std::move(size)),
          date(std::move(date)) {}
    std::string operation; // "Copy", "Cut" or "Extract" in the language's words
    std::string name;
    std::string type;     // the extension, or the folder text " [folder]" for folders
    std::string fullPath; // the item's path; for archive items the path inside the archive
    std::string source;   // the language's "Filesystem", or the archive's path
    std::string size;
    std::string date;
};

// "Clipboard: Cut 1 file(s), Copy 2 dir(s), 3 file(s)"; empty for an empty clipboard.
std::string GetClipboardSummary(const std::vector<ClipboardRecord>& records,
                                const BrowserTexts& texts);

struct StatusInfoInputs {
    std::string location; // the text of EditOpenIn
    std::string volumeSummary;
    std::string backendKey;
    std::string listingNotice;
    std::string displayedCaption; // LabelStatusdisplayed
    std::string selectionCaption; // LabelStatus
    std::string cpuText, ramText, memoryText;
    std::vector<ClipboardRecord> clipboard;
    int updatability = -1; // 0 editable, 1 forced, 2 not editable, -1 the file browser
};

// The status information, one item a line joined with "\n"; "|" shows as "/".
std::string BuildStatusInfo(const StatusInfoInputs& in, const BrowserTexts& texts);

} // namespace browser
