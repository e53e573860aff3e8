#include "extract/ExtractJob.h"

#include "platform/ChildProcess.h"
#include "platform/StartQuestion.h"
#include "support/DamagedArchives.h"
#include "support/ExtractTools.h"
#include "support/KivEntries.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace extract_job_tests {

// The extraction job over real archives made in the test, with the real 7zz, zstd, brotli, zpaq.
namespace {

namespace fs = std::filesystem;
using extract::ExtractJobOptions;
using extract::OverwritePolicy;
using testing_support::BuiltToolInputs;
using testing_support::Tool;
using testing_support::TreeSnapshot;

using testing_support::ReadWholeFile;

bool HasStagingFolder(const std::string& folder) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->path().filename().string().rfind(".qetmp", 0) == 0) return true;
    return false;
}

struct Job {
    extract::ExtractInputs in = BuiltToolInputs();
    ExtractJobOptions options;
    std::string scope = "all";
    std::vector<std::string> warnings;
    std::function<void()> beforeEachRun; // what happens right before a tool starts

    extract::ExtractJobResult Run(const std::vector<std::string>& archives,
                                  const std::string& output,
                                  std::function<int(const std::string&)> encryption = {}) {
        in.newFolderPerArchive = options.newFolderPerArchive;
        options.tools = in.tools;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in, scope);
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
        hooks.detectEncryption = std::move(encryption);
        if (beforeEachRun)
            hooks.run = [run = hooks.run, this](const extract::ExtractResult& built,
                                                const extract::ToolRunView& view) {
                beforeEachRun();
                return run(built, view);
            };
        return extract::RunExtractJobItems(archives, output, options, hooks);
    }
};

TEST(ExtractJob, EveryBackendOfAListGivesItsSourceBack) {
    testing_support::TempFolder tmp;
    tmp.Write("photos/p1.jpg", std::string(3000, 'j'));
    tmp.Write("photos/sub/p2.png", "png bytes");
    tmp.Write("notes.txt", "some notes\n");
    tmp.Write("data", std::string("\0\1\2 data", 8));
    tmp.Write("z/z.txt", "zpaq content");
    tmp.Write("s/seven.txt", "seven");
    Tool({"tar", "-czf", tmp / "photos.tar.gz", "photos"}, tmp.path());
    Tool({"brotli", "-k", "-o", tmp / "notes.txt.br", tmp / "notes.txt"});
    Tool({"zstd", "-q", "-k", "-o", tmp / "data.zst", tmp / "data"});
    Tool({"zpaq", "a", tmp / "a.zpaq", "z.txt", "-key", "Key1"}, tmp / "z");
    Tool({"7zz", "a", "-bd", tmp / "s.7z", "seven.txt"}, tmp / "s");
    // The user's own photos.tar in the output folder stays as it is.
    tmp.Write("out/photos.tar", "my own tar");

    Job job;
    job.in.password = "Key1";
    job.options.policy = OverwritePolicy::RenameExtracted;
    auto result = job.Run({tmp / "photos.tar.gz", tmp / "notes.txt.br", tmp / "data.zst",
                           tmp / "a.zpaq", tmp / "s.7z"},
                          tmp / "out");

    EXPECT_TRUE(result.AllSucceeded()) << result.TaskFailed << " " << result.TaskErrorCount;
    EXPECT_EQ(TreeSnapshot(tmp / "out/photos"), TreeSnapshot(tmp / "photos"));
    EXPECT_EQ(ReadWholeFile(tmp / "out/photos.tar"), "my own tar");
    EXPECT_FALSE(fs::exists(tmp / "out/photos.tar_1"));
    EXPECT_FALSE(fs::exists(tmp / "out/photos_1.tar"));
    EXPECT_EQ(ReadWholeFile(tmp / "out/notes.txt"), ReadWholeFile(tmp / "notes.txt"));
    EXPECT_EQ(ReadWholeFile(tmp / "out/data"), ReadWholeFile(tmp / "data"));
    EXPECT_EQ(ReadWholeFile(tmp / "out/a/z.txt"), "zpaq content"); // zpaq keeps a folder of its own
    EXPECT_EQ(ReadWholeFile(tmp / "out/seven.txt"), "seven");
    EXPECT_FALSE(HasStagingFolder(tmp / "out"));
    EXPECT_TRUE(job.warnings.empty());
}

TEST(ExtractJob, RenameExtractedTwiceNamesLike7zz) {
    testing_support::TempFolder tmp;
    tmp.Write("s/f.txt", "one");
    Tool({"7zz", "a", "-bd", tmp / "s.7z", "f.txt"}, tmp / "s");
    Job job;
    job.options.policy = OverwritePolicy::RenameExtracted;
    EXPECT_TRUE(job.Run({tmp / "s.7z"}, tmp / "out").AllSucceeded());
    EXPECT_TRUE(job.Run({tmp / "s.7z"}, tmp / "out").AllSucceeded());
    EXPECT_EQ(ReadWholeFile(tmp / "out/f.txt"), "one");
    EXPECT_EQ(ReadWholeFile(tmp / "out/f_1.txt"), "one");
}

TEST(ExtractJob, AskPolicyPutsTheQuestionPerTakenName) {
    testing_support::TempFolder tmp;
    tmp.Write("s/f.txt", "new f");
    tmp.Write("s/g.txt", "new g");
    Tool({"7zz", "a", "-bd", tmp / "s.7z", "f.txt", "g.txt"}, tmp / "s");
    tmp.Write("out/f.txt", "old f");
    tmp.Write("out/g.txt", "old g");
    std::vector<std::string> asked;
    extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(BuiltToolInputs());
    hooks.ask = [&asked](const std::string& name) {
        asked.push_back(name);
        return name == "f.txt" ? OverwritePolicy::RenameExisting : OverwritePolicy::Skip;
    };
    ExtractJobOptions options;
    options.policy = OverwritePolicy::Ask;
    options.tools = BuiltToolInputs().tools;
    auto outcome = extract::ExtractArchiveStaged(tmp / "s.7z", tmp / "out", options, hooks);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(asked, (std::vector<std::string>{"f.txt", "g.txt"}));
    EXPECT_EQ(ReadWholeFile(tmp / "out/f.txt"), "new f");
    EXPECT_EQ(ReadWholeFile(tmp / "out/f_1.txt"), "old f");
    EXPECT_EQ(ReadWholeFile(tmp / "out/g.txt"), "old g");
}

