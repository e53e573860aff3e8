#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// A tool that changes an archive is watched while it runs: a tool whose disk filled up can block
// for ever (7-Zip's bzip2 writer does, and takes no SIGTERM), and one that does nothing at all
// for long has stalled. Either is then ended by its caller, and said.
namespace platform {

enum class ToolStall {
    None,
    NoRoom,    // the disk it writes to has had no room for a while, and it wrote nothing
    NoProgress // it has used no processor time, read nothing and written nothing for long
};

class NoRoomWatch {
public:
    // pid: the tool; folder: where it writes (its disk is watched).
    NoRoomWatch(pid_t pid, std::string folder);

    // Cheap to call often: it looks at most a few times a second. Once a stall is found it
    // stays found.
    ToolStall Look();
    // The room the disk had when the stall was found (-1: not read).
    int64_t FreeBytes() const { return freeBytes_; }
    const std::string& Folder() const { return folder_; }

private:
    pid_t pid_;
    std::string folder_;
    ToolStall found_ = ToolStall::None;
    int64_t freeBytes_ = -1;
    int64_t lastLookMs_ = -1;
    uint64_t lastWork_ = 0; // processor time and bytes read and written, summed
    uint64_t lastWritten_ = 0;
    int64_t idleSinceMs_ = -1; // nothing done since then
    int64_t fullSinceMs_ = -1; // no room and nothing written since then
};

// The words for a tool the watch found stalled: the full disk by the folder, or the stall.
std::string ToolStallWords(const NoRoomWatch& watch, ToolStall stall);

// Why a rewrite of archive (through a new file beside it) could not be written, as far as its
// folder tells: the folder is read-only, or its disk has no room for a new copy of the archive.
// Empty when neither.
std::string WhyNoRewriteBeside(const std::string& archive);

} // namespace platform
