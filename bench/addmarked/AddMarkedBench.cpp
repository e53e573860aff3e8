// The browser's marked rows into the archive page's input list, in the real main window
// (offscreen): folders of 100,000 and 200,000 empty files are listed, every row is marked and
// AddMarkedToAddList fills the input list. Three rounds each; prints the median of each size and
// a last line "RESULT addmarked ms100k=... ms200k=... ratio=..." (target: ratio at most 2.2).
//
//   bench_addmarked [SMALL]   SMALL files in the first folder, twice as many in the second
#include "../support/BenchText.h"
#include "../support/BenchUser.h"
#include "../support/BenchWindow.h"
#include "app/window/MainPages.h"
#include "app/window/ProgramStart.h"
#include "app/archive/SelectionToArchive.h"
#include "app/frame/MainWindow.h"
#include "app/frame/BrowserView.h"
#include "listing/ListingGrid.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void MakeFiles(const std::string& folder, size_t count) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < count; ++i) {
        const std::string path = folder + "/file" + std::to_string(i) + ".txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// Milliseconds AddMarkedToAddList takes for every file of folder, marked in the browser.
double TimeAddMarked(TFormKivch& window, const std::string& folder, size_t& added) {
    SetMainPage(window, "open");
    window.state.jobLists.add.Clear();
    window.browserView->BrowsePath(folder + "/");
    listing::ListingGrid& grid = window.state.listing.StringGridList;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, listing::column::kSelection, "1");
    const auto start = Clock::now();
    AddMarkedToAddList(window);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    added = window.state.jobLists.add.DataRowCount();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const size_t small = argc > 1 ? size_t(std::atol(argv[1])) : 100000;
    const std::string root = bench_support::ScratchUser("addmarked");
    auto made = Clock::now();
    MakeFiles(root + "small", small);
    MakeFiles(root + "large", 2 * small);
    std::printf("made %zu + %zu files in %.1f s\n", small, 2 * small,
                std::chrono::duration<double>(Clock::now() - made).count());

    ProgramSession session = bench_support::StartShownProgram(TESSARO_BUILD_DIR);
    if (session.ended || !session.mainWindow) return 1;
    TFormKivch& window = *session.mainWindow;

    std::vector<double> smallRuns, largeRuns;
    size_t addedSmall = 0, addedLarge = 0;
    for (int round = 0; round < 3; ++round) {
        smallRuns.push_back(TimeAddMarked(window, root + "small", addedSmall));
        largeRuns.push_back(TimeAddMarked(window, root + "large", addedLarge));
        std::printf("round %d: %zu rows %.0f ms, %zu rows %.0f ms\n", round + 1, addedSmall,
                    smallRuns.back(), addedLarge, largeRuns.back());
    }
    const double a = bench_support::Median(smallRuns), b = bench_support::Median(largeRuns);
    std::printf("RESULT addmarked rows=%zu ms%zuk=%.0f ms%zuk=%.0f ratio=%.2f\n", small,
                small / 1000, a, 2 * small / 1000, b, b / a);
    window.state.flags.SaveStateOnClose = false;
    window.close();
    std::filesystem::remove_all(root);
    return addedSmall == small && addedLarge == 2 * small ? 0 : 1;
}
