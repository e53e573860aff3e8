#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one piece of file work per item on worker threads (one file per worker at a time, as many
// workers as cores) while the calling thread stays free: it collects the finished items in short
// waits and can stop the run at any moment. Workers touch nothing but their own item and buffer.
namespace tools {

class FileWorkers {
public:
    // work(index, buffer, stop) runs for every index below count; buffer is the worker's own and
    // stop is raised when the run is stopped (long work tests it between blocks).
    using Work = std::function<void(size_t index, std::vector<uint8_t>& buffer,
                                    const std::atomic<bool>& stop)>;

    // threads 0: one per core. Starts at once.
    FileWorkers(size_t count, unsigned threads, Work work);
    // Stops and joins: a worker ends after the block it is reading.
    ~FileWorkers();
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    // Waits waitMs (less when every worker has ended), then moves the items finished since the
    // last call into finished (in the order they ended). True while items remain to be taken.
    bool Collect(int waitMs, std::vector<size_t>& finished);
    void Stop();

private:
    void WorkerLoop();

    size_t count_;
    Work work_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<size_t> done_;
    size_t taken_ = 0;
    unsigned running_ = 0;
    std::vector<std::thread> threads_;
};

// The caller's side of a run: called on the calling thread at least every 50 ms while workers
// run, with the count of items done; false stops the run.
using RunPump = std::function<bool(size_t done)>;

// Runs work over count items and calls onFinished(index) on the calling thread for each item
// that ended, in batches between pumps. False when the pump stopped the run.
bool RunFileWorkers(size_t count, unsigned threads, const FileWorkers::Work& work,
                    const std::function<void(size_t index)>& onFinished, const RunPump& pump);

} // namespace tools
