#pragma once

#include "options/JobList.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The operations on the job lists: adding files and folders, duplicate and validity rules,
// counting folder content, recounting with the status line, refreshing every row, removing the
// marked rows, sorting, marking and type-ahead. Plain logic over JobList; windows call these.

// Lets window events through during long work: Tick() is cheap and calls the callback when at
// least interval has passed since the last call.
class EventPump {
public:
    explicit EventPump(std::function<void()> callback = {},
                       std::chrono::milliseconds interval = std::chrono::milliseconds(20));
    void Tick();
    void Check(); // looks at the clock now (between large steps)
    void Now();   // calls the callback at once (between steps of a job)
    // A flag another thread sets to end the work at its next folder.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    const std::atomic<bool>* StopFlag() const { return stop_; }
    bool Stopped() const { return stop_ != nullptr && stop_->load(); }

private:
    const std::atomic<bool>* stop_ = nullptr;
    std::function<void()> callback_;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_;
    unsigned ticks_ = 0;
};

// Totals of a job list: folders, files and bytes.
struct JobListTotals {
    int64_t Folders = 0;
    int64_t Files = 0;
    int64_t Bytes = 0;
};

// Program-wide state of the job lists.
struct JobListState {
    JobList add{JobListKind::Add};
    JobList extract{JobListKind::Extract};
    JobList buffer{JobListKind::Add}; // saved copy of the add list
    JobListTotals totals;
    int64_t SpaceCheckBytes = 0;
    uint8_t FolderContentScan = 0;
    int32_t AddListStatusBusy = 0;
    std::vector<JobListRow> GridRowMatrix;
    int32_t AddListSortColumn = 9;
    int32_t ExtractListSortColumn = 9;
    int32_t GridRowUnderMouse = 0;
    bool ExtractWholeArchive = false;
    bool TarPrepassDone = false;
    std::string TarArchiveBase; // TarPrepassPlannedName of the running job's TAR stage
    std::string TarStagePath;   // the TAR that stage made, in the run's own folder
    // The TAR stage streamed into the compressing tool: its words, what the safety check reads
    // of them, and its list file (removed when the job ends); empty: a TAR file is made.
    std::vector<std::string> TarStreamWords;
    std::string TarStreamSwitchText;
    std::string TarStreamListFile;
    bool UpdatingOpenArchive = false;
    // Edited previews go back at their own paths: the update's staging steps are skipped.
    bool SyncingEditedFiles = false;
};

// 1 when name is empty or cannot be carried (IsUncarriableName), or is column 8 of a row (exact
// compare); else 0.
int IsInJobList(const std::string& name, const JobList& list);
void ResetJobListMarks(JobList& list);

// Appends a file row (no duplicate test). A size that cannot be read counts as 0.
void AddFileToJobList(JobList& list, const std::string& path);
// Appends a folder row for folder (no trailing "/" needed); counts its content when countContent.
void AddFolderToJobList(JobList& list, const std::string& folder, bool countContent,
                        EventPump& pump);

// Totals of a folder, everything below it included (hidden items too); links are counted as items
// and never entered. 0, or 4 when dir is empty.
int CountFolderContent(const std::string& dir, bool countRoot, int64_t& items, int64_t& dirs,
                       uint64_t& bytes, uint64_t& estimate, EventPump& pump);

// The options of the extract-list rule.
struct ExtractRuleOptions {
    bool ExtractUnsupported = false; // CheckBoxExtUnsupported
    bool ExtractNotArchives = false; // CheckBoxExtNotArchives
};
// A program that carries an archive (a self-extracting 7z or zip) is an archive, whatever the
// rule for programs and documents says.
bool IsExtractableFile(const std::string& name, const ExtractRuleOptions& options);
bool IsExtractableArchive(const std::string& name, const JobList& list,
                          const ExtractRuleOptions& options);

// What an add of many paths left out because the portable naming rules refuse the name.
struct AddReport {
    size_t added = 0;
    size_t refusedCount = 0;
    std::vector<std::string> refused; // the first few
    // Files named on their own that the extract rule leaves out, by the option that would take
    // them: a program or document that holds no archive, a file of no archive type.
    size_t notArchiveCount = 0;
    std::vector<std::string> notArchives; // the first few
    size_t unsupportedCount = 0;
    std::vector<std::string> unsupported; // the first few
};
// Adds the counts and the first few refused names of part to report.
void MergeAddReport(AddReport& report, const AddReport& part);
// Adds files and folders ("/" at the end, or an existing folder) to the add list; duplicates are
// skipped in silence, bad names reported. No recount.
AddReport AddPathsToAddList(JobList& list, const std::vector<std::string>& paths, bool countContent,
                            EventPump& pump);
// Adds the files that pass the extract rule; a folder path ending in "/" adds every extractable
// file below it. A file named on its own that the rule leaves out is reported. No recount.
AddReport AddPathsToExtractList(JobList& list, const std::vector<std::string>& paths,
                                const ExtractRuleOptions& options, EventPump& pump);

// Recount of the add list (no window part): totals, estimate and, with resetMarks, the marks
// cleared, the rows sorted by the name key, row 1 marked and current.
struct AddListCount {
    JobListTotals totals;
    uint64_t estimate = 0;
};
AddListCount RecountAddList(JobList& list, bool resetMarks, EventPump* pump = nullptr);
// "2 dir(s), 14 file(s), 3.5 MB"
std::string JobListStatusText(int64_t folders, int64_t files, int64_t bytes,
                              const std::string& dirsWord, const std::string& filesWord,
                              int sizeUnitMode);
// The percentage the list may save, from its bytes and summed estimates; -1 when bytes is 0.
int PotentialCompressionPercent(uint64_t bytes, uint64_t estimate);

// Recount of the extract list: folder rows by their type text, files, bytes; marks cleared and
// row 1 marked.
JobListTotals RecountExtractList(JobList& list);
// The extract option panel mode for a backend key and the list.
int ExtractPanelMode(const std::string& backendKey, const JobList& list);

// Re-reads every row in order: a path that vanished is dropped, the others get fresh sizes, times
// and, when countContent, folder totals. One pass over the list.
void RefreshJobList(JobList& list, bool countContent, EventPump& pump);
// The rows RefreshJobList gives the list, read without changing it (a worker thread may read
// while the window shows the list). A folder whose count the pump's stop cut short is not counted.
std::vector<JobListRow> RefreshedJobRows(const JobList& list, bool countContent, EventPump& pump);

// Removes the marked rows; the number removed.
size_t RemoveMarkedRows(JobList& list);

// The sort column a header click on column gives (1 by the name key, 3 by the size key, 13 by
// the full path).
int SortColumnForHeader(int column);
// A header click: flips the order when column is the last sort column, else ascending, then sorts.
void SortOnHeaderClick(JobList& list, int column, int32_t& lastSortColumn);

// Type-ahead: the row after current (then from the top) whose name starts with c, ASCII case
// folded; current when none.
int TypeAheadRow(const JobList& list, int current, char c);

// Marks of a right button press on gridRow: an unmarked row becomes the only marked one.
void MarkOnRightButton(JobList& list, int gridRow);
// Marks of a left button release over the selected range [top, bottom] (grid rows).
void MarkOnLeftButton(JobList& list, int top, int bottom, bool ctrlOnly);

// The paths of the marked rows (all rows when none is marked is not implied), in row order.
std::vector<std::string> JobListPaths(const JobList& list, bool markedOnly);
