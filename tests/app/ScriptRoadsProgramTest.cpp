// Every road out of the extract page that writes a script runs what OK runs, checked from
// outside: the built program started with "-ext2main" on an archive of each format, the page's
// Function, Naming and "Extract in new folder" with and without "Smart new folder" set as a user
// sets them, then its Console's "Launch task", a saved script and a scheduled one ("On login",
// so no crontab is touched), each into an output folder of its own, and OK last. The saved and
// the scheduled scripts are run with sh afterwards. Each output folder holds the user's own
// files where the new folders go and where a compressed TAR's TAR once went, and each compressed
// TAR an entry of that name. Each road gives OK's tree and exit, or the page says before the run
// which archives a script cannot do, and those are left as they were.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "ScriptTableArchives.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace script_roads_tests {

namespace {

namespace fs = std::filesystem;
using script_table::Archive;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

struct Function {
    const char* name;
    int item; // in the Function list
};

struct Naming {
    const char* name;
    int item; // in the Naming list
};

enum class Layout {
    Here,           // no new folder
    NewFolder,      // "Extract in new folder", "Smart new folder" off
    SmartNewFolder, // both on
};

void PrintTo(const Function& function, std::ostream* out) {
    *out << function.name;
}
void PrintTo(const Naming& naming, std::ostream* out) {
    *out << naming.name;
}
void PrintTo(Layout layout, std::ostream* out) {
    *out << (layout == Layout::Here ? "Here" : layout == Layout::NewFolder ? "NewFolder" : "Smart");
}

const Function kExtract = {"Extract", 0};
const Function kWithoutPath = {"ExtractWithoutPath", 1};
const Function kList = {"List", 2};
const Function kListWithDetails = {"ListWithDetails", 3};
const Function kTest = {"Test", 4};
const Naming kSkip = {"Skip", 0};
const Naming kRenameNew = {"RenameExtracted", 1};
const Naming kRenameOld = {"RenameExisting", 2};
const Naming kOverwrite = {"Overwrite", 3};
const Naming kAsk = {"Ask", 4};

bool IsPlainStream(const Archive& archive) {
    return archive.name.rfind("top-", 0) == 0;
}

// The archives no script can do as OK does: none, for the Functions and Namings of the table
// (the program's own delivery brings in what each tool wrote, as OK's run does).
std::set<std::string> LeftOutOf(const Function&, const Naming&) {
    return {};
}

// The archives of a run: every format; brotli keeps no list of a plain stream, which OK says
// itself (a case of its own).
std::vector<Archive> ArchivesOf(const Function& function) {
    std::vector<Archive> archives;
    for (const Archive& archive : script_table::Formats())
        if (!(function.item == 2 || function.item == 3) || archive.tag != "br")
            archives.push_back(archive);
    return archives;
}

bool EndsWithDigitsAfter(const std::string& text, const std::string& mark, size_t& at) {
    at = text.rfind(mark);
    if (at == std::string::npos || at + mark.size() == text.size()) return false;
    for (size_t i = at + mark.size(); i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The archive an item of an output folder comes from, by its top component: "T<tag>" and the
// new folder "T<tag> - N", "a-", "b-", "x-" and "top-" files, "T<tag>.tar", each renamed
// "_N" too.
std::string TagOf(const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    size_t at = 0;
    if (EndsWithDigitsAfter(top, " - ", at)) top.resize(at);
    for (const char* prefix : {"a-", "b-", "x-", "top-"})
        if (top.rfind(prefix, 0) == 0) top = top.substr(std::string(prefix).size());
    for (const char* extension : {".txt", ".tar"})
        if (script_table::EndsWith(top, extension)) top.resize(top.size() - 4);
    if (EndsWithDigitsAfter(top, "_", at)) top.resize(at);
    if (script_table::EndsWith(top, ".txt")) top.resize(top.size() - 4);
    return top.size() > 1 && top[0] == 'T' ? top.substr(1) : "";
}

// What differs between two trees, item by item ("" when nothing): a table's trees are too large
// to compare by eye.
std::string Differences(const Tree& road, const Tree& expected) {
    std::string text;
    for (const auto& [path, item] : road) {
        const auto found = expected.find(path);
        if (found == expected.end())
            text += "  more: " + path + " " + item + "\n";
        else if (found->second != item)
            text += "  other: " + path + " " + item + " (expected " + found->second + ")\n";
    }
    for (const auto& [path, item] : expected)
        if (!road.count(path)) text += "  missing: " + path + " " + item + "\n";
    return text;
}

// The tree a road must leave: OK's, but for the archives left out, whose items stay as the user
// had them.
Tree ExpectedOfRoad(const Tree& ok, const Tree& mine, const std::set<std::string>& leftOut) {
    Tree expected;
    for (const auto& [path, item] : ok)
        if (!leftOut.count(TagOf(path))) expected[path] = item;
    for (const auto& [path, item] : mine)
        if (leftOut.count(TagOf(path))) expected[path] = item;
    return expected;
}

// The user's own items in a road's folder: a folder of each archive's name with a file where
// the archive has one, a file where a compressed TAR's TAR went, the file a plain stream
// writes. A lone archive's folder is free, so that its item can come up.
Tree PlaceMine(const std::string& folder, const std::vector<Archive>& archives) {
    fs::create_directories(folder);
    for (const Archive& archive : archives) {
        const std::string name = "T" + archive.tag;
        if (IsPlainStream(archive)) {
            testing_support::WriteScratchFile(folder + "top-" + name + ".txt", "mine");
        } else if (!script_table::IsLone(archive)) {
            testing_support::WriteScratchFile(folder + name + "/a-" + name + ".txt", "mine");
            if (script_table::IsCompressedTar(archive.name))
                testing_support::WriteScratchFile(folder + name + ".tar", "user tar");
        }
    }
    return TreeSnapshot(folder);
}

std::string Repeated(const std::string& step, size_t times) {
    std::string steps;
    for (size_t i = 0; i < times; ++i)
        steps += step;
    return steps;
}

// A scratch user whose lists and tests keep their task window, each closed by the steps.
class ScriptTableUser {
public:
    ScriptTableUser() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
        app_test::RunToEnd({.arguments = {}, .folder = dir, .steps = "close"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary)
            << app_test::WithConfValue(conf, "[reporting: ", "1");
    }
    app_test::ScratchUser user;
    std::string dir;
};

// The steps that set the page: Function, Naming and the new folder's boxes.
std::string PageSteps(const Function& function, const Naming& naming, Layout layout) {
    return "waitfor Formkivch; set ComboBoxActionExtract=" + std::to_string(function.item) +
           "; set ComboBoxOverwrite=" + std::to_string(naming.item) +
           "; set CheckBoxFolder=" + (layout == Layout::Here ? "0" : "1") +
           "; set CheckBoxIntDir=" + (layout == Layout::SmartNewFolder ? "1" : "0") + "; ";
}

// The three roads that write a script, each into its folder: told is what answers the page's
// word on what it leaves out, launched what answers the Launch task's failures.
std::string ScriptRoadSteps(const std::string& dir, const std::string& told,
                            const std::string& launched) {
    return "set EditOutExtract=" + dir + "launched/; click LabelTitleExtract3; " + told +
           "click BtnPjLaunchExt; " + launched +
           "click LabelTitleExtract1; set EditOutExtract=" + dir +
           "saved/; click LabelTitleExtract3; " + told + "file " + dir +
           "saved.sh; click BtnPjSaveExt; waitfor file " + dir +
           "saved.sh; click LabelTitleExtract1; set EditOutExtract=" + dir +
           "scheduled/; click LabelTitleExtract4; set SchedAddnameExt=roads; set "
           "SchedAddscheduleExt=6; click BScheduleExt; " +
           told + "waitfor FormDlg/bok; click bok; ";
}

// OK's run into dir + "ok/", and the task windows of its lists and tests, and of every failure,
// closed in turn.
// A window's title holds "Done:" or "Error:" only once its task has ended (a click before would
// stop it); failing are the archives whose task fails.
std::string OkSteps(const std::string& dir, const Function& function,
                    const std::vector<Archive>& archives,
                    const std::set<std::string>& failing = {}) {
    std::string steps =
        "click LabelTitleExtract1; set EditOutExtract=" + dir + "ok/; click ButtonExtOk";
    const char* word = function.item == 4 ? "Test " : function.item >= 2 ? "List " : "Extract ";
    for (const Archive& archive : archives)
        if (function.item >= 2 || failing.count(archive.tag))
            steps += std::string("; waitfor FormGwrap=") +
                     (failing.count(archive.tag) ? "Error: " : "Done: ") + word + archive.name +
                     "; click FormGwrap/ButtonOK";
    return steps;
}

struct Roads {
    app_test::ProgramEnd ended;
    Tree mine;
};

// The page's script roads and OK on the archives, run by the program; then the saved and the
// scheduled scripts run with sh, each compared with OK's tree (but for the archives left out)
// and OK's exit code.
void CheckRoads(const ScriptTableUser& scratch, const std::vector<Archive>& archives,
                const std::string& archiveFolder, const std::string& steps,
                const std::set<std::string>& leftOut, bool extracts, bool failures = false) {
    const std::string& dir = scratch.dir;
    const Tree mine = PlaceMine(dir + "launched/", archives);
    for (const char* road : {"saved/", "scheduled/", "ok/"})
        PlaceMine(dir + road, archives);
    std::vector<std::string> arguments = {"-ext2main"};
    for (const Archive& archive : archives)
        arguments.push_back(archiveFolder + archive.name);
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = arguments, .folder = dir, .steps = steps, .limitSeconds = 400});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("halted by the user"), std::string::npos) << ended.errors;
    if (!failures) {
        EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;
    }

