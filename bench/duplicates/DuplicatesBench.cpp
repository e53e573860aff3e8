// Duplicate finding and listing checksums on a tree of about 50,000 files and 2 GB, side by side
// with the usual programs: jdupes and fdupes against the full duplicate mode, sha256sum and b2sum
// (through xargs) against the listing checksums with SHA-256 and BLAKE2b. The tree is made once
// and kept (in $TESSARO_BENCH_CACHE, else ~/.cache/tessaro-bench); every figure is taken with a
// warm cache, three paired runs, and printed with its ratio to the fastest peer (below 1.0: ours
// is faster). jdupes and fdupes come from scripts/install-deps.sh --bench.
//
// Tree: 100 folders; unique files of 1 KiB to 1 MiB; groups of 2 to 4 copies; pairs of equal
// size that differ only in their last block; pairs that share their first 64 KiB.

#include "tools/ListFileTools.h"
#include "util/FolderScan.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFolders = 100;
constexpr int kUniqueFiles = 40000;
constexpr int kGroups = 2500; // 2 to 4 copies each
constexpr int kLastBlockPairs = 600;
constexpr int kPrefixPairs = 600;

struct Random {
    uint64_t state;
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

std::string Content(Random& random, size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t v = random.Next();
        std::memcpy(&data[i], &v, 8);
    }
    for (size_t i = size & ~size_t(7); i < size; ++i)
        data[i] = char(random.Next());
    return data;
}

// Mostly small files, some larger: about 40 KB on average.
size_t FileSize(Random& random) {
    const uint64_t r = random.Next() % 100;
    if (r < 80) return 1024 + random.Next() % (24 * 1024);
    if (r < 97) return 32 * 1024 + random.Next() % (128 * 1024);
    return 256 * 1024 + random.Next() % (256 * 1024);
}

void Write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

std::string CacheFolder() {
    if (const char* own = std::getenv("TESSARO_BENCH_CACHE")) return std::string(own) + "/";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.cache/tessaro-bench/";
}

// Makes the tree unless a complete one is there; returns its folder.
std::string EnsureTree() {
    const std::string root = CacheFolder() + "duplicates-tree/";
    // The stamp names the shape below; a tree of another shape is made again.
    const std::string stamp = "2";
    std::ifstream complete(root + ".complete");
    std::string made;
    if (std::getline(complete, made) && made == stamp) return root;
    std::printf("making the tree in %s (once)...\n", root.c_str());
    std::fflush(stdout);
    fs::remove_all(root);
    for (int f = 0; f < kFolders; ++f)
        fs::create_directories(root + "d" + std::to_string(f));
    Random random{0x9E3779B97F4A7C15ull};
    int counter = 0;
    auto nextPath = [&] {
        const int n = counter++;
        return root + "d" + std::to_string(n % kFolders) + "/f" + std::to_string(n) + ".bin";
    };
    for (int i = 0; i < kUniqueFiles; ++i)
        Write(nextPath(), Content(random, FileSize(random)));
    for (int g = 0; g < kGroups; ++g) {
        const std::string data = Content(random, FileSize(random));
        const int copies = 2 + int(random.Next() % 3);
        for (int c = 0; c < copies; ++c)
            Write(nextPath(), data);
    }
    for (int p = 0; p < kLastBlockPairs; ++p) {
        std::string data = Content(random, FileSize(random) + 70000);
        Write(nextPath(), data);
        data.back() ^= 0x5A;
        Write(nextPath(), data);
    }
    for (int p = 0; p < kPrefixPairs; ++p) {
        const size_t size = 65536 + 1 + random.Next() % (256 * 1024);
        std::string data = Content(random, size);
        Write(nextPath(), data);
        const std::string tail = Content(random, size - 65536);
        std::memcpy(&data[65536], tail.data(), tail.size());
        Write(nextPath(), data);
    }
    Write(root + ".complete", stamp + "\n");
    return root;
}

