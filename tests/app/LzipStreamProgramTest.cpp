// A .lz file met by the started program: the 7-Zip here cannot read lzip, so the lzip tool serves
// it as one compressed stream, as zstd and brotli are served.
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace lzip_stream_program_tests {

using namespace app_test;

// Opened, it is one row named after the file it holds, with no hint of a password or of an
// empty archive; extracted beside itself, it gives that file back equal; tested, it is sound.
TEST(LzipFromOutside, OpensAsOneRowExtractsEqualAndTests) {
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    testing_support::TempFolder temp;
    const std::string content = "lzip text\n" + testing_support::RandomBytes(50000, 11);
    const std::string plain = temp.Write("src/sf.txt", content);
    const auto packed = platform::RunAndCapture({"lzip", "-k", plain});
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    const std::string dir = temp.path() + "dir/";
    std::filesystem::create_directories(dir);
    std::filesystem::rename(plain + ".lz", dir + "sf.txt.lz");
    const std::string archive = dir + "sf.txt.lz";

    const std::string dump = temp.path() + "dump.txt";
    const auto opened = RunProgramWith(
        "waitfor ListViewBrowser[0]=sf.txt; dump " + dump + "; close", {"-ext2open", archive});
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    const std::string shown = ReadText(dump);
    std::vector<std::string> rows;
    for (const std::string& line : Split(shown, '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0) rows.push_back(line);
    ASSERT_EQ(rows.size(), 1u) << shown;
    EXPECT_EQ(Split(rows[0], '\t').at(1), "sf.txt");
    for (const char* name : {"Formkivch", "LabelStatusdisplayed"})
        for (const std::string& field : DumpLine(shown, name)) {
            EXPECT_EQ(field.find("no match"), std::string::npos) << name << ": " << field;
            EXPECT_EQ(field.find("password"), std::string::npos) << name << ": " << field;
        }

    for (const char* word : {"-ext2here", "-ext2test"}) {
        ProgramRun run;
        run.folder = dir;
        run.arguments = {word, archive};
        const ProgramEnd ended = RunToEnd(run);
        ASSERT_TRUE(ended.byItself) << word << ": " << ended.errors;
        EXPECT_EQ(ended.code, 0) << word << ": " << ended.errors;
    }
    EXPECT_TRUE(testing_support::ReadWholeFile(dir + "sf.txt") == content)
        << std::filesystem::exists(dir + "sf.txt");
}

} // namespace lzip_stream_program_tests
