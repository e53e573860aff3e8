// zpaq reads its key only from its command line. Checked on the started program, every dialog
// answered: a zpaq task with a key cannot run as a script, so none is shown or saved; the
// question about the key comes once a job.
#include "ProgramRunSupport.h"
#include "platform/FileSystem.h"
#include "support/CaseNames.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zpaq_key_program_tests {

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    bool extractPage;
    std::string key; // the password given; empty: none
    bool keyfile;    // a keyfile given (archive page)
    bool refused;    // the script is refused
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ZpaqKeyScripts : public ::testing::TestWithParam<Case> {};

TEST_P(ZpaqKeyScripts, AreRefusedWithTheReasonWhenTheTaskHasAKey) {
    const Case& c = GetParam();
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    std::ofstream(dir + "key.bin") << "keyfile bytes";
    std::vector<std::string> made = {"zpaq", "a", "../z.zpaq", "one.txt"};
    if (!c.key.empty()) made.insert(made.end(), {"-key", c.key});
    ASSERT_EQ(platform::RunAndCapture(made, {}, dir + "in").exitCode, 0);

    const std::string dump = dir + "dump.txt";
    const std::string script = dir + "task.sh";
    // Each refusal is a modal error message: its OK answers it.
    const std::string answer = c.refused ? "waitfor FormDlg/bok; click bok; " : "";
    std::vector<std::string> arguments;
    std::string steps;
    std::string memo;
    if (c.extractPage) {
        arguments = {"-ext2main"};
        if (!c.key.empty()) arguments.insert(arguments.end(), {"-p", c.key});
        arguments.push_back(dir + "z.zpaq");
        steps = "set EditOutExtract=" + dir + "OUT/; click LabelTitleExtract3; " + answer +
                "dump " + dump + "; file " + script + "; click BtnPjSaveExt; " + answer + "close";
        memo = "mConsoleCreateExt";
    } else {
        arguments = {"-ext2open", dir + "in/"};
        std::string password;
        if (!c.key.empty() || c.keyfile) {
            const std::string pw = "FormPW/";
            password = "click BtnPasswordArchive; ";
            if (!c.key.empty())
                password += "set " + pw + "EditPWpass=" + c.key + "; set " + pw +
                            "EditPWconfirm=" + c.key + "; ";
            if (c.keyfile) password += "set " + pw + "EditPWkeyfile=" + dir + "key.bin; ";
            password += "click " + pw + "ButtonPanelPWOK; ";
        }
        // "*PAQ" makes a zpaq archive.
        steps = "waitfor ListViewBrowser[0]=one.txt; click po_selectall; click po_addtoarchive; "
                "waitfor StringGridAdd[1]; set cbType=17; " +
                password + "click LabelTitleAdd3; " + answer + "dump " + dump + "; file " + script +
                "; click BtnPjSaveAdd; " + answer + "close";
        memo = "mConsoleCreate";
    }
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = arguments, .folder = dir, .steps = steps});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;

    const std::string report = app_test::ReadText(dump);
    if (!c.extractPage) {
        EXPECT_EQ(app_test::DumpLine(report, "cbType").at(8), "*PAQ");
    }
    const std::vector<std::string> shown = app_test::DumpLine(report, memo);
    ASSERT_GT(shown.size(), 8u) << report;
    const std::string refusal = "dialog: Error: Cannot show or save the script\\r\\nzpaq takes "
                                "the password only on its command line";
    EXPECT_EQ(app_test::Occurrences(ended.errors, refusal), c.refused ? 2u : 0u) << ended.errors;
    // No other message came.
    EXPECT_EQ(app_test::Occurrences("\n" + ended.errors, "\ndialog: "), c.refused ? 2u : 0u)
        << ended.errors;
    if (c.refused) {
        EXPECT_EQ(shown[8], "");
        EXPECT_FALSE(fs::exists(script));
    } else {
        EXPECT_NE(shown[8].find("/zpaq\""), std::string::npos) << shown[8];
        EXPECT_NE(app_test::ReadText(script).find("/zpaq'"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleSubPages, ZpaqKeyScripts,
    ::testing::Values(Case{"archive page password", false, "Zp-Script5", false, true},
                      Case{"archive page keyfile", false, "", true, true},
                      Case{"archive page no key", false, "", false, false},
                      Case{"extract page password", true, "Zp-Script5", false, true},
                      Case{"extract page no key", true, "", false, false}),
    testing_support::CaseName<Case>);

// An archive job with its test after creation starts zpaq twice with the key: one question.
TEST(ZpaqKeyJobs, CreationAndItsTestAskOnce) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    const std::string key = "Zp-Job3";
    const std::string pw = "FormPW/";
    const std::string steps =
        "waitfor ListViewBrowser[0]=one.txt; click po_selectall; click po_addtoarchive; "
        "waitfor StringGridAdd[1]; set cbType=17; set CheckBoxAutoTest=1; "
        "click BtnPasswordArchive; set " +
        pw + "EditPWpass=" + key + "; set " + pw + "EditPWconfirm=" + key + "; click " + pw +
        "ButtonPanelPWOK; click ButtonArchiveOK; waitfor FormDlg/bok; click bok; "
        "waitfor FormGwrap=Done: Create one.zpaq; click FormGwrap/ButtonOK; "
        "waitfor FormGwrap=Done: Test one.zpaq; click FormGwrap/ButtonOK; close";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "in/"}, .folder = dir, .steps = steps});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"), 1u)
        << ended.errors;
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({"zpaq", "l", dir + "in/one.zpaq", "-key", key});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("one.txt"), std::string::npos) << listed.output;
}

