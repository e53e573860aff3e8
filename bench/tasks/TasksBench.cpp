// Speed of the task window: a tool run through RunTaskInWindow against the same tool alone, the
// report of a long listing, the longest stall of the GUI thread, and how fast Stop ends a tool.
//
//   bench_tasks [--quick] DIR
//
// DIR caches the input files and the archive between runs (1 GiB in 100,000 files below 1,000
// folders, half random, half text; --quick: 32 MiB in 2,000 files and one pair of runs).
#include "platform/ChildProcess.h"
#include "platform/ProcessControl.h"
#include "tasks/TaskReportModel.h"
#include "tasks/UnitGwrap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How much input to make and how often to measure. MakeInput divides totalBytes by files and takes
// file numbers modulo folders, so neither may be zero; pairs must be at least 1, because Median
// reads an element of the collected ratios.
struct Plan {
    uint64_t totalBytes;
    int files;
    int folders;
    int pairs;
};

// Goes two folders up from the folder of the running benchmark: started from /b/bench/tasks it
// gives /b/res/bin/7z/7z. Qt knows the program's folder only once the application object exists,
// so main creates that first.
std::string SevenZip() {
    return fs::path(QCoreApplication::applicationDirPath().toStdString())
               .parent_path()
               .parent_path() /
           "res/bin/7z/7z";
}

