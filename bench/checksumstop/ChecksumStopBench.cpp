// A checksum run of the browser over 10,000 files in the shown window (offscreen): the time until
// the window handles its first event once the run began (gathering the rows), the longest time it
// then went without handling its events while the files were read, and the time from a change of
// folder to the end of the run with the caption put back. Prints
// "checksum-stop files=10000 start-ms=... longest-gap-ms=... stop-ms=... caption-restored=1".

#include "app/filetools/ChecksumCommands.h"
#include "app/window/ProgramStart.h"
#include "app/frame/MainWindow.h"
#include "app/frame/BrowserView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = (fs::temp_directory_path() / "tessaro-checksum-stop/").string();
    fs::remove_all(root);
    for (const char* sub : {"home", "config", "run", "files", "other"})
        fs::create_directories(root + sub);
    fs::permissions(root + "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("HOME", (root + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
    const std::string block(256 * 1024, 'x');
    for (int i = 0; i < 10000; ++i)
        std::ofstream(root + "files/f" + std::to_string(i)) << block << i;
    std::ofstream(root + "other/o") << "o";

    QApplication app(argc, argv);
    StartOptions options;
    options.arguments = {"tessaro", "-ext2open", root + "files/"};
    options.programFolder = std::string(TESSARO_BUILD_DIR) + "/";
    ProgramSession session = StartProgram(options);
    if (session.ended) return 1;
    TFormKivch& form = *session.mainWindow;
    form.FormShow();
    QApplication::processEvents();
    form.state.settings.BrowserHashAlgorithm = 17; // Whirlpool: the slowest
    const QString caption = form.windowTitle();

    QElapsedTimer sinceTick, sinceStop;
    qint64 longestGap = 0;
    sinceTick.start();
    QTimer ticks;
    qint64 startGap = -1; // from the call to the first event handled inside the run
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (!form.state.ListToolRunning || sinceStop.isValid()) return;
        if (startGap < 0)
            startGap = gap;
        else
            longestGap = std::max(longestGap, gap);
    });
    ticks.start(10);
    QTimer::singleShot(1500, [&] {
        sinceStop.start();
        form.browserView->BrowsePath(root + "other/");
    });
    sinceTick.restart();
    ComputeListChecksums(form, "displayed");
    const qint64 stopMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    ticks.stop();
    std::printf("checksum-stop files=10000 start-ms=%lld longest-gap-ms=%lld stop-ms=%lld "
                "caption-restored=%d\n",
                static_cast<long long>(startGap), static_cast<long long>(longestGap),
                static_cast<long long>(stopMs), form.windowTitle() == caption ? 1 : 0);
    form.close();
    fs::remove_all(root);
    return 0;
}
