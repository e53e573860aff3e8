#pragma once

#include "tools/FileWorkers.h"
#include "tools/ListChecksums.h"
#include "util/FolderScan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The work behind the browser's checksum, duplicate and folder tools, over plain lists of paths:
// the callers gather the rows, these read the files on worker threads and hand the results back
// on the calling thread. Nothing here knows the listing model or a window.
namespace tools {

struct FileItem {
    std::string path;
    uint64_t size = 0;
};

// The digest of each item; onResult(index, outcome, digest) on the calling thread.
bool HashListFiles(const std::vector<FileItem>& items, int algorithm, unsigned threads,
                   const std::function<void(size_t, ReadOutcome, const ColumnDigest&)>& onResult,
                   const RunPump& pump);

// One entry per item: the key "size/DIGEST" of every item that has a twin, else empty; items of
// equal content share a group number (-1: no twin).
struct DuplicateResult {
    std::vector<std::string> keys;
    std::vector<int64_t> group;
    bool stopped = false;
};

// The quick, approximate finder: the size and a CRC-32 of two pieces (QuickCrcText); equal keys
// make a group. Only sizes above 0 that occur twice are read.
DuplicateResult FindQuickDuplicates(const std::vector<FileItem>& items, unsigned threads,
                                    const RunPump& pump);

// The full finder: the key is the size and the whole file's digest of the algorithm; a file is
// read further only while its size, then its first 4 KiB, then its first 64 KiB still match
// another file's, and equal keys are confirmed byte for byte (a checksum alone can be forged or
// collide). The keys and groups are those of digesting every same-size file whole.
DuplicateResult FindFullDuplicates(const std::vector<FileItem>& items, int algorithm,
                                   unsigned threads, const RunPump& pump);

inline constexpr size_t kDuplicateFirstBytes = 4096;
inline constexpr size_t kDuplicatePrefixBytes = 65536;

// In every group of k items the first k - 1 in item order are marked (the last is the copy to
// keep); count is the number of items that have a twin.
struct DuplicateMarks {
    std::vector<bool> marked;
    size_t count = 0;
};
DuplicateMarks MarkDuplicateGroups(const std::vector<int64_t>& group);

// The content of a folder: folders below it with itself (F), items below it (I), bytes (S).
struct FolderTotals {
    int64_t folders = 0;
    int64_t items = 0;
    uint64_t bytes = 0;
};
// onResult(index, totals) on the calling thread; folders end with "/".
bool AnalyzeFolderList(const FolderScanSettings& settings, const std::vector<std::string>& folders,
                       unsigned threads,
                       const std::function<void(size_t, const FolderTotals&)>& onResult,
                       const RunPump& pump);

} // namespace tools
