// The zpaq boxes of the extract page, as conf.txt keeps them ("[ZPAQ advanced extraction
// options]": every revision, absolute paths, overwrite existing files), on the started program:
// each one changes zpaq's command line and what lands on disk, on the extract page's road (a
// "-ext2here" start, the browser's Extract here) and on the one-shot command line, which writes
// below the folder it is given whatever the absolute-paths box says.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace zpaq_extract_options_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

using testing_support::ReadWholeFile;

// The words of zpaq's extraction run ("x ARCHIVE ... -to FOLDER"), the last one logged.
std::string ExtractionCall(const std::string& calls) {
    std::string found;
    for (const std::string& line : app_test::Split(ReadWholeFile(calls), '\n'))
        if (line.rfind("x ", 0) == 0 && line.find(" -test") == std::string::npos) found = line;
    return found;
}

struct Case {
    const char* what;
    const char* options; // the three values: every revision, absolute paths, overwrite
    std::string archive; // in A/: t.zpaq (relative names, two revisions) or abs.zpaq
    const char* road;    // "page" (-ext2here), "browser" (Extract here), "switch" (-ext2here_)
    Tree before;         // made in the folder before the run
    Tree after;          // TreeSnapshot of the folder afterwards, the archives aside
    std::vector<std::string> words; // in zpaq's extraction command
    std::string toEnd;              // how its "-to" folder ends: "/t/" (a folder of its own) or "/"
};

} // namespace

