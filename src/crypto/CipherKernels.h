#pragma once

#include "crypto/Aes.h"
#include "crypto/Serpent.h"

#include <cstddef>
#include <cstdint>

// The counter-mode key-stream kernels, portable and processor-specific. Each writes to out the
// encryptions of count consecutive counter blocks, counter itself first. Internal to the library;
// tests call them directly to compare each fast kernel with the portable one.
namespace crypto_detail {

using TSerpentCounterBlocks = void (*)(const TSerpentContext& context, const uint8_t counter[16],
                                       uint8_t* out, size_t count);
void SerpentCounterBlocksPortable(const TSerpentContext& context, const uint8_t counter[16],
                                  uint8_t* out, size_t count);
void SerpentCounterBlocksSse2(const TSerpentContext& context, const uint8_t counter[16],
                              uint8_t* out, size_t count);
void SerpentCounterBlocksAvx2(const TSerpentContext& context, const uint8_t counter[16],
                              uint8_t* out, size_t count);
void SerpentCounterBlocksAvx512(const TSerpentContext& context, const uint8_t counter[16],
                                uint8_t* out, size_t count);

using TAesCounterBlocks = void (*)(const TAesContext& context, const uint8_t counter[16],
                                   uint8_t* out, size_t count);
void AesCounterBlocksPortable(const TAesContext& context, const uint8_t counter[16], uint8_t* out,
                              size_t count);
void AesCounterBlocksAesNi(const TAesContext& context, const uint8_t counter[16], uint8_t* out,
                           size_t count);

} // namespace crypto_detail
