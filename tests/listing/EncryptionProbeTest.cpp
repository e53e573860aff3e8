// The encryption probe of a 7z archive ends at the archive's own block and judges as the whole
// listing does.
#include "listing/EncryptionProbe.h"

#include "listing/OpenErrors.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace encryption_probe_tests {

namespace {

void Tool(const std::vector<std::string>& words, const std::string& folder) {
    const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
    ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
}

listing::ProbeOutcome Probe(const std::string& archive, bool early) {
    ProcessOptions options;
    listing::ProbeHooks hooks;
    if (early) hooks.answered = listing::SevenZipArchiveBlockAnswers;
    // The placeholder password the program sends: a file listing of an encrypted archive asks.
    return listing::RunProbeListing("7zz l -slt \"" + archive + "\"", "-\n", 0, options, hooks);
}

} // namespace

TEST(EncryptionProbe, SevenZipArchiveBlockAnswersAsTheWholeListing) {
    testing_support::TempFolder tmp;
    for (int i = 0; i < 5000; ++i)
        tmp.Write("d/f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    tmp.Write("late/secret.txt", "added later with a password");
    Tool({"7zz", "a", "-bd", "plain.7z", "d"}, tmp.path());
    Tool({"7zz", "a", "-bd", "-pX", "enc.7z", "d"}, tmp.path());
    // Plain blocks first, one encrypted block added later.
    Tool({"7zz", "a", "-bd", "mixed.7z", "d"}, tmp.path());
    Tool({"7zz", "a", "-bd", "-pX", "mixed.7z", "late"}, tmp.path());
    const struct {
        const char* archive;
        bool encrypted;
    } cases[] = {{"plain.7z", false}, {"enc.7z", true}, {"mixed.7z", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.archive);
        const listing::ProbeOutcome whole = Probe(tmp / test.archive, false);
        const listing::ProbeOutcome early = Probe(tmp / test.archive, true);
        EXPECT_FALSE(whole.answered);
        EXPECT_TRUE(early.answered);
        EXPECT_LT(early.output.size(), whole.output.size() / 3);
        EXPECT_EQ(listing::JudgeProbeListing("UN7Z", tmp / test.archive, whole, "7z"),
                  test.encrypted);
        EXPECT_EQ(listing::JudgeProbeListing("UN7Z", tmp / test.archive, early, "7z"),
                  test.encrypted);
    }
}

TEST(EncryptionProbe, OnlyASevenZipBlockAnswers) {
    const std::string head = "\n7-Zip\n\nListing archive: a\n\n--\nPath = a\n";
    EXPECT_TRUE(listing::SevenZipArchiveBlockAnswers(head + "Type = 7z\nMethod = LZMA2\n\n"
                                                            "----------\nPath = f\n"));
    // A zip names its ciphers per entry only; an unfinished block answers nothing yet.
    EXPECT_FALSE(listing::SevenZipArchiveBlockAnswers(head + "Type = zip\n\n----------\n"));
    EXPECT_FALSE(listing::SevenZipArchiveBlockAnswers(head + "Type = 7z\nMethod = LZMA2\n"));
    EXPECT_FALSE(listing::SevenZipArchiveBlockAnswers(head + "Type = 7z\n\n----------"));
}

// A listing that fails says nothing by itself: 7-Zip's words tell an encrypted table of contents
// from a damaged archive or a missing volume, and an archive's own name in them counts for
// nothing.
TEST(EncryptionProbe, SevenZipsWordsTellEncryptionFromDamage) {
    testing_support::TempFolder folder;
    std::string data;
    for (int i = 0; i < 6000; ++i)
        data += std::to_string(i * 2654435761u) + "\n";
    folder.Write("src/a.txt", data);
    const std::string src = folder.path() + "src";
    Tool({"7zz", "a", "-bd", "../whole.7z", "a.txt"}, src);
    Tool({"7zz", "a", "-bd", "-mx0", "-v16k", "../split.7z", "a.txt"}, src);
    Tool({"7zz", "a", "-bd", "-psecret", "-mhe=on", "../encrypted.7z", "a.txt"}, src);
    Tool({"7zz", "a", "-bd", "-psecret", "../data.7z", "a.txt"}, src);
    Tool({"sh", "-c", "head -c 3000 whole.7z > encrypted-cut.7z && rm split.7z.002"},
         folder.path());
    ToolLocations tools;
    tools.UseSystem7z = 1;
    tools.SevenZipAlias = "7zz";
    using listing::OpenFailure;
    using listing::ProbeVerdict;
    const struct {
        const char* file;
        ProbeVerdict verdict;
        OpenFailure failure; // of a listing with no password
    } cases[] = {
        {"whole.7z", ProbeVerdict::Clear, OpenFailure::NoReason},
        {"data.7z", ProbeVerdict::Encrypted, OpenFailure::NoReason},
        {"encrypted.7z", ProbeVerdict::Unreadable, OpenFailure::Encrypted},
        {"encrypted-cut.7z", ProbeVerdict::Unreadable, OpenFailure::Damaged},
        {"split.7z.001", ProbeVerdict::Unreadable, OpenFailure::Damaged},
    };
    for (const auto& c : cases) {
        const std::string archive = folder.path() + c.file;
        EXPECT_EQ(listing::JudgeProbe("UN7Z", archive, Probe(archive, false), "7z"), c.verdict)
            << c.file;
        const std::string words = listing::SevenZipOpenErrors(tools, archive, "");
        EXPECT_EQ(listing::ClassifyOpenFailure(words, archive), c.failure)
            << c.file << ": " << words;
    }
    EXPECT_EQ(
        listing::ClassifyOpenFailure("ERROR: /x/encrypted.7z : /x/encrypted.7z", "/x/encrypted.7z"),
        OpenFailure::NoReason);
    EXPECT_EQ(listing::ClassifyOpenFailure("", "a.7z"), OpenFailure::NoReason);
}

} // namespace encryption_probe_tests
