/*
 * Runs kiv's split word RFS and join word RFJ on files in scratch folders and checks exit codes,
 * messages and what lies on the disk afterwards. RFS takes the output base, the volume size, a
 * check word, BATCH and the input; RFJ takes the first volume, BATCH and the output name. The
 * usual round trip cuts a file, removes it, joins from .001 and compares the bytes; without the
 * removal the join would pick another name. Exit code 0 is success, 2 trouble with the files, 7
 * arguments that make no valid command.
 */
#include "SplitJoin.h"

#include "KivTestSupport.h"
#include "support/RandomBytes.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace split_join_tests {

namespace fs = std::filesystem;
using kiv_test::Kiv;
using kiv_test::RunTool;
using kiv_test::Slurp;

namespace {

// Counts what lies directly in the folder, hidden names included, so a leftover shows up whatever
// its name.
size_t CountEntries(const std::string& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(KivSplit, CutsVolumesWithACheckFileCoreutilsAccepts) {
    testing_support::TempFolder scratch;
    const std::string data = testing_support::RandomBytes(250000, 7);
    std::string input = scratch.Write("d/data.bin", data);
    // The output base is the input's own path, so the volumes and the check file land beside it.
    // 250000 bytes cut at 100000 give two full volumes and a last one of 50000, and no .004.
    auto result = Kiv({"RFS", input, "100000", "SHA256", "BATCH", input});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(fs::file_size(input + ".001"), 100000u);
    EXPECT_EQ(fs::file_size(input + ".002"), 100000u);
    EXPECT_EQ(fs::file_size(input + ".003"), 50000u);
    EXPECT_FALSE(fs::exists(input + ".004"));
    // sha256sum looks up relative names in a check file from the folder it runs in, hence the
    // start in d.
    auto check = RunTool({"sha256sum", "-c", "data.bin.sha256"}, scratch / "d");
    EXPECT_EQ(check.code, 0) << check.out;

    fs::remove(input);
    auto joined = Kiv({"RFJ", input + ".001", "BATCH", input});
    ASSERT_EQ(joined.code, 0) << joined.err;
    EXPECT_EQ(Slurp(input), data);
    EXPECT_EQ(RunTool({"cmp", input, input}, scratch.path()).code, 0);
}

TEST(KivSplit, CheckWordsNameTheirFilesAndNoalgoWritesNone) {
    struct Case {
        const char* word;
        const char* extension;
        const char* tool; // empty when coreutils has no tool for it
    } cases[] = {
        {"SHA512", ".sha512", "sha512sum"}, {"SHA1", ".sha1", "sha1sum"},
        {"MD5", ".md5", "md5sum"},          {"BLAKE2B", ".b2", "b2sum"},
        {"SHA3_256", ".sha3_256", ""},      {"CRC32", ".crc32", ""},
    };
    // The output base out differs from the input in.bin, which shows that the check file is named
    // after the base: SHA512 gives out.sha512.
    for (const Case& c : cases) {
        testing_support::TempFolder scratch;
        std::string input = scratch.Write("in.bin", testing_support::RandomBytes(3000, 1));
        ASSERT_EQ(Kiv({"RFS", scratch / "out", "1000", c.word, "BATCH", input}).code, 0) << c.word;
        ASSERT_TRUE(fs::exists(scratch / "out" + c.extension)) << c.word;
        // An empty tool name begins with its closing zero, so this is false for SHA3_256 and
        // CRC32; for them the join below is the remaining check.
        if (*c.tool) {
            EXPECT_EQ(
                RunTool({c.tool, "-c", std::string("out") + c.extension}, scratch.path()).code, 0)
                << c.word;
        }
        fs::remove(input);
        ASSERT_EQ(Kiv({"RFJ", scratch / "out.001", "BATCH", input}).code, 0) << c.word;
        EXPECT_EQ(Slurp(input), testing_support::RandomBytes(3000, 1)) << c.word;
    }
    testing_support::TempFolder scratch;
    std::string input = scratch.Write("in.bin", "abc");
    ASSERT_EQ(Kiv({"RFS", scratch / "out", "1000", "NOALGO", "BATCH", input}).code, 0);
    EXPECT_EQ(CountEntries(scratch.path()), 2u); // in.bin and out.001
}

TEST(KivSplit, ExactMultipleGivesNoEmptyVolumeAndEmptyInputOne) {
    testing_support::TempFolder scratch;
    // 2000 / 1000 leaves no rest: a cut that opened the next volume as soon as one was full would
    // leave an empty .003 here.
    std::string input = scratch.Write("in", std::string(2000, 'x'));
    ASSERT_EQ(Kiv({"RFS", scratch / "out", "1000", "NOALGO", "BATCH", input}).code, 0);
    EXPECT_TRUE(fs::exists(scratch / "out.002"));
    EXPECT_FALSE(fs::exists(scratch / "out.003"));
    std::string empty = scratch.Write("empty", "");
    ASSERT_EQ(Kiv({"RFS", scratch / "e", "1000", "SHA256", "BATCH", empty}).code, 0);
    EXPECT_EQ(fs::file_size(scratch / "e.001"), 0u);
}

TEST(KivSplit, RefusesFoldersTakenNamesAndBadArguments) {
    testing_support::TempFolder scratch;
    std::string input = scratch.Write("in", "abc");
    scratch.Write("taken.001", "old");
    // A folder as input and a volume name already in use end with 2; the size 0, the left-out
    // BATCH and the unknown check word further down end with 7.
    EXPECT_EQ(Kiv({"RFS", scratch / "x", "10", "SHA256", "BATCH", scratch.path()}).code, 2);
    EXPECT_EQ(Kiv({"RFS", scratch / "taken", "10", "SHA256", "BATCH", input}).code, 2);
    EXPECT_EQ(Slurp(scratch / "taken.001"), "old");
    EXPECT_EQ(Kiv({"RFS", scratch / "x", "0", "SHA256", "BATCH", input}).code, 7);
    EXPECT_EQ(Kiv({"RFS", scratch / "x", "10", "SHA256", input}).code, 7);
    EXPECT_EQ(Kiv({"RFS", scratch / "x", "10", "NOPE", "BATCH", input}).code, 7);
    // The two entries are in and taken.001: the refused runs left no volume and no check file.
    EXPECT_EQ(CountEntries(scratch.path()), 2u);
}

TEST(KivJoin, NeverWritesAShortenedOrDamagedFile) {
    testing_support::TempFolder scratch;
    std::string input = scratch.Write("data.bin", testing_support::RandomBytes(5000, 3));
    ASSERT_EQ(Kiv({"RFS", input, "1000", "SHA256", "BATCH", input}).code, 0);
    fs::remove(input);

    // A damaged volume fails its check.
    std::string third = Slurp(input + ".003");
    // One flipped bit keeps the volume's length, so the checksum is what gives it away.
    third[10] ^= 1;
    scratch.Write("data.bin.003", third);
    EXPECT_EQ(Kiv({"RFJ", input + ".001", "BATCH", input}).code, 2);
    EXPECT_FALSE(fs::exists(input));

    // A gap: volume 2 missing, 3 to 5 present.
    testing_support::TempFolder plain;
    std::string other = plain.Write("o.bin", testing_support::RandomBytes(5000, 4));
    // NOALGO leaves no check file, so the gap has to be noticed from the volume numbers. A join
    // that simply stopped at the first missing number would pass off 1000 of the 5000 bytes as the
    // file.
    ASSERT_EQ(Kiv({"RFS", other, "1000", "NOALGO", "BATCH", other}).code, 0);
    fs::remove(other);
    fs::remove(other + ".002");
    auto gap = Kiv({"RFJ", other + ".001", "BATCH", other});
    EXPECT_EQ(gap.code, 2);
    EXPECT_NE(gap.err.find("o.bin.002"), std::string::npos) << gap.err;
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(CountEntries(plain.path()), 4u); // no temporary file left
}

TEST(KivJoin, AnExistingOutputIsKeptAndTheNextFreeNameUsed) {
    testing_support::TempFolder scratch;
    std::string input = scratch.Write("data.bin", "content");
    // The input stays in place this time. Its 7 bytes cut at 3 give volumes of 3, 3 and 1.
    ASSERT_EQ(Kiv({"RFS", input, "3", "MD5", "BATCH", input}).code, 0);
    auto result = Kiv({"RFJ", input + ".001", "BATCH", input});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(Slurp(input), "content");
    // The number goes before the extension, and the output text tells the caller which name was
    // used.
    EXPECT_EQ(Slurp(scratch / "data - 1.bin"), "content");
    EXPECT_NE(result.out.find("data - 1.bin"), std::string::npos);
    EXPECT_EQ(Kiv({"RFJ", scratch / "none.001", "BATCH", input}).code, 2);
    EXPECT_EQ(Kiv({"RFJ", input + ".001", input}).code, 7);
}

// A checksum saved for the file before it was cut lies beside the volumes: the join checks the
// joined file against it and says so; a mismatch is told, and the file stays to be looked at.
TEST(KivJoin, ChecksTheJoinedFileAgainstAChecksumOfTheWholeFile) {
    const struct {
        const char* name;
        bool damaged;
    } cases[] = {{"matching", false}, {"damaged", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder scratch;
        const std::string data = testing_support::RandomBytes(5000, 5);
        std::string input = scratch.Write("big.bin", data);
        ASSERT_EQ(RunTool({"sh", "-c", "sha256sum big.bin > big.bin.sha256"}, scratch.path()).code,
                  0);
        // NOALGO is needed here: a SHA256 split with this base would itself write big.bin.sha256,
        // the name that already holds the checksum of the whole file.
        ASSERT_EQ(Kiv({"RFS", input, "2000", "NOALGO", "BATCH", input}).code, 0);
        fs::remove(input);
        if (c.damaged) {
            std::string second = Slurp(input + ".002");
            second[7] ^= 1;
            scratch.Write("big.bin.002", second);
        }
        auto joined = Kiv({"RFJ", input + ".001", "BATCH", input});
        // Unlike a volume that fails its own check, a mismatch of the whole file leaves the output
        // in place, so it must exist in both cases.
        ASSERT_TRUE(fs::exists(input)) << joined.err;
        EXPECT_EQ(Slurp(input) == data, !c.damaged);
        if (c.damaged) {
            EXPECT_EQ(joined.code, 2);
            EXPECT_NE(joined.err.find("does not match " + input + ".sha256"), std::string::npos)
                << joined.err;
        } else {
            EXPECT_EQ(joined.code, 0) << joined.err;
            EXPECT_NE(joined.out.find("big.bin: OK, matches " + input + ".sha256"),
                      std::string::npos)
                << joined.out;
        }
    }
}

TEST(KivJoin, ALaterVolumeNamesTheFirstAndJoinsNothing) {
    testing_support::TempFolder scratch;
    std::string input = scratch.Write("data.bin", testing_support::RandomBytes(3000, 6));
    ASSERT_EQ(Kiv({"RFS", input, "1000", "NOALGO", "BATCH", input}).code, 0);
    fs::remove(input);
    // With .001 present the message points to it; once it is removed below, the same command
    // reports it missing instead.
    auto later = Kiv({"RFJ", input + ".002", "BATCH", input});
    EXPECT_EQ(later.code, 2);
    EXPECT_NE(later.err.find("is not the first volume: join from " + input + ".001"),
              std::string::npos)
        << later.err;
    EXPECT_FALSE(fs::exists(input));
    fs::remove(input + ".001");
    auto firstMissing = Kiv({"RFJ", input + ".002", "BATCH", input});
    EXPECT_EQ(firstMissing.code, 2);
    EXPECT_NE(firstMissing.err.find("volume " + input + ".001 is missing"), std::string::npos)
        << firstMissing.err;
}

} // namespace split_join_tests
