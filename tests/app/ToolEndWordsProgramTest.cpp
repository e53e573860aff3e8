// What the end of a run says when its tool crashed, its disk filled up or its compressed TAR was
// cut, checked from outside: each end says what happened, and the program ends with the code its
// words give. A ZIP named as a compressed TAR is read as the ZIP it is.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/SmallTmpfs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tool_end_words_program_tests {

namespace {

namespace fs = std::filesystem;

// The "tessaro: " lines of a run's standard error.
std::string EndLines(const std::string& errors) {
    std::string lines;
    for (const std::string& line : app_test::Split(errors, '\n'))
        if (line.rfind("tessaro: ", 0) == 0) lines += line + "\n";
    return lines;
}

// The end the task window showed, from its dump: its title and its status line.
std::string WindowEnd(const std::string& dumpFile) {
    const std::string dump = app_test::ReadText(dumpFile);
    std::string end;
    for (const char* control : {"FormGwrap", "FormGwrap/l6"}) {
        const std::vector<std::string> line = app_test::DumpLine(dump, control);
        if (line.size() > 8) end += line[8] + "\n";
    }
    return end;
}

class ToolEndWords : public app_test::ScratchUserFolder {};

} // namespace

// A 7-Zip that a signal ends (a crash) is named as such, with the signal's name, and the run
// ends with the code the words give.
TEST_F(ToolEndWords, CrashOfTheToolIsSaidByItsSignal) {
    testing_support::WriteScratchFile(dir + "src/a.txt", "a\n");
    Tool({"tar", "-cf", dir + "A.tar", "a.txt"}, dir + "src");
    const std::string program = app_test::CopyProgramFolder(user.root());
    fs::remove(program + "res/bin/7z/7z");
    testing_support::WriteFakeProgram(program + "res/bin/7z/7z",
                                      "[ \"$1\" = x ] && kill -SEGV $$\nexec 7zz \"$@\"\n");

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2here_", dir + "A.tar"},
                            .folder = dir,
                            .program = program + "tessaro"});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 139) << ended.errors;
    const std::string end = EndLines(ended.errors);
    EXPECT_NE(end.find("139: The tool ended abnormally: Segmentation fault (signal 11)"),
              std::string::npos)
        << end;
    EXPECT_EQ(end.find("Unknown error"), std::string::npos) << end;
}

// zstd's own codes for a full disk (70 as it creates, 93 as it extracts) read as a full disk,
// and the run ends with the code of those words (2), not with zstd's.
TEST_F(ToolEndWords, FullDiskUnderZstdIsSaidAsAFullDisk) {
    testing_support::SmallTmpfs disk("1m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    }
    // Creation beside its input, on a disk without room for the new archive (the room
    // question is answered Yes).
    testing_support::WriteScratchFile(disk.path() + "r.bin",
                                      testing_support::RandomBytes(600000, 41));
    const std::string created = dir + "created.txt";
    app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-add2zstd", disk.path() + "r.bin"},
                            .folder = dir,
                            .steps = "click byes; waitfor FormGwrap=Error; dump " + created +
                                     "; click FormGwrap/ButtonOK"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(WindowEnd(created).find("2: Fatal error occurred: No space left on device"),
              std::string::npos)
        << WindowEnd(created);
    EXPECT_FALSE(fs::exists(disk.path() + "r.bin.zst"));
    fs::remove(disk.path() + "r.bin");

    // Extraction onto that disk of a file that does not fit.
    testing_support::WriteScratchFile(dir + "src/big.bin",
                                      testing_support::RandomBytes(3000000, 42));
    Tool({"zstd", "-q", "-1", "big.bin", "-o", dir + "big.bin.zst"}, dir + "src");
    fs::create_directories(disk.path() + "o");
    const std::string extracted = dir + "extracted.txt";
    ended =
        app_test::RunToEnd({.arguments = {"-ext2to", dir + "big.bin.zst"},
                            .folder = dir,
                            .steps = "file " + disk.path() + "o; waitfor FormGwrap=Error; dump " +
                                     extracted + "; click FormGwrap/ButtonOK"});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(WindowEnd(extracted).find("2: Fatal error occurred: No space left on device"),
              std::string::npos)
        << WindowEnd(extracted);
    EXPECT_TRUE(fs::is_empty(disk.path() + "o"));
}

// A compressed TAR cut short: its end says the archive is damaged with the code it ends with.
// A ZIP named as a compressed TAR is extracted and tested as the ZIP it is, with no word of a
// TAR.
TEST_F(ToolEndWords, CutCompressedTarAndZipNamedAsOne) {
    testing_support::WriteScratchFile(dir + "src/big.bin",
                                      testing_support::RandomBytes(2000000, 43));
    testing_support::WriteScratchFile(dir + "src/a.txt", "a\n");
    Tool({"tar", "-cf", dir + "A.tar", "big.bin", "a.txt"}, dir + "src");
    for (const std::vector<std::string>& compress :
         {std::vector<std::string>{"zstd", "-q", "A.tar"}, {"brotli", "-k", "A.tar"}}) {
        Tool(compress, dir);
        const std::string name = compress.front() == "zstd" ? "A.tar.zst" : "A.tar.br";
        const std::string folder = dir + compress.front() + "/";
        fs::create_directories(folder);
        const std::string whole = app_test::ReadText(dir + name);
        testing_support::WriteScratchFile(folder + name, whole.substr(0, whole.size() / 2));

        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {"-ext2here_", folder + name}, .folder = dir});

        SCOPED_TRACE(name);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        const std::string end = EndLines(ended.errors);
        EXPECT_NE(end.find(": 2: The archive is damaged"), std::string::npos) << end;
        EXPECT_EQ(end.find(": 1: "), std::string::npos) << end;
    }

    const std::string zipFolder = dir + "zip/";
    fs::create_directories(zipFolder);
    Tool({"7zz", "a", "-tzip", "-bd", zipFolder + "B.tar.gz", "a.txt"}, dir + "src");
    for (const char* road : {"-ext2here_", "-ext2test"}) {
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {road, zipFolder + "B.tar.gz"}, .folder = dir});
        SCOPED_TRACE(road);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("TAR"), std::string::npos) << ended.errors;
    }
    EXPECT_EQ(app_test::ReadText(zipFolder + "a.txt"), "a\n");
}

} // namespace tool_end_words_program_tests
