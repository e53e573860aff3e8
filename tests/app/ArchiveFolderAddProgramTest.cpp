// Adding files into a folder of the archive open in the browser, checked from outside on the
// started program, as fast as steps go: the add acts on the folder the user entered.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace archive_folder_add_program_tests {

namespace {

namespace fs = std::filesystem;

class ArchiveFolderAdd : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        Write("src/a.txt", "old root\n");
        Write("src/docs/b.txt", "bee\n");
        Write("new/a.txt", "new content\n");
        Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"}, dir + "src");
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    void Tool(const std::vector<std::string>& words, const std::string& folder) {
        const platform::ProcessOutcome run = platform::RunAndCapture(words, {}, folder);
        ASSERT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
    }

    // The archive's files with their contents, read back by 7-Zip.
    std::map<std::string, std::string> Contents() {
        const std::string out = user.root().path() + "x/";
        fs::remove_all(out);
        Tool({"7zz", "x", "-bd", "-o" + out, dir + "t.7z"}, dir);
        std::map<std::string, std::string> files;
        for (auto it = fs::recursive_directory_iterator(out); it != fs::end(it); ++it)
            if (it->is_regular_file())
                files[it->path().string().substr(out.size())] =
                    app_test::ReadText(it->path().string());
        return files;
    }

    app_test::ScratchUser user;
    std::string dir;
};

} // namespace

// The folder is entered and a.txt added at once, while the folder's listing may still run: it
// goes into docs/, nothing asks about the root's own a.txt, and that one stays as it was.
TEST_F(ArchiveFolderAdd, AddRightAfterEnteringAFolderGoesIntoThatFolder) {
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {dir + "t.7z"},
         .folder = dir,
         .steps = "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; key Return; "
                  "click ButtonUn7zaAdd; file " +
                  dir + "new/a.txt; click pmAddFile; click ButtonArchiveOK; close",
         .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(("\n" + ended.errors).find("\ndialog: "), std::string::npos) << ended.errors;
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.txt", "old root\n"},
                                                              {"docs/a.txt", "new content\n"},
                                                              {"docs/b.txt", "bee\n"}}));
}

} // namespace archive_folder_add_program_tests
