// The console's own steps (the run's stage folder, output into a file, a pipe) run alike by the
// Launch task and as a saved script, in a folder whose name a shell would read as code; the
// stage goes however the run ends, and the script check asks only about what a name brings.
#include "util/ScriptSteps.h"

#include "support/ConsoleRoads.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "tasks/TaskScripts.h"
#include "util/FileNameRules.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace script_steps_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ConsoleRoad;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

std::string Q(const std::string& text) {
    return QuoteForCommandLine(text);
}

} // namespace

TEST(ScriptSteps, StageWordsAreTheProgramsOwn) {
    script_steps::StageWord parts;
    ASSERT_TRUE(script_steps::IsStageWord("$stage", &parts));
    EXPECT_EQ(parts.before + "|" + parts.after, "|");
    ASSERT_TRUE(script_steps::IsStageWord("-o$stage", &parts));
    EXPECT_EQ(parts.before + "|" + parts.after, "-o|");
    ASSERT_TRUE(script_steps::IsStageWord("$stage/x.tar", &parts));
    EXPECT_EQ(parts.before + "|" + parts.after, "|/x.tar");
    // Paths that merely hold the text are names, never the stage.
    for (const char* name : {"/a/$stage", "/a/$stage/x", "$stagex", "-i!$stage", "x$stage"})
        EXPECT_FALSE(script_steps::IsStageWord(name)) << name;
    std::string pattern;
    ASSERT_TRUE(
        script_steps::ParseMakeStageLine(script_steps::MakeStageLine("/o/it's \"a\"/"), pattern));
    EXPECT_EQ(pattern, "/o/it's \"a\"/.tessaro-stage-XXXXXXXXXX");
    // Without a folder: the user's private folder of the scripts' stages, on a disk.
    ASSERT_TRUE(script_steps::ParseMakeStageLine(script_steps::MakeStageLine(""), pattern));
    EXPECT_EQ(pattern, std::string(script_steps::kCacheStageFolder) + "/.tessaro-stage-XXXXXXXXXX");
    EXPECT_FALSE(script_steps::ParseMakeStageLine("stage=$(mktemp -d \"/a\" \"/b\")", pattern));
}

// A file written into the stage folder and read from there, in a folder named as a shell would
// run it: the same tree and code by both roads, and no stage left, after success and after a
// failing line.
TEST(ScriptSteps, TheStageIsMadeUsedAndRemovedOnBothRoads) {
    testing_support::TempFolder root;
    const std::string dir = root.path();
    const std::string out = dir + "it's $(touch x) \"q\"/";
    for (bool fail : {false, true}) {
        const std::string text = testing_support::ConsoleTextOf(
            {"mkdir -p " + Q(out), script_steps::MakeStageLine(out),
             "printf data " + std::string(script_steps::kOutputInto) + " " +
                 script_steps::StageWordText("", "/f"),
             "cp " + script_steps::StageWordText("", "/f") + " " + Q(out + "copy"),
             fail ? "false" : "true", script_steps::RemoveStageLine()});
        for (ConsoleRoad road : {ConsoleRoad::Launch, ConsoleRoad::SavedScript}) {
            SCOPED_TRACE(std::string(NameOf(road)) + (fail ? " failing" : ""));
            fs::remove_all(out);
            const testing_support::ConsoleRun run =
                testing_support::RunConsoleText(text, road, dir);
            EXPECT_EQ(run.exitCode, fail ? 1 : 0) << run.said;
            EXPECT_EQ(TreeSnapshot(out), (Tree{{"copy", "file:data"}})) << run.said;
            EXPECT_FALSE(fs::exists(dir + "x"));
        }
    }
}

// Each archive's lines are a section: a failing line ends its own section, with its stage
// removed, and the next archive's lines still run; what follows the "every archive" comment
// runs only when none failed, and the run ends with the last failing code.
TEST(ScriptSteps, AFailingArchiveEndsItsOwnLinesOnly) {
    testing_support::TempFolder root;
    const std::string dir = root.path();
    for (bool fail : {false, true}) {
        const std::string text = testing_support::ConsoleTextOf(
            {script_steps::ArchiveSectionLine(dir + "one.7z"), "mkdir -p " + Q(dir + "out"),
             script_steps::MakeStageLine(dir + "out"),
             "touch " + script_steps::StageWordText("", "/x"), fail ? "sh -c \"exit 5\"" : "true",
             "touch " + Q(dir + "out/one"), script_steps::RemoveStageLine(),
             script_steps::ArchiveSectionLine(dir + "two.7z"), "touch " + Q(dir + "out/two"),
             script_steps::kEveryArchiveLine, "touch " + Q(dir + "out/deleted")});
        for (ConsoleRoad road : {ConsoleRoad::Launch, ConsoleRoad::SavedScript}) {
            SCOPED_TRACE(std::string(NameOf(road)) + (fail ? " failing" : ""));
            fs::remove_all(dir + "out");
            const testing_support::ConsoleRun run =
                testing_support::RunConsoleText(text, road, dir);
            EXPECT_EQ(run.exitCode, fail ? 5 : 0) << run.said;
            const Tree done = fail ? Tree{{"two", "file:"}}
                                   : Tree{{"one", "file:"}, {"two", "file:"}, {"deleted", "file:"}};
            EXPECT_EQ(TreeSnapshot(dir + "out"), done) << run.said;
        }
    }
}

