// The extract page's scripts meet the output folder as OK meets it, checked from outside on the
// started program: its Console's "Launch task", a saved script run with sh from a folder of the
// user's, and a schedule whose crontab line runs as cron runs it (from the home folder, with sh,
// a bare environment), each into an output folder of its own, then OK. What the user has where
// an archive's top folder goes (a link to another folder, a file), a damaged entry, the new
// folder of a script run twice or of two archives of one stem, an entry named as a shell
// operator: each road leaves OK's tree, says OK's words and ends with OK's code, and nothing of
// the user's elsewhere is touched.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/DamagedArchives.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace script_delivery_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

const char* const kRoads[] = {"launched", "saved", "scheduled", "ok"};

// A scratch user with a stand-in crontab (first on PATH, its table in a file), whose task
// windows of failed runs stay open to be read.
class ScriptUser {
public:
    ScriptUser() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        home = user.root().path() + "home/";
        fs::create_directories(dir + "bin");
        testing_support::WriteFakeProgram(
            dir + "bin/crontab",
            "t='" + dir + "crontab.txt'\n" +
                "if [ \"$1\" = -l ]; then [ -f \"$t\" ] && exec cat \"$t\"; "
                "echo \"no crontab for $USER\" >&2; exit 1; fi\n"
                "if [ \"$1\" = - ]; then cat > \"$t.part\" && mv \"$t.part\" \"$t\"; exit 0; fi\n"
                "exit 2\n");
        app_test::RunToEnd({.arguments = {}, .folder = dir, .steps = "close"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary)
            << app_test::WithConfValue(conf, "[reporting: ", "1");
    }

    // The program with the steps, the stand-in crontab found first.
    app_test::ProgramEnd Run(const std::vector<std::string>& arguments,
                             const std::string& steps) const {
        const char* path = std::getenv("PATH");
        return app_test::RunToEnd(
            {.arguments = arguments,
             .folder = dir,
             .steps = steps,
             .environment = {{"PATH", dir + "bin:" + (path ? path : "/usr/bin:/bin")}},
             .limitSeconds = 240});
    }

    // The schedule's crontab line (after its five times or "@reboot") run as cron runs it.
    platform::ProcessOutcome RunCronLine() const {
        const std::string table = ReadWholeFile(dir + "crontab.txt");
        const size_t at = table.find("@reboot ");
        if (at == std::string::npos) return {-1, "no crontab line: " + table};
        const std::string command = table.substr(at + 8, table.find('\n', at) - at - 8);
        return platform::RunAndCapture({"env", "-i", "HOME=" + home, "LOGNAME=root",
                                        "PATH=/usr/bin:/bin", "SHELL=/bin/sh", "sh", "-c", command},
                                       {}, home);
    }

    app_test::ScratchUser user;
    std::string dir;
    std::string home;
};

// The steps of the three roads and OK, each into dir + road + "/out/": the Console's Launch
// task (then launched answers what it says), the saved script, a schedule "On start" (added
// after the Console was left), then OK's run (then ok answers and closes its task window).
std::string RoadSteps(const std::string& dir, const std::string& page, const std::string& launched,
                      const std::string& ok) {
    const auto output = [&dir](const char* road) {
        return "set EditOutExtract=" + dir + road + "/out/; ";
    };
    return page + output("launched") + "click LabelTitleExtract3; click BtnPjLaunchExt; " +
           launched + "click LabelTitleExtract1; " + output("saved") +
           "click LabelTitleExtract3; file " + dir + "saved.sh; click BtnPjSaveExt; waitfor file " +
           dir + "saved.sh; click LabelTitleExtract1; " + output("scheduled") +
           "click LabelTitleExtract4; set SchedAddnameExt=roads; set SchedAddscheduleExt=5; "
           "click BScheduleExt; waitfor FormDlg/bok; click bok; click LabelTitleExtract1; " +
           output("ok") + "click ButtonExtOk; " + ok + "close";
}

std::string PageSteps(int function, int naming, bool newFolder) {
    return "waitfor Formkivch; set ComboBoxActionExtract=" + std::to_string(function) +
           "; set ComboBoxOverwrite=" + std::to_string(naming) +
           "; set CheckBoxFolder=" + (newFolder ? "1" : "0") + "; set CheckBoxIntDir=0; ";
}