// Cancel at the question about the key: zpaq is not started, nothing is made (no archive, no
// temporary beside it), the user is told that no key was given, and the run ends as refused (2),
// as an extraction cancelled there does, not as a program that could not start.
TEST(ZpaqKeyJobs, CancelAtTheQuestionMakesNothingAndSaysNoKeyGiven) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    const std::string key = "Zp-Cancel4";
    const std::string pw = "FormPW/";
    const std::string steps =
        "waitfor ListViewBrowser[0]=one.txt; click po_selectall; click po_addtoarchive; "
        "waitfor StringGridAdd[1]; set cbType=17; click BtnPasswordArchive; set " +
        pw + "EditPWpass=" + key + "; set " + pw + "EditPWconfirm=" + key + "; click " + pw +
        "ButtonPanelPWOK; click ButtonArchiveOK; waitfor FormDlg/bcancel; click bcancel; "
        "waitfor FormDlg/bok; click bok; close";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "in/"}, .folder = dir, .steps = steps});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"), 1u)
        << ended.errors;
    EXPECT_NE(
        ended.errors.find("dialog: Warning: " + dir + "in/one.zpaq was not made: no key given"),
        std::string::npos)
        << ended.errors;
    EXPECT_EQ(ended.errors.find("exit code 127"), std::string::npos) << ended.errors;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir + "in"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"one.txt"});
}

// The open archive extracted from the extract page, then listed again when the browser comes
// back: the opening's question is the only one, the answer holds for the archive while it is
// open with that key.
TEST(ZpaqKeyJobs, AnExtractionFromThePageAndTheListingAfterItAskOnce) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    const std::string key = "Zp-Page6";
    ASSERT_EQ(
        platform::RunAndCapture({"zpaq", "a", "../z.zpaq", "one.txt", "-key", key}, {}, dir + "in")
            .exitCode,
        0);
    const std::string pw = "FormPW/";
    const std::string dump = dir + "dump.txt";
    const std::string steps =
        "set " + pw + "EditPWpass=" + key + "; click " + pw +
        "ButtonPanelPWOK; waitfor FormDlg/bok; click bok; waitfor ListViewBrowser[0]=one.txt; "
        "click MenuItemOpen_ext_all; set EditOutExtract=" +
        dir + "OUT/; click ButtonExtOk; waitfor FormGwrap=Done: Extract z.zpaq; " +
        "click FormGwrap/ButtonOK; waitfor Formkivch=z.zpaq |; dump " + dump + "; close";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "z.zpaq"}, .folder = dir, .steps = steps});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"), 1u)
        << ended.errors;
    EXPECT_EQ(app_test::Occurrences("\n" + ended.errors, "\ndialog: "), 1u) << ended.errors;
    EXPECT_EQ(app_test::ReadText(dir + "OUT/one.txt"), "one");
    // The archive is listed again, with the key it was opened with.
    EXPECT_EQ(app_test::BrowserRowNames(app_test::ReadText(dump)),
              std::vector<std::string>{"one.txt"});
}

