/*
 * Runs ListingRunner and the list commands above it against real processes. RunnerFixture counts
 * the hook calls; the first tests start shell scripts or a missing program and check return codes,
 * the output limit, stopping and the tool's input. SevenZipLister adds a sample archive, settings
 * and an ArchiveLister on the same runner, so a test can go from filters to the command line,
 * through 7zz, to the filled list and the labels. Results land in the fixture's shared
 * ListingState and ListingTables, so they must be checked before the next run.
 */
#include "listing/ListingRunner.h"

#include "ListingTestSupport.h"
#include "listing/ListCommands.h"
#include "platform/CommandWords.h"
#include "support/ProcFiles.h"
#include "util/CommandLineSafety.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace listing_runner_tests {

using namespace listing;
using listing_test::ColumnCells;
using listing_test::SevenZip;
using Cells = std::vector<std::string>;

namespace {

// The runner with the window's hooks counted, as the main window would fill them.
struct RunnerFixture {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    ArchiverStdinText stdinText;
    ProcessOptions processOptions;
    // Built from the members above, which therefore have to be declared before it. Changes a test
    // makes later, such as to state.listingStyle, reach the runner because it works on these same
    // objects.
    ListingRunner run{tables, state, options, stdinText, processOptions};
    int busy = 0;
    int ends = 0;
    int shows = 0;
    int restarts = 0;
    int failures = 0;
    std::vector<std::string> messages;

    RunnerFixture() {
        // The hooks capture the fixture's address, so a fixture must not be copied or moved once
        // built.
        run.hooks.beginBusy = [this] { ++busy; };
        run.hooks.endBusy = [this] { ++ends; };
        run.hooks.showListing = [this] { ++shows; };
        run.hooks.restartProgram = [this] { ++restarts; };
        run.hooks.markProgressFailed = [this] { ++failures; };
        // Both kinds of message go into one list, so its size also proves that no other message
        // appeared.
        run.hooks.showInfo = [this](const std::string& text) { messages.push_back(text); };
        run.hooks.showWarning = [this](const std::string& text) { messages.push_back(text); };
    }
};

// A stand-in program: a shell script in the test folder, started directly.
std::string StandIn(const testing_support::TempFolder& folder, const std::string& name,
                    const std::string& body) {
    std::string path = folder.Write(name, "#!/bin/sh\n" + body + "\n");
    // The file is started directly, so the execute permission has to be set; the first line of the
    // script names the shell.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// True while a process of the group lives (zombies waiting for their parent do not count).
bool GroupMemberLives(int group) {
    if (group <= 0) return false;
    for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
        if (process.group == group) return true;
    return false;
}

// Nothing of the group may be left half a second after the run.
bool GroupAlive(int group) {
    // Callers pass the runner's last process id, which is also the group number only when the tool
    // leads its own group. Polls every 10 ms and returns as soon as the group is gone; the steady
    // clock keeps clock changes out of the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (GroupMemberLives(group)) {
        if (std::chrono::steady_clock::now() > deadline) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(ListingRunner, RefusedCommandsStartNothing) {
    RunnerFixture f;
    EXPECT_EQ(RunListing(f.run, "7z l \"a.7z\"\x01", "flat"), -1);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].rfind("Operation stopped, potentially dangerous command", 0), 0u);
    EXPECT_EQ(RunListing(f.run, "", "flat"), -1);
    EXPECT_EQ(f.messages.size(), 1u); // an empty command is refused silently
    EXPECT_EQ(RunAndCapture(f.run, ""), -1);
    // Refusal comes before anything else happens: beginBusy is not called and no argument list is
    // stored.
    EXPECT_EQ(f.busy, 0);
    EXPECT_TRUE(f.run.lastArguments.empty());
}

TEST(ListingRunner, ToolThatCannotStartEndsAsFailedListing) {
    RunnerFixture f;
    f.state.listingStyle = "slt";
    EXPECT_EQ(RunListing(f.run, "\"/nonexistent/tessaro/7z\" l \"a.7z\"", "browse"), 127);
    // A failed start still runs the full course: one beginBusy, one endBusy and one showListing,
    // so the window does not stay busy.
    EXPECT_EQ(f.busy, 1);
    EXPECT_EQ(f.ends, 1);
    EXPECT_EQ(f.failures, 1);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.state.summaryText, "no match, possible solutions: try flat view (F6), provide "
                                   "password (F9), get a fresh copy of the archive");
    EXPECT_EQ(RunAndCapture(f.run, "\"/nonexistent/tessaro/7z\""), 127);
}

