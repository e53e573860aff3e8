// Listing a 7z archive of 1,000,000 empty files in 1,000 folders: the time of `7zz l -slt` alone,
// the time of the same listing read into the listing model while the tool writes it (parse,
// sort and all), and the model's memory per entry beyond the bytes of the names.
//
// The archive is made once and kept in a cache folder (the first argument, else
// /tmp/tessaro-bench-listing); making it takes a few minutes.
//
// Other figures: "--runner" (the listing runner, see RunnerBench.cpp) and "--deep" (one item
// under 60,000 nested folders), "--open" and "--open-bench" (opening a path as the browser does,
// see OpenBench.cpp), "--sink" (the opening's reading side alone over a saved listing, see
// SinkBench.cpp).

#include "RunnerBench.h"
#include "listing/FolderIndex.h"
#include "listing/SevenZipListParsers.h"
#include "listing/ToolOutputStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 1000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Numbered(const char* prefix, int number, const char* suffix = "") {
    char text[64];
    std::snprintf(text, sizeof text, "%s%04d%s", prefix, number, suffix);
    return text;
}

// The archive of the benchmark, made when the cache does not hold it yet.
bool EnsureArchive(const fs::path& cache, fs::path& archive) {
    archive = cache / "million.7z";
    if (fs::exists(archive)) return true;
    fs::create_directories(cache);
    fs::path tree = cache / "tree";
    fs::remove_all(tree);
    std::printf("making %d empty files in %d folders under %s ...\n", kFolders * kFilesPerFolder,
                kFolders, tree.c_str());
    std::fflush(stdout);
    auto start = Clock::now();
    for (int folder = 0; folder < kFolders; ++folder) {
        fs::path dir = tree / Numbered("d", folder);
        fs::create_directories(dir);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            int fd = ::open((dir / Numbered("f", file, ".txt")).c_str(),
                            O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            ::close(fd);
        }
    }
    std::printf("  files made in %.1f s; archiving with 7zz ...\n", SecondsSince(start));
    std::fflush(stdout);
    start = Clock::now();
    fs::path partial = cache / "million.partial.7z";
    fs::remove(partial);
    listing::StreamedRun run = listing::StreamToolOutput(
        {"7zz", "a", "-bd", "-mx1", partial.string(), "d*"}, [](std::string_view) {},
        tree.string());
    if (run.exitCode != 0) {
        std::printf("7zz a failed (%d): %s\n", run.exitCode, run.errorTail.c_str());
        return false;
    }
    fs::rename(partial, archive);
    std::printf("  archive made in %.1f s\n", SecondsSince(start));
    fs::remove_all(tree);
    return true;
}

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Figures {
    double seconds = 0;
    size_t outputBytes = 0;
};

Figures ToolAlone(const std::string& archive) {
    Figures figures;
    auto start = Clock::now();
    listing::StreamToolOutput({"7zz", "l", "-slt", archive},
                              [&](std::string_view bytes) { figures.outputBytes += bytes.size(); });
    figures.seconds = SecondsSince(start);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--runner") return RunnerBenchMain(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--deep") return DeepPathBenchMain(argc, argv);
    if (argc > 1 && (std::string(argv[1]) == "--open" || std::string(argv[1]) == "--open-bench"))
        return OpenBenchMain(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--sink") return SinkBenchMain(argc, argv);
    fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/tessaro-bench-listing");
    fs::path archive;
    if (!EnsureArchive(cache, archive)) return 1;
    const int runs = 7;

    std::vector<double> alone, parsed, finishing, ratios;
    size_t outputBytes = 0;
    size_t entries = 0, nameBytes = 0, modelBytes = 0, heapBytes = 0;
    std::string summary;
    for (int run = 0; run < runs; ++run) {
        Figures tool = ToolAlone(archive.string());
        alone.push_back(tool.seconds);
        outputBytes = tool.outputBytes;

        size_t heapBefore = HeapInUse();
        {
            listing::ListingTables tables;
            listing::ListingState state;
            listing::ListingOptions options;
            auto start = Clock::now();
            listing::SevenZipTechListParser parser(tables, state, options,
                                                   listing::ListingMode::Flat);
            listing::StreamToolOutput({"7zz", "l", "-slt", archive.string()},
                                      [&](std::string_view bytes) { parser.Feed(bytes); });
            auto finishStart = Clock::now();
            parser.Finish();
            finishing.push_back(SecondsSince(finishStart));
            parsed.push_back(SecondsSince(start));
            ratios.push_back(parsed.back() / alone.back());
            heapBytes = HeapInUse() - heapBefore;

            const listing::ListingGrid& list = tables.StringGridList;
            entries = list.RowCount() - 1;
            nameBytes = 0;
            for (size_t row = 1; row < list.RowCount(); ++row)
                nameBytes += list.Path(row).size();
            modelBytes = list.MemoryBytes();
            summary = state.summaryText;
        }
    }
    // The pre-scan of the same archive: reduced rows of the plain listing and the folder index.
    double preScan = 0;
    {
        listing::ListingTables tables;
        listing::ListingState state;
        listing::ListingOptions options;
        options.speedOptimization = 0; // no search limits
        auto start = Clock::now();
        listing::SevenZipListParser parser(tables, state, options, listing::ListingMode::Silent);
        listing::StreamToolOutput({"7zz", "l", archive.string()},
                                  [&](std::string_view bytes) { parser.Feed(bytes); });
        parser.Finish();
        preScan = SecondsSince(start);
        std::printf(
            "pre-scan (7zz l, folder index, speed setting 0): %.2f s, %zu folders indexed\n",
            preScan, tables.StringGridAddressAllFolders.RowCount() - 1);
    }

    std::sort(alone.begin(), alone.end());
    std::sort(parsed.begin(), parsed.end());
    std::sort(finishing.begin(), finishing.end());
    std::sort(ratios.begin(), ratios.end());
    double aloneMedian = alone[runs / 2], parsedMedian = parsed[runs / 2];

    std::printf("archive: %s, %zu entries, listing output %.1f MB\n", archive.c_str(), entries,
                outputBytes / 1e6);
    std::printf("summary: %s\n", summary.c_str());
    std::printf("%-44s %10s %10s\n", "", "median s", "best s");
    std::printf("%-44s %10.2f %10.2f\n", "7zz l -slt alone (output read and dropped)", aloneMedian,
                alone.front());
    std::printf("%-44s %10.2f %10.2f\n", "7zz l -slt piped into the parser, sorted", parsedMedian,
                parsed.front());
    std::printf("%-44s %10.2f %10.2f\n", "  of which after the tool ended (index, sort)",
                finishing[runs / 2], finishing.front());
    // 7zz alone varies by a tenth or more from run to run on a busy machine: the best runs
    // show the cost of the parser most clearly.
    std::printf("ratio: best runs %.3fx, medians %.3fx, median of %d paired runs %.3fx   target: "
                "at most 1.10x\n",
                parsed.front() / alone.front(), parsedMedian / aloneMedian, runs, ratios[runs / 2]);
    std::printf("model memory: %.1f MB (%zu bytes of names)\n", modelBytes / 1e6, nameBytes);
    std::printf("model memory per entry beyond the names: %.1f bytes (heap growth: %.1f)   "
                "target: at most 200\n",
                double(modelBytes - nameBytes) / double(entries),
                double(heapBytes - nameBytes) / double(entries));
    return 0;
}
