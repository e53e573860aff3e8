// The browser list under load, through the window's model and view (offscreen):
//   bench_browser folder [N]      N empty files in one folder (default 100000): five interleaved
//                                 pairs of `ls -l DIR` (its output read through a pipe) and of
//                                 listing into the model up to the first full show; the entries
//                                 shown are checked equal to those ls lists.
//   bench_browser thumbnails [N]  N pictures (default 2000: half JPEG 1920x1080, half PNG 640x480)
//                                 and 20 broken ones, icon view with thumbnails: the whole run
//                                 per picture against QImageReader alone at the same scaled size
//                                 on as many threads, the GUI stall, the broken files' icons.
//   bench_browser archive [CACHE] the 1,001,000 entries of bench_listing's archive (same cache,
//                                 made when missing by bench_listing) shown, scrolled page by page
//                                 to the end and sorted by name, size and modified both ways.
//   bench_browser navtree         the navigation tree rebuilt over 4,096 archive folders
//                                 (NavTreeBench.cpp).
// A 1 ms timer on the GUI thread measures stalls: the longest gap between its ticks, less 1 ms,
// from the start of the step measured to its end; the folder run also prints the GUI thread's
// own processor time in its longest gap, which a busy machine does not inflate.
// Each run ends with one line "RESULT <run> key=value ...".

#include "../support/BenchProcess.h"
#include "app/frame/AppState.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "browser/BrowserListModel.h"
#include "browser/Thumbnails.h"
#include "listing/SevenZipListParsers.h"
#include "listing/ToolOutputStream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
int NavTreeRun();
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The GUI thread's processor time in nanoseconds.
int64_t GuiThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest late tick of a 1 ms timer while it runs, the time from Start to the first tick
// and from the last tick to Stop included. Beside it, the most processor time the GUI thread
// spent between two ticks: on a busy machine the clock also counts the time the thread waited
// for a processor, which this does not.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        worst_ = 0;
        worstCpu_ = 0;
        clock_.start();
        last_ = 0;
        lastCpu_ = GuiThreadCpuNs();
        timer_.start();
    }
    double StopMs() {
        Tick();
        timer_.stop();
        const double late = double(worst_) / 1e6 - 1.0;
        return late < 0 ? 0 : late;
    }
    // After StopMs: the most processor time between two ticks, in milliseconds.
    double CpuMs() const { return double(worstCpu_) / 1e6; }

private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        const int64_t cpu = GuiThreadCpuNs();
        worst_ = std::max(worst_, now - last_);
        worstCpu_ = std::max(worstCpu_, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    int64_t lastCpu_ = 0;
    int64_t worstCpu_ = 0;
};

