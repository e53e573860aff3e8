// The lines a script runs for one archive of the extract page, run here the two ways they run
// without OK: by the Launch task's own line runner and as a saved script with sh. Each format
// lands as OK's run lands it, or the archive is named with why no script can.
#include "extract/ScriptedExtraction.h"

#include "extract/ScriptDelivery.h"
#include "platform/CommandWords.h"
#include "support/ConsoleRoads.h"
#include "support/ExtractTools.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "util/FileNameRules.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace scripted_extraction_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ConsoleRoad;
using testing_support::Tool;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

constexpr int kSkip = 0;
constexpr int kRenameNew = 1;
constexpr int kRenameOld = 2;
constexpr int kOverwrite = 3;
constexpr int kAsk = 4;

const ConsoleRoad kRoads[] = {ConsoleRoad::Launch, ConsoleRoad::SavedScript};

class ScriptedExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        dir = root.path();
        testing_support::WriteScratchTree(
            dir + "src", {{"T/a.txt", "alpha"}, {"T/sub/b.txt", "beta"}, {"top.txt", "top"}});
        // A stage made in the system's temporary folder would be seen there; a list's or a
        // test's goes to the private folder below the cache folder.
        fs::create_directories(dir + "tmp");
        ::setenv("TMPDIR", (dir + "tmp").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir + "cache").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_CACHE_HOME");
    }

    extract::ExtractInputs Page(const std::string& archive, int function, int naming) {
        extract::ExtractInputs in = testing_support::BuiltToolInputs();
        in.archive = dir + archive;
        in.backendKey = "FILEBROWSER";
        in.outputFolder = dir + "out/";
        in.extractAction = function;
        in.overwritePolicy = naming;
        in.hooks.showError = [this](const std::string& text) { said += text; };
        in.hooks.showWarning = [this](const std::string& text) { said += text; };
        return in;
    }

    extract::ScriptedArchive Script(const extract::ExtractInputs& in,
                                    const extract::ScriptedLayout& layout = {}) {
        extract::ScriptedArchive out;
        EXPECT_EQ(extract::ScriptArchive(in, "all", layout, {}, out), 0) << said;
        return out;
    }

    // The lines run by road in the test's folder; the exit code.
    int Run(const std::vector<std::string>& lines, ConsoleRoad road) {
        const testing_support::ConsoleRun run =
            testing_support::RunConsoleText(testing_support::ConsoleTextOf(lines), road, dir);
        last = run.said;
        return run.exitCode;
    }

    // The lines on every road, each run over the user's out/T/a.txt ("mine"): each ends with 0
    // and leaves expected in the output folder.
    void ExpectEveryRoadOverMine(const std::vector<std::string>& lines, const Tree& expected,
                                 const std::string& what) {
        for (ConsoleRoad road : kRoads) {
            SCOPED_TRACE(what + " " + NameOf(road));
            fs::remove_all(dir + "out");
            testing_support::WriteScratchFile(dir + "out/T/a.txt", "mine");
            EXPECT_EQ(Run(lines, road), 0) << last;
            EXPECT_EQ(TreeSnapshot(dir + "out"), expected) << last;
        }
    }

    // What a run left of its stage folders: a hidden item in the output folder, anything in the
    // temporary folder or the scripts' stage folder.
    std::vector<std::string> StagesLeft() {
        std::vector<std::string> left;
        for (const std::string& folder :
             {dir + "out", dir + "tmp", dir + "cache/tessaro/scripts"}) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored))
                left.push_back(entry.path().string());
        }
        // The program's own private temporary folder (its markers) is none.
        const std::string own = dir + "tmp/tessaro-" + std::to_string(::geteuid());
        std::erase_if(left, [this, &own](const std::string& path) {
            const std::string name = path.substr(path.rfind('/') + 1);
            return (name[0] != '.' && path.rfind(dir + "out/", 0) == 0) || path == own;
        });
        return left;
    }

    testing_support::TempFolder root;
    std::string dir;
    std::string said;
    std::string last;
};

const Tree kWhole = {{"T", "folder"},
                     {"T/a.txt", "file:alpha"},
                     {"T/sub", "folder"},
                     {"T/sub/b.txt", "file:beta"},
                     {"top.txt", "file:top"}};
const Tree kFlat = {{"a.txt", "file:alpha"}, {"b.txt", "file:beta"}, {"top.txt", "file:top"}};

