#pragma once

#include <string>
#include <vector>

namespace platform {

// What a run leaves behind when it is killed (temporary files beside the user's files, staging
// folders, unfinished changes inside an archive) is written down in the private temporary
// folder while it exists. Each record is a file that its process keeps locked: when the process
// ends in any way the lock goes with it, and the next start takes the records of ended runs and
// puts right what they name.

// A temporary file of an atomic write: field its path.
inline constexpr const char* kTemporaryFileRecord = "temporary-file";
// The archive an archiver rewrites through "<archive>.tmp": field that temporary path.
inline constexpr const char* kArchiverTemporaryRecord = "archiver-temporary";

// The journal folder: "journal/" in the private temporary folder, made 0700. Empty without one.
std::string JournalFolder();

// One record, kept while the object lives (move-only). Recording never fails the caller's work:
// without a journal folder the entry is simply empty.
class JournalEntry {
public:
    JournalEntry() = default;
    JournalEntry(const std::string& kind, const std::vector<std::string>& fields);
    ~JournalEntry();
    JournalEntry(JournalEntry&& other) noexcept;
    JournalEntry& operator=(JournalEntry&& other) noexcept;
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;

    // Rewrites the record in place (a later stage of the same work).
    void Update(const std::string& kind, const std::vector<std::string>& fields);
    // The work is done: the record goes.
    void Done();
    bool Active() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

struct JournalRecord {
    std::string kind;
    std::vector<std::string> fields;
    std::string file; // the record's own file
};

// The records of runs that have ended without finishing their work, each locked by this process
// until Forget; records of running processes are left alone. folder: JournalFolder() when empty.
class EndedRuns {
public:
    explicit EndedRuns(const std::string& folder = "");
    ~EndedRuns();
    EndedRuns(const EndedRuns&) = delete;
    EndedRuns& operator=(const EndedRuns&) = delete;
    const std::vector<JournalRecord>& Records() const { return records_; }
    // The record was handled: it goes.
    void Forget(const JournalRecord& record);

private:
    std::vector<JournalRecord> records_;
    std::vector<int> fds_;
};

} // namespace platform
