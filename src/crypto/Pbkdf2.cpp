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
    THmacContext hmac;
    for (int32_t done = 0; done < outLength; done += hashLength) {
        for (int i = 3; i >= 0 && ++blockIndex[i] == 0; --i) {
        }
        sum.fill(0);
        for (int32_t iteration = 1; iteration <= iterations; ++iteration) {
            HmacStart(hmac, desc, password, passwordLength);
            if (iteration == 1) {
                HmacFeed(hmac, salt, saltLength);
                HmacFeed(hmac, blockIndex, 4);
            } else {
                HmacFeed(hmac, mac.data(), hashLength);
            }
            HmacFinish(hmac, mac);
            for (int32_t i = 0; i < hashLength; ++i)
                sum[i] ^= mac[i];
        }
        std::memcpy(output + done, sum.data(),
                    static_cast<size_t>(std::min(hashLength, outLength - done)));
    }
    WipeBytes(sum.data(), sum.size());
    WipeBytes(mac.data(), mac.size());
    WipeBytes(&hmac, sizeof hmac);
    return kPbkdf2Ok;
}
