#pragma once

#include <cstdint>

// The processor's time-stamp counter, read between two serialising instructions (a monotonic
// high-resolution clock where the processor has none).
void ReadTimestampCounter(uint64_t& t);