struct Window {
    QMainWindow main;
    AppState state;
    std::unique_ptr<BrowserPage> page;
    BrowserView* view = nullptr;
    Window() {
        main.resize(1024, 700);
        page = std::make_unique<BrowserPage>(&main);
        main.setCentralWidget(page->PanelOpen);
        page->PanelOpen->show();
        view = new BrowserView(state, *page, &main);
        main.show();
        QApplication::processEvents();
    }
    ~Window() { delete view; }
};

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int FolderRun(int files) {
    const fs::path dir =
        fs::temp_directory_path() / ("tessaro-bench-browser-" + std::to_string(files));
    const fs::path done = dir.string() + ".done";
    if (!fs::exists(done)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int i = 0; i < files; ++i) {
            const int fd = ::open((dir / ("file" + std::to_string(i) + ".txt")).c_str(),
                                  O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return 1;
            ::close(fd);
        }
        std::fclose(std::fopen(done.c_str(), "w"));
    }
    Window window;
    StallMeter stalls;
    std::vector<double> lsSeconds, browserSeconds, ratios;
    double worstStall = 0, worstStallCpu = 0;
    bool allEqual = true;
    std::printf("load before: %s\n", LoadAverage().c_str());
    for (int run = 0; run < 5; ++run) {
        // The peer: `ls -l`, its output read through a pipe. Its names are the entries to show.
        std::vector<std::string> listed;
        std::string partial;
        const bench_support::Measured ls =
            bench_support::RunMeasured({"ls", "-l", dir.string()}, [&](std::string_view bytes) {
                partial.append(bytes);
                size_t start = 0;
                for (size_t end; (end = partial.find('\n', start)) != std::string::npos;
                     start = end + 1) {
                    const std::string line = partial.substr(start, end - start);
                    const size_t blank = line.rfind(' ');
                    if (line.rfind("total ", 0) != 0 && blank != std::string::npos)
                        listed.push_back(line.substr(blank + 1));
                }
                partial.erase(0, start);
            });
        if (ls.status != 0) return 1;
        lsSeconds.push_back(ls.ms / 1000.0);
        stalls.Start();
        auto start = Clock::now();
        window.view->BrowsePath(dir.string());
        QApplication::processEvents();
        browserSeconds.push_back(SecondsSince(start));
        const double stall = stalls.StopMs();
        worstStall = std::max(worstStall, stall);
        worstStallCpu = std::max(worstStallCpu, stalls.CpuMs());
        ratios.push_back(browserSeconds.back() / lsSeconds.back());
        std::vector<std::string> shown;
        const listing::ListingGrid& grid = window.state.listing.StringGridList;
        for (size_t row = 1; row < grid.RowCount(); ++row)
            shown.emplace_back(grid.Cell(row, listing::column::kName));
        std::sort(listed.begin(), listed.end());
        std::sort(shown.begin(), shown.end());
        const bool equal = listed == shown;
        allEqual = allEqual && equal;
        std::printf("pair %d: ls -l %.3f s, browser %.3f s (first full show), ratio %.3f, stall "
                    "%.1f ms (GUI thread busy %.1f ms), %d rows shown, %s\n",
                    run + 1, lsSeconds.back(), browserSeconds.back(), ratios.back(), stall,
                    stalls.CpuMs(), window.view->Model().rowCount(),
                    equal ? "entries equal to ls -l" : "entries DIFFERENT from ls -l");
        std::fflush(stdout);
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    std::printf("ratio to ls -l: %.3f (median of 5 pairs)   target: at most 1.0x\n",
                Median(ratios));
    std::printf("targets: stall_ms <= 50 (stall_cpu_ms: the GUI thread's own time in it)\n");
    std::printf("RESULT folder files=%d ls_s=%.3f browser_s=%.3f ratio=%.3f stall_ms=%.1f "
                "stall_cpu_ms=%.1f equal=%s\n",
                files, Median(lsSeconds), Median(browserSeconds), Median(ratios), worstStall,
                worstStallCpu, allEqual ? "yes" : "NO");
    return allEqual ? 0 : 1;
}

int ArchiveRun(const fs::path& cache) {
    const fs::path archive = cache / "million.7z";
    if (!fs::exists(archive)) {
        std::printf("no archive at %s: run bench_listing %s first to make it\n", archive.c_str(),
                    cache.c_str());
        return 1;
    }
    Window window;
    AppState& state = window.state;
    {
        listing::ListingOptions options;
        listing::SevenZipTechListParser parser(state.listing, state.listingState, options,
                                               listing::ListingMode::Flat);
        listing::StreamToolOutput({"7zz", "l", "-slt", archive.string()},
                                  [&](std::string_view bytes) { parser.Feed(bytes); });
        parser.Finish();
    }
    const size_t entries = state.listing.StringGridList.RowCount() - 1;
    state.BackendKey = "UN7Z";
    state.listingState.modeLabel = "Flat view";
    window.page->EditOpenIn->setText(QString::fromStdString(archive.string()));

    StallMeter stalls;
    const size_t heapBefore = HeapInUse();
    stalls.Start();
    auto start = Clock::now();
    window.view->ShowListing();
    QApplication::processEvents();
    const double showSeconds = SecondsSince(start);
    double worstStall = stalls.StopMs();
    const double showStall = worstStall;

    // Page by page to the end.
    QTableView* list = window.page->ListViewBrowser;
    QScrollBar* bar = list->verticalScrollBar();
    stalls.Start();
    start = Clock::now();
    int pages = 0;
    for (int value = 0; value < bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        list->viewport()->repaint();
        QApplication::processEvents();
        ++pages;
    }
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const double scrollSeconds = SecondsSince(start);
    const double scrollStall = stalls.StopMs();
    worstStall = std::max(worstStall, scrollStall);
    const size_t heapAfter = HeapInUse();
    const double bytesPerRow = double(heapAfter - heapBefore) / double(entries);

    // Sorts: each column twice, ascending then descending.
    std::string sortTimes;
    for (const auto& [name, listColumn] :
         {std::pair<const char*, int>{"name", 0}, {"size", 2}, {"modified", 4}}) {
        for (const char* direction : {"asc", "desc"}) {
            stalls.Start();
            start = Clock::now();
            window.view->ListViewBrowserColumnClick(listColumn);
            QApplication::processEvents();
            const double seconds = SecondsSince(start);
            const double sortStall = stalls.StopMs();
            worstStall = std::max(worstStall, sortStall);
            char text[96];
            std::snprintf(text, sizeof text, " sort_%s_%s_s=%.2f(stall %.0f ms)", name, direction,
                          seconds, sortStall);
            sortTimes += text;
        }
    }
    std::printf("shown in %.2f s (stall %.1f ms), %d pages scrolled in %.1f s (stall %.1f ms)\n",
                showSeconds, showStall, pages, scrollSeconds, scrollStall);
    std::printf("RESULT archive entries=%zu stall_ms=%.1f bytes_per_row=%.1f%s\n", entries,
                worstStall, bytesPerRow, sortTimes.c_str());
    return 0;
}

bool MakePictures(const fs::path& dir, int pictures) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    QThreadPool pool;
    std::atomic<int> failures{0};
    for (int i = 0; i < pictures; ++i) {
        pool.start([&dir, &failures, i] {
            const bool jpeg = i % 2 == 0;
            QImage image(jpeg ? 1920 : 640, jpeg ? 1080 : 480, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 200));
            QPainter painter(&image);
            painter.setPen(Qt::black);
            for (int k = 0; k < 40; ++k)
                painter.drawLine(0, k * image.height() / 40, image.width(), image.height() - k);
            painter.end();
            const std::string name = "pic" + std::to_string(i) + (jpeg ? ".jpg" : ".png");
            if (!image.save(QString::fromStdString((dir / name).string()))) ++failures;
        });
    }
    pool.waitForDone();
    for (int i = 0; i < 20; ++i) {
        const std::string base = (dir / ("broken" + std::to_string(i))).string();
        if (i % 4 == 0) std::ofstream(base + ".png");                      // empty
        if (i % 4 == 1) std::ofstream(base + ".jpg") << "not a picture\n"; // text
        if (i % 4 == 2) {                                                  // truncated JPEG
            std::ifstream in((dir / "pic0.jpg").string(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::ofstream(base + ".jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        }
        if (i % 4 == 3) { // a header claiming 100,000 x 100,000 pixels
            std::ifstream in((dir / "pic1.png").string(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            for (int k = 0; k < 4; ++k)
                bytes[size_t(16 + k)] = bytes[size_t(20 + k)] =
                    char((100000u >> (24 - 8 * k)) & 0xFF);
            std::ofstream(base + ".png", std::ios::binary) << bytes;
        }
    }
    return failures == 0;
}

int ThumbnailRun(int pictures) {
    const fs::path dir =
        fs::temp_directory_path() / ("tessaro-bench-thumbnails-" + std::to_string(pictures));
    const fs::path done = dir.string() + ".done";
    if (!fs::exists(done)) {
        std::printf("making %d pictures in %s\n", pictures, dir.c_str());
        if (!MakePictures(dir, pictures)) return 1;
        std::fclose(std::fopen(done.c_str(), "w"));
    }
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("pic", 0) == 0) paths.push_back(entry.path());

    Window window;
    window.state.settings.ShowThumbnails = 1;
    window.state.settings.VirtualModeThreshold = 1000; // never owner-data here
    window.state.browserView.LargeIconSize = 96;
    window.view->ApplyViewStyle(2);
    const int cell = window.view->ThumbnailCellSize();
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);

    // Both sides read from the page cache: one plain read of every file first.
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> buffer(1 << 16);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        }
    }

    // The reference: the reader alone at the same scaled size on as many threads.
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    auto start = Clock::now();
    std::atomic<int> read{0};
    for (const std::string& path : paths)
        pool.start([&path, cell, &read] {
            QImageReader reader(QString::fromStdString(path));
            const QSize size = reader.size();
            reader.setScaledSize(browser::ScaledDownSize(size.width(), size.height(), cell));
            if (!reader.read().isNull()) ++read;
        });
    pool.waitForDone();
    const double readerSeconds = SecondsSince(start);

    StallMeter stalls;
    stalls.Start();
    start = Clock::now();
    window.view->BrowsePath(dir.string());
    while (!window.view->ThumbnailsIdle())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    const double viewSeconds = SecondsSince(start);
    const double stall = stalls.StopMs();

    BrowserListModel& model = window.view->Model();
    int thumbnails = 0, brokenWithTypeIcon = 0, broken = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = model.index(row, 0).data().toString();
        const QIcon icon = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        const bool isThumbnail = icon.availableSizes().value(0) == QSize(cell, cell);
        if (name.startsWith("broken")) {
            ++broken;
            if (!icon.isNull() && !isThumbnail) ++brokenWithTypeIcon;
        } else if (isThumbnail) {
            ++thumbnails;
        }
    }
    const double n = double(paths.size());
    std::printf("reader alone: %d of %zu read in %.2f s on %d threads; browser: %d thumbnails in "
                "%.2f s\n",
                read.load(), paths.size(), readerSeconds, threads, thumbnails, viewSeconds);
    std::printf("targets: stall_ms <= 50, broken_with_type_icon all, ms_per_picture <= 1.5 x "
                "reader_ms_per_picture (%.3f)\n",
                1.5 * readerSeconds * 1000 / n);
    std::printf("RESULT thumbnails pictures=%zu ms_per_picture=%.3f reader_ms_per_picture=%.3f "
                "stall_ms=%.1f broken_with_type_icon=%d/%d\n",
                paths.size(), viewSeconds * 1000 / n, readerSeconds * 1000 / n, stall,
                brokenWithTypeIcon, broken);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string run = argc > 1 ? argv[1] : "folder";
    if (run == "folder") return FolderRun(argc > 2 ? std::atoi(argv[2]) : 100000);
    if (run == "thumbnails") return ThumbnailRun(argc > 2 ? std::atoi(argv[2]) : 2000);
    if (run == "archive")
        return ArchiveRun(argc > 2 ? fs::path(argv[2]) : fs::path("/tmp/tessaro-bench-listing"));
    if (run == "navtree") return NavTreeRun();
    std::printf("usage: bench_browser folder [N] | thumbnails [N] | archive [CACHE] | navtree\n");
    return 2;
}
