#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What the first stage of a pipe gives the second, kept as a file too: one reading of the
// stream goes on while the stream is written out, and the file is there for a reading of its
// own meanwhile. The file leads: the first stage's output goes into it as fast as it comes, and
// the second stage is fed from the file behind the writer. The bytes move in the kernel (splice).
namespace platform {

// How a copy ended.
struct FeederCopyEnd {
    bool whole = false;     // the file holds every byte the first stage gave
    uint64_t bytes = 0;     // what the file held when the copy ended or was given up
    int error = 0;          // the system's error of a write that failed (ENOSPC...), else 0
    bool lowRoom = false;   // given up before the room of its disk fell below what it keeps
    int64_t freeBytes = -1; // the room its disk had when it was given up (-1: not read)
    // The check run on the whole file (FeederCopy's check): ran to its end, its exit code and
    // its output (standard output and errors merged).
    bool checked = false;
    int checkExitCode = -1;
    std::string checkOutput;
};

// Sees the bytes of a stream the second stage reads without a whole copy, in order, from the
// copy's thread; returns false once it wants no more of them.
using FeederWatch = std::function<bool(std::string_view)>;

// What a watch made of the stream says of its run once the run has ended (its exit code and
// its output): the exit code the run stands for and the lines its tool would have said of the
// same bytes in a file; none: the run stands as it ended.
struct WatchedVerdict {
    int exitCode = 0;
    std::string lines;
};
using FeederJudge =
    std::function<std::optional<WatchedVerdict>(int exitCode, std::string_view output)>;

// A watch of a run's stream and the judge of its run, sharing what the watch found.
struct StreamWatch {
    FeederWatch see;
    FeederJudge judge;
};

class FeederCopy {
public:
    // Copies everything readable from `from` (the first stage's output) into `to` (the second
    // stage's input) and into file (a descriptor of path, made by the caller), from a thread of
    // its own. Once the file's disk would keep less than roomKept free bytes (0: no limit), or a
    // write of the file fails, the copy is given up and the file removed: the second stage still
    // gets every byte. A second stage that stops reading leaves the copy to go on alone. The
    // descriptors become the copy's; it closes them, `to` once `from` has ended and all of it
    // was fed. check, when not empty, is a program and its arguments run as soon as the file is
    // whole and the first stage (the child firstStage) ended with 0, while the second stage may
    // still read; its end is kept in FeederCopyEnd. Its start was allowed by the caller.
    // A copy given up gives its
    // room back as the second stage reads on. Without a file (file -1, path empty) the stream
    // goes straight through. watch, when set, sees every byte of a stream not copied whole.
    // leadTaken: the second stage writes what it makes of its input onto the copy's disk (files
    // of a TAR), so the bytes the file holds ahead of it count as taken there.
    FeederCopy(int from, int to, int file, std::string path, uint64_t roomKept,
               std::vector<std::string> check = {}, int firstStage = -1, FeederWatch watch = {},
               bool leadTaken = false);
    ~FeederCopy();
    FeederCopy(const FeederCopy&) = delete;
    FeederCopy& operator=(const FeederCopy&) = delete;

    // True once the first stage's output has ended and all of it went where it goes.
    bool Done() const;
    // Waits for that.
    void Wait();
    // How it ended; whole is false before it is done.
    FeederCopyEnd End() const;
    // Ends the check, if one runs, and runs none any more: its outcome is not wanted.
    void StopCheck();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace platform
