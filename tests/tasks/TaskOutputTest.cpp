/*
 * Checks the path from raw tool bytes to what the user reads. TaskOutput takes reads of any size
 * through Append, is closed with Finish and then hands out lines, while OutputTail keeps just the
 * end of a stream and DisplayText replaces bytes that cannot be shown. The report tests feed
 * finished output, rows or exit codes to functions that compose status texts, logs, listing
 * summaries and wipe commands. Expected texts are written out literally, so a change of wording or
 * spacing in the defaults shows up here.
 */
#include "tasks/TaskOutput.h"

#include "tasks/TaskReport.h"

#include <gtest/gtest.h>

namespace task_output_tests {

namespace {

TEST(TaskOutput, LineEndsAcrossReads) {
    TaskOutput output;
    // The first cut falls inside a "\r\n", which must still count as one line end. The lone "\r"
    // after b ends a line too, and the double "\n" after c yields the empty line.
    for (std::string_view piece : {"a\r", "\nb\rc", "\n\nd"})
        output.Append(piece);
    // The text stops without a line end, yet "d" is expected as a line once Finish has run.
    output.Finish();
    std::vector<std::string> lines;
    for (size_t i = 0; i < output.LineCount(); ++i)
        lines.emplace_back(output.Line(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

// Megabytes of output in odd-sized reads: every line comes back whole, also the ones cut between
// two reads where the storage moves on to a new block, and a line longer than a block.
TEST(TaskOutput, LongOutputKeepsEveryLineAcrossBlocks) {
    std::string text;
    std::vector<std::string> expected;
    // Line lengths and line ends vary with different periods (7 and 3), so the lines do not settle
    // into a fixed pattern against the read or block borders.
    for (int i = 0; text.size() < (3u << 20); ++i) {
        expected.push_back("line " + std::to_string(i) + (i % 7 == 0 ? " with more words" : ""));
        text += expected.back() + (i % 3 == 0 ? "\r\n" : "\n");
    }
    // One line of 1 MiB plus 5 bytes, which arrives over hundreds of reads and must come back in
    // one piece.
    expected.push_back(std::string((1u << 20) + 5, 'x'));
    text += expected.back() + "\n";
    expected.push_back("tail");
    text += "tail";

    TaskOutput output;
    // 4093 is not a power of two, so the cuts drift against power-of-two borders. The last substr
    // is shortened to what is left.
    for (size_t at = 0; at < text.size(); at += 4093)
        output.Append(std::string_view(text).substr(at, 4093));
    output.Finish();
    // This has to be an ASSERT, because the loop below indexes lines by the expected count.
    ASSERT_EQ(output.LineCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(output.Line(i), expected[i]) << "line " << i;
}

TEST(TaskOutput, TailKeepsTheLastBytesFromALineStart) {
    // The last 10 bytes are "ond\nthird\n". The cut-off "ond" is dropped, so the text starts at a
    // whole line and may be shorter than the limit.
    OutputTail tail(10);
    tail.Append("first line\nsecond\nthird\n");
    EXPECT_EQ(tail.Text(), "third\n");
}

TEST(TaskOutput, DisplayTextMakesToolBytesSafe) {
    EXPECT_EQ(DisplayText("a\tb"), "a\tb");
    // Control bytes map to the Unicode control pictures at U+2400 plus the byte, here 0x1b to
    // U+241B. DEL lies outside that run and has its own picture, U+2421.
    EXPECT_EQ(DisplayText(std::string("\x1b[1m", 4)), "\u241B[1m");
    // The length is passed explicitly because a plain C string would end at the zero byte and be
    // empty.
    EXPECT_EQ(DisplayText(std::string("\0", 1)), "\u2400");
    EXPECT_EQ(DisplayText("\x7f"), "\u2421");
    // Invalid input gives one replacement character per byte, also for the surrogate and the cut
    // sequence below. The C1 control is well-formed UTF-8, so its two bytes give just one.
    EXPECT_EQ(DisplayText("\xff\xfe"), "\uFFFD\uFFFD");
    EXPECT_EQ(DisplayText("\xc3\xa9"), "\u00e9");
    EXPECT_EQ(DisplayText("\xc2\x9b"), "\uFFFD");                 // a C1 control
    EXPECT_EQ(DisplayText("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD"); // a surrogate
    EXPECT_EQ(DisplayText("\xe2\x82"), "\uFFFD\uFFFD");           // cut short
}

TEST(TaskReport, ExitCodeTexts) {
    LauncherTexts texts = DefaultLauncherTexts();
    EXPECT_EQ(GetExitCodeText(0, false, "", texts), "Task successfully completed");
    EXPECT_EQ(GetExitCodeText(3, false, "", texts), "3: Unknown error encountered");
    EXPECT_EQ(GetExitCodeText(-1, false, "", texts), "-1: Unknown error encountered");
    // The command line is quoted in the text for code 7; in the other cases here it is empty.
    EXPECT_EQ(GetExitCodeText(7, false, "7z a x", texts),
              "7: Error, got incorrect command line 7z a x");
    // A halt by the user outranks the exit code, even a code of 0.
    EXPECT_EQ(GetExitCodeText(2, true, "", texts), "Task halted by the user");
    EXPECT_EQ(GetExitCodeText(0, true, "", texts), "Task halted by the user");
    // A tool a signal ended: the signal by its name; codes past the signals stay unknown.
    EXPECT_EQ(GetExitCodeText(139, false, "", texts),
              "139: The tool ended abnormally: Segmentation fault (signal 11)");
    // Codes above 128 are read as 128 plus the signal number: 134 - 128 = 6 and 139 - 128 = 11.
    // 250 would be 122, which is no signal.
    EXPECT_EQ(GetExitCodeText(134, false, "", texts),
              "134: The tool ended abnormally: Aborted (signal 6)");
    EXPECT_EQ(GetExitCodeText(250, false, "", texts), "250: Unknown error encountered");
}

// A full disk's code: an error, whatever code the tool gave it; 1 is an error only for a tool
// reading an archive (a creating tool's 1 is 7-Zip's warning, kept).
TEST(TaskReport, ExitCodeOfDiskFailure) {
    EXPECT_EQ(ExitCodeOfDiskFailure(70, false), 2);
    EXPECT_EQ(ExitCodeOfDiskFailure(93, true), 2);
    EXPECT_EQ(ExitCodeOfDiskFailure(1, true), 2);
    EXPECT_EQ(ExitCodeOfDiskFailure(1, false), 1);
    EXPECT_EQ(ExitCodeOfDiskFailure(2, false), 2);
    // Not every large code is folded into 2: 255 passes through, while 70 and 93 do not.
    EXPECT_EQ(ExitCodeOfDiskFailure(255, true), 255);
}

// The status names a wrong password in the tool's own words, whichever side of the " : " they
// stand; output that does not say so names nothing, unless a password was given.
TEST(TaskReport, WrongPasswordWordsOfSevenZip) {
    // The first case repeats the error for two files and expects the words once. In the second,
    // progress text and backspaces stand before "ERROR:", so the match cannot rely on the start of
    // the line. In the third, a file named password.txt must not be taken for the message.
    const struct {
        const char* output;
        const char* words;
    } cases[] = {
        {"Extracting archive: d.7z\nERROR: Data Error in encrypted file. Wrong password? : "
         "d/a.txt\nERROR: Data Error in encrypted file. Wrong password? : d/b.bin\n",
         "Data Error in encrypted file. Wrong password?"},
        {"  5% 1\b\b\b\bERROR: enc.7z : Cannot open encrypted archive. Wrong password?\r\n",
         "Cannot open encrypted archive. Wrong password?"},
        {"ERROR: Data Error : password.txt\nERROR: CRC Failed : x\n", ""},
        {"Everything is Ok\n", ""},
    };
    for (const auto& c : cases) {
        // Each case needs its own TaskOutput, since appended lines add up.
        TaskOutput output;
        output.Append(c.output);
        output.Finish();
        EXPECT_EQ(WrongPasswordWords(output), c.words) << c.output;
    }
    // zpaq says it on its error output, in words of its own.
    TaskOutput banner;
    banner.Append("zpaq v7.15 journaling archiver\nk.zpaq: \n");
    banner.Finish();
    EXPECT_EQ(
        WrongPasswordWords(banner, "zpaq error: password incorrect\n0.5 seconds (with errors)\n"),
        "zpaq error: password incorrect");
    // A quiet log names no cause: a failure with a password given hints at another password.
    TaskOutput quiet;
    quiet.Append("Testing archive: d.7z\n\nSub items Errors: 2\n");
    quiet.Finish();
    const LauncherTexts texts = DefaultLauncherTexts();
    // The flag says whether a password was given. With it the quiet log yields the general hint,
    // without it an empty status.
    EXPECT_EQ(WrongPasswordStatus(quiet, true, texts),
              "The archive may require a different password for the current operation.");
    EXPECT_EQ(WrongPasswordStatus(quiet, false, texts), "");
}

TEST(TaskReport, ProposedNames) {
    std::time_t when = 0;
    std::string log = ProposedJobLogName(when);
    EXPECT_EQ(log.size(), std::string("19700101_00.00.00_job_log.txt").size());
    // The stamp "19700101_00.00.00_" is 18 characters long. Only the length and the part after it
    // are compared, so the test holds whatever date and hour the stamp shows.
    EXPECT_EQ(log.substr(18), "job_log.txt");
    EXPECT_EQ(ProposedJobDefinitionName(when).substr(18), "job_definition.txt");
}

TEST(TaskReport, BenchmarkLogEndsWithTheBenchmarkLines) {
    LauncherTexts texts = DefaultLauncherTexts();
    JobLogCaptions captions;
    captions.state = "Task successfully completed";
    captions.benchmark = true;
    captions.benchLines = {"cpu", "compiler", "Tot:", "Rating: 1"};
    std::string log = ComposeJobLog({"row"}, captions, texts);
    // 39 is the length of the expected ending, line ends included, and has to change together with
    // the lines above.
    EXPECT_EQ(log.substr(log.size() - 39), "completed\n\ncpu\ncompiler\nTot:\nRating: 1\n");
}

TEST(TaskReport, BenchmarkRowsByPrefix) {
    std::vector<std::string> rows = {"7-Zip (z) 26.02",
                                     "Compiler:  ver:12.2.0 GCC 12.2.0 : SSE2",
                                     "Linux : 6.1",
                                     "PageSize:4KB THP:madvise",
                                     "Some Processor",
                                     "Avr:      5094    71   6407   4538",
                                     "Tot:              74   4785   3489",
                                     ""};
    // The result has an order of its own: the processor row comes ahead of the compiler row
    // although it follows it in the input. The rating is the last number of the "Tot:" row, 3489,
    // and the "Avr:" row is left out.
    EXPECT_EQ(BenchmarkLines(rows),
              (std::vector<std::string>{"Some Processor", "Compiler:  ver:12.2.0 GCC 12.2.0 : SSE2",
                                        "Tot:              74   4785   3489", "Rating: 3489"}));
}

TEST(TaskReport, QuietListingSummaryAndFallback) {
    LauncherTexts texts = DefaultLauncherTexts();
    // The totals come from the row under the second ruler: 2048 bytes read as 2.0 KB, 1024 as 1.0
    // KB, and 1024 / 2048 gives 50%. The counts are taken from that row's text as well, since just
    // one file row is listed against "3 files".
    std::vector<std::string> rows = {
        "",
        "7-Zip (z) 26.02",
        " 64-bit",
        "",
        "Listing archive: a.7z",
        "",
        "--",
        "Path = a.7z",
        "Type = 7z",
        "",
        "   Date      Time    Attr         Size   Compressed  Name",
        "------------------- ----- ------------ ------------  ------------------------",
        "2026-01-01 10:00:00 ....A         2048         1024  x",
        "------------------- ----- ------------ ------------  ------------------------",
        "2026-01-01 10:00:00               2048         1024  3 files, 2 folders",
        ""};
    QuietListingResult result = ReadQuietListing(rows, "/d/a.7z", false, 0, texts);
    EXPECT_TRUE(result.readable);
    EXPECT_EQ(result.comment, "");
    EXPECT_NE(result.message.find("Original size 2.0 KB"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Packed size 1.0 KB (50%)"), std::string::npos);
    EXPECT_NE(result.message.find("3 files, 2 folders"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Type = 7z"), std::string::npos);

    // The rows end with an empty one, so size() - 2 is the totals row. Without its columns the
    // listing counts as unreadable and the message leaves the sizes out.
    rows[rows.size() - 2] = "short";
    result = ReadQuietListing(rows, "/d/a.7z", false, 0, texts);
    EXPECT_FALSE(result.readable);
    EXPECT_EQ(result.message.find("Original size"), std::string::npos);
}

TEST(TaskReport, WipeCommands) {
    EXPECT_EQ(WipeCommand("/p/", "/d/a.7z", WipeKind::Recycle, 0),
              (std::vector<std::string>{"/p/kiv", "WIPE", "RECYCLE", "/d/a.7z"}));
    // The level picks the word for a secure wipe, from VERY_FAST at 0 to VERY_SLOW at 4.
    EXPECT_EQ(WipeCommand("/p/", "/d/a.7z", WipeKind::Secure, 4)[2], "VERY_SLOW");
    EXPECT_EQ(WipeCommand("/p/", "/d/a.7z", WipeKind::Secure, 0)[2], "VERY_FAST");
    // An empty command means there is nothing to run; a path ending in a slash and an empty path
    // both give one.
    EXPECT_TRUE(WipeCommand("/p/", "/d/folder/", WipeKind::Quick, 0).empty());
    EXPECT_TRUE(WipeCommand("/p/", "", WipeKind::Quick, 0).empty());
    // The words are exact arguments: a quote in a name is carried.
    EXPECT_EQ(WipeCommand("/p/", "/d/a\"b", WipeKind::Quick, 0),
              (std::vector<std::string>{"/p/kiv", "WIPE", "QUICK", "/d/a\"b"}));
}

} // namespace

} // namespace task_output_tests
