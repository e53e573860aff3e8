// Conversion of existing archives checked from outside: the built program started with
// "-add2convimm" on archives made by the real tools, and the archives, folders and messages it
// leaves.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/RandomBytes.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace conversion_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;

using Ended = app_test::ProgramEnd;

class ConversionProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        fs::create_directories(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    std::string Tool(const std::vector<std::string>& words, const std::string& folder = "") {
        const platform::ProcessOutcome run =
            platform::RunAndCapture(words, {}, folder.empty() ? dir : folder);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    Ended Run(const std::vector<std::string>& arguments, const std::string& steps = "") {
        return app_test::RunToEnd({.arguments = arguments, .folder = dir, .steps = steps});
    }

    // Value n of the conf.txt entry whose header begins with header (after a first run wrote
    // the file).
    void SetSetting(const std::string& header, const std::string& value) {
        if (!fs::exists(user.ConfFile())) Run({"-add2convimm", dir + "missing.zip"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        size_t at = conf.find(header);
        ASSERT_NE(at, std::string::npos) << header;
        at = conf.find('\n', at) + 1;
        const size_t end = conf.find('\n', at);
        std::ofstream(user.ConfFile(), std::ios::binary)
            << conf.substr(0, at) + value + conf.substr(end);
    }

    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    app_test::ScratchUser user;
    std::string dir;
};

// The new archive holds the source's entries at the places the source held them: the folder the
// conversion extracts into is its own, never an entry, even where a folder of the archive's name
// beside it gives that folder a numbered name. The new archive takes the archive's name.
TEST_F(ConversionProgram, TheNewArchiveHoldsTheEntriesWhereTheSourceHeldThem) {
    struct Case {
        const char* what;
        std::vector<std::string> make; // the source archive, made from the files below
        const char* source;
        const char* format; // "[default archiving format]": 0 7Z, 6 KIV, 15 ZIP
        const char* made;
    };
    const std::vector<Case> cases = {
        {"a tree in a 7z, to ZIP",
         {"7zz", "a", "-t7z", "-bd", "Tree.7z", "Tree"},
         "Tree.7z",
         "15",
         "Tree.zip"},
        {"files at the top of a zip, to 7Z",
         {"7zz", "a", "-tzip", "-bd", "arc.zip", "a.txt", "pic.png", "./-minus", "./@at"},
         "arc.zip",
         "0",
         "arc.7z"},
        {"files at the top of a zip, to KIV",
         {"7zz", "a", "-tzip", "-bd", "arc.zip", "a.txt", "pic.png", "./-minus", "./@at"},
         "arc.zip",
         "6",
         "arc.kiv"},
    };
    const std::string base = dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir = base + "case-" + c.format + "/";
        Write("Tree/sub/deep.txt", "deep\n");
        Write("Tree/top.txt", "top\n");
        Write("a.txt", "a\n");
        Write("pic.png", testing_support::RandomBytes(3000, 7));
        Write("-minus", "minus\n");
        Write("@at", "at\n");
        Tool(c.make);
        // Folders of the archives' names: the conversion's folders get numbered names.
        fs::create_directories(dir + "arc");
        const std::vector<std::string> before = Names(dir);
        SetSetting("[default archiving format]", c.format);

        const Ended ended = Run({"-add2convimm", dir + c.source});
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::vector<std::string> expected = before;
        expected.push_back(c.made);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir), expected) << "no folder of the conversion is left";

        const std::string check = user.root().path() + "check-" + c.format + "/";
        Tool({"7zz", "x", "-bd", "-o" + check + "source", dir + c.source});
        if (std::string(c.made).ends_with(".kiv"))
            Tool({app_test::BuildProgramFolder() + "kiv", "UNKIV", dir + c.made, check + "made",
                  "EXTRACT2DIR", "BATCH", "nocrypt", "NOKEYFILE"});
        else
            Tool({"7zz", "x", "-bd", "-o" + check + "made", dir + c.made});
        const auto source = TreeSnapshot(check + "source");
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(TreeSnapshot(check + "made"), source);
    }
}

