// Every road out of the extract page that writes a script runs what OK runs, checked from
// outside: the built program started with "-ext2main" on one archive of each format, the page's
// Function and Naming set as a user sets them, then its Console's "Launch task", a saved script
// and a scheduled one ("On login", so no crontab is touched), each into an output folder of its
// own, and OK last. The saved and the scheduled scripts are run with sh afterwards. Each road
// gives OK's tree and exit, or the page says before the run which archives a script cannot do,
// and those are left as they were.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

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
using app_test::ArchiveOf;
using app_test::Format;
using app_test::NameOf;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

const Format kFormats[] = {{"7z", ".7z"},        {"zip", ".zip"},    {"tgz", ".tar.gz"},
                           {"tzst", ".tar.zst"}, {"tbr", ".tar.br"}, {"zpaq", ".zpaq"},
                           {"kiv", ".kiv"},      {"cab", ".cab"},    {"sfx", ".exe"}};

struct Function {
    const char* name;
    int item; // in the Function list
};

struct Naming {
    const char* name;
    int item; // in the Naming list
};

void PrintTo(const Function& function, std::ostream* out) {
    *out << function.name;
}
void PrintTo(const Naming& naming, std::ostream* out) {
    *out << naming.name;
}

const Function kFunctions[] = {
    {"Extract", 0}, {"ExtractWithoutPath", 1}, {"List", 2}, {"ListWithDetails", 3}, {"Test", 4}};
const Naming kNamings[] = {{"Skip", 0}, {"Overwrite", 3}};

// The archives no script can extract as OK does: the Kiv engine names a taken item itself, and
// zpaq keeps the paths it stores. Every format lists and tests.
std::set<std::string> LeftOutOf(const Function& function) {
    if (function.item == 0) return {"kiv"};
    if (function.item == 1) return {"kiv", "zpaq"};
    return {};
}

// The lines of a list that join two tools by a pipe: a compressed TAR lists the TAR it holds.
size_t PipedLines(const Function& function) {
    return function.item == 2 || function.item == 3 ? 3 : 0;
}

// The format an item of an output folder comes from: its top folder "T<tag>", or the tag in
// "a-T<tag>.txt", "b-T<tag>.txt", "top-T<tag>.txt".
std::string TagOf(const std::string& path) {
    std::string top = path.substr(0, path.find('/'));
    for (const char* prefix : {"a-", "b-", "top-"})
        if (top.rfind(prefix, 0) == 0) top = top.substr(std::string(prefix).size());
    if (top.size() > 4 && top.compare(top.size() - 4, 4, ".txt") == 0) top.resize(top.size() - 4);
    return top.size() > 1 && top[0] == 'T' ? top.substr(1) : "";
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

// The archives are made once; each case has a scratch user and output folders of its own.
class ScriptRoads : public ::testing::TestWithParam<std::tuple<Function, Naming>> {
protected:
    static void SetUpTestSuite() {
        archives = new testing_support::TempFolder;
        for (const Format& format : kFormats)
            app_test::MakeFormatArchive(archives->path(), format);
    }
    static void TearDownTestSuite() {
        delete archives;
        archives = nullptr;
    }

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
        // OK's lists and tests keep their task window, each closed by the steps in turn.
        app_test::RunToEnd({.arguments = {}, .folder = dir, .steps = "close"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary)
            << app_test::WithConfValue(conf, "[reporting: ", "1");
    }

    // The user's own file where each archive puts one of its files, in the folder of a road.
    Tree PlaceMine(const std::string& folder) {
        for (const Format& format : kFormats)
            testing_support::WriteScratchFile(
                folder + NameOf(format) + "/a-" + NameOf(format) + ".txt", "mine");
        return TreeSnapshot(folder);
    }

    static testing_support::TempFolder* archives;
    app_test::ScratchUser user;
    std::string dir;
};

testing_support::TempFolder* ScriptRoads::archives = nullptr;

std::string Repeated(const std::string& step, size_t times) {
    std::string steps;
    for (size_t i = 0; i < times; ++i)
        steps += step;
    return steps;
}

} // namespace

