// The lines a script runs for one archive of the extract page, run here line by line as the
// Launch task runs them: each format lands as OK's run lands it, or the archive is named with
// why no script can.
#include "extract/ScriptedExtraction.h"

#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "support/ExtractTools.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "util/FileNameRules.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace scripted_extraction_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::Tool;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

constexpr int kSkip = 0;
constexpr int kRenameNew = 1;
constexpr int kOverwrite = 3;

class ScriptedExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        dir = root.path();
        testing_support::WriteScratchTree(
            dir + "src", {{"T/a.txt", "alpha"}, {"T/sub/b.txt", "beta"}, {"top.txt", "top"}});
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

    extract::ScriptedExtractionHooks Hooks() {
        extract::ScriptedExtractionHooks hooks;
        hooks.wipeCommand = [](const std::string& tar, int mode) {
            EXPECT_EQ(mode, 0);
            return QuoteForCommandLine(std::string(TESSARO_BUILD_DIR) + "/kiv") + " WIPE QUICK " +
                   QuoteForCommandLine(tar);
        };
        return hooks;
    }

    extract::ScriptedArchive Script(const extract::ExtractInputs& in) {
        extract::ScriptedLayout layout;
        layout.tarDeletionMode = 0;
        extract::ScriptedArchive out;
        EXPECT_EQ(extract::ScriptArchive(in, "all", layout, Hooks(), out), 0) << said;
        return out;
    }

    // Runs each line as the Launch task does, without a shell; the first failing exit code.
    int RunLines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            const platform::ProcessOutcome run =
                platform::RunAndCapture(platform::SplitCommandWords(line, false), {}, dir);
            if (run.exitCode != 0) {
                ADD_FAILURE() << line << "\n" << run.output;
                return run.exitCode;
            }
        }
        return 0;
    }

    testing_support::TempFolder root;
    std::string dir;
    std::string said;
};

const Tree kWhole = {{"T", "folder"},
                     {"T/a.txt", "file:alpha"},
                     {"T/sub", "folder"},
                     {"T/sub/b.txt", "file:beta"},
                     {"top.txt", "file:top"}};
const Tree kFlat = {{"a.txt", "file:alpha"}, {"b.txt", "file:beta"}, {"top.txt", "file:top"}};

} // namespace

TEST(ScriptedExtractionNames, TheInnerTarAndTheFolderTheFirstToolWrites) {
    EXPECT_EQ(extract::InnerTarName("/d/x.tar.gz"), "x.tar");
    EXPECT_EQ(extract::InnerTarName("/d/x.TAR.zst"), "x.TAR");
    EXPECT_EQ(extract::InnerTarName("/d/x.tgz"), "x.tar");
    EXPECT_EQ(extract::InnerTarName("/d/x.gz"), "");
    EXPECT_EQ(extract::InnerTarName("/d/x.tar"), "");
    EXPECT_EQ(extract::InnerTarName("/d/.tar.gz"), "");
    // 7z names its output folder, a single-stream tool the file it writes.
    EXPECT_EQ(extract::FirstStageFolder("UN7Z", "/o/x", "/d/x.tar.gz"), "/o/x/");
    EXPECT_EQ(extract::FirstStageFolder("UNZSTD", "/o/x.tar", "/d/x.tar.zst"), "/o/");
    EXPECT_EQ(extract::FirstStageFolder("UNBROTLI", "/o/x.tar", "/d/x.tar.br"), "/o/");
    EXPECT_EQ(extract::FirstStageFolder("UNPAQ", "/o/x", "/d/y.paq8"), "/o/x/");
}

