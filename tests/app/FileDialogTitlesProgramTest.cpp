// Every file and folder dialog opens with its title: the built program started in a scratch home,
// each dialog opened as a user opens it and cancelled; the steps report the title it had.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace file_dialog_titles_program_tests {

namespace fs = std::filesystem;

namespace {

struct DialogCase {
    const char* name;
    std::string steps; // up to the dialog

    std::string title;
    bool inArchive = false; // started on the test's archive instead of its folder
};

void PrintTo(const DialogCase& dialog, std::ostream* out) {
    *out << dialog.name;
}

class FileDialogTitles : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir);
        std::ofstream(dir + "only.txt") << "alpha";
        const platform::ProcessOutcome made =
            platform::RunAndCapture({"7zz", "a", "-bd", "a.7z", "only.txt"}, {}, dir);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    app_test::ScratchUser user;
    std::string dir;
};

const std::string kOpenFile = "Open file";
const std::string kSaveAs = "Save as";
const std::string kSelectDirectory = "Select directory";
const std::string kSaveLayout = "Save layout";
const std::string kInFolder = "waitfor ListViewBrowser[0]; ";
const std::string kOneRowMarked = kInFolder + "click ListViewBrowser[0]; ";

const DialogCase kCases[] = {
    {"OpenPath", kInFolder + "click MenuItemOpen_path", kSelectDirectory},
    {"MainMenuOpenPath", kInFolder + "click munkivbrowse", kSelectDirectory},
    // A listing saved as text, from the column-header menu or the context menu.
    {"SaveListingCsv", kInFolder + "click pmsaveascsv", kSaveAs},
    {"SaveListingCsvSemicolon", kInFolder + "click MenuItemOpen_saveascsvl", kSaveAs},
    {"SaveListingTsv", kInFolder + "click pmsaveastsv", kSaveAs},
    {"SaveListingTxtFromTheHeader", kInFolder + "click pmsaveastxt", kSaveAs},
    {"SaveListingTxt", kInFolder + "click MenuItemOpen_saveastxt", kSaveAs},
    {"LoadCompressionSettings", kInFolder + "click mloadcompsettings", kOpenFile},
    {"LoadLayout", kInFolder + "click mloadlayout", kOpenFile},
    {"SecondFileOfAComparison", kOneRowMarked + "click po_compare", kOpenFile},
    {"LoadLayoutOfTheList", kInFolder + "page archive; click pmLoadList", kOpenFile},
    {"SaveProfile", kInFolder + "click msaveprofile", kSaveAs},
    {"SaveCopyFromTheMenu", kOneRowMarked + "click munsavecopy", kSaveAs},
    {"SaveCopyOfTheRow", kOneRowMarked + "click po_savecopy", kSaveAs},
    {"SaveCopyOfTheArchive", "waitfor ListViewBrowser[0]; click munsavecopy", kSaveAs, true},
    // A layout (the job list and its filters) is saved under its own title.
    {"SaveLayout",
     kOneRowMarked + "click po_addtoarchive; waitfor StringGridAdd[1]; click msavelayout",
     kSaveLayout},
    {"SaveLayoutOfTheList",
     kOneRowMarked + "click po_addtoarchive; waitfor StringGridAdd[1]; click pmSaveList",
     kSaveLayout},
    {"SaveLayoutOfTheExtractList",
     "waitfor ListViewBrowser[0]; click MenuItemOpen_ext_all; waitfor StringGridExtract[1]; click "
     "msavelayout",
     kSaveLayout, true},
    {"PasswordManagerExport", kInFolder + "key Shift+F9; click pmexpenc; click ButtonPanelPMCancel",
     kSelectDirectory},
};

} // namespace

TEST_P(FileDialogTitles, OpensWithItsTitle) {
    const DialogCase& dialog = GetParam();
    const std::string opened = dialog.inArchive ? dir + "a.7z" : dir;
    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2open", opened},
                            .folder = dir,
                            .steps = "file ; " + dialog.steps + "; close"});
    EXPECT_TRUE(ended.byItself);
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_NE(ended.errors.find("file dialog: " + dialog.title + "\n"), std::string::npos)
        << ended.errors;
}

INSTANTIATE_TEST_SUITE_P(EachDialog, FileDialogTitles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder chooser that "-ext2to" opens before the window shows.
TEST_F(FileDialogTitles, FolderOfExtractToOpensWithItsTitle) {
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2to", dir + "a.7z"}, .folder = dir, .steps = "file "});
    EXPECT_TRUE(ended.byItself);
    EXPECT_NE(ended.errors.find("file dialog: " + kSelectDirectory + "\n"), std::string::npos)
        << ended.errors;
}

} // namespace file_dialog_titles_program_tests
