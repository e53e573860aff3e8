// The built program with conf.txt, bookmarks.txt and custedit.txt in a scratch home: what the user
// set is what the window shows, and what the user collected survives the close.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/FakePrograms.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace settings_files_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// The UTF-8 byte order mark. It sits in front of the first line, so it has to be cut off before
// that line is compared.
const std::string kBom = "\xEF\xBB\xBF";

} // namespace

TEST(SettingsFilesProgram, TheSettingsShowInTheirControls) {
    ScratchUser user;
    FirstRun(user);
    const std::string archive = user.root().Write("home/kept.7z", "7z");
    // The first run has written a complete conf.txt; the edits below each replace one value under
    // a header that is already there.
    std::string conf = ReadText(user.ConfFile());
    conf = WithConfValue(conf, "[archive browser style]", "7");
    conf = WithConfValue(conf, "[default checksum/hash algorithm for the file browser", "1");
    conf = WithConfValue(conf, "[overwrite / skip policy using 7z binary]", "3");
    conf = WithConfValue(conf, "[save history of recent archives]", "0");
    // Under this header the first line is the on/off value and the archives start at the second,
    // hence position 2.
    conf = WithConfValue(conf, "[save history of recent archives]", archive, 2);
    user.root().Write("config/tessaro/conf.txt", conf);

    const std::string dumpFile = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith("dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string dump = ReadText(dumpFile);
    // The browser style 7 selects the third radio button, and the hash value 1 the first entry of
    // its list.
    EXPECT_EQ(DumpLine(dump, "RadioGroupBrowser[2]").back(), "selected");
    EXPECT_EQ(DumpLine(dump, "cbBrowserHash[0]").back(), "selected");
    // The overwrite policy counts from zero: the stored 3 checks pmqen4 and leaves the other four
    // unchecked. Column 3 of a dump line is the checked state.
    for (int i = 1; i <= 5; ++i) {
        const auto item = DumpLine(dump, "pmqen" + std::to_string(i));
        ASSERT_EQ(item.size(), 11u) << i;
        EXPECT_EQ(item[3], i == 4 ? "1" : "0") << "pmqen" << i;
    }
    // The archive exists and is listed in conf.txt, but the history is switched off, so the menu
    // item has no text in column 8.
    const auto recent = DumpLine(dump, "mRecent1");
    ASSERT_EQ(recent.size(), 11u);
    EXPECT_EQ(recent[8], "");
    const auto extract = DumpLine(dump, "mdefaultextract");
    ASSERT_EQ(extract.size(), 11u);
    EXPECT_EQ(extract[8], "Extract > Set default output path");
    EXPECT_EQ(extract[3], "0");
}

// "Last used" archive view: the flat view a run closes with is the view the next run opens its
// archives in, and the browse view likewise.
TEST(SettingsFilesProgram, TheLastUsedArchiveViewIsTheOneTheNextRunOpensIn) {
    ScratchUser user;
    FirstRun(user);
    user.root().Write("src/docs/x.txt", "x");
    user.root().Write("src/docs/sub/z.txt", "z");
    const std::string archive = user.root().path() + "src/t.7z";
    // Packed from inside src, so the entries start at docs/ and carry no scratch path.
    const auto made = platform::RunAndCapture({"7zz", "a", "-bd", archive, "docs"}, {},
                                              user.root().path() + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    user.root().Write("config/tessaro/conf.txt",
                      WithConfValue(ReadText(user.ConfFile()), "[archive browser style]", "20"));

    // A run on the archive: the view switched (F6's item) once its rows are in, then closed;
    // the style it stored, and what the next run showed first.
    const std::string dump = user.root().path() + "dump.txt";
    // Returns the style stored by the first run and leaves the second run's dump on disk for the
    // caller to read. The first run waits for a row of the new view before it closes, so the
    // switch has taken effect by then. Both runs use the same conf.txt, which is how the view
    // passes from one to the other.
    const auto switchAndReopen = [&](const std::string& listed, const std::string& switched) {
        auto outcome =
            RunProgramWith("waitfor " + listed + "; click po_flat; waitfor " + switched + "; close",
                           {"-ext2open", archive});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        const std::string stored = ConfValue(ReadText(user.ConfFile()), "[archive browser style]");
        // Removed so that a second run that writes no dump cannot pass on the dump of an earlier
        // call.
        fs::remove(dump);
        outcome = RunProgramWith("waitfor ListViewBrowser[0]; dump " + dump + "; close",
                                 {"-ext2open", archive});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        return stored;
    };

    // From the browse view to the flat view: the next run opens flat.
    ASSERT_EQ(switchAndReopen("ListViewBrowser[0]=docs", "ListViewBrowser[3]"), "21");
    std::string shown = ReadText(dump);
    EXPECT_NE(DumpLine(shown, "Formkivch").at(8).find("Flat (show all)"), std::string::npos)
        << DumpLine(shown, "Formkivch").at(8);
    const auto last = DumpLine(shown, "ListViewBrowser[3]");
    ASSERT_GT(last.size(), 1u) << "the flat view lists the entries below docs/";
    EXPECT_EQ(last[1], "z.txt");

    // And back: the next run browses again.
    ASSERT_EQ(switchAndReopen("ListViewBrowser[3]", "ListViewBrowser[0]=docs"), "20");
    shown = ReadText(dump);
    EXPECT_EQ(DumpLine(shown, "Formkivch").at(8).find("Flat (show all)"), std::string::npos);
    EXPECT_TRUE(DumpLine(shown, "ListViewBrowser[1]").empty());
}

TEST(SettingsFilesProgram, BookmarksAreWrittenAtTheFirstCloseAndAnEmptyListStaysEmpty) {
    ScratchUser user;
    // These folders have to exist before the first run, because the bookmarks are written when
    // that run closes. Dropbox is looked for in the list below.
    fs::create_directories(user.root().path() + "home/Dropbox");
    fs::create_directories(user.root().path() + "home/Desktop");
    FirstRun(user);
    const std::string home = user.root().path() + "home/";
    const std::string bookmarks = ReadText(user.ConfFolder() + "bookmarks.txt");
    ASSERT_EQ(bookmarks.rfind(kBom, 0), 0u);
    const std::vector<std::string> lines = Split(bookmarks.substr(kBom.size()), '\n');
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines.size() % 8, 0u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"0", "Computer's root", "*"}));
    EXPECT_EQ(lines[8], "0");
    EXPECT_EQ(lines[9], home);
    EXPECT_NE(bookmarks.find("\n" + home + "Dropbox/\n"), std::string::npos);

    const std::string dumpFile = user.root().path() + "dump.txt";
    auto outcome = RunProgramWith("dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string dump = ReadText(dumpFile);
    const auto second = DumpLine(dump, "StringGridBookmarks[2]");
    ASSERT_GE(second.size(), 4u);
    EXPECT_EQ(second[3], home);
    EXPECT_EQ(second[4], "Home");

    // A file that holds the mark and a blank line is a list the user emptied. It must come back
    // byte for byte and not be filled with the default bookmarks again.
    user.root().Write("config/tessaro/bookmarks.txt", kBom + " \n");
    outcome = RunProgramWith("close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ReadText(user.ConfFolder() + "bookmarks.txt"), kBom + " \n");
}

TEST(SettingsFilesProgram, OwnApplicationsComeFromPathUntilCustEditSaysOtherwise) {
    ScratchUser user;
    const std::string vlc = user.root().Write("bin/vlc", "#!/bin/sh\n");
    ::chmod(vlc.c_str(), 0755);
    const char* old = std::getenv("PATH");
    // Copied at once, because the setenv below may make the pointer from getenv invalid.
    const std::string savedPath = old ? old : "";
    ::setenv("PATH", (user.root().path() + "bin:" + savedPath).c_str(), 1);
    const std::string dumpFile = user.root().path() + "dump.txt";
    // The program inherits the changed PATH. The old one is set again right after the run and
    // before the first assertion, since a failing assertion would leave the test early and keep
    // the change for later tests.
    auto outcome = RunProgramWith("dump " + dumpFile + "; close");
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // A close without edits writes no custedit.txt, so the applications found through PATH are
    // looked up afresh at the next start.
    EXPECT_FALSE(fs::exists(user.ConfFolder() + "custedit.txt"));
    std::string dump = ReadText(dumpFile);
    auto row = DumpLine(dump, "StringGridCustEdit[3]");
    ASSERT_EQ(row.size(), 4u) << dump.size();
    EXPECT_EQ(row[2], "VLC Media Player");
    // The command is the full path of the script found in the scratch bin folder, which stands
    // first in PATH.
    EXPECT_EQ(row[3], vlc);
    EXPECT_EQ(DumpLine(dump, "StringGridCustEdit[1]")[2], "Google");

    // With this header the file is accepted and its rows replace the built-in ones, so row 1
    // changes from "Google" to "Mine".
    std::string file =
        kBom + "[custom editors/players, override system's file associations, 4.2+]\n";
    file += "Mine\n";
    user.root().Write("config/tessaro/custedit.txt", file);
    fs::remove(dumpFile);
    outcome = RunProgramWith("dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    dump = ReadText(dumpFile);
    EXPECT_EQ(DumpLine(dump, "StringGridCustEdit[1]")[2], "Mine");

    // The same content under an unknown header is not taken over, and row 1 is the built-in
    // "Google" again.
    user.root().Write("config/tessaro/custedit.txt", kBom + "[custom editors, 3.0]\nMine\n");
    fs::remove(dumpFile);
    outcome = RunProgramWith("dump " + dumpFile + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    dump = ReadText(dumpFile);
    EXPECT_EQ(DumpLine(dump, "StringGridCustEdit[1]")[2], "Google");
}

TEST(SettingsFilesProgram, TheLanguageSwitchStoresANormalisedNameAndEnds) {
    ScratchUser user;
    FirstRun(user);
    struct Case {
        std::string argument, stored;
    };
    // The runs share one conf.txt, and the order matters: the second case stores xx.txt, so the
    // third has to change the value back to default.txt and cannot pass by leaving the file alone.
    // The ending in capitals and the name with a path are both turned into default.txt.
    for (const Case& c : {Case{"de.TXT", "default.txt"}, Case{"xx.txt", "xx.txt"},
                          Case{"../x.txt", "default.txt"}}) {
        // No steps are given, not even a close: with this switch the program ends by itself.
        auto outcome = RunProgramWith("", {"-tessarolanguage", c.argument});
        EXPECT_EQ(outcome.exitCode, 0) << c.argument << outcome.output;
        EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[language]"), c.stored) << c.argument;
    }
}

TEST(SettingsFilesProgram, AZoomChosenAfterTheStartIsStoredAndThisInstanceEnds) {
    ScratchUser user;
    FirstRun(user);
    // The new instance started in its place closes after its first show (test runs).
    auto outcome = RunProgramWith("click mz115");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::vector<std::string> lines = Split(ReadText(user.ConfFile()), '\n');
    ASSERT_GT(lines.size(), 9u);
    // The tenth line starts with the zoom. The item mz115 stores 113, not the number in its name,
    // and what follows the three digits is left unchecked.
    EXPECT_EQ(lines[9].substr(0, 3), "113") << "the theme block's zoom";
}

TEST(SettingsFilesProgram, ACancelledLanguageBrowseChangesNothing) {
    ScratchUser user;
    FirstRun(user);
    // The file step without a path makes the next file dialog come back cancelled.
    auto outcome = RunProgramWith("page defaults; file ; click LabelLang; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // Shows that the dialog was really reached; otherwise the unchanged language would prove
    // nothing.
    EXPECT_NE(outcome.output.find("file dialog: Open file"), std::string::npos) << outcome.output;
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[language]"), "default.txt");
}

namespace {

// The lines after a conf.txt header (count of them); none when there is no such header.
std::vector<std::string> ConfLines(const std::string& conf, const std::string& header, size_t first,
                                   size_t count) {
    const std::vector<std::string> lines = Split(conf, '\n');
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header && i + first + count <= lines.size())
            return std::vector<std::string>(lines.begin() + long(i + first),
                                            lines.begin() + long(i + first + count));
    return {};
}

// The archives' header is followed by the on/off value and then eight slots, so its slots start at
// position 2. The folders' header has no such value and its slots start at position 1.
const std::string kRecentArchives = "[save history of recent archives]";
const std::string kRecentFolders = "[save history of recent directories]";

} // namespace

TEST(SettingsFilesProgram, TheFolderOnScreenAtCloseLeadsTheRecentFolders) {
    ScratchUser user;
    FirstRun(user);
    const std::string docs = user.root().path() + "FX/docs/";
    fs::create_directories(docs);
    // The folder is opened from the command line and is still on screen when the program closes,
    // which puts it into the first slot with its closing slash.
    auto outcome = RunProgramWith("close", {"-ext2openasarchive", docs});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ConfLines(ReadText(user.ConfFile()), kRecentFolders, 1, 1),
              (std::vector<std::string>{docs}));

    // With the history off no slot takes it.
    std::string conf = WithConfValue(ReadText(user.ConfFile()), kRecentArchives, "0");
    conf = WithConfValue(conf, kRecentFolders, "", 1);
    user.root().Write("config/tessaro/conf.txt", conf);
    const std::string other = user.root().path() + "FX/other/";
    fs::create_directories(other);
    outcome = RunProgramWith("close", {"-ext2openasarchive", other});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    conf = ReadText(user.ConfFile());
    EXPECT_EQ(ConfValue(conf, kRecentArchives), "0");
    EXPECT_EQ(ConfLines(conf, kRecentFolders, 1, 8), std::vector<std::string>(8, ""));
}

TEST(SettingsFilesProgram, RecentEntriesThatAreGoneArePurgedAtStart) {
    ScratchUser user;
    FirstRun(user);
    const std::string fx = user.root().path() + "FX/";
    // These two archives exist, while gone.7z is never created; in the same way the folders x and
    // y exist and gone/ does not.
    const std::string a = user.root().Write("FX/a.7z", "7z"),
                      c = user.root().Write("FX/c.7z", "7z");
    fs::create_directories(fx + "x");
    fs::create_directories(fx + "y");
    std::string conf = ReadText(user.ConfFile());
    // The missing entry goes between two good ones in each list, so the test shows that the gap is
    // closed and the order kept: a, gone.7z, c must become a, c.
    conf = WithConfValue(conf, kRecentArchives, a, 2);
    conf = WithConfValue(conf, kRecentArchives, fx + "gone.7z", 3);
    conf = WithConfValue(conf, kRecentArchives, c, 4);
    conf = WithConfValue(conf, kRecentFolders, fx + "x/", 1);
    conf = WithConfValue(conf, kRecentFolders, fx + "gone/", 2);
    conf = WithConfValue(conf, kRecentFolders, fx + "y/", 3);
    user.root().Write("config/tessaro/conf.txt", conf);

    // Shown at start: the folders first, then the archives.
    const std::string dumpFile = user.root().path() + "dump.txt";
    // Opens the folder that already leads the list, so recording it at the close does not change
    // the order expected below.
    auto outcome =
        RunProgramWith("dump " + dumpFile + "; close", {"-ext2openasarchive", fx + "x/"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string dump = ReadText(dumpFile);
    // The second archive item shows c, which was stored third, and the third item is hidden.
    // Column 1 of a dump line is whether the control is shown, column 8 its text.
    EXPECT_EQ(DumpLine(dump, "mRecent2")[8], c);
    EXPECT_EQ(DumpLine(dump, "mRecent2")[1], "1");
    EXPECT_EQ(DumpLine(dump, "mRecent3")[1], "0");
    EXPECT_EQ(DumpLine(dump, "pmhr2f")[8], fx + "y/");

    conf = ReadText(user.ConfFile());
    // Eight slots are still written for each list, with the free ones at the end left empty.
    std::vector<std::string> archives(8, ""), folders(8, "");
    archives[0] = a;
    archives[1] = c;
    folders[0] = fx + "x/";
    folders[1] = fx + "y/";
    EXPECT_EQ(ConfLines(conf, kRecentArchives, 2, 8), archives);
    EXPECT_EQ(ConfLines(conf, kRecentFolders, 1, 8), folders);
}

TEST(SettingsFilesProgram, ABookmarkAddedFromTheMenuIsKeptAsEightLines) {
    ScratchUser user;
    FirstRun(user);
    const std::string docs = user.root().path() + "FX/docs/";
    fs::create_directories(docs);
    // The byte order mark is part of the first line here and does not change the number of lines.
    const size_t before = Split(ReadText(user.ConfFolder() + "bookmarks.txt"), '\n').size();
    // The same folder is bookmarked twice, yet the file grows by one block of eight lines: the
    // second click adds no duplicate.
    auto outcome = RunProgramWith("click mb0; click mb0; close", {"-ext2openasarchive", docs});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string bookmarks = ReadText(user.ConfFolder() + "bookmarks.txt");
    const std::vector<std::string> lines = Split(bookmarks.substr(kBom.size()), '\n');
    ASSERT_EQ(lines.size(), before + 8);
    // A new bookmark goes to the end of the list, so its block is the last eight lines.
    const std::vector<std::string> block(lines.end() - 8, lines.end());
    EXPECT_EQ(block[0], "0");
    EXPECT_EQ(block[1], docs);
    EXPECT_EQ(block[2], "*");
    EXPECT_EQ(block[5], ""); // not opened yet
    EXPECT_EQ(block[7].size(), 19u);
}

// A save that fails (a full disk, a file that cannot be replaced) is said, file by file; the
// files keep what they held. Here both files become folders after the start has read them.
TEST(SettingsFilesProgram, AFailedSaveOfTheSettingsOrTheBookmarksIsReported) {
    ScratchUser user;
    FirstRun(user);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string started = user.root().path() + "started.txt";
    const std::string go = user.root().path() + "go";
    platform::ChildProcess child;
    // Started as a child process and not through RunProgramWith, because the test has to change
    // the folder while the program is running.
    child.executable = BuildProgramFolder() + "tessaro";
    child.output = platform::OutputMode::CaptureSeparately;
    // The two files synchronise the test with the program: started.txt tells the test that the
    // start is over, and the program then waits for the go file before it closes. The bookmark
    // click gives the close a changed list to save. Two messages are expected, one for each file,
    // so OK is clicked twice.
    child.extraEnvironment = {
        {"TESSARO_TEST_STEPS",
         "click mb0; dump " + started + "; waitfor file " + go +
             "; close; waitfor FormDlg/bok; click bok; waitfor FormDlg/bok; click bok"}};
    ASSERT_TRUE(child.Start());
    std::string output, errors;
    // Both pipes are read while waiting, since a child whose pipe is full would block and never
    // write the file awaited here.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            child.ReadAvailable(output);
            child.ReadAvailableErrors(errors);
            return fs::exists(started);
        },
        std::chrono::seconds(120)));
    const char* files[] = {"conf.txt", "bookmarks.txt"};
    // A plain file cannot be renamed over a folder, so the saves fail even when the tests run as
    // root, where permission bits would not stop them. The originals are kept under another name.
    for (const char* name : files) {
        fs::rename(user.ConfFolder() + name, user.ConfFolder() + name + ".kept");
        fs::create_directory(user.ConfFolder() + name);
    }
    // Lets the program go on to its close. This has to come after the swap above, or the saves
    // could still succeed.
    platform::WriteFileAtomically(go, "");
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            // Waits a short while for output, which keeps this loop from spinning, and then
            // empties both pipes until the program has ended.
            child.WaitForOutput(20);
            child.ReadAvailable(output);
            child.ReadAvailableErrors(errors);
            return !child.Running();
        },
        std::chrono::seconds(120)));
    child.WaitForExit(&output, &errors);
    // A failed save is reported in a dialog but does not change the exit code.
    EXPECT_EQ(child.ExitCode(), 0) << errors;
    for (const char* name : files)
        EXPECT_NE(errors.find("dialog: Error: Cannot save " + user.ConfFolder() + name),
                  std::string::npos)
            << name << "\n"
            << errors;
}

