/*
 * Builds and maintains the rows of the add and extract lists: it turns chosen paths into rows,
 * sums them up, and handles sorting, marking and type-ahead. AddPathsToAddList and
 * AddPathsToExtractList check a path's name and look for duplicates, then MakeFileRow or
 * MakeFolderRow fills the row that is appended. CountTree counts folder content on several
 * threads. Long loops take an EventPump, whose callback runs on the calling thread at intervals
 * and whose stop state cuts a count short.
 */
#include "options/JobListOps.h"

#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/FolderScan.h"
#include "util/SizeFormatting.h"
#include "util/SplitVolumes.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The limit holds for each list of names in an AddReport. The counters go on past it: 1000 refused
// paths give a count of 1000 and five names.
constexpr size_t kRefusedNamesKept = 5;

bool IsFolderItem(const platform::ItemInfo& item) {
    return item.kind == platform::ItemKind::Folder ||
           (item.kind == platform::ItemKind::Link && item.targetKind == platform::ItemKind::Folder);
}

uint64_t FileSizeOf(const platform::ItemInfo& item) {
    return item.kind == platform::ItemKind::Link ? item.targetSize : item.size;
}

// The list is read for its kind only; appending the row is left to the caller. Without item the
// row has no time or attributes, and hasDetails stays false.
JobListRow MakeFileRow(const JobList& list, const std::string& path,
                       const std::optional<platform::ItemInfo>& item) {
    JobListRow row;
    row.path = path;
    row.files = list.kind() == JobListKind::Add ? 1 : 0;
    if (item) {
        row.hasDetails = true;
        row.modified = item->modifiedSeconds;
        row.attributes = ItemAttributes(*item);
        row.bytes = FileSizeOf(*item);
    }
    if (list.kind() == JobListKind::Extract) {
        uint64_t setSize = 0;
        // A size found for the whole archive set replaces that of the single file; when the call
        // fails, the file's own size stays.
        if (GetArchiveSetSize(path, setSize) == 0) row.bytes = setSize;
        const int code = ArchiveTypeCodeOfFile(path);
        // Codes 500 to 503 get '.', the same range that IsExtractableFile accepts only under a
        // further condition.
        if (code != kNotSupportedType) row.archiveMark = code >= 500 && code <= 503 ? '.' : '+';
    } else {
        // Kept as percent times bytes, without dividing by 100, so that rows add up without
        // rounding: 40 percent of 1000 bytes is 40000. PotentialCompressionPercent expects this
        // scale.
        row.estimate = static_cast<uint64_t>(EstimateCompressedPercent(path)) * row.bytes;
    }
    return row;
}

// Without countContent the row stands for one folder with no files and no bytes, and counted stays
// false.
JobListRow MakeFolderRow(const std::string& folder, const std::optional<platform::ItemInfo>& item,
                         bool countContent, EventPump& pump) {
    JobListRow row;
    row.path = folder;
    row.isFolder = true;
    row.folders = 1;
    if (item) {
        row.hasDetails = true;
        row.modified = item->modifiedSeconds;
        row.attributes = ItemAttributes(*item) | kAttrDirectory;
    }
    if (countContent) {
        int64_t items = 0, dirs = 0;
        uint64_t bytes = 0, estimate = 0;
        CountFolderContent(folder, true, items, dirs, bytes, estimate, pump);
        row.folders = static_cast<int32_t>(dirs);
        // items and dirs both include the folder itself here, so the difference leaves it out.
        // Links inside the tree are items but not dirs, so they count as files.
        row.files = static_cast<int32_t>(items - dirs);
        row.bytes = bytes;
        row.estimate = estimate;
        // A stop leaves partial totals in the row, so they must not pass for a finished count.
        row.counted = !pump.Stopped();
    }
    return row;
}

// A folder path as the list keeps it: without a trailing "/", the root stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void NoteRefused(AddReport& report, const std::string& path) {
    ++report.refusedCount;
    if (report.refused.size() < kRefusedNamesKept) report.refused.push_back(path);
}

