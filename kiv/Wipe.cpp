/*
 * Removes files and folders, overwriting file data first where the level asks for it, and fills
 * free space with the same kind of data. RunWipe passes its paths to one Wiper, which overwrites
 * through OverwriteOpenFile, unlinks, and walks folders with WalkTree. RunSanitize grows a
 * temporary file through FillFreeSpace instead. Both take their bytes from WipeStream and their
 * number of passes from WipePasses. A failure is noted and the next path still gets its turn,
 * while a stop request is polled between blocks and items.
 */
#include "Wipe.h"

#include "TreeWalk.h"
#include "crypto/Aes.h"
#include "crypto/CipherCodes.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/SecureRandom.h"
#include "platform/Trash.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kiv {

namespace {

struct LevelWord {
    const char* word;
    WipeLevel level;
};

// Words are compared exactly, so "quick" in lower case is not found. A new level needs an entry
// here and a case in WipePasses, whose default of 0 means removal without overwriting.
constexpr LevelWord kLevelWords[] = {
    {"NONE", WipeLevel::None},          {"QUICK", WipeLevel::Quick},
    {"ZERO", WipeLevel::Zero},          {"RECYCLE", WipeLevel::Recycle},
    {"VERY_FAST", WipeLevel::VeryFast}, {"FAST", WipeLevel::Fast},
    {"MEDIUM", WipeLevel::Medium},      {"SLOW", WipeLevel::Slow},
    {"VERY_SLOW", WipeLevel::VerySlow},
};

} // namespace

// An unknown word leaves level untouched, so callers must look at the result before they use it.
bool ParseWipeLevel(const std::string& word, WipeLevel& level) {
    for (const LevelWord& entry : kLevelWords) {
        if (word == entry.word) {
            level = entry.level;
            return true;
        }
    }
    return false;
}

int WipePasses(WipeLevel level) {
    switch (level) {
    case WipeLevel::Zero:
    case WipeLevel::VeryFast:
        return 1;
    case WipeLevel::Fast:
        return 2;
    case WipeLevel::Medium:
        return 3;
    case WipeLevel::Slow:
        return 5;
    case WipeLevel::VerySlow:
        return 7;
    default:
        return 0;
    }
}

// Kept behind a pointer so that the header needs no cipher types. The block starts as zeros, and
// the zero mode relies on that because it never writes to it.
struct WipeStream::State {
    TAesContext aes{};
    std::vector<uint8_t> block = std::vector<uint8_t>(kWipeBlock, 0);
};

WipeStream::WipeStream(bool random) : random_(random), state_(new State) {
    // The zero mode needs no key: Next returns before it touches the cipher.
    if (!random_) return;
    uint8_t key[32], iv[16];
    platform::FillSecureRandom(key, sizeof key);
    platform::FillSecureRandom(iv, sizeof iv);
    AesCtrStart(key, 256, iv, state_->aes);
    // The key schedule now lives in the cipher context, so the raw key can go at once; the
    // destructor clears the context.
    WipeBytes(key, sizeof key);
}

WipeStream::~WipeStream() {
    WipeBytes(&state_->aes, sizeof state_->aes);
    delete state_;
}

// The pointer leads into the shared block and its bytes change with the next random call. Neither
// branch checks count, so a caller must keep it within kWipeBlock.
const uint8_t* WipeStream::Next(size_t count) {
    if (!random_) return state_->block.data();
    // The key stream is the encryption of zeros; the block is cleared again each time.
    std::memset(state_->block.data(), 0, count);
    // The counter goes on in the context, so successive calls give different bytes.
    AesCtrCrypt(state_->block.data(), state_->block.data(), static_cast<int32_t>(count),
                state_->aes);
    return state_->block.data();
}

