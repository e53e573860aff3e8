// Every run says what it did, checked from outside on the started program: a run that cannot
// write or take what it was given says why and does not end as a success, the task window says
// the end of an extraction once, when what it wrote is delivered (or said not to be), and the
// status says the reason a tool gave rather than its exit code's general words.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace run_ends_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::DumpLine;
using app_test::kOrdinaryUser;
using app_test::ProgramEnd;
using app_test::ReadText;
using app_test::Replaced;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class RunEnds : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        dump = user.root().path() + "dump.txt";
        fs::create_directories(dir);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    void Tool(const std::vector<std::string>& words, const std::string& folder = {}) {
        const platform::ProcessOutcome run =
            platform::RunAndCapture(words, {}, folder.empty() ? dir : folder);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    // A conf.txt value, by the start of its header, after a first run wrote the file.
    void SetSetting(const std::string& header, const std::string& value) {
        if (!fs::exists(user.ConfFile())) {
            ASSERT_NO_FATAL_FAILURE(app_test::FirstRun(user));
        }
        const std::string conf = testing_support::ReadWholeFile(user.ConfFile());
        testing_support::WriteScratchFile(user.ConfFile(),
                                          app_test::WithConfValue(conf, header, value));
    }

    ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps,
                   int asUser = -1) {
        fs::remove(dump);
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = dir,
                                   .steps = Replaced(steps, "@dump", dump),
                                   .limitSeconds = 200,
                                   .asUser = asUser});
    }

    // A field of a control's line in the dump of the last run; "<none>" when it is not there.
    std::string Shown(const std::string& name, size_t field = 8) {
        const std::vector<std::string> line = DumpLine(ReadText(dump), name);
        return line.size() > field ? line[field] : "<none>";
    }

    app_test::ScratchUser user;
    std::string dir, dump;
};

constexpr const char* kReporting = "[reporting: 0 always keep open task window";

} // namespace

// The extract page's OK with an Output that cannot be made or written, as an ordinary user: the
// question names the folder and the system's reason, and No leaves the page as it was, nothing
// run; Yes with another folder extracts there.
TEST_F(RunEnds, ThePagesOkWithAnOutputThatCannotBeWrittenSaysWhyAndStaysOnThePage) {
    Write("a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "a.7z", "a.txt"});
    fs::remove(dir + "a.txt");
    fs::create_directories(dir + "chosen");
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    const auto before = testing_support::TreeSnapshot(dir);
    const struct {
        const char* what;
        std::string output;
        const char* reason;
    } cases[] = {
        {"a folder of the system", "/usr/share/", "Permission denied"},
        {"a folder that cannot be made", "/usr/share/nope/", "Permission denied"},
        {"a name over 255 bytes", dir + std::string(300, 'n') + "/", "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramEnd ended =
            Run({"-ext2main", dir + "a.7z"},
                "waitfor Formkivch; set EditOutExtract=" + c.output +
                    "; click ButtonExtOk; waitfor FormDlg/bno; click bno; dump @dump; click "
                    "ButtonExtCancel",
                kOrdinaryUser);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_TRUE(
            Holds(ended.errors, "dialog: Warning: " + c.output + " path is not writeable") &&
            Holds(ended.errors, std::string("(") + c.reason + ")"))
            << ended.errors;
        EXPECT_EQ(Shown("PanelExtract", 1), "1") << "the page stays for the Output to be mended";
        EXPECT_EQ(Shown("EditOutExtract"), c.output);
        EXPECT_EQ(testing_support::TreeSnapshot(dir), before);
    }

    const ProgramEnd chosen = Run({"-ext2main", dir + "a.7z"},
                                  "waitfor Formkivch; set EditOutExtract=/usr/share/; click "
                                  "ButtonExtOk; waitfor FormDlg/byes; file " +
                                      dir + "chosen; click byes",
                                  kOrdinaryUser);
    EXPECT_TRUE(chosen.byItself) << chosen.errors;
    EXPECT_EQ(chosen.code, 0) << chosen.errors;
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "chosen"),
              (std::map<std::string, std::string>{{"a.txt", "file:alpha\n"}}));
}