TEST(ListingRunner, OutputCapBySpeedSetting) {
    // The script below prints a 14-byte head (3 + 11) and then 70,000,000 bytes, more than the
    // limit of 67,108,864 that the first two blocks meet.
    testing_support::TempFolder folder;
    // A technical listing of one record that never ends.
    std::string tool = Quoted(StandIn(
        folder, "big", "printf -- '--\\n----------\\n'; yes 'Path = x' | head -c 70000000"));
    {
        RunnerFixture f;
        f.state.listingStyle = "slt";
        f.run.settings.speedOptimization = 3;
        EXPECT_EQ(RunListing(f.run, tool, "silent"), 255);
        EXPECT_TRUE(f.run.aborted);
        EXPECT_EQ(f.state.modeLabel, "Operation aborted");
        EXPECT_TRUE(f.messages.empty());
        EXPECT_EQ(f.restarts, 0);
        // The limit is noticed only after a read has passed it, so the count lies above it, but
        // below the full output, which shows that reading stopped early.
        EXPECT_GT(f.run.outputBytes, 67108864u);
        EXPECT_LT(f.run.outputBytes, 70000000u);
        EXPECT_FALSE(GroupAlive(f.run.lastProcessId));
    }
    {
        RunnerFixture f;
        f.state.listingStyle = "slt";
        // The same limit in a visible mode also shows the explanation and asks for a restart,
        // which the silent mode leaves out.
        EXPECT_EQ(RunListing(f.run, tool, "flat"), 255);
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0].rfind("Browsing archive stopped", 0), 0u);
        EXPECT_NE(f.messages[0].find("\r\nBrowser optimization options"), std::string::npos);
        EXPECT_EQ(f.restarts, 1);
        EXPECT_EQ(f.ends, 1);
    }
    {
        RunnerFixture f;
        f.state.listingStyle = "slt";
        // Speed 0 sets no limit: the tool runs to its end and the byte count is 70,000,000 + 14.
        f.run.settings.speedOptimization = 0;
        EXPECT_EQ(RunListing(f.run, tool, "flat"), 0);
        EXPECT_EQ(f.run.outputBytes, 70000000u + 14);
        EXPECT_FALSE(f.run.aborted);
    }
}

TEST(ListingRunner, StopEndsTheWholeProcessGroupQuietly) {
    testing_support::TempFolder folder;
    // A tool that starts a helper of its own and never ends.
    std::string tool = Quoted(StandIn(folder, "slow", "sleep 30 & sleep 30; wait"));
    RunnerFixture f;
    f.state.listingStyle = "slt";
    int polls = 0;
    f.run.hooks.processEvents = [&] { ++polls; };
    // The stop is asked for only after 21 calls of processEvents, so the runner must keep calling
    // that hook while it waits for the tool.
    f.run.hooks.stopRequested = [&] { return polls > 20; };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunListing(f.run, tool, "browse"), 255);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(20)); // the tool and its helper would run 30 s
    // The helper belongs to the tool's group, so ending the tool alone would leave it running and
    // fail this check.
    EXPECT_FALSE(GroupAlive(f.run.lastProcessId));
    EXPECT_TRUE(f.messages.empty());
    EXPECT_EQ(f.restarts, 0);
    EXPECT_EQ(f.ends, 1);
    EXPECT_EQ(f.state.modeLabel, "Operation aborted");
}

TEST(ListingRunner, PasswordInputEndsWithLfAndThePipeCloses) {
    testing_support::TempFolder folder;
    std::string got = folder / "input";
    // cat returns only when its input is closed, so a pipe left open would make the run hang.
    std::string tool = Quoted(StandIn(folder, "reader", "cat > '" + got + "'"));
    for (bool once : {false, true}) {
        RunnerFixture f;
        f.stdinText = {"pw", once};
        // A tool that reads its input to the end returns: the pipe was closed after the text.
        EXPECT_EQ(RunAndCapture(f.run, tool), 0);
        // Without sendOnce the text goes out twice, each time with a line feed. The question mark
        // tells a missing file from an empty one.
        EXPECT_EQ(ReadTextFile(got).value_or("?"), once ? "pw\n" : "pw\npw\n");
        EXPECT_TRUE(f.stdinText.text.empty());
        EXPECT_FALSE(f.stdinText.sendOnce);
    }
    // Without a pending text the input is closed at once.
    RunnerFixture f;
    EXPECT_EQ(RunAndCapture(f.run, tool), 0);
    EXPECT_EQ(ReadTextFile(got).value_or("?"), "");
}

