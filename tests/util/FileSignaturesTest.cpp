/*
 * Checks how a file's type is told from its first bytes, with the extension as the part that
 * remains when no signature matches. Results have the form extension, slash, tag, such as
 * ".zip/ZIP". The RealArchives fixture writes a text payload and has real archivers pack it, so
 * those signatures come from actual tool output; the other tests write short handmade headers. The
 * tools must be installed, as a failing command fails its test.
 */
#include "util/FileSignatures.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "util/ArchiveTypes.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace file_signatures_tests {

namespace fs = std::filesystem;

namespace {

// A byte string from a literal, embedded zero bytes included.
template <size_t N> std::string Bytes(const char (&literal)[N]) {
    // N includes the literal's closing zero, hence N - 1. Passing the length keeps zero bytes
    // inside the signature, where a plain conversion would stop at the first one.
    return std::string(literal, N - 1);
}

class RealArchives : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + " of the payload\n";
        payload_ = folder_.Write("payload.txt", text);
    }

    // Runs a tool in the test folder; a missing tool fails the test.
    void Run(const std::vector<std::string>& command) {
        platform::ProcessOutcome outcome = platform::RunAndCapture(command, {}, folder_.path());
        // ASSERT_EQ leaves with a bare return, so this helper has to return void.
        ASSERT_EQ(outcome.exitCode, 0) << command[0] << ": " << outcome.output;
    }

    testing_support::TempFolder folder_;
    std::string payload_;
};

} // namespace

TEST_F(RealArchives, ArchiversOutputIsRecognised) {
    struct Case {
        std::vector<std::string> command;
        const char* output;
        const char* expected;
        int typeCode;
    };
    // Each row is checked twice, for the signature text and for the numeric type code, so a change
    // to either mapping shows up here.
    const Case cases[] = {
        {{"7zz", "a", "-t7z", "out.7z", "payload.txt"}, "out.7z", ".7z/7Z", 0},
        {{"7zz", "a", "-tzip", "out.zip", "payload.txt"}, "out.zip", ".zip/ZIP", 6},
        {{"xz", "-k", "-f", "payload.txt"}, "payload.txt.xz", ".xz/XZ", 16},
        {{"zstd", "-q", "-f", "payload.txt", "-o", "out.zst"}, "out.zst", ".zst/ZST", 5002},
        {{"lzip", "-k", "-f", "payload.txt"}, "payload.txt.lz", ".lz/LZIP", 11},
        {{"zpaq", "a", "out.zpaq", "payload.txt"}, "out.zpaq", ".zpaq/ZPAQ", 2000},
    };
    for (const Case& c : cases) {
        Run(c.command);
        EXPECT_EQ(DetectTypeBySignature(folder_ / c.output), c.expected) << c.output;
        EXPECT_EQ(GetArchiveTypeCode(folder_ / c.output), c.typeCode) << c.output;
    }
}

TEST_F(RealArchives, ZipRenamedIsFoundByItsContent) {
    Run({"7zz", "a", "-tzip", "out.zip", "payload.txt"});
    fs::rename(folder_ / "out.zip", folder_ / "renamed.DAT");
    // The extension is reported in lower case and is not corrected to fit the content, so
    // "renamed.DAT" gives ".dat/ZIP". Without an extension, nothing stands before the slash.
    EXPECT_EQ(DetectTypeBySignature(folder_ / "renamed.DAT"), ".dat/ZIP");
    fs::copy_file(folder_ / "renamed.DAT", folder_ / "noextension");
    EXPECT_EQ(DetectTypeBySignature(folder_ / "noextension"), "/ZIP");
}

TEST_F(RealArchives, BrotliHasNoSignatureSoTheExtensionDecides) {
    Run({"brotli", "-f", "-o", "out.br", "payload.txt"});
    EXPECT_EQ(DetectTypeBySignature(folder_ / "out.br"), ".br");
    EXPECT_EQ(GetArchiveClass(folder_ / "out.br", false), kClassBrotli);
}

TEST_F(RealArchives, EncryptedZpaqDoesNotLookLikePlainZpaq) {
    Run({"zpaq", "a", "secret.zpaq", "payload.txt", "-key", "password"});
    // Only the plain tag is ruled out; what the result is instead is left open.
    EXPECT_NE(DetectTypeBySignature(folder_ / "secret.zpaq"), ".zpaq/ZPAQ");
}

TEST(DetectTypeBySignature, LinuxProgramIsElf) {
    EXPECT_EQ(DetectTypeBySignature("/usr/bin/ls"), "/ELF");
}

