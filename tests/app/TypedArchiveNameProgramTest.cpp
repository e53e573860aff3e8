// The archive page's Output typed as a bare name, on the started program run by an ordinary user
// from a folder of theirs: the name is taken as the extract page takes its Output (from the
// folder the program was started in, "~" the home folder, a folder typed alone keeps the
// default name, a missing folder made), or refused with words, nothing made; the page's Console,
// its Launch task, saved script and schedule name and make that archive, and the extract page's
// script roads take its Output the same way.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace typed_archive_name_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

struct NameCase {
    const char* what;
    std::string typed;
    std::string made;      // the archive made, "{w}" the working folder, "{home}" the home folder;
                           // empty: none
    std::string says = {}; // what a message says; empty: no message at all
    std::string answer = {}; // the steps that answer the message
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.what;
}

class TypedArchiveName : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(TypedArchiveName, IsTakenAsTheExtractPageTakesItsOutputOrRefusedWithWords) {
    const NameCase& c = GetParam();
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string work = root + "W/";
    const std::string home = root + "home/";
    testing_support::WriteScratchFile(work + "a.txt", "alpha");
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, app_test::kOrdinaryUser));
    const auto placed = [&](const std::string& text) {
        return app_test::Replaced(app_test::Replaced(text, "{w}", work), "{home}", home);
    };

    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-add2archive", work + "a.txt"},
         .folder = work,
         .steps = "waitfor StringGridAdd[1]; set EditAddName=" + c.typed +
                  "; click ButtonArchiveOK" + (c.answer.empty() ? "" : "; " + c.answer),
         .limitSeconds = 120,
         .asUser = app_test::kOrdinaryUser});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    Tree workTree = {{"a.txt", "file:alpha"}};
    Tree homeTree;
    if (c.made.empty()) {
        EXPECT_EQ(ended.code, 2) << ended.errors;
    } else {
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::string made = placed(c.made);
        EXPECT_TRUE(fs::is_regular_file(made)) << made << "\n" << ended.errors;
        Tree& tree = made.rfind(home, 0) == 0 ? homeTree : workTree;
        const std::string relative = made.substr((made.rfind(home, 0) == 0 ? home : work).size());
        tree[relative] = "file:" + testing_support::ReadWholeFile(made);
        // The folders made on the way.
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            tree[relative.substr(0, slash)] = "folder";
    }
    if (c.says.empty()) {
        EXPECT_EQ(("\n" + ended.errors).find("\ndialog:"), std::string::npos) << ended.errors;
    } else {
        EXPECT_NE(ended.errors.find(placed(c.says)), std::string::npos) << ended.errors;
    }
    EXPECT_EQ(testing_support::TreeSnapshot(work), workTree);
    // The home folder holds what the first start wrote there, and the archive when it goes there.
    for (const auto& [name, kind] : homeTree)
        EXPECT_EQ(testing_support::TreeSnapshot(home).count(name), 1u) << name;
    if (homeTree.empty()) {
        for (const auto& [name, kind] : testing_support::TreeSnapshot(home))
            EXPECT_EQ(name.find(".7z"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedArchiveName,
    ::testing::Values(
        NameCase{.what = "a bare name", .typed = "myname", .made = "{w}myname.7z"},
        NameCase{.what = "the home folder", .typed = "~", .made = "{home}a.7z"},
        NameCase{.what = "a name beginning with a dash", .typed = "-dash", .made = "{w}-dash.7z"},
        NameCase{.what = "a relative path", .typed = "rel/out", .made = "{w}rel/out.7z"},
        // The root folder is a folder too: the ordinary user may not write there.
        NameCase{.what = "the root folder",
                 .typed = "/",
                 .made = "",
                 .says = "dialog: Warning: / path is not writeable",
                 .answer = "waitfor FormDlg/bno; click bno; close"},
        NameCase{.what = "a name not UTF-8",
                 .typed = "caf\xe9",
                 .made = "",
                 .says = "cannot be used as a path: the character U+FFFD stands there for a byte",
                 .answer = "waitfor FormDlg/bok; click bok; close"},
        NameCase{.what = "ten thousand characters",
                 .typed = std::string(10000, 'n'),
                 .made = "",
                 .says = "{w}" + std::string(10000, 'n') + ".7z cannot be made: File name too long",
                 .answer = "waitfor FormDlg/bok; click bok; close"}),
    testing_support::CaseName<NameCase>);

// The roads that run a page's task as a script: the Console's Launch task, the script saved from
// the Console, a schedule ("On login"), and, on the extract page, the Console's job of the open
// archive saved as a script.
enum class Road {
    Launch,
    SavedScript,
    Schedule,
    OpenArchiveJob
};

std::string RoadName(Road road) {
    switch (road) {
    case Road::Launch:
        return "LaunchTask";
    case Road::SavedScript:
        return "SavedScript";
    case Road::Schedule:
        return "Schedule";
    case Road::OpenArchiveJob:
        return "OpenArchiveJob";
    }
    return "";
}

struct RoadNameCase {
    const char* what;
    std::string typed;
    std::string named;     // what the Console names as its output ("{w}", "{home}"); empty:
                           // refused, no script
    bool made = false;     // a run as the ordinary user makes it
    std::string says = {}; // the words of the refusal, each time the script is built
};

void PrintTo(const RoadNameCase& c, std::ostream* out) {
    *out << c.what;
}

using RoadRow = std::tuple<RoadNameCase, Road>;

std::string RoadRowName(const ::testing::TestParamInfo<RoadRow>& info) {
    std::string name = std::get<0>(info.param).what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name + "_" + RoadName(std::get<1>(info.param));
}

// A scratch user's folders for a road's run: W the folder the program is started in, a.txt and
// a.7z (holding a.txt) in it, and a folder elsewhere from which the scripts are run.
struct RoadScratch {
    RoadScratch() {
        testing_support::WriteScratchFile(work + "a.txt", "alpha");
        testing_support::WriteScratchFile(elsewhere + "keep", "");
        const platform::ProcessOutcome made =
            platform::RunAndCapture({"7zz", "a", "-bso0", "-bsp0", work + "a.7z", work + "a.txt"});
        EXPECT_EQ(made.exitCode, 0) << made.output;
    }
    std::string Placed(const std::string& text) const {
        return app_test::Replaced(app_test::Replaced(text, "{w}", work), "{home}", home);
    }
    // The script a road wrote, run as the user from the other folder; its exit code.
    int RunScript(const std::string& script) const {
        const std::string id = std::to_string(app_test::kOrdinaryUser);
        const platform::ProcessOutcome run = platform::RunAndCapture(
            {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "sh", script},
            {}, elsewhere);
        return run.exitCode;
    }
    std::string ScriptOf(Road road) const {
        return road == Road::Schedule ? user.ConfFolder() + "Scheduled scripts/roads.sh"
                                      : root + "s.sh";
    }

    app_test::ScratchUser user;
    std::string root = user.root().path();
    std::string work = root + "W/";
    std::string home = root + "home/";
    std::string elsewhere = root + "elsewhere/";
    std::string dump = root + "dump.txt";
};

// The text of a control's line in a dump.
std::string DumpedText(const std::string& dump, const std::string& name) {
    const std::vector<std::string> fields = app_test::DumpLine(dump, name);
    return fields.size() > 8 ? fields[8] : "<none>";
}

class TypedArchiveNameOnScriptRoads : public ::testing::TestWithParam<RoadRow> {};

// The Console shows the archive OK would make, and its Launch task, saved script and schedule
// make it there (run from another folder), or the page refuses the name with OK's words.
TEST_P(TypedArchiveNameOnScriptRoads, NamesAndMakesTheArchiveOkWouldMake) {
    const auto& [c, road] = GetParam();
    RoadScratch scratch;
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(scratch.user, app_test::kOrdinaryUser));
    const std::string script = scratch.ScriptOf(road);
    const std::string answer = c.says.empty() ? "" : "waitfor FormDlg/bok; click bok; ";
    std::string steps = "waitfor StringGridAdd[1]; set EditAddName=" + c.typed +
                        "; click LabelTitleAdd3; " + answer + "dump " + scratch.dump + "; ";
    if (road == Road::Launch) {
        steps += "click BtnPjLaunchAdd; ";
        // A task that fails says so.
        if (!c.named.empty() && !c.made) steps += "waitfor FormDlg/bok; click bok; ";
    } else if (road == Road::SavedScript) {
        steps += "file " + script + "; click BtnPjSaveAdd; " +
                 (c.says.empty() ? "waitfor file " + script + "; " : answer);
    } else {
        steps += "click LabelTitleAdd4; set schedaddname=roads; set schedaddschedule=6; click "
                 "BSchedule; waitfor FormDlg/bok; click bok; ";
    }
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-add2archive", scratch.work + "a.txt"},
                            .folder = scratch.work,
                            .steps = steps + "close",
                            .limitSeconds = 120,
                            .asUser = app_test::kOrdinaryUser});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    const std::string named = scratch.Placed(c.named);
    EXPECT_EQ(DumpedText(testing_support::ReadWholeFile(scratch.dump), "lConsoleCreate_outname"),
              named);
    if (c.says.empty()) {
        EXPECT_EQ(ended.errors.find("dialog: Warning"), std::string::npos) << ended.errors;
    } else {
        EXPECT_NE(ended.errors.find(c.says), std::string::npos) << ended.errors;
    }
    if (road != Road::Launch) {
        if (named.empty()) {
            EXPECT_FALSE(fs::exists(script));
        } else {
            EXPECT_EQ(scratch.RunScript(script) == 0, c.made)
                << testing_support::ReadWholeFile(script);
        }
    }

    Tree workTree = {{"a.txt", "file:alpha"}};
    workTree["a.7z"] = "file:" + testing_support::ReadWholeFile(scratch.work + "a.7z");
    if (c.made) {
        EXPECT_TRUE(fs::is_regular_file(named)) << named << "\n" << ended.errors;
        if (named.rfind(scratch.work, 0) == 0) {
            const std::string relative = named.substr(scratch.work.size());
            workTree[relative] = "file:" + testing_support::ReadWholeFile(named);
            for (size_t slash = relative.find('/'); slash != std::string::npos;
                 slash = relative.find('/', slash + 1))
                workTree[relative.substr(0, slash)] = "folder";
        }
    }
    EXPECT_EQ(testing_support::TreeSnapshot(scratch.work), workTree);
    EXPECT_EQ(testing_support::TreeSnapshot(scratch.elsewhere), (Tree{{"keep", "file:"}}));
    if (!c.made || named.rfind(scratch.home, 0) != 0) {
        for (const auto& [name, kind] : testing_support::TreeSnapshot(scratch.home))
            EXPECT_EQ(name.find(".7z"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedArchiveNameOnScriptRoads,
    ::testing::Combine(
        ::testing::Values(
            RoadNameCase{
                .what = "a bare name", .typed = "myname", .named = "{w}myname.7z", .made = true},
            RoadNameCase{
                .what = "the home folder", .typed = "~", .named = "{home}a.7z", .made = true},
            RoadNameCase{.what = "a name beginning with a dash",
                         .typed = "-dash",
                         .named = "{w}-dash.7z",
                         .made = true},
            RoadNameCase{.what = "a relative path",
                         .typed = "rel/out",
                         .named = "{w}rel/out.7z",
                         .made = true},
            // The ordinary user may not write there: the run fails, as OK refuses the folder.
            RoadNameCase{.what = "the root folder", .typed = "/", .named = "/a.7z"},
            RoadNameCase{.what = "ten thousand characters",
                         .typed = std::string(10000, 'n'),
                         .named = "{w}" + std::string(10000, 'n') + ".7z"},
            RoadNameCase{.what = "a name not UTF-8",
                         .typed = "caf\xe9",
                         .named = "",
                         .says = "cannot be used as a path: the character U+FFFD stands there "
                                 "for a byte"}),
        ::testing::Values(Road::Launch, Road::SavedScript, Road::Schedule)),
    RoadRowName);

class TypedOutputOnExtractScriptRoads : public ::testing::TestWithParam<RoadRow> {};

// The extract page's Console names the folder OK would extract into, and every road out of it
// extracts there, wherever its script is run from.
TEST_P(TypedOutputOnExtractScriptRoads, NamesAndFillsTheFolderOkWouldFill) {
    const auto& [c, road] = GetParam();
    RoadScratch scratch;
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(scratch.user, app_test::kOrdinaryUser));
    const std::string script = scratch.ScriptOf(road);
    const bool openArchive = road == Road::OpenArchiveJob;
    std::string steps =
        openArchive
            ? "waitfor ListViewBrowser[0]; set EditOutExtract=" + c.typed + "; click pmOpenPJall; "
            : "waitfor Formkivch; set EditOutExtract=" + c.typed + "; click LabelTitleExtract3; ";
    steps += "dump " + scratch.dump + "; ";
    if (road == Road::Launch) {
        steps += "click BtnPjLaunchExt; ";
    } else if (road == Road::Schedule) {
        steps += "click LabelTitleExtract4; set SchedAddnameExt=roads; set SchedAddscheduleExt=6; "
                 "click BScheduleExt; waitfor FormDlg/bok; click bok; ";
    } else {
        steps += "file " + script + "; click BtnPjSaveExt; waitfor file " + script + "; ";
    }
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {openArchive ? "-ext2open" : "-ext2main", scratch.work + "a.7z"},
         .folder = scratch.work,
         .steps = steps + "close",
         .limitSeconds = 120,
         .asUser = app_test::kOrdinaryUser});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog: Warning"), std::string::npos) << ended.errors;
    const std::string named = scratch.Placed(c.named);
    EXPECT_EQ(DumpedText(testing_support::ReadWholeFile(scratch.dump), "lConsoleCreate_outnameExt"),
              named);
    if (road != Road::Launch) {
        EXPECT_EQ(scratch.RunScript(script), 0);
    }

    Tree workTree = {{"a.txt", "file:alpha"}};
    workTree["a.7z"] = "file:" + testing_support::ReadWholeFile(scratch.work + "a.7z");
    const std::string relative = named.substr(scratch.work.size());
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1))
        workTree[relative.substr(0, slash)] = "folder";
    workTree[relative + "a.txt"] = "file:alpha";
    EXPECT_EQ(testing_support::TreeSnapshot(scratch.work), workTree);
    EXPECT_EQ(testing_support::TreeSnapshot(scratch.elsewhere), (Tree{{"keep", "file:"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedOutputOnExtractScriptRoads,
    ::testing::Combine(
        ::testing::Values(
            RoadNameCase{.what = "a bare name", .typed = "myname", .named = "{w}myname/"},
            RoadNameCase{.what = "a relative path", .typed = "rel/out", .named = "{w}rel/out/"}),
        ::testing::Values(Road::Launch, Road::SavedScript, Road::Schedule, Road::OpenArchiveJob)),
    RoadRowName);

// An Output longer than any system call takes is refused on the Console with OK's words, and the
// Console holds no script.
TEST(TypedOutputOnExtractScriptRoads, AnOutputTooLongForAnySystemCallIsRefused) {
    RoadScratch scratch;
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(scratch.user, app_test::kOrdinaryUser));
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2main", scratch.work + "a.7z"},
         .folder = scratch.work,
         .steps = "waitfor Formkivch; set EditOutExtract=" + std::string(20000, 'n') +
                  "; click LabelTitleExtract3; waitfor FormDlg/bok; click bok; dump " +
                  scratch.dump + "; close",
         .limitSeconds = 120,
         .asUser = app_test::kOrdinaryUser});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Warning: Path exceeding maximum allowed size"),
              std::string::npos)
        << ended.errors;
    const std::string dump = testing_support::ReadWholeFile(scratch.dump);
    EXPECT_EQ(DumpedText(dump, "mConsoleCreateExt"), "");
    EXPECT_EQ(DumpedText(dump, "EditOutExtract"), "");
}

} // namespace typed_archive_name_program_tests