    // What the page said names each archive left out, once a road, and no other.
    for (const Archive& archive : archives) {
        const size_t said =
            app_test::Occurrences(ended.errors, "\\n" + archiveFolder + archive.name + ": ");
        EXPECT_EQ(said, leftOut.count(archive.tag) ? 3u : 0u) << archive.name;
    }
    const Tree done = TreeSnapshot(dir + "ok/");
    // OK itself wrote what an extraction writes, and nothing for a list or a test; what a
    // failure leaves is OK's to say.
    if (extracts && !failures) {
        EXPECT_NE(done, mine);
    } else if (!extracts) {
        EXPECT_EQ(done, mine);
    }
    const Tree expected = ExpectedOfRoad(done, mine, leftOut);
    EXPECT_EQ(Differences(TreeSnapshot(dir + "launched/"), expected), "") << "Launch task\n"
                                                                          << ended.errors;

    const std::string scheduled = scratch.user.ConfFolder() + "Scheduled scripts/roads.sh";
    for (const auto& [road, path, folder] :
         {std::tuple{"saved script", dir + "saved.sh", dir + "saved/"},
          std::tuple{"scheduled script", scheduled, dir + "scheduled/"}}) {
        SCOPED_TRACE(road);
        const std::string text = ReadWholeFile(path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind("#!/bin/sh\nset -e\n", 0), 0u) << text;
        const platform::ProcessOutcome run = platform::RunAndCapture({"sh", path}, {}, dir);
        EXPECT_EQ(run.exitCode, ended.code) << text << "\n" << run.output;
        EXPECT_EQ(Differences(TreeSnapshot(folder), expected), "") << text;
    }
}