// The saved script run with sh from folder, and the schedule's line as cron runs it.
struct ScriptRuns {
    platform::ProcessOutcome saved;
    platform::ProcessOutcome scheduled;
};

ScriptRuns RunScripts(const ScriptUser& scratch, const std::string& folder) {
    return {platform::RunAndCapture({"sh", scratch.dir + "saved.sh"}, {}, folder),
            scratch.RunCronLine()};
}

// T.<kind>: T/a.txt, T/sub/b.txt; the 7z and zip kinds with b.txt stored and one byte of it
// changed, so that its CRC fails.
std::string MakeArchive(const std::string& dir, const std::string& kind, bool damaged) {
    const std::string src = dir + "src-" + kind + "/";
    testing_support::WriteScratchTree(src, {{"T/a.txt", "alpha"}, {"T/sub/b.txt", "beta beta"}});
    const std::string archive = dir + "T." + kind;
    if (kind == "tar.gz")
        app_test::RunFormatTool({"tar", "czf", archive, "T"}, src);
    else if (kind == "zpaq")
        app_test::RunFormatTool({"zpaq", "a", archive, "T"}, src);
    else
        app_test::RunFormatTool(
            {"7zz", "a", "-bd", "-mx0", kind == "zip" ? "-tzip" : "-t7z", archive, "T"}, src);
    if (damaged) {
        std::string bytes = ReadWholeFile(archive);
        const size_t at = bytes.find("beta beta");
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) bytes[at] ^= 1;
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
    }
    return archive;
}

struct TopCase {
    const char* what;
    const char* kind;
    int naming;      // 0 skip, 3 overwrite
    const char* top; // what the user has at out/T: "link", "file" or "" (nothing)
    bool damaged;
    // OK's words, as its dialog (inDialog) or its task window says them; empty: none.
    const char* words;
    bool inDialog;
};

void PrintTo(const TopCase& c, std::ostream* out) {
    *out << c.what;
}

class TheUsersTopFolder : public ::testing::TestWithParam<TopCase> {};

} // namespace

// Each road against OK with the user's link or file where the archive's top folder goes, or an
// entry whose CRC fails: the same tree (the link's folder never written into), the same words,
// the same code.
TEST_P(TheUsersTopFolder, EveryRoadMeetsItAsOkDoes) {
    const TopCase& c = GetParam();
    const ScriptUser scratch;
    const std::string& dir = scratch.dir;
    const std::string archive = MakeArchive(dir, c.kind, c.damaged);
    for (const char* road : kRoads) {
        const std::string base = dir + road + "/";
        fs::create_directories(base + "out");
        fs::create_directories(base + "elsewhere");
        testing_support::WriteScratchFile(base + "elsewhere/kept.txt", "elsewhere");
        if (std::string(c.top) == "link")
            fs::create_directory_symlink("../elsewhere", base + "out/T");
        if (std::string(c.top) == "file") testing_support::WriteScratchFile(base + "out/T", "mine");
    }
    const std::string words = c.words;
    const bool fails = !words.empty() && !c.inDialog;
    const std::string launched = words.empty() ? "" : "waitfor FormDlg/bok; click bok; ";
    // OK's end: its dialog, its task window's failure, or its "Done".
    const std::string ok =
        fails ? "waitfor FormGwrap=Error:; dump " + dir + "end.dump; click FormGwrap/ButtonOK; "
        : words.empty() ? "waitfor FormGwrap=Done: Extract; "
                        : launched;
    const app_test::ProgramEnd ended = scratch.Run(
        {"-ext2main", archive}, RoadSteps(dir, PageSteps(0, c.naming, false), launched, ok));
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    const ScriptRuns runs = RunScripts(scratch, dir);

    // OK's run, then each road's; the folder the user's link leads to keeps what it held.
    const Tree done = TreeSnapshot(dir + "ok/");
    EXPECT_EQ(TreeSnapshot(dir + "ok/elsewhere"), (Tree{{"kept.txt", "file:elsewhere"}}));
    for (const char* road : {"launched", "saved", "scheduled"})
        EXPECT_EQ(TreeSnapshot(dir + road + "/"), done) << road << "\n" << ended.errors;
    EXPECT_EQ(runs.saved.exitCode, ended.code) << runs.saved.output;
    EXPECT_EQ(runs.scheduled.exitCode, ended.code) << runs.scheduled.output;
    if (words.empty()) {
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
        EXPECT_EQ(ended.errors.find("dialog: Warning"), std::string::npos) << ended.errors;
        return;
    }
    EXPECT_EQ(ended.code, 2) << ended.errors;
    // OK says them, and so does each road: Launch in the same dialog, the scripts on their way.
    const std::string okSaid =
        c.inDialog ? ended.errors : ReadWholeFile(dir + "end.dump") + ended.errors;
    EXPECT_EQ(app_test::Occurrences(okSaid, words), 2u) << okSaid;
    EXPECT_NE(runs.saved.output.find(words), std::string::npos) << runs.saved.output;
    EXPECT_NE(runs.scheduled.output.find(words), std::string::npos) << runs.scheduled.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TheUsersTopFolder,
    ::testing::Values(
        TopCase{"LinkUnderSkip7z", "7z", 0, "link", false,
                "Not extracted: T/a.txt: the output holds a link named T", true},
        TopCase{"LinkUnderSkipTarGz", "tar.gz", 0, "link", false,
                "Not extracted: T/sub/b.txt: the output holds a link named T", true},
        TopCase{"LinkUnderSkipZpaq", "zpaq", 0, "link", false,
                "Not extracted: T/a.txt: the output holds a link named T", true},
        TopCase{"LinkUnderOverwrite7z", "7z", 3, "link", false, "", false},
        TopCase{"FileUnderOverwrite7z", "7z", 3, "file", false, "", false},
        TopCase{"FileUnderOverwriteTarGz", "tar.gz", 3, "file", false, "", false},
        TopCase{"CrcError7z", "7z", 0, "", true,
                "2: The archive is damaged or incomplete: ERROR: CRC Failed : T/sub/b.txt - 1 "
                "item(s) not extracted",
                false},
        TopCase{"CrcErrorZip", "zip", 0, "", true,
                "2: The archive is damaged or incomplete: ERROR: CRC Failed : T/sub/b.txt - 1 "
                "item(s) not extracted",
                false}),
    testing_support::CaseName<TopCase>);

