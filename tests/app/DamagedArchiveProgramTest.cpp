// Damaged, incomplete and encrypted archives met by the started program on each road that opens,
// tests or extracts one: what it says, what it asks and how it ends.
#include "ProgramRunSupport.h"
#include "listing/OpenErrors.h"
#include "support/DamagedArchives.h"
#include "support/RandomBytes.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace damaged_archive_program_tests {

using namespace app_test;

namespace {

// A 7z of a few files cut after its first bytes: 7-Zip cannot open it.
void MakeTruncatedSevenZip(testing_support::TempFolder& temp, const std::string& path) {
    temp.Write("src/a.txt", std::string(3000, 'a'));
    temp.Write("src/b.bin", testing_support::RandomBytes(20000, 5));
    const auto made = platform::RunAndCapture({"7zz", "a", "-bd", path, "a.txt", "b.bin"}, {},
                                              temp.path() + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string whole = testing_support::ReadWholeFile(path);
    ASSERT_GT(whole.size(), 400u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 3);
}

} // namespace

TEST(DamagedArchive, SevenZipsOwnWordsForAnArchiveItCannotOpen) {
    testing_support::TempFolder temp;
    MakeTruncatedSevenZip(temp, temp.path() + "cut.7z");
    ToolLocations tools;
    tools.UseSystem7z = 1;
    tools.SevenZipAlias = "7zz";
    const std::string words = listing::SevenZipOpenErrors(tools, temp.path() + "cut.7z", "");
    EXPECT_NE(words.find("Cannot open the file as [7z] archive"), std::string::npos) << words;
    EXPECT_EQ(words.find("Errors: "), std::string::npos) << words;

    const std::string output = "Listing archive: x.7z\n\n\nERROR: x.7z : x.7z\r\nOpen ERROR: "
                               "Cannot open the file as [7z] archive\n\n\nERRORS:\nUnexpected end "
                               "of archive\n\n\nErrors: 1\n";
    EXPECT_EQ(listing::SevenZipErrorLines(output),
              "ERROR: x.7z : x.7z\r\nOpen ERROR: Cannot open the file as [7z] archive\r\n"
              "ERRORS:\r\nUnexpected end of archive");
}

namespace {

// The archives of the roads' table, each in a folder of its own beside "a.txt", made by the real
// 7-Zip: a 7z cut after 3000 bytes, a split set without its middle volume, and 7z archives
// encrypted with "secret", their table of contents too or their data only.
void MakeFixtures(testing_support::TempFolder& temp) {
    temp.Write("src/a.txt", std::string(3000, 'a'));
    temp.Write("src/b.bin", testing_support::RandomBytes(40000, 5));
    const std::string src = temp.path() + "src";
    const auto make = [&](const std::vector<std::string>& words) {
        const auto made = platform::RunAndCapture(words, {}, src);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    };
    for (const char* name : {"cut", "split", "encrypted", "wrong", "wrongdata"})
        temp.Write(std::string(name) + "/a.txt", "a");
    make({"7zz", "a", "-bd", "../cut/cut.7z", "a.txt", "b.bin"});
    const std::string whole = testing_support::ReadWholeFile(temp.path() + "cut/cut.7z");
    ASSERT_GT(whole.size(), 3000u);
    std::ofstream(temp.path() + "cut/cut.7z", std::ios::binary | std::ios::trunc)
        << whole.substr(0, 3000);
    make({"7zz", "a", "-bd", "-mx0", "-v16k", "../split/split.7z", "a.txt", "b.bin"});
    ASSERT_TRUE(std::filesystem::remove(temp.path() + "split/split.7z.002"));
    make({"7zz", "a", "-bd", "-psecret", "-mhe=on", "../encrypted/enc.7z", "a.txt", "b.bin"});
    make({"7zz", "a", "-bd", "-psecret", "-mhe=on", "../wrong/enc.7z", "a.txt", "b.bin"});
    make({"7zz", "a", "-bd", "-psecret", "../wrongdata/data.7z", "a.txt", "b.bin"});
}

} // namespace

enum class Road {
    Browser,
    ToolbarTest,
    Ext2Test,
    Ext2Here
};

// Each road in a test of its own: every case starts the program once, and a road's cases are
// enough for one test's time on a busy machine.
class DamagedArchiveRoads : public ::testing::TestWithParam<Road> {};

// One rule on every road: the browser's opening, the tool bar's Test in the browser, "-ext2test"
// and "-ext2here_". A damaged or incomplete archive is said to be so in one sentence with
// 7-Zip's words, no password is asked and a command-line run ends with 2; a sound encrypted
// archive is asked for by its own words; a wrong password is named in the task window's status.
TEST_P(DamagedArchiveRoads, TellDamageFromEncryptionAndNameAWrongPassword) {
    const Road road = GetParam();
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    testing_support::TempFolder temp;
    MakeFixtures(temp);
    const std::string dump = temp.path() + "dump.txt";
    const std::string damaged = "The archive is damaged or incomplete";
    const std::string askEncrypted = "| The archive is encrypted: enter its password";
    const std::string browse = "click ListViewBrowser[1]; key Return; ";
    const std::string test = "click ListViewBrowser[1]; click ButtonUn7zaTest; ";
    const std::string cancel =
        "waitfor FormPW/ButtonPanelPWCancel; dump " + dump + "; click FormPW/ButtonPanelPWCancel; ";
    const std::string wrong = "waitfor FormPW/ButtonPanelPWOK; dump " + dump +
                              "; set FormPW/EditPWpass=wrong; click FormPW/ButtonPanelPWOK; ";
    const std::string answered = "waitfor FormDlg/bok; click bok";
    const std::string reportDump = temp.path() + "report.txt";
    const std::string report =
        "waitfor FormGwrap/ButtonOK; dump " + reportDump + "; click FormGwrap/ButtonOK; ";
    enum class Expect {
        Damaged,
        AskedAsEncrypted,
        WrongInDialog,
        WrongInStatus
    };
    const struct {
        const char* folder;
        const char* file;
        Road road;
        std::string steps;
        Expect expect;
    } cases[] = {
        {"cut", "cut.7z", Road::Browser, browse + "waitfor FormDlg/bok; click bok; ",
         Expect::Damaged},
        {"cut", "cut.7z", Road::ToolbarTest, test + "waitfor FormDlg/bok; click bok; ",
         Expect::Damaged},
        {"cut", "cut.7z", Road::Ext2Test, answered, Expect::Damaged},
        {"cut", "cut.7z", Road::Ext2Here, answered, Expect::Damaged},
        {"split", "split.7z.001", Road::Browser, browse + "waitfor FormDlg/bok; click bok; ",
         Expect::Damaged},
        {"split", "split.7z.001", Road::ToolbarTest, test + "waitfor FormDlg/bok; click bok; ",
         Expect::Damaged},
        {"split", "split.7z.001", Road::Ext2Test, answered, Expect::Damaged},
        {"split", "split.7z.001", Road::Ext2Here, answered, Expect::Damaged},
        {"encrypted", "enc.7z", Road::Browser, browse + cancel + "waitfor FormDlg/bok; click bok; ",
         Expect::AskedAsEncrypted},
        {"encrypted", "enc.7z", Road::ToolbarTest, test + cancel, Expect::AskedAsEncrypted},
        {"encrypted", "enc.7z", Road::Ext2Test, cancel, Expect::AskedAsEncrypted},
        {"encrypted", "enc.7z", Road::Ext2Here, cancel, Expect::AskedAsEncrypted},
        {"wrong", "enc.7z", Road::Browser, browse + wrong + "waitfor FormDlg/bok; click bok; ",
         Expect::WrongInDialog},
        {"wrong", "enc.7z", Road::ToolbarTest, test + wrong + report, Expect::WrongInStatus},
        {"wrong", "enc.7z", Road::Ext2Test, wrong + report, Expect::WrongInStatus},
        {"wrong", "enc.7z", Road::Ext2Here, wrong + report, Expect::WrongInStatus},
        {"wrongdata", "data.7z", Road::ToolbarTest, test + wrong + report, Expect::WrongInStatus},
        {"wrongdata", "data.7z", Road::Ext2Test, wrong + report, Expect::WrongInStatus},
        {"wrongdata", "data.7z", Road::Ext2Here, wrong + report, Expect::WrongInStatus},
    };
    for (const auto& c : cases) {
        if (c.road != road) continue;
        const std::string folder = temp.path() + c.folder + "/";
        const std::string archive = folder + c.file;
        const bool inWindow = c.road == Road::Browser || c.road == Road::ToolbarTest;
        SCOPED_TRACE(c.file);
        std::filesystem::remove(dump);
        std::filesystem::remove(reportDump);
        const auto before = testing_support::TreeSnapshot(folder);
        ProgramRun run;
        run.folder = folder;
        const std::string afterDump = temp.path() + "after.txt";
        std::filesystem::remove(afterDump);
        run.steps =
            inWindow ? c.steps + "waitfor ListViewBrowser[0]=a.txt; dump " + afterDump + "; close"
                     : c.steps;
        run.arguments = inWindow ? std::vector<std::string>{"-ext2open", folder}
                        : c.road == Road::Ext2Test
                            ? std::vector<std::string>{"-ext2test", archive}
                            : std::vector<std::string>{"-ext2here_", archive};
        const ProgramEnd ended = RunToEnd(run);
        ASSERT_TRUE(ended.byItself) << ended.errors;
        if (inWindow) {
            EXPECT_EQ(ended.code, 0) << ended.errors;
        } else {
            EXPECT_NE(ended.code, 0) << ended.errors;
        }
        // Nothing is extracted from what cannot be opened; the window stays on the folder.
        EXPECT_EQ(testing_support::TreeSnapshot(folder), before);
        if (inWindow) {
            const std::string after = ReadText(afterDump);
            EXPECT_EQ(DumpLine(after, "EditOpenIn").at(8), folder);
            std::vector<std::string> names;
            for (const auto& [name, kind] : before)
                names.push_back(name);
            EXPECT_EQ(BrowserRowNames(after), names);
        }
        EXPECT_EQ(ended.errors.find("Archive is unreadable, may be password protected"),
                  std::string::npos)
            << ended.errors;
        const std::string shown = ReadText(dump);
        switch (c.expect) {
        case Expect::Damaged: {
            const size_t said = ended.errors.find("dialog: Error: " + archive + "\\r\\n" + damaged);
            ASSERT_NE(said, std::string::npos) << ended.errors;
            const std::string line =
                ended.errors.substr(said, ended.errors.find('\n', said) - said);
            EXPECT_NE(line.find("Unexpected end of archive"), std::string::npos) << line;
            if (!inWindow) {
                EXPECT_EQ(ended.code, 2);
            }
            break;
        }
        case Expect::AskedAsEncrypted:
            EXPECT_EQ(DumpLine(shown, "FormPW").at(8), std::string(c.file) + " " + askEncrypted);
            EXPECT_EQ(ended.errors.find(damaged), std::string::npos) << ended.errors;
            break;
        case Expect::WrongInDialog:
            EXPECT_NE(ended.errors.find("Wrong password"), std::string::npos) << ended.errors;
            EXPECT_EQ(ended.errors.find(damaged), std::string::npos) << ended.errors;
            break;
        case Expect::WrongInStatus: {
            // Every road keeps 7-Zip's error lines, so the status names the wrong password.
            const std::string status = DumpLine(ReadText(reportDump), "FormGwrap/l6").at(8);
            EXPECT_NE(status.find("Wrong password"), std::string::npos) << status;
            EXPECT_EQ(ended.errors.find(damaged), std::string::npos) << ended.errors;
            break;
        }
        }
    }
}

std::string RoadName(const ::testing::TestParamInfo<Road>& info) {
    const char* names[] = {"Browser", "ToolbarTest", "Ext2Test", "Ext2Here"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(DamagedArchiveFromOutside, DamagedArchiveRoads,
                         ::testing::Values(Road::Browser, Road::ToolbarTest, Road::Ext2Test,
                                           Road::Ext2Here),
                         RoadName);

// A sound archive that holds files only below a folder it has no entry for: its top level lists
// that folder, and nothing calls it empty or damaged, there or after going in and back up.
TEST(DamagedArchiveFromOutside, SoundArchivesOfImpliedFoldersShowNoHint) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/in/a.txt", "a");
    temp.Write("src/in/b.txt", "b");
    const struct {
        const char* name;
        std::vector<std::string> make;
    } cases[] = {
        {"files.7z", {"7zz", "a", "-bd", "../files.7z", "in/a.txt", "in/b.txt"}},
        {"files.zip", {"7zz", "a", "-bd", "-tzip", "../files.zip", "in/a.txt", "in/b.txt"}},
        {"files.tar", {"tar", "cf", "../files.tar", "in/a.txt", "in/b.txt"}},
    };
    for (const auto& c : cases) {
        const auto made = platform::RunAndCapture(c.make, {}, temp.path() + "src");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const std::string top = temp.path() + "top.txt";
        const std::string back = temp.path() + "back.txt";
        std::filesystem::remove(top);
        std::filesystem::remove(back);
        const auto outcome = RunProgramWith(
            "waitfor ListViewBrowser[0]=in; dump " + top +
                "; click ListViewBrowser[0]; key Return; waitfor ListViewBrowser[1]=b.txt; key "
                "Backspace; waitfor ListViewBrowser[0]=[folder]; dump " +
                back + "; close",
            {"-ext2open", temp.path() + c.name});
        ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.output;
        for (const std::string& dump : {top, back}) {
            const std::string shown = ReadText(dump);
            EXPECT_EQ(BrowserRowNames(shown), (std::vector<std::string>{"in"})) << c.name;
            EXPECT_EQ(DumpLine(shown, "Formkivch").at(8).find("no match"), std::string::npos)
                << c.name << ": " << DumpLine(shown, "Formkivch").at(8);
            EXPECT_EQ(DumpLine(shown, "LabelStatusdisplayed").at(9).find("no match"),
                      std::string::npos)
                << c.name << ": " << DumpLine(shown, "LabelStatusdisplayed").at(9);
            EXPECT_EQ(DumpLine(shown, "ctrlwarning").at(1), "0") << c.name;
        }
    }
}

// A file opened as an archive that is none says so, with no advice to try a password or another
// view.
TEST(DamagedArchiveFromOutside, AFileThatIsNoArchiveSaysSo) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"notes.txt", "just some text\n"},
        {"noise.bin", testing_support::RandomBytes(3000, 7)},
    };
    for (const auto& c : cases) {
        const std::string path = temp.Write(c.name, c.content);
        const std::string dump = temp.path() + "dump.txt";
        std::filesystem::remove(dump);
        const auto outcome = RunProgramWith("waitfor Formkivch; dump " + dump + "; close",
                                            {"-ext2openasarchive", path});
        ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.output;
        const std::vector<std::string> window = DumpLine(ReadText(dump), "Formkivch");
        ASSERT_GT(window.size(), 8u) << c.name;
        const std::string& caption = window[8];
        EXPECT_NE(caption.find("not an archive: 7-Zip cannot open it"), std::string::npos)
            << caption;
        EXPECT_EQ(caption.find("password"), std::string::npos) << caption;
        // The status bar says it too, with no advice to give a password (F9).
        const std::vector<std::string> status = DumpLine(ReadText(dump), "LabelStatusdisplayed");
        ASSERT_GT(status.size(), 8u) << c.name;
        EXPECT_NE(status[8].find("not an archive"), std::string::npos) << status[8];
        EXPECT_EQ(status[8].find("password"), std::string::npos) << status[8];
    }
}

