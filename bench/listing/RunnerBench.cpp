// The listing runner on real archives: a flat listing of F folders of N empty files through
// RunListing into the listing model, paired with the same 7zz command alone (output read and
// dropped); the longest stall of a 1 ms timer on the calling thread during a run; how long a stop
// takes until no process of the tool's group is left; and whether the password of a
// header-encrypted archive ever shows in the tool's command line or environment. A second mode
// lists one item under 60,000 nested folders.

#include "RunnerBench.h"

#include "listing/ListingRunner.h"
#include "listing/SevenZipListParsers.h"
#include "listing/ToolOutputStream.h"
#include "platform/CommandWords.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The number is padded to four digits, so Numbered("d", 7) gives d0007 and Numbered("f", 12,
// ".txt") gives f0012.txt. A number above 9999 takes more digits.
std::string Numbered(const char* prefix, int number, const char* suffix = "") {
    char text[64];
    std::snprintf(text, sizeof text, "%s%04d%s", prefix, number, suffix);
    return text;
}

// An archive of `folders` folders of `files` empty files, kept in the cache.
bool EnsureArchive(const fs::path& cache, int folders, int files, const std::string& password,
                   fs::path& archive) {
    // The plain 1000 x 1000 archive gets the fixed name that OpenBench looks for in the cache.
    // Other shapes carry their sizes: 100 folders of 1000 files with a password become
    // runner-100x1000-encrypted.7z.
    std::string name = folders == 1000 && files == 1000 && password.empty()
                           ? std::string("million.7z")
                           : "runner-" + std::to_string(folders) + "x" + std::to_string(files) +
                                 (password.empty() ? "" : "-encrypted") + ".7z";
    archive = cache / name;
    // An existing file counts as complete, because the final name is given by the rename at the
    // end, after 7zz has succeeded.
    if (fs::exists(archive)) return true;
    fs::create_directories(cache);
    // A tree left by an interrupted run is cleared first, or its extra files would be packed and
    // the entry count would no longer match the name.
    fs::path tree = cache / ("tree-" + name);
    fs::remove_all(tree);
    std::printf("making %s ...\n", archive.c_str());
    std::fflush(stdout);
    for (int folder = 0; folder < folders; ++folder) {
        fs::path dir = tree / Numbered("d", folder);
        fs::create_directories(dir);
        for (int file = 0; file < files; ++file) {
            int fd = ::open((dir / Numbered("f", file, ".txt")).c_str(),
                            O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            ::close(fd);
        }
    }
    // The archive grows under a temporary name in the same directory. A leftover must go, since
    // 7zz's a command adds to an archive that already exists, and -t7z states the format because
    // this name does not end in .7z.
    fs::path partial = cache / (name + ".partial");
    fs::remove(partial);
    std::vector<std::string> command{"7zz", "a", "-bd", "-mx1", "-t7z"};
    if (!password.empty()) {
        // With the headers encrypted too, even the names cannot be listed without the password, so
        // the later listing has to supply it.
        command.push_back("-mhe=on");
        command.push_back("-p" + password);
    }
    command.push_back(partial.string());
    command.push_back("d*");
    listing::StreamedRun run = listing::StreamToolOutput(
        command, [](std::string_view) {}, tree.string());
    // The tree goes before the exit code is looked at, so a failed packing does not leave a
    // million small files behind.
    fs::remove_all(tree);
    if (run.exitCode != 0) {
        std::printf("7zz a failed (%d): %s\n", run.exitCode, run.errorTail.c_str());
        return false;
    }
    fs::rename(partial, archive);
    return true;
}

// One runner with its own model and settings.
struct Runner {
    listing::ListingTables tables;
    listing::ListingState state;
    listing::ListingOptions options;
    listing::ArchiverStdinText stdinText;
    ProcessOptions processOptions;
    // Members are initialised in the order of their declaration, and this one is built from the
    // five above it, so it must stay last.
    listing::ListingRunner run{tables, state, options, stdinText, processOptions};

    Runner() {
        run.settings.speedOptimization = 0; // a flat view of every entry: no output cap
        run.backendKey = "UN7Z";
        run.includeFilter = "*";
        state.listingStyle = "slt";
        // Running the event loop from inside the listing is what lets the tick timer of
        // RunnerFigures fire while RunListing holds the calling thread. It needs a living
        // QCoreApplication.
        run.hooks.processEvents = [] { QCoreApplication::processEvents(); };
    }
};

std::string FlatCommand(const std::string& archive) {
    // The result is one quoted string, as RunListing takes it; RunnerFigures splits the same
    // string into words for the direct runs, so both sides give 7zz the same arguments. The -bb0,
    // -bse0 and -bsp0 switches keep log, error and progress text out of the way, and the quoted
    // pattern includes all names recursively.
    return QuoteForCommandLine(platform::FindExecutable("7zz")) + " l -slt -bb0 -bse0 -bsp0 " +
           QuoteForCommandLine(archive) + " \"-ir!*\"";
}

// The processes whose parent is this program.
std::vector<int> ChildProcesses() {
    std::vector<int> children;
    int self = ::getpid();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9') continue;
        // A process may end between the directory scan and this read; the empty text then has no
        // closing parenthesis and the entry is skipped.
        std::string stat = ReadTextFile(entry.path().string() + "/stat").value_or("");
        // The command name stands in parentheses and may itself hold spaces or parentheses, so
        // fields are counted from the last one. In "1234 (7zz) S 1200 1234", the text from close +
        // 2 is "S 1200 1234": the state is skipped and 1200 is the parent. The skipped field does
        // not count in sscanf's result, hence the 1.
        size_t close = stat.rfind(')');
        int parent = 0;
        if (close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent) != 1)
            continue;
        if (parent == self) children.push_back(std::stoi(name));
    }
    return children;
}