// zpaq stores each input's path as it is given: a zpaq made by conversion stores the entries by
// the names the source held them under, never by the conversion's folder (which is gone once the
// job ends). Each archive of its own gives its entries; two archives into one zpaq give a folder
// each, named after its archive, as a 7z of them holds.
TEST_F(ConversionProgram, AZpaqHoldsTheEntriesByTheirOwnNames) {
    SetSetting("[default archiving format]", "17");
    SetSetting("[default *paq family]", "2");
    Write("Tree/sub/deep.txt", "deep\n");
    Write("Tree/top.txt", "top\n");
    Write("a.txt", "a\n");
    Tool({"7zz", "a", "-t7z", "-bd", "Tree.7z", "Tree", "a.txt"});
    Tool({"7zz", "a", "-tzip", "-bd", "other.zip", "a.txt"});
    fs::remove_all(dir + "Tree");
    fs::remove(dir + "a.txt");
    struct Case {
        const char* what;
        const char* start; // the switch, then the two archives
        const char* steps;
        std::vector<std::string> made;
        std::vector<std::string> listed; // the files the zpaqs list, sorted
    };
    const std::vector<Case> cases = {
        {"each archive",
         "-add2convimm",
         "",
         {"Tree.zpaq", "other.zpaq"},
         {"Tree/sub/deep.txt", "Tree/top.txt", "a.txt", "a.txt"}},
        {"both into one",
         "-add2convert",
         "set CheckBoxSeparate=0; click ButtonArchiveOK",
         {"w.zpaq"},
         {"Tree/Tree/sub/deep.txt", "Tree/Tree/top.txt", "Tree/a.txt", "other/a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = Run({c.start, dir + "Tree.7z", dir + "other.zip"}, c.steps);
        EXPECT_EQ(ended.code, 0) << ended.errors;
        std::vector<std::string> names = {"Tree.7z", "other.zip"};
        names.insert(names.end(), c.made.begin(), c.made.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Names(dir), names);
        std::vector<std::string> listed;
        for (const std::string& made : c.made) {
            for (const std::string& line : app_test::Split(Tool({"zpaq", "l", dir + made}), '\n'))
                if (line.rfind("- ", 0) == 0 && line.back() != '/')
                    listed.push_back(line.substr(line.rfind(' ') + 1));
            fs::remove(dir + made);
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(ConversionProgram, OneFileZipToBrotli) {
    SetSetting("[default archiving format]", "2");
    Write("f.txt", std::string(4000, 'q') + "end\n");
    Tool({"7zz", "a", "-tzip", "-bd", "one.zip", "f.txt"});
    const std::string original = ReadWholeFile(dir + "f.txt");
    fs::remove(dir + "f.txt");

    const Ended ended = Run({"-add2convimm", dir + "one.zip"});
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"one.br", "one.zip"}));
    EXPECT_EQ(Tool({"brotli", "-dc", dir + "one.br"}), original);
}

// The program's own self-extracting 7z is converted as the 7z it carries, with or without
// "Convert non-canonical archive types": the new archive holds the tree, not the program. Any
// other program stays an input as it is.
TEST_F(ConversionProgram, ASelfExtractingArchiveIsConvertedAsTheArchiveItCarries) {
    Write("Tree/sub/deep.txt", "deep\n");
    Write("Tree/top.txt", "top\n");
    const Ended made = Run({"-add2sfx7z", "Tree"});
    ASSERT_EQ(made.code, 0) << made.errors;
    ASSERT_TRUE(fs::is_regular_file(dir + "Tree.exe")) << made.errors;
    fs::copy_file("/bin/true", dir + "plain.exe");
    const auto tree = TreeSnapshot(dir + "Tree");
    fs::remove_all(dir + "Tree");
    SetSetting("[default archiving format]", "0");
    for (const char* forced : {"0", "1"}) {
        SCOPED_TRACE(std::string("non-canonical types forced: ") + forced);
        SetSetting("[try to convert non-canonical archive formats]", forced);
        const Ended ended = Run({"-add2convimm", dir + "Tree.exe"});
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"Tree.7z", "Tree.exe", "plain.exe"}));
        const std::string check = user.root().path() + "check-" + forced + "/";
        Tool({"7zz", "x", "-bd", "-o" + check, dir + "Tree.7z"});
        EXPECT_EQ(Names(check), std::vector<std::string>{"Tree"});
        EXPECT_EQ(TreeSnapshot(check + "Tree"), tree);
        fs::remove(dir + "Tree.7z");

        const Ended plain = Run({"-add2convimm", dir + "plain.exe"});
        EXPECT_EQ(plain.code, 0) << plain.errors;
        const std::string listed = Tool({"7zz", "l", "-slt", dir + "plain.7z"});
        EXPECT_NE(listed.find("Path = plain.exe\n"), std::string::npos) << listed;
        fs::remove(dir + "plain.7z");
    }
}