// A RAR archive (known by its signature, whatever its name) where the system's 7-Zip has no RAR
// support: every road says this system cannot read it, never that the archive is damaged.
TEST(DamagedArchiveFromOutside, ARarArchiveSaysThisSystemCannotReadIt) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string emptyRar = testing_support::EmptyRarArchive();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string steps;
    } cases[] = {
        {"open.rar", {"-ext2open"}, "waitfor FormDlg/bok; click bok; waitfor Formkivch; close"},
        {"named.dat",
         {"-ext2openasarchive"},
         "waitfor FormDlg/bok; click bok; waitfor Formkivch; close"},
        {"test.rar", {"-ext2test"}, "waitfor FormDlg/bok; click bok"},
        {"list.rar", {"-ext2list"}, "waitfor FormDlg/bok; click bok"},
        {"here.rar", {"-ext2here_"}, "waitfor FormDlg/bok; click bok"},
    };
    for (const auto& c : cases) {
        const std::string path = temp.Write(c.name, emptyRar);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(path);
        const ProgramEnd ended =
            RunToEnd({.arguments = arguments, .folder = temp.path(), .steps = c.steps});
        EXPECT_TRUE(ended.byItself) << c.name << ": " << ended.errors;
        EXPECT_NE(ended.errors.find("dialog: Error: " + path +
                                    "\\r\\nRAR archives cannot be read on this system"),
                  std::string::npos)
            << c.name << ": " << ended.errors;
        EXPECT_EQ(ended.errors.find("damaged"), std::string::npos)
            << c.name << ": " << ended.errors;
    }
}

