#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A rewrite replaces an archive with a new file: the tool makes it with the umask's mode, in
// the writer's group. The archive keeps what it had (its mode, its group, and its owner where
// the writer may give it, as root may), and the file the tool writes meanwhile is never more
// open than the archive was: the tool runs with a umask that takes away what the archive's mode
// does not give, and the group's bits too where the new file would fall in another group.

// An archive's mode, owner and group as they were before the rewrite.
struct ArchiveMode {
    bool known = false;
    mode_t mode = 0; // permission bits with set-id and sticky bits
    uid_t owner = 0;
    gid_t group = 0;
};
ArchiveMode ArchiveModeOf(const std::string& archive);

// The umask for a tool that writes a new file for an archive of that mode in folder.
mode_t ToolMaskFor(const ArchiveMode& kept, const std::string& folder);

// Gives the file at path the kept group, the owner where this user may, then the mode (after
// the owner, which may clear set-id bits). A group that cannot be given takes the group's bits
// away: another group never gets what the archive gave its own. Nothing for a link or a file
// that already has them.
void GiveArchiveMode(const std::string& path, const ArchiveMode& kept);

// While it lives, every tool this process starts with the archive among its arguments (the
// archive by its folder as the system knows it, and its name) runs with ToolMaskFor's umask.
// GiveBack gives the file now at the archive's name the mode the archive had.
class KeptArchiveMode {
public:
    KeptArchiveMode() = default;
    explicit KeptArchiveMode(const std::string& archive);
    ~KeptArchiveMode();
    KeptArchiveMode(const KeptArchiveMode&) = delete;
    KeptArchiveMode& operator=(const KeptArchiveMode&) = delete;

    void GiveBack() const;
    const ArchiveMode& Mode() const { return kept_; }

private:
    std::string archive_;
    ArchiveMode kept_;
    long ticket_ = -1;
};

// The umask a tool started with these arguments runs with: -1 when none of them is an archive
// whose mode is kept now.
int ToolMaskOf(const std::vector<std::string>& arguments);

} // namespace platform
