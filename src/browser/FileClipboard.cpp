/*
 * Turns marked listing rows into clipboard records and turns records back into extraction runs,
 * path lists and grid rows. TakeMarkedRows stores the operation word it is given, and
 * ExtractionRunsOf and PathsOfOperation select by comparing that word, so writer and readers must
 * use the same texts. The folder answers for moves inside an archive go through
 * NormaliseArchiveFolder before IsSafeArchiveFolder, which expects the form the first one leaves.
 */
#include "browser/FileClipboard.h"

#include "extract/ExtractJob.h"
#include "listing/ListingGrid.h"
#include "util/FileNameRules.h"

#include <algorithm>

namespace browser {

namespace col = listing::column;

int IsInFileClipboard(const TClipContent& records, const std::string& path) {
    return std::any_of(records.begin(), records.end(),
                       [&](const ClipContent& record) { return record.fullPath == path; })
               ? 1
               : 0;
}

// The marks are 1 for a row taken, 0 for one not marked and -1 for a duplicate. The operation does
// not affect them, so the caller must tell copy from cut.
std::string TakeMarkedRows(const listing::ListingGrid& grid, const ClipTake& take,
                           TClipContent& records, std::vector<int>& cutMarks) {
    if (!take.append) records.clear();
    cutMarks.assign(grid.RowCount(), 0);
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const std::string path = grid.Cell(row, col::kPath);
        if (IsUncarriableName(path) != 0) {
            // All or nothing: in append mode the records of earlier takes are dropped as well.
            records.clear();
            cutMarks.assign(grid.RowCount(), 0);
            return path;
        }
        // records grows during the loop, so a path that occurs twice in this listing is also
        // caught. Without append no duplicate test is made.
        if (take.append && IsInFileClipboard(records, path) != 0) {
            cutMarks[row] = -1;
            continue;
        }
        cutMarks[row] = 1;
        records.push_back({take.operation, grid.Cell(row, col::kName), grid.Cell(row, col::kType),
                           path, take.source, grid.Cell(row, col::kSize),
                           grid.Cell(row, col::kModified)});
    }
    return "";
}

std::string FolderPartOf(const std::string& path) {
    std::string bare = path;
    // A trailing "/" belongs to the item itself: "docs/sub/" gives "docs/". The size test keeps a
    // lone "/" from becoming empty.
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    const size_t slash = bare.rfind('/');
    return slash == std::string::npos ? std::string() : bare.substr(0, slash + 1);
}

std::vector<ExtractionRun> ExtractionRunsOf(const TClipContent& records, const ClipWords& words) {
    std::vector<ExtractionRun> runs;
    for (const ClipContent& record : records) {
        if (record.operation != words.extract) continue;
        // Records of other operations were skipped above and do not split a run. Archives in the
        // order A, B, A still give three runs, which keeps the queue order.
        if (runs.empty() || runs.back().archive != record.source)
            runs.push_back({record.source, {}, ""});
        runs.back().items.push_back(record.fullPath);
    }
    for (ExtractionRun& run : runs) {
        // back() is valid because a run gets its first item as soon as it is created. "docs/a.txt"
        // gives "docs/", "a.txt" gives "*".
        const std::string folder = FolderPartOf(run.items.back());
        run.twoStepSubPath = folder.empty() ? "*" : folder;
    }
    return runs;
}

std::vector<std::string> PathsOfOperation(const TClipContent& records,
                                          const std::string& operation) {
    std::vector<std::string> paths;
    for (const ClipContent& record : records)
        if (record.operation == operation) paths.push_back(record.fullPath);
    return paths;
}

void NormaliseArchiveFolder(std::string& path) {
    while (!path.empty() && (path.back() == '*' || path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    if (path.size() <= 2) return;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The search resumes at the same position after an erase, so "a///b" shrinks to "a//b" and
    // then "a/b".
    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at))
        path.erase(at, 1);
    // One erase is enough, since doubled separators are already collapsed.
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
}

bool IsSafeArchiveFolder(const std::string& folder) {
    if (folder.empty()) return true;
    std::string normalized;
    if (!extract::NormalizeTwoStepSubPath(folder, normalized)) return false;
    // "." components are dropped by the normaliser, so a changed text had one.
    return normalized == folder + "/";
}

std::vector<std::vector<std::string>> ClipboardGridRows(const TClipContent& records,
                                                        const std::vector<std::string>& header) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back(header);
    // The field order must match the columns of the header passed in.
    for (const ClipContent& r : records)
        rows.push_back({r.operation, r.name, r.type, r.fullPath, r.source, r.size, r.date});
    return rows;
}

} // namespace browser
