#include "extract/ExtractJob.h"
#include "extract/UnfinishedEntries.h"
#include "support/ExtractTools.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace staged_links_tests {

// Links in archives, extracted by the job with the real tools: the staging walk, not 7-Zip's
// own rule on "..", judges each link, and a failed run keeps the hard links it wrote whole.
namespace {

namespace fs = std::filesystem;
using testing_support::Tool;

struct Job {
    extract::ExtractInputs in = testing_support::BuiltToolInputs();
    extract::ExtractJobOptions options;
    std::vector<std::string> warnings;

    extract::ExtractJobResult Run(const std::string& archive, const std::string& output) {
        options.tools = in.tools;
        extract::ExtractJobHooks hooks = extract::MakeDirectJobHooks(in);
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
        return extract::RunExtractJobItems({archive}, output, options, hooks);
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct Format {
    const char* name;
    const char* archive;
    std::vector<std::vector<std::string>> make; // run in the folder that holds t/
    bool streamed = false;                      // the compressed TAR's TAR is read staged
};

void PrintTo(const Format& format, std::ostream* out) {
    *out << format.name;
}

class InTreeLinks : public ::testing::TestWithParam<Format> {};

// t/sub/uplink -> ../top.txt stays in the tree and comes back as a link, and so does t/sub/beside
// -> ../../x, which the archive lacks but which stays inside the output folder; t/sub/out -> /x
// leads outside it and is left out, said, and the run ends with 2.
TEST_P(InTreeLinks, ComeBackAndLinksOutOfTheTreeAreRefused) {
    const Format& format = GetParam();
    testing_support::TempFolder tmp;
    tmp.Write("src/t/top.txt", "top");
    fs::create_directories(tmp / "src/t/sub");
    fs::create_symlink("../top.txt", tmp / "src/t/sub/uplink");
    fs::create_symlink("../../x", tmp / "src/t/sub/beside");
    fs::create_symlink("/x", tmp / "src/t/sub/out");
    for (const std::vector<std::string>& step : format.make)
        ASSERT_EQ(Tool(step, tmp / "src"), 0);

    Job job;
    job.in.readsInnerTar = format.streamed;
    const extract::ExtractJobResult result =
        job.Run(tmp / ("src/" + std::string(format.archive)), tmp / "out");
    ASSERT_EQ(result.archives.size(), 1u);
    const extract::ArchiveOutcome& outcome = result.archives[0];
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.removedLinks, std::vector<std::string>{"t/sub/out"});

    const std::map<std::string, std::string> expected = {{"t", "folder"},
                                                         {"t/sub", "folder"},
                                                         {"t/sub/beside", "link:../../x"},
                                                         {"t/sub/uplink", "link:../top.txt"},
                                                         {"t/top.txt", "file:top"}};
    EXPECT_EQ(testing_support::TreeSnapshot(tmp / "out"), expected);
    ASSERT_EQ(job.warnings.size(), 1u) << Joined(job.warnings);
    EXPECT_NE(job.warnings[0].find("links that lead outside the output folder"), std::string::npos)
        << job.warnings[0];
    EXPECT_NE(job.warnings[0].find("t/sub/out"), std::string::npos) << job.warnings[0];
    EXPECT_FALSE(fs::exists(tmp / "x"));
}

const std::vector<std::string> kTar = {"tar", "cf", "t.tar", "t"};

INSTANTIATE_TEST_SUITE_P(
    EveryFormatOf7Zip, InTreeLinks,
    ::testing::Values(
        Format{"SevenZip", "t.7z", {{"7zz", "a", "-snl", "t.7z", "t"}}},
        Format{"Zip", "t.zip", {{"7zz", "a", "-snl", "t.zip", "t"}}},
        Format{"Tar", "t.tar", {kTar}},
        Format{"TarGz", "t.tar.gz", {{"tar", "czf", "t.tar.gz", "t"}}},
        Format{"TarGzStreamed", "t.tar.gz", {{"tar", "czf", "t.tar.gz", "t"}}, true},
        Format{"TarBz2", "t.tar.bz2", {{"tar", "cjf", "t.tar.bz2", "t"}}},
        Format{"TarXz", "t.tar.xz", {{"tar", "cJf", "t.tar.xz", "t"}}, true},
        Format{"TarZst", "t.tar.zst", {kTar, {"zstd", "-q", "--rm", "t.tar"}}},
        Format{"TarZstStreamed", "t.tar.zst", {kTar, {"zstd", "-q", "--rm", "t.tar"}}, true},
        Format{"TarBr", "t.tar.br", {kTar, {"brotli", "--rm", "t.tar"}}},
        Format{"Wim", "t.wim", {{"7zz", "a", "-snl", "t.wim", "t"}}},
        Format{"SelfExtracting",
               "t.exe",
               {{"7zz", "a", "-snl", "-sfx/usr/lib/p7zip/7zCon.sfx", "t.exe", "t"}}}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

// A hard link is listed with size 0 and the name of the file it links to: its size is that
// file's.
TEST(StagedLinks, HardLinkIsListedWithTheSizeOfItsFile) {
    const extract::ListedEntrySizes listed =
        extract::SevenZipListedSizes("--\nPath = h.tar\nType = tar\n\n----------\n"
                                     "Path = src2/b.txt\nSize = 6\nHard Link = \n\n"
                                     "Path = src2/a.txt\nSize = 0\nHard Link = src2/b.txt\n\n"
                                     "Path = src2/c.txt\nSize = 0\nHard Link = src2/gone.txt\n");
    uint64_t size = 0;
    ASSERT_TRUE(listed.SizeOf("src2/a.txt", size));
    EXPECT_EQ(size, 6u);
    ASSERT_TRUE(listed.SizeOf("src2/b.txt", size));
    EXPECT_EQ(size, 6u);
    // Linked to a file the listing does not size: no size is known.
    EXPECT_FALSE(listed.SizeOf("src2/c.txt", size));
}

// A run that fails on a hostile link keeps both names of a hard-linked file 7-Zip wrote whole.
TEST(StagedLinks, FailedRunKeepsHardLinkedFilesWrittenWhole) {
    testing_support::TempFolder tmp;
    tmp.Write("src/src2/a.txt", "hello\n");
    fs::create_hard_link(tmp / "src/src2/a.txt", tmp / "src/src2/b.txt");
    fs::create_symlink("../../etc/passwd", tmp / "src/src2/evil");
    ASSERT_EQ(Tool({"tar", "cf", "h.tar", "src2"}, tmp / "src"), 0);

    Job job;
    const extract::ExtractJobResult result = job.Run(tmp / "src/h.tar", tmp / "out");
    ASSERT_EQ(result.archives.size(), 1u);
    const extract::ArchiveOutcome& outcome = result.archives[0];
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.failedEntries, std::vector<std::string>{"src2/evil"});
    const std::map<std::string, std::string> expected = {
        {"src2", "folder"}, {"src2/a.txt", "file:hello\n"}, {"src2/b.txt", "file:hello\n"}};
    EXPECT_EQ(testing_support::TreeSnapshot(tmp / "out"), expected);
    EXPECT_EQ(fs::hard_link_count(tmp / "out/src2/a.txt"), 2u);
}

} // namespace

} // namespace staged_links_tests
