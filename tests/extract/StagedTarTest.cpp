// Compressed TARs extracted by the job through a staged TAR: the archive's tool feeds 7z, which
// unpacks the stream into the staging folder while the stream is kept as the TAR file in a stage
// of its own; 7z's test of that file decides (a reading that differs is done again from the file,
// as 7z unpacks any TAR file), and the walk and the mover follow; the stage is gone afterwards.
#include "extract/StagedTar.h"

#include "extract/ExtractJob.h"
#include "extract/UnfinishedEntries.h"
#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"
#include "support/RandomBytes.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace staged_tar_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::TreeSnapshot;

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

// The job over one archive; every command it ran is kept, and what it warned of.
// A file of a stage reached through the stage's handle, named by the stage's own path while the
// handle is open: where the stage lies.
std::string RealPathOfHeld(const std::string& path) {
    if (path.rfind("/proc/", 0) != 0) return path;
    const size_t slash = path.rfind('/');
    std::error_code error;
    const fs::path folder = fs::canonical(path.substr(0, slash), error);
    return error ? path : folder.string() + path.substr(slash);
}

struct StagedJob {
    std::vector<extract::ExtractResult> ran;
    std::vector<std::string> warnings;
    // Whether the staged TAR was there, whole in its stage, when the stage that reads it ran.
    std::vector<bool> tarThere;

    // The folder for bulk work data; empty: none.
    std::string workFolder;
    // The tools' folder; empty: the build's.
    std::string binFolder;

    extract::ExtractJobResult Run(const std::string& archive, const std::string& output,
                                  bool newFolder = false, bool innerTar = true) {
        extract::ExtractInputs in;
        in.newFolderPerArchive = newFolder;
        in.tools.BinFolder =
            binFolder.empty() ? std::string(TESSARO_BUILD_DIR) + "/res/bin/" : binFolder;
        in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        in.consoleInterface = 2;
        in.readsInnerTar = innerTar;
        extract::ExtractJobOptions options;
        options.newFolderPerArchive = newFolder;
        options.innerTar = innerTar;
        options.tools = in.tools;
        options.policy = extract::OverwritePolicy::RenameExtracted;
        options.workFolder = workFolder;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.run = [this, tools = in.tools](const extract::ExtractResult& built,
                                             const extract::ToolRunView& view) {
            ran.push_back(built);
            ran.back().FeederCopyFile = RealPathOfHeld(built.FeederCopyFile);
            ran.back().StagedTar = RealPathOfHeld(built.StagedTar);
            tarThere.push_back(!built.StagedTar.empty() && fs::is_regular_file(built.StagedTar));
            return extract::RunBuiltCommandLeavingOut(built, view.archive, tools, {});
        };
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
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

TEST(StagedTar, EveryCompressedTarGivesItsTreeBackThroughAStagedTar) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    const struct {
        const char* archive;
        std::vector<std::string> compress; // writes the archive from t.tar
        const char* tool;                  // the program that writes the TAR; null: pigz
                                           // writes it first, and 7z reads the file alone
    } cases[] = {
        {"t.tar.zst", {"zstd", "-q", "-k", "t.tar", "-o", "t.tar.zst"}, "zstd"},
        {"t.tzst", {"zstd", "-q", "-k", "t.tar", "-o", "t.tzst"}, "zstd"},
        {"t.tar.br", {"brotli", "-k", "t.tar", "-o", "t.tar.br"}, "brotli"},
        {"t.tar.lz", {"lzip", "-k", "-o", "t.tar.lz", "t.tar"}, "lzip"},
        {"t.tlz", {"lzip", "-k", "-o", "t.tlz", "t.tar"}, "lzip"},
        {"t.tar.xz", {"xz", "-k", "t.tar"}, "7z"},
        {"t.txz", {"sh", "-c", "xz -c t.tar > t.txz"}, "7z"},
        {"t.tar.gz", {"gzip", "-k", "t.tar"}, nullptr},
        {"t.tgz", {"sh", "-c", "gzip -c t.tar > t.tgz"}, nullptr},
        {"t.tar.bz2", {"bzip2", "-k", "t.tar"}, "7z"},
        {"t.tbz2", {"sh", "-c", "bzip2 -c t.tar > t.tbz2"}, "7z"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.archive);
        Tool(test.compress, tmp.path());
        const std::string out = tmp / (std::string("out-") + test.archive);
        StagedJob job;
        const extract::ExtractJobResult result = job.Run(tmp / test.archive, out);
        EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed;
        EXPECT_EQ(TreeSnapshot(out), TreeSnapshot(tmp / "src"));
        EXPECT_FALSE(HoldsStagingOrTar(out));
        EXPECT_TRUE(job.warnings.empty());
        // One run: the archive's tool feeding 7z, its stream kept as the TAR file in its stage,
        // whose test agreed.
        ASSERT_EQ(job.ran.size(), 1u);
        const extract::ExtractResult& run = job.ran[0];
        if (test.tool == nullptr) {
            EXPECT_TRUE(run.FeederCmd.empty()) << run.FeederCmd;
            EXPECT_EQ(run.StagedTar.rfind(out + "/.qetmp", 0), 0u) << run.StagedTar;
            EXPECT_EQ(fs::path(run.StagedTar).filename(), "t.tar");
            EXPECT_TRUE(job.tarThere[0]);
            fs::remove(tmp / test.archive);
            continue;
        }
        EXPECT_NE(run.FeederCmd.find(std::string("/") + test.tool + "\""), std::string::npos)
            << run.FeederCmd;
        EXPECT_NE(run.FeederCmd.find(test.archive), std::string::npos) << run.FeederCmd;
        EXPECT_EQ(run.FeederCopyFile.rfind(out + "/.qetmp", 0), 0u) << run.FeederCopyFile;
        EXPECT_EQ(fs::path(run.FeederCopyFile).filename(), "t.tar");
        EXPECT_NE(run.Cmd.find(" x "), std::string::npos) << run.Cmd;
        EXPECT_NE(run.Cmd.find(" -si -ttar"), std::string::npos) << run.Cmd;
        fs::remove(tmp / test.archive);
    }
}

// A damaged or cut archive: the tool's failure is the job's, reported as the tool's and not as the
// TAR stage's; what the tool wrote of the TAR is read as a cut TAR, whose entries that were
// written whole come in; nothing is left of the stages and the archive is kept.
TEST(StagedTar, DamagedArchiveFailsTheJob) {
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
        StagedJob job;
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
        const auto source = TreeSnapshot(tmp / "src");
        const auto written = TreeSnapshot(out);
        EXPECT_FALSE(written.empty());
        for (const auto& [name, what] : written) {
            const auto found = source.find(name);
            EXPECT_TRUE(found != source.end() && found->second == what) << name;
        }
        EXPECT_NE(
            std::find(outcome.failedEntries.begin(), outcome.failedEntries.end(), "t/noise.bin"),
            outcome.failedEntries.end());
    }
}

