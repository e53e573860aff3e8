#pragma once

#include "platform/KeptArchiveMode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// What a run leaves behind when it is killed (temporary files beside the user's files, staging
// folders, unfinished changes inside an archive) is written down, while it exists, in a folder
// that outlasts a logout, a reboot or a power loss. Each record is a file that its process keeps
// locked: when the process ends in any way the lock goes with it, and the next start takes the
// records of ended runs and puts right what they name. A record names the machine that wrote it
// (a home shared between machines holds the records of both, and locks may not reach across):
// a start takes the records of its own machine and user only.

// A temporary file of an atomic write: field its path.
inline constexpr const char* kTemporaryFileRecord = "temporary-file";
// A file a run made for its own use only, under its temporary name and then under a name of its
// own (the TAR of a TAR stage, as earlier builds wrote it down; no run writes one now): fields
// its identity (IdentityText) and the time it was last written (ns), then the paths it may be
// found at. A start removes each path that holds that very file.
inline constexpr const char* kIntermediateFileRecord = "intermediate-file";
// A folder a run made beside the user's files for its own work (the TAR of a TAR stage, under
// the name the archive stores): field its path. A start removes it with all it holds.
inline constexpr const char* kTemporaryFolderRecord = "temporary-folder";
// The numbered volumes ("<base>.001", "<base>.002", ...) an archiver writes an archive split into
// volumes as, under a temporary base beside the archive's: field that base; once the volumes take
// the archive's names, also the archive's base, then for each volume its number as written, its
// identity (IdentityText) and the time it was last written (ns). A start removes every volume
// under the temporary base, and each listed one under the archive's name that is still that very
// file.
inline constexpr const char* kTemporaryVolumesRecord = "temporary-volumes";
// The archive an archiver writes through "<archive>.tmp": fields that temporary path, "1" when
// the archive existed before the run, else "0", then the temporary's identity (IdentityText) once
// the archiver has made it (empty before), three empty fields (earlier builds wrote the
// identity's parts there, one a field: device, inode, birth time and file system id), then when the
// run started (ns since the epoch, by the clock file times are stamped with) and the names
// "<archive>.tmp[N]" already taken then, one a field. One record a run: a step that runs the
// archiver twice writes two, one after the other.
inline constexpr const char* kArchiverTemporaryRecord = "archiver-temporary";

// The journal folder: $XDG_STATE_HOME/tessaro/journal/, else ~/.local/state/tessaro/journal/
// (both folders of the program this user's, never links, tightened to 0700 when open to others;
// missing ones made), else "journal/" in the private temporary folder. A state folder whose file
// system refuses the records' locks is passed over too; the runtime folder taken in its place is
// noted to be said once (NoteLockProblem). Empty without any.
std::string JournalFolder();
// The journal folder in the state folder only: records that must outlast a reboot. Empty when
// it cannot be had, with reason set to why.
std::string LastingJournalFolder(std::string& reason);
// Why no record of a run can be written now (the folders tried and the system's reasons); empty
// when one can. A run that rewrites an archive asks before it goes on without one.
std::string RecordProblem();

// This machine's id (/etc/machine-id, else D-Bus's copy of it, else the host name), as it
// appears in the names of its records.
std::string JournalMachineId();

// This process's run: 8 hex digits that begin the random part of its records' names, so that a
// start knows which records a run's tools still work on (RunToolLocks.h).
const std::string& OwnRunName();
// The run a record's file name (a path or a bare name) gives; empty for a name that is no
// record's. Records written before runs were named give a run no tool ever held.
std::string RunOfRecordFile(const std::string& recordFile);

// A file as the file system knows it: what tells it from another file given the same name.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool known = false;
    // When the file was made, in ns (0: not told). An inode number freed by one file is soon
    // given to the next: the birth time tells them apart.
    uint64_t bornNs = 0;
    // The file system's own id (statfs): device numbers change at a reboot on btrfs subvolumes,
    // LVM and NFS, this does not. Where both sides know it, it is compared in place of the device.
    uint64_t fileSystem = 0;
    bool fileSystemKnown = false;
    bool operator==(const FileIdentity& other) const {
        const bool sameFileSystem = fileSystemKnown && other.fileSystemKnown
                                        ? fileSystem == other.fileSystem
                                        : device == other.device;
        return sameFileSystem && inode == other.inode && known == other.known &&
               (bornNs == 0 || other.bornNs == 0 || bornNs == other.bornNs);
    }
};
// The identity of the item at path itself (a link is not followed); unknown when it is missing.
FileIdentity IdentityOf(const std::string& path);
// When the item at path was last written, in ns (links not followed); 0 when it is missing.
uint64_t ModifiedNsOf(const std::string& path);
// Removes the plain file at path when it is the file a run wrote down: the same identity, last
// written when the record says (an inode number freed by one file is soon given to the next).
// True when it was removed.
bool RemoveIfTheRunsFile(const std::string& path, const FileIdentity& identity,
                         uint64_t modifiedNs);
