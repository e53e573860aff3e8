#include "platform/RunJournal.h"

#include "platform/Environment.h"
#include "platform/FileTransfer.h"
#include "platform/LockFiles.h"
#include "platform/PathParts.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunToolLocks.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kRecordPrefix = "run-";
// A record's new text before it takes the record's name.
constexpr const char* kPendingPrefix = "new-";
constexpr size_t kRandomLength = 16;

// One field a line: "%" and line breaks are escaped, so any path fits.
std::string Escaped(const std::string& field) {
    std::string out;
    for (char c : field) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            const std::string code = field.substr(i + 1, 2);
            if (code == "25" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : code == "0A" ? '\n' : '\r';
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string RecordText(const std::string& kind, const std::vector<std::string>& fields) {
    std::string text = Escaped(kind) + "\n";
    for (const std::string& field : fields)
        text += Escaped(field) + "\n";
    return text;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    while (true) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
        at += n;
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(Unescaped(text.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

std::string RandomHex() {
    static const char digits[] = "0123456789abcdef";
    unsigned char bytes[8] = {};
    FillSecureRandom(bytes, sizeof bytes);
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string ReasonOf(int error) {
    return std::strerror(error);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes text as the record at path through a new file that is locked before it takes the
// name: a reader finds the old text or the new, both locked. replace: path is the record's own
// (else a fresh name that must stay free). sync: on disk before it takes the name (a record
// that must outlast a power loss). The new file's descriptor, or -1 with errno set.
int WriteLockedRecord(const std::string& folder, const std::string& path, const std::string& text,
                      bool replace, bool sync) {
    // Named for its machine: a start on another machine sharing the home leaves it alone.
    const std::string pending = folder + kPendingPrefix + JournalMachineId() + "-" + RandomHex();
    const int fd =
        ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    const bool written = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(fd, text) &&
                         (!sync || ::fdatasync(fd) == 0) &&
                         (replace ? ::rename(pending.c_str(), path.c_str())
                                  : ::renameat2(AT_FDCWD, pending.c_str(), AT_FDCWD, path.c_str(),
                                                RENAME_NOREPLACE)) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(pending.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    if (sync) SyncFolder(folder);
    return fd;
}

// Makes the folders of path that are missing, 0700 as the base directory rules ask. The folders
// above the program's own may be links (a home reached through one is common).
bool MakeFolders(const std::string& path) {
    for (size_t at = path.find(kSeparator, 1); at != std::string::npos;
         at = path.find(kSeparator, at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder of the program's own: made when missing, this user's and never a link; one that is
// open to others is closed (the user's own folder, given a wide mode by a copy or an umask).
bool EnsureOwnFolder(const std::string& folder, std::string& reason) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == kSeparator)
        path.pop_back();
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = folder + ": " + ReasonOf(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = folder + ": " +
                 (errno == ELOOP || errno == ENOTDIR ? "not a folder of its own" : ReasonOf(errno));
        return false;
    }
    struct stat info {};
    bool good = ::fstat(fd, &info) == 0;
    if (good && info.st_uid != ::geteuid()) {
        reason = folder + ": owned by another user";
        good = false;
    } else if (good && (info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        reason = folder + ": open to other users, and " + ReasonOf(errno);
        good = false;
    }
    ::close(fd);
    return good;
}

std::string StateJournalFolder(std::string& reason) {
    std::string base = GetEnvironmentValue("XDG_STATE_HOME");
    // The base directory rules ignore a relative value.
    if (base.empty() || base[0] != kSeparator) base = HomeFolder() + ".local/state";
    base = WithTrailingSeparator(base);
    const std::string program = base + "tessaro/";
    const std::string journal = program + "journal/";
    if (!MakeFolders(base)) {
        reason = base + ": " + ReasonOf(errno);
        return "";
    }
    if (!EnsureOwnFolder(program, reason) || !EnsureOwnFolder(journal, reason)) return "";
    return journal;
}

bool IsHex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The machine a record file's name (prefix: its record or pending prefix) gives; "" for the
// names written before names carried their machine (taken as this machine's). False for a name
// that is no record's.
bool NamedMachine(const std::string& name, const std::string& prefix, std::string& machine) {
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + kRandomLength) return false;
    const std::string random = name.substr(name.size() - kRandomLength);
    if (!IsHex(random)) return false;
    const size_t rest = name.size() - prefix.size() - kRandomLength;
    if (rest == 0) {
        machine.clear();
        return true;
    }
    if (rest < 2 || name[name.size() - kRandomLength - 1] != '-') return false;
    machine = name.substr(prefix.size(), rest - 1);
    return !machine.empty();
}

bool RecordMachine(const std::string& name, std::string& machine) {
    return NamedMachine(name, kRecordPrefix, machine);
}

std::string FirstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Letters and digits only: a name part whatever the file held.
std::string NamePart(const std::string& text) {
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
    return out;
}

// Why no record can be locked in folder (an errno value); 0 when one can, or when no file can be
// made there to try. A file system that refuses locks refuses them for good: that answer is kept
// for the process's life.
int RecordLockProblem(const std::string& folder) {
    static std::mutex mutex;
    static std::map<std::string, int> known;
    {
        std::lock_guard lock(mutex);
        if (const auto found = known.find(folder); found != known.end()) return found->second;
    }
    // Named as a record's new text is: a probe killed midway is removed by the next start.
    const std::string probe = folder + kPendingPrefix + JournalMachineId() + "-" + RandomHex();
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // No file can be made there now (a full disk): the record's own write tells why.
    if (fd < 0) return 0;
    const int problem = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    ::unlink(probe.c_str());
    ::close(fd);
    std::lock_guard lock(mutex);
    known[folder] = problem;
    return problem;
}

// The journal folder in the private temporary folder (lost at a reboot); empty without one.
std::string RuntimeJournalFolder() {
    const std::string temp = PrivateTempFolder();
    if (temp.empty()) return "";
    const std::string folder = temp + "journal/";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

// The folder records go to: the state folder where a record can be locked there; else, said once,
// the runtime folder. Empty with reason set when neither can hold one.
std::string ChooseJournalFolder(std::string& reason) {
    reason.clear();
    std::string state = StateJournalFolder(reason);
    if (!state.empty()) {
        const int problem = RecordLockProblem(state);
        if (problem == 0) return state;
        reason = state + ": " + LockFailureText(problem);
    }
    const std::string runtime = RuntimeJournalFolder();
    if (runtime.empty() || RecordLockProblem(runtime) != 0) {
        if (!runtime.empty())
            reason += "; " + runtime + ": " + LockFailureText(RecordLockProblem(runtime));
        return "";
    }
    NoteLockProblem("Records of the program's runs cannot be kept in " + reason +
                    ". They are kept in " + runtime +
                    " instead: what a run killed midway leaves is put right by a start before "
                    "the system restarts, not after.");
    return runtime;
}

} // namespace

std::string JournalFolder() {
    std::string reason;
    return ChooseJournalFolder(reason);
}

std::string RecordProblem() {
    std::string reason;
    if (!ChooseJournalFolder(reason).empty()) return "";
    return reason.empty() ? std::string("no private folder for the record") : reason;
}

std::string LastingJournalFolder(std::string& reason) {
    reason.clear();
    const std::string state = StateJournalFolder(reason);
    if (state.empty()) return state;
    if (const int problem = RecordLockProblem(state); problem != 0) {
        reason = state + ": " + LockFailureText(problem);
        return "";
    }
    return state;
}

std::string JournalMachineId() {
    static const std::string id = [] {
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            const std::string found = NamePart(FirstLineOf(file));
            if (!found.empty()) return found;
        }
        const std::string host = NamePart(HostName());
        return host.empty() ? std::string("unknown") : host;
    }();
    return id;
}

const std::string& OwnRunName() {
    static const std::string name = RandomHex().substr(0, kRandomLength / 2);
    return name;
}

std::string RunOfRecordFile(const std::string& recordFile) {
    const size_t slash = recordFile.find_last_of(kSeparator);
    const std::string name = slash == std::string::npos ? recordFile : recordFile.substr(slash + 1);
    std::string machine;
    if (!RecordMachine(name, machine)) return "";
    return name.substr(name.size() - kRandomLength, OwnRunName().size());
}

FileIdentity IdentityOf(const std::string& path) {
    // One open of the item itself, so the file system asked is the item's, not a link target's.
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct statx info {};
    FileIdentity identity;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) == 0) {
        identity = {uint64_t(makedev(info.stx_dev_major, info.stx_dev_minor)),
                    uint64_t(info.stx_ino), true};
        if (info.stx_mask & STATX_BTIME)
            identity.bornNs =
                uint64_t(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec;
        struct statfs system {};
        if (::fstatfs(fd, &system) == 0) {
            int halves[2] = {};
            static_assert(sizeof halves == sizeof system.f_fsid);
            std::memcpy(halves, &system.f_fsid, sizeof halves);
            identity.fileSystem = (uint64_t(uint32_t(halves[0])) << 32) | uint32_t(halves[1]);
            identity.fileSystemKnown = true;
        }
    }
    ::close(fd);
    return identity;
}

uint64_t ModifiedNsOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return uint64_t(info.st_mtim.tv_sec) * 1000000000u + uint64_t(info.st_mtim.tv_nsec);
}

bool RemoveIfTheRunsFile(const std::string& path, const FileIdentity& identity,
                         uint64_t modifiedNs) {
    struct stat info {};
    if (!identity.known || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        IdentityOf(path) != identity || ModifiedNsOf(path) != modifiedNs)
        return false;
    return ::unlink(path.c_str()) == 0;
}

namespace {

bool ReadDecimal(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool ReadHex(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    return !text.empty() && error == std::errc() && stop == end;
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? next : next - at));
        if (next == std::string::npos) return parts;
        at = next + 1;
    }
}

} // namespace

std::string IdentityText(const FileIdentity& identity) {
    if (!identity.known) return "";
    char system[17] = {};
    std::snprintf(system, sizeof system, "%016llx",
                  static_cast<unsigned long long>(identity.fileSystem));
    const std::string head = identity.fileSystemKnown ? std::string("fs") + system
                                                      : "dev" + std::to_string(identity.device);
    return head + ":" + std::to_string(identity.inode) + ":" + std::to_string(identity.bornNs);
}

FileIdentity IdentityFromText(const std::string& text) {
    const std::vector<std::string> parts = SplitOn(text, ':');
    FileIdentity identity;
    if (parts.size() == 3 && parts[0].rfind("fs", 0) == 0) {
        identity.fileSystemKnown = ReadHex(parts[0].substr(2), identity.fileSystem);
        identity.known = identity.fileSystemKnown && ReadDecimal(parts[1], identity.inode) &&
                         ReadDecimal(parts[2], identity.bornNs);
    } else if (parts.size() == 3 && parts[0].rfind("dev", 0) == 0) {
        identity.known = ReadDecimal(parts[0].substr(3), identity.device) &&
                         ReadDecimal(parts[1], identity.inode) &&
                         ReadDecimal(parts[2], identity.bornNs);
    } else if (parts.size() == 3 || parts.size() == 4) {
        // The earlier form: the device's major and minor numbers, the inode, then the birth
        // time as seconds "." nanoseconds where it was told.
        uint64_t major = 0, minor = 0;
        identity.known = ReadDecimal(parts[0], major) && ReadDecimal(parts[1], minor) &&
                         ReadDecimal(parts[2], identity.inode);
        identity.device = uint64_t(makedev(unsigned(major), unsigned(minor)));
        if (identity.known && parts.size() == 4) {
            const std::vector<std::string> born = SplitOn(parts[3], '.');
            uint64_t seconds = 0, nanoseconds = 0;
            identity.known = born.size() == 2 && ReadDecimal(born[0], seconds) &&
                             ReadDecimal(born[1], nanoseconds);
            identity.bornNs = seconds * 1000000000ULL + nanoseconds;
        }
    }
    if (!identity.known) return {};
    return identity;
}

JournalEntry::JournalEntry(const std::string& kind, const std::vector<std::string>& fields,
                           Place place) {
    sync_ = place == Place::Lasting;
    folder_ = sync_ ? LastingJournalFolder(reason_) : ChooseJournalFolder(reason_);
    if (folder_.empty()) {
        if (reason_.empty()) reason_ = "no private folder for the record";
        return;
    }
    // The random part begins with the run's name: the tools the run starts hold its lock.
    path_ = folder_ + kRecordPrefix + JournalMachineId() + "-" + OwnRunName() +
            RandomHex().substr(0, kRandomLength - OwnRunName().size());
    // Held until the work is done or the process ends.
    fd_ = WriteLockedRecord(folder_, path_, RecordText(kind, fields), false, sync_);
    if (fd_ < 0) {
        reason_ = ReasonOf(errno);
        path_.clear();
        return;
    }
    HoldRunForTools(folder_, OwnRunName());
}

JournalEntry::~JournalEntry() {
    Done();
}

JournalEntry::JournalEntry(JournalEntry&& other) noexcept
    : fd_(other.fd_), sync_(other.sync_), folder_(std::move(other.folder_)),
      path_(std::move(other.path_)), reason_(std::move(other.reason_)) {
    other.fd_ = -1;
    other.path_.clear();
}

JournalEntry& JournalEntry::operator=(JournalEntry&& other) noexcept {
    if (this != &other) {
        Done();
        fd_ = other.fd_;
        sync_ = other.sync_;
        folder_ = std::move(other.folder_);
        path_ = std::move(other.path_);
        reason_ = std::move(other.reason_);
        other.fd_ = -1;
        other.path_.clear();
    }
    return *this;
}

bool JournalEntry::Update(const std::string& kind, const std::vector<std::string>& fields) {
    if (fd_ < 0) return false;
    const int fd = WriteLockedRecord(folder_, path_, RecordText(kind, fields), true, sync_);
    if (fd < 0) {
        reason_ = ReasonOf(errno);
        return false;
    }
    // The old text's file has lost its name; its lock goes with it.
    ::close(fd_);
    fd_ = fd;
    reason_.clear();
    return true;
}

void JournalEntry::Done() {
    if (fd_ < 0) return;
    // Unlinked before the lock goes, so no start takes it for a record of an ended run.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    ReleaseRunForTools(folder_, OwnRunName());
}

void JournalEntry::Leave() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    ReleaseRunForTools(folder_, OwnRunName());
}

std::vector<std::string> ArchiverTemporaryFields(const std::string& temporary, bool archiveExisted,
                                                 const FileIdentity& identity, uint64_t startedNs,
                                                 const std::vector<std::string>& takenNames) {
    // Fields 3 to 5 held the identity's parts in earlier builds; they stay, empty, so that the
    // fields after them keep their places.
    std::vector<std::string> fields = {
        temporary, archiveExisted ? "1" : "0", IdentityText(identity), "", "",
        "",        std::to_string(startedNs)};
    fields.insert(fields.end(), takenNames.begin(), takenNames.end());
    return fields;
}

FileIdentity ArchiverTemporaryIdentity(const std::vector<std::string>& fields) {
    FileIdentity identity;
    if (fields.size() < 3) return identity;
    if (fields[2].find(':') != std::string::npos) return IdentityFromText(fields[2]);
    // A record of an earlier build: the identity's parts, one a field.
    if (fields.size() < 4) return identity;
    identity.known =
        ReadDecimal(fields[2], identity.device) && ReadDecimal(fields[3], identity.inode);
    if (!identity.known) return {};
    if (fields.size() >= 5 && !ReadDecimal(fields[4], identity.bornNs)) identity.bornNs = 0;
    // Records of earlier runs name the device alone.
    if (fields.size() >= 6 && !fields[5].empty())
        identity.fileSystemKnown = ReadHex(fields[5], identity.fileSystem);
    return identity;
}

namespace {

// The names in folder an archiver may write base's archive through: base + ".tmp", then with a
// number.
std::vector<std::string> TemporaryNamesIn(const std::string& folder, const std::string& base) {
    std::vector<std::string> names;
    const std::string prefix = base + ".tmp";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.rfind(prefix, 0) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

bool FindUnrecordedTemporary(const std::vector<std::string>& fields, std::string& temporary,
                             FileIdentity& identity) {
    uint64_t startedNs = 0;
    if (fields.size() < 7 || !ReadDecimal(fields[6], startedNs) || startedNs == 0) return false;
    const std::string archive = ArchiveOfTemporary(fields[0]);
    struct stat info {};
    if (archive.empty()) return false;
    const std::string folder = PathBeforeDelimiter(archive);
    const std::vector<std::string> taken(fields.begin() + 7, fields.end());
    int found = 0;
    for (const std::string& name : TemporaryNamesIn(folder, NameAfterDelimiter(archive))) {
        if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
        const std::string path = folder + name;
        const FileIdentity made = IdentityOf(path);
        if (!made.known || made.bornNs == 0 || made.bornNs < startedNs ||
            ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        ++found;
        temporary = path;
        identity = made;
    }
    return found == 1;
}

std::string ArchiveOfTemporary(const std::string& temporary) {
    const size_t suffix = temporary.rfind(".tmp");
    return suffix == std::string::npos ? std::string() : temporary.substr(0, suffix);
}

ArchiverTemporary::ArchiverTemporary(const std::string& archive, ArchiveWholeCheck whole)
    : whole_(std::move(whole)), kept_(archive) {
    if (archive.empty()) return;
    const size_t slash = archive.find_last_of(kSeparator);
    folder_ = slash == std::string::npos ? "./" : archive.substr(0, slash + 1);
    name_ = slash == std::string::npos ? archive : archive.substr(slash + 1);
    if (name_.empty()) return;
    struct stat info {};
    archiveExisted_ = ::lstat(archive.c_str(), &info) == 0;
    takenNames_ = TemporaryNamesIn(folder_, name_);
    // The coarse clock stamps the times of new files: a file the archiver makes after this
    // reading is born at it or later.
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        startedNs_ = uint64_t(now.tv_sec) * 1000000000ULL + uint64_t(now.tv_nsec);
    const std::string expected = archive + ".tmp";
    events_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (events_ < 0 || wake_ < 0 ||
        ::inotify_add_watch(events_, folder_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        StopWatching();
        if (::lstat(expected.c_str(), &info) == 0) return;
        unwatchedTemporary_ = expected;
        record_ = JournalEntry(
            kArchiverTemporaryRecord,
            ArchiverTemporaryFields(expected, archiveExisted_, {}, startedNs_, takenNames_));
        return;
    }
    record_ = JournalEntry(
        kArchiverTemporaryRecord,
        ArchiverTemporaryFields(expected, archiveExisted_, {}, startedNs_, takenNames_));
    watcher_ = std::thread([this] { Watch(); });
}

ArchiverTemporary::~ArchiverTemporary() {
    StopWatching();
}

bool ArchiverTemporary::IsTemporaryName(const std::string& name) const {
    const std::string base = name_ + ".tmp";
    if (name.rfind(base, 0) != 0) return false;
    const std::string number = name.substr(base.size());
    return number.find_first_not_of("0123456789") == std::string::npos;
}

void ArchiverTemporary::Watch() {
    alignas(inotify_event) char buffer[8192];
    pollfd waits[2] = {{events_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (true) {
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        // Every event queued so far is read before a stop is heeded: a file made before End
        // was called is known to it.
        ssize_t got = 0;
        while ((got = ::read(events_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || (event->mask & IN_ISDIR) != 0) continue;
                const std::string name = event->name;
                if (!IsTemporaryName(name)) continue;
                const std::string path = folder_ + name;
                const FileIdentity identity = IdentityOf(path);
                if (!identity.known) continue;
                temporary_ = path;
                identity_ = identity;
                record_.Update(kArchiverTemporaryRecord,
                               ArchiverTemporaryFields(path, archiveExisted_, identity, startedNs_,
                                                       takenNames_));
                // The archiver makes one temporary a run.
                return;
            }
        }
        if (waits[1].revents != 0) return;
    }
}

void ArchiverTemporary::StopWatching() {
    if (watcher_.joinable()) {
        const uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
        }
        watcher_.join();
    }
    if (events_ >= 0) ::close(events_);
    if (wake_ >= 0) ::close(wake_);
    events_ = wake_ = -1;
}

TemporaryEnd ArchiverTemporary::End(int exitCode) {
    StopWatching();
    TemporaryEnd end;
    end.archive = folder_ + name_;
    if (!temporary_.empty()) {
        end.temporary = temporary_;
        end.outcome = SettleArchiverTemporary(temporary_, archiveExisted_, identity_, whole_);
    } else if (!unwatchedTemporary_.empty()) {
        end.temporary = unwatchedTemporary_;
        // Known by its name alone: after a run that ended well it can only be a stranger's.
        end.outcome = exitCode == 0
                          ? TemporaryOutcome::Absent
                          : SettleArchiverTemporary(unwatchedTemporary_, archiveExisted_,
                                                    IdentityOf(unwatchedTemporary_), whole_);
    }
    // The only copy of the archive stays written down: the next start tells of it again, and
    // gives it the name once it can.
    if (end.outcome == TemporaryOutcome::KeptOnlyCopy)
        record_.Leave();
    else
        record_.Done();
    temporary_.clear();
    unwatchedTemporary_.clear();
    kept_.GiveBack();
    return end;
}

TemporaryOutcome SettleArchiverTemporary(const std::string& temporary, bool archiveExisted,
                                         const FileIdentity& identity,
                                         const ArchiveWholeCheck& whole) {
    const std::string archive = ArchiveOfTemporary(temporary);
    if (archive.empty()) return TemporaryOutcome::Absent;
    struct stat info {};
    if (::lstat(temporary.c_str(), &info) != 0) return TemporaryOutcome::Absent;
    if (!identity.known || !S_ISREG(info.st_mode) || IdentityOf(temporary) != identity)
        return TemporaryOutcome::KeptNotTheRuns;
    const bool archiveThere = ::lstat(archive.c_str(), &info) == 0;
    if (archiveThere || !archiveExisted)
        return ::unlink(temporary.c_str()) == 0 ? TemporaryOutcome::Removed
                                                : TemporaryOutcome::KeptNotTheRuns;
    // The archiver had finished the new archive and deleted the old one when it was stopped: the
    // new one takes the name, once it is known to be whole.
    if (whole && whole(temporary) && RenameNoReplace(temporary, archive) == TransferResult::Done)
        return TemporaryOutcome::NamedBack;
    return TemporaryOutcome::KeptOnlyCopy;
}

TemporaryOutcome RemoveArchiverTemporary(const std::string& temporary, bool archiveExisted,
                                         const FileIdentity& identity) {
    return SettleArchiverTemporary(temporary, archiveExisted, identity, {});
}

bool StillAtWork(const JournalRecord& record) {
    return RunToolsAtWork(PathBeforeDelimiter(record.file), RunOfRecordFile(record.file));
}

EndedRuns::EndedRuns(const std::string& given) {
    if (!given.empty()) {
        Read(WithTrailingSeparator(given));
        return;
    }
    // Records go to the runtime folder where the state folder cannot hold them: both are read.
    std::string reason;
    const std::string state = StateJournalFolder(reason);
    if (!state.empty()) Read(state);
    const std::string temp = PrivateTempFolder();
    const std::string runtime = temp.empty() ? temp : temp + "journal/";
    struct stat info {};
    if (!runtime.empty() && runtime != state && ::lstat(runtime.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode))
        Read(runtime);
}

void EndedRuns::Read(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names, pending;
    const auto ours = [](const std::string& machine) {
        return machine.empty() || machine == JournalMachineId();
    };
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        std::string machine;
        if (RecordMachine(name, machine) && ours(machine))
            names.push_back(name);
        else if (NamedMachine(name, kPendingPrefix, machine) && ours(machine))
            pending.push_back(name);
    }
    ::closedir(dir);
    // The new text of a record whose writer was killed before it took the record's name.
    for (const std::string& name : pending) {
        const std::string path = folder + name;
        const int fd = OpenLockFile(path, false);
        if (fd < 0) {
            if (errno == EINVAL) unchecked_.push_back({path, "not a regular file"});
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
    for (const std::string& name : names) {
        const std::string path = folder + name;
        // Opened read-write, as NFS grants an exclusive lock through a writable descriptor
        // only, and only a regular file of this user's: a FIFO under a record's name never
        // holds the start.
        const int fd = OpenLockFile(path, false);
        if (fd < 0) {
            if (errno == EINVAL) unchecked_.push_back({path, "not a regular file"});
            continue;
        }
        // A running process holds its lock; a record taken and removed or rewritten meanwhile
        // is skipped.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) unchecked_.push_back({path, LockFailureText(errno)});
            ::close(fd);
            continue;
        }
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        std::vector<std::string> lines = Lines(ReadAll(fd));
        JournalRecord record;
        record.file = path;
        if (!lines.empty()) {
            record.kind = lines.front();
            record.fields.assign(lines.begin() + 1, lines.end());
        }
        const std::string run = RunOfRecordFile(name);
        std::string reason;
        const LockState tools = RunToolsState(folder, run, &reason);
        if (tools != LockState::Free) {
            // Its program is gone but a tool it started is not: left to finish undisturbed.
            // Where that cannot be told, it is left as it is and said.
            ::close(fd);
            if (tools == LockState::Held)
                atWork_.push_back(std::move(record));
            else
                unchecked_.push_back({path, "the lock of its tools: " + reason});
            continue;
        }
        // A tool started while the work is put right holds the run's lock in its turn.
        HoldRunForTools(folder, run);
        records_.push_back(std::move(record));
        fds_.push_back(fd);
    }
    for (const std::string& stranger : RemoveIdleToolLocks(folder))
        unchecked_.push_back({stranger, "not a regular file"});
}

EndedRuns::~EndedRuns() {
    for (size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i] >= 0) {
            ::close(fds_[i]);
            ReleaseRunForTools(PathBeforeDelimiter(records_[i].file),
                               RunOfRecordFile(records_[i].file));
        }
}

bool EndedRuns::Update(const JournalRecord& record, const std::string& kind,
                       const std::vector<std::string>& fields) {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].file == record.file && fds_[i] >= 0) {
            const int fd = WriteLockedRecord(PathBeforeDelimiter(record.file), record.file,
                                             RecordText(kind, fields), true, true);
            if (fd < 0) return false;
            ::close(fds_[i]);
            fds_[i] = fd;
            records_[i].kind = kind;
            records_[i].fields = fields;
            return true;
        }
    return false;
}

void EndedRuns::Forget(const JournalRecord& record) {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].file == record.file && fds_[i] >= 0) {
            ::unlink(record.file.c_str());
            ::close(fds_[i]);
            fds_[i] = -1;
            ReleaseRunForTools(PathBeforeDelimiter(record.file), RunOfRecordFile(record.file));
        }
}

} // namespace platform