// A gzip stream that pigz takes quietly but is not whole, or holds more than its stream: pigz
// writes the TAR first, and where it fails 7-Zip's road judges, so the job ends exactly as it does
// where pigz is not installed (junk after the stream fails the job, as 7-Zip says).
TEST(StagedTar, QuickGzipStageNeverChangesTheVerdict) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    Tool({"gzip", "-k", "t.tar"}, tmp.path());
    const std::string whole = testing_support::ReadWholeFile(tmp / "t.tar.gz");
    std::string crc = whole;
    crc[crc.size() - 6] = char(crc[crc.size() - 6] ^ 0x5a);
    // The tools without pigz: 7-Zip alone writes the TAR.
    const std::string bin = tmp / "bin-without-pigz/";
    fs::create_directories(bin);
    fs::create_symlink(std::string(TESSARO_BUILD_DIR) + "/res/bin/7z", bin + "7z");
    const struct {
        const char* name;
        std::string bytes;
        bool succeeds;
    } cases[] = {
        {"whole.tar.gz", whole, true},
        {"two-members.tar.gz", whole + whole, true},
        {"junk.tar.gz", whole + "junk after the stream\n", false},
        {"zeros.tar.gz", whole + std::string(1024, '\0'), false},
        {"crc.tar.gz", crc, false},
        {"cut.tar.gz", whole.substr(0, whole.size() * 2 / 3), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string archive = tmp.Write(test.name, test.bytes);
        StagedJob quick, sevenZip;
        sevenZip.binFolder = bin;
        const std::string quickOut = tmp / (std::string("quick-") + test.name);
        const std::string sevenZipOut = tmp / (std::string("7z-") + test.name);
        const extract::ExtractJobResult withPigz = quick.Run(archive, quickOut);
        const extract::ExtractJobResult without = sevenZip.Run(archive, sevenZipOut);
        ASSERT_EQ(withPigz.archives.size(), 1u);
        ASSERT_EQ(without.archives.size(), 1u);
        EXPECT_EQ(withPigz.AllSucceeded(), test.succeeds);
        EXPECT_EQ(withPigz.archives[0].exitCode, without.archives[0].exitCode);
        EXPECT_EQ(withPigz.archives[0].untarState, without.archives[0].untarState);
        EXPECT_EQ(withPigz.TaskFailed, without.TaskFailed);
        EXPECT_EQ(withPigz.archives[0].failedEntries, without.archives[0].failedEntries);
        EXPECT_EQ(TreeSnapshot(quickOut), TreeSnapshot(sevenZipOut));
        EXPECT_EQ(quick.warnings, sevenZip.warnings);
        EXPECT_FALSE(HoldsStagingOrTar(quickOut));
        // The sound stream is written by pigz: 7z reads the file alone.
        if (test.succeeds) {
            EXPECT_TRUE(quick.ran.front().FeederCmd.empty());
        }
    }
}