std::vector<tools::FileItem> ListTree(const std::string& root) {
    FolderScanSettings settings{0};
    FoundLists lists;
    int64_t count = 0, folders = 0;
    ScanFolderList(settings, root, "*", kAttrAll, true, false, count, folders, lists);
    std::vector<tools::FileItem> items;
    items.reserve(lists.Names.size());
    for (size_t i = 0; i < lists.Names.size(); ++i)
        if (!lists.Names[i].empty() && lists.Names[i].back() != '/')
            items.push_back({lists.Names[i], lists.Sizes[i]});
    return items;
}

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Shell(const std::string& command) {
    return Seconds([&] {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", command.c_str());
    });
}

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void Line(const char* what, double ours, double peer, const char* peerName) {
    std::printf("  %-22s ours %7.2f s   %-9s %7.2f s   ratio %.2f\n", what, ours, peerName, peer,
                ours / peer);
}

} // namespace

int main() {
    const std::string root = EnsureTree();
    std::vector<tools::FileItem> items = ListTree(root);
    uint64_t bytes = 0;
    for (const tools::FileItem& item : items)
        bytes += item.size;
    std::printf("tree: %zu files, %.2f GB in %s\n", items.size(), double(bytes) / 1e9,
                root.c_str());
    // Every figure with a warm cache.
    Shell("find '" + root + "' -type f -print0 | xargs -0 cat > /dev/null");

    const bool jdupes = Installed("jdupes"), fdupes = Installed("fdupes");
    if (!jdupes && !fdupes) std::printf("jdupes and fdupes missing: install-deps.sh --bench\n");
    double worstDup = 0, worstSha = 0, worstB2 = 0;
    const std::string jdupesList = CacheFolder() + "jdupes-list.txt";
    for (int run = 1; run <= 3; ++run) {
        std::printf("run %d\n", run);
        size_t found = 0;
        double listingTime = 0;
        const double ours = Seconds([&] {
            std::vector<tools::FileItem> listed;
            listingTime = Seconds([&] { listed = ListTree(root); });
            const tools::DuplicateResult result = tools::FindFullDuplicates(listed, 4, 0, {});
            found = tools::MarkDuplicateGroups(result.group).count;
        });
        std::printf("  ours: listing %.2f s, finding %.2f s\n", listingTime, ours - listingTime);
        double fastest = 1e9;
        const char* fastestName = "none";
        if (jdupes) {
            const double t = Shell("jdupes -r -q '" + root + "' > " + jdupesList);
            std::printf("  jdupes -r -q           %7.2f s\n", t);
            if (t < fastest) fastest = t, fastestName = "jdupes";
        }
        if (fdupes) {
            const double t = Shell("fdupes -r -q '" + root + "' > /dev/null");
            std::printf("  fdupes -r -q           %7.2f s\n", t);
            if (t < fastest) fastest = t, fastestName = "fdupes";
        }
        std::printf("  ours found %zu files with a twin", found);
        if (jdupes) {
            // jdupes prints one name a line, a blank line after each set.
            std::ifstream list(jdupesList);
            size_t named = 0;
            for (std::string line; std::getline(list, line);)
                named += line.empty() ? 0 : 1;
            std::printf(", jdupes %zu%s", named, named == found ? "" : "  MISMATCH");
        }
        std::printf("\n");
        if (fastest < 1e9) {
            // The browser has the listing already; the ratio with our own scan of the tree
            // (which also reads the attributes and dates the list shows) comes second.
            Line("duplicates, full mode", ours - listingTime, fastest, fastestName);
            std::printf("  %-22s ratio %.2f\n", "  with the listing", ours / fastest);
            worstDup = std::max(worstDup, (ours - listingTime) / fastest);
        }

        auto listing = [&](int algorithm) {
            return Seconds([&] {
                tools::HashListFiles(items, algorithm, 0,
                                     [](size_t, tools::ReadOutcome, const tools::ColumnDigest&) {},
                                     {});
            });
        };
        const double sha =
            Shell("find '" + root + "' -type f -print0 | xargs -0 sha256sum > /dev/null");
        const double ourSha = listing(12);
        Line("checksums SHA-256", ourSha, sha, "sha256sum");
        const double b2 = Shell("find '" + root + "' -type f -print0 | xargs -0 b2sum > /dev/null");
        const double ourB2 = listing(14);
        Line("checksums BLAKE2b", ourB2, b2, "b2sum");
        worstSha = std::max(worstSha, ourSha / sha);
        worstB2 = std::max(worstB2, ourB2 / b2);
    }
    std::printf("duplicates worst ratio %.2f, sha256 worst ratio %.2f, b2 worst ratio %.2f\n",
                worstDup, worstSha, worstB2);
    return 0;
}
