#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace extract {

// The lowest free room of the disk that holds a folder while a tool writes into it, read every
// few milliseconds from the watch's start until it is finished. A write that failed for want of
// room leaves no other trace where the tool says nothing of it (zpaq), and the room may be free
// again by the end of the run (another writer's file removed).
class LowestRoomWatch {
public:
    explicit LowestRoomWatch(std::string folder);
    ~LowestRoomWatch();
    LowestRoomWatch(const LowestRoomWatch&) = delete;
    LowestRoomWatch& operator=(const LowestRoomWatch&) = delete;

    // Ends the watch with one last reading (a later call gives the same): the lowest free room
    // read, in bytes; UINT64_MAX when the room could not be read at all.
    uint64_t Finish();

private:
    void Read();

    std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    uint64_t lowest_ = UINT64_MAX;
    std::thread reader_;
};

} // namespace extract