// A TAR header that 7z cannot read, and the rest no better: the tool ended well, the TAR stage
// failed, as 7z fails on such a TAR file.
std::string BadTar() {
    std::string bad(20000, 'n');
    bad.replace(257, 5, "ustar");
    return bad;
}

// A whole stream that holds a TAR 7z cannot open: the tool ended well, the TAR stage failed, as
// 7z fails on such a TAR file.
TEST(StagedTar, StreamThatIsNoTarFailsTheTarStage) {
    testing_support::TempFolder tmp;
    tmp.Write("bad.tar", BadTar());
    Tool({"zstd", "-q", "bad.tar", "-o", "bad.tar.zst"}, tmp.path());
    StagedJob job;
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
    StagedJob empty;
    EXPECT_TRUE(empty.Run(tmp / "empty.tar.zst", tmp / "out2").AllSucceeded());
}

// With a new folder per archive the TAR lands in it, as 7z puts a 7z's items there: the tree
// of t.tar.zst below out/t/, whose one top folder t stays (out/t/t/a.txt). A stream that holds
// no TAR still fails its TAR stage although the new folder was made for it.
TEST(StagedTar, NewFolderHoldsTheTarItsArchiveHolds) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    Tool({"tar", "-cf", tmp / "t.tar", "t"}, tmp / "src");
    Tool({"zstd", "-q", "t.tar", "-o", "t.tar.zst"}, tmp.path());
    Tool({"zstd", "-q", "t.tar", "-o", "t.tzst"}, tmp.path());
    Tool({"gzip", "-k", "t.tar"}, tmp.path());
    Tool({"7zz", "a", "-bd", "-snl", tmp / "t.7z", "t"}, tmp / "src");
    StagedJob sevenZip;
    ASSERT_TRUE(sevenZip.Run(tmp / "t.7z", tmp / "out-7z", true).AllSucceeded());
    const auto expected = TreeSnapshot(tmp / "out-7z");
    ASSERT_EQ(expected.count("t/t/a.txt"), 1u);
    for (const char* archive : {"t.tar.zst", "t.tzst", "t.tar.gz"}) {
        SCOPED_TRACE(archive);
        const std::string out = tmp / (std::string("out-") + archive);
        StagedJob job;
        EXPECT_TRUE(job.Run(tmp / archive, out, true).AllSucceeded());
        EXPECT_EQ(TreeSnapshot(out), expected);
    }

    tmp.Write("bad.tar", BadTar());
    Tool({"zstd", "-q", "bad.tar", "-o", "bad.tar.zst"}, tmp.path());
    StagedJob bad;
    const extract::ExtractJobResult result = bad.Run(tmp / "bad.tar.zst", tmp / "out-bad", true);
    ASSERT_EQ(result.archives.size(), 1u);
    EXPECT_EQ(result.archives[0].untarState, 2);
    EXPECT_FALSE(result.AllSucceeded());
}

