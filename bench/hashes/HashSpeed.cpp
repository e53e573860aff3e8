// Prints the speed of every checksum and hash of the library on one core, fed in the 32,767-byte
// blocks of the file readers, beside the speed of a reference implementation on the same machine
// (openssl speed, zlib through Python, b2sum on a file) and the ratio of the two; then SHA-512
// and SHA-256 of a 1 GiB file against `openssl dgst` (FileDigestSpeed.cpp).
//   bench_hashes              both tables
//   bench_hashes files [MiB]  the file table alone, on a file of that size (default 1024)
//   bench_hashes only PREFIX  the rows of the first table whose name begins with PREFIX
// TESSARO_CPU_LIMIT=avx2 holds the whole run to the kernels of processors without AVX-512.
#include "FileDigestSpeed.h"
#include "crypto/Blake2.h"
#include "crypto/BlockHashEngine.h"
#include "crypto/Checksums.h"
#include "crypto/CpuFeatures.h"
#include "crypto/Ed2k.h"
#include "crypto/HashKernels.h"
#include "crypto/Keccak.h"
#include "crypto/Md4.h"
#include "crypto/Md5.h"
#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"
#include "crypto/Sha512.h"
#include "crypto/Whirlpool.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBlock = 32767;
// Like openssl speed, which hashes one 16 KiB buffer again and again, ours hashes a buffer that
// stays in the processor's cache, in the blocks of the file readers.
constexpr size_t kBufferSize = 256u << 10;

using Pass = std::function<void(const uint8_t*, size_t)>;

// Feeds the buffer in 32,767-byte blocks through a 16-bit or 32-bit feed.
template <typename Feed> void InBlocks(const uint8_t* data, size_t size, Feed feed) {
    for (size_t at = 0; at < size; at += kBlock)
        feed(data + at, std::min(kBlock, size - at));
}

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Speed in MB/s of one timed round of at least 0.4 s of processor time. openssl speed divides by
// the processor time it used too, so other programs running on the machine tilt neither side.
double OwnSpeed(const Pass& pass, const std::vector<uint8_t>& data) {
    size_t bytes = 0;
    const double start = ThreadSeconds();
    double seconds = 0;
    do {
        pass(data.data(), data.size());
        bytes += data.size();
        seconds = ThreadSeconds() - start;
    } while (seconds < 0.4);
    return double(bytes) / seconds / 1e6;
}

// "openssl speed -evp name" on 16 KiB buffers; 0 when the algorithm is not offered.
double OpensslSpeed(const std::string& name, bool legacy) {
    std::vector<std::string> args = {"openssl", "speed"};
    if (legacy) args.insert(args.end(), {"-provider", "legacy", "-provider", "default"});
    args.insert(args.end(), {"-evp", name, "-bytes", "16384", "-seconds", "1"});
    platform::ProcessOutcome run = platform::RunAndCapture(args);
    if (run.exitCode != 0) return 0;
    // The last line is "<name> <thousands of bytes per second>k".
    size_t end = run.output.find_last_not_of("\n ");
    if (end == std::string::npos || run.output[end] != 'k') return 0;
    size_t begin = run.output.find_last_of(' ', end);
    return std::atof(run.output.substr(begin + 1, end - begin - 1).c_str()) / 1000.0;
}

// zlib's crc32 or adler32 through Python, on 8 MiB of random bytes.
double ZlibSpeed(const std::string& function) {
    const std::string script =
        "import os, time, zlib\n"
        "d = os.urandom(256 << 10); f = zlib." +
        function +
        "\nbest = 0\n"
        "for r in range(3):\n"
        "    n = 0; t = time.perf_counter()\n"
        "    while time.perf_counter() - t < 0.4:\n"
        "        f(d); n += 1\n"
        "    best = max(best, n * len(d) / (time.perf_counter() - t) / 1e6)\n"
        "print(best)\n";
    platform::ProcessOutcome run = platform::RunAndCapture({"python3", "-c", script});
    return run.exitCode == 0 ? std::atof(run.output.c_str()) : 0;
}

// b2sum over a 512 MiB file in the page cache. The file has no name from the start: b2sum reads
// it through this process's descriptor, so nothing is left behind however the run ends.
class B2sumReference {
public:
    explicit B2sumReference(const std::vector<uint8_t>& data) {
        char name[] = "/tmp/bench-hashes-XXXXXX";
        fd_ = ::mkstemp(name);
        if (fd_ < 0) return;
        ::unlink(name);
        for (int i = 0; i < kCopies; ++i)
            if (::write(fd_, data.data(), data.size()) != ssize_t(data.size())) return;
        path_ = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
        bytes_ = double(data.size()) * kCopies;
        platform::RunAndCapture({"b2sum", path_}); // warm the page cache
    }
    ~B2sumReference() {
        if (fd_ >= 0) ::close(fd_);
    }
    B2sumReference(const B2sumReference&) = delete;
    B2sumReference& operator=(const B2sumReference&) = delete;