TEST(ListingRunner, EmptyStyleFillsMemoList) {
    testing_support::TempFolder folder;
    std::string tool = Quoted(StandIn(folder, "lines", "printf 'one\\ntwo\\r\\nthree'"));
    RunnerFixture f;
    EXPECT_EQ(RunListing(f.run, tool, "list"), 0);
    // Both line endings are removed, and the last line counts although nothing ends it.
    EXPECT_EQ(f.run.MemoList, (Cells{"one", "two", "three"}));
    EXPECT_EQ(f.ends, 1);
}

namespace {

// A 7z archive of the sample tree, listed through the real list commands.
class SevenZipLister : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("docs/img/a.txt", "hello\n");
        folder.Write("b.txt", "bee\n");
        SevenZip(folder, {"a", "t.7z", "docs", "b.txt"});
        // The lister looks for its program at 7z/7z under BinFolder, so the installed 7zz is
        // linked there.
        std::filesystem::create_directories(folder / "bin/7z");
        std::filesystem::create_symlink("/usr/bin/7zz", folder / "bin/7z/7z");
        lister.tools.BinFolder = folder / "bin/";
        lister.input.archive = folder / "t.7z";
        f.run.backendKey = backend::kSevenZip;
    }
    int List(const std::string& include, const std::string& exclude, const std::string& mode) {
        lister.input.includeFilter = include;
        lister.input.excludeFilter = exclude;
        return ListWithSevenZip(lister, mode);
    }
    testing_support::TempFolder folder;
    RunnerFixture f;
    Settings settings;
    BackendChoiceState backendState;
    // Built from f.run, settings and backendState, so it has to be declared after them.
    ArchiveLister lister{f.run, settings, backendState};
};

} // namespace

TEST_F(SevenZipLister, BrowseLevelsAndFlatView) {
    f.processOptions.logFlag = 1;
    // The include filter takes everything and the exclude filter drops whatever has a separator,
    // which leaves only the top level.
    ASSERT_EQ(List("*", "*/*", "browse"), 0);
    ASSERT_EQ(f.processOptions.commandLog.size(), 1u);
    const std::string& command = f.processOptions.commandLog[0];
    for (const char* part : {" l", " -slt", " -bb0 -bse0 -bsp0", "\"-x!*/*\"", "\"-ir!*\""})
        EXPECT_NE(command.find(part), std::string::npos) << part;
    EXPECT_NE(command.find(Quoted(folder / "t.7z")), std::string::npos);
    // Look at the argument items: the joined line holds the random temporary-folder name.
    std::vector<std::string> words = f.run.lastArguments;
    for (const std::string& word : words) {
        EXPECT_FALSE(word.starts_with("-p")) << word;
        EXPECT_FALSE(word.starts_with("-mcu")) << word;
    }
    // In the argument list the quotes of the command text are gone, so the items are compared
    // without them.
    for (const char* word : {"l", "-slt", "-x!*/*", "-ir!*"})
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    EXPECT_EQ(ColumnCells(f.tables.StringGridList, column::kName), (Cells{"docs", "b.txt"}));
    EXPECT_EQ(f.state.modeLabel, "Browsing");
    EXPECT_EQ(f.state.currentLevel, "");
    EXPECT_TRUE(lister.wholeArchive);

    ASSERT_EQ(List("docs/*", "docs/*/*", "browse"), 0);
    EXPECT_EQ(ColumnCells(f.tables.StringGridList, column::kName), (Cells{"img"}));
    EXPECT_EQ(f.state.currentLevel, "docs/");
    EXPECT_FALSE(lister.wholeArchive);

    ASSERT_EQ(List("*", "", "flat"), 0);
    EXPECT_EQ(f.tables.StringGridList.RowCount(), 5u);
    EXPECT_EQ(f.tables.StringGridList.Cell(1, column::kSelection), "1");
    EXPECT_EQ(f.state.modeLabel, "Flat view");
    EXPECT_EQ(f.ends, 3);
}

