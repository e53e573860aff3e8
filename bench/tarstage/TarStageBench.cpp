// A compressed TAR's extraction, test and list by the program ("tessaro -ext2here_", "-ext2test",
// "-ext2list") against the two tools run by hand (the decompressor writing the TAR into a file,
// then 7-Zip on that file, the file removed) and against the pipe ("zstd -dc | 7z x -si -ttar"),
// for .tar.zst, .tar.xz and .tar.gz of 1 GB: one file, and 20,000 small files. Each run prints its
// time, the peak of the extra disk it took beyond what it delivers (the TAR file by hand, the
// program's staged TAR), and the peak of what it kept in the runtime folder (a RAM disk of the
// session on a desktop). Rounds are interleaved; the medians are compared with the targets:
// within 1.10x of the tools by hand, no RAM folder used, within 1.25x of the pipe.
//
// The change road: one small entry deleted, one file added inside an opened .tar.zst (-19),
// .tar.gz (-9) and .tar.xz (-6), by the program (opened in its browser, changed as a user does)
// against the tools by hand at the archive's level ("zstd -dc | tar --delete | zstd -T0 -19"),
// with the time, the size of the result, the peak extra disk and the RAM folder. The program's
// time is given whole (start, opening, change, close) and for the change alone, from the Yes to
// its new listing: the write-back the tools by hand stand for.
//
//   bench_tarstage [cache folder] [scale] [rounds] [one|many|both] [zst|xz|gz|both]
//                  [read|change|both]
//
// The trees and archives are made once in the cache folder (default: the system temporary folder
// + "/tessaro-bench-tarstage"); scale divides the sizes and the file count, for a quick look.

#include "../support/BenchText.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench_support::Filler;
using bench_support::Median;
using bench_support::PrintLoad;

std::string g_user; // the scratch user of the program runs

// The 7-Zip the program runs: the one in its tool folder when the build has it.
std::string SevenZip() {
    const std::string own = std::string(TESSARO_BUILD_DIR) + "/res/bin/7z/7z";
    return ::access(own.c_str(), X_OK) == 0 ? own : "7zz";
}

bool Run(const std::vector<std::string>& words, const std::string& folder = "") {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.workingFolder = folder;
    child.output = platform::OutputMode::Discard;
    const bool ok = child.Start() && child.WaitForExit() == 0;
    if (!ok) std::fprintf(stderr, "%s failed\n", words.front().c_str());
    return ok;
}

// "first > file" or "first | second", without a shell.
bool RunPipe(const std::vector<std::string>& first, const std::vector<std::string>& second,
             const std::string& folder, const std::string& outputFile = "") {
    platform::ChildProcess child;
    child.feeder = first;
    child.executable = second.front();
    child.parameters.assign(second.begin() + 1, second.end());
    child.workingFolder = folder;
    child.output = platform::OutputMode::Discard;
    child.outputFile = outputFile;
    const bool ok = child.Start() && child.WaitForExit() == 0;
    if (!ok) std::fprintf(stderr, "%s | %s failed\n", first[0].c_str(), second[0].c_str());
    return ok;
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
                                {"XDG_CACHE_HOME", g_user + "/cache"},
                                {"XDG_RUNTIME_DIR", g_user + "/run"}};
    const bool ok = program.Start() && program.WaitForExit() == 0;
    if (!ok) std::fprintf(stderr, "tessaro %s failed\n", arguments[0].c_str());
    return ok;
}

// The bytes the files below folder take (links not followed; folders named by skip left out).
uint64_t BytesBelow(const std::string& folder, const std::string& skip = "") {
    uint64_t total = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (!skip.empty() && name == skip)) continue;
        struct stat info {};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            total += BytesBelow(path);
        else if (S_ISREG(info.st_mode))
            total += uint64_t(info.st_blocks) * 512;
    }
    ::closedir(dir);
    return total;
}

// The TAR files staged at the top of the program's stage folders in folder (".qetmp...").
uint64_t StagedTarBytes(const std::string& folder) {
    uint64_t total = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(".qetmp", 0) != 0) continue;
        DIR* stage = ::opendir((folder + "/" + name).c_str());
        if (!stage) continue;
        while (const dirent* item = ::readdir(stage)) {
            const std::string file = folder + "/" + name + "/" + item->d_name;
            struct stat info {};
            if (fs::path(file).extension() == ".tar" && ::lstat(file.c_str(), &info) == 0 &&
                S_ISREG(info.st_mode))
                total += uint64_t(info.st_blocks) * 512;
        }
        ::closedir(stage);
    }
    ::closedir(dir);
    return total;
}

