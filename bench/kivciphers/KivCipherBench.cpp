// Prints the counter-mode speed of Serpent-256 and AES-256 on one core, for every key-stream
// kernel this processor runs, then the time of `kiv KIV` (Serpent) and `kiv UNKIV` beside
// `7zz a -mx0 -p` and `7zz x -p` on the same 258 MB of files (under TMPDIR): five interleaved
// pairs, medians, the ratio of the two in wall time and in processor time, and the load.
#include "../support/BenchText.h"
#include "crypto/CipherKernels.h"
#include "crypto/CpuFeatures.h"
#include "platform/ChildProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_support::Median;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// MB/s of processor time over at least 0.5 s, crypting a 1 MiB buffer in place again and again
// (the engine's buffer size), so that other programs on the machine do not tilt the figure.
double Speed(const std::function<void(uint8_t*, int32_t)>& crypt) {
    std::vector<uint8_t> data(1u << 20, 0x5a);
    size_t bytes = 0;
    const double start = ThreadSeconds();
    double seconds = 0;
    do {
        crypt(data.data(), int32_t(data.size()));
        bytes += data.size();
        seconds = ThreadSeconds() - start;
    } while (seconds < 0.5);
    return double(bytes) / seconds / 1e6;
}

// MB/s of one key-stream kernel writing 64-block runs, as the counter mode asks for them.
template <typename Context, typename Kernel> double KernelSpeed(const Context& c, Kernel kernel) {
    std::vector<uint8_t> stream(64 * 16);
    uint8_t counter[16] = {9, 8, 7};
    return Speed([&](uint8_t*, int32_t size) {
        for (int32_t done = 0; done < size; done += 64 * 16) {
            kernel(c, counter, stream.data(), 64);
            counter[15] += 64;
        }
    });
}

void CipherSpeeds() {
    using namespace crypto_detail;
    const CpuFeatures& cpu = GetCpuFeatures();
    const uint8_t key[32] = {1, 2, 3}, iv[16] = {4, 5, 6};
    std::printf("counter mode, one core (MB/s of processor time)\n");

    TSerpentContext serpent;
    SerpentCtrStart(key, 256, iv, serpent);
    std::printf("  %-34s %8.1f MB/s  (target 300)\n", "Serpent-256 CTR, chosen kernel",
                Speed([&](uint8_t* d, int32_t n) { SerpentCtrCrypt(d, d, n, serpent); }));
    const struct {
        const char* name;
        bool available;
        TSerpentCounterBlocks kernel;
    } serpentKernels[] = {
        {"Serpent key stream, portable", true, SerpentCounterBlocksPortable},
        {"Serpent key stream, SSE2 x8", true, SerpentCounterBlocksSse2},
        {"Serpent key stream, AVX2 x16", cpu.avx2, SerpentCounterBlocksAvx2},
        {"Serpent key stream, AVX-512 x16", cpu.avx512vl, SerpentCounterBlocksAvx512},
    };
    for (const auto& k : serpentKernels)
        if (k.available)
            std::printf("  %-34s %8.1f MB/s\n", k.name, KernelSpeed(serpent, k.kernel));

    TAesContext aes;
    AesCtrStart(key, 256, iv, aes);
    std::printf("  %-34s %8.1f MB/s  (target 2000 with AES-NI)\n", "AES-256 CTR, chosen kernel",
                Speed([&](uint8_t* d, int32_t n) { AesCtrCrypt(d, d, n, aes); }));
    std::printf("  %-34s %8.1f MB/s\n", "AES key stream, portable",
                KernelSpeed(aes, AesCounterBlocksPortable));
    if (cpu.aesni && cpu.ssse3)
        std::printf("  %-34s %8.1f MB/s\n", "AES key stream, AES-NI x8",
                    KernelSpeed(aes, AesCounterBlocksAesNi));
}

