/*
 * Derives a key of the length asked for by running HMAC over the salt and a block number, one
 * digest-sized piece of output at a time. The arguments are checked first, so a refusal returns
 * before anything is written. Each hash then begins as a copy of a prepared pad state, so a
 * THashContext must stay usable after plain assignment.
 */
#include "crypto/Pbkdf2.h"

#include "crypto/CipherCodes.h"
#include "crypto/Hmac.h"

#include <algorithm>
#include <cstring>

int32_t DeriveKeyPbkdf2(const THashDescriptor* desc, const void* password, uint16_t passwordLength,
                        const void* salt, int32_t saltLength, int32_t iterations, void* out,
                        int32_t outLength) {
    if (!desc) return kPbkdf2NoDescriptor;
    if (desc->digestLength == 0) return kPbkdf2NoDigestLength;
    if ((!password && passwordLength > 0) || (!salt && saltLength > 0) || (!out && outLength > 0))
        return kPbkdf2AbsentBuffer;
    if (iterations < 1) return kPbkdf2TooFewIterations;

    const int32_t hashLength = desc->digestLength;
    auto* output = static_cast<uint8_t*>(out);
    uint8_t blockIndex[4] = {};
    THashDigest sum{}, mac{};
    // The hash states after the inner and the outer key pad, taken once: each iteration then
    // costs two compressions of its own instead of four.
    THmacContext keyed;
    HmacStart(keyed, desc, password, passwordLength);
    THashContext inner = keyed.hash, outer{}, work{};
    if (keyed.desc) {
        for (uint16_t i = 0; i < desc->blockLength; ++i)
            keyed.keyPad[i] ^= 0x6A; // 0x36 ^ 0x6A = 0x5C, the outer pad
        desc->start(outer);
        desc->feed(outer, keyed.keyPad, desc->blockLength);
    }
    for (int32_t done = 0; done < outLength; done += hashLength) {
        // Counts up the big-endian block number, which is 1 for the first block. A byte that wraps
        // to 0 carries into the one before it: 00 00 00 FF becomes 00 00 01 00.
        for (int i = 3; i >= 0 && ++blockIndex[i] == 0; --i) {
        }
        sum.fill(0);
        for (int32_t iteration = 1; keyed.desc && iteration <= iterations; ++iteration) {
            work = inner;
            if (iteration == 1) {
                if (saltLength > 0) desc->feed(work, salt, saltLength);
                desc->feed(work, blockIndex, 4);
            } else {
                // Later iterations hash the previous HMAC result, so mac must survive from one
                // pass to the next.
                desc->feed(work, mac.data(), hashLength);
            }
            desc->finish(work, mac);
            work = outer;
            desc->feed(work, mac.data(), hashLength);
            desc->finish(work, mac);
            for (int32_t i = 0; i < hashLength; ++i)
                sum[i] ^= mac[i];
        }
        // The last piece may be cut: with a 32-byte hash and 40 bytes wanted, the second pass
        // copies 8.
        std::memcpy(output + done, sum.data(),
                    static_cast<size_t>(std::min(hashLength, outLength - done)));
    }
    WipeBytes(&keyed, sizeof keyed);
    WipeBytes(&inner, sizeof inner);
    WipeBytes(&outer, sizeof outer);
    WipeBytes(&work, sizeof work);
    WipeBytes(sum.data(), sum.size());
    WipeBytes(mac.data(), mac.size());
    return kPbkdf2Ok;
}