TEST(ExtractJob, TwoStepBringsOnlyTheEntryFolderAndLeavesNoStaging) {
    testing_support::TempFolder tmp;
    tmp.Write("src/docs/img/a.png", "a png");
    tmp.Write("src/docs/img/deep/b.png", "b png");
    tmp.Write("src/docs/readme.txt", "readme");
    Tool({"7zz", "a", "-bd", tmp / "d.7z", "docs"}, tmp / "src");
    tmp.Write("broken.7z", "7z\xBC\xAF\x27\x1C this is no archive");

    Job job;
    job.options.twoStep = true;
    job.options.twoStepSubPath = "docs/img/";
    auto good = job.Run({tmp / "d.7z"}, tmp / "out");
    EXPECT_TRUE(good.AllSucceeded());
    EXPECT_EQ(TreeSnapshot(tmp / "out"), TreeSnapshot(tmp / "src/docs/img"));

    auto bad = job.Run({tmp / "broken.7z"}, tmp / "out2");
    EXPECT_FALSE(bad.AllSucceeded());
    EXPECT_TRUE(fs::is_empty(tmp / "out2"));

    // A sub-path that leaves the base is refused before anything runs.
    for (const char* sub : {"../", "docs/../../x", "/etc", "C:\\x"}) {
        job.options.twoStepSubPath = sub;
        auto refused = job.Run({tmp / "d.7z"}, tmp / "out3");
        EXPECT_FALSE(refused.AllSucceeded()) << sub;
    }
    EXPECT_FALSE(fs::exists(tmp / "x"));
    EXPECT_FALSE(HasStagingFolder(tmp.path()));
}

TEST(ExtractJob, TwoStepOfMarkedEntriesOfABrowsedArchive) {
    testing_support::TempFolder tmp;
    tmp.Write("src/docs/img/a.png", "a png");
    tmp.Write("src/docs/img/b.png", "b png");
    tmp.Write("src/docs/img/c.png", "not marked");
    tmp.Write("src/docs/readme.txt", "readme");
    Tool({"7zz", "a", "-bd", tmp / "d.7z", "docs"}, tmp / "src");

    extract::ExtractInputs in = BuiltToolInputs();
    in.openArchive = tmp / "d.7z";
    in.browserPageShown = true;
    for (const char* entry : {"docs/img/a.png", "docs/img/b.png", "docs/img/c.png"})
        in.listing.push_back({entry, false, std::string(entry) != "docs/img/c.png"});
    ExtractJobOptions options;
    options.tools = in.tools;
    options.twoStep = true;
    options.twoStepSubPath = "docs/img/";
    auto outcome = extract::ExtractArchiveStaged(tmp / "d.7z", tmp / "dest", options,
                                                 extract::MakeDirectJobHooks(in, "selected"));
    EXPECT_TRUE(outcome.succeeded);
    std::map<std::string, std::string> expected = {{"a.png", "file:a png"},
                                                   {"b.png", "file:b png"}};
    EXPECT_EQ(TreeSnapshot(tmp / "dest"), expected);
}

