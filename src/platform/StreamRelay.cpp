/*
 * Passes a stream between two descriptors on a thread of its own, in turns: read a chunk, show it
 * to the watch, write all of it, read again. Both descriptors are non-blocking and poll does the
 * waiting, together with a wake pipe through which Finish interrupts it. The state is shared with
 * the thread, which can therefore run on after Leave and the end of the object.
 */
#include "platform/StreamRelay.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Owned by the relay object and its thread together; whichever lets go last closes what is still
// open.
struct StreamRelay::Shared {
    int source = -1;
    int target = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> finishing{false};
    std::shared_ptr<StreamWatch> watch;

    ~Shared() {
        for (int fd : {source, target, wakeRead, wakeWrite})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

void SetNonBlocking(int fd) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

void StreamRelay::Carry(const std::shared_ptr<Shared>& shared) {
    // A reader that is gone makes a write fail with EPIPE here, never end this program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The mask counts for this thread alone, which is enough: a failed write raises SIGPIPE in the
    // thread that wrote.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    std::vector<char> buffer(1 << 16);
    size_t held = 0, passed = 0;
    for (;;) {
        // Nothing is read until the buffer has been passed on: with 5000 bytes held and 2000
        // passed, the loop waits for the target to take the other 3000. A slow reader thus slows
        // the writer.
        const bool reading = passed == held;
        // Once writer and reader have ended, what is still in the pipe is taken without waiting.
        const bool finishing = shared->finishing.load();
        pollfd fds[2] = {{reading ? shared->source : shared->target,
                          static_cast<short>(reading ? POLLIN : POLLOUT), 0},
                         {shared->wakeRead, POLLIN, 0}};
        // When finishing, a result of 0 means that nothing more is ready, and the loop ends.
        const int ready = ::poll(fds, 2, finishing ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (fds[1].revents != 0) {
            char drained[16];
            // Left unread, the wake byte would make each later poll return at once. The pipe is
            // non-blocking, so the empty read ends this loop.
            while (::read(shared->wakeRead, drained, sizeof drained) > 0) {
            }
        }
        if (fds[0].revents == 0) continue;
        if (reading) {
            const ssize_t got = ::read(shared->source, buffer.data(), buffer.size());
            if (got > 0) {
                shared->watch->Seen(std::string_view(buffer.data(), static_cast<size_t>(got)));
                held = static_cast<size_t>(got);
                passed = 0;
            } else if (got == 0) {
                // Told just at a real end of the source; the other ways out of the loop leave the
                // watch without it.
                shared->watch->Ended();
                break;
            } else if (errno != EINTR && errno != EAGAIN) {
                break;
            }
        } else {
            const ssize_t put = ::write(shared->target, buffer.data() + passed, held - passed);
            if (put > 0)
                passed += static_cast<size_t>(put);
            else if (put < 0 && errno != EINTR && errno != EAGAIN)
                break; // the reader is gone
        }
    }
    // Closed here, not when the last owner goes: the writer meets a closed pipe and the reader
    // its end now.
    ::close(shared->source);
    ::close(shared->target);
    // Keeps ~Shared from closing these numbers again, which may belong to other files by then.
    shared->source = shared->target = -1;
}

StreamRelay::StreamRelay(int source, int target, std::shared_ptr<StreamWatch> watch)
    : shared_(std::make_shared<Shared>()) {
    shared_->source = source;
    shared_->target = target;
    shared_->watch = std::move(watch);
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        shared_->wakeRead = wake[0];
        shared_->wakeWrite = wake[1];
    }
    SetNonBlocking(source);
    SetNonBlocking(target);
    thread_ = std::thread([shared = shared_] { Carry(shared); });
}

StreamRelay::~StreamRelay() {
    if (thread_.joinable()) Finish();
}

void StreamRelay::Finish() {
    // Set before the wake byte is written, so the woken thread finds it on its next pass.
    shared_->finishing = true;
    if (shared_->wakeWrite >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(shared_->wakeWrite, &wake, 1);
    }
    if (thread_.joinable()) thread_.join();
}

void StreamRelay::Leave() {
    // A detached thread is no longer joinable, so the destructor does not call Finish.
    if (thread_.joinable()) thread_.detach();
}

} // namespace platform