struct TreeCount {
    int64_t items = 0;
    int64_t dirs = 0;
    uint64_t bytes = 0;
    uint64_t estimate = 0;

    TreeCount& operator+=(const TreeCount& other) {
        items += other.items;
        dirs += other.dirs;
        bytes += other.bytes;
        estimate += other.estimate;
        return *this;
    }
};

// One folder's own items; its subfolders go to folders.
void CountOneFolder(const std::string& dir, TreeCount& count, std::vector<std::string>& folders) {
    // The folder counts even when it cannot be listed; only its content is then missing from the
    // totals.
    count.dirs += 1;
    auto listed = platform::ListFolder(dir);
    if (!listed) return;
    for (const platform::ItemInfo& item : *listed) {
        count.items += 1;
        // Links match neither branch: they count as items, but their size is not added and they
        // are not followed, so a link back to a parent folder cannot make the count endless.
        if (item.kind == platform::ItemKind::Folder) {
            folders.push_back(dir + item.name + "/");
        } else if (item.kind == platform::ItemKind::File) {
            count.bytes += item.size;
            count.estimate +=
                static_cast<uint64_t>(EstimateCompressedPercent(item.name)) * item.size;
        }
    }
}

// The folders of a tree are read side by side on a few threads: a large tree costs one stat per
// item, and a job waits for its count before it starts. Window events go through on the calling
// thread only, between its folders and while it waits for the others.
void CountTree(const std::string& dir, TreeCount& total, EventPump& pump) {
    // Guards pending, reading and total once the helpers run. Each thread sums into its own count,
    // so the lock is not needed while a folder is read.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> pending{dir};
    int reading = 0;
    // Unless stopped, a thread may end only when pending is empty and reading is 0, because a
    // folder still being read may bring new subfolders.
    const auto work = [&](bool pumps) {
        TreeCount count;
        std::vector<std::string> folders;
        std::unique_lock guard(lock);
        for (;;) {
            if (pumps) {
                // The calling thread waits in steps of 20 ms instead of sleeping until notified,
                // so events go on. The lock is released around Check, or a slow callback would
                // hold up the helpers.
                while (pending.empty() && reading > 0) {
                    changed.wait_for(guard, std::chrono::milliseconds(20));
                    guard.unlock();
                    pump.Check();
                    guard.lock();
                }
            } else {
                changed.wait(guard, [&] { return !pending.empty() || reading == 0; });
            }
            // A stop drops the folders not read yet; the ones being read end first.
            if (pump.Stopped()) pending.clear();
            if (pending.empty()) break;
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            // Raised under the same lock that took the folder; otherwise another thread could find
            // pending empty with nobody reading, and quit too early.
            ++reading;
            guard.unlock();
            folders.clear();
            CountOneFolder(folder, count, folders);
            if (pumps) pump.Check();
            guard.lock();
            // The new subfolders and the lowered reading become visible together, under one lock,
            // so waiting threads cannot mistake the moment between them for the end of the work.
            for (std::string& found : folders)
                pending.push_back(std::move(found));
            --reading;
            changed.notify_all();
        }
        // The loop is left with guard held, so the threads add to total one at a time.
        total += count;
    };
    // The top folder alone first: a tree with no subfolders starts no thread.
    std::vector<std::string> top;
    TreeCount own;
    CountOneFolder(dir, own, top);
    pump.Check();
    total += own;
    pending = std::move(top);
    if (pending.empty()) return;
    // At most three helpers beside the calling thread: 8 hardware threads give min(3, 7) = 3, two
    // give 1. With one, or 0 for unknown, there is no helper and the calling thread reads
    // everything.
    const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work, false);
    work(true);
    // The helpers use this function's locals by reference and add their sums last, so total is
    // complete only after every join.
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

EventPump::EventPump(std::function<void()> callback, std::chrono::milliseconds interval)
    : callback_(std::move(callback)), interval_(interval), last_(std::chrono::steady_clock::now()) {
}

