// The one-shot runs of the started program beside 7zz alone, five interleaved pairs each, medians:
//
//   1. "tessaro -ext2here_ a.7z" of a one-file archive against "7zz x" of it: the seconds the
//      program adds (start, hidden main window, task window, staged extraction, end); target at
//      most 0.12 s.
//   2. "tessaro -add27z folder" of 2,000 files against "7zz a" with the words the program passes
//      with its default settings; target at most 1.10x.
//   3. With "--large": "-ext2here_" of 20,000 files (about 200 MB) against "7zz x".
//
//   bench_oneshot [cache folder] [--large]
//
// Inputs are made once and kept in the cache folder (default: the system temporary folder +
// "/tessaro-bench-oneshot"). The program runs as a scratch user (home, configuration and runtime
// folders inside the cache folder) under the offscreen platform; one run before the pairs fills
// its private caches as a user's earlier runs would. Each run writes into a fresh folder, and the
// outputs are compared with 7zz's (files byte for byte, archives by "7zz t" and their listing).

#include "../support/BenchText.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Filler;
using bench_support::Median;

struct Scratch {
    std::string user; // holds home, config and run
};

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Load() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void MakeFiles(const std::string& folder, int files, size_t bytesPerFile, unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < files; ++i) {
        const int group = i / 100;
        const std::string dir =
            folder + "/g" + std::to_string(group / 20) + "/f" + std::to_string(group);
        if (i % 100 == 0) fs::create_directories(dir);
        std::ofstream(dir + "/file" + std::to_string(i) + ".txt", std::ios::binary)
            << Filler(random, bytesPerFile);
    }
}

bool MakeArchive(const std::string& archive, int files, size_t bytesPerFile) {
    if (fs::exists(archive)) return true;
    const std::string source = archive + ".source";
    fs::remove_all(source);
    MakeFiles(source + "/top", files, bytesPerFile, 7);
    std::printf("making %s ...\n", archive.c_str());
    std::fflush(stdout);
    platform::ProcessOutcome made = platform::RunAndCapture(
        {"7zz", "a", "-bd", "-mx1", "-mmt=3", archive + ".part", "top"}, {}, source);
    fs::remove_all(source);
    if (made.exitCode != 0) return false;
    fs::rename(archive + ".part", archive);
    return true;
}

// The program from the build folder, as the scratch user, to its end; its exit code in code.
double TimeProgram(const Scratch& scratch, const std::vector<std::string>& words,
                   const std::string& folder, int& code) {
    platform::ChildProcess program;
    program.executable = std::string(TESSARO_BUILD_DIR) + "/tessaro";
    program.parameters = words;
    program.workingFolder = folder;
    program.output = platform::OutputMode::Discard;
    program.extraEnvironment = {{"QT_QPA_PLATFORM", "offscreen"},
                                {"HOME", scratch.user + "/home"},
                                {"XDG_CONFIG_HOME", scratch.user + "/config"},
                                {"XDG_RUNTIME_DIR", scratch.user + "/run"}};
    const auto start = Clock::now();
    if (!program.Start()) {
        code = 127;
        return 0;
    }
    code = program.WaitForExit();
    return Seconds(start);
}

double TimeTool(const std::vector<std::string>& words, const std::string& folder, int& code) {
    const auto start = Clock::now();
    code = platform::RunAndCapture(words, {}, folder).exitCode;
    return Seconds(start);
}

bool SameTrees(const std::string& a, const std::string& b) {
    return platform::RunAndCapture({"diff", "-r", "-q", a, b}).exitCode == 0;
}

// The archive's entries (path, size, attributes, times) as 7zz lists them, and whether it tests
// whole.
std::string EntriesOf(const std::string& archive) {
    const std::string listed = platform::RunAndCapture({"7zz", "l", "-slt", "-bd", archive}).output;
    std::istringstream lines(listed);
    std::string line, entries;
    bool inEntries = false;
    while (std::getline(lines, line)) {
        if (line.rfind("----------", 0) == 0) inEntries = true;
        if (!inEntries) continue;
        for (const char* key : {"Path = ", "Size = ", "Attributes = ", "Modified = "})
            if (line.rfind(key, 0) == 0) entries += line + "\n";
    }
    return entries;
}

