#include "crypto/CounterMode.h"

void IncrementCounterBlock(uint8_t counter[16]) {
    for (int i = 15; i >= 0; --i) {
        if (++counter[i] != 0) return;
    }
}
