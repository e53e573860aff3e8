// Archives with a password read back on every road of the started program: an encrypted Kiv
// archive the program made, a self-extracting 7z whose payload is encrypted, and an encrypted
// zpaq archive. Each is asked for in the program's password window; the password reaches the
// tool; a Cancel ends the run as a refused one (2), a wrong key is said to be wrong.
#include "ProgramRunSupport.h"
#include "ToolStarts.h"
#include "support/CaseNames.h"
#include "support/ScopedVariable.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace encrypted_roads_program_tests {

namespace {

namespace fs = std::filesystem;

// Used to make the archives, typed into the password window and searched for in zpaq's command
// lines, so all three agree.
constexpr const char* kPassword = "Secret1";

// Chooses how the test makes the archive; Zpaq also turns on the check of the tool's command
// lines.
enum class Kind {
    Kiv,
    SelfExtracting,
    Zpaq
};

// The rows below fill this by position, so the order of the fields matters. The fields with
// defaults come last and most rows leave them out; a row that sets reported has to spell out asked
// and zpaqRunsKeyed before it.
struct Case {
    const char* what;
    Kind kind;
    std::vector<std::string> arguments; // "@" stands for the archive, "%" for the folder
    std::string steps;                  // the same stand-ins
    int code;
    bool extracted;            // the tree's files are found below the folder (or OUT/) after
    std::string said;          // in what the run wrote on its error output; "" nothing asked
    bool asked = true;         // the password window was shown for the archive
    // Means the right password: a run keyed with the wrong one counts as false here.
    bool zpaqRunsKeyed = true; // zpaq ran with the key given (zpaq cases)
    std::string reported = ""; // in the task window's report, dumped to @report
};

// GoogleTest finds this by the argument's namespace and prints the row's name in place of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// The dump comes before the click, while the window is still there to be described; the test reads
// the window's text from it afterwards.
const std::string kGiven =
    "waitfor FormPW/ButtonPanelPWOK; dump @dump; set FormPW/EditPWpass=" + std::string(kPassword) +
    "; click FormPW/ButtonPanelPWOK; ";
const std::string kWrong = "waitfor FormPW/ButtonPanelPWOK; dump @dump; set FormPW/EditPWpass="
                           "Wrong9; click FormPW/ButtonPanelPWOK; ";
// Dumps as well, since a cancelled row still checks that the window was shown for the right
// archive.
const std::string kCancelled =
    "waitfor FormPW/ButtonPanelPWCancel; dump @dump; click FormPW/ButtonPanelPWCancel; ";
// Answers the second question that the zpaq rows meet after the password window: whether the
// password may be handed to zpaq. Cancel there must leave zpaq without the key.
const std::string kKeyCancelled = "waitfor FormDlg/bcancel; click bcancel; ";
const std::string kKeyAllowed = "waitfor FormDlg/bok; click bok; ";

// Puts the real paths in place of the marks, in steps, arguments and expected messages alike. The
// folder ends in a slash, so "%OUT" becomes its OUT subfolder.
std::string Replaced(std::string text, const std::string& archive, const std::string& folder,
                     const std::string& dump, const std::string& report) {
    // The longer marks go first: with "@" replaced earlier, "@dump" would become the archive's
    // path followed by "dump". Each search starts again from the front, so a value that contained
    // its own mark would loop forever.
    for (const auto& [mark, value] : std::vector<std::pair<std::string, std::string>>{
             {"@dump", dump}, {"@report", report}, {"@", archive}, {"%", folder}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), value);
    return text;
}

// The leaf names and contents of the regular files below folder, the archives left out.
std::multimap<std::string, std::string> FilesBelow(const std::string& folder) {
    // A multimap, so a file unpacked twice into different folders shows up as two entries and
    // fails the comparison.
    std::multimap<std::string, std::string> files;
    for (const auto& [path, what] : testing_support::TreeSnapshot(folder)) {
        const std::string leaf = fs::path(path).filename().string();
        // rfind with position 0 tests for a prefix. The five characters of "file:" are cut off
        // below, leaving the content; the leaf filters drop tree.kiv, tree.exe and keyed.zpaq.
        if (what.rfind("file:", 0) == 0 && leaf.rfind("tree.", 0) != 0 &&
            leaf.rfind("keyed.", 0) != 0 && leaf != "dump.txt")
            files.emplace(leaf, what.substr(5));
    }
    return files;
}

class EncryptedRoads : public ::testing::TestWithParam<Case> {};

TEST_P(EncryptedRoads, AskInThePasswordWindowAndHandThePasswordToTheTool) {
    const Case& c = GetParam();
    app_test::ScratchUser user;
    // Set before the archive is made, because the Kiv rows already start the program for that.
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = user.root().path() + "w/";
    user.root().Write("w/tree/a.txt", "alpha");
    user.root().Write("w/tree/sub/b.txt", "beta");
    std::string archive;
    switch (c.kind) {
    case Kind::Kiv: {
        // Made by the program itself, as a user makes it.
        const app_test::ProgramEnd made =
            app_test::RunToEnd({.arguments = {"-add2crypt", dir + "tree"},
                                .folder = dir,
                                .steps = "set FormPW/EditPWpass=" + std::string(kPassword) +
                                         "; set FormPW/EditPWconfirm=" + kPassword +
                                         "; click FormPW/ButtonPanelPWOK"});
        ASSERT_EQ(made.code, 0) << made.errors;
        archive = dir + "tree.kiv";
        break;
    }
    case Kind::SelfExtracting:
        // No -mhe here, so the contents are encrypted while the names stay readable. The relative
        // name stores the entries below tree/.
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "-sfx/usr/lib/p7zip/7zCon.sfx",
                                           std::string("-p") + kPassword, "tree.exe", "tree"},
                                          {}, dir)
                      .exitCode,
                  0);
        archive = dir + "tree.exe";
        break;
    case Kind::Zpaq:
        // This run carries the key itself, but it ends before zpaqStarts exists and so is not
        // among the starts checked later.
        ASSERT_EQ(
            platform::RunAndCapture({"zpaq", "a", "keyed.zpaq", "tree", "-key", kPassword}, {}, dir)
                .exitCode,
            0);
        archive = dir + "keyed.zpaq";
        break;
    }
    // Moved out of dir, or FilesBelow would find the originals and a row would pass without
    // anything extracted.
    fs::rename(dir + "tree", user.root().path() + "source");
    fs::create_directories(dir + "OUT");
    // Both dumps lie beside dir, not in it, so they are not taken for extracted files.
    const std::string dump = user.root().path() + "dump.txt";
    const std::string report = user.root().path() + "report.txt";

    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments)
        arguments.push_back(Replaced(word, archive, dir, dump, report));
    // Has to exist before the program runs, which is started through its Program(), and be stopped
    // before the starts are read.
    const app_test::ToolStarts zpaqStarts(user.root(), "zpaq", dir);
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = arguments,
                            .folder = dir,
                            .steps = Replaced(c.steps, archive, dir, dump, report),
                            .limitSeconds = 40,
                            .program = zpaqStarts.Program()});
    const std::set<std::string> starts = zpaqStarts.Stop();
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, c.code) << ended.errors;

    using Files = std::multimap<std::string, std::string>;
    const Files tree = {{"a.txt", "alpha"}, {"b.txt", "beta"}};
    // Compared whole both ways: an extracting row needs exactly the two files, and a refused one
    // must leave none behind, not even a partial file.
    EXPECT_EQ(FilesBelow(dir), c.extracted ? tree : Files{});
    if (c.asked) {
        const std::vector<std::string> window =
            app_test::DumpLine(app_test::ReadText(dump), "FormPW");
        // Stops the test before window[8] is read when the dump is missing or holds no line for
        // the window.
        ASSERT_GT(window.size(), 8u) << ended.errors;
        // The text starts with the archive's leaf name, as in "tree.kiv | The archive is
        // encrypted: enter its password", which ties the question to this archive.
        EXPECT_EQ(window[8], fs::path(archive).filename().string() +
                                 " | The archive is encrypted: enter its password");
    }
    if (!c.said.empty()) {
        // The message goes through the same replacement, so "@: not extracted" is looked for with
        // the archive's full path in front.
        EXPECT_NE(ended.errors.find(Replaced(c.said, archive, dir, dump, report)),
                  std::string::npos)
            << ended.errors;
    }
    if (!c.reported.empty()) {
        const std::vector<std::string> shown =
            app_test::DumpLine(app_test::ReadText(report), "FormGwrap/StringGridReport[0]");
        // An empty dump line counts as not found, so back() is never called on an empty vector.
        EXPECT_NE(shown.empty() ? std::string::npos : shown.back().find(c.reported),
                  std::string::npos)
            << ended.errors;
    }
    // Holds for every row, the cancelled and wrong-key ones too: a refusal has to be told in its
    // own words, not as a damaged archive or a tool that failed.
    for (const char* wrong :
         {"no terminal or window to ask the password in", "cannot be started", "Data Error",
          "entry names could not be checked", "password protected or corrupted"})
        EXPECT_EQ(ended.errors.find(wrong), std::string::npos) << ended.errors;
    if (c.kind == Kind::Zpaq) {
        // Looks for the right password only. In the wrong-key row zpaq may be started with " -key
        // Wrong9", which does not match, so that row expects false.
        const bool keyed = std::any_of(starts.begin(), starts.end(), [](const std::string& line) {
            return line.find(std::string(" -key ") + kPassword) != std::string::npos;
        });
        EXPECT_EQ(keyed, c.zpaqRunsKeyed) << ended.errors;
    }
}

