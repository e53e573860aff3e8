/*
 * Compares the SHA-256 helpers with two independent tools, sha256sum for the upper-case hex form
 * and Python's hashlib for the Base64 form. The fixture gives each test its own temporary folder,
 * where inputs are written before both sides hash the same file. Failures are part of the contract
 * too: the hex function returns an empty string, while the Base64 function returns -1 and leaves
 * its output string alone.
 */
#include "util/FileDigests.h"

#include "platform/ChildProcess.h"
#include "support/RandomBytes.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace file_digests_tests {

using testing_support::RandomBytes;

namespace {

// The tool prints 64 hex digits before the file name, so the first 64 characters are the digest;
// they are upper-cased to match HashFileSha256Hex.
std::string Sha256sumUpper(const std::string& path) {
    platform::ProcessOutcome run = platform::RunAndCapture({"sha256sum", path});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string hex = run.output.substr(0, 64);
    std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
    return hex;
}

// Python's base64 of the SHA-256 of the first count bytes (all when count is -1).
std::string PythonBase64Digest(const std::string& path, long long count) {
    // Path and count travel as arguments of the script, not as part of its text, so no character
    // in the path needs escaping.
    platform::ProcessOutcome run = platform::RunAndCapture(
        {"python3", "-c",
         "import base64, hashlib, sys\nf = open(sys.argv[1], 'rb')\nn = int(sys.argv[2])\n"
         "d = f.read() if n < 0 else f.read(n)\n"
         "print(base64.b64encode(hashlib.sha256(d).digest()).decode())",
         path, std::to_string(count)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output.substr(0, run.output.find('\n'));
}

class FileDigests : public ::testing::Test {
protected:
    testing_support::TempFolder temp_;
};

} // namespace

TEST_F(FileDigests, HexDigestEqualsSha256sumUpperCased) {
    // The sizes sit around the 32,767-byte read block: one byte less, exactly one block, one byte
    // more, and 65,534 for exactly two blocks.
    for (size_t size : {0u, 1u, 32766u, 32767u, 32768u, 65534u, 100000u}) {
        const std::string path = temp_.Write("f" + std::to_string(size), RandomBytes(size, 3));
        const std::string digest = HashFileSha256Hex(path);
        EXPECT_EQ(digest.size(), 64u);
        EXPECT_EQ(digest, Sha256sumUpper(path)) << size;
    }
}

TEST_F(FileDigests, HexDigestIsEmptyForWhatCannotBeRead) {
    EXPECT_EQ(HashFileSha256Hex(""), "");
    EXPECT_EQ(HashFileSha256Hex(temp_ / "missing"), "");
    EXPECT_EQ(HashFileSha256Hex(temp_.path()), "");
    // A named pipe is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((temp_ / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(HashFileSha256Hex(temp_ / "pipe"), "");
}

TEST_F(FileDigests, KeyfileDigestGoesInFrontOfThePassword) {
    const std::string empty = temp_.Write("empty", "");
    std::string out = "secret";
    EXPECT_EQ(HashFileBase64(out, empty, true), 0);
    // The digest is 32 bytes, which Base64 turns into 44 characters ending in "=", and the earlier
    // content of the string follows directly.
    EXPECT_EQ(out, "47KYQes6JLHu+/WMnA+0ZHbiQaCes9UJmJHXW2pLmBC=yuqeec");
    const std::string some = temp_.Write("some", RandomBytes(70000, 8));
    out.clear();
    EXPECT_EQ(HashFileBase64(out, some, true), 0);
    EXPECT_EQ(out.size(), 44u);
    EXPECT_EQ(out, PythonBase64Digest(some, -1));

    out = "unchanged";
    EXPECT_EQ(HashFileBase64(out, temp_ / "missing", true), -1);
    EXPECT_EQ(out, "unchanged");
}

// The limit ends the read after the block that passes 100 MiB: 3,201 blocks of 32,767 bytes.
TEST_F(FileDigests, KeyfileLimitHashesTheFirstBlocksOnly) {
    const std::string path = temp_ / "large";
    // 3,200 blocks make 104,854,400 bytes, still below 104,857,600 (100 MiB); block 3,201 brings
    // the total to 104,887,167, and reading stops there.
    const long long limited = 3201LL * 32767;
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Marks just inside and just outside the hashed part tell the two digests apart.
        ASSERT_EQ(::pwrite(fd, "in", 2, limited - 2), 2);
        ASSERT_EQ(::pwrite(fd, "out", 3, limited), 3);
        // Growing the file this way fills the rest with zeros without writing them, so the large
        // input costs little time or disk space.
        ASSERT_EQ(::ftruncate(fd, 200LL * 1000 * 1000), 0);
        ::close(fd);
    }
    std::string withLimit, without;
    ASSERT_EQ(HashFileBase64(withLimit, path, true), 0);
    ASSERT_EQ(HashFileBase64(without, path, false), 0);
    EXPECT_EQ(withLimit, PythonBase64Digest(path, limited));
    EXPECT_EQ(without, PythonBase64Digest(path, -1));
    EXPECT_NE(withLimit, without);
}

} // namespace file_digests_tests
