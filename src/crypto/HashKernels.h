#pragma once

#include "crypto/HashTypes.h"

#include <cstddef>
#include <cstdint>

// The compression kernels behind the block hashes, portable and processor-specific. Internal to
// the library; tests call them directly to compare each fast kernel with the portable one.
namespace crypto_detail {

void Sha1BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha1BlocksShaNi(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha256BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha256BlocksShaNi(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha512BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha512BlocksAvx2(TBlockHashContext& c, const uint8_t* blocks, size_t count);
void Sha512BlocksAvx512(TBlockHashContext& c, const uint8_t* blocks, size_t count);

} // namespace crypto_detail