bool OverwriteOpenFile(int fd, uint64_t size, int passes, bool random) {
    // One stream serves all passes, so a second random pass writes new data instead of repeating
    // the first. With 0 passes the file is only truncated.
    WipeStream stream(random);
    for (int pass = 0; pass < passes; ++pass) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return false;
        for (uint64_t done = 0; done < size;) {
            if (StopRequested()) return false;
            // A file of 2.5 MiB is written as 1048576, 1048576 and 524288 bytes.
            size_t count = size - done < kWipeBlock ? static_cast<size_t>(size - done) : kWipeBlock;
            if (!platform::WriteAll(fd, reinterpret_cast<const char*>(stream.Next(count)), count))
                return false;
            done += count;
        }
        // Without a sync after each pass, a later pass could replace an earlier one in the page
        // cache and only the last would reach the device.
        if (::fsync(fd) != 0) return false;
    }
    return ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
}

namespace {

// One WIPE run: its level, and the failures it met.
class Wiper {
public:
    Wiper(WipeLevel level, Streams& streams) : level_(level), streams_(streams) {}

    void WipePath(const std::string& path);
    // A stop takes precedence over failures met before it.
    int ExitCode() const {
        if (StopRequested()) return kExitStopped;
        return failed_ ? kExitFatal : kExitOk;
    }

private:
    void Fail(const std::string& path, int error) {
        failed_ = true;
        streams_.err << "kiv: cannot wipe " << path << ": " << std::strerror(error) << "\n";
    }
    void WipeItemAt(int folder, const std::string& name, const struct stat& info,
                    const std::string& path);
    bool OverwriteAt(int folder, const std::string& name, const struct stat& info);
    void RemoveFolderAt(int parent, const std::string& name, const std::string& path);

