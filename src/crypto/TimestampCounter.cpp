/*
 * Hands the platform layer's time-stamp counter reading to callers by reference.
 */
#include "crypto/TimestampCounter.h"

#include "platform/MachineReadings.h"

void ReadTimestampCounter(uint64_t& t) {
    t = platform::ReadCpuTimestampCounter();
}
