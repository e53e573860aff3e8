// Escape pressed while a drop-down list of the archive or extract page is open closes the list
// alone. Checked as a user meets it: the built program on a real X server (Xvfb) under a window
// manager (openbox), the list opened by a mouse click and Escape pressed on the keyboard
// (xdotool's synthetic input reaches the program as a user's would).
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/XServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace drop_down_escape_program_tests {

namespace {

using namespace app_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::WaitUntil;

// An X server of its own with a window manager, and xdotool on it; both end with the object.
class XDisplay {
public:
    // Empty on success, else why it could not be had.
    std::string Start(const std::string& folder) {
        if (server_.Display().empty()) return "Xvfb did not start";
        return server_.StartWindowManager(folder);
    }

    const std::string& Display() const { return server_.Display(); }

    // xdotool with its arguments on this display: what it printed, empty when it failed.
    std::string Xdo(const std::vector<std::string>& arguments) const {
        platform::ChildProcess tool;
        tool.executable = "xdotool";
        tool.parameters = arguments;
        tool.output = platform::OutputMode::CaptureSeparately;
        tool.extraEnvironment = {{"DISPLAY", Display()}};
        if (!tool.Start()) return {};
        std::string output;
        return tool.WaitForExit(&output) == 0 ? output : std::string();
    }

    // The shown windows of a process, one id a line.
    std::vector<std::string> WindowsOf(pid_t pid) const {
        std::vector<std::string> windows;
        for (const std::string& line :
             Split(Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid)}), '\n'))
            if (!line.empty()) windows.push_back(line);
        return windows;
    }

private:
    testing_support::XServer server_{1280, 1024};
};

struct Case {
    const char* name;
    std::vector<std::string> arguments; // after the program, before the file
    const char* file;
    const char* list; // the drop-down list clicked
    const char* page; // the page that must stay shown
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class DropDownEscape : public ::testing::TestWithParam<Case> {};

const Case kCases[] = {
    {"ArchivePageFromAdd", {"-add2archive"}, "f.txt", "cbType", "PanelArchive"},
    {"ExtractPageFromExt2Main", {"-ext2main"}, "a.7z", "ComboBoxOverwrite", "PanelExtract"},
};

} // namespace

TEST_P(DropDownEscape, ClosesTheOpenListAlone) {
    if (!testing_support::XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    const Case& c = GetParam();
    ScratchUser user;
    const std::string dir = user.root().path() + "w/";
    fs::create_directories(dir);
    std::ofstream(dir + "f.txt") << "alpha\n";
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "a.7z", "f.txt"}, {}, dir).exitCode, 0);

    XDisplay x;
    const std::string why = x.Start(dir);
    ASSERT_EQ(why, "");

    const std::string before = dir + "before.txt", after = dir + "after.txt", go = dir + "go";
    platform::ChildProcess program;
    program.executable = BuildProgramFolder() + "tessaro";
    program.parameters = c.arguments;
    program.parameters.push_back(dir + c.file);
    program.workingFolder = dir;
    program.output = platform::OutputMode::CaptureSeparately;
    // The last step waits for what never comes: only the page's Cancel ends the program.
    const std::string steps = "waitfor Formkivch; dump " + before + "; waitfor file " + go +
                              "; dump " + after + "; waitfor file " + dir + "never";
    program.extraEnvironment = {
        {"DISPLAY", x.Display()}, {"QT_QPA_PLATFORM", "xcb"}, {"TESSARO_TEST_STEPS", steps}};
    ASSERT_TRUE(program.Start()) << program.StartError();
    std::string output, errors;
    const auto read = [&] {
        program.ReadAvailable(output);
        program.ReadAvailableErrors(errors);
    };

    // The list's place, from the dump of the shown window.
    ASSERT_TRUE(WaitUntil(
        [&] {
            read();
            return fs::exists(before) || !program.Running();
        },
        120s))
        << errors;
    std::vector<std::string> list;
    ASSERT_TRUE(WaitUntil([&] {
        list = DumpLine(ReadText(before), c.list);
        return list.size() == 11;
    })) << errors;
    ASSERT_EQ(list[1], "1") << c.list << " is not shown";
    std::vector<std::string> windows;
    ASSERT_TRUE(WaitUntil([&] { return (windows = x.WindowsOf(program.Pid())).size() == 1; }));
    const std::string window = windows.front();

    // A click opens the list: a window more is shown.
    const std::string middleX = std::to_string(std::stoi(list[4]) + std::stoi(list[6]) / 2);
    const std::string middleY = std::to_string(std::stoi(list[5]) + std::stoi(list[7]) / 2);
    x.Xdo({"mousemove", "--window", window, middleX, middleY, "click", "1"});
    ASSERT_TRUE(WaitUntil([&] { return x.WindowsOf(program.Pid()).size() == 2; }))
        << "the list did not open";

    // Escape closes the list, and only the list: the page is still shown.
    x.Xdo({"key", "Escape"});
    EXPECT_TRUE(
        WaitUntil([&] { return x.WindowsOf(program.Pid()).size() == 1 || !program.Running(); }));
    std::ofstream(go) << "go";
    std::vector<std::string> page;
    WaitUntil([&] {
        read();
        page = DumpLine(ReadText(after), c.page);
        return page.size() == 11 || !program.Running();
    });
    EXPECT_EQ(page.size(), 11u) << "the program ended with the list: " << errors;
    if (page.size() == 11) {
        EXPECT_EQ(page[1], "1") << c.page << " was closed";
    }

    // With no list open, Escape is the page's Cancel again: the page started from the command
    // line closes, and the program with it.
    x.Xdo({"key", "Escape"});
    const bool ended = WaitUntil(
        [&] {
            read();
            return !program.Running();
        },
        120s);
    if (!ended) program.Terminate();
    program.WaitForExit(&output, &errors);
    EXPECT_TRUE(ended);
    EXPECT_EQ(program.ExitCode(), 0) << errors;
}

INSTANTIATE_TEST_SUITE_P(EachPage, DropDownEscape, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace drop_down_escape_program_tests