// The archives of every format, made once a process.
std::string MadeArchives() {
    static const testing_support::TempFolder folder;
    static const bool made = [] {
        for (const Archive& archive : script_table::Formats())
            script_table::MakeArchive(folder.path(), archive);
        for (const Archive& archive : script_table::CutFormats())
            script_table::MakeArchive(folder.path(), archive);
        for (const Archive& archive : script_table::EncryptedFormats())
            script_table::MakeArchive(folder.path(), archive, true);
        for (const Archive& archive : script_table::ShortTarForms())
            script_table::MakeArchive(folder.path(), archive);
        return true;
    }();
    (void)made;
    return folder.path();
}

class ScriptTable : public ::testing::TestWithParam<std::tuple<Function, Naming, Layout>> {};

} // namespace

TEST_P(ScriptTable, EachRoadDoesWhatOkDoesOrNamesWhatItLeavesOut) {
    const auto& [function, naming, layout] = GetParam();
    const ScriptTableUser scratch;
    const std::set<std::string> leftOut = LeftOutOf(function, naming);
    const std::vector<Archive> archives = ArchivesOf(function);
    // Each road first says which archives it leaves out.
    const std::string told = leftOut.empty() ? "" : "waitfor FormDlg/bok; click bok; ";
    const std::string steps = PageSteps(function, naming, layout) +
                              ScriptRoadSteps(scratch.dir, told, "") +
                              OkSteps(scratch.dir, function, archives);
    CheckRoads(scratch, archives, MadeArchives(), steps, leftOut, function.item < 2);
}

