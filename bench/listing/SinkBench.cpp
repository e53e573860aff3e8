// The reading side of an opening alone: a saved technical listing (`7z l -slt` output) fed in
// 64 KiB pieces, as the runner reads a pipe, into the sink that serves the pre-scan, the first
// view and the encryption check, then finished. Five runs; the time is the thread's own CPU
// time, which is what the reader takes from the tool on a busy machine.
//
// bench_listing --sink FILE [SPEED]

#include "listing/ListingRunner.h"
#include "listing/ListingState.h"
#include "listing/SharedListing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int SinkBenchMain(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_listing --sink FILE [SPEED]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
    std::string text(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    const int speed = argc > 3 ? std::atoi(argv[3]) : 3;
    std::vector<double> feedMs, finishMs;
    size_t rows = 0, viewBytes = 0;
    for (int run = 0; run < 5; ++run) {
        listing::ListingTables tables;
        listing::ListingState state;
        listing::ListingOptions options;
        options.speedOptimization = static_cast<unsigned char>(speed);
        listing::OpeningListing opening;
        opening.cap = listing::ListingOutputCap(options.speedOptimization);
        listing::OpeningListingSink sink(tables, state, options, opening);
        const double start = ThreadCpuMs();
        for (size_t at = 0; at < text.size(); at += 65536)
            sink.Feed(std::string_view(text).substr(at, 65536));
        sink.EndOfOutput();
        const double fed = ThreadCpuMs();
        sink.Finish();
        const double finished = ThreadCpuMs();
        feedMs.push_back(fed - start);
        finishMs.push_back(finished - fed);
        rows = tables.StringGridList.RowCount() - 1;
        viewBytes = opening.view.Output().size();
        std::printf("run %d: fed in %.0f ms, finished in %.0f ms\n", run + 1, feedMs.back(),
                    finishMs.back());
    }
    std::sort(feedMs.begin(), feedMs.end());
    std::sort(finishMs.begin(), finishMs.end());
    std::printf("%.1f MB read: pre-scan rows %zu, view text %zu bytes; median feed %.0f ms "
                "(%.0f MB/s), finish %.0f ms\n",
                double(text.size()) / 1e6, rows, viewBytes, feedMs[2],
                double(text.size()) / 1e3 / feedMs[2], finishMs[2]);
    return 0;
}
