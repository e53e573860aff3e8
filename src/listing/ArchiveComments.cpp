/*
 * Finds a ZIP comment by scanning the tail of the file for the end record, and replaces it in
 * place by rewriting the two length bytes and the text behind them. ReadZipComment hands out the
 * offset, length and text that WriteZipComment compares with the file again before changing it, so
 * a read must come before a write. ReadStoredComment and WriteStoredComment carry these values in
 * a StoredComment and leave RAR archives to callbacks. For the command line, ParseCommentSwitches
 * builds a run and ApplyCommentToArchives reads and writes its archives one by one. System failure
 * reasons travel in errno up to the message text.
 */
#include "listing/ArchiveComments.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace listing {

namespace {

// A 22-byte record with a 65535-byte comment takes 65557 bytes, so the window covers it with one
// byte to spare.
constexpr int64_t kTailWindow = 65558; // the end record with the longest comment
constexpr size_t kRecordSize = 22;

// A dot counts only in the last path component: "/a.zip/readme" gives an empty result, "/a/b.zip"
// gives ".ZIP".
std::string UpperExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

bool IsZipPath(const std::string& path) {
    const std::string extension = UpperExtension(path);
    if (extension != ".ZIP" && extension != ".ZIPX") return false;
    // A folder named like an archive is turned down here, before anything tries to open it.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// True with got below size means the file ended early. ReadZipComment treats that as an error,
// while WriteZipComment expects it, so each caller must check got.
bool ReadFully(int fd, char* data, size_t size, int64_t at, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, at + int64_t(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    return true;
}

bool WriteFully(int fd, const char* data, size_t size, int64_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, at + int64_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Space for the bytes a longer comment adds, taken before anything is written: a full disk
// refuses here, with the file untouched. False only when the system refuses the space itself.
bool ReserveGrowth(int fd, int64_t end, int64_t growth) {
    if (growth <= 0) return true;
    // KEEP_SIZE leaves the visible length alone, so a refusal or a later failure does not leave
    // the file longer.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, end, growth) == 0) return true;
    // A file system without preallocation still gets the write, undone on failure.
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// Puts record in place of oldRecord at offset and ends the file after it. On any failure the old
// bytes and length are put back, so the archive is either changed whole or as it was; errno
// keeps the reason of the first failure.
bool ReplaceTail(int fd, int64_t offset, const std::string& oldRecord, const std::string& record) {
    const int64_t oldEnd = offset + int64_t(oldRecord.size());
    const int64_t newEnd = offset + int64_t(record.size());
    if (!ReserveGrowth(fd, oldEnd, newEnd - oldEnd)) return false;
    // The truncation matters when the comment shrinks: going from 12 to 5 bytes would otherwise
    // leave 7 old bytes after the record. The change counts as done only once fsync succeeds.
    if (WriteFully(fd, record.data(), record.size(), offset) && ::ftruncate(fd, newEnd) == 0 &&
        ::fsync(fd) == 0)
        return true;
    // The restoring calls below can overwrite errno, so the first reason is saved before them.
    const int reason = errno;
    WriteFully(fd, oldRecord.data(), oldRecord.size(), offset);
    if (::ftruncate(fd, oldEnd) == 0) ::fsync(fd);
    errno = reason;
    return false;
}

// Low byte first: 0x2C 0x01 gives 300. The casts keep bytes from 0x80 up from being sign-extended.
unsigned LittleEndian16(const char* bytes) {
    return unsigned(static_cast<unsigned char>(bytes[0])) |
           unsigned(static_cast<unsigned char>(bytes[1])) << 8;
}

// Cuts text to at most limit bytes without splitting a UTF-8 character.
void CutUtf8(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character. If the cut falls on the third byte of a
    // three-byte character, end moves back two bytes and the whole character is dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

std::string CommentArchiveExtension(const std::string& path) {
    const std::string extension = UpperExtension(path);
    if (extension == ".ZIP" || extension == ".ZIPX" || extension == ".RAR") return extension;
    return {};
}

int ReadZipComment(const std::string& path, int64_t& offset, int64_t& length,
                   std::string& comment) {
    length = 0;
    comment.clear();
    if (!IsZipPath(path)) return -1;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return -2;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return -2;
    const int64_t fileSize = info.st_size;
    const int64_t windowStart = std::max<int64_t>(0, fileSize - kTailWindow);
    std::string window(size_t(fileSize - windowStart), '\0');
    size_t got = 0;
    if (!ReadFully(file.fd, window.data(), window.size(), windowStart, got) || got != window.size())
        return -2;

    // The end record is the one that ends exactly at the end of the file. The earliest such
    // record wins: bytes in the data that look like a signature, or a signature inside the
    // comment itself, cannot hide or shorten the comment.
    int result = -3;
    // The sum on the left keeps the test valid for windows under 4 bytes, where a subtraction from
    // the unsigned size would wrap. An empty file skips the loop and gives -3.
    for (size_t at = 0; at + 4 <= window.size(); ++at) {
        if (window.compare(at, 4, "PK\x05\x06", 4) != 0) continue;
        if (window.size() - at < kRecordSize) {
            // A cut-short record is reported only if no complete one was seen before it, so -5 is
            // not replaced by -4.
            if (result == -3) result = -4;
            continue;
        }
        const unsigned commentLength = LittleEndian16(window.data() + at + 20);
        // In a 1000-byte file with a 10-byte comment the record starts at 968, since 968 + 22 + 10
        // = 1000. The offset handed back is then 988, where the length field lies.
        if (windowStart + int64_t(at + kRecordSize + commentLength) != fileSize) {
            result = -5;
            continue;
        }
        offset = windowStart + int64_t(at) + 20;
        length = commentLength;
        comment = window.substr(at + kRecordSize, commentLength);
        return 0;
    }
    return result;
}

int WriteZipComment(const std::string& path, int64_t& offset, int64_t& length,
                    const std::string& oldComment, const std::string& newComment) {
    if (newComment == oldComment) return 2;
    if (!IsZipPath(path)) return -1;
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.fd < 0) return -2;
    // One byte more than the longest comment shows whether anything follows it.
    std::string stored(2 + kMaxZipCommentBytes + 1, '\0');
    size_t got = 0;
    // A short read is normal here, as the file usually ends long before the buffer is full. Fewer
    // than 2 bytes means there is no length field at offset.
    if (offset < 0 || !ReadFully(file.fd, stored.data(), stored.size(), offset, got) || got < 2)
        return -2;
    stored.resize(got);
    const unsigned storedLength = LittleEndian16(stored.data());
    if (int64_t(storedLength) != length) return -3;
    // The file must still hold what was read: the old comment, and nothing after it.
    if (stored.size() != 2 + size_t(storedLength) ||
        stored.compare(2, std::string::npos, oldComment) != 0)
        return -4;

    const std::string text = newComment.substr(0, kMaxZipCommentBytes);
    std::string record(2, '\0');
    // The length is stored low byte first, matching LittleEndian16: 300 becomes 0x2C, 0x01.
    record[0] = char(text.size() & 0xFF);
    record[1] = char((text.size() >> 8) & 0xFF);
    record += text;
    if (!ReplaceTail(file.fd, offset, stored, record)) return -5;
    // The length field does not move, so offset stays valid. With the new length, and the new text
    // as oldComment, the caller can write again without another read.
    length = int64_t(text.size());
    return 0;
}

std::string ZipCommentFailureText(int code, int systemError) {
    switch (code) {
    case -1:
        return "not a ZIP file, or no such file";
    case -2:
    case -5:
        return systemError != 0 ? std::strerror(systemError) : "input/output error";
    case -3:
    case -4:
        return "the archive changed since its comment was read";
    default:
        return "not written";
    }
}

bool ReadCommentFile(const std::string& path, std::string& text) {
    text.clear();
    if (path.empty()) return false;
    std::error_code error;
    // The trailing error test catches a failing file_size, whose error return is a huge value and
    // not 0.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) == 0 || error)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    // A read failure part way keeps the lines read so far.
    while (text.size() <= kMaxCommentFileText && std::getline(in, line)) {
        // Files with CR LF line ends would otherwise get a second CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += "\r\n";
    }
    // Lines "a" and "b" have become "a\r\nb\r\n", and the last pair goes. A file holding a single
    // line break ends up as an empty text, still with a true result.
    if (text.size() >= 2) text.resize(text.size() - 2);
    CutUtf8(text, kMaxCommentFileText);
    return true;
}

CommentSwitchRun ParseCommentSwitches(const std::vector<std::string>& arguments) {
    CommentSwitchRun run;
    if (arguments.size() < 2) return run;
    const std::string& word = arguments[1];
    // Index of the first archive argument: 3 after a switch that takes a value, 2 after
    // "-removecomment", whose text stays empty and so clears the comment.
    size_t first = 0;
    if (word == "-setcomment") {
        first = 3;
        if (arguments.size() > 2) {
            run.text = arguments[2];
            run.usable = true;
        }
    } else if (word == "-setcommentf") {
        first = 3;
        run.usable = arguments.size() > 2 && ReadCommentFile(arguments[2], run.text);
    } else if (word == "-removecomment") {
        first = 2;
        run.usable = true;
    } else {
        return run;
    }
    run.isCommentSwitch = true;
    if (!run.usable) return run;
    for (size_t n = first; n < arguments.size(); ++n) {
        std::error_code error;
        const std::string path = std::filesystem::absolute(arguments[n], error).string();
        // Only the extension is checked. A missing ".zip" stays in the run and is reported as a
        // failure when it is applied.
        if (!error && !CommentArchiveExtension(path).empty()) run.archives.push_back(path);
    }
    return run;
}

StoredComment ReadStoredComment(const std::string& path,
                                const std::function<std::string(const std::string&)>& readRar) {
    StoredComment stored;
    stored.kind = CommentArchiveExtension(path);
    if (stored.kind == ".RAR") {
        if (readRar) stored.text = readRar(path);
        // There is no ZIP end record to validate for RAR, so the read counts as done even without
        // a reader, and the text then stays empty.
        stored.readResult = 0;
    } else if (!stored.kind.empty()) {
        stored.readResult = ReadZipComment(path, stored.offset, stored.length, stored.text);
    }
    return stored;
}

int WriteStoredComment(const std::string& path, StoredComment& stored, const std::string& text,
                       const std::function<int(const std::string&)>& writeRar) {
    if (stored.kind == ".RAR") {
        const int code = writeRar ? writeRar(path) : -1;
        if (code == 0) stored.text = text;
        return code;
    }
    if (stored.kind.empty() || stored.readResult != 0) return -1;
    const int written = WriteZipComment(path, stored.offset, stored.length, stored.text, text);
    // 2 means the text was already there, which callers see as success.
    if (written != 0 && written != 2) return written;
    // The same cut as in WriteZipComment, so that the next comparison with the file matches.
    stored.text = text.substr(0, kMaxZipCommentBytes);
    return 0;
}

std::string StoredCommentFailureText(const StoredComment& stored, int code, int systemError) {
    // An archive of any other kind keeps the default readResult of -1 and gets this message too.
    if (stored.readResult == -1) return ZipCommentFailureText(-1, 0);
    if (stored.readResult != 0) return "its comment cannot be read (no valid ZIP end record)";
    return ZipCommentFailureText(code, systemError);
}

int ApplyCommentToArchives(const CommentSwitchRun& run,
                           const std::function<int(const std::string&)>& writeRar,
                           CommentWriteFailure* failure) {
    int result = 0;
    for (const std::string& archive : run.archives) {
        // No RAR reader is needed, because writeRar is called whatever the old text was.
        StoredComment stored = ReadStoredComment(archive, nullptr);
        // Without the reset, a failure that sets no errno would be explained by the reason of an
        // earlier archive.
        errno = 0;
        const int code = WriteStoredComment(archive, stored, run.text, writeRar);
        if (code == 0) continue;
        // Later successes do not clear a failure: codes -3, 0, 10 give 10, and -3, 0 give 2.
        result = code < 0 ? 2 : code;
        if (failure != nullptr && stored.kind != ".RAR")
            *failure = {archive, StoredCommentFailureText(stored, code, errno)};
    }
    return result;
}

} // namespace listing
