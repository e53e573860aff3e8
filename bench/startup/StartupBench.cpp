// Start-up time of the program under the offscreen platform: from the creation of the main
// window to the end of its first show, as a user's start without arguments runs it. Prints the
// first run (cold) and the median and best of the following runs.

#include "../support/BenchUser.h"
#include "app/window/ProgramStart.h"
#include "app/frame/MainWindow.h"

#include <QApplication>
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

std::string ProgramFolder() {
    return std::string(TESSARO_BUILD_DIR) + "/";
}

// A user of its own in a fresh temporary folder, so no earlier configuration counts.
std::string ScratchUser() {
    return bench_support::ScratchUser("startup");
}

double OneStart() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = ProgramFolder();
    ProgramSession session = StartProgram(options);
    if (session.ended || !session.mainWindow) {
        std::fprintf(stderr, "the program ended at its start (%d)\n", session.exitCode);
        std::exit(1);
    }
    TFormKivch& window = *session.mainWindow;
    window.show();
    while (!window.state.flags.FirstShowDone)
        QApplication::processEvents();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    window.state.flags.SaveStateOnClose = false;
    window.close();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = ScratchUser();
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 11;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(OneStart());
    const double cold = times.front();
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("start to end of first show (offscreen): cold %.1f ms, median %.1f ms, best %.1f "
                "ms over %zu runs\n",
                cold, warm[warm.size() / 2], warm.front(), warm.size());
    std::filesystem::remove_all(root);
    return 0;
}