// A TAR whose long name is cut, compressed: its TAR stage reads the staged file as 7z reads the
// plain TAR, so it ends with the plain TAR's code, and what 7z wrote comes in as it does.
TEST(StagedTar, CutLongNameEndsAsThePlainTar) {
    testing_support::TempFolder tmp;
    testing_support::MakeTarWithCutLongName(tmp / "L.tar");
    Tool({"zstd", "-q", "-k", "L.tar", "-o", "L.tar.zst"}, tmp.path());
    Tool({"gzip", "-k", "L.tar"}, tmp.path());
    StagedJob plainJob;
    const extract::ExtractJobResult plain = plainJob.Run(tmp / "L.tar", tmp / "out-L.tar");
    ASSERT_EQ(plain.archives.size(), 1u);
    ASSERT_NE(plain.archives[0].FailureCode(), 0);
    for (const char* archive : {"L.tar.zst", "L.tar.gz"}) {
        SCOPED_TRACE(archive);
        const std::string out = tmp / (std::string("out-") + archive);
        StagedJob job;
        const extract::ExtractJobResult result = job.Run(tmp / archive, out);
        ASSERT_EQ(result.archives.size(), 1u);
        const extract::ArchiveOutcome& outcome = result.archives[0];
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.untarState, 2);
        EXPECT_EQ(outcome.FailureCode(), plain.archives[0].FailureCode());
        EXPECT_EQ(result.TaskFailed, 2);
        EXPECT_TRUE(extract::SourcesToDelete(result).empty());
        EXPECT_EQ(TreeSnapshot(out), TreeSnapshot(tmp / "out-L.tar"));
        EXPECT_EQ(testing_support::ReadWholeFile(out + "/L/short.txt"), "short\n");
    }
}

// The TAR a first tool writes (a 7z holding a TAR) is unpacked from a stage of its own: an entry
// of the TAR that has the TAR's own name comes in, never deleted as the TAR.
TEST(StagedTar, AnEntryNamedAsItsTarComesIn) {
    testing_support::TempFolder tmp;
    tmp.Write("src/t.tar", "an entry, not the TAR\n");
    tmp.Write("src/other.txt", "other\n");
    Tool({"tar", "-cf", tmp / "t.tar", "t.tar", "other.txt"}, tmp / "src");
    Tool({"7zz", "a", "-bd", "t.tar.7z", "t.tar"}, tmp.path());
    StagedJob job;
    const extract::ExtractJobResult result = job.Run(tmp / "t.tar.7z", tmp / "out");
    EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed;
    EXPECT_EQ(TreeSnapshot(tmp / "out"), TreeSnapshot(tmp / "src"));
    ASSERT_EQ(job.ran.size(), 2u);
    EXPECT_TRUE(job.tarThere[1]);
    EXPECT_EQ(job.ran[1].StagedTar.rfind(tmp / "out/.qetmp", 0), 0u) << job.ran[1].StagedTar;
}

// A file named as a compressed TAR that holds no such stream is read as what it is: a ZIP named
// x.tar.gz is extracted as 7z opens it, as a ZIP named x.tar is.
TEST(StagedTar, AZipNamedAsACompressedTarIsReadAsTheZip) {
    testing_support::TempFolder tmp;
    tmp.Write("src/one.txt", "one\n");
    Tool({"7zz", "a", "-bd", "-tzip", tmp / "z.zip", "one.txt"}, tmp / "src");
    for (const char* name : {"z.tar", "z.tar.gz", "z.tgz"}) {
        SCOPED_TRACE(name);
        fs::copy_file(tmp / "z.zip", tmp / name);
        EXPECT_EQ(extract::ReadsThroughStagedTar(tmp / name), false);
        StagedJob job;
        const extract::ExtractJobResult result =
            job.Run(tmp / name, tmp / ("out-" + std::string(name)));
        EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed;
        EXPECT_EQ(TreeSnapshot(tmp / ("out-" + std::string(name))), TreeSnapshot(tmp / "src"));
    }
}

