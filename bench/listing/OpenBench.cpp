// Opening a path as the browser does, in a main window under the offscreen platform: the backend
// choice, the pre-scan and the first view, with the time of each tool run beside the same command
// run alone and the longest time the window's event loop went without handling its timers.
//
// bench_listing --open FILE [--speed S]   prints what the browser shows of FILE
// bench_listing --open-bench [CACHE]      the cached 1,001,000-entry archive at speed 3

#include "../support/BenchUser.h"
#include "RunnerBench.h"
#include "app/ArchiveOpening.h"
#include "app/ProgramStart.h"
#include "app/UnitKivch.h"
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
#include <filesystem>
#include <string>
#include <sys/stat.h>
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

int OpenOne(const std::string& path, int speed) {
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
    double aloneTotal = 0;
    PrintRuns(figures, aloneTotal);
    std::printf("open-ms: %.1f\n", figures.openMs);
    std::printf("gui-stall-ms: %.1f\n", figures.stallMs);
    state.flags.SaveStateOnClose = false;
    window->close();
    return 0;
}

int OpenBench(const std::string& cache) {
    const std::string archive = cache + "/million.7z";
    if (!std::filesystem::exists(archive)) {
        std::fprintf(stderr, "no cached archive %s: run bench_listing %s first\n", archive.c_str(),
                     cache.c_str());
        return 1;
    }
    auto window = ShownWindow();
    AppState& state = window->state;
    std::vector<double> ratios, stalls;
    for (int run = 0; run < 3; ++run) {
        state.settings.BrowserSpeedLevel = 3;
        // Each run opens afresh: another path first, so the inner-TAR and preview states reset.
        OpenArchiveOrFolder(state, cache + "/");
        OpenFigures figures = OpenInWindow(*window, archive);
        double aloneTotal = 0;
        PrintRuns(figures, aloneTotal);
        ratios.push_back(figures.openMs / aloneTotal);
        stalls.push_back(figures.stallMs);
        std::printf(
            "open %d: %.0f ms, tools alone back to back %.0f ms, ratio %.3f, stall %.1f ms, "
            "rows %zu, summary: %s\n",
            run + 1, figures.openMs, aloneTotal, ratios.back(), figures.stallMs,
            state.listing.StringGridList.RowCount() - 1, state.listingState.summaryText.c_str());
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(stalls.begin(), stalls.end());
    std::printf("open-ratio: %.3f (best %.3f)   target: at most 1.15x\n", ratios[1], ratios[0]);
    std::printf("gui-stall-ms: %.1f (best %.1f)   target: at most 50 ms\n", stalls[1], stalls[0]);
    state.flags.SaveStateOnClose = false;
    window->close();
    return 0;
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
        for (int i = 3; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "--speed") speed = std::atoi(argv[i + 1]);
        std::string path = argv[2];
        if (!path.empty() && path[0] != '/')
            path = std::filesystem::absolute(path).lexically_normal().string();
        result = OpenOne(path, speed);
    } else {
        result = OpenBench(argc > 2 ? argv[2] : "/tmp/tessaro-bench-listing");
    }
    std::filesystem::remove_all(root);
    return result;
}
