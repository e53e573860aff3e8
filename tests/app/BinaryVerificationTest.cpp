// The check of the shipped programs against digests, on real files hashed by sha256sum.
#include "app/settings/BinaryVerification.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace binary_verification_tests {

namespace {

// What sha256sum | tr a-f A-F gives for the file.
std::string Sha256sum(const std::string& path) {
    // The path travels as $0, a separate argument beside the script, so spaces or quotes in it are
    // never parsed as shell text. Feeding the file through standard input keeps its name out of
    // the output.
    const auto outcome =
        platform::RunAndCapture({"sh", "-c", "sha256sum < \"$0\" | tr a-f A-F", path});
    // A SHA-256 digest is 64 hex digits; substr cuts off what sha256sum prints after it and does
    // not throw on shorter output, which is why the first test checks the size.
    return outcome.output.substr(0, 64);
}

} // namespace

TEST(BinaryVerification, PresentFilesAreCountedAndOnlyOtherDigestsReported) {
    testing_support::TempFolder folder;
    const std::string shipped = folder.Write("bin/zstd/zstd", "the shipped build");
    const std::string other = folder.Write("bin/brotli/brotli", "another build");
    const std::string expected = Sha256sum(shipped);
    ASSERT_EQ(expected.size(), 64u);

    // One report and one count run through all five calls, so the checks at the end see the sum:
    // two present files counted, three calls that add nothing.
    std::string report;
    int32_t count = 0;
    // The matching digest stands second in the list, so a match at any place is enough.
    EXPECT_TRUE(CheckBinaryDigest(shipped, {"0000", expected}, report, count));
    EXPECT_FALSE(CheckBinaryDigest(other, {expected}, report, count));
    // Missing files and empty names pass in silence, uncounted.
    EXPECT_TRUE(CheckBinaryDigest(folder / "bin/unace/unace", {}, report, count));
    EXPECT_TRUE(CheckBinaryDigest("", {}, report, count));
    EXPECT_TRUE(CheckBinaryDigest("\"\"", {}, report, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(report, other + " SHA256=" + Sha256sum(other) + "\r\n\r\n");
}

TEST(BinaryVerification, DigestsCompareExactly) {
    testing_support::TempFolder folder;
    const std::string file = folder.Write("tool", "bytes");
    std::string lower = Sha256sum(file);
    // Only the letter case changes, so the digest still names the same bytes. The cast matters
    // because tolower is undefined for negative char values.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string report;
    int32_t count = 0;
    EXPECT_FALSE(CheckBinaryDigest(file, {lower}, report, count));
    // A quoted path is hashed without its quotes and reported as given.
    report.clear();
    EXPECT_TRUE(CheckBinaryDigest("\"" + file + "\"", {Sha256sum(file)}, report, count));
    // An empty list matches no present file, which forces the report line that the next check
    // reads.
    EXPECT_FALSE(CheckBinaryDigest("\"" + file + "\"", {}, report, count));
    // rfind with position 0 can only find the text at the very start, so this is a prefix test.
    EXPECT_EQ(report.rfind("\"" + file + "\" SHA256=", 0), 0u) << report;
}

TEST(BinaryVerification, UnreadableFileIsReportedWithAnEmptyDigestAndTheCheckGoesOn) {
    testing_support::TempFolder folder;
    // A pipe in a tool's place would block a reader: it is counted and reported, never read.
    const std::string pipe = folder / "pipe";
    // The pipe has no writer, so a plain open for reading would hang the test here instead of
    // failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string after = folder.Write("after", "later file");
    // The good file stands behind the pipe: a count of 2 without a report line for it proves that
    // the loop went on and hashed it.
    const VerificationOutcome outcome =
        VerifyBinaries({pipe, after}, {Sha256sum(after)}, VerificationTexts{});
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.report, pipe + " SHA256=\r\n\r\n");
}

TEST(BinaryVerification, MessageNamesTheCountAndEitherTheMatchOrTheReport) {
    testing_support::TempFolder folder;
    const std::string a = folder.Write("a", "a");
    const std::string b = folder.Write("b", "b");
    const VerificationTexts texts;
    // The missing third path neither raises the count in the message nor spoils allMatch.
    const VerificationOutcome good =
        VerifyBinaries({a, b, folder / "missing"}, {Sha256sum(a), Sha256sum(b)}, texts);
    EXPECT_TRUE(good.allMatch);
    EXPECT_EQ(good.message, "2 binaries tested.\r\n\r\nHash of binaries used by Tessaro match with "
                            "expected ones");
    const VerificationOutcome bad = VerifyBinaries({a, b}, {Sha256sum(a)}, texts);
    EXPECT_FALSE(bad.allMatch);
    EXPECT_EQ(bad.message, "2 binaries tested.\r\n\r\n" + texts.someDiffer + "\r\n\r\n" + b +
                               " SHA256=" + Sha256sum(b) + "\r\n\r\n");
}

} // namespace binary_verification_tests
