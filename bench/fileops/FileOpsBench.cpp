// Copy speed of the file operations beside "cp -a", and how long the calling (GUI) thread is kept
// from its events while a copy runs.
//
//   bench_fileops [folder]   (default: the system temporary folder)
//
// Source: 20,000 small files in 200 folders and one 256 MB file. Five paired runs of
// "cp -a" and a copy with Op 2 Kind 2; the copies are removed between runs (not timed).

#include "platform/ChildProcess.h"
#include "platform/FolderTreeRemoval.h"
#include "util/ShellOperations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes a copy, so sorting leaves the caller's run order alone. Needs at least one value; five
// give the third smallest, an even count the upper of the middle two.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void MakeSource(const std::string& source) {
    std::string small(1500, 's');
    for (int folder = 0; folder < 200; ++folder) {
        const std::string dir = source + "/d" + std::to_string(folder);
        fs::create_directories(dir);
        // The folder and file numbers follow the 1,500 fixed bytes, so a small file has 1,502 to
        // 1,505 bytes.
        for (int file = 0; file < 100; ++file)
            std::ofstream(dir + "/f" + std::to_string(file) + ".txt", std::ios::binary)
                << small << folder << file;
    }
    std::ofstream big(source + "/big.bin", std::ios::binary);
    std::string block(1u << 20, 'b');
    for (int i = 0; i < 256; ++i) {
        // Numbers the first byte of each 1 MiB block from 0 to 255, so no two blocks of the big
        // file are equal.
        block[0] = static_cast<char>(i);
        big << block;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : fs::temp_directory_path().string();
    // The process id keeps two benches running at once out of each other's folders.
    const std::string work = base + "/tessaro-bench-fileops-" + std::to_string(::getpid());
    const std::string source = work + "/source";
    MakeSource(source);
    std::printf("source: 20000 files in 200 folders + 256 MB file, in %s\n", work.c_str());

    std::vector<double> cpTimes, opTimes;
    double longestStall = 0;
    for (int run = 0; run < 5; ++run) {
        const std::string cpTarget = work + "/cp";
        const std::string opTarget = work + "/op";
        // Both targets exist before either clock starts, so cp puts the tree inside its target as
        // cp/source.
        fs::create_directories(cpTarget);
        fs::create_directories(opTarget);

        auto start = Clock::now();
        platform::RunAndCapture({"cp", "-a", source, cpTarget + "/"});
        cpTimes.push_back(Seconds(Clock::now() - start));

        ShellOperationHooks hooks;
        Clock::time_point last = Clock::now();
        double stall = 0;
        // Each call measures the gap since the one before and keeps the longest. Calls at 10, 25
        // and 70 ms and an end at 80 ms leave 45 ms. The lambda holds references to last and
        // stall, so the hooks must not outlive this round.
        hooks.processEvents = [&] {
            auto now = Clock::now();
            stall = std::max(stall, Seconds(now - last));
            last = now;
        };
        hooks.showProgress = [](const ShellProgress&) {};
        // last is set again with start, so the time spent on setting up the hooks doesn't count in
        // the first gap.
        start = last = Clock::now();
        int result = ShellFileOperation({source}, 0, opTarget, kShellCopy, 2, hooks);
        auto end = Clock::now();
        // The stretch from the last event call to the return counts too; if the copy never called
        // the hook, the stall is the whole copy time.
        stall = std::max(stall, Seconds(end - last));
        opTimes.push_back(Seconds(end - start));
        // Kept as the worst over the five runs, not a median, so a single long freeze still shows.
        longestStall = std::max(longestStall, stall);
        std::printf("run %d: cp -a %.3f s, copy %.3f s (result %d), longest stall %.1f ms\n",
                    run + 1, cpTimes.back(), opTimes.back(), result, stall * 1000);

        // Clears both copies after the clocks have stopped, so the next round again writes into
        // empty targets.
        platform::RemoveFolderTree(cpTarget);
        platform::RemoveFolderTree(opTarget);
    }
    platform::RemoveFolderTree(work);
    const double cpMedian = Median(cpTimes), opMedian = Median(opTimes);
    std::printf("median: cp -a %.3f s, copy %.3f s, ratio %.2fx (target at most 1.25x)\n", cpMedian,
                opMedian, opMedian / cpMedian);
    std::printf("longest GUI-thread stall: %.1f ms (target at most 50 ms)\n", longestStall * 1000);
    return 0;
}
