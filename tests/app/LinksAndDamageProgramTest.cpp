// Links and damage met by the started program: an in-tree link of an archive it made comes back,
// a link out of the tree is refused and said; a zpaq archive cut short and a TAR whose long name
// 7-Zip cuts are said to be damaged with the tools' words, and the runs do not end with 0.
#include "ProgramRunSupport.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace links_and_damage_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::DumpLine;
using app_test::ReadText;

// The task window's status after a command-line run that failed: it waits for its OK.
const char* const kReport = "waitfor FormGwrap/ButtonOK; dump @; click FormGwrap/ButtonOK";

std::string WithDump(std::string steps, const std::string& dump) {
    const size_t at = steps.find('@');
    if (at != std::string::npos) steps.replace(at, 1, dump);
    return steps;
}

} // namespace

// "-add27z" of a tree with sub/uplink -> ../top.txt, sub/beside -> ../../x and sub/out -> /x,
// then "-ext2here_": uplink and beside (inside the output folder, though not in the archive) are
// links again, out is left out and named, and the run ends with 2.
TEST(LinksAndDamageProgram, InTreeLinkComesBackAndALinkOutOfTheTreeIsRefused) {
    app_test::ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = user.root().path() + "w/";
    user.root().Write("w/t/top.txt", "top");
    fs::create_directories(dir + "t/sub");
    fs::create_symlink("../top.txt", dir + "t/sub/uplink");
    fs::create_symlink("../../x", dir + "t/sub/beside");
    fs::create_symlink("/x", dir + "t/sub/out");
    const app_test::ProgramEnd made =
        app_test::RunToEnd({.arguments = {"-add27z", dir + "t"}, .folder = dir});
    ASSERT_EQ(made.code, 0) << made.errors;
    fs::rename(dir + "t", user.root().path() + "t-source");

    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2here_", dir + "t.7z"},
         .folder = dir,
         .steps = "waitfor FormDlg/bok; click bok; waitfor FormGwrap/ButtonOK; click "
                  "FormGwrap/ButtonOK"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    const std::map<std::string, std::string> expected = {{"sub", "folder"},
                                                         {"sub/beside", "link:../../x"},
                                                         {"sub/uplink", "link:../top.txt"},
                                                         {"top.txt", "file:top"}};
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "t"), expected);
    EXPECT_NE(ended.errors.find("links that lead outside the output folder: t/sub/out"),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(ended.errors.find("uplink"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("beside"), std::string::npos) << ended.errors;
}

namespace {

// A TAR of one file whose GNU long name is 205 characters, with the long-name record saying 100:
// 7-Zip lists the name cut to 100 characters, with "Headers Error".
void MakeTarWithCutLongName(const std::string& dir, const std::string& tar) {
    const std::string name = "src/" + std::string(200, 'n') + ".txt";
    std::ofstream(dir + name, std::ios::binary) << "data";
    ASSERT_EQ(platform::RunAndCapture({"tar", "--format=gnu", "-cf", tar, name}, {}, dir).exitCode,
              0);
    std::string bytes = testing_support::ReadWholeFile(tar);
    ASSERT_EQ(bytes.compare(0, 13, "././@LongLink"), 0);
    bytes.replace(124, 12, std::string("00000000144\0", 12));
    bytes.replace(148, 8, "        ");
    unsigned sum = 0;
    for (size_t i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    bytes.replace(148, 8, std::string(field, 6) + std::string("\0 ", 2));
    std::ofstream(tar, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

// Damage a tool ends with 0 on: a zpaq archive cut in half (zpaq skips the block it cannot
// read) and a TAR whose long name 7-Zip cuts (a "Headers Error" warning). Every road that reads
// it says so with the tool's words; no command-line run ends with 0.
TEST(LinksAndDamageProgram, DamageAToolEndsWithZeroOnIsSaid) {
    app_test::ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = user.root().path() + "w/";
    user.root().Write("w/Tree/a.txt", "alpha");
    user.root().Write("w/Tree/sub/b.txt", "beta");
    ASSERT_EQ(platform::RunAndCapture({"zpaq", "a", "whole.zpaq", "Tree"}, {}, dir).exitCode, 0);
    const std::string whole = testing_support::ReadWholeFile(dir + "whole.zpaq");
    std::ofstream(dir + "cut.zpaq", std::ios::binary) << whole.substr(0, whole.size() / 2);
    // One file zpaq cannot shrink, cut inside its data block: zpaq lists no file, "all OK".
    std::string noise(200000, '\0');
    std::mt19937 random(7);
    for (char& c : noise)
        c = char(random());
    user.root().Write("w/noise.bin", noise);
    ASSERT_EQ(platform::RunAndCapture({"zpaq", "a", "noise.zpaq", "noise.bin"}, {}, dir).exitCode,
              0);
    const std::string noisy = testing_support::ReadWholeFile(dir + "noise.zpaq");
    std::ofstream(dir + "noted.zpaq", std::ios::binary) << noisy.substr(0, noisy.size() / 2);
    fs::remove(dir + "noise.zpaq");
    fs::remove(dir + "noise.bin");
    fs::create_directories(dir + "src");
    MakeTarWithCutLongName(dir, dir + "long.tar");
    fs::remove_all(dir + "src");
    fs::remove_all(dir + "Tree");
    fs::remove(dir + "whole.zpaq");

    const std::string dump = user.root().path() + "dump.txt";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string steps;
        int code;
        std::string said; // in the dialog or in the task window's status
    } cases[] = {
        {"zpaq open",
         {"-ext2open", dir + "cut.zpaq"},
         "waitfor FormDlg/bok; click bok; close",
         0,
         "The archive is damaged or incomplete: it cannot be opened, tested or extracted."
         "\\r\\n\\r\\nSkipping block at "},
        {"zpaq open, only a note",
         {"-ext2open", dir + "noted.zpaq"},
         "waitfor FormDlg/bok; click bok; close",
         0,
         "The archive is damaged or incomplete: it cannot be opened, tested or extracted."
         "\\r\\n\\r\\nThe archive announces "},
        {"zpaq test",
         {"-ext2test", dir + "cut.zpaq"},
         kReport,
         2,
         "2: The archive is damaged or incomplete: Skipping block at "},
        {"zpaq here",
         {"-ext2here_", dir + "cut.zpaq"},
         kReport,
         2,
         "2: The archive is damaged or incomplete: Skipping block at "},
        {"tar here",
         {"-ext2here_", dir + "long.tar"},
         kReport,
         1,
         "1: The archive is damaged or incomplete: Headers Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dump);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = c.arguments, .folder = dir, .steps = WithDump(c.steps, dump)});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, c.code) << ended.errors;
        const std::string status =
            fs::exists(dump) ? DumpLine(ReadText(dump), "FormGwrap/l6").at(8) : std::string();
        EXPECT_NE((ended.errors + status).find(c.said), std::string::npos)
            << ended.errors << status;
    }
}

} // namespace links_and_damage_program_tests