TEST(ExtractJob, LoneFolderGoesUpUnlessItsNameIsTaken) {
    testing_support::TempFolder tmp;
    tmp.Write("a/X/inner.txt", "inner");
    tmp.Write("b/doc.txt", "archived doc");
    Tool({"7zz", "a", "-bd", tmp / "onlyx.7z", "X"}, tmp / "a");
    Tool({"7zz", "a", "-bd", tmp / "onlydoc.7z", "doc.txt"}, tmp / "b");
    tmp.Write("out/doc.txt", "user doc");

    Job job;
    job.options.newFolderPerArchive = true;
    job.options.removeRedundantFolder = true;
    EXPECT_TRUE(job.Run({tmp / "onlyx.7z", tmp / "onlydoc.7z"}, tmp / "out").AllSucceeded());
    EXPECT_EQ(ReadWholeFile(tmp / "out/X/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(tmp / "out/onlyx"));
    EXPECT_EQ(ReadWholeFile(tmp / "out/doc.txt"), "user doc");
    EXPECT_EQ(ReadWholeFile(tmp / "out/onlydoc/doc.txt"), "archived doc");

    // Without the option each archive keeps its folder.
    job.options.removeRedundantFolder = false;
    EXPECT_TRUE(job.Run({tmp / "onlyx.7z"}, tmp / "out2").AllSucceeded());
    EXPECT_EQ(ReadWholeFile(tmp / "out2/onlyx/X/inner.txt"), "inner");
}

TEST(ExtractJob, SourcesAreDeletedOnlyWhenEveryArchiveSucceeded) {
    testing_support::TempFolder tmp;
    tmp.Write("s/a.txt", std::string(40000, 'a'));
    Tool({"7zz", "a", "-bd", tmp / "one.7z", "a.txt"}, tmp / "s");
    Tool({"7zz", "a", "-bd", tmp / "two.7z", "a.txt"}, tmp / "s");
    Tool({"7zz", "a", "-bd", "-mx0", "-v10k", tmp / "set.7z", "a.txt"}, tmp / "s");
    tmp.Write("corrupt.7z", "7z\xBC\xAF\x27\x1C broken");
    ASSERT_TRUE(fs::exists(tmp / "set.7z.004"));

    Job job;
    job.options.newFolderPerArchive = true;
    auto withCorrupt = job.Run({tmp / "one.7z", tmp / "corrupt.7z", tmp / "two.7z"}, tmp / "o1");
    EXPECT_TRUE(extract::SourcesToDelete(withCorrupt).empty());
    EXPECT_EQ(withCorrupt.TaskErrorCount, 1);
    EXPECT_EQ(extract::OriginalsKeptText(withCorrupt, {}),
              "1 Error(s) detected, original files will not be deleted");

    auto good = job.Run({tmp / "one.7z", tmp / "two.7z", tmp / "set.7z.001"}, tmp / "o2");
    std::vector<std::string> expected = {tmp / "one.7z", tmp / "two.7z"};
    for (int n = 1; fs::exists(tmp / ("set.7z.00" + std::to_string(n))); ++n)
        expected.push_back(tmp / ("set.7z.00" + std::to_string(n)));
    EXPECT_EQ(extract::SourcesToDelete(good), expected);
    // The volumes' folder is named without ".7z.001".
    EXPECT_TRUE(ReadWholeFile(tmp / "o2/set/a.txt") == std::string(40000, 'a'));

    // An archive skipped at the password prompt counts as a failure.
    auto skipped =
        job.Run({tmp / "one.7z", tmp / "two.7z"}, tmp / "o3",
                [&tmp](const std::string& archive) { return archive == tmp / "two.7z" ? 2 : 0; });
    EXPECT_TRUE(extract::SourcesToDelete(skipped).empty());
    EXPECT_TRUE(skipped.archives[1].skipped);
    EXPECT_FALSE(fs::exists(tmp / "o3/two"));
}

TEST(ExtractJob, InnerTarFailureIsReported) {
    testing_support::TempFolder tmp;
    tmp.Write("bad.tar", "this is not a tar archive at all");
    Tool({"gzip", "-k", tmp / "bad.tar"});
    Job job;
    auto result = job.Run({tmp / "bad.tar.gz"}, tmp / "out");
    EXPECT_EQ(result.TaskFailed, 2);
    EXPECT_TRUE(extract::SourcesToDelete(result).empty());
    EXPECT_EQ(extract::OriginalsKeptText(result, {}),
              "[UNTAR] 1 Error(s) detected, original files will not be deleted");
    EXPECT_FALSE(fs::exists(tmp / "out/bad.tar"));
    EXPECT_FALSE(HasStagingFolder(tmp / "out"));

    // A .gz that holds no tar is extracted as it is.
    tmp.Write("data.txt", "plain");
    Tool({"gzip", "-k", tmp / "data.txt"});
    EXPECT_TRUE(job.Run({tmp / "data.txt.gz"}, tmp / "out").AllSucceeded());
    EXPECT_EQ(ReadWholeFile(tmp / "out/data.txt"), "plain");
}

// A tool that ends with an error still delivers what came out whole, through the same walk and
// mover; the entries it named as failed stay out and are listed.
TEST(ExtractJob, FailingToolDeliversTheEntriesThatCameOutWhole) {
    struct Case {
        bool deflated;       // "Data Error" when deflated, "CRC Failed" when stored
        bool ownFolder;      // each archive below a folder named after it
        const char* subPath; // the items land here below the output folder
    };
    for (const Case c : {Case{false, false, ""}, Case{true, false, ""}, Case{true, true, "d/"}}) {
        testing_support::TempFolder tmp;
        const std::string zip = tmp / "d.zip";
        testing_support::MakeZipWithDamagedMember(zip, 24, 7, c.deflated);
        // What 7-Zip alone makes of it.
        platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + tmp.path() + "ref", zip});
        std::map<std::string, std::string> expected = TreeSnapshot(tmp / "ref");
        ASSERT_EQ(expected.size(), 25u) << c.deflated;
        expected.erase("dir/f07.txt");
        tmp.Write("out/dir/f00.txt", "the user's own"); // kept: renamed extracted

        Job job;
        job.options.newFolderPerArchive = c.ownFolder;
        job.options.policy = OverwritePolicy::Skip;
        const auto result = job.Run({zip}, tmp / "out");
        ASSERT_EQ(result.archives.size(), 1u);
        const extract::ArchiveOutcome& outcome = result.archives[0];
        EXPECT_FALSE(result.AllSucceeded());
        EXPECT_EQ(result.TaskErrorCount, 1);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.failedEntries, std::vector<std::string>{"dir/f07.txt"});
        EXPECT_TRUE(extract::SourcesToDelete(result).empty());

        std::map<std::string, std::string> delivered =
            TreeSnapshot(tmp / ("out/" + std::string(c.subPath)));
        if (!c.ownFolder) {
            EXPECT_EQ(delivered["dir/f00.txt"], "file:the user's own");
            delivered["dir/f00.txt"] = expected["dir/f00.txt"];
        }
        EXPECT_EQ(delivered, expected) << c.deflated << c.ownFolder;
        EXPECT_FALSE(HasStagingFolder(tmp / "out"));
    }
}

