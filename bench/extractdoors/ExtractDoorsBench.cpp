// The extraction list filled from a marked folder that holds 20,000 archives in 20 folders: the
// started program opens the folder, selects all and runs "Extract selected" (the folder is
// expanded into the list), against the same run without the extraction command. Prints the
// medians of three runs each and their difference, the time the list took.
//
//   bench_extractdoors [archives]   (default 20000)

#include "../support/BenchText.h"
#include "platform/ChildProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double TimedRun(const std::string& root, const std::string& steps) {
    fs::remove_all(root + "user");
    fs::create_directories(root + "user/home");
    fs::create_directories(root + "user/config");
    ::setenv("HOME", (root + "user/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "user/config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    const auto start = Clock::now();
    const platform::ProcessOutcome run = platform::RunAndCapture(
        {std::string(TESSARO_BUILD_DIR) + "/tessaro", "-ext2open", root + "tree"});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run.exitCode != 0) std::printf("run ended with %d: %s\n", run.exitCode, run.output.c_str());
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int archives = argc > 1 ? std::atoi(argv[1]) : 20000;
    char pattern[] = "/tmp/tessaro-extractdoors-XXXXXX";
    const std::string root = std::string(::mkdtemp(pattern)) + "/";
    const int perFolder = std::max(1, archives / 20);
    for (int i = 0; i < archives; ++i) {
        const std::string folder = root + "tree/many/f" + std::to_string(i / perFolder) + "/";
        if (i % perFolder == 0) fs::create_directories(folder);
        std::ofstream(folder + "a" + std::to_string(i) + ".7z");
    }
    std::vector<double> plain, filled;
    for (int round = 0; round < 3; ++round) {
        plain.push_back(TimedRun(root, "wait 800; click po_selectall; close"));
        filled.push_back(
            TimedRun(root, "wait 800; click po_selectall; click MenuItemOpen_ext_selected; close"));
    }
    const double base = bench_support::Median(plain);
    const double with = bench_support::Median(filled);
    std::printf("archives=%d run_without_list_s=%.3f run_with_list_s=%.3f list_fill_s=%.3f\n",
                archives, base, with, with - base);
    fs::remove_all(root);
    return 0;
}
