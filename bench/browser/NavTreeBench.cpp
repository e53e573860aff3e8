// bench_browser navtree: the navigation tree rebuilt in the real main window (offscreen) with a
// 7z-like folder index of 4,096 folders (16 top folders, 16 below each, the rest one level lower)
// and the other groups full (eight recent folders and archives, the places, the commands).
// Prints the median of 11 full rebuilds and of 11 rebuilds that keep the archive's folders.

#include "../support/BenchUser.h"
#include "../support/BenchWindow.h"
#include "app/frame/BrowserPage.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/window/ProgramStart.h"
#include "app/frame/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Lists parents before children: 16 top folders, 256 below them, then leaves until count is
// reached. For 4,096 that leaves 3,824 leaves, so c runs from 0 to 14 and the last round adds only
// 240, leaving the folders under top15 one leaf short. A count below 272 still gives 272 paths.
std::vector<std::string> FolderPaths(size_t count) {
    std::vector<std::string> paths;
    auto name = [](const char* prefix, size_t i) {
        char text[16];
        std::snprintf(text, sizeof text, "%s%02zu", prefix, i);
        return std::string(text);
    };
    for (size_t a = 0; a < 16; ++a)
        paths.push_back(name("top", a));
    for (size_t a = 0; a < 16; ++a)
        for (size_t b = 0; b < 16; ++b)
            paths.push_back(name("top", a) + "/" + name("sub", b));
    // The size is tested in all three loops, so the list stops at exactly count even in the middle
    // of a round.
    for (size_t c = 0; paths.size() < count; ++c)
        for (size_t a = 0; a < 16 && paths.size() < count; ++a)
            for (size_t b = 0; b < 16 && paths.size() < count; ++b)
                paths.push_back(name("top", a) + "/" + name("sub", b) + "/" + name("leaf", c));
    // The listing's order, not the tree's.
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// Raises FolderIndexChanged after the rows are replaced, so the next rebuild cannot take the index
// for the one it has already shown.
void FillFolderIndex(TFormKivch& window, const std::vector<std::string>& paths) {
    listing::ListingGrid& folders = window.state.listing.StringGridAddressAllFolders;
    folders.Clear();
    for (const std::string& path : paths)
        folders.SetCell(folders.AppendRow(), listing::column::kPath, path);
    window.state.listingState.FolderIndexChanged = true;
}

// Takes a copy, so the caller's runs keep their order. With 11 values it returns the sixth
// smallest; an even count would give the upper of the middle two. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Returns 1 when the program does not start, otherwise 0; the times are printed but not checked
// against a target. The scratch folders are made before the program starts, and root is joined to
// names without a separator, so it has to end in a slash.
int NavTreeRun() {
    const std::string root = bench_support::ScratchUser("navtree");
    for (const char* sub : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos"})
        std::filesystem::create_directories(root + "home/" + sub);

    ProgramSession session = bench_support::StartShownProgram(TESSARO_BUILD_DIR);
    if (session.ended || !session.mainWindow) return 1;
    TFormKivch& window = *session.mainWindow;

    const size_t count = 4096;
    Settings& settings = window.state.settings;
    settings.BrowserSpeedLevel = 1; // the tree is shown up to 4,096 folders
    for (size_t k = 0; k < 8; ++k) {
        settings.RecentFolders[k] = root + "home/";
        settings.RecentArchives[k] = root + "home/a" + std::to_string(k) + ".7z";
    }
    // No archive is opened: the backend key, the path in the edit field and the filled index stand
    // in for a listed one.
    window.state.BackendKey = "UN7Z";
    window.browser->EditOpenIn->setText(QString::fromStdString(root + "bench.7z"));
    const std::vector<std::string> paths = FolderPaths(count);

    std::vector<double> full, kept;
    for (int run = 0; run < 11; ++run) {
        // Refilled outside the timed part in every round, so that each first rebuild meets a
        // changed index.
        FillFolderIndex(window, paths);
        auto start = Clock::now();
        RebuildNavTree(window);
        full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        // Nothing here touches the index or its flag between the two calls, so this one times the
        // rebuild that keeps the archive's folders.
        RebuildNavTree(window);
        kept.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    int nodes = 0;
    // Walks items at every depth and in all groups, so the number is not just the archive's
    // folders.
    for (QTreeWidgetItemIterator it(window.browser->TreeViewNav); *it; ++it)
        ++nodes;
    std::printf("tree nodes after the rebuild: %d\n", nodes);
    std::printf("RESULT navtree folders=%zu rebuild_ms=%.1f kept_ms=%.1f\n", count, Median(full),
                Median(kept));
    // Has to be cleared before close(), so that closing does not save the bench's made-up state.
    window.state.flags.SaveStateOnClose = false;
    window.close();
    std::filesystem::remove_all(root);
    return 0;
}