// Every compressed TAR, with and without paths, into an output folder not made yet: the TAR is
// unpacked where the first tool put it and wiped afterwards, as OK leaves no TAR behind.
TEST_F(ScriptedExtraction, CompressedTarsLandAsOkAndLeaveNoTar) {
    Tool({"tar", "cf", dir + "Tree.tar", "T", "top.txt"}, dir + "src");
    Tool({"gzip", "-k", "Tree.tar"}, dir);
    Tool({"zstd", "-q", "Tree.tar", "-o", "Tree.tar.zst"}, dir);
    Tool({"brotli", "Tree.tar", "-o", "Tree.tar.br"}, dir);
    Tool({"lzip", "-k", "Tree.tar"}, dir);
    fs::remove(dir + "Tree.tar");
    for (const char* archive : {"Tree.tar.gz", "Tree.tar.zst", "Tree.tar.br", "Tree.tar.lz"}) {
        for (int function : {0, 1}) {
            SCOPED_TRACE(std::string(archive) + (function == 0 ? " extract" : " without paths"));
            fs::remove_all(dir + "out");
            const extract::ScriptedArchive script = Script(Page(archive, function, kRenameNew));
            ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
            EXPECT_EQ(RunLines(script.lines), 0);
            EXPECT_EQ(TreeSnapshot(dir + "out"), function == 0 ? kWhole : kFlat);
        }
    }
}

// A zpaq archive made with absolute paths, as the program makes them: the path it was made from
// is renamed to the output folder, so the tree is OK's. zpaq skips a file whose name is taken,
// or replaces it under "Overwrite existing files"; renaming and dropping paths it cannot do.
TEST_F(ScriptedExtraction, ZpaqLandsInTheOutputFolderWithTheNaming) {
    Tool({"zpaq", "a", dir + "T.zpaq", dir + "src/T", dir + "src/top.txt"}, dir);
    for (int naming : {kSkip, kOverwrite}) {
        SCOPED_TRACE(naming);
        fs::remove_all(dir + "out");
        testing_support::WriteScratchFile(dir + "out/T/a.txt", "mine");
        const extract::ScriptedArchive script = Script(Page("T.zpaq", 0, naming));
        ASSERT_TRUE(script.whyNot.empty()) << script.whyNot;
        ASSERT_EQ(script.lines.size(), 1u);
        EXPECT_NE(script.lines[0].find(dir + "src\""), std::string::npos) << script.lines[0];
        EXPECT_EQ(RunLines(script.lines), 0);
        Tree expected = kWhole;
        if (naming == kSkip) expected["T/a.txt"] = "file:mine";
        EXPECT_EQ(TreeSnapshot(dir + "out"), expected);
    }
    EXPECT_NE(Script(Page("T.zpaq", 0, kRenameNew)).whyNot.find("neither renames nor asks"),
              std::string::npos);
    EXPECT_NE(Script(Page("T.zpaq", 1, kSkip)).whyNot.find("cannot extract without"),
              std::string::npos);
}

// The Kiv engine names a taken item itself, so it extracts by no script; its list and its test
// do. A cabinet's list and test read it (cabextract), its extraction goes through 7-Zip, which
// follows the Naming; nothing of a list or a test writes anything.
TEST_F(ScriptedExtraction, KivAndCabinetLinesDoWhatOkDoes) {
    Tool({std::string(TESSARO_BUILD_DIR) + "/kiv", "KIV", dir + "T", "0", "KCOMPRESS2", "CRC32",
          "SHA256", "RIPEMD160", "BATCH", "FROMCL", dir + "src/T", dir + "src/top.txt"},
         dir);
    Tool({"gcab", "-c", dir + "T.cab", "T/a.txt", "T/sub/b.txt", "top.txt"}, dir + "src");
    EXPECT_NE(Script(Page("T.kiv", 0, kOverwrite)).whyNot.find("Kiv engine"), std::string::npos);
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
            EXPECT_EQ(RunLines(script.lines), 0);
            EXPECT_EQ(TreeSnapshot(dir + "out"), mine);
        }
    }
    const extract::ScriptedArchive cab = Script(Page("T.cab", 1, kSkip));
    ASSERT_EQ(cab.lines.size(), 1u);
    EXPECT_EQ(RunLines(cab.lines), 0);
    Tree flat = kFlat;
    flat["T"] = "folder";
    flat["T/a.txt"] = "file:mine";
    EXPECT_EQ(TreeSnapshot(dir + "out"), flat);
}

} // namespace scripted_extraction_tests