// The short forms of a compressed TAR take "Extract (without path)" as the long forms do: OK
// brings the TAR's files to the top, the entry of the TAR's name kept out by the user's file of
// that name, and every road does what OK does.
TEST(ScriptTableShortForms, ExtractWithoutPathGivesTheTarsFiles) {
    const ScriptTableUser scratch;
    const std::vector<Archive> archives = script_table::ShortTarForms();
    const std::string steps = PageSteps(kWithoutPath, kSkip, Layout::Here) +
                              ScriptRoadSteps(scratch.dir, "", "") +
                              OkSteps(scratch.dir, kWithoutPath, archives);
    CheckRoads(scratch, archives, MadeArchives(), steps, {}, true);
    const Tree done = TreeSnapshot(scratch.dir + "ok/");
    for (const Archive& archive : archives) {
        const std::string name = "T" + archive.tag;
        EXPECT_EQ(done.count("a-" + name + ".txt"), 1u) << archive.name;
        EXPECT_EQ(done.count("b-" + name + ".txt"), 1u) << archive.name;
        EXPECT_EQ(done.count("top-" + name + ".txt"), 1u) << archive.name;
        EXPECT_EQ(done.at(name + ".tar"), "file:user tar") << archive.name;
    }
}

// A cabinet's Test and List on the roads that write a script read the cabinet where it lies:
// the user's file of the same name as the cabinet's stays as it was, on every road, with
// "Skip existing files" or any other Naming.
TEST(ScriptRoadsOfACabinet, TestAndListNeverExtractOverTheUsersFiles) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "w/";
    testing_support::WriteScratchFile(dir + "src/Tcab/a.txt", "alpha");
    app_test::RunFormatTool({"gcab", "-c", dir + "Tcab.cab", "Tcab/a.txt"}, dir + "src");
    for (const Function& function : {kTest, kList}) {
        SCOPED_TRACE(function.name);
        const std::string run = dir + function.name + "/";
        const std::string launched = run + "launched/", saved = run + "saved/",
                          scheduled = run + "scheduled/";
        for (const std::string& folder : {launched, saved, scheduled})
            testing_support::WriteScratchFile(folder + "Tcab/a.txt", "mine");
        const std::string steps =
            "waitfor Formkivch; set EditOutExtract=" + launched +
            "; set ComboBoxOverwrite=0; set ComboBoxActionExtract=" +
            std::to_string(function.item) + "; click LabelTitleExtract3; dump " + run +
            "console.dump; click BtnPjLaunchExt; click LabelTitleExtract1; set EditOutExtract=" +
            saved + "; click LabelTitleExtract3; file " + run +
            "saved.sh; click BtnPjSaveExt; waitfor file " + run +
            "saved.sh; click LabelTitleExtract1; set EditOutExtract=" + scheduled +
            "; click LabelTitleExtract4; set SchedAddnameExt=cabinet; set "
            "SchedAddscheduleExt=6; click BScheduleExt; waitfor FormDlg/bok; click bok; close";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2main", dir + "Tcab.cab"}, .folder = dir, .steps = steps});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::vector<std::string> console =
            app_test::DumpLine(ReadWholeFile(run + "console.dump"), "mConsoleCreateExt");
        const std::string line = console.size() > 8 ? console[8] : "<no console>";
        EXPECT_NE(line.find(function.item == 4 ? "cabextract\" -t" : "cabextract\" -l"),
                  std::string::npos)
            << line;
        EXPECT_EQ(ReadWholeFile(launched + "Tcab/a.txt"), "mine");
        for (const std::string& script :
             {run + "saved.sh", user.ConfFolder() + "Scheduled scripts/cabinet.sh"}) {
            const platform::ProcessOutcome ran = platform::RunAndCapture({"sh", script}, {}, dir);
            EXPECT_EQ(ran.exitCode, 0) << ReadWholeFile(script) << ran.output;
        }
        EXPECT_EQ(ReadWholeFile(saved + "Tcab/a.txt"), "mine");
        EXPECT_EQ(ReadWholeFile(scheduled + "Tcab/a.txt"), "mine");
        EXPECT_EQ(TreeSnapshot(run + "launched"), TreeSnapshot(run + "saved"));
    }
}

