// Opening a path as the browser does, in a main window under the offscreen platform: the backend
// choice, the pre-scan and the first view, with the time of each tool run beside the same command
// run alone and the longest time the window's event loop went without handling its timers.
//
// bench_listing --open FILE [--speed S] [--paths OUT]   prints what the browser shows of FILE
//                                          (OUT: the shown paths, one a line)
// bench_listing --open-bench [CACHE]      the cached 1,001,000-entry archive at speed 3: five
//                                          interleaved pairs of `7zz l -slt` alone (with and
//                                          without the TZ the program sets) and a program
//                                          that opens it in its shown window, each a process of
//                                          its own (time and peak memory); the shown entries are
//                                          checked equal to the top level of 7zz's listing

#include "../support/BenchProcess.h"
#include "../support/BenchUser.h"
#include "RunnerBench.h"
#include "app/browser/ArchiveOpening.h"
#include "app/window/ProgramStart.h"
#include "app/frame/MainWindow.h"
#include "listing/ListingGrid.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A user of its own, so no earlier configuration counts.
std::string ScratchUser() {
    return bench_support::ScratchUser("open");
}

struct OpenFigures {
    double openMs = 0;
    double stallMs = 0;
    std::vector<std::string> commands;
    std::vector<double> runMs; // from each tool's start to the next start (or the end)
};

// Opens the path in the shown window and measures it.
OpenFigures OpenInWindow(TFormKivch& window, const std::string& path) {
    OpenFigures figures;
    AppState& state = window.state;
    state.processOptions.logFlag = 1;
    state.processOptions.commandLog.clear();
    std::vector<Clock::time_point> starts;
    auto beginBusy = state.archiveBrowser.hooks.beginBusy;
    state.archiveBrowser.hooks.beginBusy = [&] {
        starts.push_back(Clock::now());
        if (beginBusy) beginBusy();
    };

    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.stallMs = std::max(figures.stallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QApplication::processEvents();
    sinceTick.start();
    ticker.start();
    const auto start = Clock::now();
    OpenArchiveOrFolder(state, path);
    const auto end = Clock::now();
    ticker.stop();
    figures.openMs = std::chrono::duration<double, std::milli>(end - start).count();
    state.archiveBrowser.hooks.beginBusy = beginBusy;
    figures.commands = state.processOptions.commandLog;
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto until = i + 1 < starts.size() ? starts[i + 1] : end;
        figures.runMs.push_back(
            std::chrono::duration<double, std::milli>(until - starts[i]).count());
    }
    return figures;
}

double AloneMs(const std::string& command) {
    std::vector<std::string> words = platform::SplitCommandWords(command, false);
    const auto start = Clock::now();
    platform::RunAndCapture(words);
    return MsSince(start);
}

std::unique_ptr<TFormKivch> ShownWindow() {
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = std::string(TESSARO_BUILD_DIR) + "/";
    ProgramSession session = StartProgram(options);
    if (session.ended || !session.mainWindow) {
        std::fprintf(stderr, "the program ended at its start (%d)\n", session.exitCode);
        std::exit(1);
    }
    session.mainWindow->show();
    while (!session.mainWindow->state.flags.FirstShowDone)
        QApplication::processEvents();
    QApplication::processEvents();
    return std::move(session.mainWindow);
}

