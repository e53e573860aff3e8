// How a saved extraction script ends where it cannot deliver, checked from outside on the started
// program and the script it saved: stopped by a signal while its tool writes, it ends the tool
// and leaves no stage behind; a line edited to write elsewhere says that nothing reached the
// output and fails; an archive moved away, or a Kiv archive whose link leads outside, gets OK's
// reason and leaves no output folder. And an entry whose name holds a line
// break, shown as its neighbour's name, is refused by name on the extract page (its OK and its
// scripts) and "Extract all to...", never given the neighbour's bytes; alone, the script that
// delivers nothing of it fails with words.
#include "AppTestSupport.h"
#include "FormatArchives.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/ProcFiles.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace script_ends_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using Tree = std::map<std::string, std::string>;

// Everything below folder, hidden items too, as paths relative to it.
std::vector<std::string> ItemsBelow(const std::string& folder) {
    std::vector<std::string> items;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        items.push_back(fs::relative(it->path(), folder, ignored).string());
    return items;
}

// The program saves the extract page's script for archive into saved, output out.
void SaveScript(const std::string& dir, const std::string& archive, const std::string& out,
                const std::string& saved) {
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2main", archive},
         .folder = dir,
         .steps = "waitfor Formkivch; set CheckBoxFolder=0; set EditOutExtract=" + out +
                  "; click LabelTitleExtract3; file " + saved +
                  "; click BtnPjSaveExt; waitfor file " + saved + "; close"});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    ASSERT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
}

// The live processes whose parent is parent.
std::vector<testing_support::ProcessStat> ChildrenOf(pid_t parent) {
    std::vector<testing_support::ProcessStat> found;
    for (const testing_support::ProcessStat& process : testing_support::LiveProcesses())
        if (process.parent == parent) found.push_back(process);
    return found;
}

bool Alive(pid_t pid) {
    testing_support::ProcessStat stat;
    return testing_support::ReadProcessStat(pid, stat) && stat.state != 'Z';
}

struct SignalCase {
    const char* what;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.what;
}

class StoppedScript : public ::testing::TestWithParam<SignalCase> {};

} // namespace

// The delivery stopped while its tool writes: the tool ends with it, its stage goes, nothing of
// the archive stays in the output folder, and it ends with the signal's code.
TEST_P(StoppedScript, EndsItsToolAndLeavesNoStage) {
    const SignalCase& c = GetParam();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    // A TAR of 300 MB of zeros, small as a .tar.xz, that takes its tools a while to read.
    fs::create_directories(dir + "src");
    fs::resize_file((std::ofstream(dir + "src/zeros.bin"), dir + "src/zeros.bin"), 300u << 20);
    app_test::RunFormatTool({"tar", "cJf", dir + "Z.tar.xz", "zeros.bin"}, dir + "src");
    fs::remove_all(dir + "src");
    const std::string out = dir + "out/";
    ASSERT_NO_FATAL_FAILURE(SaveScript(dir, dir + "Z.tar.xz", out, dir + "saved.sh"));

    platform::ChildProcess script;
    script.executable = "sh";
    script.parameters = {dir + "saved.sh"};
    script.workingFolder = dir;
    ASSERT_TRUE(script.Start());
    // The delivery, once its stage holds more than a megabyte, and the tools it runs then.
    pid_t delivery = 0;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            for (const testing_support::ProcessStat& process : ChildrenOf(script.Pid()))
                if (process.name == "tessaro") delivery = process.pid;
            std::error_code ignored;
            for (const std::string& item : ItemsBelow(out))
                if (fs::is_regular_file(out + item, ignored) &&
                    fs::file_size(out + item, ignored) > (1u << 20))
                    return delivery > 0;
            return false;
        },
        std::chrono::seconds(120)))
        << "no stage grew";
    const std::vector<testing_support::ProcessStat> tools = ChildrenOf(delivery);
    ASSERT_FALSE(tools.empty());
    ASSERT_EQ(::kill(delivery, c.signal), 0);
    std::string said;
    ASSERT_TRUE(testing_support::WaitUntil([&] { return script.WaitForEnd(10); },
                                           std::chrono::seconds(60)));
    const int code = script.WaitForExit(&said);

    EXPECT_NE(code, 0) << said;
    EXPECT_NE(said.find("Stopped by SIG"), std::string::npos) << said;
    for (const testing_support::ProcessStat& tool : tools)
        EXPECT_FALSE(Alive(tool.pid)) << tool.name;
    EXPECT_EQ(ItemsBelow(out), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedScript,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}),
                         testing_support::CaseName<SignalCase>);

