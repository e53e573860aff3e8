/*
 * Watches a running tool by sampling its counters in /proc and the free room of its disk, and
 * decides when it has stalled. Each look updates two timers, one for a full disk without new
 * output and one for no activity at all; the first to run out fixes the verdict. The caller polls,
 * ends the tool itself and asks for the words to show. A separate check made from the archive's
 * folder and size uses the same room threshold.
 */
#include "platform/NoRoomWatch.h"

#include "platform/MachineReadings.h"
#include "platform/PathParts.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int64_t kLookEveryMs = 250;
// A disk with less room than this is full for a writer (tmpfs and ext4 leave a few blocks).
constexpr int64_t kNoRoomBytes = 256 * 1024;
// How long a tool may sit on a full disk without writing a byte more.
constexpr int64_t kNoRoomPatienceMs = 4000;
// How long a tool may do nothing at all.
constexpr int64_t kNoProgressPatienceMs = 120000;

// A steady clock, so that setting the system time neither triggers nor delays a stall.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads a small file of /proc whole; empty when it cannot.
std::string ProcText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

// Gives 0 when the key is missing, and so also for the empty text of a file that could not be
// read.
uint64_t FieldOf(const std::string& text, const char* key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + std::strlen(key), nullptr, 10);
}

// The processor ticks a process used (all its threads), from its stat line.
uint64_t ProcessorTicks(pid_t pid) {
    const std::string stat = ProcText("/proc/" + std::to_string(pid) + "/stat");
    // Fields after the name, which may hold anything: state is field 3, utime 14, stime 15.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    const char* at = stat.c_str() + close + 1;
    uint64_t sum = 0;
    for (int field = 3; field <= 15 && *at; ++field) {
        while (*at == ' ')
            ++at;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (field >= 14) sum += value;
        while (*at && *at != ' ')
            ++at;
    }
    return sum;
}

std::string Bytes(int64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

bool FolderWritable(const std::string& folder) {
    // Only a clear refusal counts as read-only; another error, such as a missing folder, passes as
    // writable.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 || (errno != EACCES && errno != EROFS);
}

} // namespace

NoRoomWatch::NoRoomWatch(pid_t pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {}

ToolStall NoRoomWatch::Look() {
    // A verdict is final, and without a valid pid there is nothing to watch.
    if (found_ != ToolStall::None || pid_ <= 0) return found_;
    const int64_t now = NowMs();
    if (lastLookMs_ >= 0 && now - lastLookMs_ < kLookEveryMs) return found_;
    lastLookMs_ = now;
    const std::string io = ProcText("/proc/" + std::to_string(pid_) + "/io");
    const uint64_t written = FieldOf(io, "wchar: ");
    // Ticks and bytes are added despite their different units, because the sum is only compared
    // with the previous look's to see whether anything moved.
    const uint64_t work = ProcessorTicks(pid_) + FieldOf(io, "rchar: ") + written;
    if (idleSinceMs_ < 0 || work != lastWork_) idleSinceMs_ = now;
    const int64_t room = folder_.empty() ? -1 : ReadFileSystemSpace(folder_).freeBytes;
    const bool noRoom = room >= 0 && room < kNoRoomBytes;
    // The timer restarts when bytes were written and is cleared once there is room; reading or
    // computing does not restart it. Full from 1000 ms on with nothing written, the tool is found
    // stalled at the first look from 5000 ms on. Unknown room (-1) never counts as full.
    if (!noRoom || written != lastWritten_ || fullSinceMs_ < 0) fullSinceMs_ = noRoom ? now : -1;
    lastWork_ = work;
    lastWritten_ = written;
    // Tested first, so that the full disk is named as the cause when both timers have run out.
    if (fullSinceMs_ >= 0 && now - fullSinceMs_ >= kNoRoomPatienceMs) {
        found_ = ToolStall::NoRoom;
        freeBytes_ = room;
    } else if (now - idleSinceMs_ >= kNoProgressPatienceMs) {
        found_ = ToolStall::NoProgress;
        freeBytes_ = room;
    }
    return found_;
}

std::string ToolStallWords(const NoRoomWatch& watch, ToolStall stall) {
    if (stall == ToolStall::NoRoom)
        return "the disk of " + watch.Folder() + " is full (" + Bytes(watch.FreeBytes()) +
               " free), so its tool could not write and was stopped";
    if (stall == ToolStall::NoProgress)
        return "its tool did nothing for " + std::to_string(kNoProgressPatienceMs / 1000) +
               " seconds and was stopped";
    return {};
}

std::string WhyNoRewriteBeside(const std::string& archive) {
    std::string folder = PathBeforeDelimiter(archive);
    if (folder.empty()) folder = "./";
    if (!FolderWritable(folder)) return "the folder " + folder + " is read-only";
    struct stat info {};
    // An archive that cannot be examined gives no reason here.
    if (::stat(archive.c_str(), &info) != 0) return {};
    const int64_t room = ReadFileSystemSpace(folder).freeBytes;
    // The margin is added to the archive's size: 1000000 bytes need 1262144 free. Room that could
    // not be read raises no objection.
    if (room >= 0 && room < int64_t(info.st_size) + kNoRoomBytes)
        return "the disk of " + folder + " is full: it has " + Bytes(room) +
               " free, and a new copy of the archive takes up to " + Bytes(int64_t(info.st_size));
    return {};
}

} // namespace platform
