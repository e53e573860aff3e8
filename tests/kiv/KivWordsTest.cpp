/*
 * Checks the command words for comparing, wiping from a list, previews, system reports and the
 * speed test, along with the report files they leave. Most tests run the engine in this process
 * through Kiv(), while the KivProgram test starts the built binary to see the opener and the exit
 * codes as a caller would. Throughout, 0 means success, 1 that compared files differ, 2 that a
 * path cannot be used and 7 that the command line is wrong.
 */
#include "Compare.h"
#include "KivTestSupport.h"
#include "Previews.h"
#include "Report.h"
#include "SystemReports.h"
#include "support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>

namespace kiv_words_tests {

namespace fs = std::filesystem;
using kiv_test::Kiv;
using kiv_test::RunProgram;
using kiv_test::Slurp;

TEST(KivCompare, EqualDifferentAndMissing) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "same content");
    std::string copy = scratch.Write("a-copy", "same content");
    std::string b = scratch.Write("b", "same cOntent");
    std::string shorter = scratch.Write("short", "same");
    EXPECT_EQ(Kiv({"COMPARE", a, copy}).code, 0);
    auto different = Kiv({"COMPARE", a, b});
    EXPECT_EQ(different.code, 1);
    // Offsets count from zero: "same " takes 0 to 4, "c" is 5, and the changed "O" is 6.
    EXPECT_NE(different.out.find("offset 6"), std::string::npos) << different.out;
    auto sized = kiv::CompareFiles(a, shorter);
    EXPECT_FALSE(sized.equal);
    // The shorter file is a prefix of the other, so the first difference is the position where it
    // ends, 4.
    EXPECT_EQ(sized.firstDifference, 4u);
    EXPECT_EQ(Kiv({"COMPARE", a, scratch / "missing"}).code, 2);
    EXPECT_EQ(Kiv({"COMPARE", a, scratch.path()}).code, 2);
    EXPECT_EQ(Kiv({"COMPARE", a}).code, 7);
}

// Words match by exact case, so "wipe" and "ENVSTR" are as unknown as "FROB".
TEST(KivWords, WordsAreExactAndUnknownOnesAreCommandLineErrors) {
    EXPECT_EQ(Kiv({"FROB"}).code, 7);
    EXPECT_EQ(Kiv({"wipe", "QUICK", "/nonexistent-kiv-path"}).code, 7);
    EXPECT_EQ(Kiv({"ENVSTR"}).code, 7);
    // No words at all is a request for help, not an error: the usage text goes to the normal
    // output with code 0.
    auto usage = Kiv({});
    EXPECT_EQ(usage.code, 0);
    EXPECT_NE(usage.out.find("usage"), std::string::npos);
}

TEST(KivWords, FromListStandsForTheLinesOfAFile) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a b", "1");
    std::string c = scratch.Write("c", "2");
    // One list holds three traps: a name with a space that must not be split, a Windows line end
    // whose carriage return must not stay in the name, and an empty line that must not count as a
    // path.
    std::string list = scratch.Write("list.txt", a + "\r\n\n" + c + "\n");
    auto result = Kiv({"WIPE", "QUICK", "FROMLIST", list});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(Kiv({"WIPE", "QUICK", "FROMLIST"}).code, 7);
    // A list that cannot be read counts as a command line error, 7, unlike a missing file to
    // compare or preview, which gives 2.
    EXPECT_EQ(Kiv({"WIPE", "QUICK", "FROMLIST", scratch / "missing"}).code, 7);
}

TEST(KivPreview, HexDumpAndPrintableText) {
    EXPECT_EQ(kiv::HexDump("Hello\n"),
              "00000000  48 65 6c 6c 6f 0a                                 |Hello.|\n");
    // Seventeen bytes spill into a second row. The first 78 characters are the full first row:
    // offset, two groups of eight bytes and the text column.
    EXPECT_EQ(kiv::HexDump(std::string(17, 'A')).substr(0, 78),
              "00000000  41 41 41 41 41 41 41 41  41 41 41 41 41 41 41 41  |AAAAAAAAAAAAAAAA|");
    // Tabs and line breaks stay, CR LF becomes LF, and other control characters take caret form,
    // so byte 7 shows as ^G. Valid UTF-8 passes unchanged, while each byte of a broken, overlong
    // or surrogate sequence becomes its own replacement character: two for c0 af, three for ed a0
    // 80. The explicit length 10 keeps the closing zero byte in the input.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain\ttext\n", "plain\ttext\n"},
        {"dos\r\nline", "dos\nline"},
        {std::string("bell\x07 nul\0", 10), "bell^G nul^@"},
        {"del\x7f", "del^?"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff\xc3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"over\xc0\xaf", "over\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate\xed\xa0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiv::PrintableText(c.in), c.out) << c.in;
}

TEST(KivPreview, RegularFilesOnly) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "text");
    auto hex = Kiv({"HEXPREVIEW", a});
    EXPECT_EQ(hex.code, 0);
    EXPECT_NE(hex.out.find("74 65 78 74"), std::string::npos);
    EXPECT_EQ(Kiv({"TEXTPREVIEW", a}).code, 0);
    // Opening a pipe that has no writer would normally block, so the file type has to be settled
    // before any read, or this test would hang.
    ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(Kiv({"HEXPREVIEW", scratch / "pipe"}).code, 2);
    EXPECT_EQ(Kiv({"TEXTPREVIEW", scratch.path()}).code, 2);
    EXPECT_EQ(Kiv({"HEXPREVIEW", a, a}).code, 7);
}