    WipeLevel level_;
    Streams& streams_;
    bool failed_ = false;
};

bool Wiper::OverwriteAt(int folder, const std::string& name, const struct stat& info) {
    // There is no O_TRUNC here: truncating would release the old blocks before they are
    // overwritten.
    platform::ScopedFd fd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() && errno == EACCES) {
        // A read-only file of the user's own: give it write permission through a handle that
        // cannot be a link.
        platform::ScopedFd pathOnly(
            ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (pathOnly.valid()) {
            std::string viaProc = "/proc/self/fd/" + std::to_string(pathOnly.get());
            ::chmod(viaProc.c_str(), (info.st_mode & 07777) | S_IWUSR);
        }
        fd = platform::ScopedFd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat now {};
    if (!fd.valid() || ::fstat(fd.get(), &now) != 0) return false;
    // The open file must be the one the caller saw, still regular and with a single link. Its size
    // is then taken from the open handle, not from the earlier look.
    if (now.st_dev != info.st_dev || now.st_ino != info.st_ino || !S_ISREG(now.st_mode) ||
        now.st_nlink > 1) {
        errno = EBUSY; // swapped or linked meanwhile: not ours to overwrite
        return false;
    }
    return OverwriteOpenFile(fd.get(), static_cast<uint64_t>(now.st_size), WipePasses(level_),
                             level_ != WipeLevel::Zero);
}

void Wiper::WipeItemAt(int folder, const std::string& name, const struct stat& info,
                       const std::string& path) {
    if (StopRequested()) return;
    // Links, pipes and the like, and levels without passes, go straight to the plain unlink at the
    // end.
    if (S_ISREG(info.st_mode) && WipePasses(level_) > 0) {
        if (info.st_nlink > 1) {
            // The data belongs to another name too: only this name goes.
            streams_.err << "kiv: " << path
                         << " has other hard links; its name is removed, its data kept\n";
        } else if (!OverwriteAt(folder, name, info)) {
            if (StopRequested()) {
                ::unlinkat(folder, name.c_str(), 0); // partly overwritten: finish its removal
                return;
            }
            // A file that could not be overwritten stays in place, so its data is not taken for
            // wiped.
            Fail(path, errno);
            return;
        } else {
            // The old name goes too: the file is renamed to a random name before it is removed.
            std::string hidden = RandomHexName(16);
            // RENAME_NOREPLACE keeps the rename from destroying another file. If the rename fails,
            // for example where the file system does not support the flag, the unlink below
            // removes the file under its old name.
            if (::renameat2(folder, name.c_str(), folder, hidden.c_str(), RENAME_NOREPLACE) == 0) {
                if (::unlinkat(folder, hidden.c_str(), 0) != 0) Fail(path, errno);
                return;
            }
        }
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0) Fail(path, errno);
}

void Wiper::RemoveFolderAt(int parent, const std::string& name, const std::string& path) {
    TreeWalkHandlers handlers;
    handlers.item = [this](int folder, const std::string& itemName, const struct stat& info,
                           const std::string& itemPath) {
        WipeItemAt(folder, itemName, info, itemPath);
    };
    handlers.folderDone = [this](int folder, const std::string& itemName,
                                 const std::string& itemPath, bool entered) {
        // After a stop the walk still calls this for the folders it is leaving, which may not be
        // empty yet.
        if (StopRequested()) return;
        if (!entered) return; // reported by failed: a mount point or an unreadable folder
        if (::unlinkat(folder, itemName.c_str(), AT_REMOVEDIR) != 0) Fail(itemPath, errno);
    };
    handlers.failed = [this](const std::string& itemPath, int error) { Fail(itemPath, error); };
    handlers.makeWritable = true;
    if (!WalkTree(path, handlers)) {
        Fail(path, errno);
        return;
    }
    // The walk handles the contents only, so the folder itself goes here. Once something has
    // failed in this run, an error here is not printed; the exit code is kExitFatal by then
    // anyway.
    if (!StopRequested() && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && !failed_)
        Fail(path, errno);
}

void Wiper::WipePath(const std::string& given) {
    if (StopRequested()) return;
    std::string path = TrimSeparators(given);
    // Refused before anything is opened, because a walk would otherwise empty the root, the
    // current or the parent folder.
    if (path.empty() || path == "/" || NameOf(path) == "." || NameOf(path) == "..") {
        Fail(given, EINVAL);
        return;
    }
    // The trash takes the item as a whole, so this level never reaches the overwriting code. EIO
    // stands in when the result carries no error number.
    if (level_ == WipeLevel::Recycle) {
        platform::TrashResult result = platform::MoveToTrash(path);
        if (result.status != platform::TrashStatus::Moved)
            Fail(path, result.error ? result.error : EIO);
        return;
    }
    // The item is looked up by name in an open parent folder without following a link, so a link
    // to a folder is removed itself and its target is kept.
    platform::ScopedFd parent(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    const std::string name = NameOf(path);
    if (!parent.valid() || ::fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(path, errno);
        return;
    }
    if (S_ISDIR(info.st_mode))
        RemoveFolderAt(parent.get(), name, path);
    else
        WipeItemAt(parent.get(), name, info, path);
}

int RunSanitizeFill(const std::string& folder, WipeLevel level, uint64_t cap, Streams& streams);

} // namespace

int RunWipe(const Args& args, Streams& streams) {
    WipeLevel level;
    // The size is tested first so that args[0] exists, and level has a value only once
    // ParseWipeLevel succeeds.
    if (args.size() < 2 || !ParseWipeLevel(args[0], level)) {
        streams.err << "kiv: WIPE needs a level (NONE, QUICK, ZERO, RECYCLE, VERY_FAST, FAST, "
                       "MEDIUM, SLOW, VERY_SLOW) and paths\n";
        return kExitUsage;
    }
    std::vector<std::string> paths;
    std::string error;
    if (!ExpandPathList(args, 1, paths, error)) {
        streams.err << "kiv: " << error << "\n";
        return kExitUsage;
    }
    Wiper wiper(level, streams);
    for (const std::string& path : paths)
        wiper.WipePath(path);
    return wiper.ExitCode();
}

namespace {

// Each of these means that the file cannot grow: no space, the quota, or the file size limit. The
// first pass runs until one of them unless the cap ends it, so they count as its end and not as a
// failure.
bool IsFullDisk(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Writes passes of data into the open file: the first until the disk is full or cap is reached,
// the others over what the first wrote. The bytes of the first pass, or -1 on another error.
int64_t FillFreeSpace(int fd, int passes, bool random, uint64_t cap) {
    WipeStream stream(random);
    uint64_t filled = 0;
    for (int pass = 0; pass < passes; ++pass) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return -1;
        // With a cap of 5000000 bytes and 3000000 free, the first pass stops at 3000000, and that
        // becomes the limit of the later passes.
        const uint64_t limit = pass == 0 ? cap : filled;
        uint64_t done = 0;
        while (done < limit) {
            if (StopRequested()) return -1;
            size_t count =
                limit - done < kWipeBlock ? static_cast<size_t>(limit - done) : kWipeBlock;
            ssize_t written = ::write(fd, stream.Next(count), count);
            // An interrupted write stored nothing, so done stays and the block is tried again.
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && IsFullDisk(errno)) break;
            if (written <= 0) return -1;
            done += static_cast<uint64_t>(written);
            // A short write in a later pass is no sign of a full disk, since the space is already
            // held; the loop writes the rest.
            if (static_cast<size_t>(written) < count && pass == 0) break; // the disk is full
        }
        if (pass == 0) filled = done;
        // A full disk may also show when the data is flushed.
        if (::fsync(fd) != 0 && !IsFullDisk(errno)) return -1;
    }
    return static_cast<int64_t>(filled);
}

int RunSanitizeFill(const std::string& folder, WipeLevel level, uint64_t cap, Streams& streams) {
    std::string path =
        platform::WithTrailingSeparator(folder) + ".kiv-sanitize-" + RandomHexName(12);
    // O_EXCL makes the call fail rather than open a file that already has this name.
    platform::ScopedFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        streams.err << "kiv: cannot create a file in " << folder << ": " << std::strerror(errno)
                    << "\n";
        return kExitFatal;
    }
    int64_t filled = FillFreeSpace(fd.get(), WipePasses(level), level != WipeLevel::Zero, cap);
    // Saved before the cleanup calls can change errno. The cleanup comes ahead of the stop and
    // error checks, so the hidden file is removed in those cases too.
    int error = errno;
    ::ftruncate(fd.get(), 0);
    fd = platform::ScopedFd();
    ::unlink(path.c_str());
    if (StopRequested()) return kExitStopped;
    if (filled < 0) {
        streams.err << "kiv: cannot fill the free space of " << folder << ": "
                    << std::strerror(error) << "\n";
        return kExitFatal;
    }
    streams.out << "kiv: " << filled << " bytes of free space overwritten in " << folder << "\n";
    return kExitOk;
}

} // namespace

int RunSanitize(const Args& args, Streams& streams) {
    WipeLevel level;
    // A level with 0 passes (NONE, QUICK, RECYCLE) writes nothing and so cannot fill the space.
    if (args.size() != 2 || !ParseWipeLevel(args[0], level) || WipePasses(level) == 0) {
        streams.err << "kiv: SANITIZE needs a level (ZERO, VERY_FAST ... VERY_SLOW) and a folder\n";
        return kExitUsage;
    }
    struct stat info {};
    // stat follows links, so a link to a folder is accepted here, unlike the top path of a wipe.
    if (args[1].empty() || ::stat(args[1].c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        streams.err << "kiv: " << args[1] << " is no existing folder\n";
        return kExitUsage;
    }
    // Without the variable the limit is the largest 64-bit number, and the disk ends the first
    // pass.
    uint64_t cap = UINT64_MAX;
    std::string capText = platform::GetEnvironmentValue("KIV_SANITIZE_MAX_BYTES");
    if (!capText.empty() && !ParseByteCount(capText, cap)) {
        streams.err << "kiv: KIV_SANITIZE_MAX_BYTES is no byte count\n";
        return kExitUsage;
    }
    return RunSanitizeFill(args[1], level, cap, streams);
}

} // namespace kiv
