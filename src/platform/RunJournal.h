#pragma once

#include <string>
#include <vector>

namespace platform {

// What a run leaves behind when it is killed (temporary files beside the user's files, staging
// folders, unfinished changes inside an archive) is written down, while it exists, in a folder
// that outlasts a logout, a reboot or a power loss. Each record is a file that its process keeps
// locked: when the process ends in any way the lock goes with it, and the next start takes the
// records of ended runs and puts right what they name.

// A temporary file of an atomic write: field its path.
inline constexpr const char* kTemporaryFileRecord = "temporary-file";
// The archive an archiver writes through "<archive>.tmp": fields that temporary path and "1" when
// the archive existed before the run, else "0".
inline constexpr const char* kArchiverTemporaryRecord = "archiver-temporary";

// The journal folder: $XDG_STATE_HOME/tessaro/journal/, else ~/.local/state/tessaro/journal/
// (both folders of the program 0700, this user's, never links; missing ones made), else
// "journal/" in the private temporary folder. Empty without any.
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

// The temporary file through which 7-Zip writes an archive, "<archive>.tmp", when it was not
// there before the run: written down while the run lasts (a start after a killed run removes
// it) and removed by End when the run did not end with 0.
class ArchiverTemporary {
public:
    explicit ArchiverTemporary(const std::string& archive);
    void End(int exitCode);

private:
    std::string temporary_; // empty when the file was there before the run
    bool archiveExisted_ = false;
    JournalEntry record_;
};

// Removes the temporary file of an archiver's unfinished run. When the archive existed before the
// run, the temporary is kept while the archive is missing: 7-Zip deletes the archive just before
// it renames the finished temporary over it.
void RemoveArchiverTemporary(const std::string& temporary, bool archiveExisted);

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
