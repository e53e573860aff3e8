// zpaq archives and cabinets on the extract page and in the browser, checked on the started
// program as a user works: an encrypted zpaq listed and tested with the key given once, the
// entries picked in an open archive extracted alone, a cabinet listed, tested and its entry
// opened without anything else being written.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zpaq_cabinet_entries_program_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;
using Tree = std::map<std::string, std::string>;

// A scratch user with the folder src/Tz (a.txt "alpha", b.txt "beta", sub/c.txt "gamma") and the
// task window kept open after lists and tests, so that a step can read how they ended.
class ZpaqCabinetRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        Write("src/Tz/a.txt", "alpha");
        Write("src/Tz/b.txt", "beta");
        Write("src/Tz/sub/c.txt", "gamma");
        app_test::RunToEnd({.arguments = {}, .folder = dir, .steps = "close"});
        const std::string conf = ReadWholeFile(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary)
            << app_test::WithConfValue(conf, "[reporting: ", "1");
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    // The archive made in src by the tool's words (its path follows the words' first two).
    void Make(std::vector<std::string> words, const std::string& archive,
              const std::vector<std::string>& inputs) {
        words.insert(words.begin() + 2, dir + archive);
        words.insert(words.end(), inputs.begin(), inputs.end());
        const platform::ProcessOutcome made = platform::RunAndCapture(words, {}, dir + "src");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    app_test::ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps,
                             std::vector<std::pair<std::string, std::string>> environment = {}) {
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = dir,
                                   .steps = steps,
                                   .environment = std::move(environment),
                                   .limitSeconds = 150});
    }

    app_test::ScratchUser user;
    std::string dir;
};

// The page's Function: the item of the list and the task window's word for it.
struct PageFunction {
    const char* what;
    int item;
    const char* word;
};

void PrintTo(const PageFunction& function, std::ostream* out) {
    *out << function.what;
}

class EncryptedZpaqOnThePage : public ZpaqCabinetRun,
                               public ::testing::WithParamInterface<PageFunction> {};

// List and Test of an encrypted zpaq from the extract page: the password window asks once, the
// question about the key on zpaq's command line comes once, and zpaq runs with the key given,
// which opens the archive: the list names its entries, the test ends well.
TEST_P(EncryptedZpaqOnThePage, TheKeyGivenOnceIsTheOneZpaqGets) {
    const PageFunction& function = GetParam();
    const std::string key = "Zc-Page7";
    Make({"zpaq", "a"}, "enc.zpaq", {"Tz", "-key", key});
    const std::string dump = dir + "task.dump";
    const std::string done = std::string("Done: ") + function.word + " enc.zpaq";
    const app_test::ProgramEnd ended = Run(
        {"-ext2main", dir + "enc.zpaq"},
        "waitfor Formkivch; set EditOutExtract=" + dir +
            "out/; set ComboBoxActionExtract=" + std::to_string(function.item) +
            "; click ButtonExtOk; waitfor FormPW/ButtonPanelPWOK; set FormPW/EditPWpass=" + key +
            "; click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; "
            "waitfor FormGwrap=" +
            done + "; dump " + dump + "; click FormGwrap/ButtonOK");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"), 1u)
        << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "dialog: "), 1u) << ended.errors;
    EXPECT_EQ(ended.errors.find("Recursive call"), std::string::npos) << ended.errors;
    const std::string report = ReadWholeFile(dump);
    const std::vector<std::string> window = app_test::DumpLine(report, "FormGwrap");
    EXPECT_EQ(window.size() > 8 ? window[8] : "<no task window seen>", done);
    const std::vector<std::string> console = app_test::DumpLine(report, "FormGwrap/MemoConsole");
    ASSERT_GT(console.size(), 8u) << report;
    EXPECT_NE(console[8].find("-key \"" + std::string(key.size(), '*') + "\""), std::string::npos)
        << console[8];
    if (function.item == 2) {
        EXPECT_NE(report.find("Tz/sub/c.txt"), std::string::npos) << report.substr(0, 4000);
    }
    // Nothing is written by a list or a test.
    EXPECT_FALSE(fs::exists(dir + "out"));
}

INSTANTIATE_TEST_SUITE_P(Functions, EncryptedZpaqOnThePage,
                         ::testing::Values(PageFunction{"List", 2, "List"},
                                           PageFunction{"Test", 4, "Test"}),
                         testing_support::CaseName<PageFunction>);

