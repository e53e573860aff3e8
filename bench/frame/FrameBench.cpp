// The browser page's frame after each listing, switching between a folder and a 7z archive of the
// same files, in a shown main window under the offscreen platform:
//   bench_frame [FILES]   FILES files (default 2000) in a folder and in a 7z archive made by 7zz;
//                         ten switches each way. Prints, per switch, the whole switch and the
//                         longest time the event loop went without handling its timers, then the
//                         time the frame's routines take alone (tool buttons and menus by the
//                         backend, the tool bar's look, the column menus), which every listing
//                         runs.
// Ends with one line "RESULT frame key=value ...".

#include "../support/BenchUser.h"
#include "../support/BenchWindow.h"
#include "app/browser/ArchiveOpening.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/window/ProgramStart.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "platform/ChildProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::unique_ptr<TFormKivch> ShownWindow() {
    ProgramSession session = bench_support::StartShownProgram(TESSARO_BUILD_DIR);
    if (!session.mainWindow) {
        std::fprintf(stderr, "the program ended at its start (%d)\n", session.exitCode);
        std::exit(1);
    }
    session.mainWindow->show();
    QApplication::processEvents();
    return std::move(session.mainWindow);
}

struct Switch {
    double ms = 0;
    double stallMs = 0;
};

// Opens path as the browser does and measures the longest gap between the ticks of a 2 ms timer.
Switch Open(TFormKivch& window, const std::string& path) {
    Switch figures;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.stallMs = std::max(figures.stallMs, double(sinceTick.nsecsElapsed()) / 1e6 - 2);
        sinceTick.restart();
    });
    QApplication::processEvents();
    sinceTick.start();
    ticker.start();
    const auto start = Clock::now();
    OpenArchiveOrFolder(window.state, path);
    QApplication::processEvents();
    figures.ms = MsSince(start);
    ticker.stop();
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::string root = bench_support::ScratchUser("frame");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const std::string folder = root + "files/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < files; ++i)
        std::ofstream(folder + "file" + std::to_string(i) + ".txt") << "line " << i << "\n";
    const std::string archive = root + "files.7z";
    const auto made =
        platform::RunAndCapture({"7zz", "a", "-bd", "-mx1", archive, "."}, {}, folder);
    if (made.exitCode != 0) {
        std::fprintf(stderr, "7zz failed: %s\n", made.output.c_str());
        return 1;
    }

    auto window = ShownWindow();
    std::vector<double> folderMs, archiveMs, stalls;
    Open(*window, folder); // the first listing warms the icon and type caches
    for (int run = 0; run < 10; ++run) {
        const Switch toArchive = Open(*window, archive);
        const Switch toFolder = Open(*window, folder);
        archiveMs.push_back(toArchive.ms);
        folderMs.push_back(toFolder.ms);
        stalls.push_back(toArchive.stallMs);
        stalls.push_back(toFolder.stallMs);
        std::printf("switch %d: to 7z %.1f ms (stall %.1f ms), to folder %.1f ms (stall %.1f ms)\n",
                    run + 1, toArchive.ms, toArchive.stallMs, toFolder.ms, toFolder.stallMs);
        std::fflush(stdout);
    }

    // The frame's routines alone, as every listing runs them, on each of the two listings.
    std::vector<double> frameMs;
    for (const std::string& path : {archive, folder}) {
        OpenArchiveOrFolder(window->state, path);
        QApplication::processEvents();
        for (int run = 0; run < 50; ++run) {
            const auto start = Clock::now();
            SetBrowserModeControls(*window);
            ApplyToolbarStyle(*window);
            UpdateColumnMenusFromList(*window);
            frameMs.push_back(MsSince(start));
        }
    }
    const double worstStall = *std::max_element(stalls.begin(), stalls.end());
    const double worstFrame = *std::max_element(frameMs.begin(), frameMs.end());
    std::printf("files: %d\n", files);
    std::printf("switch to 7z: median %.1f ms; to folder: median %.1f ms\n", Median(archiveMs),
                Median(folderMs));
    std::printf("gui-stall-ms: median %.1f, worst %.1f   target: under 50 ms\n", Median(stalls),
                worstStall);
    std::printf("frame routines: median %.2f ms, worst %.2f ms\n", Median(frameMs), worstFrame);
    std::printf("RESULT frame files=%d to7z_ms=%.1f tofolder_ms=%.1f stall_median_ms=%.1f "
                "stall_worst_ms=%.1f frame_median_ms=%.2f frame_worst_ms=%.2f\n",
                files, Median(archiveMs), Median(folderMs), Median(stalls), worstStall,
                Median(frameMs), worstFrame);
    window->state.flags.SaveStateOnClose = false;
    window->close();
    std::filesystem::remove_all(root);
    return 0;
}