// "-ext2to" and "-ext2tonewfolder" on a file they do not take (a text file, a 7z archive named
// as no archive is): they say so, ask whether to open it for browsing, and end as refused.
TEST_F(RunEnds, TheToFolderSwitchesOnAFileTheyDoNotTakeSayWhyAndEndAsRefused) {
    Write("notes.txt", "plain text\n");
    Write("a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "z.7z", "a.txt"});
    fs::remove(dir + "a.txt");
    fs::rename(dir + "z.7z", dir + "z.dat");
    const auto before = testing_support::TreeSnapshot(dir);
    for (const char* word : {"-ext2to", "-ext2tonewfolder"})
        for (const char* name : {"notes.txt", "z.dat"}) {
            SCOPED_TRACE(std::string(word) + " " + name);
            const std::string path = dir + name;
            const ProgramEnd ended = Run({word, path}, "waitfor FormDlg/bno; click bno");
            EXPECT_TRUE(ended.byItself) << ended.errors;
            EXPECT_EQ(ended.code, 2) << ended.errors;
            EXPECT_TRUE(Holds(ended.errors, std::string("tessaro: ") + word + ": " + path +
                                                ": not an archive of a supported type"))
                << ended.errors;
            EXPECT_TRUE(Holds(ended.errors, "dialog: Info: " + path + " is not directly supported"))
                << ended.errors;
            EXPECT_EQ(testing_support::TreeSnapshot(dir), before);
        }
}

// A run in which every entry is "Not extracted" (an archive of a link out of the output folder
// alone; files the output's read-only folder does not take) ends as an error, with the reason in
// its status, once its entries are said: never "Done" before or under the words that say they
// were not delivered, whether the report is kept open always or for errors only.
TEST_F(RunEnds, ARunThatDeliveredNothingEndsOnceAsAnErrorAfterItsWords) {
    fs::create_directories(dir + "src/sub");
    fs::create_directories(dir + "links");
    fs::create_directories(dir + "locked/d");
    fs::create_symlink("/etc/passwd", dir + "src/sub/out");
    Tool({"7zz", "a", "-bd", "-snl", "../links/only.7z", "sub"}, dir + "src");
    Write("src/d/one.txt", "one\n");
    Write("src/d/two.txt", "two\n");
    Tool({"7zz", "a", "-bd", "../locked/files.7z", "d/one.txt", "d/two.txt"}, dir + "src");
    fs::remove_all(dir + "src");
    const struct {
        const char* what;
        const char* archive;
        const char* level;
        int asUser;
        const char* said;   // in the warning and the task window's status
        const char* reason; // said of each entry
    } cases[] = {
        {"a link alone, report for errors", "links/only.7z", "2", -1,
         "Not extracted, links that lead outside the output folder: sub/out", ""},
        {"a link alone, report always kept", "links/only.7z", "0", -1,
         "Not extracted, links that lead outside the output folder: sub/out", ""},
        {"files a read-only folder does not take", "locked/files.7z", "2", kOrdinaryUser,
         "Not extracted: d/", ".txt: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetSetting(kReporting, c.level));
        if (c.asUser >= 0) {
            ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, c.asUser));
            ASSERT_EQ(::chmod((dir + "locked/d").c_str(), 0555), 0);
        }
        const std::string warned = user.root().path() + "warned.txt";
        fs::remove(warned);
        const ProgramEnd ended =
            Run({"-ext2here_", dir + c.archive},
                "waitfor FormDlg/bok; dump " + warned +
                    "; click bok; waitfor FormGwrap/ButtonOK; dump @dump; click FormGwrap/ButtonOK",
                c.asUser);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, std::string("dialog: Warning: ") + c.said)) << ended.errors;
        EXPECT_TRUE(Holds(Shown("FormGwrap/l6"), c.reason)) << Shown("FormGwrap/l6");
        const std::vector<std::string> under = DumpLine(ReadText(warned), "FormGwrap");
        ASSERT_GT(under.size(), 8u);
        EXPECT_NE(under[8].rfind("Done", 0), 0u) << under[8];
        EXPECT_EQ(Shown("FormGwrap").rfind("Error: ", 0), 0u) << Shown("FormGwrap");
        EXPECT_TRUE(Holds(Shown("FormGwrap/l6"), c.said)) << Shown("FormGwrap/l6");
        EXPECT_FALSE(Holds(Shown("FormGwrap/l6"), "Fatal error occurred"));
    }
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "locked/d"),
              (std::map<std::string, std::string>{}));
}

