// Job-list speed: adds 200,000 files as one dialog add, counts their folder, refreshes every row
// and writes the list file, beside `find` reading the same details. Prints the figures and a last
// line "joblist rows=... add=... count=... refresh=... listfile=... find=... ratio=...
// bytes_per_row=... max_gap_ms=...".

#include "options/JobListOps.h"
#include "util/ListFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Everything runs in order in main: one folder tree is built or reused, its paths are rebuilt by
// formula rather than read from disk, and each job-list step is then timed once over it. One
// GapMeter is shared by the steps through the EventPump callback, so it gathers the longest stall
// of the whole run. The same JobList passes from adding to refreshing to the list file, so those
// steps depend on their order.
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 1000;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The tree is made once and reused; a marker says it is complete.
void MakeTree(const std::string& root) {
    const std::string marker = root + "/.complete";
    // An existing marker skips all the work, so after a change to the counts, names or sizes a
    // kept root still holds the old tree.
    if (fs::exists(marker)) return;
    std::printf("making %d files in %s ...\n", kFolders * kFilesPerFolder, root.c_str());
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = root + "/d" + std::to_string(f);
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // main builds the same names again, so both formulas must change together: i = 0 gives
            // file0.bin, i = 1 file1.txt, i = 3 file3.bin.
            const std::string name =
                folder + "/file" + std::to_string(i) + (i % 3 ? ".txt" : ".bin");
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) continue;
            // Sizes cycle from 0 to 96 bytes: i = 96 gives 96, i = 97 gives an empty file again,
            // which needs no write.
            const std::string content(static_cast<size_t>(i % 97), 'x');
            if (!content.empty() && ::write(fd, content.data(), content.size()) < 0) {
            }
            ::close(fd);
        }
    }
    // Written last, so a run that is interrupted leaves no marker and the next one goes over the
    // files again.
    std::ofstream(marker) << "ok\n";
}

// The time spans fork, exec, the whole walk and the child's exit, since waitpid returns only then.
double TimeFind(const std::string& root) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Output goes to /dev/null, so the speed of a terminal does not enter the figure.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execlp("find", "find", root.c_str(), "-type", "f", "-printf", "%s %T@ %m %p\n",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Seconds(start);
}

// Pump gaps: the longest time without a call, from the start of a step to its end.
struct GapMeter {
    Clock::time_point last = Clock::now();
    double maxGapMs = 0;
    // Only the starting point is reset; maxGapMs carries on, so the gap printed after each step is
    // the largest so far.
    void Start() { last = Clock::now(); }
    void Call() {
        const auto now = Clock::now();
        maxGapMs =
            std::max(maxGapMs, std::chrono::duration<double, std::milli>(now - last).count());
        // Calls at 0, 40 and 45 ms measure gaps of 40 and 5, and the maximum stays 40.
        last = now;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string root =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-joblist").string();
    MakeTree(root);

    std::vector<std::string> paths;
    paths.reserve(kFolders * kFilesPerFolder);
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kFilesPerFolder; ++i)
            paths.push_back(root + "/d" + std::to_string(f) + "/file" + std::to_string(i) +
                            (i % 3 ? ".txt" : ".bin"));

    TimeFind(root); // warm the caches for both sides
    // A start value far above a real run, so the first timing replaces it and the best of three
    // remains.
    double find = 1e9;
    for (int run = 0; run < 3; ++run)
        find = std::min(find, TimeFind(root));

    GapMeter gaps;
    // The callback holds gaps by reference, so gaps is declared first and outlives the pump.
    EventPump pump([&] { gaps.Call(); });

    JobList list(JobListKind::Add);
    size_t pathHeap = 0;
    for (const std::string& p : paths)
        pathHeap += p.size() > 15 ? p.size() + 1 : 0;
    // Read after paths is filled, so that vector is not charged to the list. hblkhd adds the large
    // blocks that malloc maps separately.
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    gaps.Start();
    auto start = Clock::now();
    AddPathsToAddList(list, paths, false, pump);
    std::fprintf(stderr, "gap after adding: %.0f ms\n", gaps.maxGapMs);
    RecountAddList(list, true, &pump);
    const double add = Seconds(start);
    // Closes the last gap, from the final pump call to the end of the step, which would otherwise
    // go unmeasured.
    gaps.Call();
    std::fprintf(stderr, "gap after the recount: %.0f ms\n", gaps.maxGapMs);
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    const double bytesPerRow =
        (static_cast<double>(after - before) - static_cast<double>(pathHeap)) /
        static_cast<double>(list.DataRowCount());

    int64_t items = 0, dirs = 0;
    uint64_t bytes = 0, estimate = 0;
    gaps.Start();
    start = Clock::now();
    CountFolderContent(root, true, items, dirs, bytes, estimate, pump);
    const double count = Seconds(start);
    gaps.Call();
    std::fprintf(stderr, "gap after counting: %.0f ms\n", gaps.maxGapMs);

    gaps.Start();
    start = Clock::now();
    RefreshJobList(list, false, pump);
    std::fprintf(stderr, "gap after refreshing: %.0f ms\n", gaps.maxGapMs);
    // The recount is timed here as it was for adding, so the two figures cover comparable work.
    RecountAddList(list, true, &pump);
    const double refresh = Seconds(start);
    gaps.Call();

    start = Clock::now();
    {
        // The inner scope ends before the clock is read, so the figure includes the destructor of
        // file.
        ScopedListFile file(WriteListFile(JobListPaths(list, false)));
        if (!file.ok()) std::fprintf(stderr, "list file not written\n");
    }
    const double listfile = Seconds(start);

    std::printf("rows %zu, counted %lld items in %lld folders, %llu bytes\n", list.DataRowCount(),
                static_cast<long long>(items), static_cast<long long>(dirs),
                static_cast<unsigned long long>(bytes));
    // The ratio is adding over the best find: 0.6 s against 0.3 s prints 2.00, and below 1 means
    // adding was faster.
    std::printf("joblist rows=%zu add=%.3f count=%.3f refresh=%.3f listfile=%.3f find=%.3f "
                "ratio=%.2f bytes_per_row=%.0f max_gap_ms=%.0f\n",
                list.DataRowCount(), add, count, refresh, listfile, find, add / find, bytesPerRow,
                gaps.maxGapMs);
    return 0;
}