// Where the TAR is kept: in the work folder when the output's disk has no room for the TAR and its
// files together; where no folder has room for it, its stream alone is read, said with the room
// it takes, and a TAR of unknown size has its copy given up before its disk is full, said with
// where and how much. The files come in whole every time, and no stage is left.
TEST(StagedTar, NoRoomForTheTarReadsTheStream) {
    testing_support::SmallTmpfs output("5m");
    testing_support::SmallTmpfs roomy("8m");
    testing_support::SmallTmpfs small("2m");
    if (!output.Mounted() || !roomy.Mounted() || !small.Mounted())
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    testing_support::TempFolder tmp;
    tmp.Write("src/big.bin", testing_support::RandomBytes(3 << 20, 11));
    Tool({"tar", "-cf", tmp / "big.tar", "big.bin"}, tmp / "src");
    Tool({"zstd", "-q", "-k", "big.tar", "-o", "big.tar.zst"}, tmp.path());
    Tool({"brotli", "-q", "1", "-k", "big.tar", "-o", "big.tar.br"}, tmp.path());
    ASSERT_EQ(extract::StagedTarSize(tmp / "big.tar.zst"), fs::file_size(tmp / "big.tar"));
    ASSERT_EQ(extract::StagedTarSize(tmp / "big.tar.br"), std::nullopt);
    for (const testing_support::SmallTmpfs* work : {&roomy, &small}) {
        fs::create_directories(work->path() + "w");
        ::chmod((work->path() + "w").c_str(), 0700);
    }
    const auto expectWhole = [&](const std::string& out) {
        EXPECT_EQ(TreeSnapshot(out), TreeSnapshot(tmp / "src"));
        EXPECT_FALSE(HoldsStagingOrTar(out));
        EXPECT_TRUE(TreeSnapshot(roomy / "w").empty());
        EXPECT_TRUE(TreeSnapshot(small / "w").empty());
    };
    for (const char* archive : {"big.tar.zst", "big.tar.br"}) {
        SCOPED_TRACE(archive);
        StagedJob staged;
        staged.workFolder = roomy / "w/";
        const std::string out = output / (std::string("roomy-") + archive);
        EXPECT_TRUE(staged.Run(tmp / archive, out).AllSucceeded());
        EXPECT_EQ(staged.warnings, std::vector<std::string>{});
        ASSERT_FALSE(staged.ran.empty());
        EXPECT_EQ(staged.ran[0].FeederCopyFile.rfind(roomy / "w/.qetmp", 0), 0u);
        expectWhole(out);
        fs::remove_all(out);

        StagedJob streamed;
        streamed.workFolder = small / "w/";
        const std::string alone = output / (std::string("small-") + archive);
        EXPECT_TRUE(streamed.Run(tmp / archive, alone).AllSucceeded());
        ASSERT_EQ(streamed.warnings.size(), 1u);
        const std::string& said = streamed.warnings[0];
        EXPECT_EQ(said.rfind("Read as a stream, without the program's copy of its TAR (", 0), 0u)
            << said;
        EXPECT_NE(said.find(tmp / archive), std::string::npos) << said;
        EXPECT_NE(said.find("cannot read sparse files"), std::string::npos) << said;
        if (std::string(archive) == "big.tar.zst")
            EXPECT_NE(said.find("its TAR takes " + std::to_string(fs::file_size(tmp / "big.tar")) +
                                " bytes: "),
                      std::string::npos)
                << said;
        else
            EXPECT_NE(said.find("the copy in " + small / "w/" + " was given up at "),
                      std::string::npos)
                << said;
        expectWhole(alone);
        fs::remove_all(alone);
    }
}