void PrintRuns(const OpenFigures& figures, double& aloneTotal) {
    aloneTotal = 0;
    for (size_t i = 0; i < figures.commands.size(); ++i) {
        const std::string& command = figures.commands[i];
        if (command.find(" WIPE ") != std::string::npos) continue; // not waited for
        const double alone = AloneMs(command);
        aloneTotal += alone;
        std::printf("run: %.1f ms (alone %.1f ms) %s\n",
                    i < figures.runMs.size() ? figures.runMs[i] : 0.0, alone, command.c_str());
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string Uptime() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

int OpenOne(const std::string& path, int speed, const std::string& pathsFile) {
    auto window = ShownWindow();
    AppState& state = window->state;
    if (speed >= 0) state.settings.BrowserSpeedLevel = uint8_t(speed);
    OpenFigures figures = OpenInWindow(*window, path);
    const listing::ListingGrid& grid = state.listing.StringGridList;
    size_t rows = 0;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (!grid.Path(row).empty()) ++rows;
    std::printf("backend: %s\n", state.BackendKey.c_str());
    std::printf("style: %s\n", state.listingState.listingStyle.c_str());
    std::printf("mode: %s\n", state.listingState.modeLabel.c_str());
    std::printf("rows: %zu\n", rows);
    std::printf("summary: %s\n", state.listingState.summaryText.c_str());
    if (rows <= 50) {
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            if (grid.Path(row).empty()) continue;
            std::printf("row: %s\t%s\t%s\t%s\t%s\n", grid.Cell(row, listing::column::kName).c_str(),
                        grid.Cell(row, listing::column::kType).c_str(),
                        grid.Cell(row, listing::column::kSize).c_str(),
                        grid.Cell(row, listing::column::kPacked).c_str(),
                        grid.Cell(row, listing::column::kPath).c_str());
        }
    }
    if (!pathsFile.empty()) {
        std::ofstream out(pathsFile);
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (!grid.Path(row).empty()) out << grid.Path(row) << "\n";
    }
    for (const std::string& command : figures.commands)
        std::printf("command: %s\n", command.c_str());
    if (pathsFile.empty()) {
        double aloneTotal = 0;
        PrintRuns(figures, aloneTotal);
    }
    std::printf("open-ms: %.1f\n", figures.openMs);
    std::printf("gui-stall-ms: %.1f\n", figures.stallMs);
    state.flags.SaveStateOnClose = false;
    window->close();
    return 0;
}

// One pair: 7zz alone, then the program opening the archive in its window.
struct Pair {
    bench_support::Measured tool;
    bench_support::Measured toolTz; // with the TZ the program gives the tools it starts
    bench_support::Measured program;
    double openMs = 0;
    size_t toolTopLevel = 0;
    bool equal = false;
    size_t commands = 0;
};

// The top-level entries of 7zz's own full listing: what the window must show.
std::set<std::string> ToolTopLevel(const std::string& archive) {
    std::set<std::string> topLevel;
    std::string partial;
    bench_support::RunMeasured({"7zz", "l", "-slt", archive}, [&](std::string_view bytes) {
        partial.append(bytes);
        size_t start = 0;
        for (size_t end; (end = partial.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string_view line(partial.data() + start, end - start);
            if (line.rfind("Path = ", 0) == 0 && line.find('/') == std::string_view::npos)
                topLevel.emplace(line.substr(7));
        }
        partial.erase(0, start);
    });
    topLevel.erase(std::filesystem::path(archive).filename().string()); // the archive's own record
    return topLevel;
}

Pair RunPair(const std::string& self, const std::string& archive, const std::string& pathsFile,
             const std::set<std::string>& topLevel) {
    Pair pair;
    // The peer: its output read and dropped.
    pair.tool = bench_support::RunMeasured({"7zz", "l", "-slt", archive}, [](std::string_view) {});
    // The program starts its tools with TZ set, which spares 7z a look at /etc/localtime for
    // every time it prints: the same peer with that environment, for a like-for-like figure.
    pair.toolTz = bench_support::RunMeasured(
        {"env", "TZ=:/etc/localtime", "7zz", "l", "-slt", archive}, [](std::string_view) {});
    pair.toolTopLevel = topLevel.size();

    std::string report;
    pair.program =
        bench_support::RunMeasured({self, "--open", archive, "--speed", "3", "--paths", pathsFile},
                                   [&](std::string_view bytes) { report.append(bytes); });
    const size_t at = report.find("open-ms: ");
    if (at != std::string::npos) pair.openMs = std::atof(report.c_str() + at + 9);
    // The tool runs that were waited for (the wipe of the old preview folder is not).
    for (size_t found = 0; (found = report.find("command: ", found)) != std::string::npos;
         ++found) {
        const size_t end = report.find('\n', found);
        if (report.substr(found, end - found).find(" WIPE ") == std::string::npos) ++pair.commands;
    }
    std::set<std::string> shown;
    std::ifstream in(pathsFile);
    for (std::string line; std::getline(in, line);)
        shown.insert(line);
    pair.equal = shown == topLevel;
    return pair;
}

int OpenBench(const std::string& self, const std::string& cache) {
    const std::string archive = cache + "/million.7z";
    if (!std::filesystem::exists(archive)) {
        std::fprintf(stderr, "no cached archive %s: run bench_listing %s first\n", archive.c_str(),
                     cache.c_str());
        return 1;
    }
    std::printf("load before: %s\n", Uptime().c_str());
    const std::string pathsFile = cache + "/shown-paths.txt";
    const std::set<std::string> topLevel = ToolTopLevel(archive);
    std::vector<double> ratios, ratiosTz, toolMs, toolTzMs, openMs, wholeMs, toolMb, programMb;
    bool allEqual = true;
    for (int run = 0; run < 5; ++run) {
        Pair pair = RunPair(self, archive, pathsFile, topLevel);
        ratios.push_back(pair.openMs / pair.tool.ms);
        ratiosTz.push_back(pair.openMs / pair.toolTz.ms);
        toolMs.push_back(pair.tool.ms);
        toolTzMs.push_back(pair.toolTz.ms);
        openMs.push_back(pair.openMs);
        wholeMs.push_back(pair.program.ms);
        toolMb.push_back(pair.tool.peakMb);
        programMb.push_back(pair.program.peakMb);
        allEqual = allEqual && pair.equal;
        std::printf(
            "pair %d: 7zz l -slt %.0f ms (%.0f MB peak), with TZ set %.0f ms; opened in "
            "the window %.0f ms "
            "(process %.0f ms, %.0f MB peak, %zu tool runs); ratio %.3f (with TZ on both sides); "
            "shown %s the %zu top-level entries\n",
            run + 1, pair.tool.ms, pair.tool.peakMb, pair.toolTz.ms, pair.openMs, pair.program.ms,
            pair.program.peakMb, pair.commands, ratiosTz.back(),
            pair.equal ? "equal to" : "DIFFERENT from", pair.toolTopLevel);
        std::fflush(stdout);
    }
    std::printf("load after: %s\n", Uptime().c_str());
    std::printf("medians: 7zz l -slt %.0f ms (with TZ set %.0f ms), open %.0f ms, whole process "
                "%.0f ms\n",
                Median(toolMs), Median(toolTzMs), Median(openMs), Median(wholeMs));
    // Like for like: 7-Zip prints local times, and the TZ the program gives its tools makes 7zz
    // itself faster, so the peer runs with the same TZ.
    std::printf("open-ratio: %.3f (median of 5 pairs, both sides with TZ=:/etc/localtime)   "
                "target: at most 1.15x of 7zz l -slt\n",
                Median(ratiosTz));
    std::printf("open-ratio against 7zz l -slt without TZ: %.3f\n", Median(ratios));
    std::printf("whole-process ratio: %.3f (Qt start and window included)\n",
                Median(wholeMs) / Median(toolTzMs));
    std::printf("peak memory: %.0f MB (7zz %.0f MB)   target: at most 250 MB\n", Median(programMb),
                Median(toolMb));
    std::printf("outputs: %s\n", allEqual ? "equal in every pair" : "DIFFERENT");
    return allEqual ? 0 : 1;
}

} // namespace

int OpenBenchMain(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = ScratchUser();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const std::string word = argv[1];
    int result = 0;
    if (word == "--open") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: bench_listing --open FILE [--speed S]\n");
            return 2;
        }
        int speed = -1;
        std::string pathsFile;
        for (int i = 3; i + 1 < argc; ++i) {
            if (std::string(argv[i]) == "--speed") speed = std::atoi(argv[i + 1]);
            if (std::string(argv[i]) == "--paths") pathsFile = argv[i + 1];
        }
        std::string path = argv[2];
        if (!path.empty() && path[0] != '/')
            path = std::filesystem::absolute(path).lexically_normal().string();
        result = OpenOne(path, speed, pathsFile);
    } else {
        result = OpenBench(std::filesystem::canonical("/proc/self/exe").string(),
                           argc > 2 ? argv[2] : "/tmp/tessaro-bench-listing");
    }
    std::filesystem::remove_all(root);
    return result;
}
