// The job-list menu checked from outside: the program started with test steps on real files, a
// real 7z made by 7zz, and fake terminal and opener programs first on PATH that record what they
// were given.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <vector>

namespace task_page_menus_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::ScratchUser;
using testing_support::ScopedVariable;
using testing_support::WaitForFileText;

// The tests run the built program as a child process, drive it with a string of steps in
// TESSARO_TEST_STEPS, and then judge it by what it leaves behind. Lists and fields are read from
// dump files that the steps ask for, bookmarks and the saved job from the files written. Launched
// programs are caught by recorder scripts, which work only while their folder leads PATH at the
// time of the run. Every step string ends in "close", since the call returns only when the program
// has ended.
platform::ProcessOutcome RunProgram(const std::string& steps) {
    ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    ScopedVariable stepsVariable("TESSARO_TEST_STEPS", steps);
    // The address names a socket that does not exist, so the program cannot reach the real desktop
    // session over the bus.
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return platform::RunAndCapture({app_test::BuildProgramFolder() + "tessaro"});
}

// The rows of a list in a dump: the cells of each row line "NAME[i]".
std::vector<std::string> Rows(const std::string& dump, const std::string& list) {
    std::vector<std::string> rows;
    std::ifstream in(dump);
    // A line counts when it starts with the list's name and "[", so another list whose name merely
    // begins the same way is left out. Row "[0]" is skipped as it is no data row, while "[10]"
    // stays because the closing bracket is part of the comparison. A dump that cannot be opened
    // gives no rows.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(list + "[", 0) == 0 && line.rfind(list + "[0]", 0) != 0)
            rows.push_back(line);
    return rows;
}

// A fake that writes its working folder, then each argument on a line, into record.
void WriteRecorder(const std::string& path, const std::string& record) {
    // The record is written under a ".part" name and then renamed, so a reader waiting for the
    // final name never finds it half written. The path stands in single quotes in the script and
    // so must not hold a quote itself.
    testing_support::WriteFakeProgram(path, "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                                                record + ".part'\n/bin/mv '" + record + ".part' '" +
                                                record + "'\n");
}

// Lays out the inputs shared by the tests: a real archive, a file that only looks like a program,
// a text file and a folder. The blank in "in dir" puts the quoting of paths to the test. temp must
// stay declared before bin, because members are initialised in that order and bin is built from
// temp. The constructor uses EXPECT_EQ since googletest's ASSERT macros return a value-less return
// and cannot be used in a constructor.
struct Files {
    testing_support::TempFolder temp;
    std::string bin = temp / "bin/";
    Files() {
        fs::create_directories(bin);
        temp.Write("src/a.txt", "alpha");
        temp.Write("in dir/x.exe", "MZ not an archive");
        temp.Write("in dir/notes.txt", "notes");
        fs::create_directories(temp / "in dir/folder");
        EXPECT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / "in dir/a.7z", "."}, {},
                                          temp / "src")
                      .exitCode,
                  0);
    }
};

