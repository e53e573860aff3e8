/*
 * Feeds lines of archiver output, some written out and some from real runs, to the functions that
 * read a meaning from them: which entry or input failed, whether a password or damage is to blame,
 * which lines tell of the damage, what reason the disk gave and which exit code the run counts as.
 * An empty string means that nothing was found, so the tables mix lines that must match with near
 * misses that must not. FailedEntryCollector takes output in chunks through Append and gives its
 * names at Finish. The tests with real tools need 7zz, zstd and lzip to be installed.
 */
#include "util/ToolErrorLines.h"

#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tool_error_lines_tests {

namespace {

// One line of output and the text expected from it, where "" means that the line names nothing.
// The test of unread inputs uses entry for the name and the reason together.
struct LineCase {
    const char* line;
    const char* entry;
};

TEST(ToolErrorLines, LinesThatNameAFailedEntry) {
    // The name starts after the first " : " that follows the message, so "a b/c : d.txt" comes
    // back whole. The dangerous link line differs: its last part is the link's target, so "a/l2 :
    // ../sentinel" gives a/l2, and a single part gives nothing. A system reason is split off at
    // the last ": " instead, which keeps "/o/a: b.txt" in one piece. Of the fragment counts, 32/45
    // and 0/1 name a file, while 45/45 is whole and 3/2 is no valid count.
    const LineCase cases[] = {
        {"ERROR: CRC Failed : dir/f07.txt", "dir/f07.txt"},
        {"ERROR: Data Error : ./f4.bin", "./f4.bin"},
        {"ERROR: Headers Error : a b/c : d.txt", "a b/c : d.txt"},
        {"ERROR: Data Error in encrypted file. Wrong password? : s.txt", "s.txt"},
        {"ERROR: CRC Failed in encrypted file. Wrong password? : s.txt", "s.txt"},
        {"ERROR: Unsupported Method : m.bin", "m.bin"},
        {"ERROR: Unexpected end of data : u.bin", "u.bin"},
        {"ERROR: Wrong password : w.txt", "w.txt"},
        {"CRC Failed : old/form.txt", "old/form.txt"},
        {"ERROR: Dangerous link path was ignored : a/l2 : ../sentinel", "a/l2"},
        {"ERROR: Dangerous link path was ignored : l2", ""},
        {"  0M Scan\b\b\b\b\b\b\b\b\b   \b\b\bERROR: Data Error : p.txt\r", "p.txt"},
        // A file the tool could not write, with the system's reason (cabextract).
        {"/o/.qetmp1/s/big.bin: No space left on device", "/o/.qetmp1/s/big.bin"},
        {"/o/a: b.txt: Input/output error\r", "/o/a: b.txt"},
        // zpaq's list of the files it did not write whole: fragments written of all, the path.
        {"32/45 /o/.qetmp1/big.bin", "/o/.qetmp1/big.bin"},
        {"0/1 /o/.qetmp1/a b/other 2/3.bin\r", "/o/.qetmp1/a b/other 2/3.bin"},
        // Lines that name no failed entry.
        {"ERROR: /in/x.zip", ""},
        {"Can not open the file as archive", ""},
        {"ERRORS:", ""},
        {"Unexpected end of archive", ""},
        {"Sub items Errors: 1", ""},
        {"ERROR: Data Error : ", ""},
        {"- dir/f07.txt", ""},
        {"CRC Failed", ""},
        {"c.cab: No such file or directory", ""},
        {"/o/s/big.bin: not a reason the system gives", ""},
        {": No space left on device", ""},
        {"Failed (extracted/total fragments, file):", ""},
        {"45/45 /o/.qetmp1/whole.bin", ""},
        {"3/2 /o/x.bin", ""},
        {"1/2", ""},
        {"1/2 ", ""},
        {"/2 /o/x.bin", ""},
        {"[1..16] -> 988433", ""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FailedEntryOfToolLine(c.line), c.entry) << c.line;
}

TEST(ToolErrorLines, LinesThatNameAnInputSevenZipCouldNotRead) {
    // The name runs up to " : errno=", not to the first " : ", so "a : b.txt" survives. The number
    // is dropped and the reason is joined on with ": ". A missing name, a missing number or the
    // word WARNING in place of a name gives nothing.
    const LineCase cases[] = {
        {"d/secret.txt : errno=13 : Permission denied", "d/secret.txt: Permission denied"},
        {"a : b.txt : errno=2 : No such file or directory\r",
         "a : b.txt: No such file or directory"},
        // Lines that name no input.
        {"WARNING: errno=13 : Permission denied", ""},
        {" : errno=13 : Permission denied", ""},
        {"x : errno= : y", ""},
        {"WARNING: Cannot open 1 file", ""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(UnreadInputOfToolLine(c.line), c.entry) << c.line;
}

TEST(ToolErrorLines, CollectorReadsSplitChunksAndKeepsEachNameOnce) {
    FailedEntryCollector collector;
    // The chunk ends inside "CRC Failed", so the collector has to keep the unfinished line until
    // the next Append completes it.
    const std::string text = "Extracting archive: d.zip\r\nERROR: CRC Fa";
    collector.Append(text);
    collector.Append("iled : a.txt\nERROR: CRC Failed : a.txt\n");
    // A single line of 71680 characters that names nothing: it must not add an entry or spoil the
    // line that comes after it.
    collector.Append(std::string(70 * 1024, 'x') + "\n");
    // No line end follows, so b.txt is found only if Finish also reads the text still held back.
    collector.Append("\b\b\bERROR: Data Error : b.txt");
    EXPECT_EQ(collector.Finish(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// 7-Zip itself, with errors on standard output and progress on standard error merged in, as
// the program reads it.
TEST(ToolErrorLines, RealSevenZipNamesTheDamagedMembers) {
    testing_support::TempFolder tmp;
    for (bool deflated : {false, true}) {
        const std::string zip = tmp / (deflated ? "data.zip" : "crc.zip");
        // Member 7 of 24 is the damaged one, expected below as dir/f07.txt. The stored and the
        // deflated archive must both lead to that name.
        testing_support::MakeZipWithDamagedMember(zip, 24, 7, deflated);
        platform::ChildProcess tool;
        tool.executable = "7zz";
        // Each round unpacks into its own folder, d or c, so the second does not meet the files of
        // the first. With -y the tool answers its own questions and cannot wait for input.
        tool.parameters = {
            "x", "-y", "-bb0", "-bse1", "-bsp2", "-o" + tmp.path() + (deflated ? "d" : "c"), zip};
        ASSERT_TRUE(tool.Start());
        std::string output;
        // 2 is 7-Zip's code for a fatal error, so the damage did stop the run before its words are
        // judged.
        EXPECT_EQ(tool.WaitForExit(&output), 2);
        FailedEntryCollector collector;
        collector.Append(output);
        EXPECT_EQ(collector.Finish(), std::vector<std::string>{"dir/f07.txt"}) << output;
    }
}

// What a failed run's words say: a password question, damage to the archive, or neither. The
// archive's own name counts for nothing.
TEST(ToolErrorLines, FailureWordsTellPasswordsFromDamage) {
    // The first line holds both "CRC Failed" and "Wrong password?", and the password has to win.
    // The archive field matters in the case of "corrupt data.lz": unless the name is left out, its
    // "corrupt" could count as damage, as it does in "corrupt input [cut.br]", although the disk
    // was full.
    const struct {
        const char* words;
        const char* archive;
        ToolFailure failure;
    } cases[] = {
        {"ERROR: CRC Failed in encrypted file. Wrong password? : s.txt", "", ToolFailure::Password},
        {"zpaq error: password incorrect", "", ToolFailure::Password},
        {"ERROR: CRC Failed : a.txt", "", ToolFailure::Damage},
        {"ERROR: Unexpected end of data : t.tar", "", ToolFailure::Damage},
        {"cut.tar.zst : Read error (39) : premature end", "", ToolFailure::Damage},
        {"flip.tar.zst : Decoding error (36) : Restored data doesn't match checksum", "",
         ToolFailure::Damage},
        {"  cut.tar.lz: File ends unexpectedly at pos 10225", "", ToolFailure::Damage},
        {"flip.tar.lz: Decoder error at pos 5313", "", ToolFailure::Damage},
        {"corrupt input [cut.br]", "", ToolFailure::Damage},
        {"zstd: error 70 : Write error : cannot write block : No space left on device", "",
         ToolFailure::Other},
        {"/home/u/corrupt data.lz: Write error: No space left on device", "/home/u/corrupt data.lz",
         ToolFailure::Other},
        {"", "", ToolFailure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyToolFailure(c.words, c.archive), c.failure) << c.words;

    // The sample joins several difficulties: an archive name with "corrupt" in it, progress text
    // and backspaces before the first error on the same line, a repeated error and a closing
    // summary.
    const std::string output = "Extracting archive: /x/corrupt.zip\r\n45% 1\b\b\b\b"
                               "ERROR: CRC Failed : a.txt\nERROR: CRC Failed : a.txt\n"
                               "ERROR: Data Error : b.txt\nSub items Errors: 2\n";
    // Five lines are allowed but two come back, joined by a carriage return and line feed: the
    // repeated CRC line counts once, and neither the archive's name nor the summary is taken.
    EXPECT_EQ(DamageLines(output, 5, "/x/corrupt.zip"),
              "ERROR: CRC Failed : a.txt\r\nERROR: Data Error : b.txt");
    EXPECT_EQ(DamageLines(output, 1, "/x/corrupt.zip"), "ERROR: CRC Failed : a.txt");
    // zpaq's note on bytes its index does not account for is said in words that mean something.
    EXPECT_EQ(
        DamageLines("cut.zpaq: 1 versions, 0 files, 0 fragments, 0.000000 MB\n"
                    "Note: 200157 of 0 compressed bytes are in archive\n",
                    1, "/x/cut.zpaq"),
        "The archive announces 200157 bytes of compressed data where its index accounts for 0: "
        "it is cut short or damaged");
    // A password question silences the whole output: even the plain CRC line for a.txt is not
    // reported, since a wrong password makes such errors by itself.
    EXPECT_EQ(DamageLines("ERROR: Data Error in encrypted file. Wrong password? : s.txt\n"
                          "ERROR: CRC Failed : a.txt\n",
                          5),
              "");
}

// The system's reason a disk gave for a failed write, in the forms the tools print it; a file
// that could not be read, and the same words in the middle of a line, are none.
TEST(ToolErrorLines, DiskFailureReasonsInTheToolsOwnForms) {
    // The reason counts only after some prefix and at the end of its line, so the bare words give
    // nothing. In the case of two files, the second one's "No such file or directory" does not
    // hide the first one's full disk.
    const struct {
        const char* output;
        const char* reason;
    } cases[] = {
        {"\nSystem ERROR:\nerrno=28 : No space left on device\n", "No space left on device"},
        {"failed to write output [/o/.qetmp1/big.bin]: No space left on device",
         "No space left on device"},
        {"  /x/big.bin.lz: lzip: Write error: No space left on device\r\n",
         "No space left on device"},
        {"/o/.qetmp1/a/f1.txt: No space left on device\n/o/.qetmp1/b/g1.txt: No such file or "
         "directory",
         "No space left on device"},
        {"/o/k/big.bin: Disk quota exceeded", "Disk quota exceeded"},
        {"d/secret.txt : errno=13 : Permission denied", ""},
        {"/o/a.txt: No such file or directory", ""},
        {"No space left on device", ""},
        {"the words No space left on device: elsewhere", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskFailureReason(c.output), c.reason) << c.output;
    // A self-extracting archive that 7-Zip opened as the archive it holds: the type it tried
    // first is no damage.
    EXPECT_EQ(DamageLines("WARNING:\ns.exe\nCannot open the file as [PE] archive\nThe file is open "
                          "as [7z] archive\n--\nOpen WARNING: Cannot open the file as [PE] "
                          "archive\n",
                          1, "/x/s.exe"),
              "");
    // The counterpart of the case above: here no type fitted and the file was not opened at all,
    // so the exception for self-extracting archives must not cover it.
    EXPECT_NE(DamageLines("ERROR: /x/s.exe\nCannot open the file as archive\n", 1, "/x/s.exe"), "");
}

// The words of the real tools on cut and flipped archives are read as damage.
TEST(ToolErrorLines, RealToolsNameDamageInWordsReadAsDamage) {
    testing_support::TempFolder tmp;
    const std::string tar = tmp.Write("t.tar", std::string(30000, 't'));
    const auto run = [](const std::vector<std::string>& words) {
        return platform::RunAndCapture(words);
    };
    ASSERT_EQ(run({"zstd", "-q", "-k", tar}).exitCode, 0);
    // Without -k lzip would delete t.tar after packing it, and 7zz still needs it.
    ASSERT_EQ(run({"lzip", "-k", tar}).exitCode, 0);
    ASSERT_EQ(run({"7zz", "a", "-bd", "-txz", tar + ".xz", tar}).exitCode, 0);
    testing_support::MakeZipWithDamagedMember(tmp / "crc.zip", 3, 1, false);
    // Keeps the first half of a file. The content is read into memory before the stream is opened,
    // because opening with trunc empties the file at once.
    const auto cut = [](const std::string& path) {
        const std::string whole = testing_support::ReadWholeFile(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << whole.substr(0, whole.size() / 2);
    };
    // The zip is left out, as one of its members is already damaged: the runs thus cover both
    // shortened archives and changed data.
    for (const char* extension : {".zst", ".lz", ".xz"})
        cut(tar + extension);
    const std::vector<std::vector<std::string>> runs = {
        {"zstd", "-t", tar + ".zst"},
        {"lzip", "-t", tar + ".lz"},
        {"7zz", "t", tar + ".xz"},
        {"7zz", "t", tmp / "crc.zip"},
    };
    for (const std::vector<std::string>& words : runs) {
        const platform::ProcessOutcome outcome = run(words);
        EXPECT_NE(outcome.exitCode, 0) << words.back();
        // The last word of each command is the archive's path, passed on so that its name is not
        // read as part of the message.
        EXPECT_NE(DamageLines(outcome.output, 2, words.back()), "") << outcome.output;
    }
}

// Damage a tool ends with 0 on: 7-Zip's warning of the archive, zpaq's skipped block. The type
// 7-Zip could not open a self-extracting archive as before its payload is no damage.
TEST(ToolErrorLines, DamageATaskEndsWithZeroOnGivesItsCode) {
    // The tool decides how the lines are read. Damage words after a 0 give 1 for 7-Zip, its own
    // code for warnings, and 2 for zpaq, while the same words from another tool leave the 0 alone.
    // A code that is already an error stays: 2 with "Headers Error" is not lowered to 1. A listed
    // file such as "- corrupt data.txt" is a name, not a message.
    const struct {
        const char* what;
        DamageWordsTool tool;
        int exitCode;
        std::vector<std::string_view> lines;
        int expected;
    } cases[] = {
        {"headers error",
         DamageWordsTool::SevenZip,
         0,
         {"Extracting archive: long.tar", "", "WARNINGS:", "Headers Error", "", "--",
          "Everything is Ok", "", "Archives with Warnings: 1"},
         1},
        {"self-extracting archive",
         DamageWordsTool::SevenZip,
         0,
         {"WARNING:", "/w/tree.exe", "Cannot open the file as [PE] archive",
          "The file is open as [7z] archive", "", "--",
          "Open WARNING: Cannot open the file as [PE] archive", "Type = 7z", "Everything is Ok",
          "Archives with Warnings: 1"},
         0},
        {"a file named like damage",
         DamageWordsTool::SevenZip,
         0,
         {"- corrupt data.txt", "Everything is Ok"},
         0},
        {"an error keeps its code",
         DamageWordsTool::SevenZip,
         2,
         {"WARNINGS:", "Headers Error"},
         2},
        {"zpaq skipped a block",
         DamageWordsTool::Zpaq,
         0,
         {"cut.zpaq: 1 versions, 0 files", "Skipping block at 377: unexpected EOF",
          "0.005 seconds (all OK)"},
         2},
        {"zpaq's bytes do not add up",
         DamageWordsTool::Zpaq,
         0,
         {"cut.zpaq: 1 versions, 0 files, 0 fragments, 0.000000 MB",
          "  -> -0.200144 MB compressed.", "Note: 200144 of 0 compressed bytes are in archive",
          "0.001 seconds (all OK)"},
         2},
        {"sound zpaq",
         DamageWordsTool::Zpaq,
         0,
         {"t.zpaq: 1 versions", "0.001 seconds (all OK)"},
         0},
        {"another tool", DamageWordsTool::Other, 0, {"WARNINGS:", "Headers Error"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExitCodeWithDamageWords(c.exitCode, c.tool, c.lines), c.expected) << c.what;
}

} // namespace

} // namespace tool_error_lines_tests
