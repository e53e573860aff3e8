#pragma once

#include "browser/Thumbnails.h"

#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace browser {

// Decodes thumbnails on a pool of worker threads and hands each one to the GUI thread. Every run
// carries the listing generation it was made for; a new run (or Stop) drops the work not yet
// started, running decodes end without a hand-over, and the hand-over itself compares the
// generation once more on the GUI thread, so a picture of an old listing never reaches a new one.
class ThumbnailLoader {
public:
    struct Job {
        size_t row = 0;  // listing row (from 1) at the time of the run
        std::string key; // the cache key
        ThumbnailRequest request;
    };
    // Called on the GUI thread for every finished picture of the current run.
    using Delivery =
        std::function<void(uint32_t generation, const Job& job, const Thumbnail& thumbnail)>;

    ThumbnailLoader(Delivery deliver, int threads);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void Start(uint32_t generation, std::vector<Job> jobs);
    void Stop();
    // True when no decode is queued or running (hand-overs may still be waiting in the queue of
    // events).
    bool Idle() const { return pending_.load() == 0; }
    int Threads() const { return pool_.maxThreadCount(); }

private:
    Delivery deliver_;
    std::unique_ptr<QObject> receiver_; // hand-overs die with it
    QThreadPool pool_;
    std::atomic<uint32_t> running_{0}; // the generation of the current run, 0 none
    std::atomic<int> pending_{0};
};

} // namespace browser