// Sorting goes by byte value, which puts "my_password" after "ZED". Secret names are recognised in
// either case, and the mask has a fixed width, so it does not give away the length of the value.
TEST(KivReports, EnvironmentIsSortedWithSecretsMasked) {
    std::string text =
        kiv::EnvironmentReport({"ZED=1", "API_KEY=abc", "HOME=/home/u", "my_password=hunter2",
                                "GH_TOKEN=t", "Secret_thing=s", "PATH=/bin"});
    EXPECT_EQ(text, "kiv envstr\n\nAPI_KEY=********\nGH_TOKEN=********\nHOME=/home/u\n"
                    "PATH=/bin\nSecret_thing=********\nZED=1\nmy_password=********\n");
}

TEST(KivReports, MarkOfTheWebReadsTheOriginAttributes) {
    testing_support::TempFolder scratch;
    std::string f = scratch.Write("downloaded", "x");
    std::string url = "https://example.org/file";
    // Some file systems refuse user attributes; the test is then skipped because there would be
    // nothing to read back.
    if (::setxattr(f.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    ::setxattr(f.c_str(), "user.other", "v", 1, 0);
    auto motw = Kiv({"MOTW", f});
    EXPECT_EQ(motw.code, 0);
    EXPECT_NE(motw.out.find("user.xdg.origin.url = " + url), std::string::npos) << motw.out;
    // MOTW shows the origin attributes only; MOTWFULL below lists the unrelated one as well.
    EXPECT_EQ(motw.out.find("user.other"), std::string::npos);
    auto full = Kiv({"MOTWFULL", f});
    EXPECT_NE(full.out.find("user.other = v"), std::string::npos) << full.out;
    EXPECT_EQ(Kiv({"MOTW", scratch / "missing"}).code, 2);
}

TEST(KivReports, ExistingPathsGetAListInfoReport) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "12345");
    // A lone existing path needs no command word and gets the same kind of report as "list info".
    // The word "list" without "info" is an error.
    auto result = Kiv({a});
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("size: 5 bytes"), std::string::npos) << result.out;
    EXPECT_EQ(Kiv({"list", "info", a}).code, 0);
    EXPECT_EQ(Kiv({"list", a}).code, 7);
}

TEST(KivReports, BenchPrintsSpeeds) {
    ::setenv("KIV_BENCH_SECONDS", "0.2", 1);
    auto result = Kiv({"bench"});
    ::unsetenv("KIV_BENCH_SECONDS");
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("SHA256"), std::string::npos);
    EXPECT_NE(result.out.find("AES-256 CTR"), std::string::npos);
}

// The program itself, as the callers start it: a preview is handed to the opener on PATH.
TEST(KivProgram, HandsAReportToTheOpenerAndExitsWithItsCodes) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "hello kiv");
    std::string bin = scratch.path() + "bin/";
    fs::create_directories(bin);
    std::string received = scratch / "received.txt";
    // The second file is written only after cat has finished, so its presence means that the
    // report has been copied in full.
    scratch.Write("bin/xdg-open",
                  "#!/bin/sh\ncat \"$1\" >> '" + received + "'\necho >> '" + received + "'.done\n");
    ::chmod((bin + "xdg-open").c_str(), 0755);
    // The stub's folder comes first, so it is found ahead of a real xdg-open, and the rest of PATH
    // stays so that the script can still find cat.
    std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");

    auto result = RunProgram({"HEXPREVIEW", a}, {{"PATH", path}, {"TESSARO_OPENER", ""}});
    EXPECT_EQ(result.code, 0) << result.err;
    // The opener can outlive the program, so this polls for up to 100 times 50 ms, about five
    // seconds.
    for (int i = 0; i < 100 && !fs::exists(received + ".done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string report = Slurp(received);
    // The wide gap after the eighth byte is the dump's column break; "hello kiv" has nine bytes.
    EXPECT_NE(report.find("68 65 6c 6c 6f 20 6b 69  76"), std::string::npos) << report;
    EXPECT_EQ(Slurp(received + ".done"), "\n"); // handed over once

    EXPECT_EQ(RunProgram({"FROB"}).code, 7);
    EXPECT_EQ(RunProgram({"COMPARE", a, a}, {{"TESSARO_OPENER", "true"}}).code, 0);
}

TEST(KivReports, ReportFilesArePrivateAndOldOnesGo) {
    testing_support::TempFolder scratch;
    std::string a = scratch.Write("a", "x");
    const std::string folder = kiv::ReportFolder();
    ASSERT_FALSE(folder.empty());
    std::string old = folder + "old-report.txt";
    { std::ofstream(old) << "old"; }
    // Sets the file's times far into the past, since a file just written would not count as old.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);

    // Making a new report is what clears out the old ones, so this run must come before the check.
    ASSERT_EQ(Kiv({"TEXTPREVIEW", a}).code, 0);
    EXPECT_FALSE(fs::exists(old));
    size_t reports = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The folder is shared with other tests in this process, so reports of other kinds are
        // passed over.
        if (entry.path().filename().string().rfind("textpreview-", 0) != 0) continue;
        ++reports;
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        // Only the owner may read or write a report, since it can hold the contents of private
        // files.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Without this count the loop could match no file at all and the permission check would pass
    // unused.
    EXPECT_GE(reports, 1u);
}

} // namespace kiv_words_tests