    double Speed() const {
        if (path_.empty()) return 0;
        const auto start = std::chrono::steady_clock::now();
        platform::ProcessOutcome run = platform::RunAndCapture({"b2sum", path_});
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return run.exitCode == 0 ? bytes_ / seconds / 1e6 : 0;
    }

private:
    static constexpr int kCopies = int((512u << 20) / kBufferSize);
    int fd_ = -1;
    std::string path_;
    double bytes_ = 0;
};

std::string ProcessorName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

// SHA-512 through one kernel, whichever the library would choose: the feed and buffering of the
// library's own SHA-512 around it.
Pass Sha512KernelPass(crypto_detail::TCompressBlocks kernel) {
    return [kernel](const uint8_t* data, size_t size) {
        THashContext context;
        Sha512Start(context);
        InBlocks(data, size, [&](const uint8_t* p, size_t n) {
            crypto_detail::FeedBlockHash(context.block, p, int32_t(n), 128, true, kernel);
        });
    };
}

template <typename Start, typename Feed, typename Finish>
Pass BlockHashPass(Start start, Feed feed, Finish finish) {
    return [=](const uint8_t* data, size_t size) {
        THashContext context;
        THashDigest digest;
        start(context);
        InBlocks(data, size,
                 [&](const uint8_t* p, size_t n) { feed(context, p, static_cast<uint16_t>(n)); });
        finish(context, digest);
    };
}

