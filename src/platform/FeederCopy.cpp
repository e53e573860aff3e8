#include "platform/FeederCopy.h"

#include "platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The most a kernel call moves at once: a pipe's capacity is smaller, so each call takes what
// is there.
constexpr size_t kChunk = size_t(1) << 20;
// How often the room of the copy's disk is read: far more often than the room it keeps (at
// least 4 MiB, StageRoomKept) fills.
constexpr uint64_t kRoomReadEvery = uint64_t(1) << 20;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int64_t FreeBytes(int fd) {
    struct statvfs info {};
    if (::fstatvfs(fd, &info) != 0) return -1;
    return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

// What one move into the file did.
struct Moved {
    size_t bytes = 0;   // now in the file
    bool ended = false; // the end of the stream
    int error = 0;      // a write that failed (the bytes not written are kept aside)
};

// Moves up to count bytes from the pipe `from` into fd, through a buffer where the file system
// takes no splice; bytes read but not written by a failed write go into unwritten.
Moved Move(int from, int fd, size_t count, std::string& unwritten) {
    for (;;) {
        const ssize_t moved = ::splice(from, nullptr, fd, nullptr, count, SPLICE_F_MOVE);
        if (moved > 0) return {size_t(moved)};
        if (moved == 0) return {0, true};
        if (errno == EINTR) continue;
        if (errno != EINVAL) return {0, false, errno};
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, std::min(count, sizeof buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return {0, true};
        if (got < 0) return {0, false, errno};
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(fd, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                const int error = written < 0 ? errno : EIO;
                unwritten.assign(buffer + done, size_t(got - done));
                return {size_t(done), false, error};
            }
            done += written;
        }
        return {size_t(got)};
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

} // namespace

struct FeederCopy::Shared {
    mutable std::mutex mutex;
    FeederCopyEnd end;
    std::atomic<bool> done{false};
    std::atomic<bool> stopCheck{false};
};

namespace {

// The writer (this thread) puts the stream into the file as fast as it comes; a feeder thread
// gives the second stage what the file holds, behind it. A copy given up leaves the feeder the
// bytes the file took, those kept aside, then the rest of the stream straight from the pipe.
class CopyRun {
public:
    CopyRun(int from, int to, int file, std::string path, uint64_t roomKept,
            std::vector<std::string> check, int firstStage, const std::atomic<bool>& stopCheck,
            FeederWatch watch, bool leadTaken)
        : from_(from), to_(to), file_(file), path_(std::move(path)), roomKept_(roomKept),
          check_(std::move(check)), firstStage_(firstStage), stopCheck_(stopCheck),
          watch_(std::move(watch)), leadTaken_(leadTaken) {}

    FeederCopyEnd Run() {
        // A second stage that ends early leaves the feeder an EPIPE to handle, never a signal;
        // the feeder thread inherits the mask.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Read and written: a copy given up gives back its room behind the reader.
        if (path_.empty())
            handedOver_ = true;
        else
            reader_ = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (!path_.empty() && reader_ < 0)
            GiveUp(errno);
        else if (!path_.empty())
            CheckRoom();
        std::thread feeder([this] { Feed(); });
        bool ended = false;
        while (file_ >= 0 && !ended) {
            const Moved moved = Move(from_, file_, kChunk, unwritten_);
            if (moved.bytes > 0) Wrote(moved.bytes);
            if (moved.error != 0) GiveUp(moved.error);
            ended = moved.ended;
        }
        end_.whole = ended && file_ >= 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            streamEnded_ = ended;
        }
        wake_.notify_all();
        if (end_.whole && !check_.empty() && FirstStageEndedWell()) RunCheck();
        feeder.join();
        CloseFd(file_);
        CloseFd(reader_);
        CloseFd(to_);
        CloseFd(from_);
        return end_;
    }

private:
    // The feeder thread: what the file holds goes to the second stage; a second stage that
    // reads no more leaves the writer alone.
    void Feed() {
        loff_t at = 0;
        for (;;) {
            uint64_t filled;
            bool ended, handedOver;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock,
                           [&] { return filled_ > uint64_t(at) || streamEnded_ || handedOver_; });
                filled = filled_;
                ended = streamEnded_;
                handedOver = handedOver_;
            }
            if (handedOver) {
                WatchUpTo(uint64_t(at));
                GiveBackRoom(uint64_t(at), filled);
            }
            if (filled > uint64_t(at)) {
                if (!FeedFromFile(at, filled, handedOver)) break;
                continue;
            }
            if (handedOver && FeedWatched(unwritten_)) PassThrough();
            if (ended || handedOver) break;
        }
        CloseFd(to_);
    }

    bool FeedFromFile(loff_t& at, uint64_t filled, bool handedOver) {
        while (uint64_t(at) < filled) {
            const size_t count = size_t(std::min<uint64_t>(filled - uint64_t(at), kChunk));
            ssize_t moved;
            if (handedOver && watch_) {
                moved = ::pread(reader_, Buffer(), count, at);
                if (moved > 0 && !FeedWatched(std::string_view(buffer_.data(), size_t(moved))))
                    return false;
                if (moved > 0) at += moved;
            } else {
                moved = ::splice(reader_, &at, to_, nullptr, count, 0);
            }
            if (moved < 0 && errno == EINTR) continue;
            if (moved <= 0) return false;
            fed_ = uint64_t(at);
            if (handedOver) GiveBackRoom(uint64_t(at), filled);
        }
        return true;
    }

    // The rest of the stream, once the file takes no more of it.
    void PassThrough() {
        for (;;) {
            ssize_t moved;
            if (watch_) {
                moved = ::read(from_, Buffer(), kChunk);
                if (moved > 0 && !FeedWatched(std::string_view(buffer_.data(), size_t(moved))))
                    return;
            } else {
                moved = ::splice(from_, nullptr, to_, nullptr, kChunk, SPLICE_F_MOVE);
            }
            if (moved < 0 && errno == EINTR) continue;
            if (moved <= 0) return;
        }
    }

    char* Buffer() {
        buffer_.resize(kChunk);
        return buffer_.data();
    }

    // bytes go to the second stage, seen by the watch first while it wants them.
    bool FeedWatched(std::string_view bytes) {
        if (watch_ && !watch_(bytes)) watch_ = nullptr;
        return WriteAll(to_, bytes);
    }

    // A copy given up: the watch sees the bytes the file had fed before, once, before any of
    // their room is given back.
    void WatchUpTo(uint64_t at) {
        for (uint64_t seen = 0; watch_ && !watched_ && seen < at;) {
            const ssize_t got = ::pread(reader_, Buffer(),
                                        size_t(std::min<uint64_t>(at - seen, kChunk)), off_t(seen));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (!watch_(std::string_view(buffer_.data(), size_t(got)))) watch_ = nullptr;
            seen += uint64_t(got);
        }
        watched_ = true;
    }

    // The file's bytes the second stage has read take no room any more.
    void GiveBackRoom(uint64_t at, uint64_t filled) {
        constexpr uint64_t kAtOnce = uint64_t(4) << 20;
        if (reader_ < 0 || at <= punched_ || (at - punched_ < kAtOnce && at < filled)) return;
        ::fallocate(reader_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(punched_),
                    off_t(at - punched_));
        punched_ = at;
    }

    void Wrote(uint64_t bytes) {
        end_.bytes += bytes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            filled_ = end_.bytes;
        }
        wake_.notify_all();
        sinceRoomRead_ += bytes;
        if (sinceRoomRead_ >= kRoomReadEvery) CheckRoom();
    }

    void CheckRoom() {
        sinceRoomRead_ = 0;
        if (roomKept_ == 0 || file_ < 0) return;
        const int64_t free = FreeBytes(file_);
        // What the file holds ahead of the second stage is room that stage may still take.
        const uint64_t lead = leadTaken_ ? end_.bytes - std::min<uint64_t>(fed_, end_.bytes) : 0;
        if (free < 0 || uint64_t(free) >= roomKept_ + lead) return;
        end_.lowRoom = true;
        end_.freeBytes = free;
        GiveUp(0);
    }

    // The copy goes, and the room it took comes back once the feeder has read what it holds;
    // the stream is the feeder's from here.
    void GiveUp(int error) {
        if (file_ < 0) return;
        if (error != 0) end_.error = error;
        if (end_.freeBytes < 0) end_.freeBytes = FreeBytes(file_);
        ::unlink(path_.c_str());
        CloseFd(file_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handedOver_ = true;
        }
        wake_.notify_all();
    }

    // Whether the first stage exited with 0, looked at without collecting its end (its
    // ChildProcess does); one already collected gives no check.
    bool FirstStageEndedWell() const {
        if (firstStage_ <= 0) return false;
        siginfo_t info{};
        while (::waitid(P_PID, id_t(firstStage_), &info, WEXITED | WNOWAIT) != 0)
            if (errno != EINTR) return false;
        return info.si_code == CLD_EXITED && info.si_status == 0;
    }

    // The check on the whole file, while the feeder goes on; a stop ends it.
    void RunCheck() {
        if (stopCheck_) return;
        ChildProcess child;
        child.executable = check_.front();
        child.parameters.assign(check_.begin() + 1, check_.end());
        child.output = OutputMode::CaptureMerged;
        child.startAllowed = true;
        if (!child.Start()) return;
        std::string output;
        while (child.Running()) {
            if (stopCheck_) {
                child.Terminate(100);
                return;
            }
            if (!child.WaitForOutput(100)) child.WaitForEnd(20);
            child.ReadAvailable(output);
        }
        end_.checkExitCode = child.WaitForExit(&output);
        end_.checkOutput = std::move(output);
        end_.checked = true;
    }

    int from_, to_, file_;
    int reader_ = -1;
    std::string path_;
    uint64_t roomKept_;
    std::vector<std::string> check_;
    int firstStage_;
    const std::atomic<bool>& stopCheck_;
    FeederWatch watch_; // the feeder thread's
    bool leadTaken_;
    std::string buffer_;
    bool watched_ = false;
    uint64_t punched_ = 0;
    std::atomic<uint64_t> fed_{0}; // bytes of the file the second stage was given
    uint64_t sinceRoomRead_ = 0;
    FeederCopyEnd end_;
    // Between the writer and the feeder.
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t filled_ = 0;      // bytes the file holds
    bool streamEnded_ = false; // the first stage's stream ended, all of it in the file
    bool handedOver_ = false;  // the file takes no more: the stream is the feeder's
    std::string unwritten_;    // read from the stream, not written by the write that failed
};

} // namespace

FeederCopy::FeederCopy(int from, int to, int file, std::string path, uint64_t roomKept,
                       std::vector<std::string> check, int firstStage, FeederWatch watch,
                       bool leadTaken)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, from, to, file, path = std::move(path), roomKept,
                           check = std::move(check), firstStage, watch = std::move(watch),
                           leadTaken]() mutable {
        FeederCopyEnd end = CopyRun(from, to, file, path, roomKept, std::move(check), firstStage,
                                    shared->stopCheck, std::move(watch), leadTaken)
                                .Run();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->end = std::move(end);
        shared->done = true;
    });
}

FeederCopy::~FeederCopy() {
    // A copy still at work finishes by itself: its stream ends with its first stage. Its check
    // has nobody to tell.
    StopCheck();
    if (thread_.joinable()) {
        if (Done())
            thread_.join();
        else
            thread_.detach();
    }
}

bool FeederCopy::Done() const {
    return shared_->done;
}

void FeederCopy::Wait() {
    if (thread_.joinable()) thread_.join();
}

FeederCopyEnd FeederCopy::End() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->end;
}

void FeederCopy::StopCheck() {
    shared_->stopCheck = true;
}

} // namespace platform
