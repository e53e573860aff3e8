// Names the user types, chooses or accepts, on the started program: each names the item on disk
// by its bytes (a U+FFFD typed for a byte of a name that is not UTF-8 included), or is refused
// with the reason; a name that already ends with the archive's extension is taken as it is; what
// a file that keeps a location on a line of its own cannot carry is said.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace chosen_names_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

const std::string kShown = "\xEF\xBF\xBD"; // U+FFFD, as a name that is not UTF-8 shows a byte

struct Road {
    const char* what;
    std::string open;  // what -ext2open opens, below the fixture folder
    std::string steps; // "{fx}" stands for the fixture folder, "{out}" for a folder beside it
    // Below the fixture (or "{out}..."): the path and its content, empty for a folder.
    std::vector<std::pair<std::string, std::string>> made = {};
    std::vector<std::string> gone = {};
    // What the messages shown must say, each in one of them; none: no message at all.
    std::vector<std::string> says = {};
    std::string afterClose = {}; // steps that answer what the close asks
};

using app_test::Replaced;

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.what;
}

// A new folder made in the folder listed: where it lands tells which folder that is.
std::string NewFolder(const std::string& name) {
    return "click po_newfolder; set Editinputquery=" + name + "; click ButtonPanelInputOK";
}

// The Run window with a file chosen by Browse, confirmed as it stands.
std::string RunBrowsed(const std::string& file) {
    return "waitfor ListViewBrowser[0]; click MenuItemOpen_run; waitfor FormInput/BitBtnBrowse; "
           "file " +
           file +
           "; click FormInput/BitBtnBrowse; click ButtonPanelInputOK; waitfor file {out}argument";
}

// The two inputs of in/ on the archive page.
const std::string kBothOnArchivePage = "waitfor ListViewBrowser[1]=b.txt; click po_selectall; "
                                       "click po_addtoarchive; waitfor StringGridAdd[2]; ";
const std::string kAnswered = "; waitfor FormDlg/bok; click FormDlg/bok";

class ChosenNames : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fx = user.root().path() + "fx/";
        out = user.root().path() + "out/";
        // A folder whose name is not UTF-8, alone, and beside one named with U+FFFD itself.
        user.root().Write("fx/d/caf\xe9/inside.txt", "inside");
        user.root().Write("fx/two/caf\xe9/inside.txt", "inside");
        user.root().Write("fx/two/caf" + kShown + "/literal.txt", "literal");
        user.root().Write("fx/other/t.txt", "t");
        user.root().Write("fx/nu\xfe/t.txt", "t");
        user.root().Write("fx/nl/new\nline/t.txt", "t");
        user.root().Write("fx/in/a.txt", "a");
        user.root().Write("fx/in/b.txt", "b");
        fs::create_directories(out);
        // The opener the Run window hands its answer to, first on the path.
        testing_support::WriteFakeProgram(out + "xdg-open", "printf %s \"$1\" > '" + out +
                                                                "taking' && mv '" + out +
                                                                "taking' '" + out + "argument'\n");
    }

    app_test::ScratchUser user;
    std::string fx, out;
};

