#include "platform/RunJournal.h"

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

} // namespace

std::string JournalFolder() {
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