TEST_F(ConversionProgram, NoFreeFolderNameConvertsNothingAndTouchesNoUserFolder) {
    Write("f.txt", "data\n");
    Tool({"7zz", "a", "-tzip", "-bd", "x.zip", "f.txt"});
    fs::remove(dir + "f.txt");
    fs::create_directories(dir + "x");
    for (int n = 1; n < 1000; ++n)
        fs::create_directories(dir + "x - " + std::to_string(n));
    Write("xoutput/keep.txt", "mine\n");

    const Ended ended = Run({"-add2convimm", dir + "x.zip"}, "waitfor FormDlg/bok; click bok");
    EXPECT_NE(ended.code, 0);
    EXPECT_NE(ended.errors.find("Cannot convert selected archives"), std::string::npos)
        << ended.errors;
    EXPECT_FALSE(fs::exists(dir + "x.7z"));
    EXPECT_EQ(Names(dir + "xoutput"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadWholeFile(dir + "xoutput/keep.txt"), "mine\n");
    EXPECT_TRUE(fs::is_empty(dir + "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1002);
}

// "Verbose" asks before the compression stage and before the clean-up; "Change password" offers
// the password dialog, whose answer encrypts the new archive. The page, started from the command
// line, ends the program with its job.
TEST_F(ConversionProgram, VerboseAsksAtEachStepAndANewPasswordEncrypts) {
    Write("src/f.txt", "hello\n");
    Tool({"7zz", "a", "-tzip", "-bd", "x.zip", "src"});
    fs::remove_all(dir + "src");

    const Ended ended = Run({"-add2convert", dir + "x.zip"},
                            "set CheckBoxConvertVerbose=1; set CheckBoxConvertPW=1; "
                            "click ButtonArchiveOK; click byes; waitfor FormDlg/bok; click bok; "
                            "set FormPW/EditPWpass=Sesame42; set FormPW/EditPWconfirm=Sesame42; "
                            "key Return; click byes");
    EXPECT_EQ(ended.code, 0) << ended.errors;
    const std::vector<std::string> asked = {
        "dialog: Warning: Continue with compression stage to finalize the conversion?",
        "dialog: Info: You can now change password of converted archive(s)",
        "dialog: Warning: Delete files and folders created temporarily for conversion?"};
    size_t at = 0;
    for (const std::string& question : asked) {
        at = ended.errors.find(question, at);
        ASSERT_NE(at, std::string::npos) << question << "\n" << ended.errors;
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"x.7z", "x.zip"}));
    Tool({"7zz", "t", "-pSesame42", "x.7z"});
    const platform::ProcessOutcome wrong =
        platform::RunAndCapture({"7zz", "t", "-pwrong", "x.7z"}, {}, dir);
    EXPECT_NE(wrong.exitCode, 0);
}

// A conversion in a folder whose name holds a line break: the new archive is made and the folder
// the conversion extracted into goes, without a word: the folder's name is a path like any other.
TEST_F(ConversionProgram, InAFolderWhoseNameHoldsALineBreakItsOwnFolderGoes) {
    dir = user.root().path() + "c\nv/";
    Write("src/d/f2.txt", "two\n");
    Tool({"7zz", "a", "-tzip", "-bd", "../a.zip", "d"}, dir + "src");
    fs::remove_all(dir + "src");

    const Ended ended = Run({"-add2convimm", dir + "a.zip"}, "wait 1");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.7z", "a.zip"}));
    const std::string check = user.root().path() + "check/";
    Tool({"7zz", "x", "-bd", "-o" + check, dir + "a.7z"});
    EXPECT_EQ(ReadWholeFile(check + "d/f2.txt"), "two\n");
}

// A folder of the conversion that cannot be removed (something in it is another user's) is named
// when the job ends, and the run is not a success, though the new archive is whole.
TEST_F(ConversionProgram, AFolderOfItsOwnThatStaysIsNamedAndTheRunFails) {
    Write("src/f.txt", "hello\n");
    Tool({"7zz", "a", "-tzip", "-bd", "x.zip", "src"});
    fs::remove_all(dir + "src");
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, app_test::kOrdinaryUser));
    const std::string go = user.root().path() + "go";
    Ended ended;
    // "Verbose" asks before the clean-up: meanwhile root leaves a folder of its own in the
    // conversion's folder, which the user cannot empty.
    std::thread run([&] {
        ended = app_test::RunToEnd({.arguments = {"-add2convert", dir + "x.zip"},
                                    .folder = dir,
                                    .steps = "set CheckBoxConvertVerbose=1; click ButtonArchiveOK; "
                                             "waitfor FormDlg/byes; click FormDlg/byes; "
                                             "waitfor file " +
                                             go +
                                             "; waitfor FormDlg/byes; click FormDlg/byes; "
                                             "waitfor FormDlg/bok; click FormDlg/bok",
                                    .limitSeconds = 120,
                                    .asUser = app_test::kOrdinaryUser});
    });
    const bool made = testing_support::WaitUntil([&] { return fs::exists(dir + "x.7z"); },
                                                 std::chrono::seconds(120));
    if (made) testing_support::WriteScratchFile(dir + "x/root/kept.txt", "root's\n");
    std::ofstream(go) << "";
    run.join();
    ASSERT_TRUE(made) << ended.errors;
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Warning: Some files in working directory are locked and "
                                "cannot be removed automatically:"),
              std::string::npos)
        << ended.errors;
    EXPECT_NE(ended.errors.find(dir + "x"), std::string::npos) << ended.errors;
    Tool({"7zz", "t", "-bd", "x.7z"});
}

} // namespace

} // namespace conversion_program_tests