bool GroupMemberLives(int group) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string stat = ReadTextFile(entry.path().string() + "/stat").value_or("");
        size_t close = stat.rfind(')');
        char state = 0;
        int parent = 0, processGroup = 0;
        if (close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 2, "%c %d %d", &state, &parent, &processGroup) != 3)
            continue;
        // Zombies and dead processes keep their group number until they are reaped but no longer
        // run, so they do not hold up the end of the stop measurement.
        if (processGroup == group && state != 'Z' && state != 'X') return true;
    }
    return false;
}

std::string ReadProcFile(int pid, const char* name) {
    // cmdline and environ separate their strings with zero bytes. Reading by iterators keeps those
    // bytes, so a search covers the whole content and not just the first word. A file that cannot
    // be opened gives an empty string.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t PeakResidentKb() {
    // VmHWM is the high-water mark of the whole process, in kB, and does not fall when memory is
    // freed. In the deep-path mode the second figure therefore includes the peak of the first
    // speed.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// The longest gap between the ticks of a 1 ms timer in an idle event loop, for comparison: on
// a busy machine the scheduler alone delays a waiting thread.
double IdleLoopStall(int milliseconds) {
    QElapsedTimer sinceTick;
    double stall = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start();
    sinceTick.start();
    auto start = Clock::now();
    // The loop sleeps 5 ms between rounds, so gaps of about 5 ms are normal here; what goes beyond
    // that is delay from the machine.
    while (MillisecondsSince(start) < milliseconds) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return stall;
}

int RunnerFigures(const fs::path& cache, int folders, int files) {
    fs::path archive;
    if (!EnsureArchive(cache, folders, files, {}, archive)) return 1;
    std::string command = FlatCommand(archive.string());
    std::vector<std::string> words = platform::SplitCommandWords(command, true);
    // An odd number of runs has a true middle: after sorting, index 5 / 2 = 2 is the third of
    // five.
    const int runs = 5;
    std::vector<double> ratios, parserRatios;
    double longestStall = 0, idleStall = 0, runMs = 0;
    size_t entries = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        listing::StreamToolOutput(words, [](std::string_view) {});
        double alone = MillisecondsSince(start);

        // The parser fed on this thread without the runner, for comparison.
        {
            // This model lives in its own block, so its memory is released before the runner
            // builds a second one of the same size.
            listing::ListingTables tables;
            listing::ListingState state;
            listing::ListingOptions options;
            start = Clock::now();
            listing::SevenZipTechListParser parser(tables, state, options,
                                                   listing::ListingMode::Flat);
            listing::StreamToolOutput(words, [&](std::string_view bytes) { parser.Feed(bytes); });
            parser.Finish();
            parserRatios.push_back(MillisecondsSince(start) / alone);
        }

        // A fresh runner for each pair keeps rows of the previous run out of the time and of the
        // entry count.
        Runner runner;
        QElapsedTimer sinceTick;
        double stall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        tick.start();
        // The elapsed timer has to be started before the first tick reads it. Ticks are delivered
        // only when events are processed, so none can come between these two starts.
        sinceTick.start();
        start = Clock::now();
        int code = listing::RunListing(runner.run, command, "flat");
        double through = MillisecondsSince(start);
        tick.stop();
        if (code != 0) {
            std::printf("runner exit code %d: %s\n", code, runner.run.errorTail.c_str());
            return 1;
        }
        // Row 0 is not an entry. For 1000 folders of 1000 files the count is 1,000,000 files plus
        // 1000 folders, 1,001,000 in all.
        entries = runner.tables.StringGridList.RowCount() - 1;
        ratios.push_back(through / alone);
        longestStall = std::max(longestStall, stall);
        runMs = through;
        // The idle comparison lasts as long as the run but at most 3 seconds, so a run of 12,000
        // ms is compared with 3000 ms of idling.
        idleStall = std::max(idleStall, IdleLoopStall(int(std::min(through, 3000.0))));
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(parserRatios.begin(), parserRatios.end());

    // A stop pressed mid-listing.
    double cancelMs = -1;
    {
        Runner runner;
        Clock::time_point pressed;
        bool stopNow = false;
        auto started = Clock::now();
        runner.run.hooks.stopRequested = [&] {
            // The first poll later than 200 ms counts as the press and fixes its time; later polls
            // keep answering true without moving it. The delay is thus measured from the moment
            // the runner is told to stop.
            if (!stopNow && MillisecondsSince(started) > 200) {
                stopNow = true;
                pressed = Clock::now();
            }
            return stopNow;
        };
        listing::RunListing(runner.run, command, "flat");
        // The process id serves as the group id, which holds when the tool leads a process group
        // of its own.
        int group = runner.run.lastProcessId;
        if (stopNow) {
            // The wait gives up 5 seconds after the press, so a process that will not end shows as
            // a figure near 5000 instead of hanging the benchmark.
            while (GroupMemberLives(group) && MillisecondsSince(pressed) < 5000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cancelMs = MillisecondsSince(pressed);
        }
    }

    // The password of a header-encrypted archive, sampled in the tool's process.
    const std::string password = "Tessaro-Bench-Secret";
    fs::path encrypted;
    // A tenth of the folders is enough for sampling: 1000 gives 100, and fewer than 10 still gives
    // one.
    if (!EnsureArchive(cache, std::max(1, folders / 10), files, password, encrypted)) return 1;
    int samples = 0, holding = 0;
    size_t encryptedEntries = 0;
    {
        Runner runner;
        // The password is handed over as input text and is not part of FlatCommand's string, so a
        // hit in the samples means that it leaked on the way to the tool.
        runner.stdinText.text = password;
        std::atomic<bool> done{false};
        // RunListing occupies the calling thread, so the sampling needs another. The two counters
        // are plain integers because this thread alone changes them and they are read after the
        // join.
        std::thread sampler([&] {
            while (!done.load()) {
                for (int pid : ChildProcesses()) {
                    std::string cmdline = ReadProcFile(pid, "cmdline");
                    std::string environ = ReadProcFile(pid, "environ");
                    // A process that has ended, or is a zombie, shows an empty command line and is
                    // not counted as a sample.
                    if (cmdline.empty()) continue;
                    ++samples;
                    if (cmdline.find(password) != std::string::npos ||
                        environ.find(password) != std::string::npos)
                        ++holding;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        listing::RunListing(runner.run, FlatCommand(encrypted.string()), "flat");
        // The flag must be set before the join, or the sampler would loop for ever.
        done.store(true);
        sampler.join();
        // A full count, 100,100 for 100 folders of 1000 files, shows that the password did reach
        // the tool; otherwise zero hits would prove nothing.
        encryptedEntries = runner.tables.StringGridList.RowCount() - 1;
    }

    std::printf("archive: %s\n", archive.c_str());
    std::printf("entries: %zu\n", entries);
    std::printf("runner-ratio: %.3f   (median of %d paired runs; best %.3f; target at most "
                "1.15)\n",
                ratios[runs / 2], runs, ratios.front());
    std::printf("parser-ratio: %.3f   (the parser alone, fed on one thread, same pairs)\n",
                parserRatios[runs / 2]);
    std::printf("gui-stall-ms: %.1f   (target at most 50; an idle event loop waiting as long "
                "stalled up to %.1f ms meanwhile; one run took %.0f ms)\n",
                longestStall, idleStall, runMs);
    if (cancelMs < 0)
        std::printf("cancel-ms: n/a   (the listing ended before the stop at 200 ms)\n");
    else
        std::printf("cancel-ms: %.0f   (target at most 500)\n", cancelMs);
    std::printf("password-samples: %d of %d   (%zu entries listed; target 0)\n", holding, samples,
                encryptedEntries);
    return 0;
}

} // namespace

int RunnerBenchMain(int argc, char** argv) {
    int folders = 1000, files = 1000;
    fs::path cache = "/tmp/tessaro-bench-listing";
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--runner") continue;
        if (word == "--folders" && i + 1 < argc)
            folders = std::max(1, std::atoi(argv[++i]));
        else if (word == "--files" && i + 1 < argc)
            files = std::max(1, std::atoi(argv[++i]));
        else
            cache = word;
    }
    // QCoreApplication keeps references to these arguments, so they must outlive it. The
    // benchmark's own options are not passed to Qt.
    int fakeArgc = 1;
    char name[] = "bench_listing";
    char* fakeArgv[] = {name, nullptr};
    QCoreApplication app(fakeArgc, fakeArgv);
    return RunnerFigures(cache, folders, files);
}

int DeepPathBenchMain(int argc, char** argv) {
    fs::path cache = argc > 2 ? fs::path(argv[2]) : fs::path("/tmp/tessaro-bench-listing");
    fs::create_directories(cache);
    fs::path archive = cache / "deep-60000.7z";
    if (!fs::exists(archive)) {
        std::string path;
        // The path has 60,000 x 2 + 5 = 120,005 characters, far beyond the 4096 of a Linux path
        // name, so the item cannot be packed from disk by its full path. With -si in front it
        // still fits the 128 KiB that Linux allows for one argument, which limits how far the
        // depth can be raised.
        for (int i = 0; i < 60000; ++i)
            path += "a/";
        path += "f.txt";
        // The temporary name keeps the .7z ending because no -t switch states the format here.
        fs::path partial = cache / "deep-60000.partial.7z";
        fs::remove(partial);
        // 7zz reads the item from its input under the name given to -si.
        listing::StreamedRun run = listing::StreamToolOutput(
            {"sh", "-c", "printf x | 7zz a -bd \"$0\" \"-si$1\"", partial.string(), path},
            [](std::string_view) {});
        // A shell pipeline returns the status of its last command, so this is 7zz's own exit code.
        if (run.exitCode != 0) {
            std::printf("7zz a -si failed (%d)\n", run.exitCode);
            return 1;
        }
        fs::rename(partial, archive);
    }
    std::printf("archive: %s (%ju bytes, one item under 60,000 folders)\n", archive.c_str(),
                uintmax_t(fs::file_size(archive)));
    for (uint8_t speed : {uint8_t(3), uint8_t(0)}) {
        // Large blocks are mapped separately by malloc and counted in hblkhd, so both fields are
        // needed. The second reading is taken while the runner still lives, which makes the
        // difference include its model.
        size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        auto start = Clock::now();
        size_t folders = 0;
        {
            Runner runner;
            // No QCoreApplication exists in this mode, so the event hook set by Runner is removed.
            runner.run.hooks.processEvents = nullptr;
            // The speed is held in both the runner's settings and the options, and the two must
            // agree.
            runner.run.settings.speedOptimization = speed;
            runner.options.speedOptimization = speed;
            // The style has to match the command below, which asks for the plain table and not for
            // -slt.
            runner.state.listingStyle = "l";
            std::string command = QuoteForCommandLine(platform::FindExecutable("7zz")) +
                                  " l -bb0 -bse0 -bsp0 " + QuoteForCommandLine(archive.string());
            listing::RunListing(runner.run, command, "silent");
            folders = runner.tables.StringGridAddressAllFolders.RowCount() - 1;
            size_t heap = mallinfo2().uordblks + mallinfo2().hblkhd - heapBefore;
            std::printf("speed %d: pre-scan %.0f ms, %zu folders indexed, heap %.1f MB, peak "
                        "resident %.1f MB   (target under 2000 ms and 100 MB)\n",
                        speed, MillisecondsSince(start), folders, heap / 1e6,
                        PeakResidentKb() / 1e3);
        }
    }
    return 0;
}