// A conf.txt cut short after its check value would reset every later setting: the last good copy
// comes back, and the user is told which file was put back from which.
TEST(SettingsFilesProgram, ASettingsFileCutShortIsRestoredFromItsLastGoodCopyWithAMessage) {
    ScratchUser user;
    FirstRun(user);
    const std::string later = "[compact mode for task window 0 no (default), 1 yes]";
    std::string conf = WithConfValue(ReadText(user.ConfFile()), later, "1");
    ASSERT_TRUE(platform::WriteFileAtomically(user.ConfFile(), conf));
    FirstRun(user); // accepted whole: now also the last good copy
    const std::string lastGood = user.ConfFolder() + "conf-lastgood.txt";
    ASSERT_EQ(ReadText(lastGood), conf);
    const size_t check = conf.find("\nTessaro\n");
    ASSERT_NE(check, std::string::npos);
    // The setting has to lie behind the point of the cut; otherwise it would survive in the
    // shortened file and its return would not show a restore.
    ASSERT_GT(conf.find(later), check);
    // The searched text is nine characters long, the seven of the name and a line break on each
    // side, so the file ends right after the check value's line.
    ASSERT_TRUE(platform::WriteFileAtomically(user.ConfFile(), conf.substr(0, check + 9)));

    ProgramRun run;
    run.steps = "waitfor FormDlg/bok; click bok; close";
    const ProgramEnd end = RunToEnd(run);
    ASSERT_TRUE(end.byItself) << end.errors;
    EXPECT_EQ(end.code, 0) << end.errors;
    EXPECT_NE(end.errors.find("dialog: Warning: " + user.ConfFile() +
                              " could not be read to its end; the settings were restored from " +
                              lastGood),
              std::string::npos)
        << end.errors;
    // Setting the value to 1 changes nothing, which shows that it is 1 already, without comparing
    // the rest of the file with the earlier text.
    EXPECT_EQ(WithConfValue(ReadText(user.ConfFile()), later, "1"), ReadText(user.ConfFile()));
    // The restore reads the last good copy and must leave it whole, with none of the shortened
    // content in it.
    EXPECT_EQ(ReadText(lastGood), conf);
}

