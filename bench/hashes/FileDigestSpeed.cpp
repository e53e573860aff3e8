// SHA-512 and SHA-256 of a large file in the page cache by the checksum column's own road
// (tools::DigestFile, 1 MiB reads), against `openssl dgst` on the same file. Both run as child
// processes of this one, taking turns; each is timed whole, by the processor time the system
// counts for it (which other programs on a busy machine do not tilt) and by the clock.
//
// On a processor with AVX-512 the SHA-512 row is repeated with our kernel for processors
// without it (TESSARO_CPU_LIMIT=avx2) and openssl held to the same (OPENSSL_ia32cap).
#include "FileDigestSpeed.h"

#include "../support/BenchProcess.h"
#include "crypto/CpuFeatures.h"
#include "tools/ListChecksums.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A file of the given size with no name: the children read it through this process's
// descriptor, so nothing is left behind however the run ends.
class ScratchFile {
public:
    explicit ScratchFile(size_t mebibytes) {
        char name[] = "/tmp/bench-file-digests-XXXXXX";
        fd_ = ::mkstemp(name);
        if (fd_ < 0) return;
        ::unlink(name);
        std::vector<uint8_t> block(1 << 20);
        std::mt19937_64 gen(7);
        for (size_t i = 0; i < mebibytes; ++i) {
            for (auto& b : block)
                b = static_cast<uint8_t>(gen());
            if (::write(fd_, block.data(), block.size()) != ssize_t(block.size())) return;
        }
        path_ = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
        bytes_ = double(mebibytes) * double(block.size());
    }
    ~ScratchFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    double Bytes() const { return bytes_; }

private:
    int fd_ = -1;
    std::string path_;
    double bytes_ = 0;
};

// The first run of hex digits of length 2 * digestBytes in the output, lower case.
std::string HexIn(const std::string& output, size_t digestBytes) {
    std::string run;
    for (char c : output + " ") {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            run += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            if (run.size() == 2 * digestBytes) return run;
            run.clear();
        }
    }
    return {};
}

struct Side {
    std::vector<std::string> command;
    const char* variable = nullptr; // set for this side's runs only
    const char* value = nullptr;
};

struct Run {
    bench_support::Measured measured;
    std::string digest;
};

Run RunSide(const Side& side, size_t digestBytes) {
    if (side.variable) ::setenv(side.variable, side.value, 1);
    std::string output;
    Run run;
    run.measured = bench_support::RunMeasured(
        side.command, [&](std::string_view bytes) { output.append(bytes); });
    if (side.variable) ::unsetenv(side.variable);
    run.digest = run.measured.status == 0 ? HexIn(output, digestBytes) : std::string();
    return run;
}

struct Row {
    std::string name;
    int algorithm; // the checksum column's number
    size_t digestBytes;
    const char* opensslDigest;
    bool withoutAvx512;
    std::string target;
};

} // namespace

int FileDigestChild(int algorithm, const std::string& path) {
    std::vector<uint8_t> buffer;
    tools::ColumnDigest digest;
    if (tools::DigestFile(path, algorithm, buffer, nullptr, digest) != tools::ReadOutcome::Done)
        return 1;
    std::printf("%s\n", digest.text.c_str());
    return 0;
}

int FileDigestRun(const std::string& self, size_t mebibytes) {
    const ScratchFile file(mebibytes);
    if (file.Path().empty()) {
        std::printf("cannot write the scratch file\n");
        return 1;
    }
    const bool avx512 = GetCpuFeatures().avx512vl;
    std::vector<Row> rows = {
        {std::string("SHA-512, ") + (avx512 ? "AVX-512" : "AVX2") + " kernel", 15, 64, "-sha512",
         false, ">= 0.90"},
    };
    if (avx512) rows.push_back({"SHA-512, AVX2 kernel", 15, 64, "-sha512", true, ">= 0.90"});
    rows.push_back({"SHA-256", 12, 32, "-sha256", false, "at par"});

    // Both sides read from the page cache.
    RunSide({{"openssl", "dgst", "-sha512", file.Path()}}, 64);
    std::printf("\n%.0f MiB file, %d pairs each; speed ratio = openssl's time / ours (above 1: "
                "ours faster)\n",
                file.Bytes() / 1048576.0, 5);
    std::printf("%-22s %9s %9s %11s %11s %9s %9s %s\n", "digest", "ours cpu", "ours wall",
                "openssl cpu", "openssl wall", "cpu ratio", "wall ratio", "target");
    bool allEqual = true;
    for (const Row& row : rows) {
        Side ours{{self, "digest", std::to_string(row.algorithm), file.Path()}};
        Side reference{{"openssl", "dgst", row.opensslDigest, file.Path()}};
        if (row.withoutAvx512) {
            ours.variable = "TESSARO_CPU_LIMIT";
            ours.value = "avx2";
            reference.variable = "OPENSSL_ia32cap";
            reference.value = kOpensslWithoutAvx512;
        }
        std::vector<double> oursCpu, oursWall, refCpu, refWall, cpuRatios, wallRatios;
        bool equal = true;
        for (int pair = 0; pair < 5; ++pair) {
            const Run a = RunSide(ours, row.digestBytes);
            const Run b = RunSide(reference, row.digestBytes);
            equal = equal && !a.digest.empty() && a.digest == b.digest;
            oursCpu.push_back(a.measured.cpuMs / 1000);
            oursWall.push_back(a.measured.ms / 1000);
            refCpu.push_back(b.measured.cpuMs / 1000);
            refWall.push_back(b.measured.ms / 1000);
            cpuRatios.push_back(b.measured.cpuMs / std::max(a.measured.cpuMs, 1e-3));
            wallRatios.push_back(b.measured.ms / std::max(a.measured.ms, 1e-3));
        }
        allEqual = allEqual && equal;
        std::printf("%-22s %8.3fs %8.3fs %10.3fs %10.3fs %9.3f %9.3f %s%s\n", row.name.c_str(),
                    Median(oursCpu), Median(oursWall), Median(refCpu), Median(refWall),
                    Median(cpuRatios), Median(wallRatios), row.target.c_str(),
                    equal ? "" : "   DIGESTS DIFFER");
        std::fflush(stdout);
    }
    return allEqual ? 0 : 1;
}