// "Extract in new folder" for Flat.7z and Flat.zip on one page, every road run twice, OK too:
// each run names the folders free when it runs, by OK's rule (Flat, Flat - 1, Flat - 2 ...),
// and ends with 0, as OK's runs do.
TEST(ScriptNewFolders, ARunAgainAndTwoArchivesOfOneStemNameTheirFoldersAsOkDoes) {
    const ScriptUser scratch;
    const std::string& dir = scratch.dir;
    testing_support::WriteScratchTree(dir + "src", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    app_test::RunFormatTool({"7zz", "a", "-bd", dir + "Flat.7z", "a.txt", "b.txt"}, dir + "src");
    app_test::RunFormatTool({"7zz", "a", "-bd", "-tzip", dir + "Flat.zip", "a.txt", "b.txt"},
                            dir + "src");
    for (const char* road : kRoads)
        fs::create_directories(dir + road + "/out");
    const std::string twice = "click BtnPjLaunchExt; ";
    // OK's job runs on after the click: each is waited for by the last file it brings in.
    const std::string ok = "waitfor file " + dir + "ok/out/Flat - 1/b.txt; click ButtonExtOk; " +
                           "waitfor file " + dir + "ok/out/Flat - 3/b.txt; ";
    std::string steps = RoadSteps(dir, PageSteps(0, 0, true), twice, ok);
    const app_test::ProgramEnd ended =
        scratch.Run({"-ext2main", dir + "Flat.7z", dir + "Flat.zip"}, steps);
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    for (int run = 0; run < 2; ++run) {
        const ScriptRuns runs = RunScripts(scratch, dir);
        EXPECT_EQ(runs.saved.exitCode, 0) << runs.saved.output;
        EXPECT_EQ(runs.scheduled.exitCode, 0) << runs.scheduled.output;
    }
    Tree done;
    for (const char* folder : {"Flat", "Flat - 1", "Flat - 2", "Flat - 3"})
        for (const char* file : {"a.txt", "b.txt"}) {
            done[folder] = "folder";
            done[std::string(folder) + "/" + file] =
                std::string("file:") + (file[0] == 'a' ? "alpha" : "beta");
        }
    EXPECT_EQ(TreeSnapshot(dir + "ok/out"), done);
    for (const char* road : {"launched", "saved", "scheduled"})
        EXPECT_EQ(TreeSnapshot(dir + road + "/out"), done) << road << "\n" << ended.errors;
}

namespace {

// Entries named as the shell's operators, chosen in the opened zpaq archive with the one after
// them, extracted on every road from a folder, and a home, holding the user's notes.txt: the
// names are words, nothing of the user's is touched, and each road ends as OK.
struct OperatorCase {
    const char* what;
    std::vector<std::string> entries; // the archive's, in the browser's order
    int function;                     // 0 extract
};

void PrintTo(const OperatorCase& c, std::ostream* out) {
    *out << c.what;
}

class OperatorNames : public ::testing::TestWithParam<OperatorCase> {};

} // namespace

TEST_P(OperatorNames, AreWordsOnEveryRoad) {
    const OperatorCase& c = GetParam();
    const ScriptUser scratch;
    const std::string& dir = scratch.dir;
    std::vector<std::string> make = {"zpaq", "a", dir + "z.zpaq"};
    for (const std::string& entry : c.entries) {
        testing_support::WriteScratchFile(dir + "src/" + entry, "entry " + entry);
        make.push_back(entry);
    }
    app_test::RunFormatTool(make, dir + "src");
    for (const std::string& folder : {dir, scratch.home})
        testing_support::WriteScratchFile(folder + "notes.txt", "mine");
    for (const char* road : kRoads)
        fs::create_directories(dir + road + "/out");
    // The first two rows: the operator's name and the one after it.
    const std::string open = "waitfor ListViewBrowser[" + std::to_string(c.entries.size() - 1) +
                             "]; click ListViewBrowser[0]; click ListViewBrowser[1] ctrl; "
                             "click MenuItemOpen_ext_selected; ";
    // OK checks a zpaq archive's names away from the window: its end is waited for.
    const std::string ok = c.function == 2 ? "waitfor FormGwrap=Done:; click FormGwrap/ButtonOK; "
                                           : "waitfor FormGwrap=Done: Extract; ";
    const app_test::ProgramEnd ended =
        scratch.Run({"-ext2open", dir + "z.zpaq"},
                    RoadSteps(dir, open + PageSteps(c.function, 3, false), "", ok));
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const ScriptRuns runs = RunScripts(scratch, dir);
    EXPECT_EQ(runs.saved.exitCode, 0) << ReadWholeFile(dir + "saved.sh") << runs.saved.output;
    EXPECT_EQ(runs.scheduled.exitCode, 0) << runs.scheduled.output;
    for (const std::string& folder : {dir, scratch.home})
        EXPECT_EQ(ReadWholeFile(folder + "notes.txt"), "mine") << folder;
    const Tree done = TreeSnapshot(dir + "ok/out");
    if (c.function == 0) {
        EXPECT_EQ(done.size(), 2u);
        EXPECT_EQ(done.count(c.entries[0]), 1u);
    }
    for (const char* road : {"launched", "saved", "scheduled"})
        EXPECT_EQ(TreeSnapshot(dir + road + "/out"), done) << road << "\n" << ended.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Names, OperatorNames,
    ::testing::Values(OperatorCase{"IntoExtracted", {">", "notes.txt", "zz.txt"}, 0},
                      OperatorCase{"PipeExtracted", {"notes.txt", "|", "~x"}, 0}),
    testing_support::CaseName<OperatorCase>);

// A RAR file this system's 7-Zip cannot read, named .dat, on the page with a 7z: the script
// leaves it out with the reason OK gives it, said before anything runs; the 7z's line is there.
TEST(ScriptRoadsOfARar, LeaveItOutWithOksReason) {
    const ScriptUser scratch;
    const std::string& dir = scratch.dir;
    std::ofstream(dir + "R.dat", std::ios::binary) << testing_support::EmptyRarArchive();
    const std::string archive = MakeArchive(dir, "7z", false);
    const app_test::ProgramEnd ended = scratch.Run(
        {"-ext2main", dir + "R.dat", archive},
        "waitfor Formkivch; set EditOutExtract=" + dir + "out/; click LabelTitleExtract3; " +
            "waitfor FormDlg/bok; click bok; file " + dir + "saved.sh; click BtnPjSaveExt; " +
            "waitfor file " + dir + "saved.sh; close");
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, dir + "R.dat: RAR archives cannot be read on "
                                                        "this system"),
              1u)
        << ended.errors;
    const std::string saved = ReadWholeFile(dir + "saved.sh");
    EXPECT_EQ(saved.find("R.dat"), std::string::npos) << saved;
    EXPECT_NE(saved.find(archive), std::string::npos) << saved;
}

