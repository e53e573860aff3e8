#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace extract {

// Free room below which a write may have failed for want of it. A write that runs out of room
// first takes what is left, so a disk that failed one is as good as full right after; the margin
// covers several writers at once and what a file system keeps back for itself.
inline constexpr uint64_t kNoRoomBytes = 1024 * 1024;

// A time the disk had no room left for a write, on the system's wall clock: from the last
// reading that still found room (the watch's start, when there was none) to the first that found
// it again; none found by the end: it lasts past every file of the run.
struct NoRoomSpell {
    timespec from{};
    std::optional<timespec> to;
};

// Whether a file written from born (where the file system keeps it; unknown: from any time
// before) to its last change met a spell without room. A tool sets the times of a file it has
// written (zpaq, 7-Zip, cabextract), so its last change comes after every write it tried, a
// failed one too. File times come from the kernel's coarse clock: a little slack each side.
bool MetNoRoom(const std::vector<NoRoomSpell>& spells, const std::optional<timespec>& born,
               const timespec& changed);

// The spells without room of the disk that holds a folder while a tool writes into it, read
// every few milliseconds from the watch's start until it is finished. A write that failed for
// want of room leaves no other trace where the tool says nothing of it (zpaq), and the room may
// be free again by the end of the run (another writer's file removed). A disk that only had less
// room for a while (another writer's file, gone again) is no such spell.
class NoRoomWatch {
public:
    explicit NoRoomWatch(std::string folder);
    ~NoRoomWatch();
    NoRoomWatch(const NoRoomWatch&) = delete;
    NoRoomWatch& operator=(const NoRoomWatch&) = delete;

    // Ends the watch with one last reading (a later call gives the same): the spells found, in
    // order; none where the room could not be read.
    std::vector<NoRoomSpell> Finish();

private:
    void Read();

    std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool started_ = false;     // a reading was taken
    timespec lastWithRoom_{};  // the last reading that found room
    bool withoutRoom_ = false; // the last reading found none: spells_.back() goes on
    std::vector<NoRoomSpell> spells_;
    std::thread reader_;
};

} // namespace extract
