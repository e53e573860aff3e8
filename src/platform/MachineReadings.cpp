/*
 * Takes its readings from the kernel, the C library and the processor and converts them to fixed
 * units: nanoseconds or milliseconds for time, bytes for memory and disks. Most clock readings go
 * through one helper that turns a timespec into a single count, and the local date is reduced to a
 * day number by pure arithmetic. Nothing is kept between calls, so a caller that wants a duration
 * subtracts two readings of the same clock itself.
 */
#include "platform/MachineReadings.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

// Declared at global scope, since inside the namespace it would name another variable and fail to
// link.
extern char** environ;

namespace platform {

namespace {

uint64_t ClockNanoseconds(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) return 0;
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// Days from 1 January 1970 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from 1 March, which puts the leap day last, so January and February belong
    // to the year before. 1 January 1970 becomes year 1969: era 4, yearOfEra 369, dayOfYear 306,
    // dayOfEra 135080, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Division rounds toward zero, so 399 is taken off a negative year first; yearOfEra then stays
    // within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Virtual memory size of this process from /proc/self/statm, in bytes.
uint64_t ProcessVirtualSize() {
    FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(file, "%llu", &pages) != 1) pages = 0;
    std::fclose(file);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
}

} // namespace

uint64_t ReadCpuTimestampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // Keeps out-of-order execution from moving the counter read among its neighbours; the values
    // cpuid returns are not used.
    __cpuid(0, a, b, c, d);
    const uint64_t counter = __rdtsc();
    __cpuid(0, a, b, c, d);
    return counter;
#else
    return ClockNanoseconds(CLOCK_MONOTONIC_RAW);
#endif
}

uint32_t TickCountMilliseconds() {
    return static_cast<uint32_t>(ClockNanoseconds(CLOCK_MONOTONIC) / 1000000u);
}

uint64_t MillisecondsSinceBoot() {
    return ClockNanoseconds(CLOCK_BOOTTIME) / 1000000u;
}

uint64_t PerformanceCounter() {
    return ClockNanoseconds(CLOCK_MONOTONIC);
}

uint64_t PerformanceCounterFrequency() {
    return 1000000000u;
}

LocalDayAndTime ReadLocalDayAndTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    LocalDayAndTime result;
    if (!::localtime_r(&now.tv_sec, &local)) return result;
    // 1 January 1970 is day 719163 when 1 January of the year 1 is day 1.
    result.dayNumber = static_cast<int32_t>(DaysFromCivil(local.tm_year + 1900,
                                                          static_cast<unsigned>(local.tm_mon + 1),
                                                          static_cast<unsigned>(local.tm_mday)) +
                                            719163);
    // 01:02:03.5 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 500 = 3723500.
    result.millisecondsSinceMidnight =
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
        static_cast<int32_t>(now.tv_nsec / 1000000);
    return result;
}

MemoryStatus ReadMemoryStatus() {
    MemoryStatus status;
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
        // The kernel counts memory in units of mem_unit bytes; a unit of 0 is taken as 1.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status.totalPhysical = uint64_t(info.totalram) * unit;
        // Page cache is not counted as available, so the load below includes it.
        status.availablePhysical = (uint64_t(info.freeram) + info.bufferram) * unit;
        status.totalPageFile = status.totalPhysical + uint64_t(info.totalswap) * unit;
        status.availablePageFile = status.availablePhysical + uint64_t(info.freeswap) * unit;
        // Guards the division. The available share is rounded down, so the load rounds up: 255 of
        // 1000 available gives 100 - 25 = 75.
        if (status.totalPhysical > 0)
            status.memoryLoad =
                static_cast<uint32_t>(100 - status.availablePhysical * 100 / status.totalPhysical);
    }
    // The user part of the address space of a 64-bit process (47 bits).
    status.totalVirtual = sizeof(void*) == 8 ? (uint64_t(1) << 47) : (uint64_t(1) << 31);
    const uint64_t used = ProcessVirtualSize();
    // Stops at 0, as the unsigned difference would otherwise wrap to a huge figure.
    status.availableVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    return status;
}

HeapStatus ReadHeapStatus() {
    HeapStatus status;
    const struct mallinfo2 info = ::mallinfo2();
    status.freeBytes = info.fordblks;
    status.allocatedBytes = info.uordblks;
    return status;
}

FileSystemSpace ReadFileSystemSpace(const std::string& path) {
    FileSystemSpace space;
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return space;
    space.totalBytes = static_cast<int64_t>(uint64_t(info.f_blocks) * info.f_frsize);
    // f_bavail leaves out the blocks reserved for root, so this is what an ordinary user can still
    // fill.
    space.freeBytes = static_cast<int64_t>(uint64_t(info.f_bavail) * info.f_frsize);
    space.blockBytes = static_cast<int64_t>(info.f_frsize);
    if (info.f_files > 0) {
        space.totalInodes = static_cast<int64_t>(info.f_files);
        space.freeInodes = static_cast<int64_t>(info.f_favail);
    }
    return space;
}

uint64_t CurrentProcessId() {
    return static_cast<uint64_t>(::getpid());
}

int32_t LastSystemErrorCode() {
    return errno;
}

std::vector<std::string> EnvironmentStrings() {
    std::vector<std::string> strings;
    // environ itself can be null, for instance after clearenv.
    for (char** entry = environ; entry && *entry; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

} // namespace platform
