/*
 * Carries an archive's mode, owner and group over a rewrite that replaces its file. The
 * constructor reads them and enters the archive with a umask in a process-wide table under a
 * mutex; ToolMaskOf searches that table by a tool's arguments, and the destructor takes the entry
 * out. Giving the mode back is a separate step: GiveBack has to be called once the new file has
 * the archive's name, as the destructor does not do it.
 */
#include "platform/KeptArchiveMode.h"

#include "platform/FileSystem.h"
#include "platform/PathParts.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kPermissions = 0777;
constexpr mode_t kGroupBits = 070;

// An archive whose mode is kept now, known as the system knows its folder, and by its name.
struct KeptEntry {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    mode_t mask = 0;
};

struct KeptEntries {
    std::mutex mutex;
    // Keyed by ticket, so two objects for the same archive have an entry each and the end of one
    // leaves the other's mask in force.
    std::map<long, KeptEntry> entries;
    long next = 0;
};

KeptEntries& Kept() {
    static KeptEntries kept;
    return kept;
}

std::string FolderOf(const std::string& path) {
    const std::string folder = PathBeforeDelimiter(path);
    return folder.empty() ? std::string("./") : folder;
}

bool FolderIdentity(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat info {};
    // The folder is looked at, not the archive, whose inode changes when the rewrite replaces it.
    // Different spellings of one folder give the same identity.
    if (::stat(FolderOf(path).c_str(), &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

// The group a new file in folder falls in: the folder's where it hands its group on (set-gid),
// else the writer's.
gid_t NewFileGroupIn(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISGID) != 0) return info.st_gid;
    return ::getegid();
}

} // namespace

ArchiveMode ArchiveModeOf(const std::string& archive) {
    ArchiveMode kept;
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kept;
    kept.known = true;
    kept.mode = info.st_mode & 07777;
    kept.owner = info.st_uid;
    kept.group = info.st_gid;
    return kept;
}

mode_t ToolMaskFor(const ArchiveMode& kept, const std::string& folder) {
    // Mode 0640 gives 0137; where the new file falls in another group it becomes 0177, so a file
    // made with 0666 gets 0600.
    mode_t mask = ~kept.mode & kPermissions;
    if (NewFileGroupIn(folder.empty() ? std::string(".") : folder) != kept.group)
        mask |= kGroupBits;
    return mask;
}

void GiveArchiveMode(const std::string& path, const ArchiveMode& kept) {
    if (!kept.known) return;
    // O_PATH needs no read permission on the file itself, so a file with mode 0 can be handled
    // too.
    const ScopedFd file(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if ((info.st_uid != kept.owner || info.st_gid != kept.group) &&
        ::fchownat(file.get(), "", kept.owner, kept.group, AT_EMPTY_PATH) != 0)
        (void)::fchownat(file.get(), "", uid_t(-1), kept.group, AT_EMPTY_PATH);
    // Read again, since the calls above may have failed or cleared set-id bits; what follows goes
    // by the group the file really has.
    if (::fstat(file.get(), &info) != 0) return;
    mode_t mode = kept.mode;
    // A kept 02660 becomes 0600 when the group could not be given.
    if (info.st_gid != kept.group) mode &= ~(kGroupBits | S_ISGID);
    if ((info.st_mode & 07777) == mode) return;
    // The file itself through its descriptor: a name swapped for a link meanwhile is not followed.
    const std::string own = "/proc/self/fd/" + std::to_string(file.get());
    if (::chmod(own.c_str(), mode) != 0) (void)::chmod(path.c_str(), mode);
}

KeptArchiveMode::KeptArchiveMode(const std::string& archive)
    : archive_(archive), kept_(ArchiveModeOf(archive)) {
    KeptEntry entry;
    // ticket_ stays -1 here, which tells the destructor that there is no entry to erase.
    if (!kept_.known || !FolderIdentity(archive, entry.device, entry.inode)) return;
    entry.name = NameAfterDelimiter(archive);
    entry.mask = ToolMaskFor(kept_, FolderOf(archive));
    KeptEntries& kept = Kept();
    std::lock_guard lock(kept.mutex);
    ticket_ = kept.next++;
    kept.entries[ticket_] = entry;
}

KeptArchiveMode::~KeptArchiveMode() {
    if (ticket_ < 0) return;
    KeptEntries& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.entries.erase(ticket_);
}

void KeptArchiveMode::GiveBack() const {
    if (!archive_.empty()) GiveArchiveMode(archive_, kept_);
}

int ToolMaskOf(const std::vector<std::string>& arguments) {
    KeptEntries& kept = Kept();
    std::lock_guard lock(kept.mutex);
    if (kept.entries.empty()) return -1;
    int mask = -1;
    for (const std::string& argument : arguments) {
        const std::string name = NameAfterDelimiter(argument);
        if (name.empty()) continue;
        dev_t device = 0;
        ino_t inode = 0;
        bool looked = false, found = false;
        for (const auto& [ticket, entry] : kept.entries) {
            if (entry.name != name) continue;
            // The folder is looked at once per argument, and only when a kept name matches, so
            // other arguments cost no system call.
            if (!looked) found = FolderIdentity(argument, device, inode);
            looked = true;
            if (found && entry.device == device && entry.inode == inode)
                mask = (mask < 0 ? 0 : mask) | int(entry.mask);
        }
    }
    return mask;
}

} // namespace platform