// 258 MB of files: a few large ones of random bytes and many of text, as a folder to archive.
void MakeData(const std::string& folder) {
    fs::create_directories(folder + "/text");
    std::mt19937 random(85);
    std::vector<char> bytes(32u << 20);
    for (int i = 0; i < 6; ++i) {
        for (char& b : bytes)
            b = char(random());
        std::ofstream(folder + "/big" + std::to_string(i) + ".bin", std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    for (int i = 0; i < 1000; ++i)
        std::ofstream(folder + "/text/f" + std::to_string(i) + ".txt", std::ios::binary)
            << bench_support::Filler(random, 66 * 1024);
}

// Processor seconds (user and system) of the children that have ended so far.
double ChildrenSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The wall time of one run; processor adds its processor time.
double Run(const std::vector<std::string>& words, const std::string& input,
           const std::string& folder, std::vector<double>& processor) {
    const double before = ChildrenSeconds();
    const auto start = std::chrono::steady_clock::now();
    const platform::ProcessOutcome run = platform::RunAndCapture(words, input, folder);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processor.push_back(ChildrenSeconds() - before);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", words[0].c_str(), run.exitCode,
                     run.output.c_str());
        std::exit(1);
    }
    return seconds;
}

// Five interleaved pairs: the wall-time medians and ratio (the target), and the processor-time
// ratio, which a loaded machine tilts less.
void Pairs(const char* name, const std::function<double()>& ours,
           const std::function<double()>& peer, const char* peerName,
           std::vector<double>& processor) {
    std::vector<double> a, b, ratios, cpuRatios;
    for (int i = 0; i < 5; ++i) {
        a.push_back(ours());
        b.push_back(peer());
        ratios.push_back(a.back() / b.back());
        const double peerCpu = processor.back();
        processor.pop_back();
        cpuRatios.push_back(processor.back() / peerCpu);
        processor.pop_back();
    }
    std::printf("  %-12s %7.3f s   %-22s %7.3f s   ratio %.2fx (median of pairs %.2fx, target "
                "2.00x; processor time %.2fx)\n",
                name, Median(a), peerName, Median(b), Median(a) / Median(b), Median(ratios),
                Median(cpuRatios));
}

void ArchiveTimes() {
    // TMPDIR picks the disk: the data and the archives take about a gigabyte.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivciphers-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    const std::string root = pattern;
    const std::string kiv = std::string(TESSARO_BUILD_DIR) + "/kiv";
    MakeData(root + "/data");
    std::printf(
        "\nwhole runs on 258 MB (wall time, five interleaved pairs, medians)\nload before: ");
    std::fflush(stdout);
    if (std::system("uptime") != 0) std::printf("\n");
    const std::string password = "bench password\n";
    std::vector<double> processor;
    Pairs(
        "kiv KIV",
        [&] {
            fs::remove(root + "/k.kiv");
            return Run({kiv, "KIV", root + "/k", "0", "KCOMPRESS0", "CRC32", "CRC32", "SP256",
                        "BATCH", "-", "NOKEYFILE", "FROMCL", "data"},
                       password, root, processor);
        },
        [&] {
            fs::remove(root + "/s.7z");
            return Run({"7zz", "a", "-bd", "-mx0", "-p", root + "/s.7z", "data"},
                       password + password, root, processor);
        },
        "7zz a -mx0 -p", processor);
    Pairs(
        "kiv UNKIV",
        [&] {
            fs::remove_all(root + "/outk");
            return Run({kiv, "UNKIV", root + "/k.kiv", root + "/outk", "EXTRACT2DIR", "BATCH", "-",
                        "NOKEYFILE"},
                       password, root, processor);
        },
        [&] {
            fs::remove_all(root + "/out7");
            return Run(
                {"7zz", "x", "-bd", "-pbench password", "-o" + root + "/out7", root + "/s.7z"}, "",
                root, processor);
        },
        "7zz x -p", processor);
    const platform::ProcessOutcome same =
        platform::RunAndCapture({"diff", "-r", root + "/outk/data", root + "/out7/data"});
    std::printf("  outputs %s\n", same.exitCode == 0 ? "identical (diff -r)" : "DIFFER");
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv) {
    CipherSpeeds();
    if (argc > 1 && std::string(argv[1]) == "--ciphers") return 0;
    ArchiveTimes();
    std::printf("\nload after: ");
    std::fflush(stdout);
    return std::system("uptime") == 0 ? 0 : 1;
}
