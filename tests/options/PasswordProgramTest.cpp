// The password manager and the keyfile dialog of the built program, driven from outside by test
// steps as a new user would use them.
#include "app/AppTestSupport.h"
#include "platform/ChildProcess.h"
#include "util/FileDigests.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace password_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Passes the steps through the environment, which the started program inherits, and waits for its
// exit code and output. The steps are removed afterwards so that a later child process does not
// replay them; the offscreen platform stays set, as no test here needs a display.
platform::ProcessOutcome RunWithSteps(const std::string& steps) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    auto outcome = platform::RunAndCapture({BuildProgramFolder() + "tessaro"});
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// True when any file under folder holds text.
bool AnyFileHolds(const std::string& folder, const std::string& text) {
    // The error code overloads keep the walk from throwing. A missing folder yields the end
    // iterator at once, so it counts as holding nothing.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored) &&
            ReadBytes(it->path().string()).find(text) != std::string::npos)
            return true;
    return false;
}

// Collects the dump lines that begin with prefix, in file order; rfind with position 0 tests only
// the start of the line. A missing dump or no match gives an empty string.
std::string DumpRows(const std::string& dump, const std::string& prefix) {
    std::ifstream in(dump);
    std::string line, rows;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) rows += line + "\n";
    return rows;
}

// Fills both fields alike, as setting a new master password requires, and ends in a separator so
// that the next step can follow directly.
const char* const kMaster = "set EditUn7zaPW=M-pass-1; set EditUn7zaPW1=M-pass-1; ";

} // namespace

