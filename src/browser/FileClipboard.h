#pragma once

#include "browser/StatusTexts.h"

#include <string>
#include <vector>

namespace listing {
class ListingGrid;
}

// The browser's own file clipboard: records of copied, cut and archive items, and the rules that
// turn a queue of records into extractions, copies and moves. The commands are in
// app/ClipboardCommands.
namespace browser {

// A record is what a copy or cut took of a listing row; the clipboard is the browser state's
// ClipboardRecords.
using ClipContent = ClipboardRecord;
using TClipContent = std::vector<ClipboardRecord>;

// The words records are written and compared with (texts 872, 888, 936 and 963).
struct ClipWords {
    std::string copy = "Copy";
    std::string cut = "Cut";
    std::string extract = "Extract";
    std::string filesystem = "Filesystem";
};

// 1 when a record has exactly this full path, else 0.
int IsInFileClipboard(const TClipContent& records, const std::string& path);

// How copy and cut take the marked rows of a listing.
struct ClipTake {
    std::string operation;
    std::string source;
    bool append = false; // clipboard mode 1: added to the records, known paths skipped
};
// Appends a record per marked row (row order) to records (emptied first unless take.append).
// A marked row whose path is invalid stops: records are emptied and that path is returned;
// otherwise "". cutMarks gets, per row, the clipboard marker (" " for a cut row taken, "" for
// others; rows skipped as duplicates keep their marker: -1).
std::string TakeMarkedRows(const listing::ListingGrid& grid, const ClipTake& take,
                           TClipContent& records, std::vector<int>& cutMarks);

// A run of consecutive "Extract" records of one archive, carried out by one extraction.
struct ExtractionRun {
    std::string archive;
    std::vector<std::string> items;
    // The folder of the run's last item inside the archive ("docs/sub/"), "*" at the root: its
    // content is what reaches the destination.
    std::string twoStepSubPath;
};
std::vector<ExtractionRun> ExtractionRunsOf(const TClipContent& records, const ClipWords& words);

// The full paths of the records of one operation, in order.
std::vector<std::string> PathsOfOperation(const TClipContent& records,
                                          const std::string& operation);

// The folder part of a path: everything up to and including its last "/"; "" when none.
std::string FolderPartOf(const std::string& path);

// The folder form "Move to..." uses inside an archive: trailing "*", "/" and "\" removed; then,
// when more than two characters remain, "\" read as "/", doubled separators collapsed and one
// leading separator removed.
void NormaliseArchiveFolder(std::string& path);

// A normalised "Move to..." answer that stays inside the archive: no ".." or "." component, no
// absolute or drive form, no control character. "" (the root) is safe.
bool IsSafeArchiveFolder(const std::string& folder);

// Rows of the clipboard grid (row 0 the header): operation, name, type, full path, source, size,
// date.
std::vector<std::vector<std::string>> ClipboardGridRows(const TClipContent& records,
                                                        const std::vector<std::string>& header);

} // namespace browser