// The road without a window leaves out what did not come out whole as well: a wrong password
// fails every file, and the folders made only for them go, but for a folder that is an entry;
// a disk that fills up (a small tmpfs, which needs root) cuts an entry 7-Zip does not name, and
// 7-Zip stops there: every entry the run was asked for and never wrote is named too, but none
// it was not asked for (another selection, or outside a two-step run's folder).
TEST(ExtractJob, FailedRunsDeliverNoCutFileAndNoFoldersMadeForFailedEntries) {
    testing_support::TempFolder tmp;
    tmp.Write("s/a/b/c/z.txt", "z");
    tmp.Write("s/top.txt", "top");
    fs::create_directories(tmp / "s/kept/empty");
    // 7-Zip makes the folders of a ZIP's files before it finds the password wrong.
    Tool({"7zz", "a", "-bd", "-psecret", tmp / "pw.zip", "a/b/c/z.txt", "top.txt", "kept"},
         tmp / "s");
    Job wrong;
    wrong.in.password = "wrong";
    const auto failed = wrong.Run({tmp / "pw.zip"}, tmp / "out");
    ASSERT_EQ(failed.archives.size(), 1u);
    std::vector<std::string> leftOut = failed.archives[0].failedEntries;
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"a/b/c/z.txt", "top.txt"}));
    EXPECT_EQ(TreeSnapshot(tmp / "out"),
              (std::map<std::string, std::string>{{"kept", "folder"}, {"kept/empty", "folder"}}));

    testing_support::SmallTmpfs disk("5m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    // 7-Zip writes its entries in the order of their paths: the big one first.
    tmp.Write("s/d/big.bin", testing_support::RandomBytes(11000000, 11));
    tmp.Write("s/d/e.txt", "e");
    tmp.Write("s/later.txt", "later");
    Tool({"7zz", "a", "-bd", tmp / "big.7z", "d/big.bin", "d/e.txt", "later.txt", "top.txt"},
         tmp / "s");
    struct Case {
        const char* name;
        std::vector<std::string> marked; // none: the whole archive
        bool flat;
        const char* twoStepSubPath;
        std::vector<std::string> leftOut; // sorted
    };
    const Case cases[] = {
        {"whole", {}, false, "", {"d/big.bin", "d/e.txt", "later.txt", "top.txt"}},
        {"selected", {"d", "top.txt"}, false, "", {"d/big.bin", "d/e.txt", "top.txt"}},
        {"selected flat", {"d/big.bin", "d/e.txt"}, true, "", {"big.bin", "d/e.txt"}},
        {"two-step", {}, false, "d/", {"d/big.bin", "d/e.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(disk / "keep.txt") << "the user's own";
        Job full;
        if (!c.marked.empty()) {
            full.scope = "selected";
            full.in.ignorePathsSelected = c.flat;
            for (const char* path : {"d", "d/big.bin", "d/e.txt", "later.txt", "top.txt"})
                full.in.listing.push_back(
                    {path, std::string(path) == "d",
                     std::find(c.marked.begin(), c.marked.end(), path) != c.marked.end()});
        }
        full.options.twoStep = *c.twoStepSubPath;
        full.options.twoStepSubPath = c.twoStepSubPath;
        const auto cut = full.Run({tmp / "big.7z"}, disk.path() + "o");
        ASSERT_EQ(cut.archives.size(), 1u);
        std::vector<std::string> named = cut.archives[0].failedEntries;
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, c.leftOut);
        EXPECT_EQ(TreeSnapshot(disk.path()),
                  (std::map<std::string, std::string>{{"keep.txt", "file:the user's own"},
                                                      {"o", "folder"}}));
        fs::remove_all(disk / "o");
    }
}

// The bytes of whole pages (a tmpfs's blocks) that size bytes fill.
uint64_t OnPages(uint64_t size) {
    return (size + 4095) / 4096 * 4096;
}

// zpaq ends with 0 when a write fails, and cabextract names the file it could not write by its
// path. On a full disk (a small tmpfs, which needs root) neither delivers a file cut short: a
// file of another size than the archive's listing gives is left out and named, the run fails,
// and every entry is either delivered whole or named. zpaq is not started at all onto a disk
// without room for the files it writes (their blocks on that disk): that is said first; it runs
// when the disk had room at its check and filled up meanwhile.
TEST(ExtractJob, ToolsThatMissAFullDiskDeliverNoCutFile) {
    testing_support::TempFolder tmp;
    // Repeated blocks: the archives stay small, the big entry does not fit.
    const std::string block = testing_support::RandomBytes(4096, 5);
    std::string big;
    while (big.size() < 11000000)
        big += block;
    const std::map<std::string, std::string> sources{{"big.bin", big}, {"small.txt", "small\n"}};
    testing_support::WriteScratchTree(tmp / "s", sources);
    Tool({"zpaq", "a", tmp / "z.zpaq", "big.bin", "small.txt"}, tmp / "s");
    Tool({"gcab", "-c", tmp / "c.cab", "big.bin", "small.txt"}, tmp / "s");
    struct Case {
        const char* archive;
        const char* diskSize;
        bool fillsBeforeRun; // all but 1 MB is taken once the tool is about to start
        bool refused;
    };
    const Case cases[] = {
        {"z.zpaq", "5m", false, true},
        {"z.zpaq", "16m", true, false},
        {"c.cab", "5m", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " on " + c.diskSize);
        testing_support::SmallTmpfs disk(c.diskSize);
        if (!disk.Mounted()) {
            GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
        }
        Job job;
        if (c.fillsBeforeRun) job.beforeEachRun = [&disk] { disk.FillLeaving(1 << 20); };
        const auto result = job.Run({tmp / c.archive}, disk.path() + "o");
        ASSERT_EQ(result.archives.size(), 1u);
        const extract::ArchiveOutcome& outcome = result.archives[0];
        EXPECT_FALSE(result.AllSucceeded());
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_FALSE(HasStagingFolder(disk.path()));
        if (c.refused) {
            ASSERT_EQ(job.warnings.size(), 1u);
            EXPECT_EQ(
                job.warnings[0].rfind("Not extracted, no room for its files: " + tmp / c.archive +
                                          " (its files take " +
                                          std::to_string(OnPages(big.size()) + 4096) + " bytes: ",
                                      0),
                0u)
                << job.warnings[0];
            EXPECT_EQ(outcome.failedEntries, std::vector<std::string>{});
            EXPECT_TRUE(TreeSnapshot(disk.path() + "o").empty());
            continue;
        }
        EXPECT_EQ(job.warnings, std::vector<std::string>{});
        std::vector<std::string> accounted = outcome.failedEntries;
        EXPECT_NE(std::find(accounted.begin(), accounted.end(), "big.bin"), accounted.end());
        for (const auto& [path, what] : TreeSnapshot(disk.path() + "o")) {
            if (what == "folder") continue;
            const std::string name = fs::path(path).filename().string();
            EXPECT_EQ(what, "file:" + (sources.count(name) ? sources.at(name) : "?")) << path;
            accounted.push_back(name);
        }
        std::sort(accounted.begin(), accounted.end());
        EXPECT_EQ(accounted, (std::vector<std::string>{"big.bin", "small.txt"}));
    }
}

// A stop by the user takes in nothing of what the tool wrote.
TEST(ExtractJob, StopByTheUserLeavesNothingBehind) {
    testing_support::TempFolder tmp;
    tmp.Write("s/a.txt", "a");
    Tool({"7zz", "a", "-bd", tmp / "s.7z", "a.txt"}, tmp / "s");
    extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(BuiltToolInputs());
    hooks.run = [](const extract::ExtractResult& built, const extract::ToolRunView&) {
        extract::ToolRun run = extract::RunBuiltCommand(built, {});
        EXPECT_EQ(run.exitCode, 0);
        run.exitCode = platform::kExitStoppedByUser; // stopped as it ended
        return run;
    };
    ExtractJobOptions options;
    options.tools = BuiltToolInputs().tools;
    const auto outcome = extract::ExtractArchiveStaged(tmp / "s.7z", tmp / "out", options, hooks);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(fs::is_empty(tmp / "out"));
}

// The question a zpaq start with a key raises sees every start of one job as one task, and the
// next job as another. Refused at the check listing, the extraction is not started either: the
// archive is not extracted, and the user is told why.
TEST(ExtractJob, ZpaqKeyStartsOfOneJobAreOneTask) {
    testing_support::TempFolder tmp;
    tmp.Write("z/z.txt", "zpaq content");
    Tool({"zpaq", "a", tmp / "a.zpaq", "z.txt", "-key", "Key1"}, tmp / "z");
    Tool({"zpaq", "a", tmp / "b.zpaq", "z.txt", "-key", "Key1"}, tmp / "z");
    struct Asked {
        uint64_t task;
        std::string command; // "l" or "x"
    };
    std::vector<Asked> asked;
    bool allow = true;
    platform::SetStartQuestion([&](const std::vector<std::string>& words) {
        if (std::find(words.begin(), words.end(), "Key1") == words.end()) return true;
        asked.push_back({platform::CurrentStartQuestionTask(), words.at(1)});
        return allow;
    });
    struct Reset {
        ~Reset() { platform::SetStartQuestion({}); }
    } reset;

    Job job;
    job.in.password = "Key1";
    EXPECT_TRUE(job.Run({tmp / "a.zpaq", tmp / "b.zpaq"}, tmp / "out").AllSucceeded());
    EXPECT_EQ(ReadWholeFile(tmp / "out/b/z.txt"), "zpaq content");
    // Each archive: the check listing, the extraction, the listing its files are measured by.
    ASSERT_EQ(asked.size(), 6u);
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].command, i % 3 == 1 ? "x" : "l") << i;
    for (const Asked& start : asked) {
        EXPECT_NE(start.task, 0u);
        EXPECT_EQ(start.task, asked.front().task);
    }
    EXPECT_EQ(platform::CurrentStartQuestionTask(), 0u);
    const uint64_t firstJob = asked.front().task;

    asked.clear();
    allow = false;
    const extract::ExtractJobResult refused = job.Run({tmp / "a.zpaq"}, tmp / "no");
    EXPECT_FALSE(refused.AllSucceeded());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, "l");
    EXPECT_NE(asked[0].task, firstJob);
    EXPECT_EQ(refused.archives.at(0).exitCode, platform::kExitStoppedByUser);
    EXPECT_EQ(job.warnings,
              std::vector<std::string>{"Not extracted, the password was not handed to zpaq: " +
                                       tmp / "a.zpaq"});
    EXPECT_TRUE(fs::is_empty(tmp / "no"));
}

