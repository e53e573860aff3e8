/*
 * Clears secrets through explicit_bzero, skipping null pointers and zero sizes.
 */
#include "crypto/CipherCodes.h"

#include <string.h>

void WipeBytes(void* data, size_t size) {
    if (data && size > 0) ::explicit_bzero(data, size);
}
