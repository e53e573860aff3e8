/*
 * Steps a 16-byte big-endian counter in place, carrying from byte 15 towards byte 0 and stopping
 * once nothing is left to add.
 */
#include "crypto/CounterMode.h"

void IncrementCounterBlock(uint8_t counter[16]) {
    for (int i = 15; i >= 0; --i) {
        if (++counter[i] != 0) return;
    }
}

void AddToCounterBlock(uint8_t counter[16], uint64_t n) {
    unsigned carry = 0;
    for (int i = 15; i >= 0; --i) {
        const unsigned sum = counter[i] + static_cast<unsigned>(n & 0xff) + carry;
        counter[i] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
        n >>= 8;
        if (n == 0 && carry == 0) return;
    }
}
