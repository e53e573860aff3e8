#include "util/ToolErrorLines.h"

#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tool_error_lines_tests {

namespace {

struct LineCase {
    const char* line;
    const char* entry;
};

TEST(ToolErrorLines, LinesThatNameAFailedEntry) {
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
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FailedEntryOfToolLine(c.line), c.entry) << c.line;
}

TEST(ToolErrorLines, CollectorReadsSplitChunksAndKeepsEachNameOnce) {
    FailedEntryCollector collector;
    const std::string text = "Extracting archive: d.zip\r\nERROR: CRC Fa";
    collector.Append(text);
    collector.Append("iled : a.txt\nERROR: CRC Failed : a.txt\n");
    collector.Append(std::string(70 * 1024, 'x') + "\n");
    collector.Append("\b\b\bERROR: Data Error : b.txt");
    EXPECT_EQ(collector.Finish(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// 7-Zip itself, with errors on standard output and progress on standard error merged in, as
// the program reads it.
TEST(ToolErrorLines, RealSevenZipNamesTheDamagedMembers) {
    testing_support::TempFolder tmp;
    for (bool deflated : {false, true}) {
        const std::string zip = tmp / (deflated ? "data.zip" : "crc.zip");
        testing_support::MakeZipWithDamagedMember(zip, 24, 7, deflated);
        platform::ChildProcess tool;
        tool.executable = "7zz";
        tool.parameters = {
            "x", "-y", "-bb0", "-bse1", "-bsp2", "-o" + tmp.path() + (deflated ? "d" : "c"), zip};
        ASSERT_TRUE(tool.Start());
        std::string output;
        EXPECT_EQ(tool.WaitForExit(&output), 2);
        FailedEntryCollector collector;
        collector.Append(output);
        EXPECT_EQ(collector.Finish(), std::vector<std::string>{"dir/f07.txt"}) << output;
    }
}

} // namespace

} // namespace tool_error_lines_tests