struct Row {
    const char* name;
    Pass pass;
    std::function<double()> reference; // nullptr: no reference
    const char* referenceName;
    double target; // the ratio to reach, 0 for none
};

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "digest" && argc == 4) return FileDigestChild(std::atoi(argv[2]), argv[3]);
    // One core for ours and for the reference tools, which inherit the mask.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(1, &one);
    sched_setaffinity(0, sizeof one, &one);
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    if (mode == "files") {
        std::printf("Processor: %s (one core)\n", ProcessorName().c_str());
        return FileDigestRun(self, argc > 2 ? size_t(std::atol(argv[2])) : 1024);
    }
    const std::string only = mode == "only" && argc == 3 ? argv[2] : "";
    if (!mode.empty() && only.empty()) {
        std::printf("usage: bench_hashes [files [MiB] | only PREFIX]\n");
        return 2;
    }

    std::vector<uint8_t> data(kBufferSize);
    std::mt19937_64 gen(42);
    for (auto& b : data)
        b = static_cast<uint8_t>(gen());

    const B2sumReference b2sum(data);
    auto openssl = [](const char* name, bool legacy = false) {
        return [=] { return OpensslSpeed(name, legacy); };
    };
    std::vector<Row> rows = {
        {"MD4", BlockHashPass(Md4Start, Md4Feed, Md4FinishDigest), openssl("md4", true),
         "openssl md4", 1.0},
        {"MD5", BlockHashPass(Md5Start, Md5Feed, Md5FinishDigest), openssl("md5"), "openssl md5",
         0.9},
        {"RIPEMD-160", BlockHashPass(Ripemd160Start, Ripemd160Feed, Ripemd160FinishDigest),
         openssl("ripemd160"), "openssl ripemd160", 0},
        {"SHA-1", BlockHashPass(Sha1Start, Sha1Feed, Sha1FinishDigest), openssl("sha1"),
         "openssl sha1", 0.9},
        {"SHA-256", BlockHashPass(Sha256Start, Sha256Feed, Sha256FinishDigest), openssl("sha256"),
         "openssl sha256", 0.9},
        {"SHA-512", BlockHashPass(Sha512Start, Sha512Feed, Sha512FinishDigest), openssl("sha512"),
         "openssl sha512", 0.9},
        {"SHA-512 (AVX2)", nullptr, nullptr, "openssl sha512 no AVX512", 0.9},
        {"SHA-512 (AVX-512)", nullptr, nullptr, "openssl sha512", 0.9},
        {"Whirlpool", BlockHashPass(WhirlpoolStart, WhirlpoolFeed, WhirlpoolFinishDigest),
         openssl("whirlpool", true), "openssl whirlpool", 0},
        {"SHA3-256", BlockHashPass(Sha3_256Start, Sha3_256Feed, Sha3_256FinishDigest),
         openssl("sha3-256"), "openssl sha3-256", 1.0},
        {"SHA3-512", BlockHashPass(Sha3_512Start, Sha3_512Feed, Sha3_512FinishDigest),
         openssl("sha3-512"), "openssl sha3-512", 0},
        {"BLAKE2s-256",
         [](const uint8_t* d, size_t n) {
             THashContext c;
             TBlake2sDigest digest;
             Blake2sStart(c, nullptr, 0, 32);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Blake2sFeed(c, p, int32_t(k)); });
             Blake2sFinish(c, digest);
         },
         openssl("blake2s256"), "openssl blake2s256", 0.9},
        {"BLAKE2b-512",
         [](const uint8_t* d, size_t n) {
             THashContext c;
             TBlake2bDigest digest;
             Blake2bStart(c, nullptr, 0, 64);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Blake2bFeed(c, p, int32_t(k)); });
             Blake2bFinish(c, digest);
         },
         openssl("blake2b512"), "openssl blake2b512", 0.9},
        {"BLAKE2b-512 (file)", nullptr, [&b2sum] { return b2sum.Speed(); }, "b2sum 512 MiB file",
         0},
        {"CRC-32",
         [](const uint8_t* d, size_t n) {
             uint32_t crc;
             Crc32Start(crc);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Crc32Feed(crc, p, uint16_t(k)); });
             Crc32Finish(crc);
         },
         [] { return ZlibSpeed("crc32"); }, "zlib crc32", 0},
        {"Adler-32",
         [](const uint8_t* d, size_t n) {
             uint32_t a;
             Adler32Start(a);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Adler32Feed(a, p, uint16_t(k)); });
         },
         [] { return ZlibSpeed("adler32"); }, "zlib adler32", 1.0},
        {"CRC-16",
         [](const uint8_t* d, size_t n) {
             uint16_t crc;
             Crc16Start(crc);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Crc16Feed(crc, p, uint16_t(k)); });
         },
         nullptr, "", 0},
        {"CRC-24",
         [](const uint8_t* d, size_t n) {
             uint32_t crc;
             Crc24Start(crc);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Crc24Feed(crc, p, uint16_t(k)); });
         },
         nullptr, "", 0},
        {"CRC-64",
         [](const uint8_t* d, size_t n) {
             uint64_t crc;
             Crc64Start(crc);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Crc64Feed(crc, p, uint16_t(k)); });
         },
         nullptr, "", 0},
        {"eDonkey",
         [](const uint8_t* d, size_t n) {
             TEd2kContext c;
             TEd2kResult r;
             Ed2kStart(c);
             InBlocks(d, n, [&](const uint8_t* p, size_t k) { Ed2kFeed(c, p, uint16_t(k)); });
             Ed2kFinish(c, r);
         },
         nullptr, "", 0},
    };

    // Each SHA-512 kernel this processor runs, the one for processors without AVX-512 against
    // openssl held to the same.
    const CpuFeatures& cpu = GetCpuFeatures();
    const bool avx2 = cpu.avx2 && cpu.bmi1 && cpu.bmi2, avx512 = avx2 && cpu.avx512vl;
    for (auto at = rows.begin(); at != rows.end();) {
        const std::string name = at->name;
        if (name.rfind(only, 0) != 0) {
            at = rows.erase(at);
            continue;
        }
        if (name == "SHA-512 (AVX2)" && avx2) {
            at->pass = Sha512KernelPass(crypto_detail::Sha512BlocksAvx2);
            at->reference = [] {
                const char* before = std::getenv("OPENSSL_ia32cap");
                const std::string kept = before ? before : "";
                ::setenv("OPENSSL_ia32cap", kOpensslWithoutAvx512, 1);
                const double speed = OpensslSpeed("sha512", false);
                if (before)
                    ::setenv("OPENSSL_ia32cap", kept.c_str(), 1);
                else
                    ::unsetenv("OPENSSL_ia32cap");
                return speed;
            };
        } else if (name == "SHA-512 (AVX-512)" && avx512) {
            at->pass = Sha512KernelPass(crypto_detail::Sha512BlocksAvx512);
            at->reference = openssl("sha512");
        } else if (name.rfind("SHA-512 (", 0) == 0) {
            at = rows.erase(at);
            continue;
        }
        ++at;
    }

    std::printf("Processor: %s (one core)\n", ProcessorName().c_str());
    std::printf("%-20s %10s   %-22s %10s %7s %s\n", "algorithm", "ours MB/s", "reference",
                "ref MB/s", "ratio", "target");
    // Ours and the reference take turns five times; the medians count, and the ratio is the
    // median of the five paired ratios, so that a busy moment of the machine decides nothing.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double blake2bOwn = 0;
    for (const Row& row : rows) {
        std::vector<double> owns, references, ratios;
        for (int round = 0; round < 5; ++round) {
            double own = row.pass ? OwnSpeed(row.pass, data) : blake2bOwn;
            double reference = row.reference ? row.reference() : 0;
            owns.push_back(own);
            references.push_back(reference);
            if (reference > 0) ratios.push_back(own / reference);
        }
        const double own = median(owns), reference = median(references);
        if (std::string(row.name) == "BLAKE2b-512") blake2bOwn = own;
        std::string ratio = ratios.empty() ? "-" : std::to_string(median(ratios)).substr(0, 5);
        std::string target = row.target > 0 ? ">= " + std::to_string(row.target).substr(0, 3) : "";
        if (std::string(row.name) == "CRC-32") target = ">= 2500 MB/s";
        std::printf("%-20s %10.1f   %-22s %10.1f %7s %s\n", row.name, own, row.referenceName,
                    reference, ratio.c_str(), target.c_str());
        std::fflush(stdout);
    }
    return only.empty() ? FileDigestRun(self, 1024) : 0;
}