TEST_F(SevenZipLister, ZipEncodingSwitchAndPlainStyles) {
    // Upper-case extensions are recognised too: t.ZIP gets the zip switches and a.tar.XZ further
    // down the plain style.
    SevenZip(folder, {"a", "-tzip", "t.ZIP", "b.txt"});
    lister.input.archive = folder / "t.ZIP";
    std::string command;
    ASSERT_EQ(BuildSevenZipListCommand(lister, command), 0);
    EXPECT_NE(command.find(" -sccUTF-8 -mcu=on -slt"), std::string::npos);
    // This setting with a custom code page puts -mcp=866 where -mcu=on stood.
    settings.ZipNameCharset = 3;
    settings.ZipCustomCodePage = "866";
    ASSERT_EQ(BuildSevenZipListCommand(lister, command), 0);
    EXPECT_NE(command.find(" -mcp=866 -slt"), std::string::npos);
    settings.SevenZipUtcTimes = 1;
    // Only the command text is built here, so the archive need not exist.
    lister.input.archive = folder / "a.tar.XZ";
    ASSERT_EQ(BuildSevenZipListCommand(lister, command), 0);
    EXPECT_EQ(f.state.listingStyle, "l");
    EXPECT_EQ(command.find("-slt"), std::string::npos);
    EXPECT_NE(command.find("-bsp0 -slmu"), std::string::npos);
    // The system 7z by its bare alias.
    settings.UseSystem7z = 1;
    lister.tools.UseSystem7z = 1;
    lister.tools.SevenZipAlias = "7zz";
    ASSERT_EQ(BuildSevenZipListCommand(lister, command), 0);
    EXPECT_EQ(command.rfind("7zz l", 0), 0u);
}

TEST_F(SevenZipLister, EncryptedTableOfContents) {
    // -mhe=on encrypts the file names too, so nothing can be listed without the password.
    SevenZip(folder, {"a", "-mhe=on", "-pSecret pw", "e.7z", "b.txt", "docs"});
    lister.input.archive = folder / "e.7z";
    auto start = std::chrono::steady_clock::now();
    List("*", "*/*", "browse");
    // Never waits for a password on the tool's input: that wait would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(f.state.summaryText, "no match, possible solutions: try flat view (F6), provide "
                                   "password (F9), get a fresh copy of the archive");
    EXPECT_EQ(f.stdinText.text, ""); // the placeholder was sent and used up

    lister.input.password = "Secret pw";
    f.processOptions.logFlag = 1;
    ASSERT_EQ(List("*", "", "flat"), 0);
    EXPECT_EQ(ColumnCells(f.tables.StringGridList, column::kPath),
              (Cells{"docs", "docs/img", "docs/img/a.txt", "b.txt"}));
    // Other processes can read a running tool's arguments, so the password may appear neither
    // there nor in the command log.
    for (const std::string& word : f.run.lastArguments)
        EXPECT_EQ(word.find("Secret"), std::string::npos) << word;
    EXPECT_EQ(f.processOptions.commandLog.back().find("Secret"), std::string::npos);

    // A password with a double quote runs nothing.
    int warned = 0;
    lister.hooks.warnQuoteInPassword = [&](const std::string&) { ++warned; };
    lister.input.password = "a\"b";
    EXPECT_EQ(List("*", "", "flat"), -1);
    EXPECT_EQ(warned, 1);
}

TEST_F(SevenZipLister, UnrarCommandText) {
    std::string command;
    lister.input.archive = "/d/x.rar";
    lister.input.includeFilter = "*";
    lister.input.excludeFilter = "*/*";
    ASSERT_EQ(BuildRarListCommand(lister, command), 0);
    EXPECT_EQ(command, Quoted(folder / "bin/unrar/unrar") +
                           " lt -p- \"/d/x.rar\" \"-x**/**/\" \"-x**/*\" -- \"*\"");
    EXPECT_EQ(f.state.listingStyle, "rar5");
    lister.input.password = "pw";
    ASSERT_EQ(BuildRarListCommand(lister, command), 0);
    EXPECT_NE(command.find(" lt \"-ppw\" \"/d/x.rar\""), std::string::npos);
    EXPECT_EQ(MaskPasswordArgs(command).find("pw\""), std::string::npos);
    // unrar is not here: running it reports that it cannot be started.
    f.state.listingStyle = "rar5";
    EXPECT_EQ(ListWithRar(lister, "browse"), 127);
    EXPECT_TRUE(f.stdinText.text.empty());
}

