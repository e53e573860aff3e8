// Compressed TARs beside the tar pipelines: extraction of a .tar.zst by the job's staged road
// (zstd writing the TAR into its stage, 7z unpacking that file, link walk, mover) and by the
// program ("tessaro -ext2here_") against "tar --zstd -xf", and "tessaro -add2zstd" against
// "tar -cf - | zstd -T0 -3". Five interleaved pairs each, medians; the outputs are compared file
// by file. The program's start cost (the same two runs over a one-file tree) is timed in each
// round and shown apart. The bare pipelines of the tools the program drives ("zstd -dc | 7z x -si
// -ttar", "7z a -ttar -so | zstd -T0 -3") run in the same rounds: their ratio to tar is the floor
// those tools set, and the program's time over theirs is what the program itself adds. The plain
// TAR's extraction by 7z ("7z x t.tar") runs beside them: the staged road is the plain TAR's road
// behind one decompression into a file.
//
//   bench_tarstream [cache folder] [scale] [both|many|big]
//
// Two trees are made once in the cache folder (default: the system temporary folder +
// "/tessaro-bench-tarstream"): 20,000 files of about 10 KB in nested folders, and 1 GB in 64
// files of 16 MB. scale (default 1) divides the file count and the sizes, for a quick look.

#include "../support/BenchText.h"
#include "extract/ExtractJob.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Filler;
using bench_support::Median;
using bench_support::PrintLoad;

std::string g_user; // the scratch user of the program runs

bool Run(const std::vector<std::string>& words, const std::string& folder = "") {
    const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
    if (run.exitCode != 0)
        std::fprintf(stderr, "%s failed (%d): %s\n", words[0].c_str(), run.exitCode,
                     run.output.c_str());
    return run.exitCode == 0;
}

// "first | second" without a shell.
bool RunPipe(const std::vector<std::string>& first, const std::vector<std::string>& second,
             const std::string& folder) {
    platform::ChildProcess child;
    child.feeder = first;
    child.executable = second.front();
    child.parameters.assign(second.begin() + 1, second.end());
    child.workingFolder = folder;
    child.output = platform::OutputMode::Discard;
    return child.Start() && child.WaitForExit() == 0;
}

// The 7z the program runs: the one in its tool folder when the build has it.
std::string SevenZip() {
    const std::string own = std::string(TESSARO_BUILD_DIR) + "/res/bin/7z/7z";
    return ::access(own.c_str(), X_OK) == 0 ? own : "7zz";
}

bool RunProgram(const std::vector<std::string>& arguments, const std::string& folder) {
    platform::ChildProcess program;
    program.executable = std::string(TESSARO_BUILD_DIR) + "/tessaro";
    program.parameters = arguments;
    program.workingFolder = folder;
    program.output = platform::OutputMode::Discard;
    program.extraEnvironment = {{"QT_QPA_PLATFORM", "offscreen"},
                                {"HOME", g_user + "/home"},
                                {"XDG_CONFIG_HOME", g_user + "/config"},
                                {"XDG_RUNTIME_DIR", g_user + "/run"}};
    return program.Start() && program.WaitForExit() == 0;
}