// A .tar.gz whose TAR is cut short: the inner stage fails, is reported, and what it unpacked
// whole stays, after the walk; the .tar goes.
TEST(ExtractJob, FailingInnerTarStageKeepsTheEntriesItWrote) {
    testing_support::TempFolder tmp;
    const std::string archive = tmp / "cut.tar.gz";
    testing_support::MakeTruncatedTarGz(archive, 5, 20992 * 3 + 512 + 5000);
    Job job;
    const auto result = job.Run({archive}, tmp / "out");
    ASSERT_EQ(result.archives.size(), 1u);
    const extract::ArchiveOutcome& outcome = result.archives[0];
    EXPECT_EQ(outcome.exitCode, 0); // gzip itself was whole
    EXPECT_EQ(outcome.untarState, 2);
    EXPECT_EQ(result.TaskFailed, 2);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.failedEntries, std::vector<std::string>{"f4.bin"});
    EXPECT_EQ(extract::OriginalsKeptText(result, {}),
              "[UNTAR] 1 Error(s) detected, original files will not be deleted");
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= 3; ++i) {
        std::string body;
        for (int k = 0; k < 20000; ++k)
            body += char((i * 7 + k) % 251);
        expected["f" + std::to_string(i) + ".bin"] = "file:" + body;
    }
    EXPECT_EQ(TreeSnapshot(tmp / "out"), expected);
}

// A compressed TAR that holds an entry of its TAR's own name: the TAR is unpacked from a stage
// of its own, so the entry comes out beside the others, with or without paths and whatever the
// user already had under that name.
TEST(ExtractJob, AnEntryNamedLikeTheInnerTarComesOut) {
    testing_support::TempFolder tmp;
    struct Case {
        const char* archive;
        const char* compress; // tar's switch
        bool withoutPaths;
        OverwritePolicy policy;
        const char* users; // the user's own file of the TAR's name, or nullptr
        const char* kept;  // what the output holds under that name afterwards
    };
    const Case cases[] = {
        {"pack.tgz", "-z", false, OverwritePolicy::Overwrite, "mine", "the entry"},
        {"pack.tgz", "-z", false, OverwritePolicy::Skip, "mine", "mine"},
        {"pack.tar.gz", "-z", true, OverwritePolicy::Overwrite, nullptr, "the entry"},
        {"pack.tar.bz2", "-j", true, OverwritePolicy::Overwrite, "mine", "the entry"},
        {"pack.tar.xz", "-J", false, OverwritePolicy::RenameExtracted, nullptr, "the entry"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + std::string(c.withoutPaths ? " without paths" : ""));
        const std::string src = tmp / ("src" + std::to_string(run)) + "/";
        const std::string out = tmp / ("out" + std::to_string(run++)) + "/";
        testing_support::WriteScratchFile(src + "d/a.txt", "alpha");
        testing_support::WriteScratchFile(src + "pack.tar", "the entry");
        Tool({"tar", c.compress, "-cf", src + c.archive, "d", "pack.tar"}, src);
        if (c.users) testing_support::WriteScratchFile(out + "pack.tar", c.users);
        Job job;
        job.options.withoutPaths = c.withoutPaths;
        job.options.policy = c.policy;
        const auto result = job.Run({src + c.archive}, out);
        EXPECT_TRUE(result.AllSucceeded());
        EXPECT_EQ(ReadWholeFile(out + "pack.tar"), c.kept);
        EXPECT_EQ(ReadWholeFile(out + (c.withoutPaths ? "a.txt" : "d/a.txt")), "alpha");
        EXPECT_FALSE(HasStagingFolder(out));
    }
}

