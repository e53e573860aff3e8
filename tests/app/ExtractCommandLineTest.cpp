// The one-shot extraction starts checked from outside: the real program with its switches, real
// archives made by the real tools, the trees it leaves compared.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/DamagedArchives.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

namespace extract_command_line_tests {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every item below root (links not followed) with its content, by relative path.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> items;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        const std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink(ignored))
            items[name] = "link:" + fs::read_symlink(it->path()).string();
        else
            items[name] = it->is_regular_file(ignored) ? ReadAll(it->path().string()) : "<dir>";
    }
    return items;
}

class ExtractCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir + "src/sub");
        std::ofstream(dir + "src/a.txt") << "alpha";
        std::ofstream(dir + "src/sub/b.bin", std::ios::binary) << std::string(5000, '\x01');
        Tool({"7zz", "a", "-bd", "../a.7z", "."}, dir + "src");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(made.exitCode, 0) << arguments[0] << made.output;
    }

    // Runs the program in the scratch folder; steps answer its windows.
    int Run(const std::vector<std::string>& arguments, const std::string& steps = "") {
        std::vector<std::pair<std::string, std::string>> environment;
        if (!steps.empty()) environment.push_back({"TESSARO_TEST_STEPS", steps});
        return app_test::RunBuiltProgram(arguments, dir, environment);
    }

    // conf.txt (written by an earlier run) with the 7z overwrite policy set.
    void SetOverwritePolicy(int value) {
        std::ifstream in(user.ConfFile(), std::ios::binary);
        std::ostringstream out;
        std::string line;
        bool next = false;
        while (std::getline(in, line)) {
            if (next) line = std::to_string(value);
            next = line == "[overwrite / skip policy using 7z binary]";
            out << line << "\n";
        }
        in.close();
        std::ofstream(user.ConfFile(), std::ios::binary) << out.str();
    }

    app_test::ScratchUser user;
    std::string dir;
};

TEST_F(ExtractCommandLine, HereAndNewFolderGiveTheSourceBack) {
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "OUT", dir + "a.7z"}), 0);
    EXPECT_EQ(Tree(dir + "OUT"), Tree(dir + "src"));
    EXPECT_EQ(Run({"-ext2newfolder", "-o", dir + "NEW", dir + "a.7z"}), 0);
    EXPECT_EQ(Tree(dir + "NEW/a"), Tree(dir + "src"));
    EXPECT_EQ(fs::directory_iterator(dir + "NEW")->path().filename(), "a");
}

// The extract page opened for a job given on the command line hides the window while the tools
// run; when the job is done the program saves and ends by itself.
TEST_F(ExtractCommandLine, ExtractPageStartEndsWhenItsJobIsDone) {
    for (const char* word : {"-ext2main", "-ext2full"}) {
        SCOPED_TRACE(word);
        const std::string out = dir + "PAGE" + word + "/";
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {word, dir + "a.7z"},
                                .folder = dir,
                                .steps = "set EditOutExtract=" + out + "; click ButtonExtOk"});
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(Tree(out), Tree(dir + "src"));
    }
}

TEST_F(ExtractCommandLine, ToAFolderChosenInTheDialogThatTheStartOpens) {
    // The folder dialog opens before any event loop runs; the queued answer is taken.
    fs::create_directories(dir + "CHOSEN");
    EXPECT_EQ(Run({"-ext2to", dir + "a.7z"}, "file " + dir + "CHOSEN"), 0);
    EXPECT_EQ(Tree(dir + "CHOSEN"), Tree(dir + "src"));
    // Cancelled, nothing is extracted and the run says so with its code.
    EXPECT_EQ(Run({"-ext2to", dir + "a.7z"}, "file "), 2);
}

TEST_F(ExtractCommandLine, PasswordAndZpaq) {
    Tool({"7zz", "a", "-bd", "-pSecret", "-mhe=on", "../pw.7z", "."}, dir + "src");
    Tool({"zpaq", "a", "../z.zpaq", "a.txt", "sub"}, dir + "src");
    EXPECT_EQ(Run({"-ext2here", "-p", "Secret", "-o", dir + "OUT2", dir + "pw.7z"}), 0);
    EXPECT_EQ(Tree(dir + "OUT2"), Tree(dir + "src"));
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "OUT3", dir + "z.zpaq"}), 0);
    EXPECT_EQ(Tree(dir + "OUT3/z"), Tree(dir + "src"));
}

TEST_F(ExtractCommandLine, RenameExtractedFromConfTxt) {
    Tool({"7zz", "a", "-bd", "../f.7z", "a.txt"}, dir + "src");
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "R", dir + "f.7z"}), 0);
    SetOverwritePolicy(1);
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "R", dir + "f.7z"}), 0);
    EXPECT_EQ(ReadAll(dir + "R/a.txt"), "alpha");
    EXPECT_EQ(ReadAll(dir + "R/a_1.txt"), "alpha");
}