// A line that names the stage where no line made one writes nowhere: the Launch task refuses
// it, the script stops at it.
TEST(ScriptSteps, AStageWordWithoutItsStageStopsTheRun) {
    testing_support::TempFolder root;
    const std::string dir = root.path();
    const std::string text =
        testing_support::ConsoleTextOf({"printf data " + std::string(script_steps::kOutputInto) +
                                            " " + script_steps::StageWordText("", "/f"),
                                        "touch " + Q(dir + "after")});
    EXPECT_EQ(testing_support::RunConsoleText(text, ConsoleRoad::Launch, dir).exitCode, -1);
    EXPECT_NE(testing_support::RunConsoleText(text, ConsoleRoad::SavedScript, dir).exitCode, 0);
    EXPECT_FALSE(fs::exists(dir + "after"));
    EXPECT_FALSE(fs::exists("/f"));
}

// A pipe fails when its first command fails, though the last one succeeds: the saved script
// runs it in bash with pipefail, the Launch task takes the first command's code.
TEST(ScriptSteps, APipeFailsWhenItsFirstCommandFails) {
    testing_support::TempFolder root;
    const std::string dir = root.path();
    const std::string text = "sh -c \"exit 3\" | cat\r\ntouch " + Q(dir + "after") + "\r\n";
    for (ConsoleRoad road : {ConsoleRoad::Launch, ConsoleRoad::SavedScript}) {
        SCOPED_TRACE(NameOf(road));
        const testing_support::ConsoleRun run = testing_support::RunConsoleText(text, road, dir);
        EXPECT_EQ(run.exitCode, 3) << run.said;
        EXPECT_FALSE(fs::exists(dir + "after"));
    }
}

// A quoted "|" or ">" is a name, on both roads, in a folder holding the user's notes.txt (the
// name after it): the line makes files of those names and touches nothing of the user's; only a
// bare one is an operator, and the script check asks about that one alone.
TEST(ScriptSteps, AQuotedOperatorIsAName) {
    testing_support::TempFolder root;
    const std::string dir = root.path();
    const std::string line =
        "touch " + Q(">") + " " + Q("notes.txt") + " " + Q("|") + " " + Q("after");
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    for (ConsoleRoad road : {ConsoleRoad::Launch, ConsoleRoad::SavedScript}) {
        SCOPED_TRACE(NameOf(road));
        for (const char* name : {">", "|", "after"})
            fs::remove(dir + name);
        testing_support::WriteScratchFile(dir + "notes.txt", "mine");
        const testing_support::ConsoleRun run =
            testing_support::RunConsoleText(testing_support::ConsoleTextOf({line}), road, dir);
        EXPECT_EQ(run.exitCode, 0) << run.said;
        EXPECT_EQ(testing_support::ReadWholeFile(dir + "notes.txt"), "mine");
        for (const char* name : {">", "|", "after"})
            EXPECT_TRUE(fs::exists(dir + name)) << name;
    }
    fs::current_path(was);
    std::vector<std::string> asked;
    ScriptCheckHooks hooks;
    hooks.askProceed = [&asked](const std::string& text) {
        asked.push_back(text);
        return true;
    };
    EXPECT_EQ(CheckScriptText(line, 0, hooks), 0);
    EXPECT_TRUE(asked.empty());
    const std::string bare = "touch " + Q("x") + " | cat";
    EXPECT_EQ(CheckScriptText(bare, 0, hooks), 0);
    EXPECT_EQ(asked, std::vector<std::string>{bare});
    EXPECT_EQ(ShellLineFromCommandLine(line), "'touch' '>' 'notes.txt' '|' 'after'");
}

// The program's own steps are asked about by no one; a bare name's "$" or "|" still is.
TEST(ScriptSteps, TheScriptCheckAsksOnlyAboutWhatANameBrings) {
    std::vector<std::string> asked;
    ScriptCheckHooks hooks;
    hooks.askProceed = [&asked](const std::string& line) {
        asked.push_back(line);
        return true;
    };
    const std::string own = testing_support::ConsoleTextOf(
        {script_steps::MakeStageLine("/o/"),
         "zstd -d " + Q("/a/x.tar.zst") + " -c > " + script_steps::StageWordText("", "/x.tar"),
         "7z x " + script_steps::StageWordText("-o", ""),
         script_steps::KeepFailureIntoLine(script_steps::StageWordText("", "/x.tar"),
                                           "zstd -d " + Q("/a/x.tar.zst") + " -c", true),
         script_steps::AfterKeptFailureLine(script_steps::StageWordText("", "/x.tar"),
                                            "7z t " + script_steps::StageWordText("", "/x.tar")),
         script_steps::RemoveStageLine()});
    EXPECT_EQ(CheckScriptText(own, 0, hooks), 0);
    EXPECT_TRUE(asked.empty());
    // A quoted name is data the script quotes for the shell; a bare one asks.
    const std::string quoted =
        "7z x " + Q("/a/$(touch x).7z") + " > " + script_steps::StageWordText("", "/x");
    EXPECT_EQ(CheckScriptText(quoted, 0, hooks), 0);
    EXPECT_TRUE(asked.empty());
    const std::string named = "7z x /a/$(touch).7z";
    EXPECT_EQ(CheckScriptText(named, 0, hooks), 0);
    EXPECT_EQ(asked, std::vector<std::string>{named});
}

} // namespace script_steps_tests