// An open archive, and the steps that show its entry Tz/a.txt as row A and Tz/sub as row S.
struct OpenArchive {
    const char* what;
    std::string archive;
    std::vector<std::string> tool; // its words before the archive's path
    bool absolute;                 // made of the absolute path of src/Tz
    std::string shown;             // the steps up to the rows
    int a, sub;                    // the rows
};

struct Picked {
    OpenArchive open;
    bool both; // a.txt and sub, else a.txt alone
};

void PrintTo(const Picked& c, std::ostream* out) {
    *out << c.open.what << (c.both ? " two rows" : " one row");
}

std::string NameOf(const ::testing::TestParamInfo<Picked>& info) {
    std::string name = std::string(info.param.open.what) + (info.param.both ? " two" : " one");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ExtractSelected : public ZpaqCabinetRun, public ::testing::WithParamInterface<Picked> {};

// "Extract selected" of rows of an open zpaq or cabinet, run by the page's OK under
// "Overwrite": only the entries picked land, where the whole archive puts them, and replace the
// user's files of their names; the user's files that were not picked stay as they are.
TEST_P(ExtractSelected, OnlyThePickedEntriesLand) {
    const Picked& c = GetParam();
    const OpenArchive& open = c.open;
    Make(open.tool, open.archive, {open.absolute ? dir + "src/Tz" : "Tz"});
    Write("out/Tz/a.txt", "old");
    Write("out/Tz/b.txt", "mine");
    std::string pick = "click ListViewBrowser[" + std::to_string(open.a) + "]; ";
    if (c.both) pick += "click ListViewBrowser[" + std::to_string(open.sub) + "] ctrl; ";
    const app_test::ProgramEnd ended =
        Run({"-ext2open", dir + open.archive},
            open.shown + pick + "click MenuItemOpen_ext_selected; waitfor StringGridExtract[1]; " +
                "set EditOutExtract=" + dir + "out/; set ComboBoxOverwrite=3; click ButtonExtOk; " +
                "waitfor FormGwrap=Done: Extract; click FormGwrap/ButtonOK; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    Tree expected = {{"Tz", "folder"}, {"Tz/a.txt", "file:alpha"}, {"Tz/b.txt", "file:mine"}};
    if (c.both) {
        expected["Tz/sub"] = "folder";
        expected["Tz/sub/c.txt"] = "file:gamma";
    }
    EXPECT_EQ(TreeSnapshot(dir + "out"), expected);
}

const OpenArchive kZpaq{"zpaq",
                        "rel.zpaq",
                        {"zpaq", "a"},
                        false,
                        // zpaq's list is flat, folders first: sub, Tz, a.txt, b.txt, c.txt.
                        "waitfor ListViewBrowser[2]=a.txt; waitfor ListViewBrowser[0]=sub; ",
                        2,
                        0};
const OpenArchive kAbsoluteZpaq{"zpaq of absolute paths",
                                "abs.zpaq",
                                {"zpaq", "a"},
                                true,
                                "waitfor ListViewBrowser[2]=a.txt; "
                                "waitfor ListViewBrowser[0]=sub; ",
                                2,
                                0};
const OpenArchive kCabinet{"cabinet",
                           "t.cab",
                           {"gcab", "-c"},
                           false,
                           // Browsed by folders: into Tz, which shows sub, a.txt, b.txt.
                           "waitfor ListViewBrowser[0]=Tz; click ListViewBrowser[0]; key Return; "
                           "waitfor ListViewBrowser[1]=a.txt; waitfor ListViewBrowser[0]=sub; ",
                           1,
                           0};

INSTANTIATE_TEST_SUITE_P(Archives, ExtractSelected,
                         ::testing::Values(Picked{kZpaq, false}, Picked{kZpaq, true},
                                           Picked{kAbsoluteZpaq, false},
                                           Picked{kAbsoluteZpaq, true}, Picked{kCabinet, false},
                                           Picked{kCabinet, true}),
                         NameOf);

// gcab stores the files given with their paths, not the folder.
std::vector<std::string> CabinetInputs() {
    return {"Tz/a.txt", "Tz/b.txt", "Tz/sub/c.txt"};
}

struct CabinetCheck {
    const char* what;
    std::vector<std::string> arguments; // the cabinet's path follows
    std::string steps;                  // up to the task
    const char* word;                   // the task window's "Done: <word> t.cab"
    const char* switchText;             // in the command the task ran
};

void PrintTo(const CabinetCheck& c, std::ostream* out) {
    *out << c.what;
}

class CabinetListAndTest : public ZpaqCabinetRun,
                           public ::testing::WithParamInterface<CabinetCheck> {};

// A cabinet's List and Test, from the extract page and from the browser: cabextract lists or
// tests it, the task says so, and nothing is written anywhere (no extraction into a temporary
// folder, none into the page's output folder).
TEST_P(CabinetListAndTest, CabextractListsAndTestsWithoutWriting) {
    const CabinetCheck& c = GetParam();
    Make({"gcab", "-c"}, "t.cab", CabinetInputs());
    const std::string dump = dir + "task.dump";
    const std::string done = std::string("Done: ") + c.word + " t.cab";
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(dir + "t.cab");
    const app_test::ProgramEnd ended =
        Run(arguments, app_test::Replaced(c.steps, "{out}", dir + "out/") + "waitfor FormGwrap=" +
                           done + "; dump " + dump + "; click FormGwrap/ButtonOK; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    const std::string report = ReadWholeFile(dump);
    const std::vector<std::string> window = app_test::DumpLine(report, "FormGwrap");
    EXPECT_EQ(window.size() > 8 ? window[8] : "<no task window seen>", done);
    const std::vector<std::string> console = app_test::DumpLine(report, "FormGwrap/MemoConsole");
    ASSERT_GT(console.size(), 8u) << report;
    EXPECT_NE(
        console[8].find(std::string("/cabextract\" ") + c.switchText + " \"" + dir + "t.cab\""),
        std::string::npos)
        << console[8];
    EXPECT_EQ(console[8].find(" -d "), std::string::npos) << console[8];
    EXPECT_NE(report.find("Tz/sub/c.txt"), std::string::npos) << report.substr(0, 4000);
    EXPECT_FALSE(fs::exists(dir + "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CabinetListAndTest,
    ::testing::Values(
        CabinetCheck{"page List",
                     {"-ext2main"},
                     "waitfor Formkivch; set EditOutExtract={out}; set ComboBoxActionExtract=2; "
                     "click ButtonExtOk; ",
                     "List",
                     "-l"},
        CabinetCheck{"page Test",
                     {"-ext2main"},
                     "waitfor Formkivch; set EditOutExtract={out}; set ComboBoxActionExtract=4; "
                     "click ButtonExtOk; ",
                     "Test",
                     "-t"},
        CabinetCheck{"browser List",
                     {"-ext2open"},
                     "waitfor ListViewBrowser[0]=Tz; click MenuItemOpen_list_all; ",
                     "List",
                     "-l"},
        CabinetCheck{"browser Test",
                     {"-ext2open"},
                     "waitfor ListViewBrowser[0]=Tz; click MenuItemOpen_test_all; ",
                     "Test",
                     "-t"}),
    testing_support::CaseName<CabinetCheck>);

// Enter on an entry of an open cabinet opens that entry: it alone is extracted (into its
// preview folder) and handed to the opener; nothing is said.
TEST_F(ZpaqCabinetRun, EnterOpensACabinetsEntry) {
    Make({"gcab", "-c"}, "t.cab", CabinetInputs());
    const std::string opened = dir + "opened.txt";
    const std::string beside = dir + "beside.txt";
    const std::string opener = dir + "opener.sh";
    // It notes the files of the preview folder (two levels above the entry Tz/a.txt) first.
    std::ofstream(opener) << "#!/bin/sh\ncd \"$(dirname \"$1\")/..\" && find . -type f > '"
                          << beside << "'\ncp \"$1\" '" << opened << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const app_test::ProgramEnd ended =
        Run({"-ext2open", dir + "t.cab"},
            "waitfor ListViewBrowser[0]=Tz; click ListViewBrowser[0]; key Return; "
            "waitfor ListViewBrowser[1]=a.txt; click ListViewBrowser[1]; key Return; "
            "waitfor file " +
                opened + "; close",
            {{"TESSARO_OPENER", opener}});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    EXPECT_EQ(ReadWholeFile(opened), "alpha");
    EXPECT_EQ(ReadWholeFile(beside), "./Tz/a.txt\n");
}

} // namespace

} // namespace zpaq_cabinet_entries_program_tests
