#pragma once

#include <cstdint>
#include <optional>
#include <string>

// File-system questions and safe file access. Paths are UTF-8 byte strings.
namespace platform {

// An open file descriptor, closed when it goes out of scope.
class ScopedFd {
public:
    ScopedFd() = default;
    explicit ScopedFd(int fd) : fd_(fd) {}
    ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
    ScopedFd& operator=(ScopedFd&& other) noexcept;
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    ~ScopedFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

bool IsFolder(const std::string& path);      // links followed
bool IsFile(const std::string& path);        // exists and is no folder, links followed
bool IsRegularFile(const std::string& path); // a plain file, links followed
// A FIFO, a socket or a device, links followed: never taken for an archive, as opening one may
// wait for good.
bool IsPipeOrDevice(const std::string& path);
bool IsSymbolicLink(const std::string& path);
bool Exists(const std::string& path); // anything, the link itself counts

// Opens a plain file for reading. A named pipe, a device or a folder is refused (invalid result)
// without blocking, so a reader can never hang on what only looks like a file.
ScopedFd OpenRegularFileForReading(const std::string& path);

// The whole content of a plain file, or nothing when it cannot be read or is larger than maxBytes.
std::optional<std::string> ReadRegularFile(const std::string& path,
                                           uint64_t maxBytes = 256u * 1024u * 1024u);

// Why an existing item cannot be read as a plain file ("it is a folder", "it is not a plain file"
// or the system's reason); empty when it can, or when nothing has the name.
std::string WhyNotReadableFile(const std::string& path);

// Up to count bytes from the start of a plain file (fewer when the file is shorter).
std::optional<std::string> ReadFileHead(const std::string& path, size_t count);
// Up to count bytes from the end of a plain file, and the file's size.
std::optional<std::string> ReadFileTail(const std::string& path, size_t count, uint64_t& size);

// Writes all of data to an open file, going on after interrupted writes. False on an error.
bool WriteAll(int fd, const char* data, size_t size);

// The reason a save leaves in errno when it refused to follow a link of another user: no code of
// the system's.
inline constexpr int kErrorForeignLink = 0x10001;
// The words for a reason left in errno: the system's, or the refusal above.
std::string ReasonText(int reason);

// Writes content to a temporary file in the same folder, flushes it and renames it over path, so
// the old file stays whole when anything fails; then flushes the folder. A path that is a link is
// written through to the file the link names (the link stays), when every link on the way
// belongs to the saving user or to the owner of the link's folder; another user's link is
// refused (kErrorForeignLink), as the kernel refuses it in sticky folders. The file keeps the
// permissions, owner and group it had, as far as this user may set them; a new file gets 0666
// less the umask. False on any failure, errno then holding the reason.
bool WriteFileAtomically(const std::string& path, const std::string& content);
// The same with the file's permissions set to mode, whatever they were before (private files).
bool WriteFileAtomicallyWithMode(const std::string& path, const std::string& content, int mode);
// The same for a new file: the final rename refuses to replace anything that took the name
// meanwhile, a link included (false, and the name keeps what it holds).
bool WriteNewFileAtomically(const std::string& path, const std::string& content);
// Makes path as a new empty file only its owner may read (0600), never through a link and never
// over anything at that name: a file written there afterwards is never more open than that.
// False on any failure, errno then holding the reason.
bool MakePrivateFile(const std::string& path);
// Gives back the disk room of the bytes [offset, offset + length) of the file at path, which then
// read as zeros (its size stays). False where its file system cannot (errno then says why).
bool GiveBackFileRoom(const std::string& path, uint64_t offset, uint64_t length);

// The file a write to path reaches: the file the links at path lead to, however many (the links
// stay as they are), or path itself when it is no link.
std::string FileBehindLinks(const std::string& path);
// 0 when a write may follow every link from path to the file it names: each link belongs to the
// writing user or to the owner of its folder (the rule of WriteFileAtomically); else the reason
// (kErrorForeignLink, or the system's), for ReasonText.
int CheckLinksOfSave(const std::string& path);

// The full path of a path: relative paths are taken from the current folder, "." and ".." are
// resolved on the text, repeated separators collapse. Links are not looked at.
std::string LexicalFullPath(const std::string& path);

// LexicalFullPath with the links of its longest existing prefix resolved; the part that does not
// exist yet is kept as text. A link that points nowhere is followed to the place it names.
std::string ResolvedFullPath(const std::string& path);

// True when the user may write to the item (the access check of the system).
bool IsWritableByUser(const std::string& path);

// Makes a folder of the user's own private: read, write and search for the owner alone. The
// set-group-ID bit stays (it gives no access). The mode the folder had when group or others lost
// access by this call; -1 when they had none, or the folder is no folder of this user or cannot
// be changed.
int MakeOwnFolderPrivate(const std::string& path);

} // namespace platform