// A cut archive of each compressed TAR: every road fails where OK fails, with OK's code, and
// leaves what OK leaves; a failing archive ends its own lines only, as OK's job goes on with the
// next one. The Launch task says each failure (launchFailures of them).
struct CutCase {
    Function function;
    std::set<std::string> failing; // the archives whose task fails
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.function.name;
}

class ScriptTableCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ScriptTableCut, EachRoadFailsAsOkFails) {
    const CutCase& c = GetParam();
    const ScriptTableUser scratch;
    const std::vector<Archive> archives = script_table::CutFormats();
    const std::string steps =
        PageSteps(c.function, kOverwrite, Layout::Here) +
        ScriptRoadSteps(scratch.dir, "",
                        Repeated("waitfor FormDlg/bok; click bok; ", c.failing.size())) +
        OkSteps(scratch.dir, c.function, archives, c.failing);
    CheckRoads(scratch, archives, MadeArchives(), steps, {}, c.function.item < 2, true);
}

// Each cut compressed TAR alone: its saved script ends with the code OK's run ends with (the
// table above sees only the code of the last archive to fail).
class ScriptTableCutAlone : public ::testing::TestWithParam<Function> {};

TEST_P(ScriptTableCutAlone, EndsWithOksCode) {
    const Function& function = GetParam();
    for (const Archive& archive : script_table::CutFormats()) {
        SCOPED_TRACE(archive.name);
        const ScriptTableUser scratch;
        const std::string& dir = scratch.dir;
        const std::string steps = PageSteps(function, kOverwrite, Layout::Here) +
                                  "set EditOutExtract=" + dir +
                                  "saved/; click LabelTitleExtract3; file " + dir +
                                  "saved.sh; click BtnPjSaveExt; waitfor file " + dir +
                                  "saved.sh; " + OkSteps(dir, function, {archive}, {archive.tag});
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {"-ext2main", MadeArchives() + archive.name},
                                .folder = dir,
                                .steps = steps,
                                .limitSeconds = 120});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        const platform::ProcessOutcome run =
            platform::RunAndCapture({"sh", dir + "saved.sh"}, {}, dir);
        EXPECT_EQ(run.exitCode, ended.code) << ReadWholeFile(dir + "saved.sh") << "\n"
                                            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(CutArchives, ScriptTableCutAlone,
                         ::testing::Values(kExtract, kList, kTest),
                         [](const auto& info) { return std::string(info.param.name); });

// What only OK can ask or say leaves every archive out of every road, named before anything
// runs: nothing is saved, scheduled or written, and nobody is said to have halted anything.
struct NamedCase {
    const char* what;
    Function function;
    Naming naming;
    std::vector<Archive> archives;
    const char* reason;
};

void PrintTo(const NamedCase& c, std::ostream* out) {
    *out << c.what;
}

class ScriptTableNamed : public ::testing::TestWithParam<NamedCase> {};

