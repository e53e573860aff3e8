#include "platform/FeederCopy.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/statvfs.h>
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

// Reads count bytes of fd and drops them; false at its end or on an error.
bool Drop(int fd, size_t count) {
    char buffer[65536];
    while (count > 0) {
        const ssize_t got = ::read(fd, buffer, std::min(count, sizeof buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        count -= size_t(got);
    }
    return true;
}

// Moves up to count bytes from the pipe `from` into fd, through a buffer where the file system
// takes no splice. The count moved; -1 with errno on a failed write; 0 at the end of `from`.
ssize_t Move(int from, int fd, size_t count) {
    for (;;) {
        const ssize_t moved = ::splice(from, nullptr, fd, nullptr, count, SPLICE_F_MOVE);
        if (moved >= 0) return moved;
        if (errno == EINTR) continue;
        if (errno != EINVAL) return -1;
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, std::min(count, sizeof buffer));
        if (got <= 0) return got;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(fd, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return -1;
            done += written;
        }
        return got;
    }
}

} // namespace

struct FeederCopy::Shared {
    mutable std::mutex mutex;
    FeederCopyEnd end;
    std::atomic<bool> done{false};
};

namespace {

class CopyRun {
public:
    CopyRun(int from, int to, int file, std::string path, uint64_t roomKept)
        : from_(from), to_(to), file_(file), path_(std::move(path)), roomKept_(roomKept) {}

    FeederCopyEnd Run() {
        // A second stage that ends early leaves this thread an EPIPE to handle, never a signal.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        CheckRoom();
        bool ended = false;
        while (!ended && (to_ >= 0 || file_ >= 0)) {
            if (to_ >= 0 && file_ >= 0)
                ended = Both();
            else if (to_ >= 0)
                ended = ToSecondOnly();
            else
                ended = ToFileOnly();
        }
        end_.whole = ended && file_ >= 0;
        CloseFd(file_);
        CloseFd(to_);
        CloseFd(from_);
        return end_;
    }

private:
    // One chunk to both; true at the end of the stream.
    bool Both() {
        const ssize_t teed = ::tee(from_, to_, kChunk, 0);
        if (teed == 0) return true;
        if (teed < 0) {
            if (errno != EINTR) CloseFd(to_); // the second stage reads no more
            return false;
        }
        size_t left = size_t(teed);
        while (left > 0 && file_ >= 0) {
            const ssize_t moved = Move(from_, file_, left);
            if (moved <= 0) {
                GiveUp(moved < 0 ? errno : EIO);
                break;
            }
            left -= size_t(moved);
            Wrote(uint64_t(moved));
        }
        // What the file no longer takes went to the second stage already.
        if (left > 0 && !Drop(from_, left)) return true;
        return false;
    }

    bool ToSecondOnly() {
        const ssize_t moved = ::splice(from_, nullptr, to_, nullptr, kChunk, SPLICE_F_MOVE);
        if (moved == 0) return true;
        if (moved < 0 && errno != EINTR) CloseFd(to_);
        return false;
    }

    bool ToFileOnly() {
        const ssize_t moved = Move(from_, file_, kChunk);
        if (moved == 0) return true;
        if (moved < 0) {
            if (errno == EINTR) return false;
            GiveUp(errno);
            return true; // nobody takes the rest: the first stage's pipe closes
        }
        Wrote(uint64_t(moved));
        return false;
    }

    void Wrote(uint64_t bytes) {
        end_.bytes += bytes;
        sinceRoomRead_ += bytes;
        if (sinceRoomRead_ >= kRoomReadEvery) CheckRoom();
    }

    void CheckRoom() {
        sinceRoomRead_ = 0;
        if (roomKept_ == 0 || file_ < 0) return;
        const int64_t free = FreeBytes(file_);
        if (free < 0 || uint64_t(free) >= roomKept_) return;
        end_.lowRoom = true;
        end_.freeBytes = free;
        GiveUp(0);
    }

    // The copy goes, and the room it took comes back.
    void GiveUp(int error) {
        if (file_ < 0) return;
        if (error != 0) end_.error = error;
        if (end_.freeBytes < 0) end_.freeBytes = FreeBytes(file_);
        ::unlink(path_.c_str());
        CloseFd(file_);
    }

    int from_, to_, file_;
    std::string path_;
    uint64_t roomKept_;
    uint64_t sinceRoomRead_ = 0;
    FeederCopyEnd end_;
};

} // namespace

FeederCopy::FeederCopy(int from, int to, int file, std::string path, uint64_t roomKept)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, from, to, file, path = std::move(path), roomKept] {
        FeederCopyEnd end = CopyRun(from, to, file, path, roomKept).Run();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->end = end;
        shared->done = true;
    });
}

FeederCopy::~FeederCopy() {
    // A copy still at work finishes by itself: its stream ends with its first stage.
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

} // namespace platform