bool ArchiveTestsWhole(const std::string& archive) {
    return platform::RunAndCapture({"7zz", "t", "-bd", archive}).exitCode == 0;
}

struct Pairs {
    std::vector<double> tool, program;
    bool outputsSame = true;
    bool allOk = true;
};

void PrintPairs(const char* what, const Pairs& pairs) {
    for (size_t i = 0; i < pairs.tool.size(); ++i)
        std::printf("  %s pair %zu: 7zz %.3f s   tessaro %.3f s\n", what, i + 1, pairs.tool[i],
                    pairs.program[i]);
}

Pairs ExtractPairs(const Scratch& scratch, const std::string& archive, const std::string& work,
                   int runs) {
    Pairs pairs;
    // The first run fills the program's caches; it is not counted.
    {
        fs::remove_all(work);
        fs::create_directories(work + "/warm");
        fs::create_hard_link(archive, work + "/warm/a.7z");
        int code = 0;
        TimeProgram(scratch, {"-ext2here_", "a.7z"}, work + "/warm", code);
    }
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(work);
        const std::string alone = work + "/alone", program = work + "/program";
        fs::create_directories(alone);
        fs::create_directories(program);
        fs::create_hard_link(archive, program + "/a.7z");
        int toolCode = -1, code = -1;
        // Alternate which goes first, so neither always meets the other's cache effects.
        if (run % 2 == 0) {
            pairs.tool.push_back(
                TimeTool({"7zz", "x", "-y", "-bd", "-o" + alone, archive}, alone, toolCode));
            pairs.program.push_back(TimeProgram(scratch, {"-ext2here_", "a.7z"}, program, code));
        } else {
            pairs.program.push_back(TimeProgram(scratch, {"-ext2here_", "a.7z"}, program, code));
            pairs.tool.push_back(
                TimeTool({"7zz", "x", "-y", "-bd", "-o" + alone, archive}, alone, toolCode));
        }
        fs::remove(program + "/a.7z");
        pairs.allOk = pairs.allOk && code == 0 && toolCode == 0;
        pairs.outputsSame = pairs.outputsSame && SameTrees(alone, program);
    }
    fs::remove_all(work);
    return pairs;
}

// The words the program hands 7z for "-add27z" with its default settings, before the archive
// and the item.
std::vector<std::string> AddWords(const std::string& workFolder) {
    return {"7zz",     "a",       "-t7z",      "-m0=LZMA2", "-mmt=on", "-mx3",  "-md=256k",
            "-mfb=32", "-ms=off", "-sccUTF-8", "-bb0",      "-bse0",   "-bsp2", "-w" + workFolder,
            "-snl",    "-mtc=on", "-mta=on"};
}

Pairs AddPairs(const Scratch& scratch, const std::string& files, const std::string& work,
               int runs) {
    Pairs pairs;
    const std::string folder = fs::path(files).parent_path().string();
    const std::string name = fs::path(files).filename().string();
    const std::string made = files + ".7z";
    const std::string alone = work + "/alone.7z";
    fs::create_directories(work);
    {
        fs::remove(made);
        int code = 0;
        TimeProgram(scratch, {"-add27z", name}, folder, code);
        fs::remove(made);
    }
    for (int run = 0; run < runs; ++run) {
        fs::remove(made);
        fs::remove(alone);
        std::vector<std::string> words = AddWords(folder);
        words.push_back(alone);
        words.push_back(files);
        int toolCode = -1, code = -1;
        if (run % 2 == 0) {
            pairs.tool.push_back(TimeTool(words, folder, toolCode));
            pairs.program.push_back(TimeProgram(scratch, {"-add27z", name}, folder, code));
        } else {
            pairs.program.push_back(TimeProgram(scratch, {"-add27z", name}, folder, code));
            pairs.tool.push_back(TimeTool(words, folder, toolCode));
        }
        pairs.allOk = pairs.allOk && code == 0 && toolCode == 0 && fs::exists(made);
        pairs.outputsSame = pairs.outputsSame && ArchiveTestsWhole(made) &&
                            EntriesOf(made) == EntriesOf(alone) && !EntriesOf(made).empty();
    }
    fs::remove(made);
    fs::remove_all(work);
    return pairs;
}

