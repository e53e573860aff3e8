// Compressed TARs extracted by the job through a pipe: the archive's tool writes the TAR to its
// output, 7z reads it and unpacks it into the staging folder, and the walk and the mover follow.
#include "extract/ExtractJob.h"
#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace streamed_tar_tests {

namespace {

namespace fs = std::filesystem;

int Tool(const std::vector<std::string>& arguments, const std::string& folder = "") {
    platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
    EXPECT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    return outcome.exitCode;
}

bool HoldsStagingOrTar(const std::string& folder) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".qetmp", 0) == 0 || it->path().extension() == ".tar") return true;
    }
    return false;
}

// The job over one archive with the TAR streamed; every command it ran is kept.
struct StreamedJob {
    std::vector<extract::ExtractResult> ran;

    extract::ExtractJobResult Run(const std::string& archive, const std::string& output,
                                  bool newFolder = false) {
        extract::ExtractInputs in;
        in.newFolderPerArchive = newFolder;
        in.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
        in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        in.consoleInterface = 2;
        in.streamInnerTar = true;
        extract::ExtractJobOptions options;
        options.newFolderPerArchive = newFolder;
        options.tools = in.tools;
        options.policy = extract::OverwritePolicy::RenameExtracted;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.run = [this](const extract::ExtractResult& built, const extract::ToolRunView&) {
            ran.push_back(built);
            return extract::RunBuiltCommand(built, {});
        };
        return extract::RunExtractJobItems({archive}, output, options, hooks);
    }
};

// A tree with folders, an empty folder, a link inside it and data that does not compress.
void MakeTree(const testing_support::TempFolder& tmp) {
    tmp.Write("src/t/a.txt", "alpha\n");
    tmp.Write("src/t/sub/deep/b.txt", std::string(5000, 'b'));
    std::string noise;
    uint32_t state = 7;
    for (int i = 0; i < 400000; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += char(state >> 24);
    }
    tmp.Write("src/t/noise.bin", noise);
    fs::create_directories(tmp / "src/t/empty");
    fs::create_symlink("sub/deep/b.txt", tmp / "src/t/link");
}

} // namespace

TEST(StreamedTar, EveryCompressedTarGivesItsTreeBackWithNoTarBetween) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    const struct {
        const char* archive;
        std::vector<std::string> compress; // writes the archive from t.tar
        const char* feeder;                // the program that feeds 7z
    } cases[] = {
        {"t.tar.zst", {"zstd", "-q", "-k", "t.tar", "-o", "t.tar.zst"}, "zstd"},
        {"t.tar.br", {"brotli", "-k", "t.tar", "-o", "t.tar.br"}, "brotli"},
        {"t.tar.xz", {"xz", "-k", "t.tar"}, "7z"},
        {"t.tar.gz", {"gzip", "-k", "t.tar"}, "7z"},
        {"t.tar.bz2", {"bzip2", "-k", "t.tar"}, "7z"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.archive);
        Tool(test.compress, tmp.path());
        const std::string out = tmp / (std::string("out-") + test.archive);
        StreamedJob job;
        const extract::ExtractJobResult result = job.Run(tmp / test.archive, out);
        EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed;
        EXPECT_EQ(testing_support::TreeSnapshot(out), testing_support::TreeSnapshot(tmp / "src"));
        EXPECT_FALSE(HoldsStagingOrTar(out));
        // One run: the archive's tool feeding 7z, which reads the TAR from its input.
        ASSERT_EQ(job.ran.size(), 1u);
        const extract::ExtractResult& run = job.ran[0];
        EXPECT_NE(run.Cmd.find(" -si -ttar"), std::string::npos) << run.Cmd;
        EXPECT_NE(run.FeederCmd.find(test.archive), std::string::npos) << run.FeederCmd;
        EXPECT_NE(run.FeederCmd.find(std::string("/") + test.feeder + "\""), std::string::npos)
            << run.FeederCmd;
        EXPECT_TRUE(run.FeederCmd.find(" -so") != std::string::npos ||
                    run.FeederCmd.find(" -c") != std::string::npos)
            << run.FeederCmd;
        fs::remove(tmp / test.archive);
    }
}

// A damaged or cut archive: the tool's failure is the job's, reported as the tool's and not as the
// TAR stage's; nothing is left of the staging folder and the archive is kept.
TEST(StreamedTar, DamagedArchiveFailsTheJob) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    Tool({"zstd", "-q", "t.tar", "-o", "whole.tar.zst"}, tmp.path());
    const std::string whole = testing_support::ReadWholeFile(tmp / "whole.tar.zst");
    ASSERT_GT(whole.size(), 300000u);
    std::string flipped = whole;
    for (size_t i = whole.size() / 2; i < whole.size() / 2 + 64; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"flipped.tar.zst", flipped},
        {"cut.tar.zst", whole.substr(0, whole.size() * 2 / 3)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string archive = tmp.Write(test.name, test.bytes);
        const std::string out = tmp / (std::string("out-") + test.name);
        StreamedJob job;
        const extract::ExtractJobResult result = job.Run(archive, out);
        ASSERT_EQ(result.archives.size(), 1u);
        const extract::ArchiveOutcome& outcome = result.archives[0];
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_EQ(outcome.untarState, 0);
        EXPECT_EQ(result.TaskFailed, 1);
        EXPECT_EQ(extract::OriginalsKeptText(result, {}),
                  "1 Error(s) detected, original files will not be deleted");
        EXPECT_TRUE(extract::SourcesToDelete(result).empty());
        EXPECT_FALSE(HoldsStagingOrTar(out));
        EXPECT_TRUE(fs::exists(archive));
        // What came in is the source's: the entry the cut ran through is named and left out.
        const auto source = testing_support::TreeSnapshot(tmp / "src");
        for (const auto& [name, what] : testing_support::TreeSnapshot(out)) {
            const auto found = source.find(name);
            EXPECT_TRUE(found != source.end() && found->second == what) << name;
        }
        EXPECT_NE(
            std::find(outcome.failedEntries.begin(), outcome.failedEntries.end(), "t/noise.bin"),
            outcome.failedEntries.end());
    }
}

