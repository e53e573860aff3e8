#include "extract/NoRoomWatch.h"

#include "platform/MachineReadings.h"

#include <chrono>

namespace extract {

namespace {

// Often enough to see a disk that filled up for a moment; a reading costs microseconds.
constexpr std::chrono::milliseconds kReadEvery{10};

// More than the coarse clock of file times lags behind the wall clock.
constexpr int64_t kSlackNanoseconds = 50'000'000;

int64_t Nanoseconds(const timespec& time) {
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

} // namespace

bool MetNoRoom(const std::vector<NoRoomSpell>& spells, const std::optional<timespec>& born,
               const timespec& changed) {
    const int64_t last = Nanoseconds(changed) + kSlackNanoseconds;
    for (const NoRoomSpell& spell : spells) {
        if (last < Nanoseconds(spell.from)) continue;
        if (born && spell.to && Nanoseconds(*born) - kSlackNanoseconds > Nanoseconds(*spell.to))
            continue;
        return true;
    }
    return false;
}

NoRoomWatch::NoRoomWatch(std::string folder) : folder_(std::move(folder)) {
    Read();
    reader_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kReadEvery, [this] { return finished_; })) {
            lock.unlock();
            Read();
            lock.lock();
        }
    });
}

NoRoomWatch::~NoRoomWatch() {
    Finish();
}

void NoRoomWatch::Read() {
    const int64_t free = platform::ReadFileSystemSpace(folder_).freeBytes;
    if (free < 0) return;
    const timespec now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    const bool withRoom = uint64_t(free) >= kNoRoomBytes;
    if (withRoom) {
        if (withoutRoom_) spells_.back().to = now;
        lastWithRoom_ = now;
    } else if (!withoutRoom_) {
        // The room went some time after the last reading that found it.
        spells_.push_back({started_ ? lastWithRoom_ : now, std::nullopt});
    }
    withoutRoom_ = !withRoom;
    started_ = true;
}

std::vector<NoRoomSpell> NoRoomWatch::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_) return spells_;
        finished_ = true;
    }
    wake_.notify_all();
    if (reader_.joinable()) reader_.join();
    Read();
    std::lock_guard<std::mutex> lock(mutex_);
    return spells_;
}

} // namespace extract