// Each pair ran side by side: its ratio leaves out what both runs of the pair shared (the disk, a
// busy moment), which the ratio of the two medians can keep when one side's times fall in two
// groups.
double MedianPairRatio(const Pairs& pairs) {
    std::vector<double> ratios;
    for (size_t i = 0; i < pairs.tool.size() && i < pairs.program.size(); ++i)
        if (pairs.tool[i] > 0) ratios.push_back(pairs.program[i] / pairs.tool[i]);
    return ratios.empty() ? 0 : Median(ratios);
}

const char* Flags(const Pairs& pairs) {
    if (!pairs.allOk) return "   (a run failed)";
    if (!pairs.outputsSame) return "   (OUTPUTS DIFFER)";
    return "   outputs equal";
}

} // namespace

int main(int argc, char** argv) {
    std::string cache = (fs::temp_directory_path() / "tessaro-bench-oneshot").string();
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else
            cache = argv[i];
    }
    const int runs = 5;
    fs::create_directories(cache);
    Scratch scratch{cache + "/user"};
    for (const char* part : {"/home", "/config", "/run"})
        fs::create_directories(scratch.user + part);
    ::chmod((scratch.user + "/run").c_str(), 0700);
    const std::string work = cache + "/work";
    std::printf("load before: %s\n", Load().c_str());

    // 1. The fixed cost: one small file.
    const std::string single = cache + "/single.7z";
    if (!fs::exists(single)) {
        fs::create_directories(cache + "/single");
        std::mt19937 random(3);
        std::ofstream(cache + "/single/one.txt", std::ios::binary) << Filler(random, 20000);
        platform::RunAndCapture({"7zz", "a", "-bd", single, "one.txt"}, {}, cache + "/single");
        fs::remove_all(cache + "/single");
    }
    bool allOk = true;
    {
        const Pairs pairs = ExtractPairs(scratch, single, work, runs);
        PrintPairs("one-file x", pairs);
        const double a = Median(pairs.tool), b = Median(pairs.program);
        std::printf("one-file 7z, medians: 7zz x %.3f s   tessaro -ext2here_ %.3f s   added "
                    "%.3f s   (target at most 0.12 s added)%s\n",
                    a, b, b - a, Flags(pairs));
        std::fflush(stdout);
        allOk = allOk && pairs.allOk && pairs.outputsSame;
    }

    // 2. 2,000 files into a 7z.
    const std::string files = cache + "/add/files2000";
    if (!fs::exists(files)) MakeFiles(files, 2000, 4 * 1024, 11);
    {
        const Pairs pairs = AddPairs(scratch, files, work, runs);
        PrintPairs("2,000 files a", pairs);
        const double a = Median(pairs.tool), b = Median(pairs.program);
        std::printf("2,000 files, medians: 7zz a %.3f s   tessaro -add27z %.3f s   ratio %.3f   "
                    "(pairs' ratios: median %.3f)   (target at most 1.10)%s\n",
                    a, b, b / a, MedianPairRatio(pairs), Flags(pairs));
        std::fflush(stdout);
        allOk = allOk && pairs.allOk && pairs.outputsSame;
    }

    // 3. A large archive, on request.
    if (large) {
        const std::string archive = cache + "/files20000.7z";
        if (!MakeArchive(archive, 20000, 10 * 1024)) {
            std::fprintf(stderr, "could not make the archive in %s\n", cache.c_str());
            return 1;
        }
        const Pairs pairs = ExtractPairs(scratch, archive, work, runs);
        PrintPairs("20,000 files x", pairs);
        const double a = Median(pairs.tool), b = Median(pairs.program);
        std::printf("20,000 files, ~200 MB, medians: 7zz x %.3f s   tessaro -ext2here_ %.3f s   "
                    "ratio %.3f   (pairs' ratios: median %.3f)%s\n",
                    a, b, b / a, MedianPairRatio(pairs), Flags(pairs));
        allOk = allOk && pairs.allOk && pairs.outputsSame;
    }
    std::printf("load after: %s\n", Load().c_str());
    return allOk ? 0 : 1;
}
