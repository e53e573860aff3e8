/*
 * Exercises the CHECK command at two levels. Some tests call the parser, the digests and the
 * list-line functions directly; the others run whole commands through Kiv() on files in a scratch
 * folder, then judge the exit code, the printed text and the files left on disk. The opener that
 * receives reports and look-ups is chosen by the TESSARO_OPENER environment variable, which the
 * whole test process shares. A test that swaps it therefore sets it back to "true" straight after
 * its run, before any check that could end the test early.
 */
#include "Check.h"

#include "KivTestSupport.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace check_tests {

namespace fs = std::filesystem;
using kiv_test::Kiv;
using kiv_test::RunTool;
using kiv_test::Slurp;

namespace {

// Returns the raw digest bytes rather than text, so one result can be passed to the hex, reversed
// hex or Base64 formatter.
std::vector<uint8_t> Digest(kiv::Algorithm algorithm, const std::string& data) {
    auto digest = kiv::MakeDigest(algorithm);
    digest->Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return digest->Finish();
}

} // namespace

// The words before ON choose the format and the work, and the words after it are the paths.
// Algorithm names match in any case used here ("md5", "eDonkey"), and SHA-3 takes its size either
// as a word of its own or inside the same word, as in "sha-3 512".
TEST(KivCheckWords, ParsesFormatsAlgorithmsAndModes) {
    struct Case {
        std::vector<std::string> args;
        // The rejected rows are an unknown algorithm, a missing ON, no path after ON, no algorithm
        // before ON, and a SHA-3 size of 128.
        bool ok;
        // The word asked for does not always win: BASE64 with MD5SAVE must give Hex, because the
        // saved lists hold hex digests.
        kiv::DigestFormat format;
        kiv::CheckMode mode;
        // Counts algorithms, not words: "SHA-3", "256", "CRC32" is 2. LIST needs none, while
        // PREVIEW brings 2 of its own without naming them.
        size_t algorithms;
    } cases[] = {
        {{"SHA256", "ON", "x"}, true, kiv::DigestFormat::Hex, kiv::CheckMode::Digests, 1},
        {{"BASE64", "SHA-3", "256", "CRC32", "ON", "x"},
         true,
         kiv::DigestFormat::Base64,
         kiv::CheckMode::Digests,
         2},
        {{"LSBHEX", "sha-3 512", "md5", "ON", "x", "y"},
         true,
         kiv::DigestFormat::LsbHex,
         kiv::CheckMode::Digests,
         2},
        {{"HEX", "ALL", "ON", "x"}, true, kiv::DigestFormat::Hex, kiv::CheckMode::Digests, 17},
        {{"LSBHEX", "LIST", "ON", "x"}, true, kiv::DigestFormat::LsbHex, kiv::CheckMode::List, 0},
        {{"HEX", "PREVIEW", "ON", "x"}, true, kiv::DigestFormat::Hex, kiv::CheckMode::Preview, 2},
        {{"BASE64", "MD5SAVE", "ON", "x"}, true, kiv::DigestFormat::Hex, kiv::CheckMode::Save, 1},
        {{"HEX", "SHA256V", "ON", "x"}, true, kiv::DigestFormat::Hex, kiv::CheckMode::LookUp, 1},
        {{"HEX", "Adler32", "eDonkey", "Whirlpool512", "Ripemd160", "ON", "x"},
         true,
         kiv::DigestFormat::Hex,
         kiv::CheckMode::Digests,
         4},
        {{"HEX", "NOPE", "ON", "x"}, false, {}, {}, 0},
        {{"HEX", "SHA256", "x"}, false, {}, {}, 0},
        {{"HEX", "SHA256", "ON"}, false, {}, {}, 0},
        {{"HEX", "ON", "x"}, false, {}, {}, 0},
        {{"HEX", "SHA-3", "128", "ON", "x"}, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        kiv::CheckRequest request;
        std::string error;
        bool ok = kiv::ParseCheckRequest(c.args, request, error);
        std::string label = testing::PrintToString(c.args);
        // Must be fatal: if a row is accepted or refused wrongly, the comparisons below would work
        // on a request that means nothing.
        ASSERT_EQ(ok, c.ok) << label << error;
        if (!ok) continue;
        EXPECT_EQ(request.format, c.format) << label;
        EXPECT_EQ(request.mode, c.mode) << label;
        EXPECT_EQ(request.algorithms.size(), c.algorithms) << label;
    }
}

// Pins the digests to fixed values, so tests that compute their expected text with Digest() have
// something firm beneath them. Crc32 and Cksum are separate algorithms and give different results
// for the same three bytes.
TEST(KivCheckDigests, KnownValuesOfAbc) {
    struct Case {
        kiv::Algorithm algorithm;
        const char* hex;
    } cases[] = {
        {kiv::Algorithm::Crc32, "352441c2"},
        {kiv::Algorithm::Adler32, "024d0127"},
        {kiv::Algorithm::Md5, "900150983cd24fb0d6963f7d28e17f72"},
        {kiv::Algorithm::Sha256,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {kiv::Algorithm::Sha3_256,
         "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {kiv::Algorithm::Cksum, "48aa78a2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiv::HexText(Digest(c.algorithm, "abc")), c.hex)
            << kiv::AlgorithmName(c.algorithm);
    // The order of bytes is reversed, not that of the digits: 35 24 41 c2 becomes c2 41 24 35.
    EXPECT_EQ(kiv::ReversedHexText(Digest(kiv::Algorithm::Crc32, "abc")), "c2412435");
    // Four bytes make one full group of three, "NSRB", and one byte left over, which is padded to
    // "wg==".
    EXPECT_EQ(kiv::Base64Text(Digest(kiv::Algorithm::Crc32, "abc")), "NSRBwg==");
}

TEST(KivCheck, ReportsEveryAlgorithmInTheFormatAsked) {
    testing_support::TempFolder scratch;
    std::string x = scratch.Write("x", "abc");
    auto result = Kiv({"CHECK", "BASE64", "SHA-3", "256", "CRC32", "ON", x});
    EXPECT_EQ(result.code, 0) << result.err;
    // The expected text is built from the digest itself, so this line checks the label and the
    // Base64 form; the value is pinned by the test above.
    EXPECT_NE(
        result.out.find("SHA-3 256: " + kiv::Base64Text(Digest(kiv::Algorithm::Sha3_256, "abc"))),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("CRC32: NSRBwg=="), std::string::npos) << result.out;

    // A folder is accepted as a target as well as a file.
    auto folder = Kiv({"CHECK", "ALL", "ON", scratch.path()});
    EXPECT_EQ(folder.code, 0);
    EXPECT_NE(folder.out.find("Whirlpool512: "), std::string::npos);
    // Words that cannot be parsed end with 7, a path that does not exist with 2.
    EXPECT_EQ(Kiv({"CHECK", "HEX", "NOPE", "ON", x}).code, 7);
    EXPECT_EQ(Kiv({"CHECK", "HEX", "MD5", "ON", scratch / "missing"}).code, 2);
}

// Lets the system's own tools verify the saved lists, so the format is judged by its real readers
// and not by this program's parser.
TEST(KivCheck, SavedListsAreAcceptedByCoreutils) {
    struct Case {
        const char* mode;
        // The list is named after the first path given and lies beside it: d/a with MD5SAVE gives
        // d/a.md5.
        const char* extension;
        const char* tool;
    } cases[] = {
        {"SHA256SAVE", ".sha256", "sha256sum"},
        {"SHA1SAVE", ".sha1", "sha1sum"},
        {"MD5SAVE", ".md5", "md5sum"},
        {"BLAKE2BSAVE", ".b2", "b2sum"},
    };
    for (const Case& c : cases) {
        testing_support::TempFolder scratch;
        std::string d = scratch.path() + "d/";
        std::string a = scratch.Write("d/a", "first");
        std::string b = scratch.Write("d/b", "second");
        // The name holds a single backslash, which the list format has to escape. It sits in a
        // subfolder, so the walk through a folder target is covered too.
        scratch.Write("d/sub/back\\slash", "third");
        auto result = Kiv({"CHECK", "HEX", c.mode, "ON", a, b, d + "sub"});
        ASSERT_EQ(result.code, 0) << c.mode << result.err;
        ASSERT_TRUE(fs::exists(d + "a" + c.extension)) << c.mode;
        // Runs inside d because the names in the list are relative to the folder that holds it, as
        // in "sub/back\slash".
        auto check = RunTool({c.tool, "-c", std::string("a") + c.extension}, d);
        EXPECT_EQ(check.code, 0) << c.mode << check.out;
        EXPECT_NE(check.out.find("sub/back\\slash: OK"), std::string::npos) << check.out;

        // Never replaced: the second list gets the next free name.
        ASSERT_EQ(Kiv({"CHECK", "HEX", c.mode, "ON", a}).code, 0);
        // The number goes between the name and the extension, so a second MD5 list is "a - 1.md5"
        // and still carries the extension of its kind.
        EXPECT_TRUE(fs::exists(d + "a - 1" + c.extension)) << c.mode;
    }
}

// CRC32SAVE has to write what the cksum tool prints, byte for byte, including the order of the
// files and the line ends.
TEST(KivCheck, CksumListMatchesCksum) {
    testing_support::TempFolder scratch;
    std::string d = scratch.path() + "d/";
    std::string a = scratch.Write("d/a", "abc");
    // The cksum checksum also takes in the file's length. A length of 100000 needs three bytes
    // where that of "abc" needs one, so both cases are covered.
    std::string b = scratch.Write("d/b", std::string(100000, 'z'));
    auto result = Kiv({"CHECK", "HEX", "CRC32SAVE", "ON", a, b});
    ASSERT_EQ(result.code, 0) << result.err;
    // Bare names and d as the working folder make the tool print the same relative names as the
    // list holds.
    auto cksum = RunTool({"cksum", "a", "b"}, d);
    ASSERT_EQ(cksum.code, 0);
    EXPECT_EQ(Slurp(d + "a.cksum"), cksum.out);
}

TEST(KivCheck, EscapedNamesReadBack) {
    // Backslash and line break must be escaped to fit on one line. A leading star must survive
    // although the format also uses a star as its binary marker.
    for (const std::string name : {"plain.txt", "back\\slash", "new\nline", "*star"}) {
        std::string line = kiv::CoreutilsLine("00ff", name);
        ASSERT_EQ(line.back(), '\n');
        // The writer ends its line with a line break, but the parser is given the line without it.
        line.pop_back();
        std::string hex, back;
        ASSERT_TRUE(kiv::ParseCoreutilsLine(line, hex, back)) << line;
        EXPECT_EQ(hex, "00ff");
        EXPECT_EQ(back, name);
    }
    std::string hex, name;
    // Here the star after the space is the binary marker, so it must not become part of the name.
    EXPECT_TRUE(kiv::ParseCoreutilsLine("abcd *binary.bin", hex, name));
    EXPECT_EQ(name, "binary.bin");
    EXPECT_FALSE(kiv::ParseCoreutilsLine("no check line", hex, name));
}

TEST(KivCheck, ListAndPreviewDescribeFiles) {
    testing_support::TempFolder scratch;
    // Four signature bytes plus "rest" make the 8 bytes that the preview must report below.
    std::string x = scratch.Write("x.zip", std::string("PK\x03\x04", 4) + "rest");
    scratch.Write("folder/one", "1");
    scratch.Write("folder/sub/two", "22");
    auto list = Kiv({"CHECK", "HEX", "LIST", "ON", x, scratch / "folder"});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("type: file"), std::string::npos) << list.out;
    // Counts what lies below the folder at any depth: the files are one and sub/two, the only
    // folder is sub, and the folder asked about is not counted.
    EXPECT_NE(list.out.find("2 files, 1 folders"), std::string::npos) << list.out;
    auto preview = Kiv({"CHECK", "HEX", "PREVIEW", "ON", x});
    EXPECT_EQ(preview.code, 0);
    EXPECT_NE(preview.out.find("size: 8 bytes"), std::string::npos) << preview.out;
    // The digest appears although the command named no algorithm.
    EXPECT_NE(preview.out.find("SHA256: "), std::string::npos);
}

TEST(KivCheck, LookUpsHandOnlyTheDigestToTheOpener) {
    testing_support::TempFolder scratch;
    // The telling name would show up in the received text if anything besides the digest were
    // handed over.
    std::string x = scratch.Write("secret name.txt", "abc");
    std::string received = scratch / "received.txt";
    // Appends its first argument as one line, so a second call would leave a second line and fail
    // the comparison at the end.
    std::string opener =
        scratch.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + received + "'\n");
    ::chmod(opener.c_str(), 0755);
    const char* abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    ::setenv("TESSARO_OPENER", opener.c_str(), 1);
    auto result = Kiv({"CHECK", "HEX", "SHA256V", "ON", x});
    ::setenv("TESSARO_OPENER", "true", 1);
    EXPECT_EQ(result.code, 0) << result.err;
    // The opener runs detached: its line is whole once it ends with the line break.
    testing_support::WaitUntil([&] { return Slurp(received).ends_with('\n'); });
    // Compares the whole file, which proves one call with the digest in the address and neither
    // name nor path added.
    EXPECT_EQ(Slurp(received), std::string("https://www.virustotal.com/gui/file/") + abc + "\n");
}

// No application takes the report: the opener is missing, or it ends at once with a failure. The
// engine says so, with where the report is, and ends with a warning.
TEST(KivCheck, AReportNoApplicationOpensIsToldWithItsPlace) {
    testing_support::TempFolder scratch;
    std::string x = scratch.Write("x.txt", "abc");
    const std::string failing = scratch.Write("failing.sh", "#!/bin/sh\nexit 3\n");
    ::chmod(failing.c_str(), 0755);
    // Covers both ways to fail: a program that cannot be started, and one that starts but ends at
    // once with code 3.
    for (const std::string& opener : {scratch / "no-such-opener", failing}) {
        SCOPED_TRACE(opener);
        ::setenv("TESSARO_OPENER", opener.c_str(), 1);
        auto result = Kiv({"CHECK", "HEX", "SHA256", "ON", x});
        ::setenv("TESSARO_OPENER", "true", 1);
        EXPECT_EQ(result.code, 1);
        const std::string told = "no application opens the report; it is in ";
        const size_t at = result.err.find(told);
        ASSERT_NE(at, std::string::npos) << result.err;
        // The path runs from the end of the message to the line break, so further lines on the
        // error stream do not get into it.
        std::string report = result.err.substr(at + told.size());
        report = report.substr(0, report.find('\n'));
        // The report must outlive the failed hand-over, or the place told to the user would be
        // useless. An unreadable path makes Slurp return a marker text, which fails the search.
        EXPECT_NE(
            Slurp(report).find("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"),
            std::string::npos)
            << report;
    }
}

// An opener still running after its start has the report, however it ends later: an editor the
// user closes with an error, or xdg-open handing on the application's failure, is no missing
// application. The engine does not wait for it.
TEST(KivCheck, AnOpenerStillRunningAfterItsStartHasTheReport) {
    testing_support::TempFolder scratch;
    std::string x = scratch.Write("x.txt", std::string(10000, 'a'));
    const std::string taken = scratch / "taken.txt";
    // Copies under a temporary name and then renames, so taken.txt appears only once it is whole.
    // The sleep keeps the script alive past its start, and the exit code 1 comes too late to count
    // as a refusal.
    const std::string editor =
        scratch.Write("editor.sh", "#!/bin/sh\ncp \"$1\" '" + taken + ".part' && mv '" + taken +
                                       ".part' '" + taken + "'\nsleep 1.5\nexit 1\n");
    ::chmod(editor.c_str(), 0755);
    ::setenv("TESSARO_OPENER", editor.c_str(), 1);
    auto result = Kiv({"CHECK", "HEX", "SHA256", "ON", x});
    ::setenv("TESSARO_OPENER", "true", 1);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err.find("no application opens the report"), std::string::npos) << result.err;
    // The copy may still be under way when Kiv() returns, so the test waits for the renamed file
    // before it reads it.
    testing_support::WaitUntil([&] { return fs::exists(taken); });
    EXPECT_NE(Slurp(taken).find("x.txt"), std::string::npos) << Slurp(taken);
}

} // namespace check_tests