// A compressed TAR (two steps: the stream, then the TAR in it) with the report kept open always:
// the task window waits for the user once, when the files are delivered, and says "Done".
TEST_F(RunEnds, ACompressedTarWithTheReportKeptOpenEndsOnceWhenItsFilesAreDelivered) {
    Write("src/a.txt", "alpha\n");
    Write("src/sub/b.txt", "bravo\n");
    Tool({"tar", "czf", dir + "t.tgz", "a.txt", "sub"}, dir + "src");
    fs::create_directories(dir + "x");
    Tool({"tar", "cJf", dir + "x/t.tar.xz", "a.txt", "sub"}, dir + "src");
    fs::remove_all(dir + "src");
    const struct {
        const char* archive;
        const char* action; // "[extraction or alternative action ...]": 1 without paths
        const char* delivered;
    } cases[] = {
        {"t.tgz", "0", "sub/b.txt"},
        {"x/t.tar.xz", "1", "x/b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_NO_FATAL_FAILURE(SetSetting(kReporting, "0"));
        ASSERT_NO_FATAL_FAILURE(SetSetting(
            "[extraction or alternative action for 7z, arc, and ace backend binaries]", c.action));
        const ProgramEnd ended = Run({"-ext2here_", dir + c.archive},
                                     "waitfor FormGwrap/ButtonOK; waitfor file " + dir +
                                         c.delivered + "; dump @dump; click FormGwrap/ButtonOK");
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(Shown("FormGwrap").rfind("Done: ", 0), 0u) << Shown("FormGwrap");
        EXPECT_TRUE(fs::exists(dir + c.delivered));
    }
}

// "Extract all to Documents" (Shift+Ctrl+Alt+D) without a Documents folder says so; with one it
// extracts there.
TEST_F(RunEnds, ExtractAllToDocumentsWithoutTheFolderSaysSo) {
    Write("a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "a.7z", "a.txt"});
    fs::remove(dir + "a.txt");
    const std::string documents = user.root().path() + "home/Documents/";
    const ProgramEnd missing =
        Run({"-ext2open", dir + "a.7z"},
            "waitfor Formkivch; key Shift+Ctrl+Alt+D; waitfor FormDlg/bok; click bok; close");
    EXPECT_TRUE(missing.byItself) << missing.errors;
    EXPECT_TRUE(Holds(missing.errors, "dialog: Warning: Nothing extracted: there is no Documents "
                                      "folder (" +
                                          documents + ")"))
        << missing.errors;
    EXPECT_FALSE(fs::exists(documents));

    fs::create_directories(documents);
    const ProgramEnd there =
        Run({"-ext2open", dir + "a.7z"},
            "waitfor Formkivch; key Shift+Ctrl+Alt+D; waitfor file " + documents + "a.txt; close");
    EXPECT_TRUE(there.byItself) << there.errors;
    EXPECT_EQ(there.code, 0) << there.errors;
    EXPECT_FALSE(Holds(there.errors, "Nothing extracted")) << there.errors;
}

// The status says the reason a tool gave, not "Fatal error occurred": a wrong password in the task
// window and on the extract page's Console, the Kiv engine's refusal of a link out of its target,
// a cut zpaq archive on the Console.
TEST_F(RunEnds, TheStatusSaysTheToolsReasonNotItsCodesWords) {
    Write("src/a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "-pSecret1", "../enc.7z", "a.txt"}, dir + "src");
    Tool({"zpaq", "a", "../whole.zpaq", "a.txt"}, dir + "src");
    const std::string whole = testing_support::ReadWholeFile(dir + "whole.zpaq");
    Write("cut.zpaq", whole.substr(0, whole.size() / 2));
    fs::create_directories(dir + "src/kv/sub");
    fs::create_symlink("/etc/passwd", dir + "src/kv/sub/out");
    Tool({app_test::BuildProgramFolder() + "kiv", "KIV", dir + "hostile", "0", "KCOMPRESS2",
          "CRC32", "CRC32", "RIPEMD160", "BATCH", "FROMCL", dir + "src/kv"});
    fs::remove_all(dir + "src");
    fs::remove(dir + "whole.zpaq");
    const std::string console =
        "waitfor Formkivch; click LabelTitleExtract3; set mConsoleCreateExt=@line; click "
        "BtnPjLaunchExt; waitfor FormDlg/bok; click bok; close";
    const std::string sevenZip = "\"" + app_test::BuildProgramFolder() + "res/bin/7z/7z\"";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string steps;
        const char* said; // in the task window's status, or in the dialog
    } cases[] = {
        {"a wrong password",
         {"-ext2here_", dir + "enc.7z"},
         "waitfor FormPW/ButtonPanelPWOK; set FormPW/EditPWpass=Wrong9; click "
         "FormPW/ButtonPanelPWOK; waitfor FormGwrap/ButtonOK; dump @dump; click FormGwrap/ButtonOK",
         "2: Data Error in encrypted file. Wrong password?"},
        {"a Kiv archive with a link out of its target",
         {"-ext2here_", dir + "hostile.kiv"},
         "waitfor FormGwrap/ButtonOK; dump @dump; click FormGwrap/ButtonOK",
         "2: link leads outside the target: "},
        {"a wrong password on the Console",
         {"-ext2main", dir + "enc.7z"},
         Replaced(console, "@line",
                  sevenZip + " x -pWrong9 -y -o\"" + dir + "out\" \"" + dir + "enc.7z\""),
         "dialog: Error: 2: Data Error in encrypted file. Wrong password?"},
        {"a cut zpaq archive on the Console",
         {"-ext2main", dir + "enc.7z"},
         Replaced(console, "@line", "\"zpaq\" x \"" + dir + "cut.zpaq\" -to \"" + dir + "out\""),
         "The archive is damaged or incomplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramEnd ended = Run(c.arguments, c.steps);
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        const std::string status = fs::exists(dump) ? Shown("FormGwrap/l6") : std::string();
        EXPECT_TRUE(Holds(ended.errors + status, c.said)) << ended.errors << status;
        EXPECT_FALSE(Holds(ended.errors + status, "Fatal error occurred"))
            << ended.errors << status;
    }
}

// The extract page's summary (a click on its status) with "Extract then move to destination":
// the second free space is the work folder's, and says so under its name.
TEST_F(RunEnds, ThePagesSummaryNamesTheWorkFolderBeforeItsFreeSpace) {
    Write("a.txt", "alpha\n");
    Tool({"7zz", "a", "-bd", "a.7z", "a.txt"});
    const ProgramEnd ended =
        Run({"-ext2main", dir + "a.7z"}, "waitfor Formkivch; set CheckBoxFolder=0; set "
                                         "CheckBoxrelative=1; click LabelStatusEx; waitfor "
                                         "FormDlg/bok; click bok; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    const size_t output = ended.errors.find("\\r\\n\\r\\nOutput " + dir + "\\r\\n");
    const size_t work = ended.errors.find("\\r\\n\\r\\nWorking directory ");
    ASSERT_NE(output, std::string::npos) << ended.errors;
    EXPECT_NE(work, std::string::npos) << ended.errors;
    EXPECT_GT(work, output) << ended.errors;
}

} // namespace run_ends_program_tests