// Tree.tar (T/, top.txt and an entry named Tree.tar itself) compressed by every tool that
// makes a compressed TAR; the archives' names.
std::vector<std::string> MakeCompressedTars(const std::string& dir) {
    testing_support::WriteScratchFile(dir + "src/Tree.tar", "the entry");
    Tool({"tar", "cf", dir + "Tree.tar", "T", "top.txt", "Tree.tar"}, dir + "src");
    fs::remove(dir + "src/Tree.tar");
    Tool({"gzip", "-k", "Tree.tar"}, dir);
    Tool({"bzip2", "-k", "Tree.tar"}, dir);
    Tool({"xz", "-k", "Tree.tar"}, dir);
    Tool({"zstd", "-q", "Tree.tar", "-o", "Tree.tar.zst"}, dir);
    Tool({"brotli", "Tree.tar", "-o", "Tree.tar.br"}, dir);
    Tool({"lzip", "-k", "Tree.tar"}, dir);
    fs::copy_file(dir + "Tree.tar.gz", dir + "Tree.tgz");
    fs::remove(dir + "Tree.tar");
    return {"Tree.tar.gz",  "Tree.tgz",    "Tree.tar.bz2", "Tree.tar.xz",
            "Tree.tar.zst", "Tree.tar.br", "Tree.tar.lz"};
}

} // namespace

// A delivery's words read back as written, names of any bytes included; words a script of the
// program never writes are refused with why.
TEST(ScriptDeliveryWords, ReadBackAsWritten) {
    extract::ScriptDelivery delivery;
    delivery.archive = "/a/it's \"x\" $(y) | > .7z";
    delivery.output = "/o/=a b/";
    delivery.options.policy = extract::OverwritePolicy::RenameExisting;
    delivery.options.newFolderPerArchive = true;
    delivery.options.withoutPaths = true;
    delivery.options.tools.BinFolder = "/b/";
    delivery.options.tools.UseSystem7z = 2;
    delivery.namesNewFolder = true;
    delivery.built.Cmd = "\"/b/7z\" x \"-o$target\" \"/a/it's \"\"x\"\" $(y) | > .7z\" \">\"";
    delivery.built.ToolLabel = "un7z";
    delivery.built.backendKey = "UN7Z";
    delivery.built.OutDir = "$target/";
    delivery.built.Asked = {true, false, {">", "a=b"}};
    delivery.built.ReplacesExisting = true;
    extract::ScriptDelivery read;
    std::string why;
    ASSERT_TRUE(extract::ParseDeliveryArguments(extract::DeliveryArguments(delivery), read, why))
        << why;
    EXPECT_EQ(read.archive, delivery.archive);
    EXPECT_EQ(read.output, delivery.output);
    EXPECT_EQ(read.options.policy, delivery.options.policy);
    EXPECT_TRUE(read.options.newFolderPerArchive && read.options.withoutPaths &&
                read.namesNewFolder && read.built.ReplacesExisting && read.built.Asked.known);
    EXPECT_FALSE(read.options.removeRedundantFolder || read.built.StagesInnerTar);
    EXPECT_EQ(read.options.tools.BinFolder, "/b/");
    EXPECT_EQ(read.options.tools.UseSystem7z, 2);
    EXPECT_EQ(read.built.Asked.paths, delivery.built.Asked.paths);
    EXPECT_EQ(read.built.OutDir, "$target/");
    EXPECT_EQ(platform::SplitCommandWords(read.built.Cmd, false),
              platform::SplitCommandWords(delivery.built.Cmd, false));
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"archive=/a", "output=/o/", "naming=0"},
                                               {"archive=/a", "output=/o/", "--", "7z"},
                                               {"archive=/a", "naming=4", "--", "7z"},
                                               {"shell=/bin/sh", "--", "7z"}})
        EXPECT_FALSE(extract::ParseDeliveryArguments(words, read, why)) << words.front();
}

TEST(ScriptedExtractionNames, TheInnerTar) {
    EXPECT_EQ(extract::InnerTarName("/d/x.tar.gz"), "x.tar");
    EXPECT_EQ(extract::InnerTarName("/d/x.TAR.zst"), "x.TAR");
    EXPECT_EQ(extract::InnerTarName("/d/x.tgz"), "x.tar");
    EXPECT_EQ(extract::InnerTarName("/d/x.gz"), "");
    EXPECT_EQ(extract::InnerTarName("/d/x.tar"), "");
    EXPECT_EQ(extract::InnerTarName("/d/.tar.gz"), "");
}

