/*
 * Spreads item indices over threads through one atomic counter and hands the finished ones back to
 * the calling thread through a list under a mutex. Workers append to the list while the caller
 * empties it in batches, until no worker is left running. The run helper ties this into a loop of
 * collecting, reporting and pumping.
 */
#include "tools/FileWorkers.h"

#include <chrono>

namespace tools {

FileWorkers::FileWorkers(size_t count, unsigned threads, Work work)
    : count_(count), work_(std::move(work)) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<size_t>(threads, std::max<size_t>(count, 1)));
    // Set before the first thread starts, because a worker that finds no item lowers it at once.
    running_ = threads;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { WorkerLoop(); });
}

FileWorkers::~FileWorkers() {
    Stop();
    for (std::thread& thread : threads_)
        thread.join();
}

void FileWorkers::Stop() {
    stop_.store(true);
}

void FileWorkers::WorkerLoop() {
    std::vector<uint8_t> buffer;
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) break;
        // Gives each index to one worker only; the counter runs past count_ once the items are
        // used up.
        const size_t index = next_.fetch_add(1);
        if (index >= count_) break;
        work_(index, buffer, stop_);
        // The collector looks every few milliseconds; waking it for every small file would cost
        // more than reading the file.
        std::lock_guard lock(mutex_);
        done_.push_back(index);
    }
    std::lock_guard lock(mutex_);
    --running_;
    changed_.notify_one();
}

bool FileWorkers::Collect(int waitMs, std::vector<size_t>& finished) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return running_ == 0; });
    // done_ keeps every finished index, and taken_ marks how far earlier calls have read.
    finished.insert(finished.end(), done_.begin() + std::ptrdiff_t(taken_), done_.end());
    taken_ = done_.size();
    return running_ > 0 || taken_ < done_.size();
}

bool RunFileWorkers(size_t count, unsigned threads, const FileWorkers::Work& work,
                    const std::function<void(size_t index)>& onFinished, const RunPump& pump) {
    if (count == 0) return true;
    FileWorkers workers(count, threads, work);
    std::vector<size_t> finished;
    size_t done = 0;
    bool more = true;
    while (more) {
        finished.clear();
        more = workers.Collect(10, finished);
        for (size_t index : finished)
            onFinished(index);
        done += finished.size();
        // The pump is also asked after the last batch, so a false there gives false although every
        // item has ended.
        if (pump && !pump(done)) {
            workers.Stop();
            return false;
        }
    }
    return true;
}

} // namespace tools
