/*
 * Fills buffers with random bytes from the kernel and draws evenly spread bounded numbers from
 * them.
 */
#include "platform/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

bool FillSecureRandom(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // getrandom may deliver fewer bytes than asked for; the loop goes on behind them.
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

uint64_t SecureRandomBelow(uint64_t bound) {
    if (bound == 0) return 0;
    // Reject the top partial range so every value is equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t value = 0;
    do {
        if (!FillSecureRandom(&value, sizeof value)) return 0;
    } while (value >= limit);
    return value % bound;
}

} // namespace platform