// Each row becomes a test of its own with its own user folder and archive, so no row depends on
// what another left.
INSTANTIATE_TEST_SUITE_P(
    EveryRoad, EncryptedRoads,
    ::testing::Values(
        Case{"kiv here", Kind::Kiv, {"-ext2here_", "@"}, kGiven, 0, true, ""},
        Case{"kiv new folder", Kind::Kiv, {"-ext2newfolder_", "@"}, kGiven, 0, true, ""},
        Case{"kiv to", Kind::Kiv, {"-ext2to", "@"}, "file %OUT; " + kGiven, 0, true, ""},
        // A test runs in the task window, which stays open with the outcome until OK.
        Case{"kiv test",
             Kind::Kiv,
             {"-ext2test", "@"},
             kGiven + "waitfor FormGwrap/pm2restore=Done: Test; click FormGwrap/ButtonOK",
             0,
             false,
             ""},
        Case{"kiv test wrong",
             Kind::Kiv,
             {"-ext2test", "@"},
             kWrong + "waitfor FormGwrap/ButtonOK; dump @report; click FormGwrap/ButtonOK",
             2,
             false,
             "",
             true,
             true,
             "kiv: wrong password"},
        Case{"kiv here cancelled",
             Kind::Kiv,
             {"-ext2here_", "@"},
             kCancelled,
             2,
             false,
             "@: not extracted"},
        Case{
            "kiv browser extract here",
            Kind::Kiv,
            {"-ext2open", "%"},
            "waitfor ListViewBrowser[1]=tree.kiv; click ListViewBrowser[1]; click pmextherehere; " +
                kGiven + "waitfor ListViewBrowser[2]=tree.kiv; close",
            0,
            true,
            ""},
        Case{"sfx here", Kind::SelfExtracting, {"-ext2here_", "@"}, kGiven, 0, true, ""},
        Case{"sfx test",
             Kind::SelfExtracting,
             {"-ext2test", "@"},
             kGiven + "waitfor FormGwrap/pm2restore=Done: Test; click FormGwrap/ButtonOK",
             0,
             false,
             ""},
        Case{"sfx test cancelled",
             Kind::SelfExtracting,
             {"-ext2test", "@"},
             kCancelled,
             2,
             false,
             "@: no password given"},
        Case{"zpaq here key cancelled",
             Kind::Zpaq,
             {"-ext2here_", "@"},
             kGiven + kKeyCancelled,
             2,
             false,
             "@: not extracted",
             true,
             false},
        Case{"zpaq test key cancelled",
             Kind::Zpaq,
             {"-ext2test", "@"},
             kGiven + kKeyCancelled,
             2,
             false,
             "@: no password given",
             true,
             false},
        Case{"zpaq open key cancelled",
             Kind::Zpaq,
             {"-ext2open", "@"},
             kGiven + kKeyCancelled + "waitfor FormDlg/bok; click bok; close",
             0,
             false,
             "Not opened, the password was not handed to zpaq: @",
             true,
             false},
        Case{"zpaq here wrong key",
             Kind::Zpaq,
             {"-ext2here_", "@"},
             kWrong + kKeyAllowed + "waitfor FormDlg/bok; click bok",
             2,
             false,
             "Not extracted, the password is wrong: @",
             true,
             false},
        Case{"zpaq here", Kind::Zpaq, {"-ext2here_", "@"}, kGiven + kKeyAllowed, 0, true, ""}),
    testing_support::CaseName<Case>);

} // namespace

} // namespace encrypted_roads_program_tests