TEST(DetectTypeBySignature, ShortMissingAndSpecialFilesGiveTheExtension) {
    testing_support::TempFolder folder;
    EXPECT_EQ(DetectTypeBySignature(folder.Write("empty.ZIP", "")), ".zip");
    // Eight bytes are the least that is examined: the ZIP mark is present in both files, but the
    // one with seven bytes yields just its extension.
    EXPECT_EQ(DetectTypeBySignature(folder.Write("seven.zip", Bytes("PK\x03\x04xyz"))), ".zip");
    EXPECT_EQ(DetectTypeBySignature(folder.Write("eight.zip", Bytes("PK\x03\x04wxyz"))),
              ".zip/ZIP");
    EXPECT_EQ(DetectTypeBySignature(folder / "missing.7z"), ".7z");
    EXPECT_EQ(DetectTypeBySignature(folder.path()), "");

    // A named pipe without a writer must not block the caller.
    std::string pipe = folder / "pipe.zip";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Detection runs on another thread so that the wait can be limited; a blocking open would show
    // up as a timeout after five seconds.
    auto result = std::async(std::launch::async, [&] { return DetectTypeBySignature(pipe); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), ".zip");
}

TEST(DetectTypeBySignature, OrderAndOffsets) {
    testing_support::TempFolder folder;
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // "ELF" would become part of it.
    const std::string elf = Bytes("\x7F"
                                  "ELF\x02\x01\x01\x00");
    // An AppImage is also an ELF program, so the narrower mark at bytes 8 to 10 has to win. With
    // "AI" alone the file has 10 bytes, one too few, and stays ELF. The two RAR generations differ
    // in the seventh byte, 0 or 1, and the LZH mark starts at the third byte, not at the front.
    const std::pair<std::string, const char*> cases[] = {
        {elf + "AI\x02" + std::string(5, '\0'), "/APPIMAGE"},
        {elf + "AI", "/ELF"}, // the AppImage mark needs 11 bytes
        {elf + std::string(8, '\0'), "/ELF"},
        {Bytes("\x52\x61\x72\x21\x1A\x07\x00\x00"), "/RAR4-"},
        {Bytes("\x52\x61\x72\x21\x1A\x07\x01\x00"), "/RAR5+"},
        {"xx-lh5-rest", "/LZH"},
        {Bytes("MZ\x90\x00rest"), "/EXE"},
        {"FWS-flash", "/SWF"},
        {"CWS-flash", "/SWF"},
        {Bytes("\x1F\xA0zzzzzz"), "/Z"},
        {"xar!0000", "/XAR"},
        {"plain text file", ""},
    };
    for (const auto& [content, tag] : cases) {
        std::string path = folder.Write("sample.bin", content);
        EXPECT_EQ(DetectTypeBySignature(path), std::string(".bin") + tag) << tag;
    }
}

TEST(DetectImageBySignature, ImageTags) {
    testing_support::TempFolder folder;
    // Tags are compared exactly, including the hyphen in "/PGM-ASCII" and the underscore in
    // "/PGM_BINARY". The two TIFF rows differ in byte order, "MM" for big-endian and "II" for
    // little-endian. The last row shows that an archive signature gets no tag from the image
    // check.
    const std::pair<std::string, const char*> cases[] = {
        {"BM000000", "/BMP"},
        {"GIF89a00", "/GIF"},
        {Bytes("\x00\x00\x01\x00\x01\x00\x10\x10"), "/ICO"},
        {Bytes("\xFF\xD8\xFF\xE0\x00\x10JF"), "/JPG"},
        {"P2\n3 3\n255", "/PGM-ASCII"},
        {"P5\n3 3\n255", "/PGM_BINARY"},
        {Bytes("\x89PNG\r\n\x1A\n"), "/PNG"},
        {"P6\n3 3\n255", "/PPM_BINARY"},
        {Bytes("MM\x00*0000"), "/TIFF-BE"},
        {Bytes("II*\x00"
               "0000"),
         "/TIFF-LE"},
        {"/* XPM */", "/XPM"},
        {Bytes("PK\x03\x04zzzz"), ""},
    };
    for (const auto& [content, tag] : cases) {
        std::string path = folder.Write("IMAGE.Img", content);
        EXPECT_EQ(DetectImageBySignature(path), std::string(".img") + tag) << tag;
    }
}

TEST(IsWorkTempName, MarkersAreCaseSensitive) {
    // The marker may stand in a folder part of the path, as here, or at the end of the file name,
    // as in "out.qetmp".
    EXPECT_TRUE(IsWorkTempName("/tmp/tessaro-tmp/x/file"));
    EXPECT_TRUE(IsWorkTempName("/home/u/out.qetmp"));
    EXPECT_TRUE(IsWorkTempName("/run/user/1000/tessaro/tessaro-tmp/.tqtmp/"));
    EXPECT_FALSE(IsWorkTempName("/home/u/OUT.QTMP"));
    EXPECT_FALSE(IsWorkTempName("/home/u/archive.7z"));
}

} // namespace file_signatures_tests
