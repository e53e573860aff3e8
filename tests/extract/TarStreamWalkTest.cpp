// The walk of a TAR's headers as its stream passes, held to 7-Zip's own reading of the same stream:
// TARs made by GNU tar (long names, sparse files with extension blocks, pax headers), sound and
// with one header damaged, fed in chunks of every kind of size. Where the walk stops at the
// damaged header, 7-Zip reading the stream counted the same entries before it, and said nothing.
#include "extract/TarStreamWalk.h"

#include "extract/StagedTar.h"
#include "platform/ChildProcess.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tar_stream_walk_tests {

namespace {

struct Case {
    const char* name;
    std::vector<std::string> tarSwitches;
    bool sparse; // a file with many holes: old GNU sparse headers with extension blocks
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"gnu", {"--format=gnu"}, false},
    {"pax", {"--format=pax"}, false},
    {"ustar", {"--format=ustar"}, false},
    {"sparse", {"--format=gnu", "-S"}, true},
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TarStreamWalkTest : public ::testing::TestWithParam<Case> {
protected:
    // The TAR of a tree with a long name (a prefix and a name), a folder and small files, made by
    // GNU tar.
    std::string MakeTar(const Case& c) {
        const std::string src = temp.path() + "src/";
        std::vector<std::pair<std::string, std::string>> files = {
            {"a.txt", "a\n"},
            {std::string(90, 'p') + "/" + std::string(80, 'n') + ".txt", "long\n"},
            {"d/b.bin", testing_support::RandomBytes(70000, 3)},
            {"d/c.txt", "c\n"},
            {"e.txt", "e\n"},
        };
        for (const auto& [name, content] : files)
            testing_support::WriteScratchFile(src + name, content);
        std::vector<std::string> words{"tar", "-cf", temp.path() + "t.tar"};
        words.insert(words.end(), c.tarSwitches.begin(), c.tarSwitches.end());
        for (const char* name : {"a.txt", "d", "e.txt"})
            words.push_back(name);
        words.push_back(files[1].first);
        // Last: 7-Zip reading a stream crashes on a sparse entry.
        if (c.sparse) {
            std::ofstream image(src + "holes.img", std::ios::binary);
            for (int i = 0; i < 40; ++i) {
                image.seekp(long(i) * 65536);
                image << "block " << i;
            }
            image.seekp(40L * 65536);
            image << '\0';
            words.push_back("holes.img");
        }
        const platform::ProcessOutcome made = platform::RunAndCapture(words, {}, src);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return ReadAll(temp.path() + "t.tar");
    }

    // The offsets of the headers of the TAR's entries, as GNU tar lists them.
    std::vector<uint64_t> HeaderOffsets() {
        const platform::ProcessOutcome listed =
            platform::RunAndCapture({"tar", "-tRf", temp.path() + "t.tar"});
        std::vector<uint64_t> offsets;
        size_t at = 0;
        while ((at = listed.output.find("block ", at)) != std::string::npos) {
            at += 6;
            offsets.push_back(std::stoull(listed.output.substr(at)) * 512);
        }
        return offsets;
    }

    // 7-Zip's test of the TAR, as a file or as a stream: its exit code and output.
    platform::ProcessOutcome SevenZipTest(const std::string& tar, bool stream) {
        std::ofstream(temp.path() + "s.tar", std::ios::binary | std::ios::trunc) << tar;
        return platform::RunAndCapture(
            {"sh", "-c",
             std::string("7z t ") + (stream ? "-si -ttar < '" : "'") + temp.path() + "s.tar'"});
    }

    testing_support::TempFolder temp;
};

// Fed in chunks of sizes 1, 7, 511, 512, 513, 4096 and the whole: the same walk.
extract::TarStreamWalk Walked(const std::string& tar, size_t chunk) {
    extract::TarStreamWalk walk;
    for (size_t at = 0; at < tar.size(); at += chunk)
        walk.Feed(std::string_view(tar).substr(at, chunk));
    return walk;
}

} // namespace

TEST_P(TarStreamWalkTest, SoundTarWalksToItsEndAndCountsWhat7ZipCounts) {
    const std::string tar = MakeTar(GetParam());
    const platform::ProcessOutcome read = SevenZipTest(tar, false);
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const auto counts = extract::SevenZipCounts(read.output);
    ASSERT_TRUE(counts) << read.output;
    for (const size_t chunk :
         {size_t(1), size_t(7), size_t(511), size_t(512), size_t(513), size_t(4096), tar.size()}) {
        SCOPED_TRACE(chunk);
        const extract::TarStreamWalk walk = Walked(tar, chunk);
        EXPECT_TRUE(walk.done());
        EXPECT_FALSE(walk.stoppedAtUnreadHeader());
        EXPECT_EQ(walk.entries(), counts->files + counts->folders);
    }
    // The judge lets a sound run stand.
    const platform::StreamWatch watch = extract::TarStreamWatch();
    watch.see(tar);
    EXPECT_FALSE(watch.judge(0, read.output));
}

TEST_P(TarStreamWalkTest, DamagedHeaderStopsTheWalkWhere7ZipStopped) {
    std::string tar = MakeTar(GetParam());
    const std::vector<uint64_t> offsets = HeaderOffsets();
    ASSERT_GE(offsets.size(), 4u);
    // The checksum of the fourth entry's header no longer holds.
    const uint64_t damaged = offsets[3];
    tar[damaged + 148] = '9';
    const platform::ProcessOutcome read = SevenZipTest(tar, true);
    // Read as a stream, 7-Zip ends well with fewer entries and says nothing of the damage.
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const auto counts = extract::SevenZipCounts(read.output);
    ASSERT_TRUE(counts) << read.output;
    for (const size_t chunk : {size_t(1), size_t(513), size_t(65536), tar.size()}) {
        SCOPED_TRACE(chunk);
        const extract::TarStreamWalk walk = Walked(tar, chunk);
        EXPECT_TRUE(walk.stoppedAtUnreadHeader());
        EXPECT_EQ(walk.entries(), counts->files + counts->folders);
        // A long name's own header may come before the entry's.
        EXPECT_LE(walk.unreadAt(), damaged);
        EXPECT_GE(walk.unreadAt() + 1024, damaged);
    }
    // The judge: what the plain TAR file says, and 2.
    const platform::StreamWatch watch = extract::TarStreamWatch();
    for (size_t at = 0; at < tar.size(); at += 65536)
        if (!watch.see(std::string_view(tar).substr(at, 65536))) break;
    const auto verdict = watch.judge(0, read.output);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->exitCode, 2);
    EXPECT_NE(verdict->lines.find("Headers Error"), std::string::npos);
    // A run that failed by itself keeps its own words.
    EXPECT_FALSE(watch.judge(2, read.output));
    // A run that counted otherwise read past the walk's stop: not judged.
    EXPECT_FALSE(watch.judge(0, "Folders: 1\nFiles: 40\nSize: 123\n"));
}

INSTANTIATE_TEST_SUITE_P(Formats, TarStreamWalkTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace tar_stream_walk_tests
