#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills the buffer from the system's secure generator (getrandom). False when it cannot.
bool FillSecureRandom(void* buffer, size_t size);

// A uniformly drawn number in 0 .. bound-1 from the secure generator (0 when bound is 0).
uint64_t SecureRandomBelow(uint64_t bound);

} // namespace platform
