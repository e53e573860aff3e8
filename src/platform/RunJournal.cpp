#include "platform/RunJournal.h"

#include "platform/Environment.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SecureRandom.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kRecordPrefix = "run-";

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

bool WriteAt(int fd, const std::string& text) {
    if (::ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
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

// $XDG_STATE_HOME/tessaro/journal/, else ~/.local/state/tessaro/journal/: the program's folder
// and the journal's are private, never links. Empty when they cannot be had.
std::string StateJournalFolder() {
    std::string base = GetEnvironmentValue("XDG_STATE_HOME");
    // The base directory rules ignore a relative value.
    if (base.empty() || base[0] != kSeparator) base = HomeFolder() + ".local/state";
    base = WithTrailingSeparator(base);
    const std::string program = base + "tessaro/";
    const std::string journal = program + "journal/";
    if (!MakeFolders(base) || !EnsurePrivateFolder(program) || !EnsurePrivateFolder(journal))
        return "";
    return journal;
}

} // namespace

std::string JournalFolder() {
    const std::string state = StateJournalFolder();
    if (!state.empty()) return state;
    // Without a usable state folder the records last at least while the session does.
    const std::string temp = PrivateTempFolder();
    if (temp.empty()) return "";
    const std::string folder = temp + "journal/";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

JournalEntry::JournalEntry(const std::string& kind, const std::vector<std::string>& fields) {
    const std::string folder = JournalFolder();
    if (folder.empty()) return;
    path_ = folder + kRecordPrefix + RandomHex();
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    // Held until the work is done or the process ends.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || !WriteAt(fd_, RecordText(kind, fields))) Done();
}

JournalEntry::~JournalEntry() {
    Done();
}

JournalEntry::JournalEntry(JournalEntry&& other) noexcept : fd_(other.fd_), path_(other.path_) {
    other.fd_ = -1;
    other.path_.clear();
}

JournalEntry& JournalEntry::operator=(JournalEntry&& other) noexcept {
    if (this != &other) {
        Done();
        fd_ = other.fd_;
        path_ = other.path_;
        other.fd_ = -1;
        other.path_.clear();
    }
    return *this;
}

void JournalEntry::Update(const std::string& kind, const std::vector<std::string>& fields) {
    if (fd_ >= 0) WriteAt(fd_, RecordText(kind, fields));
}

void JournalEntry::Done() {
    if (fd_ < 0) return;
    // Unlinked before the lock goes, so no start takes it for a record of an ended run.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

ArchiverTemporary::ArchiverTemporary(const std::string& archive) {
    const std::string temporary = archive + ".tmp";
    struct stat info {};
    if (archive.empty() || ::lstat(temporary.c_str(), &info) == 0) return;
    temporary_ = temporary;
    archiveExisted_ = ::lstat(archive.c_str(), &info) == 0;
    record_ = JournalEntry(kArchiverTemporaryRecord, {temporary_, archiveExisted_ ? "1" : "0"});
}

void ArchiverTemporary::End(int exitCode) {
    if (exitCode != 0 && !temporary_.empty()) RemoveArchiverTemporary(temporary_, archiveExisted_);
    record_.Done();
    temporary_.clear();
}

void RemoveArchiverTemporary(const std::string& temporary, bool archiveExisted) {
    constexpr size_t kSuffix = 4; // ".tmp"
    if (temporary.size() <= kSuffix) return;
    const std::string archive = temporary.substr(0, temporary.size() - kSuffix);
    struct stat info {};
    if (::lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (archiveExisted && ::lstat(archive.c_str(), &info) != 0) return;
    ::unlink(temporary.c_str());
}

EndedRuns::EndedRuns(const std::string& given) {
    const std::string folder = given.empty() ? JournalFolder() : given;
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.rfind(kRecordPrefix, 0) == 0) names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat opened {
        }, named{};
        // A running process holds its lock; a record taken and removed meanwhile is skipped.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
            ::lstat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            !S_ISREG(opened.st_mode)) {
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
        records_.push_back(std::move(record));
        fds_.push_back(fd);
    }
}

EndedRuns::~EndedRuns() {
    for (int fd : fds_)
        ::close(fd);
}

void EndedRuns::Forget(const JournalRecord& record) {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].file == record.file && fds_[i] >= 0) {
            ::unlink(record.file.c_str());
            ::close(fds_[i]);
            fds_[i] = -1;
        }
}

} // namespace platform