// Every compressed TAR, with and without paths, by both roads: the TAR lies in a stage folder
// of the run's own, so the user's file that bears the TAR's name is the user's (kept under
// "Skip existing files", replaced by the archive's entry of that name under "Overwrite
// existing files"), the entry of that name is delivered, and no stage is left behind.
TEST_F(ScriptedExtraction, CompressedTarsTakeTheirTarFromAStageOfTheirOwn) {
    for (const std::string& archive : MakeCompressedTars(dir)) {
        for (int function : {0, 1}) {
            for (int naming : {kSkip, kOverwrite}) {
                const extract::ScriptedArchive script = Script(Page(archive, function, naming));
                ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
                for (ConsoleRoad road : kRoads) {
                    SCOPED_TRACE(archive + " " + std::to_string(function) + " " +
                                 std::to_string(naming) + " " + NameOf(road));
                    fs::remove_all(dir + "out");
                    testing_support::WriteScratchFile(dir + "out/Tree.tar", "mine");
                    EXPECT_EQ(Run(script.lines, road), 0) << last;
                    Tree expected = function == 0 ? kWhole : kFlat;
                    expected["Tree.tar"] = naming == kSkip ? "file:mine" : "file:the entry";
                    EXPECT_EQ(TreeSnapshot(dir + "out"), expected) << last;
                    EXPECT_TRUE(StagesLeft().empty());
                }
            }
        }
    }
}

// A cut compressed TAR fails every road with the tool's failure, whatever tool reads it first,
// with the code OK gives, and its stage goes all the same: in the output folder for an
// extraction, in the private folder of the scripts' stages for its list and its test (never the
// temporary folder, often a RAM folder).
TEST_F(ScriptedExtraction, ACutCompressedTarFailsTheScriptAndLeavesNoStage) {
    for (const std::string& archive : MakeCompressedTars(dir)) {
        const std::string whole = testing_support::ReadWholeFile(dir + archive);
        std::ofstream(dir + "cut-" + archive, std::ios::binary)
            << whole.substr(0, whole.size() / 2);
        for (int function : {0, 2, 4}) {
            // brotli keeps no list; a .tgz lists as the gzip stream it is, read whole.
            if (function == 2 && (archive == "Tree.tar.br" || archive == "Tree.tgz")) continue;
            const extract::ScriptedArchive script =
                Script(Page("cut-" + archive, function, kOverwrite));
            ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
            for (ConsoleRoad road : kRoads) {
                SCOPED_TRACE(archive + " " + std::to_string(function) + " " + NameOf(road));
                fs::remove_all(dir + "out");
                fs::create_directories(dir + "out");
                const int code = Run(script.lines, road);
                EXPECT_NE(code, 0) << last;
                // The test of OK's pipe ends with 2, where zstd alone says 1.
                if (function == 4 && archive == "Tree.tar.zst") {
                    EXPECT_EQ(code, 2) << last;
                }
                EXPECT_TRUE(StagesLeft().empty());
                // A list's or a test's TAR was staged below the cache folder, in a folder of
                // the user's alone.
                if (function != 0) {
                    struct stat info {};
                    ASSERT_EQ(::lstat((dir + "cache/tessaro/scripts").c_str(), &info), 0);
                    EXPECT_TRUE(S_ISDIR(info.st_mode));
                    EXPECT_EQ(info.st_mode & 0777, 0700u);
                }
            }
        }
    }
}