// With the archiver left to ask for the password, zpaq (which has no prompt) would get "-key"
// alone and print its usage: an encrypted archive is refused with the reason, a plain one runs
// without any key.
TEST(ZpaqKeyConsole, EncryptedArchivesAreRefusedAndPlainOnesRun) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::FirstRun(user);
    const std::string conf = app_test::WithConfValue(
        app_test::ReadText(user.ConfFile()),
        "[force typing password in backend console, apply also to generated scripts]", "1");
    ASSERT_TRUE(platform::WriteFileAtomically(user.ConfFile(), conf));
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    for (const auto& made : std::vector<std::vector<std::string>>{
             {"zpaq", "a", "../plain.zpaq", "one.txt"},
             {"zpaq", "a", "../keyed.zpaq", "one.txt", "-key", "Zp-Console9"}})
        ASSERT_EQ(platform::RunAndCapture(made, {}, dir + "in").exitCode, 0);
    const std::string refusal = "zpaq cannot ask for the password in a console";
    for (const char* word : {"-ext2test", "-ext2here_"}) {
        SCOPED_TRACE(word);
        fs::remove_all(dir + "out");
        fs::create_directories(dir + "out");
        const app_test::ProgramEnd plain = app_test::RunToEnd(
            {.arguments = {word, dir + "plain.zpaq"}, .folder = dir + "out/", .steps = ""});
        EXPECT_EQ(plain.code, 0) << plain.errors;
        EXPECT_EQ(plain.errors.find(refusal), std::string::npos) << plain.errors;
        if (std::string(word) == "-ext2here_") {
            EXPECT_EQ(app_test::ReadText(dir + "one.txt"), "one");
        }
        fs::remove(dir + "one.txt");
        const app_test::ProgramEnd keyed =
            app_test::RunToEnd({.arguments = {word, dir + "keyed.zpaq"},
                                .folder = dir + "out/",
                                .steps = "waitfor FormDlg/bok; click bok"});
        EXPECT_NE(keyed.code, 0) << keyed.errors;
        EXPECT_NE(keyed.errors.find("dialog: "), std::string::npos) << keyed.errors;
        EXPECT_NE(keyed.errors.find(refusal), std::string::npos) << keyed.errors;
        EXPECT_FALSE(fs::exists(dir + "one.txt"));
    }
}