// A sound stream of a file that is no TAR at all (a gzip of a text named as a compressed TAR) is
// that file, as 7-Zip's own reading of the stream gives it: it comes in whole under the TAR's
// name, with the permissions a new file takes, and the job ends well. A TAR file begins as one.
TEST(StagedTar, AStreamOfNoTarGivesItsFile) {
    testing_support::TempFolder tmp;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " of a text\n";
    tmp.Write("x.tar", text);
    Tool({"gzip", "-k", "x.tar"}, tmp.path());
    Tool({"zstd", "-q", "x.tar", "-o", "z.tar.zst"}, tmp.path());
    Tool({"sh", "-c", "gzip -c x.tar > y.tgz"}, tmp.path());
    EXPECT_FALSE(extract::HoldsTarHeader(tmp / "x.tar"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const auto& [archive, name] :
         {std::pair{"x.tar.gz", "x.tar"}, std::pair{"z.tar.zst", "z.tar"},
          std::pair{"y.tgz", "y.tar"}}) {
        SCOPED_TRACE(archive);
        const std::string out = tmp / (std::string("out-") + archive);
        StagedJob job;
        EXPECT_TRUE(job.Run(tmp / archive, out).AllSucceeded());
        EXPECT_EQ(TreeSnapshot(out), (std::map<std::string, std::string>{{name, "file:" + text}}));
        EXPECT_EQ(fs::status(out + "/" + name).permissions(), fs::perms(0666 & ~mask));
    }
    Tool({"tar", "-cf", "real.tar", "x.tar"}, tmp.path());
    EXPECT_TRUE(extract::HoldsTarHeader(tmp / "real.tar"));
    Tool({"tar", "-cf", "empty.tar", "--files-from", "/dev/null"}, tmp.path());
    EXPECT_TRUE(extract::HoldsTarHeader(tmp / "empty.tar"));
}

// The counts 7-Zip gives of a TAR it read from a stream and of the same TAR file it listed meet
// (folders or none, one file, none at all); a listing that warns (data after the TAR's end) gives
// none, as does one of a file that is no TAR.
TEST(StagedTar, ListingAndStreamCountsMeet) {
    testing_support::TempFolder tmp;
    MakeTree(tmp);
    tmp.Write("one/a.txt", "a\n");
    Tool({"tar", "-cf", tmp / "tree.tar", "t"}, tmp / "src");
    Tool({"tar", "-cf", tmp / "one.tar", "a.txt"}, tmp / "one");
    Tool({"tar", "-cf", tmp / "none.tar", "--files-from", "/dev/null"}, tmp.path());
    for (const char* tar : {"tree.tar", "one.tar", "none.tar"}) {
        SCOPED_TRACE(tar);
        const platform::ProcessOutcome listed =
            platform::RunAndCapture({"7zz", "l", "-bsp0", tmp / tar});
        const platform::ProcessOutcome read = platform::RunAndCapture(
            {"sh", "-c",
             "7zz x -bsp0 -si -ttar -o'" + tmp / "x" + tar + "' < '" + tmp / tar + "'"});
        const auto fromList = extract::ListedTarCounts(listed.output);
        const auto fromStream = extract::SevenZipCounts(read.output);
        ASSERT_TRUE(fromList && fromStream) << listed.output << read.output;
        EXPECT_EQ(*fromList, *fromStream) << listed.output << read.output;
        EXPECT_TRUE(extract::SevenZipSaidAllWell(read.output)) << read.output;
    }
    EXPECT_EQ(extract::ListedTarCounts(
                  platform::RunAndCapture({"7zz", "l", "-bsp0", tmp / "tree.tar"}).output)
                  ->folders,
              4u);
    tmp.Write("trail.tar", testing_support::ReadWholeFile(tmp / "one.tar") + std::string(700, 'z'));
    const platform::ProcessOutcome warned =
        platform::RunAndCapture({"7zz", "l", "-bsp0", tmp / "trail.tar"});
    EXPECT_NE(warned.output.find("Warnings"), std::string::npos) << warned.output;
    EXPECT_EQ(extract::ListedTarCounts(warned.output), std::nullopt);
    tmp.Write("text.tar", std::string(3000, 't'));
    EXPECT_EQ(extract::ListedTarCounts(
                  platform::RunAndCapture({"7zz", "l", "-bsp0", tmp / "text.tar"}).output),
              std::nullopt);
}

// What the TAR will take, as each compressed file's headers say it.
TEST(StagedTar, SizesTheHeadersGive) {
    testing_support::TempFolder tmp;
    tmp.Write("src/a.txt", std::string(300000, 'a'));
    Tool({"tar", "-cf", tmp / "a.tar", "a.txt"}, tmp / "src");
    const uint64_t size = fs::file_size(tmp / "a.tar");
    Tool({"zstd", "-q", "-k", "a.tar", "-o", "a.tar.zst"}, tmp.path());
    Tool({"sh", "-c", "zstd -q -c < a.tar > piped.tar.zst"}, tmp.path());
    Tool({"xz", "-k", "a.tar"}, tmp.path());
    Tool({"gzip", "-k", "a.tar"}, tmp.path());
    Tool({"lzip", "-k", "a.tar"}, tmp.path());
    Tool({"bzip2", "-k", "a.tar"}, tmp.path());
    EXPECT_EQ(extract::StagedTarSize(tmp / "a.tar.zst"), size);
    EXPECT_EQ(extract::StagedTarSize(tmp / "piped.tar.zst"), std::nullopt);
    EXPECT_EQ(extract::StagedTarSize(tmp / "a.tar.xz"), size);
    EXPECT_EQ(extract::StagedTarSize(tmp / "a.tar.gz"), size);
    EXPECT_EQ(extract::StagedTarSize(tmp / "a.tar.lz"), size);
    EXPECT_EQ(extract::StagedTarSize(tmp / "a.tar.bz2"), std::nullopt);
}

} // namespace staged_tar_tests