// A whole stream that holds no TAR: the tool ended well, the TAR stage failed (7z itself reads
// such a stream as an empty TAR).
TEST(StreamedTar, StreamThatIsNoTarFailsTheTarStage) {
    testing_support::TempFolder tmp;
    tmp.Write("bad.tar", std::string(20000, 'n'));
    Tool({"zstd", "-q", "bad.tar", "-o", "bad.tar.zst"}, tmp.path());
    StreamedJob job;
    const extract::ExtractJobResult result = job.Run(tmp / "bad.tar.zst", tmp / "out");
    ASSERT_EQ(result.archives.size(), 1u);
    EXPECT_EQ(result.archives[0].exitCode, 0);
    EXPECT_EQ(result.archives[0].untarState, 2);
    EXPECT_EQ(result.TaskFailed, 2);
    EXPECT_EQ(extract::OriginalsKeptText(result, {}),
              "[UNTAR] 1 Error(s) detected, original files will not be deleted");
    EXPECT_FALSE(HoldsStagingOrTar(tmp / "out"));

    // An empty TAR is a TAR: nothing to bring in, and no failure.
    Tool({"tar", "-cf", "empty.tar", "--files-from", "/dev/null"}, tmp.path());
    Tool({"zstd", "-q", "empty.tar", "-o", "empty.tar.zst"}, tmp.path());
    StreamedJob empty;
    EXPECT_TRUE(empty.Run(tmp / "empty.tar.zst", tmp / "out2").AllSucceeded());
}

// With a new folder per archive the TAR lands in it, as 7z puts a 7z's items there: the tree
// of t.tar.zst below out/t/, whose one top folder t stays (out/t/t/a.txt). A stream that holds
// no TAR still fails its TAR stage although the new folder was made for it.
TEST(StreamedTar, NewFolderHoldsTheTarItsArchiveStreams) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    Tool({"zstd", "-q", "t.tar", "-o", "t.tar.zst"}, tmp.path());
    Tool({"gzip", "-k", "t.tar"}, tmp.path());
    Tool({"7zz", "a", "-bd", "-snl", tmp / "t.7z", "t"}, tmp / "src");
    StreamedJob sevenZip;
    ASSERT_TRUE(sevenZip.Run(tmp / "t.7z", tmp / "out-7z", true).AllSucceeded());
    const auto expected = testing_support::TreeSnapshot(tmp / "out-7z");
    ASSERT_EQ(expected.count("t/t/a.txt"), 1u);
    for (const char* archive : {"t.tar.zst", "t.tar.gz"}) {
        SCOPED_TRACE(archive);
        const std::string out = tmp / (std::string("out-") + archive);
        StreamedJob job;
        EXPECT_TRUE(job.Run(tmp / archive, out, true).AllSucceeded());
        EXPECT_EQ(testing_support::TreeSnapshot(out), expected);
    }

    tmp.Write("bad.tar", std::string(20000, 'n'));
    Tool({"zstd", "-q", "bad.tar", "-o", "bad.tar.zst"}, tmp.path());
    StreamedJob bad;
    const extract::ExtractJobResult result = bad.Run(tmp / "bad.tar.zst", tmp / "out-bad", true);
    ASSERT_EQ(result.archives.size(), 1u);
    EXPECT_EQ(result.archives[0].untarState, 2);
    EXPECT_FALSE(result.AllSucceeded());
}

// A TAR whose long name is cut, read by 7z from a pipe (which says nothing of it): the TAR stage
// fails with 7-Zip's code for a damaged header, the check's words in its output; what 7z wrote
// comes in, under Error.
TEST(StreamedTar, CutLongNameFailsTheTarStage) {
    testing_support::TempFolder tmp;
    testing_support::MakeTarWithCutLongName(tmp / "L.tar");
    Tool({"zstd", "-q", "L.tar", "-o", "L.tar.zst"}, tmp.path());
    Tool({"gzip", "-k", "L.tar"}, tmp.path());
    for (const char* archive : {"L.tar.zst", "L.tar.gz"}) {
        SCOPED_TRACE(archive);
        const std::string out = tmp / (std::string("out-") + archive);
        StreamedJob job;
        const extract::ExtractJobResult result = job.Run(tmp / archive, out);
        ASSERT_EQ(result.archives.size(), 1u);
        const extract::ArchiveOutcome& outcome = result.archives[0];
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.untarState, 2);
        EXPECT_EQ(outcome.FailureCode(), 1);
        EXPECT_EQ(result.TaskFailed, 2);
        EXPECT_TRUE(extract::SourcesToDelete(result).empty());
        EXPECT_EQ(testing_support::ReadWholeFile(out + "/L/short.txt"), "short\n");
    }
    // The run of the pipe itself says it.
    extract::ExtractResult built;
    built.Cmd = "7zz t -si -ttar";
    built.FeederCmd = "zstd -d -c \"" + (tmp / "L.tar.zst") + "\"";
    built.ToolLabel = "7z";
    const extract::ToolRun run = extract::RunBuiltCommand(built, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.outputTail.find("Headers Error in the TAR at byte 0: a long name cut or "
                                  "damaged: L/" +
                                  std::string(98, 'n')),
              std::string::npos)
        << run.outputTail;
}

} // namespace streamed_tar_tests