// What a run took beside what it delivers, read every few milliseconds while it runs.
struct Peaks {
    uint64_t disk = 0; // extra disk: the TAR file by hand, the program's staged TARs
    uint64_t ram = 0;  // the runtime folder
};

class PeakWatch {
public:
    explicit PeakWatch(std::function<uint64_t()> disk) : disk_(std::move(disk)) {
        thread_ = std::thread([this] {
            while (!done_) {
                Read();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    Peaks Finish() {
        done_ = true;
        thread_.join();
        Read();
        return peaks_;
    }

private:
    void Read() {
        peaks_.disk = std::max(peaks_.disk, disk_());
        peaks_.ram = std::max(peaks_.ram, BytesBelow(g_user + "/run"));
    }
    std::function<uint64_t()> disk_;
    std::atomic<bool> done_{false};
    Peaks peaks_;
    std::thread thread_;
};

struct Timed {
    double seconds = 0;
    Peaks peaks;
};

Timed Measure(const std::function<bool()>& work, const std::function<uint64_t()>& disk, bool& ok) {
    // Each run starts with the earlier runs' output written out: a gigabyte still dirty in the
    // page cache would otherwise slow whichever run comes next.
    ::sync();
    PeakWatch watch(disk);
    const auto start = Clock::now();
    ok = work() && ok;
    Timed timed;
    timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    timed.peaks = watch.Finish();
    return timed;
}

bool MakeTree(const std::string& folder, int files, size_t bytesPerFile, int perFolder) {
    if (fs::exists(folder + "/.complete")) return true;
    fs::remove_all(folder);
    std::mt19937 random(17);
    for (int i = 0; i < files; ++i) {
        const int group = i / perFolder;
        const std::string dir =
            folder + "/t/g" + std::to_string(group / 20) + "/f" + std::to_string(group);
        if (i % perFolder == 0) fs::create_directories(dir);
        std::ofstream out(dir + "/file" + std::to_string(i) + ".txt", std::ios::binary);
        // Large files in pieces: the filler of 1 GB is not held at once.
        for (size_t done = 0; done < bytesPerFile;) {
            const size_t piece = std::min<size_t>(bytesPerFile - done, 16 << 20);
            out << Filler(random, piece);
            done += piece;
        }
    }
    std::ofstream(folder + "/.complete").close();
    return true;
}

bool SameTrees(const std::string& a, const std::string& b) {
    return Run({"diff", "-r", "--no-dereference", a, b});
}

struct Format {
    const char* extension;
    std::vector<std::string> compress; // writes t.tar.EXT from t.tar
    std::vector<std::string> decompress;
};

void PrintRow(const char* label, const std::vector<Timed>& runs, double handMedian,
              double pipeMedian) {
    std::vector<double> seconds;
    uint64_t disk = 0, ram = 0;
    for (const Timed& run : runs) {
        seconds.push_back(run.seconds);
        disk = std::max(disk, run.peaks.disk);
        ram = std::max(ram, run.peaks.ram);
    }
    const double median = Median(seconds);
    std::printf("      %-10s %8.3f s  %6.3fx by hand  %6.3fx the pipe   extra disk %8.1f MB   "
                "RAM folder %6.1f MB\n",
                label, median, median / handMedian, median / pipeMedian, disk / 1e6, ram / 1e6);
}

double MedianOf(const std::vector<Timed>& runs) {
    std::vector<double> seconds;
    for (const Timed& run : runs)
        seconds.push_back(run.seconds);
    return Median(seconds);
}

// One archive: each operation by hand, by the pipe and by the program, in interleaved rounds.
void Compare(const std::string& label, const std::string& tree, const std::string& work,
             const Format& format, int rounds) {
    const std::string tar = work + "/../" + label + ".tar";
    const std::string archive = work + "/../" + label + ".tar." + format.extension;
    if (!fs::exists(tar) && !RunPipe({"tar", "-cf", "-", "t"}, {"cat"}, tree, tar)) return;
    if (!fs::exists(archive)) {
        std::vector<std::string> compress = format.compress;
        compress.push_back(tar);
        if (!RunPipe(compress, {"cat"}, work, archive + ".part")) return;
        fs::rename(archive + ".part", archive);
    }
    const std::string sevenZip = SevenZip();
    bool ok = true, same = true;
    struct Op {
        const char* name;
        const char* word; // 7-Zip's
        const char* program;
    };
    const Op ops[] = {
        {"extract", "x", "-ext2here_"}, {"test", "t", "-ext2test"}, {"list", "l", "-ext2list"}};
    std::printf("%s, .tar.%s (%.1f MB compressed, TAR %.1f MB):\n", label.c_str(), format.extension,
                fs::file_size(archive) / 1e6, fs::file_size(tar) / 1e6);
    for (const Op& op : ops) {
        std::vector<Timed> hand, pipe, program;
        const bool extracts = std::string(op.word) == "x";
        for (int round = 0; round < rounds; ++round) {
            for (const char* folder : {"/hand", "/pipe", "/program"}) {
                fs::remove_all(work + folder);
                fs::create_directories(work + folder);
            }
            const std::string staged = work + "/hand.tar";
            std::vector<std::string> decompress = format.decompress;
            decompress.push_back(archive);
            hand.push_back(Measure(
                [&] {
                    std::vector<std::string> seven{sevenZip, op.word, "-bd"};
                    if (extracts) seven.push_back("-o" + work + "/hand");
                    seven.push_back(staged);
                    const bool done = RunPipe(decompress, {"cat"}, work, staged) && Run(seven);
                    fs::remove(staged);
                    return done;
                },
                [&] {
                    struct stat info {};
                    return ::lstat(staged.c_str(), &info) == 0 ? uint64_t(info.st_blocks) * 512 : 0;
                },
                ok));
            pipe.push_back(Measure(
                [&] {
                    std::vector<std::string> seven{sevenZip, op.word, "-bd", "-si", "-ttar"};
                    if (extracts) seven.push_back("-o" + work + "/pipe");
                    return RunPipe(decompress, seven, work);
                },
                [] { return uint64_t(0); }, ok));
            const std::string placed = work + "/program/t.tar." + format.extension;
            fs::create_hard_link(archive, placed);
            program.push_back(Measure(
                [&] {
                    return RunProgram({op.program, placed}, work + "/program");
                },
                [&] {
                    return StagedTarBytes(work + "/program") +
                           BytesBelow(g_user + "/cache/tessaro");
                },
                ok));
            fs::remove(placed);
            if (extracts)
                same = same && SameTrees(work + "/hand", work + "/pipe") &&
                       SameTrees(work + "/hand", work + "/program");
        }
        const double handMedian = MedianOf(hand), pipeMedian = MedianOf(pipe);
        std::printf("  %s (medians of %d rounds):\n", op.name, rounds);
        PrintRow("by hand", hand, handMedian, pipeMedian);
        PrintRow("the pipe", pipe, handMedian, pipeMedian);
        PrintRow("tessaro", program, handMedian, pipeMedian);
        const double program_ = MedianOf(program);
        std::printf("      targets: tessaro within 1.10x by hand (%s), within 1.25x of the pipe "
                    "(%s), no RAM folder (%s)\n",
                    program_ <= 1.10 * handMedian ? "met" : "NOT MET",
                    program_ <= 1.25 * pipeMedian ? "met" : "NOT MET",
                    std::all_of(program.begin(), program.end(),
                                [](const Timed& t) { return t.peaks.ram < (1u << 20); })
                        ? "met"
                        : "NOT MET");
        std::fflush(stdout);
    }
    for (const char* folder : {"/hand", "/pipe", "/program"})
        fs::remove_all(work + folder);
    std::printf("  outputs %s%s\n", same ? "identical (diff -r)" : "DIFFER",
                ok ? "" : "   (a run failed)");
    std::fflush(stdout);
}

// A compressed TAR as the change road takes it: written at its own level (which the program
// reads from its header and keeps), with the tools a user types for it by hand.
struct ChangeFormat {
    const char* extension;
    const char* compress;   // a shell filter: standard input to standard output
    const char* decompress; // the same, expanding
};

// A shell line (the tools by hand, as a user types them).
bool Shell(const std::string& line, const std::string& folder) {
    return Run({"sh", "-c", line}, folder);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The names a compressed TAR holds, sorted (where an added entry goes is the tool's choice).
std::string NamesIn(const std::string& archive, const ChangeFormat& format) {
    return platform::RunAndCapture({"sh", "-c",
                                    std::string(format.decompress) + " < " + Quoted(archive) +
                                        " | tar -tf - | LC_ALL=C sort"})
        .output;
}

// The bytes of the TAR a compressed TAR holds.
uint64_t TarSizeOf(const std::string& archive, const ChangeFormat& format) {
    const auto counted = platform::RunAndCapture(
        {"sh", "-c", std::string(format.decompress) + " < " + Quoted(archive) + " | wc -c"});
    return std::strtoull(counted.output.c_str(), nullptr, 10);
}

// The disk a file takes (its blocks, as the extra disk is read).
uint64_t DiskOf(const std::string& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? uint64_t(info.st_blocks) * 512 : 0;
}

// The disk the TAR a compressed TAR holds takes when written as a file beside it here.
uint64_t TarDiskOf(const std::string& archive, const ChangeFormat& format,
                   const std::string& folder) {
    const std::string tar = folder + "/measured.tar";
    Shell(std::string(format.decompress) + " < " + Quoted(archive) + " > " + Quoted(tar), folder);
    const uint64_t disk = DiskOf(tar);
    fs::remove(tar);
    return disk;
}

// Now, by the clock file times carry.
double RealNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// When the test step "dump" wrote file: the program's own moment.
double WrittenAt(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

void PrintChangeRow(const char* label, const std::vector<Timed>& runs, double handMedian,
                    uint64_t size, uint64_t handSize, uint64_t tarSize, uint64_t archiveSize) {
    std::vector<double> seconds;
    uint64_t disk = 0, ram = 0;
    for (const Timed& run : runs) {
        seconds.push_back(run.seconds);
        disk = std::max(disk, run.peaks.disk);
        ram = std::max(ram, run.peaks.ram);
    }
    const double median = Median(seconds);
    std::printf(
        "      %-10s %8.3f s  %6.3fx by hand   result %8.1f MB (%6.3fx by hand)   extra disk "
        "%8.1f MB (%5.2fx TAR+archive)   RAM folder %6.1f MB\n",
        label, median, median / handMedian, size / 1e6, double(size) / double(handSize), disk / 1e6,
        double(disk) / double(tarSize + archiveSize), ram / 1e6);
}

// The program's run as the user sees it: the opening of the archive (its TAR written into the
// program's copy), the change, from the Yes to its new listing, and the whole run with the start
// and the close.
struct ChangeRun {
    Timed whole;
    double opening = 0;
    double change = 0;
};

// A change inside an opened compressed TAR (one small entry deleted; one file added) by the
// program, opened in its browser and changed there as a user does it, against the tools by hand
// at the archive's own level. Extra disk: what the run holds beside the archive (by hand its TAR
// and the new archive; the program's stage, temporaries and work folder).
void CompareChange(const std::string& label, const std::string& tree, const std::string& work,
                   const ChangeFormat& format, int rounds) {
    // Two small entries beside the tree: a.txt is deleted, b.txt stays next to it in the list.
    std::ofstream(tree + "/a.txt") << "delete me\n";
    std::ofstream(tree + "/b.txt") << "keep me\n";
    fs::create_directories(work + "/new");
    std::ofstream(work + "/new/new.txt") << "added\n";
    const std::string archive = work + "/../" + label + "-change.tar." + format.extension;
    if (!fs::exists(archive)) {
        if (!Shell("tar -cf - a.txt b.txt t | " + std::string(format.compress) + " > " +
                       Quoted(archive + ".part"),
                   tree))
            return;
        fs::rename(archive + ".part", archive);
    }
    const uint64_t tarSize = TarSizeOf(archive, format);
    const uint64_t archiveSize = fs::file_size(archive);
    std::printf("%s, .tar.%s changed (%.1f MB compressed by \"%s\", TAR %.1f MB):\n", label.c_str(),
                format.extension, archiveSize / 1e6, format.compress, tarSize / 1e6);
    struct Op {
        const char* name;
        std::string hand;  // the tools by hand, writing hand/out from the archive
        std::string steps; // {OPENED} and {CHANGED}: the moments the dumps mark
    };
    const std::string in = Quoted(archive);
    const Op ops[] = {
        {"delete one entry",
         std::string(format.decompress) + " < " + in + " | tar --delete -f - a.txt | " +
             format.compress + " > out",
         "patience 1800000; waitfor ListViewBrowser[1]=a.txt; dump {OPENED}; "
         "click ListViewBrowser[1]; "
         "click pmdelfromarchive; waitfor FormDlg/byes; dump {ASKED}; click FormDlg/byes; "
         "waitfor ListViewBrowser[1]=b.txt; dump {CHANGED}; close"},
        {"add one file",
         std::string(format.decompress) + " < " + in + " > h.tar && tar -rf h.tar -C " +
             Quoted(work + "/new") + " new.txt && " + format.compress +
             " < h.tar > out && rm h.tar",
         "patience 1800000; waitfor ListViewBrowser[1]=a.txt; dump {OPENED}; "
         "click ButtonUn7zaAdd; file " +
             work +
             "/new/new.txt; click pmAddFile; waitfor StringGridAdd[1]; dump {ASKED}; "
             "click ButtonArchiveOK; waitfor ListViewBrowser[3]=new.txt; dump {CHANGED}; close"},
    };
    const auto marked = [&](std::string steps) {
        for (const char* mark : {"{OPENED}", "{ASKED}", "{CHANGED}"}) {
            const std::string file =
                g_user + "/" + std::string(mark).substr(1, std::strlen(mark) - 2) + ".dump";
            steps.replace(steps.find(mark), std::strlen(mark), file);
        }
        return steps;
    };
    for (const Op& op : ops) {
        std::vector<Timed> hand, program;
        std::vector<double> openings, changes;
        uint64_t handSize = 0, programSize = 0;
        bool ok = true, same = true;
        for (int round = 0; round < rounds; ++round) {
            for (const char* folder : {"/hand", "/program"}) {
                fs::remove_all(work + folder);
                fs::create_directories(work + folder);
            }
            hand.push_back(Measure([&] { return Shell(op.hand, work + "/hand"); },
                                   [&] { return BytesBelow(work + "/hand"); }, ok));
            handSize = fs::file_size(work + "/hand/out");
            const std::string placed = work + "/program/t.tar." + format.extension;
            fs::copy_file(archive, placed);
            ::sync();
            // What earlier runs left in the program's cache is not this run's.
            const uint64_t cacheBefore = BytesBelow(g_user + "/cache/tessaro");
            double startedAt = 0;
            program.push_back(Measure(
                [&] {
                    startedAt = RealNow();
                    platform::ChildProcess run;
                    run.executable = std::string(TESSARO_BUILD_DIR) + "/tessaro";
                    run.parameters = {"-ext2open", placed};
                    run.workingFolder = work + "/program";
                    run.output = platform::OutputMode::Discard;
                    run.extraEnvironment = {{"QT_QPA_PLATFORM", "offscreen"},
                                            {"HOME", g_user + "/home"},
                                            {"XDG_CONFIG_HOME", g_user + "/config"},
                                            {"XDG_CACHE_HOME", g_user + "/cache"},
                                            {"XDG_RUNTIME_DIR", g_user + "/run"},
                                            {"TESSARO_TEST_STEPS", marked(op.steps)}};
                    const bool done = run.Start() && run.WaitForExit() == 0;
                    if (!done) std::fprintf(stderr, "tessaro %s failed\n", op.name);
                    return done;
                },
                [&] {
                    const uint64_t below =
                        BytesBelow(work + "/program") + BytesBelow(g_user + "/cache/tessaro");
                    return below > archiveSize + cacheBefore ? below - archiveSize - cacheBefore
                                                             : 0;
                },
                ok));
            programSize = fs::file_size(placed);
            same = same && NamesIn(placed, format) == NamesIn(work + "/hand/out", format);
            const double opened = WrittenAt(g_user + "/OPENED.dump");
            const double asked = WrittenAt(g_user + "/ASKED.dump");
            const double changed = WrittenAt(g_user + "/CHANGED.dump");
            openings.push_back(opened > startedAt ? opened - startedAt : 0);
            changes.push_back(asked > 0 && changed > asked ? changed - asked : 0);
        }
        const double handMedian = MedianOf(hand);
        std::printf("  %s (medians of %d rounds):\n", op.name, rounds);
        PrintChangeRow("by hand", hand, handMedian, handSize, handSize, tarSize, archiveSize);
        PrintChangeRow("tessaro", program, handMedian, programSize, handSize, tarSize, archiveSize);
        uint64_t disk = 0;
        for (const Timed& run : program)
            disk = std::max(disk, run.peaks.disk);
        const double change = Median(changes);
        std::printf("        of which: opening (its TAR written into the program's copy) %.3f s, "
                    "the change from the Yes to its new listing %.3f s (%.3fx by hand)\n",
                    Median(openings), change, change / handMedian);
        // The TAR is the larger of the two, before the change and after it (an add grows it),
        // each as it takes this disk written as a file at once, as the new archive does. A file
        // written in pieces beside another takes an extent block or two more (4 KiB each): 64 KiB
        // stand for the file system's bookkeeping.
        const std::string result = work + "/program/t.tar." + format.extension;
        constexpr uint64_t kBookkeeping = 64 << 10;
        const uint64_t bound = std::max(TarDiskOf(archive, format, work + "/program"),
                                        TarDiskOf(result, format, work + "/program")) +
                               DiskOf(result) + kBookkeeping;
        std::printf("      targets: the change within 1.25x by hand (%s), result within 2%% of by "
                    "hand's size (%s), extra disk at most the TAR plus the new archive (%s: %.3f "
                    "MB of %.3f MB); entries %s%s\n",
                    ok && change > 0 && change <= 1.25 * handMedian ? "met" : "NOT MET",
                    double(programSize) <= 1.02 * double(handSize) ? "met" : "NOT MET",
                    disk <= bound ? "met" : "NOT MET", disk / 1e6, bound / 1e6,
                    same ? "as by hand" : "DIFFER from by hand", ok ? "" : "   (a run failed)");
        std::fflush(stdout);
    }
    for (const char* folder : {"/hand", "/program"})
        fs::remove_all(work + folder);
}

} // namespace

int main(int argc, char** argv) {
    const std::string cache =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "tessaro-bench-tarstage").string();
    const int scale = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string which = argc > 4 ? argv[4] : "both";
    const std::string formats = argc > 5 ? argv[5] : "both";
    const std::string roads = argc > 6 ? argv[6] : "both";
    g_user = cache + "/user";
    for (const char* part : {"/home", "/config", "/cache", "/run"})
        fs::create_directories(g_user + part);
    ::chmod((g_user + "/run").c_str(), 0700);
    const std::string suffix = scale == 1 ? "" : "-scale" + std::to_string(scale);
    const std::string one = cache + "/one" + suffix;
    const std::string many = cache + "/many" + suffix;
    constexpr size_t kGigabyte = size_t(1) << 30;
    std::printf("making the trees and archives in %s ...\n", cache.c_str());
    std::fflush(stdout);
    if (!MakeTree(one, 1, kGigabyte / size_t(scale), 1) ||
        !MakeTree(many, 20000 / scale, kGigabyte / 20000, 100)) {
        std::fprintf(stderr, "could not make the trees in %s\n", cache.c_str());
        return 1;
    }
    const std::vector<Format> kFormats = {
        {"zst", {"zstd", "-q", "-T0", "-3", "-c"}, {"zstd", "-q", "-dc"}},
        {"xz", {"xz", "-T0", "-0", "-c"}, {"xz", "-T0", "-dc"}},
        {"gz", {"pigz", "-6", "-c"}, {"pigz", "-dc"}},
    };
    const std::vector<ChangeFormat> kChangeFormats = {
        {"zst", "zstd -q -T0 -19", "zstd -q -dc"},
        {"gz", "pigz -9", "pigz -dc"},
        {"xz", "xz -q -T0 -6", "xz -q -T0 -dc"},
    };
    PrintLoad();
    if (roads != "read") {
        for (const ChangeFormat& format : kChangeFormats) {
            if (formats != "both" && formats != format.extension) continue;
            if (which != "many") {
                fs::create_directories(one + "-work");
                CompareChange("one" + suffix, one, one + "-work", format, rounds);
            }
            if (which != "one") {
                fs::create_directories(many + "-work");
                CompareChange("many" + suffix, many, many + "-work", format, rounds);
            }
            PrintLoad();
        }
        if (roads == "change") return 0;
    }
    for (const Format& format : kFormats) {
        if (formats != "both" && formats != format.extension) continue;
        if (which != "many") {
            fs::create_directories(one + "-work");
            Compare("one" + suffix, one, one + "-work", format, rounds);
        }
        if (which != "one") {
            fs::create_directories(many + "-work");
            Compare("many" + suffix, many, many + "-work", format, rounds);
        }
        PrintLoad();
    }
    return 0;
}
