#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The entries an archiver names as failed in its output: 7-Zip writes one line for each entry it
// could not extract whole ("ERROR: CRC Failed : dir/a.txt", "ERROR: Data Error : a.txt"), and
// what it wrote of such an entry is not the entry. Other tools (cabextract) name the file they
// could not write with the system's reason: "/out/dir/a.txt: No space left on device".

// The entry a line names as failed, as the tool printed it (a written file by its full path);
// "" for any other line. Progress text erased with backspaces before the message is skipped.
std::string FailedEntryOfToolLine(std::string_view line);

// Reads a tool's output as it arrives and keeps only the failed entries, each once, in order.
// Lines end at LF, CR or BS; an overlong line is dropped.
class FailedEntryCollector {
public:
    void Append(std::string_view bytes);
    // The entries named so far, the last unended line included.
    std::vector<std::string> Finish();

private:
    void EndLine();

    std::string line_;
    bool overlong_ = false;
    std::vector<std::string> names_;
    std::unordered_set<std::string> seen_;
};

// The last lines of a tool's output, to show as its report: lines end at LF, CR or BS; blank
// lines and 7-Zip's progress ("42%", "42% 3 + a.txt", "0M Scan /folder/") are left out. At most
// maxLines lines, joined by CR LF.
std::string ToolReportTail(std::string_view output, size_t maxLines);
