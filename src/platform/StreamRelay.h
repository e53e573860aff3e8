#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// What a watch found wrong with a stream: the exit code the run ends with instead of 0, and the
// words that say it. No words: nothing was wrong.
struct StreamFault {
    int exitCode = 0;
    std::string words;
};

// The exit code of a run whose stream a watch judged: a run that ended well, or with a warning,
// ends as the fault says when that is worse; one that failed keeps its own code.
inline int ExitCodeWithStreamFault(int exitCode, const StreamFault& fault) {
    if (fault.words.empty() || exitCode > 1) return exitCode;
    return exitCode > fault.exitCode ? exitCode : fault.exitCode;
}

// Sees the bytes a feeder hands its program on their way (ChildProcess::feederWatch). Seen and
// Ended run on the relay's own thread; Fault is read once the ChildProcess no longer runs.
class StreamWatch {
public:
    virtual ~StreamWatch() = default;
    virtual void Seen(std::string_view bytes) = 0;
    // The feeder closed its output, and every byte of it was seen.
    virtual void Ended() = 0;
    virtual StreamFault Fault() const = 0;
};

// Carries a stream from one descriptor to another on a thread of its own, showing every byte to
// a watch before it passes on. It stops when the source ends or the reader of the target is gone
// (the writer of the source then meets a closed pipe, as it would without the relay).
class StreamRelay {
public:
    // Takes both descriptors over; they are closed when the relay stops.
    StreamRelay(int source, int target, std::shared_ptr<StreamWatch> watch);
    ~StreamRelay();
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    // Once the writer and the reader have ended: takes what the source still holds without
    // waiting for more, and returns when the relay has stopped.
    void Finish();
    // Leaves the relay to run on its own, for processes that run on after their owner went.
    void Leave();

private:
    struct Shared;
    // The relay's thread: carries the stream until it stops.
    static void Carry(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace platform