namespace {

// The program killed with every process of its session (as a logout or a crash ends it) while
// its Launch task reads a compressed TAR, then started again: the stage the Launch task made,
// with the TAR in it, is gone, as OK's would be. Its stage lies where OK's lies: an extraction's
// in the output folder, a test's below the cache folder, never in the temporary folder.
struct KilledCase {
    const char* what;
    int function; // 0 extract, 4 test
};

void PrintTo(const KilledCase& c, std::ostream* out) {
    *out << c.what;
}

class KilledLaunch : public ::testing::TestWithParam<KilledCase> {};

// The files below folder, hidden ones too.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored)) files.push_back(it->path().string());
    return files;
}

} // namespace

TEST_P(KilledLaunch, LeavesNoStageOnceStartedAgain) {
    const KilledCase& c = GetParam();
    const ScriptUser scratch;
    const std::string& dir = scratch.dir;
    const std::string tmp = dir + "tmp/";
    fs::create_directories(tmp);
    fs::create_directories(dir + "out");
    // A TAR of 200 MB of zeros, small as a .tar.xz, that takes its tools a while to read.
    const std::string big = dir + "src/zeros.bin";
    fs::create_directories(dir + "src");
    fs::resize_file((std::ofstream(big), big), 200u << 20);
    app_test::RunFormatTool({"tar", "cJf", dir + "Z.tar.xz", "zeros.bin"}, dir + "src");
    fs::remove(big);

    platform::ChildProcess child;
    child.executable = "/usr/bin/setsid";
    child.parameters = {"-w", app_test::BuildProgramFolder() + "tessaro", "-ext2main",
                        dir + "Z.tar.xz"};
    child.workingFolder = dir;
    child.output = platform::OutputMode::CaptureSeparately;
    child.extraEnvironment = {
        {"TMPDIR", tmp},
        {"TESSARO_TEST_STEPS", PageSteps(c.function, 0, false) + "set EditOutExtract=" + dir +
                                   "out/; click LabelTitleExtract3; click BtnPjLaunchExt"}};
    ASSERT_TRUE(child.Start());
    // setsid forks: the program leads the session its forked child made.
    pid_t session = 0;
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
            if (process.parent == child.Pid() && process.session == process.pid)
                session = process.session;
        return session > 0;
    }));
    ASSERT_NE(session, ::getsid(0));
    // The stage's TAR, once it has grown past a megabyte.
    const std::string scriptStages = scratch.user.root().path() + "cache/tessaro/scripts/";
    const std::string stages = c.function == 0 ? dir + "out/" : scriptStages;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            std::error_code ignored;
            for (const std::string& file : FilesBelow(stages))
                if (file.find("/.") != std::string::npos &&
                    fs::file_size(file, ignored) > (1u << 20))
                    return true;
            return false;
        },
        std::chrono::seconds(120)))
        << "no stage grew";
    // Every process of its session, until none is left.
    const auto members = [session] {
        std::vector<testing_support::ProcessStat> found;
        for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
            if (process.session == session) found.push_back(process);
        return found;
    };
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        for (const testing_support::ProcessStat& process : members())
            ::kill(-process.group, SIGKILL);
        return members().empty();
    }));
    child.WaitForExit();
    EXPECT_FALSE(FilesBelow(stages).empty());

    // An extraction's start says what it removed, as it says it of OK's.
    const app_test::ProgramEnd again = app_test::RunToEnd(
        {.arguments = {},
         .folder = dir,
         .steps = c.function == 0 ? "waitfor FormDlg/bok; click bok; close" : "close",
         .environment = {{"TMPDIR", tmp}}});
    ASSERT_TRUE(again.byItself) << again.errors;
    EXPECT_EQ(FilesBelow(dir + "out"), std::vector<std::string>{});
    EXPECT_EQ(FilesBelow(scriptStages), std::vector<std::string>{});
    EXPECT_EQ(FilesBelow(tmp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Functions, KilledLaunch,
                         ::testing::Values(KilledCase{"Extract", 0}, KilledCase{"Test", 4}),
                         testing_support::CaseName<KilledCase>);

} // namespace script_delivery_program_tests