// The mark file "done" is written last, after the tree and the archive, so an interrupted run
// leaves no mark and the next one builds the tree again.
void MakeInput(const std::string& root, const Plan& plan) {
    if (fs::exists(root + "/done")) return;
    fs::remove_all(root + "/in");
    // Whole division drops the remainder: 1 GiB over 100,000 files gives 10,737 bytes each, and 32
    // MiB over 2,000 files gives 16,777.
    const uint64_t perFile = plan.totalBytes / static_cast<uint64_t>(plan.files);
    // A fixed start value makes the same bytes on each machine. It must not be zero, since shifts
    // and exclusive ors of zero stay zero.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    std::string text;
    // The text may run past perFile by part of a line; the write below cuts it at exactly perFile
    // bytes.
    while (text.size() < perFile)
        text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(text.size()) +
                "\n";
    std::string data(perFile, '\0');
    for (int i = 0; i < plan.files; ++i) {
        const std::string folder = root + "/in/d" + std::to_string(i % plan.folders);
        fs::create_directories(folder);
        std::ofstream out(folder + "/f" + std::to_string(i) + (i % 2 ? ".txt" : ".bin"),
                          std::ios::binary);
        // Odd numbers get text and even ones random bytes. Both plans have an even folder count,
        // so i % folders keeps the parity of i and a folder holds files of one kind only.
        if (i % 2) {
            out.write(text.data(), static_cast<std::streamsize>(perFile));
        } else {
            for (char& c : data) {
                // One xorshift step for each byte, of which the lowest eight bits are kept. The
                // state runs on from file to file, so the random files differ from each other and
                // do not compress as repeats.
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                c = static_cast<char>(x);
            }
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
    }
    platform::RunAndCapture({SevenZip(), "a", "-mx1", root + "/a.7z", root + "/in/*"});
    std::ofstream(root + "/done") << "1";
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tool alone, its pipes read and dropped; returns seconds and counts output lines.
double RunAlone(const std::vector<std::string>& words, size_t* lines = nullptr) {
    auto start = std::chrono::steady_clock::now();
    platform::ChildProcess process;
    process.executable = words[0];
    process.parameters.assign(words.begin() + 1, words.end());
    process.output = platform::OutputMode::CaptureSeparately;
    process.Start();
    size_t count = 0;
    std::string chunk;
    // The tool may exit with text still in its pipes, so the loop goes on until the output is
    // closed as well; stopping at the exit would lose the last lines from the count.
    while (process.Running() || process.OutputOpen()) {
        process.WaitForOutput(50);
        chunk.clear();
        process.ReadAvailable(chunk);
        count += static_cast<size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
        // The error pipe is emptied although its text is not used: a tool that fills an unread
        // pipe blocks in its next write.
        std::string errors;
        process.ReadAvailableErrors(errors);
        if (!process.Running() && !process.OutputOpen()) break;
    }
    if (lines) *lines = count;
    return Seconds(start);
}

// Adds the quotes and escapes nothing, so the text must not hold a double quote itself.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The window takes one command line instead of a word list, so each word is quoted to keep paths
// with spaces whole: 7z and l become "7z" "l".
std::string Joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + Quoted(word);
    return line;
}

// Times RunTaskInWindow from call to return for the same words RunAlone gets, and measures through
// a timer on the same thread how long the event loop was kept from running.
double RunInWindow(TFormGwrap& form, const std::vector<std::string>& words, int mode,
                   const std::string& operation, int64_t* stallMs = nullptr) {
    TaskRequest& request = form.Request();
    // The form is used for run after run, so the request is reset first and no field of the run
    // before stays in it.
    request = TaskRequest{};
    request.Operation = operation;
    request.Backend = "UN7Z";
    request.ModeText = std::to_string(mode);
    request.CommandLine = Joined(words);
    request.ReportingLevel = 4;
    request.IsFirstItem = true;
    QElapsedTimer clock;
    int64_t longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    clock.start();
    int64_t last = 0;
    // Each tick measures its distance from the one before. Ticks at 10, 11 and 61 ms leave longest
    // at 50. The time after the last tick is not counted.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int64_t now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    auto start = std::chrono::steady_clock::now();
    form.RunTaskInWindow();
    const double seconds = Seconds(start);
    if (stallMs) *stallMs = longest;
    return seconds;
}

// Sorts its own copy and needs at least one value. With an even count it takes the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool quick = false;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--quick")
            quick = true;
        else
            root = word;
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: bench_tasks [--quick] DIR\n");
        return 2;
    }
    const Plan plan = quick ? Plan{32ull << 20, 2000, 100, 1} : Plan{1ull << 30, 100000, 1000, 5};
    fs::create_directories(root);
    MakeInput(root, plan);
    const std::string archive = root + "/a.7z";
    const std::string out = root + "/out";
    TFormGwrap form;

    for (const char* command : {"x", "t"}) {
        std::vector<double> ratios;
        for (int pair = 0; pair < plan.pairs; ++pair) {
            // The same words go to both runs, so the ratio shows what the window adds and not a
            // difference in switches.
            std::vector<std::string> words = {SevenZip(), command, "-y",   archive,
                                              "-bb1",     "-bse1", "-bsp2"};
            // Position 3 is just before the archive name: 7z x -y -oOUT archive, with the rest
            // following.
            if (std::string(command) == "x") words.insert(words.begin() + 3, "-o" + out);
            fs::remove_all(out);
            const double alone = RunAlone(words);
            // Cleared again outside both timings, so the second extraction also writes into a
            // missing folder instead of replacing files.
            fs::remove_all(out);
            const double window = RunInWindow(form, words, std::string(command) == "x" ? 0 : 1,
                                              std::string(command) == "x" ? "extract" : "test");
            // Each ratio comes from two runs right after one another, so a slow change in the
            // machine's load touches both. 1.05 means that the window took 5 percent longer.
            ratios.push_back(window / alone);
        }
        std::printf("%s-ratio: %.3f\n", std::string(command) == "x" ? "extract" : "test",
                    Median(ratios));
        std::fflush(stdout);
    }
    fs::remove_all(out);

    std::vector<std::string> listing = {SevenZip(), "l", "-slt", archive};
    size_t aloneLines = 0;
    RunAlone(listing, &aloneLines);
    int64_t stall = 0;
    RunInWindow(form, listing, 5, "list", &stall);
    const int reportLines = form.Report()->RowCount() - 1;
    std::printf("report-lines: %d of %zu\n", reportLines, aloneLines);
    std::printf("gui-stall-ms: %lld\n", static_cast<long long>(stall));

    // Stop while the input is being compressed hard (the files sit in sub-folders, so the
    // folder itself is named: a top-level wildcard would match nothing and end at once).
    std::vector<std::string> pack = {SevenZip(), "a", "-mx9", root + "/stop.7z", root + "/in"};
    // 7z's "a" updates an archive that is already there, so a leftover would change the work being
    // stopped.
    fs::remove(root + "/stop.7z");
    pid_t group = 0;
    double cancelMs = -1;
    // Only set up here: it fires half a second later, from the events handled while
    // RunTaskInWindow below is running. The process group is read before the click, while the tool
    // still runs.
    QTimer::singleShot(500, [&] {
        group = form.ProcessGroup();
        auto start = std::chrono::steady_clock::now();
        form.ButtonStop->click();
        // Checks about every millisecond until no process of the group is left and gives up after
        // 5 seconds, so a result near 5000 means the tool outlived the wait.
        while (!platform::ProcessesOfGroup(group).empty() && Seconds(start) < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelMs = Seconds(start) * 1000;
    });
    TaskRequest& request = form.Request();
    request = TaskRequest{};
    request.Operation = "archive";
    request.Backend = "7Z";
    request.ModeText = "0";
    request.CommandLine = Joined(pack) + " -bsp2";
    request.ReportingLevel = 4;
    request.IsFirstItem = true;
    form.RunTaskInWindow();
    std::printf("cancel-ms: %.0f\n", cancelMs);
    fs::remove(root + "/stop.7z");
    return 0;
}