// An identity as one field of a record ("fs<hex>:<inode>:<birth ns>"), and back. The reader also
// takes the form records had before ("<major>:<minor>:<inode>[:<s>.<ns>]"); unknown for anything
// else.
std::string IdentityText(const FileIdentity& identity);
FileIdentity IdentityFromText(const std::string& text);

// One record, kept while the object lives (move-only). Each write goes to a new file that takes
// the record's name only when it is whole, so a record is always its last good text.
class JournalEntry {
public:
    enum class Place {
        Any,    // the state folder, else the runtime folder (lost at a reboot)
        Lasting // the state folder only, each text on disk before it counts
    };
    JournalEntry() = default;
    // Active() tells whether the record was written; Reason() why not.
    JournalEntry(const std::string& kind, const std::vector<std::string>& fields,
                 Place place = Place::Any);
    ~JournalEntry();
    JournalEntry(JournalEntry&& other) noexcept;
    JournalEntry& operator=(JournalEntry&& other) noexcept;
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;

    // Rewrites the record (a later stage of the same work). False when the new text could not
    // be written: the record keeps its last text and Reason() says why.
    bool Update(const std::string& kind, const std::vector<std::string>& fields);
    // The work is done: the record goes.
    void Done();
    // The work stops unfinished while this process lives on: the record stays for the next
    // start, which takes it over as a record of an ended run.
    void Leave();
    bool Active() const { return fd_ >= 0; }
    // Why the last write failed ("No space left on device"); empty after a good one.
    const std::string& Reason() const { return reason_; }

private:
    int fd_ = -1;
    bool sync_ = false; // a lasting record is on disk before it counts
    std::string folder_;
    std::string path_;
    std::string reason_;
};

// Whether a file is a whole archive, by the archiver's own test.
using ArchiveWholeCheck = std::function<bool(const std::string& path)>;

// What became of the temporary of an archiver's run that ended or was killed.
enum class TemporaryOutcome {
    Removed,
    Absent,
    // The archive was missing (7-Zip deletes it just before it renames the finished temporary
    // over it) and the run's temporary, tested whole, took its name.
    NamedBack,
    KeptOnlyCopy,  // the archive is missing and the temporary could not take its name (not
                   // tested whole, or the name could not be given): it may be its only copy
    KeptNotTheRuns // a file of that name that is not the one the run made
};

struct TemporaryEnd {
    TemporaryOutcome outcome = TemporaryOutcome::Absent;
    std::string temporary; // the file the run wrote through, where known
    std::string archive;
};

// The temporary file through which 7-Zip writes an archive, "<archive>.tmp" ("<archive>.tmp1"
// and on when that name is taken): the file the archiver makes during the run is watched for
// and written down with its identity while the run lasts (a start after a killed run puts right
// that file and no other). One object a run of the archiver. End settles the file after the run.
// While it lives the archive's mode is kept (KeptArchiveMode): the archiver makes its temporary
// no more open than the archive, and End gives the archive it leaves the mode, group and owner
// the archive had.
class ArchiverTemporary {
public:
    // whole: the test that lets a finished temporary take the archive's name when the run was
    // killed between deleting the archive and renaming; without it the temporary is only kept.
    explicit ArchiverTemporary(const std::string& archive, ArchiveWholeCheck whole = {});
    ~ArchiverTemporary();
    ArchiverTemporary(const ArchiverTemporary&) = delete;
    ArchiverTemporary& operator=(const ArchiverTemporary&) = delete;
    // Whatever the exit code: a temporary of the run's that is left goes while the archive is
    // there, takes the archive's name when it went (see whole), or is kept. The record goes
    // unless the temporary had to be kept as the archive's only copy: then the next start
    // takes it over.
    TemporaryEnd End(int exitCode);

private:
    void Watch();
    void StopWatching();
    // The name of a file the archiver may write the archive through.
    bool IsTemporaryName(const std::string& name) const;