TEST(ZpaqExtractOptions, EachBoxChangesTheCommandAndTheResultOnEveryRoad) {
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "A");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // zpaq logs each run and goes on as the real zpaq.
    const std::string program = app_test::CopyProgramFolder(user.root());
    const std::string calls = user.root().path() + "zpaq-calls.txt";
    fs::create_directories(program + "res/bin/zpaq");
    testing_support::WriteFakeProgram(program + "res/bin/zpaq/zpaq",
                                      "echo \"$*\" >> '" + calls + "'\nexec zpaq \"$@\"\n");

    auto tool = [](const std::vector<std::string>& arguments, const std::string& folder) {
        const platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    };
    auto write = [&dir](const std::string& name, const std::string& content) {
        fs::create_directories(fs::path(dir + name).parent_path());
        std::ofstream(dir + name, std::ios::binary) << content;
    };
    // t.zpaq: "src/a.txt" ("one", then "two") and "src/sub/b.txt" in two revisions; abs.zpaq:
    // the absolute paths of asrc/x.txt and asrc/sub/y.txt. Neither source stays.
    write("src/a.txt", "one");
    write("src/sub/b.txt", "beta");
    fs::last_write_time(dir + "src/a.txt",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    tool({"zpaq", "a", "A/t.zpaq", "src"}, dir);
    write("src/a.txt", "two");
    tool({"zpaq", "a", "A/t.zpaq", "src"}, dir);
    write("asrc/x.txt", "ex");
    write("asrc/sub/y.txt", "why");
    tool({"zpaq", "a", "A/abs.zpaq", dir + "asrc"}, dir);
    fs::remove_all(dir + "src");
    fs::remove_all(dir + "asrc");
    // The overwrite box names zstd (and brotli) too.
    write("notes.txt", "zed");
    tool({"zstd", "-q", "notes.txt", "-o", "A/notes.txt.zst"}, dir);
    fs::remove(dir + "notes.txt");

    app_test::FirstRun(user);
    const std::string conf = ReadWholeFile(user.ConfFile());

    const Tree revisions = {{"A/0001", "folder"},
                            {"A/0001/src", "folder"},
                            {"A/0001/src/a.txt", "file:one"},
                            {"A/0001/src/sub", "folder"},
                            {"A/0001/src/sub/b.txt", "file:beta"},
                            {"A/0002", "folder"},
                            {"A/0002/src", "folder"},
                            {"A/0002/src/a.txt", "file:two"}};
    const Tree overwritten = {{"A/src", "folder"},
                              {"A/src/a.txt", "file:two"},
                              {"A/src/sub", "folder"},
                              {"A/src/sub/b.txt", "file:beta"}};
    const Tree restored = {{"asrc", "folder"},
                           {"asrc/x.txt", "file:ex"},
                           {"asrc/sub", "folder"},
                           {"asrc/sub/y.txt", "file:why"}};
    const Tree belowOutput = {{"A/asrc", "folder"},
                              {"A/asrc/x.txt", "file:ex"},
                              {"A/asrc/sub", "folder"},
                              {"A/asrc/sub/y.txt", "file:why"}};
    const std::vector<Case> cases = {
        {"every revision", "1 0 0", "t.zpaq", "page", {}, revisions, {"-all"}, "/t/"},
        {"every revision", "1 0 0", "t.zpaq", "browser", {}, revisions, {"-all"}, "/t/"},
        {"every revision", "1 0 0", "t.zpaq", "switch", {}, revisions, {"-all"}, "/t/"},
        {"overwrite",
         "0 0 1",
         "t.zpaq",
         "page",
         {{"A/src/a.txt", "mine"}},
         overwritten,
         {"-f"},
         "/t/"},
        {"overwrite",
         "0 0 1",
         "t.zpaq",
         "switch",
         {{"A/src/a.txt", "mine"}},
         overwritten,
         {"-f"},
         "/t/"},
        {"absolute paths", "0 1 0", "abs.zpaq", "page", {}, restored, {}, "/"},
        {"absolute paths", "0 1 0", "abs.zpaq", "browser", {}, restored, {}, "/"},
        {"absolute paths, overwriting",
         "0 1 1",
         "abs.zpaq",
         "page",
         {{"asrc/x.txt", "mine"}},
         restored,
         {"-f"},
         "/"},
        // The one-shot switch keeps every entry below its output folder.
        {"absolute paths, overwriting",
         "0 1 1",
         "abs.zpaq",
         "switch",
         {{"A/asrc/x.txt", "mine"}},
         belowOutput,
         {"-f"},
         "/abs/"},
        {"overwrite",
         "0 0 1",
         "notes.txt.zst",
         "page",
         {{"A/notes.txt", "mine"}},
         {{"A/notes.txt", "file:zed"}},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.road);
        for (const auto& item : fs::directory_iterator(dir + "A"))
            if (item.path().extension() != ".zpaq" && item.path().extension() != ".zst")
                fs::remove_all(item.path());
        fs::remove_all(dir + "asrc");
        fs::remove(calls);
        for (const auto& [name, content] : c.before)
            write(name, content);
        const std::vector<std::string> values = app_test::Split(c.options, ' ');
        std::string adjusted = conf;
        for (size_t i = 0; i < 3; ++i)
            adjusted = app_test::WithConfValue(adjusted, "[ZPAQ advanced extraction options]",
                                               values[i], i + 1);
        // The Naming skips existing files: only the box overwrites.
        adjusted =
            app_test::WithConfValue(adjusted, "[overwrite / skip policy using 7z binary]", "0");
        std::ofstream(user.ConfFile(), std::ios::binary) << adjusted;

        const std::string archive = dir + "A/" + c.archive;
        const std::string road = c.road;
        // Before anything is written at the absolute paths the user says yes to them.
        const bool asked = values[1] == "1" && road != "switch";
        const std::string yes = asked ? "waitfor FormDlg/byes; click byes" : "";
        app_test::ProgramRun run{.folder = dir, .program = program + "tessaro"};
        if (road == "page") {
            run.arguments = {"-ext2here", archive};
            run.steps = yes;
        } else if (road == "switch") {
            run.arguments = {"-ext2here_", archive};
        } else {
            // Extract here of the whole archive open in the browser.
            run.arguments = {"-ext2open", archive};
            run.steps = "waitfor ListViewBrowser[0]; click shiftctrlaltE; " +
                        (asked ? yes + "; " : "") + "waitfor file " + dir +
                        c.after.rbegin()->first + "; close";
        }
        const app_test::ProgramEnd ended = app_test::RunToEnd(run);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(app_test::Occurrences(ended.errors, "dialog:"), asked ? 1u : 0u) << ended.errors;
        EXPECT_EQ(app_test::Occurrences(ended.errors, "Restore to absolute paths"), asked ? 1u : 0u)
            << ended.errors;
        Tree after = testing_support::TreeSnapshot(dir);
        after.erase("A");
        after.erase("A/t.zpaq");
        after.erase("A/abs.zpaq");
        after.erase("A/notes.txt.zst");
        EXPECT_EQ(after, c.after);
        if (c.toEnd.empty()) continue; // no zpaq archive

        const std::string call = ExtractionCall(calls);
        ASSERT_FALSE(call.empty()) << ReadWholeFile(calls);
        for (const char* option : {"-all", "-f"}) {
            const bool asked = std::find(c.words.begin(), c.words.end(), option) != c.words.end();
            EXPECT_EQ(call.find(std::string(" ") + option + " ") != std::string::npos, asked)
                << option << ": " << call;
        }
        // Every road writes below the staging folder, never straight to the archive's paths.
        const size_t to = call.find(" -to ");
        ASSERT_NE(to, std::string::npos) << call;
        const std::string target = call.substr(to + 5);
        // The stage by its name, or through the handle the run holds it by.
        std::string rest;
        std::smatch held;
        if (std::regex_match(target, held, std::regex("/proc/[0-9]+/fd/[0-9]+/\\./(.*)")))
            rest = held[1].str();
        else if (const std::string named = dir + "A/.qetmp"; target.rfind(named, 0) == 0)
            rest = target.substr(std::min(target.size(), target.find('/', named.size()) + 1));
        else
            ADD_FAILURE() << "not in the stage: " << call;
        const std::string inStage = "/" + rest;
        EXPECT_TRUE(inStage.size() >= c.toEnd.size() &&
                    inStage.compare(inStage.size() - c.toEnd.size(), c.toEnd.size(), c.toEnd) ==
                        0 &&
                    (c.toEnd != "/" || inStage == "/"))
            << call;
    }
}

} // namespace zpaq_extract_options_program_tests