TEST_F(SevenZipLister, FirstViewBySpeedSetting) {
    // The hooks only note their calls in order; the view hooks run no command here, so the command
    // log counts pre-scans alone.
    std::vector<std::string> calls;
    OpeningHooks hooks;
    hooks.switchToBrowseView = [&] { calls.push_back("browse"); };
    hooks.showFlatListing = [&] { calls.push_back("flat"); };
    hooks.rebuildNavTree = [&] { calls.push_back("tree"); };
    hooks.checkEncryptionOnOpen = [&] { calls.push_back("encryption"); };
    hooks.loadArchiveComment = [&] { calls.push_back("comment"); };
    hooks.showProgress = [&](int percent) { calls.push_back(std::to_string(percent)); };
    f.processOptions.logFlag = 1;
    OpeningState opening;

    // Speed 3: the pre-scan over the whole archive, then the browse view. A 7z archive is
    // listed once, technically: the pre-scan reads it as the plain listing it stands for.
    OpenSevenZipArchive(lister, hooks, opening);
    EXPECT_EQ(calls, (Cells{"10", "75", "browse", "tree", "encryption", "comment"}));
    ASSERT_EQ(f.processOptions.commandLog.size(), 1u);
    const std::string& prescan = f.processOptions.commandLog[0];
    EXPECT_NE(prescan.find("-slt"), std::string::npos);
    EXPECT_NE(prescan.find("\"-ir!*\""), std::string::npos);
    // An exclusion would hide deeper items, and the folder index needs the whole tree.
    EXPECT_EQ(prescan.find("-x!"), std::string::npos);
    EXPECT_EQ(ColumnCells(f.tables.StringGridAddressAllFolders, column::kPath),
              (Cells{"docs", "docs/img"}));
    EXPECT_EQ(opening.statusInformationText, f.state.summaryText);
    EXPECT_EQ(f.state.preScanEntryCount, 4);

    // Speed 5 and the flat style: one view, no pre-scan and no tree.
    calls.clear();
    settings.BrowserSpeedLevel = 5;
    settings.ArchiveBrowserStyle = 1;
    OpenSevenZipArchive(lister, hooks, opening);
    EXPECT_EQ(calls, (Cells{"flat", "encryption", "comment"}));
    EXPECT_EQ(f.state.modeLabel, "Flat view");
    EXPECT_EQ(f.processOptions.commandLog.size(), 1u);

    // Speed 4: a pre-scan only when the first browse view found nothing. Style 21 keeps the
    // last view: flat here, so the browse view's rule does not apply.
    settings.BrowserSpeedLevel = 4;
    settings.ArchiveBrowserStyle = 21;
    calls.clear();
    OpenSevenZipArchive(lister, hooks, opening);
    EXPECT_EQ(calls, (Cells{"flat", "encryption", "comment"}));
    // opening carries the last view from one call to the next: 0 makes that the browse view for
    // style 21.
    opening.flatFlag = 0;
    // Leaves the summary of a fruitless listing behind, which is what sets off the pre-scan; the
    // browse view then runs a second time. It finds nothing again, yet no third try follows.
    hooks.switchToBrowseView = [&] {
        calls.push_back("browse");
        f.state.summaryText = "no match, possible solutions: try flat view (F6), provide "
                              "password (F9), get a fresh copy of the archive";
    };
    calls.clear();
    OpenSevenZipArchive(lister, hooks, opening);
    EXPECT_EQ(calls, (Cells{"browse", "10", "75", "browse", "tree", "encryption", "comment"}));
    EXPECT_EQ(f.processOptions.commandLog.size(), 2u);
}

TEST_F(SevenZipLister, FailedListingNamesTheViewAskedFor) {
    // Bytes that are no archive: 7z fails, whether its output is read or not.
    lister.input.archive = folder.Write("junk.7z", std::string(3000, '\x5a'));
    const struct {
        const char* mode;
        int32_t readFailedOutput;
        const char* label;
    } cases[] = {{"browse", 1, "Browsing"},
                 {"browse", 0, "Browsing"},
                 {"flat", 1, "Flat view"},
                 {"flat", 0, "Flat view"}};
    for (const auto& c : cases) {
        // Decides whether the output of a failed 7z is read; label and summary must come out the
        // same both ways.
        f.run.settings.browseNonCanonical = c.readFailedOutput;
        // A leftover label from other work: it shows whether the failed listing really sets its
        // own.
        f.state.modeLabel = "Sorting...";
        EXPECT_NE(List("*", std::string(c.mode) == "browse" ? "*/*" : "", c.mode), 0);
        EXPECT_EQ(f.state.modeLabel, c.label) << c.mode << " " << c.readFailedOutput;
        EXPECT_EQ(f.state.summaryText.rfind("no match", 0), 0u) << f.state.summaryText;
    }
}

} // namespace listing_runner_tests