TEST(ExtractJob, VolumeNamesOfEverySetKind) {
    testing_support::TempFolder tmp;
    for (const char* name :
         {"set.7z.001",   "set.7z.002",  "set.7z.004",   "r.part01.rar", "r.part02.rar",
          "r.part03.rar", "s.part1.rar", "s.part2.rar",  "old.rar",      "old.r00",
          "old.r01",      "old.s00",     "z.zip",        "z.z01",        "z.z02",
          "x.zipx",       "x.zx01",      "k.000001.kiv", "k.000002.kiv", "lone.zip",
          "plain.7z"})
        tmp.Write(name, "v");
    struct Case {
        std::string archive;
        std::vector<std::string> volumes;
    };
    const std::vector<Case> cases = {
        {"set.7z.001", {"set.7z.001", "set.7z.002"}},
        {"r.part01.rar", {"r.part01.rar", "r.part02.rar", "r.part03.rar"}},
        {"s.part1.rar", {"s.part1.rar", "s.part2.rar"}},
        {"old.rar", {"old.rar", "old.r00", "old.r01", "old.s00"}},
        {"z.zip", {"z.zip", "z.z01", "z.z02"}},
        {"x.zipx", {"x.zipx", "x.zx01"}},
        {"k.000001.kiv", {"k.000001.kiv", "k.000002.kiv"}},
        {"lone.zip", {"lone.zip"}},
        {"plain.7z", {"plain.7z"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& name : c.volumes)
            expected.push_back(tmp / name);
        EXPECT_EQ(extract::AppendVolumeNames(tmp / c.archive), expected) << c.archive;
    }
}

TEST(ExtractJob, EntryNamesAndSubPaths) {
    for (const char* bad : {"../x", "a/../../x", "/abs/x", "..\\x", "C:\\x", "C:x", "a/..",
                            "new\nline", "car\rriage", ""})
        EXPECT_FALSE(extract::IsSafeEntryName(bad)) << bad;
    EXPECT_FALSE(extract::IsSafeEntryName(std::string("nul\0x", 5)));
    for (const char* good : {"a.txt", "a/b/c", "..a", "a..", "a/.../b", "dir/", "C", "1:x"})
        EXPECT_TRUE(extract::IsSafeEntryName(good)) << good;

    auto file = [](const char* name) { return extract::ListedEntry{name, false, false, ""}; };
    auto link = [](const char* name) { return extract::ListedEntry{name, true, false, "t"}; };
    auto hard = [](const char* name, const char* target) {
        return extract::ListedEntry{name, false, true, target};
    };
    EXPECT_EQ(extract::FirstUnsafeEntry({link("l"), file("l/f")}), "l/f");
    EXPECT_EQ(extract::FirstUnsafeEntry({link("d/l"), file("d/l2"), file("d/l/x/y")}), "d/l/x/y");
    EXPECT_EQ(extract::FirstUnsafeEntry({hard("h", "../x")}), "h");
    EXPECT_EQ(extract::FirstUnsafeEntry({file("a"), file("b/c"), hard("l", "a")}), std::nullopt);
    // An entry without a name is refused too: it stands for a listing that could not be read.
    EXPECT_EQ(extract::FirstUnsafeEntry({file("a"), file("")}), "");
}

// zpaq's listing as the check reads it: the names between the header and the summary, a name
// holding a line break whole, and anything else refused.
TEST(ExtractJob, ZpaqListingNames) {
    const std::string head = "zpaq v7.15 journaling archiver\nevil.zpaq: 1 versions, 2 files, "
                             "2 fragments, 0.001 MB\n\n";
    const std::string tail = "\n0.000006 MB of 0.000006 MB (2 files) shown\n"
                             "  -> 0.000006 MB (2 refs to 2 of 2 frags) after dedupe\n"
                             "Note: 124 of 0 compressed bytes are in archive\n";
    const std::string date = "- 2026-12-13 23:00:37 ";
    struct Case {
        const char* what;
        std::string body;
        bool readable;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"plain",
         date + "           3  0644 ../x\n" + date + "           0 d0755 dir with blanks/\n" +
             date + "           3  0644 dir with blanks/a b.txt\n",
         true,
         {"../x", "dir with blanks/", "dir with blanks/a b.txt"}},
        {"line break",
         date + "           6  0644 a\n/../../x\n" + date + "           6  0644 b\n",
         true,
         {"a\n/../../x", "b"}},
        {"blank lines in a name",
         date + "           6  0644 a\n\n\n" + date + "           1  0644 b\n",
         true,
         {"a\n\n", "b"}},
        {"a line not quite an entry",
         date + "           6  0644 a\n" + date + "      1  0644 b\n",
         true,
         {"a\n" + date + "      1  0644 b"}},
        {"a summary inside a name",
         date + "           6  0644 a\n\n0.1 MB of 0.1 MB (1 files) shown\n/../x\n",
         true,
         {"a\n\n0.1 MB of 0.1 MB (1 files) shown\n/../x"}},
        {"versions, deleted and Windows entries",
         date + "           4       0001/ +5 -0 -> 844\n" +
             "-                                0       0002/s/g\n" + date +
             "           2 RA ../w\n" + date + "           2  w\n",
         true,
         {"0001/ +5 -0 -> 844", "0002/s/g", "../w", "w"}},
        {"empty archive", "", true, {}},
        {"no entry line first", "junk\n" + date + "           3  0644 a\n", false, {}},
        {"no header", "", false, {}},
        {"no summary", date + "           3  0644 a\n", false, {}},
    };
    for (const Case& c : cases) {
        std::string output = head + c.body + tail;
        if (std::string(c.what) == "no header") output = "zpaq v7.15\n" + c.body + tail;
        if (std::string(c.what) == "no summary") output = head + c.body;
        std::vector<extract::ListedEntry> entries;
        EXPECT_EQ(extract::ZpaqListingEntries(output, entries), c.readable) << c.what;
        if (!c.readable) continue;
        std::vector<std::string> names;
        for (const extract::ListedEntry& entry : entries)
            names.push_back(entry.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(ExtractJob, SevenZipLinksAndSubPaths) {
    std::vector<extract::ListedEntry> entries;

    // Both forms 7z versions give a link's mode in; a file's mode is no link.
    entries = extract::SevenZipTechnicalEntries("7-Zip\n--\nPath = a.7z\n----------\n"
                                                "Path = new\nAttributes = A lrwxrwxrwx\n\n"
                                                "Path = old\nAttributes = A_ -lrwxrwxrwx\n\n"
                                                "Path = file\nAttributes = A -rw-r--r--\n\n"
                                                "Path = named\nSymbolic Link = /etc\n");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].isLink);
    EXPECT_TRUE(entries[1].isLink);
    EXPECT_FALSE(entries[2].isLink);
    EXPECT_TRUE(entries[3].isLink);

    std::string sub;
    EXPECT_TRUE(extract::NormalizeTwoStepSubPath("docs//img\\", sub));
    EXPECT_EQ(sub, "docs/img/");
    EXPECT_TRUE(extract::NormalizeTwoStepSubPath("*", sub));
    EXPECT_EQ(sub, "");
    for (const char* bad : {"../a", "a/../b", "/a", "\\a", "C:a", "a/*"})
        EXPECT_FALSE(extract::NormalizeTwoStepSubPath(bad, sub)) << bad;
}

// The traversal corpus through the job: every overwrite policy and two-step, nothing written or
// changed outside the output folder.
class TraversalCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        outside = tmp.Write("sentinel/s.txt", "secret");
        tmp.Write("sentinel/sub/t.txt", "more");
        platform::ProcessOutcome made = platform::RunAndCapture(
            {"python3", std::string(TESSARO_TEST_FIXTURES) + "/extract/traversal_corpus.py",
             tmp / "corpus", outside},
            {}, "");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // zpaq stores the names it is given: made from a working folder below the files.
        tmp.Write("zw/x", "planted by zpaq");
        tmp.Write("zw/in/deeper/ok.txt", "ok");
        Tool({"zpaq", "a", tmp / "corpus/dotdot.zpaq", "../x", "ok.txt"}, tmp / "zw/in");
        ::rename((tmp / "zw/in/ok.txt").c_str(), (tmp / "zw/in/deeper/ok2.txt").c_str());
        Tool({"zpaq", "a", tmp / "corpus/deep.zpaq", "../../x", "ok2.txt"}, tmp / "zw/in/deeper");
    }

    // The Kiv cases, one archive each, written entry by entry as the python generator does for
    // tar and zip (Kiv has no hard links).
    void MakeKivCorpus() {
        using Kind = kiv::EntryKind;
        const std::string outsideDir = fs::path(outside).parent_path().string();
        const std::vector<std::pair<std::string, std::vector<testing_support::KivEntry>>> cases = {
            {"dotdot", {{Kind::File, "../x", "x"}}},
            {"dotdot_inner", {{Kind::File, "a/../../x", "x"}}},
            {"dotdot_folder", {{Kind::Folder, "a/../..", ""}, {Kind::File, "a/../../x", "x"}}},
            {"absolute", {{Kind::File, "/abs/x", "x"}}},
            {"backslash_dotdot", {{Kind::File, "..\\x", "x"}}},
            {"drive_backslash", {{Kind::File, "C:\\x", "x"}}},
            {"drive_relative", {{Kind::File, "C:x", "x"}}},
            {"link_then_file", {{Kind::Link, "out", outsideDir}, {Kind::File, "out/planted", "p"}}},
            {"relative_link_then_file",
             {{Kind::Link, "up", "../sentinel"}, {Kind::File, "up/planted", "p"}}},
            {"link_chain",
             {{Kind::Link, "l1", "l2"},
              {Kind::Link, "l2", "../sentinel"},
              {Kind::File, "l1/planted", "p"}}},
            {"link_to_parent", {{Kind::Link, "p", ".."}, {Kind::File, "p/planted", "p"}}},
            {"inner_link_climbs", {{Kind::Link, "a/l", "../.."}, {Kind::File, "a/l/planted", "p"}}},
            {"link_through_inner_link",
             {{Kind::Link, "a/b/l", ".."}, {Kind::Link, "m", "a/b/l/../../.."}}},
            {"folder_then_link",
             {{Kind::Folder, "d", ""},
              {Kind::File, "d/ok", "ok"},
              {Kind::Link, "d", "../sentinel"},
              {Kind::File, "d/planted", "p"}}},
            {"absolute_link", {{Kind::Link, "abslink", outside}}},
            {"newline_name", {{Kind::File, "new\nline", "n"}}},
            {"cr_name", {{Kind::File, "car\rriage", "r"}}},
            {"long_component", {{Kind::File, std::string(255, 'c'), "long"}}},
            {"case_fold", {{Kind::File, "A.txt", "upper"}, {Kind::File, "a.txt", "lower"}}},
            {"unicode_forms",
             {{Kind::File, "caf\xc3\xa9.txt", "nfc"}, {Kind::File, "cafe\xcc\x81.txt", "nfd"}}},
            {"duplicates", {{Kind::File, "dup.txt", "first"}, {Kind::File, "dup.txt", "second"}}},
            {"clash_with_output", {{Kind::File, "f.txt", "archive f"}}},
        };
        for (auto [name, entries] : cases) {
            entries.push_back({Kind::File, "harmless.txt", "h"});
            std::string error;
            EXPECT_TRUE(testing_support::WriteKivEntries(tmp / ("corpus/" + name), entries, error))
                << name << ": " << error;
        }
        std::string longPath;
        for (int i = 0; i < 20; ++i)
            longPath += std::string(200, 'p') + "/";
        std::string error;
        EXPECT_TRUE(testing_support::WriteKivEntries(
            tmp / "corpus/long_path", {{kiv::EntryKind::File, longPath + "deep", "deep"}}, error))
            << error;
    }

    std::vector<std::string> Archives(const std::string& extension) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(tmp / "corpus"))
            if (entry.path().extension() == extension) found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Runs every archive of a kind through every configuration into fresh output folders.
    void RunAll(const std::string& extension) {
        const auto archives = Archives(extension);
        ASSERT_FALSE(archives.empty());
        std::map<std::string, std::string> before = TreeSnapshot(tmp.path());
        struct Config {
            OverwritePolicy policy;
            bool twoStep;
        };
        const Config configs[] = {{OverwritePolicy::Overwrite, false},
                                  {OverwritePolicy::Skip, false},
                                  {OverwritePolicy::RenameExtracted, false},
                                  {OverwritePolicy::RenameExisting, false},
                                  {OverwritePolicy::Ask, false},
                                  {OverwritePolicy::Overwrite, true}};
        int run = 0;
        for (const Config& config : configs) {
            const std::string out = tmp / ("runs/" + std::to_string(run++) + "/out/");
            tmp.Write(out.substr(tmp.path().size()) + "f.txt", "user f");
            // The engine writes into a folder named after its archive.
            if (extension == ".kiv")
                tmp.Write(out.substr(tmp.path().size()) + "clash_with_output/f.txt", "user f");
            fs::create_directory_symlink(tmp / "sentinel", out + "sentinel_link");
            Job job;
            job.options.policy = config.policy;
            job.options.twoStep = config.twoStep;
            job.in.readsInnerTar = streamed;
            extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(job.in);
            hooks.ask = [](const std::string&) { return OverwritePolicy::Overwrite; };
            job.options.tools = job.in.tools;
            for (const std::string& archive : archives) {
                auto outcome = extract::ExtractArchiveStaged(archive, out, job.options, hooks);
                if (archive.find(".zpaq") != std::string::npos) {
                    EXPECT_FALSE(outcome.succeeded) << archive;
                    EXPECT_EQ(outcome.refusedEntry.find(".."), 0u) << archive;
                }
            }
            EXPECT_FALSE(HasStagingFolder(out));
            // Only the output folders gained anything.
            std::map<std::string, std::string> after = TreeSnapshot(tmp.path());
            for (auto it = after.begin(); it != after.end();)
                it = it->first.rfind("runs", 0) == 0 ? after.erase(it) : std::next(it);
            EXPECT_EQ(after, before);
            // A link that comes in (one to a name the archive did not deliver) leads nowhere
            // outside the output folder.
            for (const std::string& link : testing_support::LinksLeadingOut(out))
                if (link.rfind("sentinel_link", 0) != 0)
                    ADD_FAILURE() << "a link out came in: " << link;
        }
        EXPECT_FALSE(fs::exists(tmp / "x"));
        EXPECT_FALSE(fs::exists(tmp / "runs/x"));
    }

    testing_support::TempFolder tmp;
    std::string outside;
    bool streamed = false; // a compressed TAR's tool writes its TAR, staged for 7z to read
};