TEST_P(ScriptTableNamed, IsNamedBeforeAnyRoadRuns) {
    const NamedCase& c = GetParam();
    const ScriptTableUser scratch;
    const std::string& dir = scratch.dir;
    const Tree mine = PlaceMine(dir + "launched/", c.archives);
    for (const char* road : {"saved/", "scheduled/"})
        PlaceMine(dir + road, c.archives);
    std::vector<std::string> arguments = {"-ext2main"};
    for (const Archive& archive : c.archives)
        arguments.push_back(MadeArchives() + archive.name);
    // The console says it; Save says it of the console and, the console being empty, of the
    // script it builds afresh; the schedule says it.
    const std::string told = "waitfor FormDlg/bok; click bok; ";
    const std::string steps =
        PageSteps(c.function, c.naming, Layout::Here) + "set EditOutExtract=" + dir +
        "launched/; click LabelTitleExtract3; " + told +
        "click BtnPjLaunchExt; click LabelTitleExtract1; set EditOutExtract=" + dir +
        "saved/; click LabelTitleExtract3; " + told + "file " + dir + "saved.sh; click " +
        "BtnPjSaveExt; " + told + "click LabelTitleExtract1; set EditOutExtract=" + dir +
        "scheduled/; click LabelTitleExtract4; set SchedAddnameExt=roads; set "
        "SchedAddscheduleExt=6; click BScheduleExt; " +
        told + "close";
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = arguments, .folder = dir, .steps = steps});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("halted by the user"), std::string::npos) << ended.errors;
    for (const Archive& archive : c.archives)
        EXPECT_EQ(app_test::Occurrences(ended.errors,
                                        "\\n" + MadeArchives() + archive.name + ": " + c.reason),
                  4u)
            << archive.name << "\n"
            << ended.errors;
    EXPECT_FALSE(fs::exists(dir + "saved.sh"));
    EXPECT_FALSE(fs::exists(scratch.user.ConfFolder() + "Scheduled scripts/roads.sh"));
    for (const char* road : {"launched/", "saved/", "scheduled/"})
        EXPECT_EQ(TreeSnapshot(dir + road), mine) << road;
}

INSTANTIATE_TEST_SUITE_P(
    ExtractingFunctions, ScriptTable,
    ::testing::Combine(::testing::Values(kExtract, kWithoutPath),
                       ::testing::Values(kSkip, kRenameNew, kRenameOld, kOverwrite),
                       ::testing::Values(Layout::Here, Layout::NewFolder, Layout::SmartNewFolder)),
    [](const auto& info) {
        const Layout layout = std::get<2>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               "_" +
               (layout == Layout::Here        ? "Here"
                : layout == Layout::NewFolder ? "NewFolder"
                                              : "SmartNewFolder");
    });

INSTANTIATE_TEST_SUITE_P(ListsAndTests, ScriptTable,
                         ::testing::Combine(::testing::Values(kList, kListWithDetails, kTest),
                                            ::testing::Values(kSkip, kAsk),
                                            ::testing::Values(Layout::Here)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

const std::set<std::string> kEveryCut = {"cuttgz",  "cuttgs", "cuttbz", "cuttxz",
                                         "cuttzst", "cuttbr", "cuttlz"};

// A compressed TAR lists the TAR inside, which a cut one does not hold whole.
INSTANTIATE_TEST_SUITE_P(CutArchives, ScriptTableCut,
                         ::testing::Values(CutCase{kExtract, kEveryCut}, CutCase{kList, kEveryCut},
                                           CutCase{kTest, kEveryCut}),
                         [](const auto& info) { return std::string(info.param.function.name); });

INSTANTIATE_TEST_SUITE_P(
    OnlyOkCan, ScriptTableNamed,
    ::testing::Values(
        NamedCase{"AskExtract", kExtract, kAsk, script_table::Formats(), "OK asks before"},
        NamedCase{"AskWithoutPath", kWithoutPath, kAsk, script_table::Formats(), "OK asks before"},
        NamedCase{"EncryptedExtract", kExtract, kSkip, script_table::EncryptedFormats(),
                  "it is encrypted"},
        NamedCase{"EncryptedTest", kTest, kOverwrite, script_table::EncryptedFormats(),
                  "it is encrypted"},
        NamedCase{"PlainBrotliList",
                  kList,
                  kSkip,
                  {script_table::PlainStream("br", ".br")},
                  "brotli keeps no list"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace script_roads_tests