// The command after "--" edited to write into another folder: the delivery says that nothing
// reached its output folder and fails, where it ended with 0.
TEST(EditedScriptLine, SaysNothingReachedTheOutputAndFails) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    testing_support::WriteScratchFile(dir + "src/a.txt", "alpha");
    app_test::RunFormatTool({"7zz", "a", "-bd", dir + "a.7z", "a.txt"}, dir + "src");
    const std::string saved = dir + "saved.sh";
    ASSERT_NO_FATAL_FAILURE(SaveScript(dir, dir + "a.7z", dir + "out/", saved));
    std::string script = ReadWholeFile(saved);
    const size_t target = script.find("$target", script.find("'--'"));
    ASSERT_NE(target, std::string::npos) << script;
    script.replace(target, 7, dir + "elsewhere");
    std::ofstream(saved, std::ios::binary | std::ios::trunc) << script;

    const platform::ProcessOutcome ran = platform::RunAndCapture({"sh", saved}, {}, dir);
    EXPECT_NE(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("Not extracted, nothing reached the output folder " + dir + "out/"),
              std::string::npos)
        << ran.output;
    EXPECT_EQ(ItemsBelow(dir + "out"), std::vector<std::string>{});
}

// The archive moved away after the script was saved: the script says OK's reason, not the
// tool's "Fatal error", and fails with OK's code.
TEST(MovedArchiveScript, GivesOksReason) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    testing_support::WriteScratchFile(dir + "src/a.txt", "alpha");
    app_test::RunFormatTool({"7zz", "a", "-bd", dir + "a.7z", "a.txt"}, dir + "src");
    const std::string saved = dir + "saved.sh";
    ASSERT_NO_FATAL_FAILURE(SaveScript(dir, dir + "a.7z", dir + "out/", saved));
    fs::rename(dir + "a.7z", dir + "moved.7z");

    const platform::ProcessOutcome ran = platform::RunAndCapture({"sh", saved}, {}, dir);
    EXPECT_EQ(ran.exitCode, 2) << ran.output;
    EXPECT_EQ(ran.output.find("Fatal error"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find(dir + "a.7z"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("No such file or directory"), std::string::npos) << ran.output;
    // Nothing was extracted: no output folder was made for it.
    EXPECT_FALSE(fs::exists(dir + "out")) << ran.output;
}

// A Kiv archive holding a link that leads outside its target: OK's run ends with the engine's
// reason; the saved script of the same extraction ends with the same code and words, not the
// code's "Fatal error", and leaves no empty output folder behind.
TEST(KivLinkOutsideScript, GivesOksReasonAndLeavesNoOutputFolder) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    testing_support::WriteScratchFile(dir + "src/kv/a.txt", "alpha");
    fs::create_directories(dir + "src/kv/sub");
    fs::create_symlink("/etc/passwd", dir + "src/kv/sub/out");
    app_test::RunFormatTool({app_test::BuildProgramFolder() + "kiv", "KIV", dir + "hostile", "0",
                             "KCOMPRESS2", "CRC32", "CRC32", "RIPEMD160", "BATCH", "FROMCL",
                             dir + "src/kv"},
                            dir);
    fs::remove_all(dir + "src");
    const std::string archive = dir + "hostile.kiv";
    const std::string dump = dir + "ok.dump";
    const app_test::ProgramEnd ok = app_test::RunToEnd(
        {.arguments = {"-ext2main", archive},
         .folder = dir,
         .steps = "waitfor Formkivch; set CheckBoxFolder=0; set EditOutExtract=" + dir +
                  "ok/; click ButtonExtOk; waitfor FormGwrap/ButtonOK; dump " + dump +
                  "; click FormGwrap/ButtonOK"});
    ASSERT_TRUE(ok.byItself) << ok.errors;
    const std::string reason = app_test::DumpLine(app_test::ReadText(dump), "FormGwrap/l6").at(8);
    ASSERT_EQ(reason, "2: link leads outside the target: kv/sub/out");
    const std::string saved = dir + "saved.sh";
    ASSERT_NO_FATAL_FAILURE(SaveScript(dir, archive, dir + "out/", saved));

    const platform::ProcessOutcome ran = platform::RunAndCapture({"sh", saved}, {}, dir);
    EXPECT_EQ(ran.exitCode, ok.code) << ran.output;
    EXPECT_NE(ran.output.find(reason), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("Fatal error"), std::string::npos) << ran.output;
    EXPECT_FALSE(fs::exists(dir + "out")) << ran.output;
    EXPECT_EQ(ItemsBelow(dir + "ok"), std::vector<std::string>{});
}