// Each run starts with the earlier runs' output written out: a gigabyte still dirty in the page
// cache would otherwise slow whichever run comes next.
double Seconds(const std::function<bool()>& work, bool& ok) {
    ::sync();
    const auto start = Clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool SameTrees(const std::string& a, const std::string& b) {
    return platform::RunAndCapture({"diff", "-r", "--no-dereference", a, b}).exitCode == 0;
}

bool MakeTree(const std::string& folder, int files, size_t bytesPerFile, int perFolder) {
    if (fs::exists(folder + "/.complete")) return true;
    fs::remove_all(folder);
    std::mt19937 random(11);
    for (int i = 0; i < files; ++i) {
        const int group = i / perFolder;
        const std::string dir =
            folder + "/t/g" + std::to_string(group / 20) + "/f" + std::to_string(group);
        if (i % perFolder == 0) fs::create_directories(dir);
        std::ofstream(dir + "/file" + std::to_string(i) + ".txt", std::ios::binary)
            << Filler(random, bytesPerFile);
    }
    std::ofstream(folder + "/.complete").close();
    return true;
}

void Compare(const std::string& label, const std::string& tree, const std::string& work) {
    const std::string archive = work + "/t.tar.zst";
    fs::remove_all(work);
    fs::create_directories(work);
    if (!RunPipe({"tar", "-cf", "-", "t"}, {"zstd", "-q", "-T0", "-3", "-o", archive}, tree)) {
        std::fprintf(stderr, "could not make %s\n", archive.c_str());
        return;
    }
    // The program's own start cost: the same runs over a one-file tree, timed beside the others.
    const std::string one = work + "/one";
    fs::create_directories(one + "/t");
    std::ofstream(one + "/t/a.txt") << "a\n";
    if (!RunPipe({"tar", "-cf", "-", "t"}, {"zstd", "-q", "-T0", "-3", "-o", one + "/o.tar.zst"},
                 one)) {
        std::fprintf(stderr, "could not make %s/o.tar.zst\n", one.c_str());
        return;
    }
    const std::string sevenZip = SevenZip();
    // The plain TAR the archive holds, for the plain road.
    const std::string plain = work + "/plain.tar";
    if (!Run({"zstd", "-q", "-d", archive, "-o", plain})) return;
    std::vector<double> tarX, floorX, plainX, jobX, programX, tarC, floorC, programC, startX,
        startC;
    bool ok = true, same = true;
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(one + "/x");
        fs::create_directories(one + "/x");
        fs::create_hard_link(one + "/o.tar.zst", one + "/x/t.tar.zst");
        startX.push_back(Seconds(
            [&] {
                return RunProgram({"-ext2here_", "t.tar.zst"}, one + "/x");
            },
            ok));
        fs::remove(one + "/t.tar.zst");
        startC.push_back(Seconds([&] { return RunProgram({"-add2zstd", "t"}, one); }, ok));
        for (const char* folder : {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/p"})
            fs::remove_all(work + folder);
        for (const char* folder : {"/a", "/c", "/d", "/e", "/f", "/g", "/p"})
            fs::create_directories(work + folder);
        tarX.push_back(Seconds(
            [&] {
                return Run({"tar", "--zstd", "-xf", archive, "-C", work + "/a"});
            },
            ok));
        floorX.push_back(Seconds(
            [&] {
                return RunPipe({"zstd", "-q", "-dc", archive},
                               {sevenZip, "x", "-si", "-ttar", "-o" + work + "/f"}, work);
            },
            ok));
        plainX.push_back(Seconds(
            [&] {
                return Run({sevenZip, "x", "-bd", "-o" + work + "/p", plain});
            },
            ok));
        jobX.push_back(Seconds(
            [&] {
                extract::ExtractInputs in;
                in.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
                in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
                in.readsInnerTar = true;
                extract::ExtractJobOptions options;
                options.tools = in.tools;
                const extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
                return extract::ExtractArchiveStaged(archive, work + "/b", options, hooks)
                    .succeeded;
            },
            ok));
        fs::create_hard_link(archive, work + "/c/t.tar.zst");
        programX.push_back(Seconds(
            [&] {
                return RunProgram({"-ext2here_", "t.tar.zst"}, work + "/c");
            },
            ok));
        fs::remove(work + "/c/t.tar.zst");
        same = same && SameTrees(work + "/a", work + "/b") && SameTrees(work + "/a", work + "/c") &&
               SameTrees(work + "/a", work + "/f") && SameTrees(work + "/a", work + "/p");

        fs::remove(work + "/d/t.tar.zst");
        tarC.push_back(Seconds(
            [&] {
                return RunPipe({"tar", "-cf", "-", "t"},
                               {"zstd", "-q", "-T0", "-3", "-o", work + "/d/t.tar.zst"}, tree);
            },
            ok));
        floorC.push_back(Seconds(
            [&] {
                return RunPipe({sevenZip, "a", "-ttar", "-so", "-an", "t"},
                               {"zstd", "-q", "-T0", "-3", "-o", work + "/g/t.tar.zst"}, tree);
            },
            ok));
        // The program names its archive after the input, beside it.
        fs::remove(tree + "/t.tar.zst");
        programC.push_back(Seconds([&] { return RunProgram({"-add2zstd", "t"}, tree); }, ok));
        std::error_code moved;
        fs::rename(tree + "/t.tar.zst", work + "/e/t.tar.zst", moved);
        ok = ok && !moved;
        fs::create_directories(work + "/e/x");
        same = same && Run({"tar", "--zstd", "-xf", work + "/e/t.tar.zst", "-C", work + "/e/x"}) &&
               SameTrees(work + "/a/t", work + "/e/x/t");
        fs::create_directories(work + "/g/x");
        same = same && Run({"tar", "--zstd", "-xf", work + "/g/t.tar.zst", "-C", work + "/g/x"}) &&
               SameTrees(work + "/a/t", work + "/g/x/t");
        fs::remove_all(work + "/e");
        fs::create_directories(work + "/e");
        std::printf(
            "  run %d: x tar %.3f  zstd|7z %.3f  7z plain %.3f  job %.3f  program %.3f (one "
            "file %.3f)   c tar|zstd %.3f  7z|zstd %.3f  program %.3f (one file %.3f)\n",
            run + 1, tarX.back(), floorX.back(), plainX.back(), jobX.back(), programX.back(),
            startX.back(), tarC.back(), floorC.back(), programC.back(), startC.back());
        std::fflush(stdout);
    }
    fs::remove_all(work);
    const double tx = Median(tarX), fx = Median(floorX), jx = Median(jobX), px = Median(programX);
    const double lx = Median(plainX);
    const double tc = Median(tarC), fc = Median(floorC), pc = Median(programC);
    const double sx = Median(startX), sc = Median(startC);
    std::printf(
        "%s, medians:\n"
        "  extraction: tar --zstd -xf %.3f s\n"
        "    floor, zstd -dc | 7z x -si -ttar   %.3f s (%.3fx)\n"
        "    the plain TAR, 7z x t.tar          %.3f s (%.3fx)\n"
        "    job (staged TAR)                   %.3f s (%.3fx; %.3fx of the floor, %.3fx of "
        "the plain TAR)\n"
        "    tessaro -ext2here_                 %.3f s (%.3fx; less the start cost %.3f s: "
        "%.3fx, %.3fx of the floor)   target 1.10x\n"
        "  creation:   tar -cf - | zstd -T0 -3 %.3f s\n"
        "    floor, 7z a -ttar -so | zstd -T0 -3 %.3f s (%.3fx)\n"
        "    tessaro -add2zstd                  %.3f s (%.3fx; less the start cost %.3f s: "
        "%.3fx, %.3fx of the floor)   target 1.10x\n"
        "  start cost: the same program runs over one file; the floor: the tools the program "
        "drives, piped bare\n"
        "  outputs %s%s\n",
        label.c_str(), tx, fx, fx / tx, lx, lx / tx, jx, jx / tx, jx / fx, jx / lx, px, px / tx, sx,
        (px - sx) / tx, (px - sx) / fx, tc, fc, fc / tc, pc, pc / tc, sc, (pc - sc) / tc,
        (pc - sc) / fc, same ? "identical (diff -r)" : "DIFFER", ok ? "" : "   (a run failed)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::string cache =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-tarstream").string();
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const std::string which = argc > 3 ? argv[3] : "both";
    g_user = cache + "/user";
    for (const char* part : {"/home", "/config", "/run"})
        fs::create_directories(g_user + part);
    ::chmod((g_user + "/run").c_str(), 0700);
    const std::string suffix = scale == 1 ? "" : "-scale" + std::to_string(scale);
    const std::string many = cache + "/many" + suffix;
    const std::string big = cache + "/big" + suffix;
    std::printf("making the trees in %s ...\n", cache.c_str());
    std::fflush(stdout);
    if (!MakeTree(many, 20000 / scale, 10 * 1024, 100) ||
        !MakeTree(big, 64, size_t(16 << 20) / size_t(scale), 8)) {
        std::fprintf(stderr, "could not make the trees in %s\n", cache.c_str());
        return 1;
    }
    PrintLoad();
    if (which != "big")
        Compare(std::to_string(20000 / scale) + " files of 10 KB", many, cache + "/work");
    if (which != "many")
        Compare(std::to_string(1024 / scale) + " MB in 64 files", big, cache + "/work");
    PrintLoad();
    return 0;
}
