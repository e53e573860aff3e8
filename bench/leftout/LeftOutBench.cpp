// The end of an extraction that did not go well, against the size of what it left out:
//
//   - a 7z of many empty entries whose 7-Zip was killed early: the check of its staging folder
//     (the listing of the archive read again, the staged tree walked once, every entry the tool
//     never reached named), beside 7zz's listing alone;
//   - a run that named every entry as failed (a wrong password): the failed names read from
//     the tool's output and left out of the folder;
//   - a TAR whose one file lies below 10,000 nested folders, which 7-Zip cannot write: the staged
//     job (the tool, the walks, the mover) beside 7zz alone.
//
//   bench_leftout [cache folder] [entries]
//
// entries defaults to 200,000. The archives are made once and kept in the cache folder (default:
// the system temporary folder + "/tessaro-bench-leftout"). Each figure is the median of three.

#include "../support/BenchText.h"
#include "extract/ExtractJob.h"
#include "extract/ExtractStaging.h"
#include "extract/UnfinishedEntries.h"
#include "platform/ChildProcess.h"
#include "util/ToolErrorLines.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Median;

constexpr int kPerFolder = 1000;

std::string EntryName(int i) {
    return "g" + std::to_string(i / kPerFolder) + "/e" + std::to_string(i) + ".txt";
}

ToolLocations BuiltTools() {
    ToolLocations tools;
    tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
    tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
    return tools;
}

bool MakeEmptyEntries(const std::string& archive, int entries) {
    if (fs::exists(archive)) return true;
    const std::string source = archive + ".source";
    fs::remove_all(source);
    for (int i = 0; i < entries; ++i) {
        if (i % kPerFolder == 0)
            fs::create_directories(source + "/g" + std::to_string(i / kPerFolder));
        std::ofstream(source + "/" + EntryName(i));
    }
    std::printf("making %s ...\n", archive.c_str());
    std::fflush(stdout);
    const platform::ProcessOutcome made =
        platform::RunAndCapture({"7zz", "a", "-bd", archive + ".part", "."}, {}, source);
    fs::remove_all(source);
    if (made.exitCode != 0) return false;
    fs::rename(archive + ".part", archive);
    return true;
}

bool MakeDeepTar(const std::string& tar) {
    if (fs::exists(tar)) return true;
    const std::string script = R"(
import sys, tarfile, io
with tarfile.open(sys.argv[1], "w", format=tarfile.PAX_FORMAT) as t:
    e = tarfile.TarInfo("e0"); e.type = tarfile.DIRTYPE; e.mode = 0o755; t.addfile(e)
    i = tarfile.TarInfo("e0/" + "d/" * 10000 + "deep.txt"); i.size = 5
    t.addfile(i, io.BytesIO(b"deep\n"))
)";
    return platform::RunAndCapture({"python3", "-c", script, tar}).exitCode == 0;
}

// Removes a folder however deep its tree goes (the system's own tool goes any depth).
void RemoveAll(const std::string& folder) {
    platform::RunAndCapture({"rm", "-rf", "--", folder});
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time this process has used, its threads together (not the tools it starts): on
// a busy machine, a figure that does not grow with the waits for a free core.
double ProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A killed 7-Zip that wrote the first `written` entries: the check of its staging folder.
void KilledRun(const std::string& archive, int entries, int written, const std::string& work) {
    std::vector<double> check, listing, processor;
    size_t leftOut = 0;
    for (int run = 0; run < 3; ++run) {
        RemoveAll(work);
        extract::StagingFolder staging(work);
        for (int i = 0; i < written; ++i) {
            if (i % kPerFolder == 0)
                fs::create_directories(staging.path() + "g" + std::to_string(i / kPerFolder));
            std::ofstream(staging.path() + EntryName(i));
        }
        extract::ExtractResult built;
        built.ToolLabel = "un7z";
        built.OutDir = staging.path();
        built.Asked.known = true;
        const extract::LeaveOutCheck leaveOut =
            extract::MakeLeaveOutCheck(built, archive, BuiltTools());
        auto start = Clock::now();
        const double processorStart = ProcessorSeconds();
        int exitCode = 128 + 9;
        const std::vector<std::string> named = leaveOut(exitCode, {}).entries;
        // The job then leaves out what the run named, as it does for every run.
        extract::RemoveFailedEntries(staging.path(), named);
        leftOut = named.size();
        check.push_back(Seconds(start));
        processor.push_back(ProcessorSeconds() - processorStart);
        start = Clock::now();
        extract::ListSevenZipEntrySizes(BuiltTools(), archive, "");
        listing.push_back(Seconds(start));
    }
    RemoveAll(work);
    std::printf("killed after %d of %d entries: %zu left out, end %.3f s: 7zz listing alone "
                "%.3f s, the rest %.3f s (processor time of the program %.3f s)\n",
                written, entries, leftOut, Median(check), Median(listing),
                Median(check) - Median(listing), Median(processor));
    std::fflush(stdout);
}

// A tool that named every entry as failed: its output read, the names left out of the folder.
void EveryEntryNamed(int entries, const std::string& work) {
    std::string output;
    for (int i = 0; i < entries; ++i)
        output += "ERROR: Wrong password : " + EntryName(i) + "\n";
    std::vector<double> times;
    size_t named = 0;
    for (int run = 0; run < 3; ++run) {
        RemoveAll(work);
        fs::create_directories(work);
        const auto start = Clock::now();
        FailedEntryCollector collector;
        collector.Append(output);
        named = extract::RemoveFailedEntries(work, collector.Finish()).size();
        times.push_back(Seconds(start));
    }
    RemoveAll(work);
    std::printf("every entry named as failed: %zu names read and left out in %.3f s\n", named,
                Median(times));
    std::fflush(stdout);
}

void DeepEntry(const std::string& tar, const std::string& work) {
    std::vector<double> alone, removal, job;
    for (int run = 0; run < 3; ++run) {
        RemoveAll(work);
        auto start = Clock::now();
        platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + work + "/a", tar});
        alone.push_back(Seconds(start));
        // What removing the folders 7-Zip made costs on this file system by itself.
        start = Clock::now();
        RemoveAll(work + "/a");
        removal.push_back(Seconds(start));
        extract::ExtractInputs in;
        in.tools = BuiltTools();
        extract::ExtractJobOptions options;
        options.tools = in.tools;
        const extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        start = Clock::now();
        extract::ExtractArchiveStaged(tar, work + "/b", options, hooks);
        job.push_back(Seconds(start));
    }
    RemoveAll(work);
    std::printf("entry below 10,000 folders: 7zz x alone %.3f s, rm -rf of its folders %.3f s, "
                "job %.3f s\n",
                Median(alone), Median(removal), Median(job));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string cache =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-leftout").string();
    const int entries = argc > 2 ? std::max(kPerFolder, std::atoi(argv[2])) : 200000;
    fs::create_directories(cache);
    const std::string archive = cache + "/empty" + std::to_string(entries) + ".7z";
    const std::string tar = cache + "/deep10000.tar";
    if (!MakeEmptyEntries(archive, entries) || !MakeDeepTar(tar)) {
        std::fprintf(stderr, "could not make the archives in %s\n", cache.c_str());
        return 1;
    }
    std::printf("medians of three runs:\n");
    KilledRun(archive, entries, 0, cache + "/work");
    KilledRun(archive, entries, entries / 10, cache + "/work");
    EveryEntryNamed(entries, cache + "/work");
    DeepEntry(tar, cache + "/work");
    return 0;
}