// A 7-Zip alias that names no program: opening a sound 7z says the program cannot be started, as
// a test of it does, and asks for no password.
TEST(DamagedArchiveFromOutside, ASevenZipThatCannotBeStartedIsSaidOnEveryRoad) {
    ScratchUser user;
    FirstRun(user);
    ASSERT_TRUE(platform::WriteFileAtomically(
        user.ConfFile(), WithConfValue(ReadText(user.ConfFile()),
                                       "[alias for 7z / p7zip binary name]", "nosuch7z")));
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    const std::string archive = temp.path() + "a.7z";
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-bd", archive, "a.txt"}, {}, temp.path() + "src")
            .exitCode,
        0);
    const std::string said = "nosuch7z cannot be started until a compatible program is placed in "
                             "its res/bin/7z/ folder";
    const std::string dump = temp.path() + "dump.txt";
    const ProgramEnd opened = RunToEnd(
        {.arguments = {"-ext2open", archive},
         .folder = temp.path(),
         .steps = "waitfor FormDlg/bok; click bok; waitfor Formkivch; dump " + dump + "; close"});
    EXPECT_TRUE(opened.byItself) << opened.errors;
    EXPECT_EQ(opened.code, 0) << opened.errors;
    EXPECT_NE(opened.errors.find("dialog: Error: " + archive + "\\r\\n" + said), std::string::npos)
        << opened.errors;
    const std::string shown = ReadText(dump);
    EXPECT_EQ(DumpLine(shown, "FormPW").at(1), "0") << "the password window was shown";
    EXPECT_EQ(DumpLine(shown, "LabelStatusdisplayed").at(8).find("password"), std::string::npos)
        << DumpLine(shown, "LabelStatusdisplayed").at(8);

    const std::string report = temp.path() + "report.txt";
    const ProgramEnd tested = RunToEnd(
        {.arguments = {"-ext2test", archive},
         .folder = temp.path(),
         .steps = "waitfor FormGwrap/ButtonOK; dump " + report + "; click FormGwrap/ButtonOK"});
    EXPECT_TRUE(tested.byItself) << tested.errors;
    EXPECT_NE(DumpLine(ReadText(report), "FormGwrap/l6").at(8).find(said), std::string::npos);
}

} // namespace damaged_archive_program_tests
