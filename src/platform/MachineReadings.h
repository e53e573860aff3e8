#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Readings of the running machine: clocks, counters, memory figures, the process. They serve as
// entropy and for timing; none of them fails (a reading that cannot be taken gives 0 or -1).
namespace platform {

// The processor's time-stamp counter read between two serialising instructions; on processors
// without one, a monotonic nanosecond clock.
uint64_t ReadCpuTimestampCounter();

// Milliseconds of a monotonic clock, low 32 bits (wraps after about 49 days).
uint32_t TickCountMilliseconds();

// Milliseconds since the system started, the time spent suspended included.
uint64_t MillisecondsSinceBoot();

// A high-resolution monotonic counter and its ticks per second.
uint64_t PerformanceCounter();
uint64_t PerformanceCounterFrequency();

// The local date as a day number (1 January of the year 1 is day 1) and the local time of day.
struct LocalDayAndTime {
    int32_t dayNumber = 0;
    int32_t millisecondsSinceMidnight = 0;
};
LocalDayAndTime ReadLocalDayAndTime();

// Memory figures in bytes, laid out as a 56-byte record: its length, the load in percent, then
// physical memory, physical plus swap, and the process's virtual address space (total, available).
struct MemoryStatus {
    uint32_t recordLength = 56;
    uint32_t memoryLoad = 0;
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};
MemoryStatus ReadMemoryStatus();

// The memory allocator's free and allocated bytes of this process.
struct HeapStatus {
    uint64_t freeBytes = 0;
    uint64_t allocatedBytes = 0;
};
HeapStatus ReadHeapStatus();

// Total and free bytes, and total and free inodes (the files and folders it can still hold), of
// the file system holding path; -1 each when the query fails or the file system does not count
// inodes.
struct FileSystemSpace {
    int64_t totalBytes = -1;
    int64_t freeBytes = -1;
    int64_t totalInodes = -1;
    int64_t freeInodes = -1;
    int64_t blockBytes = -1; // the unit the disk gives room in
};
FileSystemSpace ReadFileSystemSpace(const std::string& path);

uint64_t CurrentProcessId();

// The error number of the calling thread's last failed system call.
int32_t LastSystemErrorCode();

// Every "NAME=value" string of the process environment, in order.
std::vector<std::string> EnvironmentStrings();

} // namespace platform