TEST_P(ScriptRoads, EachRoadDoesWhatOkDoesOrSaysWhatItCannot) {
    const auto& [function, naming] = GetParam();
    const std::set<std::string> leftOut = LeftOutOf(function);
    const std::string launched = dir + "launched/", saved = dir + "saved/",
                      scheduled = dir + "scheduled/", ok = dir + "ok/";
    const Tree mine = PlaceMine(launched);
    for (const std::string& folder : {saved, scheduled, ok})
        PlaceMine(folder);
    std::vector<std::string> arguments = {"-ext2main"};
    for (const Format& format : kFormats)
        arguments.push_back(archives->path() + ArchiveOf(format));

    // Each road first says which archives it leaves out; a saved or scheduled line that joins
    // two tools by a pipe is asked about.
    const std::string told = leftOut.empty() ? "" : "waitfor FormDlg/bok; click bok; ";
    const std::string piped = Repeated("waitfor FormDlg/byes; click byes; ", PipedLines(function));
    std::string steps =
        "waitfor Formkivch; set ComboBoxActionExtract=" + std::to_string(function.item) +
        "; set ComboBoxOverwrite=" + std::to_string(naming.item) +
        "; set EditOutExtract=" + launched + "; click LabelTitleExtract3; " + told +
        "click BtnPjLaunchExt; click LabelTitleExtract1; set EditOutExtract=" + saved +
        "; click LabelTitleExtract3; " + told + "file " + dir + "saved.sh; click BtnPjSaveExt; " +
        piped + "waitfor file " + dir +
        "saved.sh; click LabelTitleExtract1; set EditOutExtract=" + scheduled +
        "; click LabelTitleExtract4; set SchedAddnameExt=roads; set SchedAddscheduleExt=6; click "
        "BScheduleExt; " +
        told + piped +
        "waitfor FormDlg/bok; click bok; click LabelTitleExtract1; set EditOutExtract=" + ok +
        "; click ButtonExtOk";
    for (size_t i = 0; function.item >= 2 && i < std::size(kFormats); ++i)
        steps += std::string("; waitfor FormGwrap=Done: ") +
                 (function.item == 4 ? "Test " : "List ") + ArchiveOf(kFormats[i]) +
                 "; click FormGwrap/ButtonOK";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = arguments, .folder = dir, .steps = steps, .limitSeconds = 240});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Error"), std::string::npos) << ended.errors;

    // What the page said names each archive left out, and no other.
    for (const Format& format : kFormats) {
        const size_t said = app_test::Occurrences(ended.errors, "\\n" + archives->path() +
                                                                    ArchiveOf(format) + ": ");
        EXPECT_EQ(said, leftOut.count(format.tag) ? 3u : 0u) << ArchiveOf(format);
    }
    if (!leftOut.empty()) {
        EXPECT_NE(ended.errors.find("dialog: Warning: Not in the script, which cannot do with "
                                    "these archives what OK does:"),
                  std::string::npos)
            << ended.errors;
    }

    const Tree done = TreeSnapshot(ok);
    // OK itself wrote what an extraction writes, and nothing for a list or a test.
    if (function.item < 2)
        EXPECT_NE(done, mine);
    else
        EXPECT_EQ(done, mine);
    const Tree expected = ExpectedOfRoad(done, mine, leftOut);
    EXPECT_EQ(TreeSnapshot(launched), expected) << "Launch task";

    const std::string script = user.ConfFolder() + "Scheduled scripts/roads.sh";
    for (const auto& [road, path, folder] : {std::tuple{"saved script", dir + "saved.sh", saved},
                                             std::tuple{"scheduled script", script, scheduled}}) {
        SCOPED_TRACE(road);
        const std::string text = ReadWholeFile(path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind("#!/bin/sh\nset -e\n", 0), 0u) << text;
        const platform::ProcessOutcome run = platform::RunAndCapture({"sh", path}, {}, dir);
        EXPECT_EQ(run.exitCode, ended.code) << text << "\n" << run.output;
        EXPECT_EQ(TreeSnapshot(folder), expected) << text;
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
    for (const Function& function : {kFunctions[4], kFunctions[2]}) {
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

INSTANTIATE_TEST_SUITE_P(FunctionAndNaming, ScriptRoads,
                         ::testing::Combine(::testing::ValuesIn(kFunctions),
                                            ::testing::ValuesIn(kNamings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace script_roads_tests
