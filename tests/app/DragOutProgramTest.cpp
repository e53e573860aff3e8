// A row of the browser list dragged with the mouse onto another program's window, on a real X
// server (Xvfb) started by the test: the other program asks for the data after the drop, as
// programs do, and gets the file's URI, its name's bytes percent-encoded.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/XServer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace drag_out_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::WaitUntil;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
// The other program's window, at the right edge of the screen.
constexpr int kTargetWidth = 300;
constexpr int kTargetLeft = kScreenWidth - kTargetWidth - 20;
constexpr int kTargetTop = 60;
// Enough rows to fill the list, so that a point in its middle lies on a row.
constexpr int kRows = 60;

std::string Read(const std::string& path) {
    return platform::ReadRegularFile(path).value_or(std::string());
}

// A program started on the X server, ended with the test when it is still running.
struct OnScreen {
    platform::ChildProcess process;
    OnScreen(const std::string& display, const std::string& executable,
             std::vector<std::string> parameters,
             std::vector<std::pair<std::string, std::string>> environment = {}) {
        process.executable = executable;
        process.parameters = std::move(parameters);
        process.output = platform::OutputMode::CaptureSeparately;
        process.extraEnvironment = std::move(environment);
        process.extraEnvironment.push_back({"DISPLAY", display});
        process.extraEnvironment.push_back({"QT_QPA_PLATFORM", "xcb"});
        process.Start();
    }
    ~OnScreen() {
        if (process.Running()) process.Terminate();
        process.WaitForExit();
    }
    bool EndsWithin(int seconds) { return process.WaitForEnd(seconds * 1000); }
};

// The pointer, through the X server's test extension.
bool Pointer(const std::vector<std::string>& words) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), words.begin(), words.end());
    return platform::RunAndCapture(command).exitCode == 0;
}

// A path as a file URI: each byte but the unreserved ones and "/" percent-encoded.
std::string FileUri(const std::string& path) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kDigits[c >> 4];
            uri += kDigits[c & 15];
        }
    }
    return uri;
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

struct DraggedName {
    const char* what;
    std::string prefix; // of every name listed; the row's number follows
};

void PrintTo(const DraggedName& c, std::ostream* out) {
    *out << c.what;
}

class DragOut : public ::testing::TestWithParam<DraggedName> {};

TEST_P(DragOut, TheOtherProgramGetsTheDraggedFilesUriAfterTheDrop) {
    if (!testing_support::XServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed: no X server";
    const DraggedName& c = GetParam();
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string fx = root + "fx/";
    fs::create_directories(fx);
    for (int n = 1; n <= kRows; ++n)
        std::ofstream(fx + c.prefix + TwoDigits(n) + ".txt") << n;

    testing_support::XServer server(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testing_support::ScopedVariable display("DISPLAY", server.Display());

    const std::string firstDump = root + "first.txt", lastDump = root + "last.txt";
    const std::string done = root + "done";
    OnScreen program(
        server.Display(), app_test::BuildProgramFolder() + "tessaro", {"-ext2open", fx},
        {{"TESSARO_TEST_STEPS", "waitfor ListViewBrowser[" + std::to_string(kRows - 1) +
                                    "]; dump " + firstDump + "; waitfor file " + done + "; dump " +
                                    lastDump + "; close"}});
    // The dump is appended while it is read: wait for the two lines it must hold.
    std::string dump;
    std::vector<std::string> window, list;
    WaitUntil(
        [&] {
            dump = Read(firstDump);
            window = app_test::DumpLine(dump, "Formkivch");
            list = app_test::DumpLine(dump, "ListViewBrowser");
            return window.size() == 11 && list.size() == 11;
        },
        std::chrono::seconds(60));
    ASSERT_EQ(window.size(), 11u) << dump;
    ASSERT_EQ(list.size(), 11u) << dump;
    const int pressX = std::stoi(window[4]) + std::stoi(list[4]) + 60;
    const int pressY = std::stoi(window[5]) + std::stoi(list[5]) + std::stoi(list[7]) / 2;
    ASSERT_LT(pressX, kTargetLeft - 40) << dump;

    const std::string out = root + "dropped";
    OnScreen target(server.Display(),
                    std::string(TESSARO_BUILD_DIR) + "/tests/app/tessaro_drop_target",
                    {out, std::to_string(kTargetLeft), std::to_string(kTargetTop),
                     std::to_string(kTargetWidth), "300"});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out + ".ready"); }));

    // Press on a row, move past the drag distance, then over the other window until it takes
    // part in the drag; release there.
    const int targetX = kTargetLeft + kTargetWidth / 2, targetY = kTargetTop + 150;
    ASSERT_TRUE(Pointer({"mousemove", std::to_string(pressX), std::to_string(pressY)}));
    ASSERT_TRUE(Pointer({"mousedown", "1"}));
    ASSERT_TRUE(Pointer({"mousemove", std::to_string(pressX + 40), std::to_string(pressY)}));
    int step = 0;
    const bool over = WaitUntil([&] {
        if (Read(out + ".log").find("move") != std::string::npos) return true;
        ++step;
        return !Pointer({"mousemove", std::to_string(targetX + step % 7), std::to_string(targetY)});
    });
    ASSERT_TRUE(Pointer({"mouseup", "1"}));
    ASSERT_TRUE(over) << "the drag never reached the other window";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); })) << "nothing was dropped";
    target.EndsWithin(10);

    std::ofstream(done) << "done";
    ASSERT_TRUE(program.EndsWithin(60));
    // The row dragged is the row selected.
    std::string selected;
    for (const std::string& line : app_test::Split(Read(lastDump), '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0 && line.size() > 9 &&
            line.compare(line.size() - 9, 9, "\tselected") == 0)
            selected = line;
    const size_t number = selected.find(".txt");
    ASSERT_NE(number, std::string::npos) << Read(lastDump);
    const std::string name = c.prefix + selected.substr(number - 2, 2) + ".txt";

    const std::string dropped = Read(out);
    const std::string formats = dropped.substr(0, dropped.find('\n'));
    EXPECT_NE(formats.find("text/uri-list"), std::string::npos) << formats;
    EXPECT_EQ(dropped.substr(dropped.find('\n') + 1), FileUri(fx + name) + "\r\n") << dropped;
}

INSTANTIATE_TEST_SUITE_P(Names, DragOut,
                         ::testing::Values(DraggedName{"a plain name", "good-"},
                                           DraggedName{"a name that is not UTF-8", "x\xff-"}),
                         testing_support::CaseName<DraggedName>);

} // namespace

} // namespace drag_out_program_tests