// "Extract in new folder": the folder OK's run makes (named after the archive, " - 1" when the
// user has one of that name), named when the script runs; with "Smart new folder" the lone item
// of that folder goes up unless its name is taken, also when it bears the folder's own name. A
// script run again, or after the user took the name, makes the next free one, as OK does.
TEST_F(ScriptedExtraction, TheNewFolderIsOksAndItsLoneItemGoesUpAsOksDoes) {
    testing_support::WriteScratchTree(dir + "lone", {{"Lone/x.txt", "x"}, {"doc.txt", "doc"}});
    Tool({"7zz", "a", "-bd", dir + "T.7z", "T", "top.txt"}, dir + "src");
    Tool({"7zz", "a", "-bd", dir + "Lone.7z", "Lone"}, dir + "lone");
    Tool({"7zz", "a", "-bd", dir + "Solo.7z", "doc.txt"}, dir + "lone");
    struct Case {
        const char* archive;
        bool smart;
        Tree expected; // besides the user's own T/mine.txt and doc.txt
    };
    const std::vector<Case> cases = {
        {"T.7z",
         false,
         {{"T - 1", "folder"},
          {"T - 1/T", "folder"},
          {"T - 1/T/a.txt", "file:alpha"},
          {"T - 1/T/sub", "folder"},
          {"T - 1/T/sub/b.txt", "file:beta"},
          {"T - 1/top.txt", "file:top"}}},
        {"Lone.7z",
         false,
         {{"Lone", "folder"}, {"Lone/Lone", "folder"}, {"Lone/Lone/x.txt", "file:x"}}},
        {"Lone.7z", true, {{"Lone", "folder"}, {"Lone/x.txt", "file:x"}}},
        // The lone item's name is the user's: it stays in the new folder.
        {"Solo.7z", true, {{"Solo", "folder"}, {"Solo/doc.txt", "file:doc"}}},
    };
    for (const Case& c : cases) {
        extract::ExtractInputs in = Page(c.archive, 0, kSkip);
        in.newFolderPerArchive = true;
        fs::remove_all(dir + "out");
        testing_support::WriteScratchTree(dir + "out",
                                          {{"T/mine.txt", "mine"}, {"doc.txt", "mine"}});
        const Tree mine = TreeSnapshot(dir + "out");
        extract::ScriptedLayout layout;
        layout.removeLoneTopFolder = c.smart;
        const extract::ScriptedArchive script = Script(in, layout);
        ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
        for (ConsoleRoad road : kRoads) {
            SCOPED_TRACE(std::string(c.archive) + (c.smart ? " smart " : " ") + NameOf(road));
            fs::remove_all(dir + "out");
            testing_support::WriteScratchTree(dir + "out",
                                              {{"T/mine.txt", "mine"}, {"doc.txt", "mine"}});
            EXPECT_EQ(Run(script.lines, road), 0) << last;
            Tree expected = mine;
            expected.insert(c.expected.begin(), c.expected.end());
            EXPECT_EQ(TreeSnapshot(dir + "out"), expected) << last;
        }
    }
    // Built while "Lone" was free; the user made it before the run, and the script runs twice.
    extract::ScriptedArchive script = Script([&] {
        extract::ExtractInputs in = Page("Lone.7z", 0, kOverwrite);
        in.newFolderPerArchive = true;
        return in;
    }());
    for (ConsoleRoad road : kRoads) {
        SCOPED_TRACE(NameOf(road));
        fs::remove_all(dir + "out");
        testing_support::WriteScratchFile(dir + "out/Lone/mine.txt", "mine");
        EXPECT_EQ(Run(script.lines, road), 0) << last;
        EXPECT_EQ(Run(script.lines, road), 0) << last;
        EXPECT_EQ(TreeSnapshot(dir + "out"), (Tree{{"Lone", "folder"},
                                                   {"Lone/mine.txt", "file:mine"},
                                                   {"Lone - 1", "folder"},
                                                   {"Lone - 1/Lone", "folder"},
                                                   {"Lone - 1/Lone/x.txt", "file:x"},
                                                   {"Lone - 2", "folder"},
                                                   {"Lone - 2/Lone", "folder"},
                                                   {"Lone - 2/Lone/x.txt", "file:x"}}));
    }
}

// A plain zstd, brotli or lzip file meets the user's file of its name with the page's Naming, as
// OK's mover meets it: kept, replaced, or either renamed.
TEST_F(ScriptedExtraction, PlainStreamsFollowSkipAndOverwrite) {
    testing_support::WriteScratchFile(dir + "data", "archived");
    Tool({"zstd", "-q", "data", "-o", "data.zst"}, dir);
    Tool({"brotli", "data", "-o", "data.br"}, dir);
    Tool({"lzip", "-k", "data"}, dir);
    const std::map<int, Tree> taken = {
        {kSkip, {{"data", "file:mine"}}},
        {kOverwrite, {{"data", "file:archived"}}},
        {kRenameNew, {{"data", "file:mine"}, {"data_1", "file:archived"}}},
        {kRenameOld, {{"data", "file:archived"}, {"data_1", "file:mine"}}},
    };
    for (const char* archive : {"data.zst", "data.br", "data.lz"}) {
        for (const auto& [naming, expected] : taken) {
            const extract::ScriptedArchive script = Script(Page(archive, 0, naming));
            ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
            for (ConsoleRoad road : kRoads) {
                SCOPED_TRACE(std::string(archive) + " " + std::to_string(naming) + " " +
                             NameOf(road));
                fs::remove_all(dir + "out");
                testing_support::WriteScratchFile(dir + "out/data", "mine");
                EXPECT_EQ(Run(script.lines, road), 0) << last;
                EXPECT_EQ(TreeSnapshot(dir + "out"), expected) << last;
            }
        }
    }
}