TEST(PasswordProgram, ManagerFromFirstUseToARestartWithTheMasterPassword) {
    // All runs of the program in this test share this user's folders, so each run finds the list
    // that the previous one saved.
    ScratchUser user;
    const std::string pm = user.ConfFolder() + "pm";
    // First use: the master page; OK without a master password says why and shows it again.
    auto outcome = RunWithSteps(
        std::string("click mpm; click ButtonPanelPMOK; waitfor FormDlg/bok; click bok; ") +
        kMaster + "click ButtonPanelPMOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("dialog: "), std::string::npos) << outcome.output;
    // An empty list still has its 16-byte header and 16-byte tag, so 32 bytes show that a list was
    // really saved.
    ASSERT_EQ(ReadBytes(pm).size(), 32u);
    EXPECT_EQ(StatOf(pm).st_mode & 07777, 0600u);
    const ino_t firstInode = StatOf(pm).st_ino;

    outcome = RunWithSteps(std::string("click mpm; ") + kMaster +
                           "click ButtonPanelPMOK; click mnew; "
                           "set Editinputquery=abcdefghijklmnop; click ButtonPanelInputOK; "
                           "click mnew; set Editinputquery=0123456789ABCDEF; "
                           "click ButtonPanelInputOK; click ButtonPanelPMOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // Two records of 26 bytes each, an 18-byte password line and four empty lines, on top of the
    // 32 fixed bytes.
    EXPECT_EQ(ReadBytes(pm).size(), 84u);
    EXPECT_NE(StatOf(pm).st_ino, firstInode);
    // Neither the entries nor the master password may appear as plain text in these folders, which
    // covers settings and leftover temporary files as well as the list itself.
    for (const char* secret : {"abcdefghijklmnop", "0123456789ABCDEF", "M-pass-1"}) {
        EXPECT_FALSE(AnyFileHolds(user.root().path() + "config", secret)) << secret;
        EXPECT_FALSE(AnyFileHolds(user.root().path() + "home", secret)) << secret;
        EXPECT_FALSE(AnyFileHolds(user.root().path() + "run", secret)) << secret;
    }

    // After a restart a wrong master password brings the master page back.
    const std::string dump = user.root().path() + "d.txt";
    // The right password is typed into the same page straight after the wrong one, without a
    // restart, so the run also proves that a failed attempt can be repeated. Cancel leaves the
    // list as it is.
    outcome = RunWithSteps("click mpm; set EditUn7zaPW=wrong; set EditUn7zaPW1=wrong; "
                           "click ButtonPanelPMOK; dump " +
                           dump + "; " + kMaster + "click ButtonPanelPMOK; dump " + dump +
                           "; click ButtonPanelPMCancel; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string rows = DumpRows(dump, "FormPM/StringGridPM[");
    // The tabs on both sides make the match cover a whole cell and not part of a longer value.
    EXPECT_NE(rows.find("\tabcdefghijklmnop\t"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\t0123456789ABCDEF\t"), std::string::npos) << rows;
}

TEST(PasswordProgram, KeyfileDialogWritesPrivateKeyfileAndSeed) {
    ScratchUser user;
    const std::string keyfile = user.root().path() + "KeyFile";
    const std::string dump = user.root().path() + "k.txt";
    // The path is given anew before each of the two clicks: the first writes the keyfile, the
    // second hashes it into the password field that the dump records.
    auto outcome =
        RunWithSteps("click mkeyfile; file " + keyfile + "; click ButtonKF; file " + keyfile +
                     "; click ButtonPWfromhash; dump " + dump + "; click ButtonPanelKFOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ReadBytes(keyfile).size(), 256u);
    EXPECT_EQ(StatOf(keyfile).st_mode & 07777, 0600u);
    const std::string seed = user.ConfFolder() + "rnd";
    EXPECT_EQ(ReadBytes(seed).size(), 256u);
    EXPECT_EQ(StatOf(seed).st_mode & 07777, 0600u);
    std::string digest;
    // Hashes the file from the test's side, so the value in the dialog is checked against the
    // bytes on disk.
    ASSERT_EQ(HashFileBase64(digest, keyfile, true), 0);
    EXPECT_NE(DumpRows(dump, "FormKF/EditPWfromhash\t").find("\t" + digest + "\t"),
              std::string::npos);
}

// Opening a kept list asks for its master password once; a new master password is still typed
// twice, and the list opens under the new one at the next start.
TEST(PasswordProgram, UnlockingAsksForTheMasterPasswordOnceAndANewOneTwice) {
    ScratchUser user;
    // The first OK creates the empty list under the new master password; the manager is then
    // opened again to add the entry that the later runs look for.
    auto outcome = RunWithSteps(std::string("click mpm; ") + kMaster +
                                "click ButtonPanelPMOK; click mpm; click mnew; "
                                "set Editinputquery=kept-one; click ButtonPanelInputOK; "
                                "click ButtonPanelPMOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;

    const std::string asked = user.root().path() + "asked.txt";
    const std::string opened = user.root().path() + "opened.txt";
    // Sets only the first field. If a confirmation were still demanded, the refusal would show up
    // as a dialog in the output.
    outcome = RunWithSteps("click mpm; dump " + asked +
                           "; set EditUn7zaPW=M-pass-1; click ButtonPanelPMOK; dump " + opened +
                           "; click ButtonPanelPMOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("dialog: "), std::string::npos) << outcome.output;
    for (const char* name : {"FormPM/EditUn7zaPW1\t", "FormPM/LableListPath3\t"}) {
        const std::string row = DumpRows(asked, name);
        ASSERT_FALSE(row.empty()) << name;
        // Three characters from the first tab hold tab, value, tab, so the first value after the
        // name must be exactly 0 for the second field and its label.
        EXPECT_EQ(row.substr(row.find('\t'), 3), "\t0\t") << row;
    }
    EXPECT_NE(DumpRows(opened, "FormPM/StringGridPM[").find("\tkept-one\t"), std::string::npos);

    // A new master password on the master page: a confirmation that differs is refused.
    outcome = RunWithSteps(
        "click mpm; set EditUn7zaPW=M-pass-1; click ButtonPanelPMOK; "
        "click LabelTitlePM2; set EditUn7zaPW=M-pass-2; click ButtonPanelPMOK; "
        "waitfor FormDlg/bok; click bok; set EditUn7zaPW1=M-pass-2; click ButtonPanelPMOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const size_t refused = outcome.output.find("fields doesn't match");
    // Comes before the comparison because two failed searches would also be equal. Equal positions
    // from find and rfind then mean the message appeared once, so the second OK was accepted.
    EXPECT_NE(refused, std::string::npos) << outcome.output;
    EXPECT_EQ(refused, outcome.output.rfind("fields doesn't match")) << outcome.output;
    const std::string reopened = user.root().path() + "reopened.txt";
    // A new process has nothing but the saved file to go by, so finding the entry shows the list
    // was encrypted again under M-pass-2.
    outcome = RunWithSteps("click mpm; set EditUn7zaPW=M-pass-2; click ButtonPanelPMOK; dump " +
                           reopened + "; click ButtonPanelPMCancel; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(DumpRows(reopened, "FormPM/StringGridPM[").find("\tkept-one\t"), std::string::npos);
}

} // namespace password_program_tests
