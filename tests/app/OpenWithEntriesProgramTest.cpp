// "Open with" on an entry of an open archive hands the application the entry's own bytes, as
// Enter does: checked on the started program, started from a folder that holds a file of the
// entry's name, for a 7z, a zip and a .tar.zst (whose TAR the browser opens from a copy).
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace open_with_entries_program_tests {

namespace {

namespace fs = std::filesystem;

struct Item {
    const char* what;
    const char* steps; // once the entry is selected; the application writes its record
};

void PrintTo(const Item& item, std::ostream* out) {
    *out << item.what;
}

const Item kItems[] = {
    {"associated application", "click po_open_associated"},
    {"custom application", "click po_open_custom; click ButtonPanelInputOK"},
};

// Each archive and the caption it is shown with once it is opened (its rows marked as the user
// marks them from then on).
const struct {
    const char* name;
    const char* caption;
} kArchives[] = {
    {"arc.7z", "arc.7z | .7z"},
    {"arc.zip", "arc.zip | .zip"},
    {"arc.tar.zst", "arc.tar.zst | .tar"},
};

class OpenWithEntries : public ::testing::TestWithParam<Item> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        user.root().Write("src/a.txt", "the entry's bytes\n");
        // The user's own file of the entry's name, in the folder the program is started from.
        user.root().Write("cwd/a.txt", "the user's own file\n");
        Tool({"7zz", "a", "-bd", "../arc.7z", "a.txt"}, root + "src");
        Tool({"7zz", "a", "-bd", "-tzip", "../arc.zip", "a.txt"}, root + "src");
        Tool({"tar", "-cf", "../arc.tar", "a.txt"}, root + "src");
        Tool({"zstd", "-q", "--rm", "arc.tar", "-o", "arc.tar.zst"}, root);
        // The application: the path it is handed and what that file holds, written whole.
        record = root + "record.txt";
        application = root + "application";
        testing_support::WriteFakeProgram(
            application, "{ printf '%s\\n' \"$1\"; cat \"$1\"; } > '" + record + ".part' && mv '" +
                             record + ".part' '" + record + "'\n");
        // The only application of text files the desktop offers ("Custom application"); the
        // system's type database, none of its applications.
        user.root().Write("home/.local/share/applications/fake-viewer.desktop",
                          "[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=" +
                              application + " %f\nMimeType=text/plain;\n");
        fs::create_directories(root + "types");
        fs::create_symlink("/usr/share/mime", root + "types/mime");
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    }

    app_test::ScratchUser user;
    std::string root, record, application;
};

} // namespace

TEST_P(OpenWithEntries, HandTheEntrysOwnBytes) {
    const Item& item = GetParam();
    for (const auto& archive : kArchives) {
        SCOPED_TRACE(archive.name);
        fs::remove(record);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2open", root + archive.name},
             .folder = root + "cwd",
             .steps = "waitfor Formkivch=" + std::string(archive.caption) +
                      "; waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; " +
                      std::string(item.steps) + "; waitfor file " + record + "; close",
             .environment = {{"TESSARO_OPENER", application}, {"XDG_DATA_DIRS", root + "types"}},
             .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
        const std::string handed = app_test::ReadText(record);
        const std::string path = handed.substr(0, handed.find('\n'));
        EXPECT_EQ(handed.substr(handed.find('\n') + 1), "the entry's bytes\n") << handed;
        // A copy of the program's own, never a file of the user's.
        EXPECT_EQ(path.rfind(user.WorkFolder(), 0), 0u) << path;
        EXPECT_EQ(app_test::ReadText(root + "cwd/a.txt"), "the user's own file\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Items, OpenWithEntries, ::testing::ValuesIn(kItems),
                         testing_support::CaseName<Item>);

} // namespace open_with_entries_program_tests