// A zpaq archive made with absolute paths, as the program makes them: the path it was made from
// is brought up as OK's run brings it up, after checking the names on its private copy, so the
// tree is OK's, and a taken name meets the page's Naming as in OK's run; without paths every
// file comes to the top. Restoring the absolute paths after OK's question it cannot do.
TEST_F(ScriptedExtraction, ZpaqLandsInTheOutputFolderWithTheNaming) {
    Tool({"zpaq", "a", dir + "T.zpaq", dir + "src/T", dir + "src/top.txt"}, dir);
    const std::map<int, Tree> taken = {
        {kSkip, {{"T/a.txt", "file:mine"}}},
        {kOverwrite, {{"T/a.txt", "file:alpha"}}},
        {kRenameNew, {{"T/a.txt", "file:mine"}, {"T/a_1.txt", "file:alpha"}}},
        {kRenameOld, {{"T/a.txt", "file:alpha"}, {"T/a_1.txt", "file:mine"}}},
    };
    for (const auto& [naming, differs] : taken) {
        const extract::ScriptedArchive script = Script(Page("T.zpaq", 0, naming));
        ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
        ASSERT_EQ(script.lines.size(), 1u);
        Tree expected = kWhole;
        for (const auto& [path, item] : differs)
            expected[path] = item;
        ExpectEveryRoadOverMine(script.lines, expected, std::to_string(naming));
    }
    const extract::ScriptedArchive flat = Script(Page("T.zpaq", 1, kSkip));
    ASSERT_TRUE(flat.whyNot.empty()) << flat.whyNot;
    for (ConsoleRoad road : kRoads) {
        SCOPED_TRACE(NameOf(road));
        fs::remove_all(dir + "out");
        EXPECT_EQ(Run(flat.lines, road), 0) << last;
        EXPECT_EQ(TreeSnapshot(dir + "out"), kFlat) << last;
    }
    // An archive put in the script's archive's place before it runs, whose names climb out of
    // the folder zpaq writes into: refused as OK refuses it, nothing written.
    const extract::ScriptedArchive later = Script(Page("T.zpaq", 0, kSkip));
    testing_support::WriteScratchFile(dir + "climb/a/b/c.txt", "x");
    testing_support::WriteScratchFile(dir + "climb/escaped.txt", "outside");
    Tool({"zpaq", "a", dir + "climb/evil.zpaq", "../../escaped.txt"}, dir + "climb/a/b");
    fs::remove(dir + "climb/escaped.txt");
    fs::copy_file(dir + "climb/evil.zpaq", dir + "T.zpaq", fs::copy_options::overwrite_existing);
    for (ConsoleRoad road : kRoads) {
        SCOPED_TRACE(NameOf(road));
        fs::remove_all(dir + "out");
        EXPECT_EQ(Run(later.lines, road), 2) << last;
        EXPECT_NE(last.find("../../escaped.txt"), std::string::npos) << last;
        EXPECT_FALSE(fs::exists(dir + "escaped.txt"));
        EXPECT_FALSE(fs::exists(dir + "climb/escaped.txt"));
        const std::vector<std::string> left = StagesLeft();
        EXPECT_TRUE(left.empty()) << left.front();
    }
    extract::ExtractInputs absolute = Page("T.zpaq", 0, kSkip);
    absolute.zpaqAbsolutePaths = true;
    EXPECT_NE(Script(absolute).whyNot.find("OK asks before it writes at the absolute paths"),
              std::string::npos);
}

