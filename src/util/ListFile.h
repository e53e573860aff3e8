#pragma once

#include <string>
#include <vector>

// The one writer of the list files that hand many names to a tool (7z "@file", kiv "FROMLIST"):
// UTF-8, one path a line, each line ended by LF, created exclusively with mode 0600 in the user's
// private temporary folder. A path holding CR or LF cannot be one line of such a file, so the
// whole list is refused rather than handing the tool other names than the ones chosen.

enum class ListFileStatus {
    Written,
    EmptyList,       // nothing to write
    LineBreakInPath, // a path holds CR or LF; badPath names it
    NoPrivateFolder, // the private temporary folder cannot be used
    WriteFailed,
};

struct ListFileResult {
    ListFileStatus status = ListFileStatus::WriteFailed;
    std::string path;    // the file written; empty unless Written
    std::string badPath; // the first refused path
};

// Writes paths in order into a new file "<prefix><random>.txt" in folder (empty: the private
// temporary folder, which is checked to be private). The caller removes the file after the run,
// through RemoveListFile or a ScopedListFile.
ListFileResult WriteListFile(const std::vector<std::string>& paths,
                             const std::string& prefix = "list-", const std::string& folder = "");

// Removes a list file written by WriteListFile; an empty path does nothing.
void RemoveListFile(const std::string& path);

// A written list file that is removed when this goes out of scope.
class ScopedListFile {
public:
    explicit ScopedListFile(ListFileResult result) : result_(std::move(result)) {}
    ScopedListFile(const ScopedListFile&) = delete;
    ScopedListFile& operator=(const ScopedListFile&) = delete;
    ~ScopedListFile() { RemoveListFile(result_.path); }
    const ListFileResult& result() const { return result_; }
    bool ok() const { return result_.status == ListFileStatus::Written; }
    const std::string& path() const { return result_.path; }

private:
    ListFileResult result_;
};

// Command lines past this many bytes go through a list file.
inline constexpr size_t kCommandLineListFileThreshold = 32768;