// The key given in the password window is shown and written nowhere: not in the task window
// (console, report, status), the job definition and report it saves, the log of commands, the
// error output, nor any file below the user's folders. It reaches zpaq whole, blank and all:
// on creation, on a test, and on the update of the archive opened with it.
TEST(ZpaqKeyMasking, TheKeyIsShownAndWrittenNowhere) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::FirstRun(user);
    // The log of commands kept; every task window kept open with its outcome, so each is read
    // when its run has ended.
    std::string conf =
        app_test::WithConfValue(app_test::ReadText(user.ConfFile()), "[keep log of tasks]", "1");
    conf = app_test::WithConfValue(conf, "[reporting: 0 always keep open task window", "0");
    ASSERT_TRUE(platform::WriteFileAtomically(user.ConfFile(), conf));
    const std::string root = user.root().path();
    const std::string dir = root + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/one.txt") << "one";
    std::ofstream(dir + "in/two.txt") << "two";
    const std::vector<std::string> parts = {"Zq-Mask", "Qv7"};
    const std::string key = parts[0] + " " + parts[1];
    const std::string dump = dir + "dump.txt";
    const std::string logDump = dir + "log.txt";
    const std::string given = "set FormPW/EditPWpass=" + key + "; ";
    // Made by the program: the archive page, format ZPAQ, the key in the password window.
    const app_test::ProgramEnd made = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "in/"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[0]=one.txt; click po_selectall; "
                  "click po_addtoarchive; waitfor StringGridAdd[1]; set cbType=17; "
                  "click BtnPasswordArchive; " +
                  given + "set FormPW/EditPWconfirm=" + key +
                  "; click FormPW/ButtonPanelPWOK; click ButtonArchiveOK; waitfor FormDlg/bok; "
                  "waitfor FormDlg/bok; click bok; "
                  "waitfor FormGwrap=Done: Create in.zpaq; dump " +
                  dump + "; close"});
    ASSERT_EQ(made.code, 0) << made.errors;
    const std::string archive = dir + "in/in.zpaq";
    ASSERT_EQ(platform::RunAndCapture({"zpaq", "l", archive, "-key", key}).exitCode, 0);
    // Tested by the program with the key given in the password window; the task window saves
    // its job definition and its report.
    const app_test::ProgramEnd tested = app_test::RunToEnd(
        {.arguments = {"-ext2test", archive},
         .folder = dir,
         .steps = "waitfor FormPW/ButtonPanelPWOK; " + given +
                  "click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; "
                  "waitfor FormGwrap/ButtonOK; dump " +
                  dump + "; file " + dir + "job.sh; click FormGwrap/LabelSavePJ; file " + dir +
                  "report.txt; click FormGwrap/LabelSaveReport; click FormGwrap/ButtonOK"});
    EXPECT_TRUE(tested.byItself) << tested.errors;
    EXPECT_EQ(tested.code, 0) << tested.errors;
    ASSERT_TRUE(fs::exists(dir + "job.sh"));
    ASSERT_TRUE(fs::exists(dir + "report.txt"));
    // Opened with the key in the password window and updated: a file copied in the folder is
    // pasted into the open archive; then the log of the run's commands is shown.
    fs::create_directories(dir + "up");
    fs::copy_file(archive, dir + "up/k.zpaq");
    std::ofstream(dir + "up/new.txt") << "new";
    const app_test::ProgramEnd updated = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "up/"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[1]=new.txt; click ListViewBrowser[1]; click po_copy; "
                  "click ListViewBrowser[0]; key Return; waitfor FormPW/ButtonPanelPWOK; " +
                  given +
                  "click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; "
                  "waitfor Formkivch=k.zpaq | ; click ListViewBrowser[0]; key Ctrl+V; "
                  "waitfor ButtonArchiveOK; click ButtonArchiveOK; waitfor FormDlg/bok; click bok; "
                  "waitfor FormGwrap/ButtonOK; dump " +
                  dump + "; click FormGwrap/ButtonOK; click mlog; dump " + logDump +
                  "; click FormPaths/ButtonPanelPathsOK; close"});
    EXPECT_TRUE(updated.byItself) << updated.errors;
    EXPECT_EQ(updated.code, 0) << updated.errors;
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({"zpaq", "l", dir + "up/k.zpaq", "-key", key});
    EXPECT_NE(listed.output.find("new.txt"), std::string::npos) << listed.output;

    // Each console showed the key masked, as long as it is, and so did the log.
    const std::string masked = "-key \"" + std::string(key.size(), '*') + "\"";
    const std::string dumped = app_test::ReadText(dump);
    EXPECT_EQ(app_test::Occurrences(dumped, masked), 3u)
        << app_test::DumpLine(dumped, "FormGwrap/MemoConsole").at(8);
    const std::string logDumped = app_test::ReadText(logDump);
    const std::vector<std::string> log = app_test::DumpLine(logDumped, "FormPaths/MemoPaths");
    ASSERT_GT(log.size(), 8u);
    EXPECT_NE(log[8].find("-key " + std::string(key.size(), '*')), std::string::npos) << log[8];
    // The password window's own fields hold what was typed; nothing else does.
    std::string shown;
    for (const std::string& line : app_test::Split(dumped + logDumped, '\n'))
        if (line.rfind("FormPW/", 0) != 0) shown += line + "\n";
    std::map<std::string, std::string> written = testing_support::TreeSnapshot(root);
    written.erase("d/dump.txt");
    written.erase("d/log.txt");
    written["(shown)"] = shown;
    written["(error output)"] = made.errors + tested.errors + updated.errors;
    for (const auto& [what, content] : written)
        for (const std::string& part : parts)
            for (const std::string& line : app_test::Split(content, '\n'))
                EXPECT_EQ(line.find(part), std::string::npos) << what << ": " << line;
}

} // namespace

} // namespace zpaq_key_program_tests