    std::string folder_;
    std::string name_;
    bool archiveExisted_ = false;
    uint64_t startedNs_ = 0;
    std::vector<std::string> takenNames_; // "<archive>.tmp[N]" names there before the run
    ArchiveWholeCheck whole_;
    int events_ = -1;
    int wake_ = -1;
    std::thread watcher_;
    // The file the run made, once seen (set by the watcher, read after it has ended).
    std::string temporary_;
    FileIdentity identity_;
    // Without a watch the temporary is known by its name alone, as long as it was not there
    // before the run.
    std::string unwatchedTemporary_;
    JournalEntry record_;
    // The archive's mode, given back to the archive the run leaves.
    KeptArchiveMode kept_;
};

// The record fields of an archiver's temporary once it is known.
std::vector<std::string> ArchiverTemporaryFields(const std::string& temporary, bool archiveExisted,
                                                 const FileIdentity& identity, uint64_t startedNs,
                                                 const std::vector<std::string>& takenNames);
// The identity those fields give (unknown before the archiver made its file).
FileIdentity ArchiverTemporaryIdentity(const std::vector<std::string>& fields);

// The temporary of a run killed before its record could name the file (a small archive is
// written within a moment, before the watch has told of it), from the record's fields: the one
// file "<archive>.tmp[N]" under a name that was free when the run started, made since (the
// archiver never reuses a taken name), whether or not the old archive was deleted yet. False
// when there is none or more than one, or where the file system does not tell when a file was
// made.
bool FindUnrecordedTemporary(const std::vector<std::string>& fields, std::string& temporary,
                             FileIdentity& identity);

// Puts right the temporary of an archiver's unfinished run, when it is the file identity names:
// removed while the archive is there, or when the run was making a new archive; given the
// archive's name when the archive existed, is missing and the temporary is whole (whole);
// else kept.
TemporaryOutcome SettleArchiverTemporary(const std::string& temporary, bool archiveExisted,
                                         const FileIdentity& identity,
                                         const ArchiveWholeCheck& whole);
// The same without a test: a temporary that may be the archive's only copy is kept.
TemporaryOutcome RemoveArchiverTemporary(const std::string& temporary, bool archiveExisted,
                                         const FileIdentity& identity);
// The archive a temporary of 7-Zip's is written for ("<archive>.tmp", "<archive>.tmp1" ...).
std::string ArchiveOfTemporary(const std::string& temporary);

struct JournalRecord {
    std::string kind;
    std::vector<std::string> fields;
    std::string file; // the record's own file
};

// Whether a tool started by the run that wrote the record still runs.
bool StillAtWork(const JournalRecord& record);

// A file of the journal that a start leaves as it is, and why: one named like a record or lock
// that is no regular file, or a record whose lock (or its tools' lock) the file system refuses.
struct UncheckedRecord {
    std::string file;
    std::string reason;
};

// The records of runs of this machine and user that have ended without finishing their work,
// each locked by this process until Forget; records of running processes are left alone, and
// so are those of a run whose program has ended while a tool it started still runs (AtWork).
// folder: when empty, the state folder's journal and the runtime folder's, both.
class EndedRuns {
public:
    explicit EndedRuns(const std::string& folder = "");
    ~EndedRuns();
    EndedRuns(const EndedRuns&) = delete;
    EndedRuns& operator=(const EndedRuns&) = delete;
    const std::vector<JournalRecord>& Records() const { return records_; }
    // The records of ended runs whose tool is still at work: read, neither locked nor changed;
    // taken once the tool has ended.
    const std::vector<JournalRecord>& AtWork() const { return atWork_; }
    // What could not be looked at: neither read nor changed.
    const std::vector<UncheckedRecord>& Unchecked() const { return unchecked_; }
    // Rewrites a record while its work is being put right, as JournalEntry::Update does. False
    // when it could not be written (the record keeps its last text).
    bool Update(const JournalRecord& record, const std::string& kind,
                const std::vector<std::string>& fields);
    // The record was handled: it goes.
    void Forget(const JournalRecord& record);

private:
    void Read(const std::string& folder);

    std::vector<JournalRecord> records_;
    std::vector<int> fds_;
    std::vector<JournalRecord> atWork_;
    std::vector<UncheckedRecord> unchecked_;
};

} // namespace platform