// What the Kiv engine writes comes into the output folder with the page's Naming, through OK's
// mover: folders merge, a taken file is kept, replaced or renamed as OK's run does it; without
// paths every file comes to the top.
TEST_F(ScriptedExtraction, KivTakesTheNaming) {
    Tool({std::string(TESSARO_BUILD_DIR) + "/kiv", "KIV", dir + "T", "0", "KCOMPRESS2", "CRC32",
          "SHA256", "RIPEMD160", "BATCH", "FROMCL", dir + "src/T", dir + "src/top.txt"},
         dir);
    const std::map<int, Tree> taken = {
        {kSkip, {{"T/a.txt", "file:mine"}}},
        {kOverwrite, {{"T/a.txt", "file:alpha"}}},
        {kRenameNew, {{"T/a.txt", "file:mine"}, {"T/a_1.txt", "file:alpha"}}},
        {kRenameOld, {{"T/a.txt", "file:alpha"}, {"T/a_1.txt", "file:mine"}}},
    };
    for (const auto& [naming, differs] : taken) {
        const extract::ScriptedArchive script = Script(Page("T.kiv", 0, naming));
        ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
        Tree expected = kWhole;
        for (const auto& [path, item] : differs)
            expected[path] = item;
        ExpectEveryRoadOverMine(script.lines, expected, std::to_string(naming));
    }
    const extract::ScriptedArchive flat = Script(Page("T.kiv", 1, kSkip));
    ASSERT_TRUE(flat.whyNot.empty()) << flat.whyNot;
    for (ConsoleRoad road : kRoads) {
        SCOPED_TRACE(NameOf(road));
        fs::remove_all(dir + "out");
        EXPECT_EQ(Run(flat.lines, road), 0) << last;
        EXPECT_EQ(TreeSnapshot(dir + "out"), kFlat) << last;
    }
}

// What OK asks the user about a script cannot ask: "Ask before overwriting" leaves out every
// extraction, an encrypted archive every Function; a list or a test under "Ask" runs.
TEST_F(ScriptedExtraction, WhatOkAsksIsLeftOutWithTheReason) {
    Tool({"7zz", "a", "-bd", dir + "T.7z", "T", "top.txt"}, dir + "src");
    for (int function : {0, 1})
        EXPECT_EQ(Script(Page("T.7z", function, kAsk)).whyNot, extract::kScriptCannotAskText);
    for (int function : {2, 3, 4}) {
        const extract::ScriptedArchive script = Script(Page("T.7z", function, kAsk));
        EXPECT_TRUE(script.whyNot.empty()) << script.whyNot;
        EXPECT_EQ(script.lines.size(), 1u);
    }
    extract::ScriptedExtractionHooks hooks;
    hooks.encrypted = [](const std::string&) { return true; };
    for (int function : {0, 2, 4}) {
        extract::ScriptedArchive out;
        EXPECT_EQ(extract::ScriptArchive(Page("T.7z", function, kOverwrite), "all", {}, hooks, out),
                  0);
        EXPECT_EQ(out.whyNot, extract::kScriptHoldsNoPasswordText);
        EXPECT_TRUE(out.lines.empty());
    }
}

// A cabinet's list and test read it (cabextract), its extraction goes through 7-Zip, which
// follows the Naming; the Kiv engine lists and tests; nothing of a list or a test writes
// anything.
TEST_F(ScriptedExtraction, KivAndCabinetLinesDoWhatOkDoes) {
    Tool({std::string(TESSARO_BUILD_DIR) + "/kiv", "KIV", dir + "T", "0", "KCOMPRESS2", "CRC32",
          "SHA256", "RIPEMD160", "BATCH", "FROMCL", dir + "src/T", dir + "src/top.txt"},
         dir);
    Tool({"gcab", "-c", dir + "T.cab", "T/a.txt", "T/sub/b.txt", "top.txt"}, dir + "src");
    testing_support::WriteScratchFile(dir + "out/T/a.txt", "mine");
    const Tree mine = TreeSnapshot(dir + "out");
    for (const char* archive : {"T.kiv", "T.cab"}) {
        for (int function : {2, 3, 4}) {
            SCOPED_TRACE(std::string(archive) + " " + std::to_string(function));
            const extract::ScriptedArchive script = Script(Page(archive, function, kSkip));
            ASSERT_EQ(script.lines.size(), 1u);
            if (std::string(archive) == "T.cab") {
                EXPECT_NE(script.lines[0].find(function == 4 ? " -t " : " -l "), std::string::npos)
                    << script.lines[0];
            }
            for (ConsoleRoad road : kRoads) {
                EXPECT_EQ(Run(script.lines, road), 0) << last;
                EXPECT_EQ(TreeSnapshot(dir + "out"), mine);
            }
        }
    }
    const extract::ScriptedArchive cab = Script(Page("T.cab", 1, kSkip));
    ASSERT_EQ(cab.lines.size(), 1u);
    EXPECT_EQ(Run(cab.lines, ConsoleRoad::Launch), 0);
    Tree flat = kFlat;
    flat["T"] = "folder";
    flat["T/a.txt"] = "file:mine";
    EXPECT_EQ(TreeSnapshot(dir + "out"), flat);
}

} // namespace scripted_extraction_tests
