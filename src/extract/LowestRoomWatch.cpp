/*
 * Keeps the smallest free space seen on a folder's file system, sampled by a background thread.
 * One reading comes before the thread starts and one after it is joined, so a short run is
 * measured too.
 */
#include "extract/LowestRoomWatch.h"

#include "platform/MachineReadings.h"

#include <algorithm>
#include <chrono>

namespace extract {

namespace {

// Often enough to see a disk that filled up for a moment; a reading costs microseconds.
constexpr std::chrono::milliseconds kReadEvery{10};

} // namespace

LowestRoomWatch::LowestRoomWatch(std::string folder) : folder_(std::move(folder)) {
    Read();
    reader_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kReadEvery, [this] { return finished_; })) {
            // Read locks the same mutex, which cannot be taken twice by one thread.
            lock.unlock();
            Read();
            lock.lock();
        }
    });
}

LowestRoomWatch::~LowestRoomWatch() {
    Finish();
}

void LowestRoomWatch::Read() {
    const int64_t free = platform::ReadFileSystemSpace(folder_).freeBytes;
    if (free < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    lowest_ = std::min(lowest_, uint64_t(free));
}

uint64_t LowestRoomWatch::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later call, such as the destructor's, returns the stored result.
        if (finished_) return lowest_;
        finished_ = true;
    }
    wake_.notify_all();
    if (reader_.joinable()) reader_.join();
    Read();
    std::lock_guard<std::mutex> lock(mutex_);
    return lowest_;
}

} // namespace extract