TEST(TaskPageMenusProgram, ListMenuActsOnThePageShown) {
    ScratchUser user;
    Files files;
    const std::string dir = files.temp / "in dir/";
    const std::string added = user.root().path() + "added.txt";
    const std::string removed = user.root().path() + "removed.txt";
    const std::string cleared = user.root().path() + "cleared.txt";
    // Two files are offered to the extract page and a dialog is answered before the first dump,
    // which shows a.7z alone. After Ctrl+R the second dump shows the list empty. Both lists are
    // then filled again, and MenuItem3 is clicked with the archive page showing.
    const auto run =
        RunProgram("page extract; file " + dir + "a.7z|" + dir +
                   "x.exe; click pmAddFile; waitfor FormDlg/bok; click bok; dump " + added +
                   "; key Ctrl+R; dump " + removed + "; click pmAddFile; page archive; file " +
                   dir + "notes.txt; click pmAddFile; " + "file " + dir +
                   "a.7z; page extract; click pmAddFile; page archive; click MenuItem3; dump " +
                   cleared + "; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto extractRows = Rows(added, "StringGridExtract");
    ASSERT_EQ(extractRows.size(), 1u);
    EXPECT_NE(extractRows[0].find(dir + "a.7z"), std::string::npos);
    EXPECT_TRUE(Rows(removed, "StringGridExtract").empty());
    EXPECT_TRUE(Rows(cleared, "StringGridAdd").empty());
    // The extract list keeps its row, which shows that clearing acted on the visible page's list
    // and not on both.
    EXPECT_EQ(Rows(cleared, "StringGridExtract").size(), 1u);
}

TEST(TaskPageMenusProgram, CommandPromptAndExploreAtTheRowsFolder) {
    ScratchUser user;
    Files files;
    const std::string dir = files.temp / "in dir/";
    const std::string terminal = files.temp / "terminal.txt";
    const std::string opener = files.temp / "opener.txt";
    WriteRecorder(files.bin + "x-terminal-emulator", terminal);
    WriteRecorder(files.bin + "xdg-open", opener);
    // PATH is changed before the program starts so that the child inherits it and finds the
    // recorders ahead of the real programs. The system folders stay on it for the tools the
    // scripts call.
    ScopedVariable path("PATH", files.bin + ":/usr/bin:/bin");

    auto run = RunProgram("page archive; file " + dir + "notes.txt; click pmAddFile; click mcp; " +
                          "click pmExplorepath; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // pwd prints no trailing slash, so the last character of dir is cut off. The exact match also
    // shows that the terminal was given no arguments, as each would add a line.
    EXPECT_EQ(WaitForFileText(terminal), dir.substr(0, dir.size() - 1) + "\n");
    const std::string explored = WaitForFileText(opener);
    // The first recorded line is the opener's own working folder, which does not matter here. What
    // follows must be one argument, the row's folder with its slash.
    EXPECT_EQ(explored.substr(explored.find('\n') + 1), dir + "\n");

    // The record of the first run has to go, or the wait below could return at once with the old
    // text.
    fs::remove(terminal);
    // For a folder row the prompt opens in that folder itself, where the file row above gave the
    // folder containing it.
    run = RunProgram("page archive; file " + dir + "folder; click pmAddFolder; click mcp; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(WaitForFileText(terminal), dir + "folder\n");
}

TEST(TaskPageMenusProgram, AddToBookmarksTakesTheRowsPath) {
    ScratchUser user;
    Files files;
    const std::string dir = files.temp / "in dir/";
    const auto run = RunProgram("page archive; file " + dir + "folder; click pmAddFolder; " +
                                "click MenuItemBookmarks; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string bookmarks = WaitForFileText(user.ConfFolder() + "bookmarks.txt");
    // The row was added as "folder" without a slash, and the bookmark is expected to hold the path
    // with one.
    EXPECT_NE(bookmarks.find(dir + "folder/"), std::string::npos) << bookmarks;
}

} // namespace

namespace {

TEST(TaskPageMenusProgram, SaveJobWritesTheTaskAsAShellScript) {
    ScratchUser user;
    Files files;
    const std::string dir = files.temp / "in dir/";
    const std::string script = files.temp / "job.sh";
    const auto run = RunProgram("page archive; file " + dir + "notes.txt; click pmAddFile; " +
                                "file " + script + "; click mJob; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(script);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // rfind with position 0 only matches at the start, so the script must begin with these two
    // lines. "set -e" makes it stop with a failure at the first command that fails.
    ASSERT_EQ(text.rfind("#!/bin/sh\nset -e\n", 0), 0u) << text;
    // "a" is 7z's add command, written as a quoted word of its own.
    EXPECT_NE(text.find("'a'"), std::string::npos) << text;
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // The saved script makes the archive the page would have made.
    const std::set<fs::path> before{fs::directory_iterator(dir), {}};
    // The folder's entries were noted before this run, so whatever is new afterwards was made by
    // the script. Exactly one new entry means that no temporary file stayed beside the archive.
    ASSERT_EQ(platform::RunAndCapture({"/bin/sh", script}).exitCode, 0);
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(dir))
        if (!before.count(entry.path())) made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    const auto listed = platform::RunAndCapture({"7zz", "l", made[0].string()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("notes.txt"), std::string::npos) << listed.output;
}

// "..." beside the custom executable of each page: the chosen program fills the page's field (and
// on the archive page the extension) and leads the recent custom executables.
TEST(TaskPageMenusProgram, CustomExecutableIsChosenWithItsDialog) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string archiver = temp.Write("tools/myarc", "#!/bin/sh\n");
    const std::string extractor = temp.Write("tools/myunarc.sh", "#!/bin/sh\n");
    const std::string dump = temp / "dump.txt";
    auto run = RunProgram("page archive; file " + archiver +
                          "; click ButtonEditNameCustom; page extract; file " + extractor +
                          // The custom extractor is set while unsupported types are extracted
                          // with it rather than with the program's own engine.
                          "; set CheckBoxExtUnsupported=1; set CheckBoxExtUnsupportedTessaro=0"
                          "; click ButtonEditNameCustomExt; dump " +
                          dump + "; close");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto text = [&dump](const std::string& name) {
        std::ifstream in(dump);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(name + "\t", 0) == 0) {
                std::vector<std::string> fields;
                std::istringstream cells(line);
                for (std::string cell; std::getline(cells, cell, '\t');)
                    fields.push_back(cell);
                return fields.size() > 8 ? fields[8] : std::string("<no text>");
            }
        return std::string("<none>");
    };
    EXPECT_EQ(text("EditNameCustom"), archiver);
    // The extension is taken from the program's own name: tools/myarc gives "myarc".
    EXPECT_EQ(text("EditExtensionCustom"), "myarc");
    EXPECT_EQ(text("EditNameCustomExt"), extractor);
    EXPECT_EQ(text("pcustom1"), extractor) << "the last chosen leads";
    EXPECT_EQ(text("pcustom2"), archiver);
}

} // namespace

} // namespace task_page_menus_program_tests