TEST_P(ChosenNames, NameTheItemByItsBytesOrSayWhyNot) {
    const Road& road = GetParam();
    const auto placed = [&](const std::string& text) {
        return Replaced(Replaced(text, "{fx}", fx), "{out}", out);
    };
    const app_test::ProgramEnd run = app_test::RunToEnd(
        {.arguments = {"-ext2open", fx + road.open},
         .steps = placed(road.steps) + "; close" +
                  (road.afterClose.empty() ? "" : "; " + placed(road.afterClose)),
         .environment = {{"PATH", out + ":" + std::string(std::getenv("PATH"))}},
         .limitSeconds = 120});
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("test step failed"), std::string::npos) << run.errors;
    if (road.says.empty()) {
        EXPECT_EQ(("\n" + run.errors).find("\ndialog:"), std::string::npos) << run.errors;
    }
    for (const std::string& said : road.says)
        EXPECT_NE(run.errors.find(placed(said)), std::string::npos) << said << "\n" << run.errors;
    for (const auto& [path, content] : road.made) {
        const std::string named = placed(path);
        const std::string made = named.front() == '/' ? named : fx + named;
        EXPECT_TRUE(fs::exists(made)) << path;
        if (!content.empty()) {
            EXPECT_EQ(ReadWholeFile(made), placed(content)) << path;
        }
    }
    for (const std::string& path : road.gone)
        EXPECT_FALSE(fs::exists(fx + path)) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ChosenNames,
    ::testing::Values(
        // The address bar: a U+FFFD typed where the name shows one is the folder on disk.
        Road{.what = "an address typed as a name that is not UTF-8 shows",
             .open = "d/",
             .steps = "waitfor ListViewBrowser[0]; click ImageBCtext; "
                      "set EditOpenInInteractive={fx}d/caf" +
                      kShown + "/; key Return; waitfor ListViewBrowser[0]=inside.txt; " +
                      NewFolder("typed"),
             .made = {{"d/caf\xe9/typed/", ""}},
             .gone = {"d/typed", "d/caf" + kShown}},
        // Two folders shown alike: which one is meant cannot be told, and the user hears why.
        Road{.what = "an address typed that two folders show",
             .open = "two/",
             .steps = "waitfor ListViewBrowser[1]; click ImageBCtext; "
                      "set EditOpenInInteractive={fx}two/caf" +
                      kShown + "/; key Return" + kAnswered + "; " + NewFolder("here"),
             .made = {{"two/here/", ""}},
             .gone = {"two/caf\xe9/here", "two/caf" + kShown + "/here"},
             .says = {"cannot be used as a path"}},
        // The extract page's summary names an output folder it cannot use, and why.
        Road{.what = "the extract summary of an output folder two folders show",
             .open = "two/",
             .steps = "waitfor ListViewBrowser[1]; page extract; set EditOutExtract={fx}two/caf" +
                      kShown + "/; click LabelStatusEx" + kAnswered,
             .says = {"cannot be used as a path"}},
        // The Run window: the chosen file goes on as one argument, its bytes unquoted.
        Road{.what = "Run with a file chosen by Browse",
             .open = "other/",
             .steps = RunBrowsed("{fx}other/t.txt"),
             .made = {{"{out}argument", "{fx}other/t.txt"}}},
        Road{.what = "Run with a file chosen by Browse in a folder that is not UTF-8",
             .open = "other/",
             .steps = RunBrowsed("{fx}nu\xfe/t.txt"),
             .made = {{"{out}argument", "{fx}nu\xfe/t.txt"}}},
        Road{.what = "Run with a path typed in quotes",
             .open = "other/",
             .steps = "waitfor ListViewBrowser[0]; click MenuItemOpen_run; "
                      "waitfor FormInput/Editinputquery; set Editinputquery=\"{fx}other/t.txt\"; "
                      "click ButtonPanelInputOK; waitfor file {out}argument",
             .made = {{"{out}argument", "{fx}other/t.txt"}}},
        // Tabs keep each location on a line of its own: a tab that cannot be saved is said so.
        Road{.what = "a tab of a folder holding a line break",
             .open = "nl/new\nline/",
             .steps = "waitfor ListViewBrowser[0]=t.txt; click mtab; click pmtabsave",
             .says = {"tabs.txt keeps each tab's location and filters on lines of their own, so "
                      "a tab whose location or filter holds a line break was not saved"},
             .afterClose = "waitfor FormDlg/bok; click FormDlg/bok"},
        // The archive's name: accepted as the dialog offers it, and typed with the extension (as
        // typed, whatever its letter case).
        Road{.what = "the archive name accepted as offered",
             .open = "in/",
             .steps = kBothOnArchivePage +
                      "file {fx}in/in.7z; click ButtonEditNameAdd; click ButtonArchiveOK; "
                      "waitfor file {fx}in/in.7z",
             .made = {{"in/in.7z", ""}},
             .gone = {"in/in.7z.7z"}},
        Road{.what = "an archive name chosen with its extension in capitals",
             .open = "in/",
             .steps = kBothOnArchivePage +
                      "file {fx}in/other.7Z; click ButtonEditNameAdd; click ButtonArchiveOK; "
                      "waitfor file {fx}in/other.7Z",
             .made = {{"in/other.7Z", ""}},
             .gone = {"in/other.7z", "in/other.7Z.7z"}},
        Road{.what = "an archive name typed with its extension in capitals",
             .open = "in/",
             .steps = kBothOnArchivePage + "set EditAddName={fx}in/in.7Z; click ButtonArchiveOK",
             .made = {{"in/in.7Z", ""}},
             .gone = {"in/in.7z", "in/in.7Z.7z"}},
        Road{.what = "a self-extracting archive's name typed whole",
             .open = "in/",
             .steps = kBothOnArchivePage + "set CheckBox7zSFX=1; set EditAddName={fx}in/new.exe; "
                                           "click ButtonArchiveOK; waitfor file {fx}in/new.exe",
             .made = {{"in/new.exe", ""}},
             .gone = {"in/new.exe.exe"}}),
    testing_support::CaseName<Road>);

// An output typed from "~" is in the home folder, as a shell reads it, on the extract page and on
// the archive page; no folder named "~" is made where the program was started.
TEST(TypedHome, AnOutputTypedFromTildeIsInTheHomeFolder) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = user.root().path();
    const std::string home = root + "home/";
    user.root().Write("src/a.txt", "alpha");
    fs::create_directories(root + "cwd");
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-bd", "../a.7z", "a.txt"}, {}, root + "src").exitCode,
        0);
    const struct {
        std::vector<std::string> arguments;
        std::string steps;
        std::string made; // below the home folder
    } roads[] = {
        {{"-ext2main", root + "a.7z"}, "set EditOutExtract=~/x; click ButtonExtOk", "x/a.txt"},
        {{"-add2archive", root + "src/a.txt"},
         "set EditAddName=~/made; click ButtonArchiveOK",
         "made.7z"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.steps);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = road.arguments, .folder = root + "cwd", .steps = road.steps});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_TRUE(fs::is_regular_file(home + road.made)) << ended.errors;
        EXPECT_TRUE(fs::is_empty(root + "cwd"));
    }
}

} // namespace

} // namespace chosen_names_program_tests
