// Prints the throughput of the ciphers and modes and the time of one password-list key derivation.
#include "crypto/Aes.h"
#include "crypto/Eax.h"
#include "crypto/EaxFile.h"
#include "crypto/Omac.h"
#include "crypto/RandomPool.h"
#include "crypto/Scrypt.h"
#include "crypto/Serpent.h"
#include "crypto/Twofish.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs the work once on the calling thread and returns wall-clock seconds, so short work has to be
// repeated inside the callable.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A megabyte is 1,000,000 bytes here: 64 MiB in 0.1 s prints as 671.1 MB/s.
void Report(const char* name, size_t bytes, double seconds) {
    std::printf("%-28s %8.1f MB/s\n", name, double(bytes) / seconds / 1e6);
}

} // namespace

int main() {
    // 67,108,864 bytes, which still fits the int32_t lengths the cipher calls take.
    const size_t size = 64u << 20;
    // One buffer is encrypted in place by one cipher after another, so each starts from the output
    // of the last. Filling it here also touches its memory before any timing.
    std::vector<uint8_t> data(size, 0x5a);
    const uint8_t key[32] = {1, 2, 3}, iv[16] = {4, 5, 6};

    TAesContext aes;
    // Key setup stays outside the timed call, here and for the other ciphers, so the rates cover
    // bulk data alone.
    AesCtrStart(key, 256, iv, aes);
    Report("AES-256 counter mode", size,
           Seconds([&] { AesCtrCrypt(data.data(), data.data(), int32_t(size), aes); }));

    TTwofishContext twofish;
    TwofishCtrStart(key, 256, iv, twofish);
    Report("Twofish-256 counter mode", size,
           Seconds([&] { TwofishCtrCrypt(data.data(), data.data(), int32_t(size), twofish); }));

    TSerpentContext serpent;
    SerpentCtrStart(key, 256, iv, serpent);
    // Serpent gets an eighth of the data; its rate stays comparable because Report is given this
    // size.
    const size_t serpentSize = 8u << 20;
    Report("Serpent-256 counter mode", serpentSize, Seconds([&] {
               SerpentCtrCrypt(data.data(), data.data(), int32_t(serpentSize), serpent);
           }));

    uint8_t derived[64];
    std::printf("%-28s %8.2f ms\n", "scrypt 2^15, r 8, p 1",
                Seconds([&] {
                    // With N = 32,768 and r = 8, scrypt works over 128 * 8 * 32,768 bytes, that is
                    // 32 MiB, so memory speed counts too.
                    DeriveKeyScrypt("password", 8, key, 32, 1u << 15, 8, 1, derived, 64);
                }) * 1000);

    TAesContext omac;
    OmacStart(key, 256, omac);
    uint8_t tag[16];
    Report("AES-256 CMAC", size, Seconds([&] {
               OmacFeed(data.data(), int32_t(size), omac);
               OmacFinish(tag, omac);
           }));

    TEaxContext eax;
    EaxStart(key, 256, iv, 16, eax);
    // EAX encrypts and authenticates, so its rate is best read beside the counter mode and CMAC
    // lines. The tag is part of the time.
    Report("AES-256 EAX", size, Seconds([&] {
               EaxEncryptPart(data.data(), data.data(), int32_t(size), eax);
               EaxTag(tag, eax);
           }));

    TEaxFileHeader header{};
    const int runs = 20;
    const double derive = Seconds([&] {
        // Restarts the same context on each pass, which is fine as the EAX tag above is already
        // finished. The total is divided by runs, so 0.02 s for 20 passes prints as 1.00 ms.
        for (int i = 0; i < runs; ++i)
            EaxFileStart(eax, "master password", header);
    });
    std::printf("%-28s %8.2f ms\n", "password-list key (1000 it.)", derive / runs * 1000);

    TRandomBlock block;
    const double random = Seconds([&] {
        for (int i = 0; i < runs; ++i)
            MakeRandomBlock(block);
    });
    std::printf("%-28s %8.3f ms\n", "random block", random / runs * 1000);
    return 0;
}