TEST_F(ExtractCommandLine, HostileArchivesWriteNothingOutside) {
    // zpaq stores "../x" as given from a working folder below it.
    fs::create_directories(dir + "w/in");
    std::ofstream(dir + "w/x") << "planted";
    Tool({"zpaq", "a", "../../evil.zpaq", "../x"}, dir + "w/in");
    fs::remove(dir + "w/x");
    Tool({"python3", "-c",
          "import tarfile, io\n"
          "with tarfile.open('evil.tar', 'w') as t:\n"
          "    for n in ['../x.txt', 'a/../../y.txt', '/abs.txt']:\n"
          "        i = tarfile.TarInfo(n); i.size = 1; t.addfile(i, io.BytesIO(b'x'))\n"
          "    i = tarfile.TarInfo('up'); i.type = tarfile.SYMTYPE; i.linkname = '..'\n"
          "    t.addfile(i)\n"
          "    i = tarfile.TarInfo('up/planted'); i.size = 1; t.addfile(i, io.BytesIO(b'p'))\n"},
         dir);
    fs::create_directories(dir + "E");
    fs::create_directories(dir + "F");
    const auto before = Tree(dir);

    // The refusal and the task window's report are answered by the steps.
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "E/OUT", dir + "evil.zpaq"}, "click bok"), 2);
    EXPECT_EQ(Run({"-ext2here", "-o", dir + "F/OUT", dir + "evil.tar"},
                  "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK"),
              2);
    auto after = Tree(dir);
    for (const char* out : {"E/OUT", "F/OUT"})
        for (const auto& [name, content] : Tree(dir + out))
            after.erase(std::string(out) + "/" + name);
    after.erase("E/OUT");
    after.erase("F/OUT");
    EXPECT_EQ(after, before);
    for (const auto& [name, content] : Tree(dir + "F/OUT"))
        EXPECT_NE(content.rfind("link:", 0), 0u) << name;
    EXPECT_FALSE(fs::exists(dir + "x"));
    EXPECT_FALSE(fs::exists(dir + "E/x"));
}

// A run whose tool or inner TAR stage fails ends with its code, says so, and keeps what came out
// whole: the damaged entry stays out and is named in the task window's report.
TEST_F(ExtractCommandLine, FailuresKeepWhatIsWholeAndSaySo) {
    fs::create_directories(dir + "z");
    fs::create_directories(dir + "t");
    testing_support::MakeZipWithDamagedMember(dir + "z/d.zip", 24, 7, true);
    testing_support::MakeTruncatedTarGz(dir + "t/cut.tar.gz", 5, 20992 * 3 + 512 + 5000);
    // 7-Zip alone ends with 2 and also writes what it could of the damaged entry.
    EXPECT_EQ(
        platform::RunAndCapture({"7zz", "x", "-y", "-bd", "-o" + dir + "ref", dir + "z/d.zip"})
            .exitCode,
        2);
    auto expected = Tree(dir + "ref");
    ASSERT_EQ(expected.erase("dir/f07.txt"), 1u);

    const std::string dump = dir + "dump.txt";
    platform::ProcessOutcome zip = app_test::RunProgramWith("waitfor FormGwrap/ButtonOK; dump " +
                                                                dump + "; click FormGwrap/ButtonOK",
                                                            {"-ext2here_", dir + "z/d.zip"});
    EXPECT_EQ(zip.exitCode, 2) << zip.output;
    auto delivered = Tree(dir + "z");
    delivered.erase("d.zip");
    EXPECT_EQ(delivered, expected);
    const std::string report = app_test::ReadText(dump);
    EXPECT_NE(report.find("\tERROR: Data Error : dir/f07.txt\n"), std::string::npos) << report;
    EXPECT_EQ(app_test::DumpLine(report, "FormGwrap").at(8), "Error: Extract d.zip to z");

    platform::ProcessOutcome tar =
        app_test::RunProgramWith("waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK; click bok",
                                 {"-ext2here_", dir + "t/cut.tar.gz"});
    EXPECT_EQ(tar.exitCode, 2) << tar.output;
    EXPECT_NE(tar.output.find("dialog: Error: [UNTAR] 1 Error(s) detected, original files will "
                              "not be deleted"),
              std::string::npos)
        << tar.output;
    std::vector<std::string> kept;
    for (const auto& [name, content] : Tree(dir + "t"))
        kept.push_back(name + ":" + std::to_string(content.size()));
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "cut.tar.gz:" + std::to_string(fs::file_size(dir + "t/cut.tar.gz")),
                        "f1.bin:20000", "f2.bin:20000", "f3.bin:20000"}));
}

} // namespace

} // namespace extract_command_line_tests
