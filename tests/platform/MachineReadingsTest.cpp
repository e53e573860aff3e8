/*
 * Checks readings of the clock, counters, memory, disk and process against the running machine.
 * Exact values differ from one machine to the next, so the tests mostly use ranges and relations
 * between figures, with equality kept for fixed answers.
 */
#include "platform/MachineReadings.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace machine_readings_tests {

using namespace platform;

TEST(MachineReadings, DayNumberCountsFromTheFirstOfJanuaryOfYearOne) {
    const LocalDayAndTime now = ReadLocalDayAndTime();
    // 1 January 2024 is day 738886; the reading must be a day of this century's working life.
    EXPECT_GE(now.dayNumber, 738886);
    // The upper bound is 738886 + 18250 = 757136, a day in December 2073; the test fails from then
    // on.
    EXPECT_LT(now.dayNumber, 738886 + 365 * 50);
    EXPECT_GE(now.millisecondsSinceMidnight, 0);
    EXPECT_LT(now.millisecondsSinceMidnight, 86400000);
    // The day number agrees with the calendar date of the local clock.
    time_t seconds = std::time(nullptr);
    tm local{};
    localtime_r(&seconds, &local);
    // timegm reads the local calendar fields as if they were UTC, so the division gives the local
    // day, not the UTC one. For 1 January 2024 it gives 19723, and 719163 + 19723 = 738886.
    const int daysSince1970 = static_cast<int>(timegm(&local) / 86400);
    // One day of difference is allowed because midnight may pass between the two clock readings.
    EXPECT_LE(std::abs(now.dayNumber - (719163 + daysSince1970)), 1);
}

TEST(MachineReadings, CountersMoveAndMemoryFiguresArePlausible) {
    const uint64_t tsc = ReadCpuTimestampCounter();
    const uint64_t counter = PerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(ReadCpuTimestampCounter(), tsc);
    EXPECT_GT(PerformanceCounter(), counter);
    EXPECT_EQ(PerformanceCounterFrequency(), 1000000000u);
    EXPECT_GT(MillisecondsSinceBoot(), 0u);

    const MemoryStatus memory = ReadMemoryStatus();
    EXPECT_EQ(memory.recordLength, 56u);
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    EXPECT_LE(memory.memoryLoad, 100u);
    EXPECT_GE(memory.totalPageFile, memory.totalPhysical);
    EXPECT_LT(memory.availableVirtual, memory.totalVirtual);
    EXPECT_GT(ReadHeapStatus().allocatedBytes, 0u);
}

TEST(MachineReadings, FileSystemSpaceAndProcessFacts) {
    const FileSystemSpace space = ReadFileSystemSpace("/");
    EXPECT_GT(space.totalBytes, 0);
    EXPECT_GE(space.freeBytes, 0);
    // A path that cannot be read gives -1 for both figures, which keeps it apart from a full disk
    // with 0 bytes free.
    const FileSystemSpace missing = ReadFileSystemSpace("/no/such/folder/here");
    EXPECT_EQ(missing.totalBytes, -1);
    EXPECT_EQ(missing.freeBytes, -1);
    EXPECT_EQ(CurrentProcessId(), static_cast<uint64_t>(getpid()));
    bool foundPath = false;
    for (const std::string& entry : EnvironmentStrings())
        foundPath |= entry.rfind("PATH=", 0) == 0;
    EXPECT_TRUE(foundPath);
}

} // namespace machine_readings_tests