void EventPump::Tick() {
    // Made for calls per item: the clock is read on every 32nd call only, when the low five bits
    // of ticks_ are zero.
    if (!callback_ || (++ticks_ & 31u) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return;
    callback_();
    // Read again after the callback, so the interval runs from its end and a slow callback is not
    // due again at once.
    last_ = std::chrono::steady_clock::now();
}

// Unlike Tick this reads the clock on each call, which suits steps that may be slow one by one,
// such as reading a folder.
void EventPump::Check() {
    if (!callback_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return;
    callback_();
    last_ = std::chrono::steady_clock::now();
}

// Ignores the interval but starts it anew, so the next Tick or Check waits its full time.
void EventPump::Now() {
    if (!callback_) return;
    callback_();
    last_ = std::chrono::steady_clock::now();
}

// An empty or uncarriable name answers 1 as if it were listed, so a caller that adds only on 0
// skips it. Where a refusal must be reported, the name has to be tested first.
int IsInJobList(const std::string& name, const JobList& list) {
    if (name.empty() || IsUncarriableName(name) != 0) return 1;
    return list.Contains(name) ? 1 : 0;
}

void ResetJobListMarks(JobList& list) {
    for (size_t i = 0; i < list.DataRowCount(); ++i)
        list.SetMark(i, false);
}

// Appends without a duplicate test; a caller that wants each path once must ask IsInJobList or
// Contains before.
void AddFileToJobList(JobList& list, const std::string& path) {
    list.Append(MakeFileRow(list, path, platform::DescribeItem(path, true)));
}

void AddFolderToJobList(JobList& list, const std::string& folder, bool countContent,
                        EventPump& pump) {
    const std::string path = WithoutTrailingSlash(folder);
    list.Append(MakeFolderRow(path, platform::DescribeItem(path, true), countContent, pump));
}

// countRoot decides whether dir itself is in items and dirs. A folder holding one subfolder and
// three files, all directly in it, gives 5 items and 2 dirs with it, 4 and 1 without. The result
// is 4 for an empty dir and otherwise 0, also when the folder could not be read or the count was
// stopped.
int CountFolderContent(const std::string& dir, bool countRoot, int64_t& items, int64_t& dirs,
                       uint64_t& bytes, uint64_t& estimate, EventPump& pump) {
    items = countRoot ? 1 : 0;
    dirs = 0;
    bytes = 0;
    estimate = 0;
    if (dir.empty()) return 4;
    TreeCount count;
    // The slash is needed because CountOneFolder joins folder and item name without adding one.
    CountTree(dir.back() == '/' ? dir : dir + "/", count, pump);
    items += count.items;
    dirs = count.dirs;
    bytes = count.bytes;
    estimate = count.estimate;
    // CountTree always counts the top folder among dirs, though not among items, so only dirs
    // needs correcting.
    if (!countRoot) dirs -= 1;
    return 0;
}

bool IsExtractableFile(const std::string& name, const ExtractRuleOptions& options) {
    // A file of no known class is decided by the option alone; its type code is not looked at.
    if (ArchiveClassOfFile(name, false) == kClassNone) return options.ExtractUnsupported;
    const int code = ArchiveTypeCodeOfFile(name);
    if (code >= 500 && code <= 503)
        return options.ExtractNotArchives || HoldsSelfExtractingArchive(name);
    return true;
}

bool IsExtractableArchive(const std::string& name, const JobList& list,
                          const ExtractRuleOptions& options) {
    if (IsInJobList(name, list) != 0) return false;
    return IsExtractableFile(name, options);
}

void MergeAddReport(AddReport& report, const AddReport& part) {
    report.added += part.added;
    report.refusedCount += part.refusedCount;
    report.notArchiveCount += part.notArchiveCount;
    report.unsupportedCount += part.unsupportedCount;
    // Names already in the report come first and the limit holds for the merged list, while the
    // counters above add up in full.
    auto merge = [](std::vector<std::string>& into, const std::vector<std::string>& from) {
        for (const std::string& name : from)
            if (into.size() < kRefusedNamesKept) into.push_back(name);
    };
    merge(report.refused, part.refused);
    merge(report.notArchives, part.notArchives);
    merge(report.unsupported, part.unsupported);
}

AddReport AddPathsToAddList(JobList& list, const std::vector<std::string>& paths, bool countContent,
                            EventPump& pump) {
    AddReport report;
    list.Reserve(list.DataRowCount() + paths.size());
    for (const std::string& given : paths) {
        pump.Tick();
        if (given.empty()) continue;
        const std::string path = WithoutTrailingSlash(given);
        if (path != "/" && IsUncarriableName(path) != 0) {
            NoteRefused(report, path);
            continue;
        }
        // Tested after trimming, so "/a/" and "/a" are one entry. Rows appended in this loop are
        // found too, so a path given twice is added once.
        if (list.Contains(path)) continue;
        const std::optional<platform::ItemInfo> item = platform::DescribeItem(path, true);
        if (!item) continue; // vanished since it was chosen
        // A trailing slash in the given path makes a folder row whatever kind the item has; a link
        // to a folder becomes one as well.
        if (given.back() == '/' || IsFolderItem(*item))
            list.Append(MakeFolderRow(path, item, countContent, pump));
        else
            list.Append(MakeFileRow(list, path, item));
        ++report.added;
    }
    return report;
}

AddReport AddPathsToExtractList(JobList& list, const std::vector<std::string>& paths,
                                const ExtractRuleOptions& options, EventPump& pump) {
    AddReport report;
    auto addFile = [&](const std::string& path, bool named) {
        // Must come before IsInJobList, which also answers 1 for such names: the other way round
        // they would be skipped without being reported.
        if (IsUncarriableName(path) != 0) {
            NoteRefused(report, path);
            return;
        }
        if (IsInJobList(path, list) != 0) return;
        if (!IsExtractableFile(path, options)) {
            if (!named) return; // a folder's other files are no news
            const bool unsupported = ArchiveClassOfFile(path, false) == kClassNone;
            std::vector<std::string>& names = unsupported ? report.unsupported : report.notArchives;
            // The counter and the list of names are picked by the same flag, so a count always
            // belongs to its names.
            ++(unsupported ? report.unsupportedCount : report.notArchiveCount);
            if (names.size() < kRefusedNamesKept) names.push_back(path);
            return;
        }
        const auto item = platform::DescribeItem(path, true);
        if (!item || IsFolderItem(*item)) return;
        list.Append(MakeFileRow(list, path, item));
        ++report.added;
    };
    for (const std::string& given : paths) {
        pump.Tick();
        if (given.empty()) continue;
        // A folder gets no row of its own in the extract list. It is expanded, and its files go
        // through addFile as not named, so unsuitable ones are passed over silently.
        if (given.back() != '/' && !platform::IsFolder(given)) {
            addFile(given, true);
            continue;
        }
        // The scan gets the pump's stop flag, as it runs in one call without any Tick between its
        // items.
        FolderScanSettings everything{1, pump.StopFlag()};
        FoundLists found;
        int64_t count = 0;
        ExpandPathList(everything, WithoutTrailingSlash(given), found, count);
        for (int64_t i = 0; i < count; ++i) {
            pump.Tick();
            const size_t at = static_cast<size_t>(i);
            if (found.Letters[at].find('D') != std::string::npos) continue;
            addFile(found.Names[at], false);
        }
    }
    return report;
}

AddListCount RecountAddList(JobList& list, bool resetMarks, EventPump* pump) {
    AddListCount count;
    for (size_t i = 0; i < list.DataRowCount(); ++i) {
        const JobListRow& row = list.Row(i);
        count.totals.Folders += row.folders;
        count.totals.Files += row.files;
        count.totals.Bytes += static_cast<int64_t>(row.bytes);
        count.estimate += row.estimate;
        if (resetMarks) list.SetMark(i, false);
    }
    if (resetMarks && !list.Empty()) {
        // Without a pump the sort gets an empty function and runs without calling back.
        list.SortByColumn(kJobColNameKey,
                          pump ? [pump] { pump->Check(); } : std::function<void()>());
        // Only after the sort is data row 0 the first one shown. Mark and current row name the
        // same row: SetMark counts data rows from 0, currentRow counts the header as 0.
        list.SetMark(0, true);
        list.currentRow = 1;
    }
    if (list.Empty()) list.currentRow = 0;
    return count;
}

std::string JobListStatusText(int64_t folders, int64_t files, int64_t bytes,
                              const std::string& dirsWord, const std::string& filesWord,
                              int sizeUnitMode) {
    return std::to_string(folders) + " " + dirsWord + " " + std::to_string(files) + " " +
           filesWord + " " + FormatByteSize(std::to_string(bytes), sizeUnitMode);
}

// Gives the expected saving in percent, rounded down. For 1000 bytes and an estimate of 40000,
// whole is 100000 and the result (100000 - 40000) / 1000 = 60. No bytes give -1, and an estimate
// of no saving or of growth gives 0.
int PotentialCompressionPercent(uint64_t bytes, uint64_t estimate) {
    if (bytes == 0) return -1;
    // Taken in 128 bits because bytes times 100 can exceed 64 bits.
    const unsigned __int128 whole = static_cast<unsigned __int128>(bytes) * 100u;
    if (estimate >= whole) return 0;
    return static_cast<int>((whole - estimate) / bytes);
}

JobListTotals RecountExtractList(JobList& list) {
    JobListTotals totals;
    for (size_t i = 0; i < list.DataRowCount(); ++i) {
        const JobListRow& row = list.Row(i);
        // Cell counts the header as row 0, hence i + 1. Each row adds one folder or one file here,
        // whatever its folders and files fields hold, unlike in RecountAddList.
        if (list.Cell(i + 1, kJobColType) == list.display.folderTypeText)
            totals.Folders += 1;
        else
            totals.Files += 1;
        totals.Bytes += static_cast<int64_t>(row.bytes);
        list.SetMark(i, false);
    }
    if (!list.Empty()) list.SetMark(0, true);
    return totals;
}

// Most keys decide alone; for "FILEBROWSER" the rows do. An empty list gives 2. A single ".zpaq"
// row gives 1 and a single ".br" or ".zst" row 3, but with two or more rows one such type anywhere
// gives 2. No such type gives 0.
int ExtractPanelMode(const std::string& backendKey, const JobList& list) {
    if (backendKey == "UNZPAQ") return 1;
    if (backendKey == "UNBROTLI" || backendKey == "UNZSTD" || backendKey == "UNLZIP") return 3;
    if (backendKey != "FILEBROWSER") return 0;
    if (list.Empty()) return 2;
    const bool several = list.DataRowCount() >= 2;
    int mode = 0;
    auto typeOf = [&](size_t i) { return AsciiLowerCase(list.Cell(i + 1, kJobColType)); };
    for (size_t i = 0; i < list.DataRowCount(); ++i)
        if (typeOf(i) == ".zpaq") {
            mode = several ? 2 : 1;
            break;
        }
    for (size_t i = 0; i < list.DataRowCount(); ++i) {
        const std::string type = typeOf(i);
        if (type == ".br" || type == ".zst") {
            mode = several ? 2 : 3;
            break;
        }
    }
    return mode;
}

// Describes every path anew and drops those that are gone. The new rows start unmarked. After a
// stop the remaining rows are still rebuilt, only without counting folders, so no path is lost by
// stopping.
std::vector<JobListRow> RefreshedJobRows(const JobList& list, bool countContent, EventPump& pump) {
    std::vector<JobListRow> fresh;
    fresh.reserve(list.DataRowCount());
    for (const JobListRow& old : list.Rows()) {
        pump.Tick();
        const auto item = platform::DescribeItem(old.path, true);
        if (!item) continue;
        if (IsFolderItem(*item))
            fresh.push_back(MakeFolderRow(old.path, item, countContent && !pump.Stopped(), pump));
        else
            fresh.push_back(MakeFileRow(list, old.path, item));
    }
    return fresh;
}

void RefreshJobList(JobList& list, bool countContent, EventPump& pump) {
    // The new rows are complete before SetRows replaces the old ones, so callbacks during the
    // refresh still see the whole old list.
    list.SetRows(RefreshedJobRows(list, countContent, pump));
}

size_t RemoveMarkedRows(JobList& list) {
    return list.RemoveIf([](const JobListRow& row) { return row.marked; });
}

// Shown text can sort wrongly, as "10 KB" before "9 KB", so name and size headers lead to their
// key columns; 13 leads to the path.
int SortColumnForHeader(int column) {
    if (column == kJobColName) return kJobColNameKey;
    if (column == kJobColSize) return kJobColSizeKey;
    if (column == 13) return kJobColPath;
    return column;
}

// A second click on the same header turns the order round; another header starts ascending.
// lastSortColumn holds the mapped column, so after a click on column 3 it is 10.
void SortOnHeaderClick(JobList& list, int column, int32_t& lastSortColumn) {
    const int sortColumn = SortColumnForHeader(column);
    list.ascending = sortColumn == lastSortColumn ? !list.ascending : true;
    list.SortByColumn(sortColumn);
    lastSortColumn = sortColumn;
}

// Searches the rows after current, then wraps to the top and ends with current itself: with five
// rows and current 3 the order is 4, 5, 1, 2, 3. Only a to z match without regard to case. No
// match returns current.
int TypeAheadRow(const JobList& list, int current, char c) {
    auto upper = [](char x) { return x >= 'a' && x <= 'z' ? static_cast<char>(x - 32) : x; };
    const char wanted = upper(c);
    const int last = static_cast<int>(list.DataRowCount());
    auto matches = [&](int gridRow) {
        const std::string name = list.Cell(static_cast<size_t>(gridRow), kJobColName);
        return !name.empty() && upper(name[0]) == wanted;
    };
    for (int row = current + 1; row <= last; ++row)
        if (matches(row)) return row;
    for (int row = 1; row <= std::min(current, last); ++row)
        if (matches(row)) return row;
    return current;
}

void MarkOnRightButton(JobList& list, int gridRow) {
    if (gridRow < 1 || gridRow > static_cast<int>(list.DataRowCount())) return;
    list.currentRow = gridRow;
    // A click on a marked row keeps the marks of all the others; on an unmarked row that row
    // becomes the only marked one. The current row moves in both cases.
    if (list.Row(static_cast<size_t>(gridRow - 1)).marked) return;
    ResetJobListMarks(list);
    list.SetMark(static_cast<size_t>(gridRow - 1), true);
}

// With ctrlOnly each row from top to bottom flips and the others stay; otherwise the range
// replaces all earlier marks. The range is cut to the data rows, and an empty range still clears
// the marks when ctrlOnly is false.
void MarkOnLeftButton(JobList& list, int top, int bottom, bool ctrlOnly) {
    const int last = static_cast<int>(list.DataRowCount());
    top = std::max(top, 1);
    bottom = std::min(bottom, last);
    if (!ctrlOnly) ResetJobListMarks(list);
    for (int row = top; row <= bottom; ++row) {
        const size_t i = static_cast<size_t>(row - 1);
        list.SetMark(i, ctrlOnly ? !list.Row(i).marked : true);
    }
}

// Returns copies in list order, so the result stays valid when the list changes afterwards.
std::vector<std::string> JobListPaths(const JobList& list, bool markedOnly) {
    std::vector<std::string> paths;
    paths.reserve(list.DataRowCount());
    for (const JobListRow& row : list.Rows())
        if (!markedOnly || row.marked) paths.push_back(row.path);
    return paths;
}
