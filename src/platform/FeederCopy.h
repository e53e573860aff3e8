#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

// What the first stage of a pipe gives the second, kept as a file too: one reading of the
// stream goes on while the stream is written out, and the file is there for a reading of its
// own afterwards. The bytes move between the pipes and the file in the kernel (tee, splice).
namespace platform {

// How a copy ended.
struct FeederCopyEnd {
    bool whole = false;     // the file holds every byte the first stage gave
    uint64_t bytes = 0;     // what the file held when the copy ended or was given up
    int error = 0;          // the system's error of a write that failed (ENOSPC...), else 0
    bool lowRoom = false;   // given up before the room of its disk fell below what it keeps
    int64_t freeBytes = -1; // the room its disk had when it was given up (-1: not read)
};

class FeederCopy {
public:
    // Copies everything readable from `from` (the first stage's output) into `to` (the second
    // stage's input) and into file (a descriptor of path, made by the caller), from a thread of
    // its own. Once the file's disk would keep less than roomKept free bytes (0: no limit), or a
    // write of the file fails, the copy is given up and the file removed: the second stage still
    // gets every byte. A second stage that stops reading leaves the copy to go on alone. The
    // descriptors become the copy's; it closes them, `to` once `from` has ended.
    FeederCopy(int from, int to, int file, std::string path, uint64_t roomKept);
    ~FeederCopy();
    FeederCopy(const FeederCopy&) = delete;
    FeederCopy& operator=(const FeederCopy&) = delete;

    // True once the first stage's output has ended and all of it went where it goes.
    bool Done() const;
    // Waits for that.
    void Wait();
    // How it ended; whole is false before it is done.
    FeederCopyEnd End() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace platform