namespace {

// Where the chosen first row of the archive's two entries shown as lf_name.txt goes: the extract
// page (whose OK, Launch task and saved script all take the page's list) and "Extract all to...".
struct LineBreakCase {
    const char* what;
    const char* kind; // "tar" or "7z"
    const char* road; // "page" or "all-to"
};

void PrintTo(const LineBreakCase& c, std::ostream* out) {
    *out << c.what;
}

class LineBreakName : public ::testing::TestWithParam<LineBreakCase> {};

} // namespace

TEST_P(LineBreakName, IsRefusedByNameNotTakenForItsNeighbour) {
    const LineBreakCase& c = GetParam();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    testing_support::WriteScratchFile(dir + "src/lf\nname.txt", "line break");
    testing_support::WriteScratchFile(dir + "src/lf_name.txt", "underscore");
    const std::string archive = dir + "t." + c.kind;
    if (std::string(c.kind) == "tar")
        app_test::RunFormatTool({"tar", "cf", archive, "lf\nname.txt", "lf_name.txt"}, dir + "src");
    else
        app_test::RunFormatTool({"7zz", "a", "-bd", archive, "lf\nname.txt", "lf_name.txt"},
                                dir + "src");
    const std::string out = dir + "out/";
    fs::create_directories(out);
    const std::string choose = "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; ";
    const std::string steps =
        std::string(c.road) == "all-to"
            ? choose + "file " + out +
                  "; click MenuItemExtAllTo; waitfor FormDlg/bok; click bok; close"
            : choose + "click MenuItemOpen_ext_selected; waitfor FormDlg/bok; click bok; close";
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2open", archive}, .folder = dir, .steps = steps});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("Not extracted: 2 entries of the archive are shown as lf_name.txt"),
              std::string::npos)
        << ended.errors;
    // Nothing delivered, least of all the neighbour's bytes.
    EXPECT_EQ(ItemsBelow(out), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Roads, LineBreakName,
                         ::testing::Values(LineBreakCase{"TarPage", "tar", "page"},
                                           LineBreakCase{"TarAllTo", "tar", "all-to"},
                                           LineBreakCase{"SevenZipPage", "7z", "page"},
                                           LineBreakCase{"SevenZipAllTo", "7z", "all-to"}),
                         testing_support::CaseName<LineBreakCase>);

// The entry with a line break alone, chosen on the extract page: 7-Zip finds no entry by the name
// it is shown under. OK says so and fails; so does the saved script, where it ended with 0.
TEST(LoneLineBreakName, FailsWithWordsOnOkAndTheScript) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    testing_support::WriteScratchFile(dir + "src/lf\nname.txt", "line break");
    testing_support::WriteScratchFile(dir + "src/other.txt", "other");
    app_test::RunFormatTool({"tar", "cf", dir + "t.tar", "lf\nname.txt", "other.txt"}, dir + "src");
    const std::string saved = dir + "saved.sh";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "t.tar"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[1]; click ListViewBrowser[0]; "
                  "click MenuItemOpen_ext_selected; waitfor Formkivch; set CheckBoxFolder=0; "
                  "set EditOutExtract=" +
                  dir + "saved/; click LabelTitleExtract3; file " + saved +
                  "; click BtnPjSaveExt; waitfor file " + saved + "; close"});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    const platform::ProcessOutcome ran = platform::RunAndCapture({"sh", saved}, {}, dir);
    EXPECT_NE(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("lf_name.txt"), std::string::npos) << ran.output;
    EXPECT_EQ(ItemsBelow(dir + "saved"), std::vector<std::string>{});
}

} // namespace script_ends_program_tests
