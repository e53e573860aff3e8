// The built program driven by TESSARO_TEST_STEPS from outside, as every later check uses it.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace test_steps_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

std::string BuiltProgram() {
    return BuildProgramFolder() + "tessaro";
}

platform::ProcessOutcome RunWithSteps(const std::string& steps,
                                      std::vector<std::string> arguments = {}) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    arguments.insert(arguments.begin(), BuiltProgram());
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto lines = Split(text.str(), '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The fields of the first dump line for name, none when there is none.
std::vector<std::string> DumpLine(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines)
        if (line.rfind(name + "\t", 0) == 0) return Split(line, '\t');
    return {};
}

} // namespace

TEST(TestStepsProgram, DumpAndCloseEndByThemselvesWithTheScreenWindowsControlsAndItems) {
    ScratchUser user;
    const std::string dump = user.root().path() + "d.txt";
    auto outcome = RunWithSteps("dump " + dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto lines = Lines(dump);
    ASSERT_GT(lines.size(), 20u);

    const auto screen = Split(lines[0], '\t');
    ASSERT_EQ(screen.size(), 3u) << lines[0];
    EXPECT_EQ(screen[0], "screen");
    EXPECT_GT(std::stoi(screen[1]), 0);
    EXPECT_GT(std::stoi(screen[2]), 0);

    const auto window = DumpLine(lines, "Formkivch");
    ASSERT_EQ(window.size(), 11u);
    EXPECT_EQ(window[1], "1") << "the main window is shown";
    EXPECT_EQ(window[8], "Computer's root") << "a new user starts in the computer view";
    EXPECT_EQ(lines[1].rfind("Formkivch\t", 0), 0u) << "the main window comes first";

    const auto browser = DumpLine(lines, "ListViewBrowser");
    ASSERT_EQ(browser.size(), 11u) << "bare name, 11 fields";
    EXPECT_EQ(browser[1], "1") << "visible";
    EXPECT_EQ(browser[2], "1") << "enabled";
    EXPECT_GT(std::stoi(browser[6]), 0) << "width";

    // A combo box's entries follow its line; the chosen one is marked.
    const auto typeChoice = DumpLine(lines, "cbType[0]");
    ASSERT_GE(typeChoice.size(), 2u);
    EXPECT_EQ(typeChoice.back(), "selected");
    // Other windows' controls carry their window's name; hidden windows are listed too.
    const auto yes = DumpLine(lines, "FormDlg/byes");
    ASSERT_EQ(yes.size(), 11u);
    EXPECT_EQ(yes[1], "0");
    const auto dialog = DumpLine(lines, "FormDlg");
    ASSERT_EQ(dialog.size(), 11u);
    EXPECT_EQ(dialog[10], "1") << "a window not shown is hidden";
    // Menus list their items, a separator as "-".
    EXPECT_FALSE(DumpLine(lines, "mFeatures[0]").empty());
}

TEST(TestStepsProgram, MissingControlIsLookedForFiveSecondsThenFailsWithExitCodeThree) {
    ScratchUser user;
    const auto started = std::chrono::steady_clock::now();
    auto outcome = RunWithSteps("click NoSuchControl; close");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(outcome.exitCode, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("test step failed: click NoSuchControl\n"), std::string::npos)
        << outcome.output;
    EXPECT_GE(seconds.count(), 4.9) << "looked for during 5 s";
}

TEST(TestStepsProgram, StepsThatCanNeverWorkFailAtOnce) {
    ScratchUser user;
    for (const std::string step :
         {"press Nothing", "set SpinEditOpacity=abc", "set SpinEditOpacity=500",
          "set CheckBoxrelative=yes", "key NotAKey", "wait soon", "click ListViewBrowser[x"}) {
        auto outcome = RunWithSteps(step + "; close");
        EXPECT_EQ(outcome.exitCode, 3) << step << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("test step failed: " + step + "\n"), std::string::npos)
            << outcome.output;
        // Not looked for again: the reason is not that of a missing or disabled control.
        EXPECT_EQ(outcome.output.find("no control"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("disabled"), std::string::npos) << outcome.output;
    }
}

TEST(TestStepsProgram, SetGoesThroughTheHandlersAndTheDumpShowsTheNewStates) {
    ScratchUser user;
    const std::string dump = user.root().path() + "d.txt";
    auto outcome = RunWithSteps(
        "set CheckBoxrelative=1; set ComboBoxprivacy=1; set SpinEditOpacity=57; dump " + dump +
        "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto lines = Lines(dump);
    EXPECT_EQ(DumpLine(lines, "CheckBoxrelative").at(3), "1") << "checked";
    EXPECT_EQ(DumpLine(lines, "ComboBoxprivacy").at(8), "Ask to set password at startup");
    EXPECT_EQ(DumpLine(lines, "SpinEditOpacity").at(8), "57");
    // The opacity handler ran: the close saved the new value with the theme values.
    const auto conf = Lines(user.ConfFile());
    ASSERT_GE(conf.size(), 3u);
    EXPECT_EQ(conf[2], "57");
}

TEST(TestStepsProgram, ClickRunsTheActionAndDumpsAppendWithEscapedTexts) {
    ScratchUser user;
    const std::string dump = user.root().path() + "d.txt";
    // The settings pages are entered through the menu; the theme's author gets a text with a
    // tab, a backslash and an escaped semicolon.
    auto outcome = RunWithSteps("dump " + dump + "; click mDefaults; set Edit2=a\tb\\c\\;d;" +
                                "dump " + dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto lines = Lines(dump);
    int screens = 0;
    for (const auto& line : lines)
        screens += line.rfind("screen\t", 0) == 0;
    EXPECT_EQ(screens, 2) << "two dumps appended";
    // The first dump has the settings hidden, the last has them shown.
    std::vector<std::string> options;
    for (const auto& line : lines)
        if (line.rfind("PanelOptions\t", 0) == 0) options.push_back(line);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(Split(options[0], '\t')[1], "0");
    EXPECT_EQ(Split(options[1], '\t')[1], "1");
    std::string search;
    for (const auto& line : lines)
        if (line.rfind("Edit2\t", 0) == 0) search = line;
    EXPECT_EQ(Split(search, '\t').at(8), "a\\tb\\\\c;d");
}

// Marked rows go to the job list while the window stays live: the next step sees every row, and
// "close" right after the archive page's OK waits for the whole job (here through a list file).
TEST(TestStepsProgram, StepsWaitForTheMarkedRowsAndCloseForTheArchiveJob) {
    ScratchUser user;
    const std::string folder = user.root().path() + "many/";
    const std::string out = user.root().path() + "out/";
    fs::create_directories(folder);
    fs::create_directories(out);
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder + "f" + std::to_string(100000 + i)) << i;
    const std::string dump = user.root().path() + "d.txt";
    auto outcome = RunWithSteps("click po_selectall; click po_addtoarchive; dump " + dump +
                                    "; set EditAddFilepath=" + out +
                                    "; set EditAddFilename=many; click ButtonArchiveOK; close",
                                {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    int rows = 0;
    for (const auto& line : Lines(dump))
        rows += line.rfind("StringGridAdd[", 0) == 0;
    EXPECT_EQ(rows, kFiles + 1) << "the captions and every marked row";
    auto listing = platform::RunAndCapture({"7zz", "l", "-ba", out + "many.7z"});
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    EXPECT_EQ(Split(listing.output, '\n').size(), size_t(kFiles) + 1) << "one line per entry";
}

// A plain click on a job-list row marks that row alone, as the user's click does; a Ctrl+click
// adds one; every row the dump lists can be clicked.
TEST(TestStepsProgram, JobListRowsAreClickedAndMarkedAsByTheUser) {
    ScratchUser user;
    const std::string folder = user.root().path() + "three/";
    fs::create_directories(folder);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(folder + name) << name;
    const std::string plain = user.root().path() + "plain.txt";
    const std::string added = user.root().path() + "added.txt";
    auto outcome =
        RunWithSteps("click po_selectall; click po_addtoarchive; waitfor StringGridAdd[3]; "
                     "click StringGridAdd[2]; dump " +
                         plain + "; click StringGridAdd[3] ctrl; dump " + added + "; close",
                     {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    auto marked = [](const std::string& dump) {
        std::string rows;
        for (const auto& line : Lines(dump))
            if (line.rfind("StringGridAdd[", 0) == 0 && line.size() > 9 &&
                line.compare(line.size() - 9, 9, "\tselected") == 0)
                rows += line.substr(0, line.find('\t')) + " ";
        return rows;
    };
    EXPECT_EQ(marked(plain), "StringGridAdd[2] ");
    EXPECT_EQ(marked(added), "StringGridAdd[2] StringGridAdd[3] ");
}

// The last row of a two-row job list is clicked as any other; a tab of the tab bar is clicked as
// the user does, and the list follows it.
TEST(TestStepsProgram, TheLastJobListRowAndASecondTabAreClickedAsByTheUser) {
    ScratchUser user;
    const std::string folder = user.root().path() + "two/";
    fs::create_directories(folder);
    for (const char* name : {"a.txt", "b.txt"})
        std::ofstream(folder + name) << name;
    const std::string rows = user.root().path() + "rows.txt";
    auto outcome = RunWithSteps("click po_selectall; click po_addtoarchive; "
                                "waitfor StringGridAdd[2]; click StringGridAdd[2]; dump " +
                                    rows + "; close",
                                {"-ext2open", folder});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::string marked;
    for (const auto& line : Lines(rows))
        if (line.rfind("StringGridAdd[", 0) == 0 && line.ends_with("\tselected"))
            marked += line.substr(0, line.find('\t')) + " ";
    EXPECT_EQ(marked, "StringGridAdd[2] ");

    // Two tabs: the first on sub/, the second gone up to the folder above; a click on the first
    // lists sub/ again.
    const std::string top = user.root().path() + "tabs/";
    fs::create_directories(top + "sub");
    std::ofstream(top + "top.txt") << "top";
    std::ofstream(top + "sub/inner.txt") << "inner";
    const std::string tabs = user.root().path() + "tabs.txt";
    outcome = RunWithSteps("click mtabs; waitfor TabBar[1]; click TabBar[1]; waitfor TabBar[2]; "
                           "click MenuItemOpen_up; waitfor ListViewBrowser[1]; click TabBar[0]; "
                           "dump " +
                               tabs + "; close",
                           {"-ext2open", top + "sub/"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto lines = Lines(tabs);
    EXPECT_EQ(DumpLine(lines, "TabBar[0]").back(), "selected");
    bool innerShown = false, topShown = false;
    for (const auto& line : lines) {
        if (line.rfind("ListViewBrowser[", 0) != 0) continue;
        innerShown = innerShown || line.find("inner.txt") != std::string::npos;
        topShown = topShown || line.find("top.txt") != std::string::npos;
    }
    EXPECT_TRUE(innerShown) << "the first tab's folder is listed";
    EXPECT_FALSE(topShown);
}

// A question the command-line run asks before the main window's start is done is a window of
// its own: "waitfor" its bare name matches while it is on screen.
TEST(TestStepsProgram, WaitForAWindowsBareNameMatchesAQuestionOfTheStart) {
    ScratchUser user;
    const std::string folder = user.root().path();
    std::ofstream(folder + "a.txt") << "a";
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"zpaq", "a", folder + "locked.zpaq", "a.txt", "-key", "K"}, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The question about the key comes before any zpaq run; its Cancel refuses the run.
    const auto outcome =
        RunWithSteps("waitfor FormDlg; click bcancel",
                     {"-ext2here", "-p", "K", "-o", folder + "NO", folder + "locked.zpaq"});
    EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
    EXPECT_EQ(outcome.output.find("test step failed"), std::string::npos) << outcome.output;
    EXPECT_FALSE(fs::exists(folder + "NO/a.txt"));
}

} // namespace test_steps_program_tests
