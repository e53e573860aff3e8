// One selection of 1,000 files handed to the program the way a file manager does it: one
// first-stage launch of "-add2multi7z" per file, started in batches of 50. Prints the time from
// the first launch until the second stage has taken every item into its job list (its list
// folder is gone), the CPU time of a first-stage launch, and how many files the archive holds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Makes 1,000 small files in a scratch folder, starts the built program once per file and times
// how these launches merge into one job. The main function polls for the dated list folder to
// appear and then vanish, and waits for the last child to learn when the archive is written. The
// children inherit this process's environment, so the scratch folders have to be set there before
// the first launch. The exit code is 0 only when exactly one archive with 1,000 entries results.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr int kBatch = 50;

// Returns the folder with a trailing slash, which callers rely on when they append names directly.
// The runtime folder gets mode 0700 because the XDG rules ask for a folder that its owner alone
// can enter.
std::string ScratchRoot() {
    char pattern[] = "/tmp/tessaro-multi-XXXXXX";
    const std::string root = std::string(::mkdtemp(pattern)) + "/";
    for (const char* sub : {"home", "config", "run", "d"})
        fs::create_directories(root + sub);
    ::chmod((root + "run").c_str(), 0700);
    ::setenv("HOME", (root + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return root;
}

// Starts a child without waiting for it and returns its pid, or -1 on failure; the caller has to
// reap it. The argument pointers borrow from words, which outlives the call. posix_spawn does not
// search PATH, so the first word must be a path to the program.
pid_t Spawn(const std::vector<std::string>& words, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

double CpuMs(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The local date as six digits, so 5 March 2024 gives "240305"; with the terminator that takes 7
// of the 8 bytes.
std::string Today() {
    std::tm today{};
    const time_t now = std::time(nullptr);
    ::localtime_r(&now, &today);
    char digits[8];
    std::strftime(digits, sizeof digits, "%y%m%d", &today);
    return digits;
}

// Counts the "Path = " lines of a technical listing, or returns -1 if the command can't be
// started.
int CountArchiveFiles(const std::string& archive) {
    const std::string command = "7zz l -slt '" + archive + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[4096];
    int count = 0;
    bool pastHeader = false;
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        // The header above the dashes has a "Path = " line for the archive itself; counting from
        // there on would give 1,001 for 1,000 files. fgets keeps the newline, so the comparison
        // includes it.
        if (text == "----------\n") pastHeader = true;
        if (pastHeader && text.rfind("Path = ", 0) == 0) ++count;
    }
    ::pclose(pipe);
    return count;
}

} // namespace

int main() {
    const std::string program = std::string(TESSARO_BUILD_DIR) + "/tessaro";
    const std::string root = ScratchRoot();
    const std::string folder = root + "d/";
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(folder + "file" + std::to_string(i) + ".txt");
        std::ofstream(files.back()) << "small file " << i << "\n";
    }
    const std::string listFolder = root + "run/tessaro/tessaro-tmp/.tqtmp/add7z" + Today();

    // Taken after the input files are written, so making them is not part of any figure.
    const auto start = Clock::now();
    std::vector<double> cpu;
    int launched = 0, ended = 0;
    // atLeast is a running total over all batches, not a number for this batch. Children are taken
    // in whatever order they end, and a wait4 error, such as no child being left, ends the loop.
    auto reap = [&](int atLeast) {
        while (ended < atLeast) {
            int status = 0;
            rusage usage{};
            if (::wait4(-1, &status, 0, &usage) <= 0) break;
            ++ended;
            cpu.push_back(CpuMs(usage));
        }
    };
    // After the first batch of 50 this waits for 49 ended children, after the second for 99, so
    // one child may stay alive while the next batch starts.
    for (int i = 0; i < kFiles; i += kBatch) {
        for (int j = i; j < std::min(kFiles, i + kBatch); ++j)
            if (Spawn({program, "-add2multi7z", files[j]}, folder) > 0) ++launched;
        // Every launch but the collector ends at once.
        reap(launched - 1);
    }
    const auto launchesDone = Clock::now();
    // First the folder has to appear, or its absence would be taken for a finished collection.
    // Both limits, 30 s and 120 s, count from the first launch, and running into one just moves on
    // to the next step.
    while (!fs::exists(listFolder) && Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (fs::exists(listFolder) && Clock::now() - start < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto collected = Clock::now();
    // The collector ends when the second stage has made the archive.
    int status = 0;
    // Kept out of the cpu list, so the long-lived collector does not distort the mean and maximum
    // of the short launches.
    rusage collectorUsage{};
    ::wait4(-1, &status, 0, &collectorUsage);
    const auto done = Clock::now();

    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".7z") archives.push_back(entry.path().string());
    const int inArchive = archives.size() == 1 ? CountArchiveFiles(archives[0]) : -1;

    // Sorting puts the maximum last and the median in the middle: with 999 reaped launches, index
    // 499.
    std::sort(cpu.begin(), cpu.end());
    double total = 0;
    for (double ms : cpu)
        total += ms;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::printf("launches: %d in batches of %d\n", launched, kBatch);
    std::printf("all launches done after: %.0f ms\n", ms(launchesDone - start));
    std::printf("second stage holds every item after: %.0f ms (from the first launch)\n",
                ms(collected - start));
    std::printf("archive written after: %.0f ms\n", ms(done - start));
    std::printf("CPU per first-stage launch: mean %.1f ms, median %.1f ms, max %.1f ms\n",
                cpu.empty() ? 0 : total / cpu.size(), cpu.empty() ? 0 : cpu[cpu.size() / 2],
                cpu.empty() ? 0 : cpu.back());
    std::printf("collector CPU: %.1f ms\n", CpuMs(collectorUsage));
    std::printf("archives made: %zu, files in the archive: %d of %d\n", archives.size(), inArchive,
                kFiles);
    fs::remove_all(root);
    return archives.size() == 1 && inArchive == kFiles ? 0 : 1;
}