// A configuration folder that other users may read (a group folder, say) is closed to them, and
// the start that closes it says so; later starts find it private and say nothing.
TEST(SettingsFilesProgram, AConfigurationFolderOpenToOthersIsClosedAndTheUserIsTold) {
    ScratchUser user;
    FirstRun(user);
    // The mode is full access for owner and group, read and search for others, plus the group ID
    // bit. It is set after the first run, so the next start meets a folder opened up later.
    ASSERT_EQ(::chmod(user.ConfFolder().c_str(), 02775), 0);
    const std::string told =
        "The configuration folder " + user.ConfFolder() + " was open to other users (mode 2775)";

    ProgramEnd end = RunToEnd({.steps = "waitfor FormDlg/bok; click bok; close"});
    ASSERT_TRUE(end.byItself) << end.errors;
    EXPECT_EQ(end.code, 0) << end.errors;
    // Exactly one message: the folder is closed and reported once in a start.
    EXPECT_EQ(Occurrences(end.errors, "dialog: Warning: " + told), 1u) << end.errors;
    struct stat info {};
    ASSERT_EQ(::stat(user.ConfFolder().c_str(), &info), 0);
    // Others lose every access; the group ID bit, which gives none, stays.
    EXPECT_EQ(info.st_mode & 07777, 02700u);

    // The folder was left private by the run before, so there is no dialog to answer and no step
    // for one.
    end = RunToEnd({.steps = "close"});
    ASSERT_TRUE(end.byItself) << end.errors;
    EXPECT_EQ(end.code, 0) << end.errors;
    EXPECT_EQ(end.errors.find("was open to other users"), std::string::npos) << end.errors;
}

} // namespace settings_files_program_tests