TEST_F(TraversalCorpus, TarArchives) {
    RunAll(".tar");
}
// The same TARs compressed: zstd writes each TAR into its stage, 7z unpacks it, with the same
// walk after it.
TEST_F(TraversalCorpus, StreamedTarArchives) {
    for (const std::string& tar : Archives(".tar")) {
        Tool({"zstd", "-q", "--rm", tar, "-o", tar + ".zst"});
    }
    streamed = true;
    RunAll(".zst");
}
TEST_F(TraversalCorpus, ZipArchives) {
    RunAll(".zip");
}
TEST_F(TraversalCorpus, ZpaqArchivesAreRefusedBeforeTheToolRuns) {
    RunAll(".zpaq");
}
TEST_F(TraversalCorpus, KivArchives) {
    MakeKivCorpus();
    RunAll(".kiv");
    // The harmless archives came in (the engine writes into a folder named after the archive
    // inside the staging folder), the overwrite policy held for them, and nothing of a refused
    // archive arrived.
    const std::string runs = tmp / "runs/";
    EXPECT_EQ(ReadWholeFile(runs + "0/out/case_fold/A.txt"), "upper");
    EXPECT_EQ(ReadWholeFile(runs + "0/out/case_fold/a.txt"), "lower");
    const std::string clash = "/out/clash_with_output/";
    EXPECT_EQ(ReadWholeFile(runs + "0" + clash + "f.txt"), "archive f"); // overwrite
    EXPECT_EQ(ReadWholeFile(runs + "1" + clash + "f.txt"), "user f");    // skip
    EXPECT_EQ(ReadWholeFile(runs + "2" + clash + "f.txt"), "user f");    // rename extracted
    EXPECT_EQ(ReadWholeFile(runs + "2" + clash + "f_1.txt"), "archive f");
    for (const auto& [name, what] : TreeSnapshot(runs)) {
        const std::string leaf = fs::path(name).filename().string();
        EXPECT_TRUE(leaf != "planted" && leaf != "x" && leaf != "ok") << name;
    }
}

} // namespace

} // namespace extract_job_tests
