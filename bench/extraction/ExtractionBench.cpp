// The extraction job beside 7zz alone: the same archive extracted into an empty folder by
// "7zz x" and by the job's staged road (staging folder, link walk, mover), five paired runs each.
//
//   bench_extraction [cache folder] [scale]
//
// The archives are made once and kept in the cache folder (default: the system temporary folder
// + "/tessaro-bench-extraction"): 20,000 files of about 50 KB in nested folders (about 1 GB) and
// 100,000 small files. scale (default 1) divides both file counts, for a quick look.

#include "../support/BenchText.h"
#include "extract/ExtractJob.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Filler;
using bench_support::Median;

// Gives back true at once when the archive already stands in the cache, so only a first run pays
// for packing. The archive is built under a ".part" name and renamed after 7zz ends with 0, so a
// broken run can't leave a half-written file that a later run would take as finished.
bool MakeArchive(const std::string& archive, int files, size_t bytesPerFile, int perFolder) {
    if (fs::exists(archive)) return true;
    const std::string source = archive + ".source";
    fs::remove_all(source);
    // The fixed seed starts the same random sequence for each archive built.
    std::mt19937 random(42);
    for (int i = 0; i < files; ++i) {
        // Two folder levels: with 100 files a folder, file 2345 falls in folder 23 and is written
        // to g1/f23, since 23 / 20 is 1.
        const int folder = i / perFolder;
        const std::string dir =
            source + "/g" + std::to_string(folder / 20) + "/f" + std::to_string(folder);
        // i rises by one, so the first file of a folder is the one that divides evenly; the later
        // ones rely on the folder it made.
        if (i % perFolder == 0) fs::create_directories(dir);
        std::ofstream(dir + "/file" + std::to_string(i) + ".txt", std::ios::binary)
            << Filler(random, bytesPerFile);
    }
    std::printf("making %s ...\n", archive.c_str());
    std::fflush(stdout);
    platform::ProcessOutcome made = platform::RunAndCapture(
        {"7zz", "a", "-bd", "-mx1", "-mmt=3", archive + ".part", "."}, {}, source);
    // The unpacked source goes before the exit code is looked at, so a failed packing leaves no
    // tree behind either.
    fs::remove_all(source);
    if (made.exitCode != 0) return false;
    fs::rename(archive + ".part", archive);
    return true;
}

double TimeSevenZip(const std::string& archive, const std::string& out) {
    const auto start = Clock::now();
    // -y answers the questions 7zz might ask, which would otherwise hold up the timed run.
    platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + out, archive}, {}, "");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Tool paths, options and hooks are set up before the clock starts, so the figure covers the
// staged extraction alone. ok carries the job's own verdict back to the caller.
double TimeJob(const std::string& archive, const std::string& out, bool& ok) {
    extract::ExtractInputs in;
    in.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
    in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
    extract::ExtractJobOptions options;
    options.tools = in.tools;
    options.policy = extract::OverwritePolicy::RenameExtracted;
    const extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
    const auto start = Clock::now();
    ok = extract::ExtractArchiveStaged(archive, out, options, hooks).succeeded;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Compare(const std::string& label, const std::string& archive, const std::string& work) {
    std::vector<double> alone, job;
    bool allOk = true;
    for (int run = 0; run < 5; ++run) {
        // Both sides need an empty target, so the work folder is wiped before each pair, outside
        // either timing; a and b keep the two results apart within a pair.
        fs::remove_all(work);
        alone.push_back(TimeSevenZip(archive, work + "/a"));
        bool ok = false;
        job.push_back(TimeJob(archive, work + "/b", ok));
        // One failed run is enough to mark the whole printed line.
        allOk = allOk && ok;
    }
    fs::remove_all(work);
    // Above 1 the job is slower: 2.2 s against 2.0 s prints 1.100.
    const double a = Median(alone), b = Median(job);
    std::printf("%-28s 7zz x alone %.3f s   job %.3f s   ratio %.3f%s\n", label.c_str(), a, b,
                b / a, allOk ? "" : "   (job reported a failure)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string cache =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-extraction").string();
    // atoi gives 0 for text that is no number; the lower bound of 1 keeps the divisions below from
    // dividing by zero.
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    fs::create_directories(cache);
    // The scale is part of the name because an existing archive is reused unseen: without it, a
    // quick look's 2,000 files at scale 10 would later pass for the full 20,000.
    const std::string suffix = scale == 1 ? "" : "-scale" + std::to_string(scale);
    const std::string big = cache + "/big20000" + suffix + ".7z";
    const std::string many = cache + "/small100000" + suffix + ".7z";
    if (!MakeArchive(big, 20000 / scale, 50 * 1024, 100) ||
        !MakeArchive(many, 100000 / scale, 120, 500)) {
        std::fprintf(stderr, "could not make the archives in %s\n", cache.c_str());
        return 1;
    }
    std::printf("five paired runs, medians:\n");
    Compare(std::to_string(20000 / scale) + " files, ~" + std::to_string(1000 / scale) + " MB", big,
            cache + "/work");
    Compare(std::to_string(100000 / scale) + " small files", many, cache + "/work");
    return 0;
}
