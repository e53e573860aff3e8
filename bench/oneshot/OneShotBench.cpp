// The one-shot extraction of the started program beside 7zz alone: "tessaro -ext2here_ a.7z"
// (start, hidden window, task window, staged extraction, end) against "7zz x" of the same archive,
// five paired runs, each into a fresh folder: first a one-file archive (the program's fixed cost,
// target 0.12 s added), then the large one.
//
//   bench_oneshot [cache folder] [scale]
//
// The archive is made once and kept in the cache folder (default: the system temporary folder +
// "/tessaro-bench-oneshot"): 20,000 files of about 10 KB in nested folders (about 200 MB). scale
// (default 1) divides the file count, for a quick look. The program runs with a scratch user
// (home, configuration and runtime folders inside the cache folder) under the offscreen platform.

#include "../support/BenchText.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Filler;
using bench_support::Median;

bool MakeArchive(const std::string& archive, int files, size_t bytesPerFile) {
    if (fs::exists(archive)) return true;
    const std::string source = archive + ".source";
    fs::remove_all(source);
    std::mt19937 random(7);
    for (int i = 0; i < files; ++i) {
        const int folder = i / 100;
        const std::string dir =
            source + "/top/g" + std::to_string(folder / 20) + "/f" + std::to_string(folder);
        if (i % 100 == 0) fs::create_directories(dir);
        std::ofstream(dir + "/file" + std::to_string(i) + ".txt", std::ios::binary)
            << Filler(random, bytesPerFile);
    }
    std::printf("making %s ...\n", archive.c_str());
    std::fflush(stdout);
    platform::ProcessOutcome made = platform::RunAndCapture(
        {"7zz", "a", "-bd", "-mx1", "-mmt=3", archive + ".part", "top"}, {}, source);
    fs::remove_all(source);
    if (made.exitCode != 0) return false;
    fs::rename(archive + ".part", archive);
    return true;
}

double TimeSevenZip(const std::string& archive, const std::string& folder) {
    fs::create_directories(folder);
    const auto start = Clock::now();
    platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + folder, archive}, {}, "");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeProgram(const std::string& archive, const std::string& folder, const std::string& user,
                   int& code) {
    fs::create_directories(folder);
    const std::string copy = folder + "/a.7z";
    fs::create_hard_link(archive, copy);
    platform::ChildProcess program;
    program.executable = std::string(TESSARO_BUILD_DIR) + "/tessaro";
    program.parameters = {"-ext2here_", "a.7z"};
    program.workingFolder = folder;
    program.output = platform::OutputMode::Discard;
    program.extraEnvironment = {{"QT_QPA_PLATFORM", "offscreen"},
                                {"HOME", user + "/home"},
                                {"XDG_CONFIG_HOME", user + "/config"},
                                {"XDG_RUNTIME_DIR", user + "/run"}};
    const auto start = Clock::now();
    if (!program.Start()) {
        code = 127;
        return 0;
    }
    code = program.WaitForExit();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove(copy);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const std::string cache =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-oneshot").string();
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    fs::create_directories(cache);
    const std::string archive =
        cache + "/files20000" + (scale == 1 ? "" : "-scale" + std::to_string(scale)) + ".7z";
    if (!MakeArchive(archive, 20000 / scale, 10 * 1024)) {
        std::fprintf(stderr, "could not make the archive in %s\n", cache.c_str());
        return 1;
    }
    const std::string user = cache + "/user";
    for (const char* part : {"/home", "/config", "/run"})
        fs::create_directories(user + part);
    ::chmod((user + "/run").c_str(), 0700);

    const std::string work = cache + "/work";
    // The fixed cost: one small file.
    const std::string single = cache + "/single.7z";
    if (!fs::exists(single)) {
        fs::create_directories(cache + "/single");
        std::mt19937 random(3);
        std::ofstream(cache + "/single/one.txt", std::ios::binary) << Filler(random, 20000);
        platform::RunAndCapture({"7zz", "a", "-bd", single, "one.txt"}, {}, cache + "/single");
        fs::remove_all(cache + "/single");
    }
    {
        std::vector<double> alone, program;
        bool allOk = true;
        for (int run = 0; run < 5; ++run) {
            fs::remove_all(work);
            alone.push_back(TimeSevenZip(single, work + "/alone"));
            int code = -1;
            program.push_back(TimeProgram(single, work + "/program", user, code));
            allOk = allOk && code == 0 && fs::exists(work + "/program/one.txt");
        }
        fs::remove_all(work);
        const double a = Median(alone), b = Median(program);
        std::printf("one file, medians: 7zz x alone %.3f s   tessaro -ext2here_ %.3f s   added "
                    "%.3f s   target 0.12 s added%s\n",
                    a, b, b - a, allOk ? "" : "   (a program run failed)");
        std::fflush(stdout);
    }
    std::vector<double> alone, program;
    bool allOk = true;
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(work);
        const double a = TimeSevenZip(archive, work + "/alone");
        int code = -1;
        const double b = TimeProgram(archive, work + "/program", user, code);
        allOk = allOk && code == 0 && fs::exists(work + "/program/top");
        alone.push_back(a);
        program.push_back(b);
        std::printf("run %d: 7zz x alone %.3f s   tessaro -ext2here_ %.3f s   exit %d\n", run + 1,
                    a, b, code);
        std::fflush(stdout);
    }
    fs::remove_all(work);
    const double a = Median(alone), b = Median(program);
    std::printf("%d files, ~%d MB, medians: 7zz x alone %.3f s   tessaro -ext2here_ %.3f s   "
                "ratio %.3f   target %.3f s (1.05 x 7zz + 0.5 s)%s\n",
                20000 / scale, 200 / scale, a, b, b / a, 1.05 * a + 0.5,
                allOk ? "" : "   (a program run failed)");
    return allOk ? 0 : 1;
}
