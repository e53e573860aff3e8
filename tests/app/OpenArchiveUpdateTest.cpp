/*
 * Checks that a job started while an archive is open changes that archive itself, inside the
 * folder the browser shows, instead of making a new one. The update tests build an archive with a
 * command-line tool, open it, enter update mode, fill the add list and then run StartArchiveTask.
 * These calls share their data through form->state, chiefly jobLists and BackendKey. The outcome
 * is read back with 7zz, zpaq or tar, so the program's own listing is not taken as proof. The
 * other tests look at refusal, list contents and the convert switch, and stop before
 * StartArchiveTask.
 */
#include "app/archive/OpenArchiveUpdate.h"

#include "AppTestSupport.h"
#include "app/archive/ArchiveJobRun.h"
#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/window/MainPages.h"
#include "config/CompressionSettings.h"
#include "listing/ListingGrid.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/ScratchTree.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace open_archive_update_tests {

namespace {

namespace fs = std::filesystem;

// Adding files to the archive open in the browser, on the real window with the real tools.
class OpenArchiveUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        // The trailing slash is part of dir: names are appended to it directly throughout the
        // tests.
        dir = user.root().path() + "u/";
        fs::create_directories(dir + "src/docs");
        Write("src/a.txt", "old root\n");
        Write("src/docs/b.txt", "bee\n");
        // Shares its name with src/a.txt but not its content, so a test can tell which of the two
        // an entry came from.
        Write("new/a.txt", "new content\n");
        form->state.settings.TaskWindowKeepOpenMode = 4;
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    // Runs in src unless told otherwise, so that relative arguments such as "a.txt" are stored as
    // root entries. A non-zero exit marks the test as failed but does not stop it; the output is
    // returned either way.
    std::string Tool(const std::vector<std::string>& words, const std::string& folder = "") {
        const platform::ProcessOutcome run =
            platform::RunAndCapture(words, {}, folder.empty() ? dir + "src" : folder);
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << run.output;
        return run.output;
    }

    // The archive's paths with their contents ("" for folders), read back by 7-Zip.
    std::map<std::string, std::string> Contents(const std::string& archive) {
        // Each call extracts into a new folder (x1/, x2/ and so on), so files of an earlier read
        // cannot show up in a later one.
        const std::string out = user.root().path() + "x" + std::to_string(++extractions) + "/";
        Tool({"7zz", "x", "-bd", "-o" + out, archive}, dir);
        std::map<std::string, std::string> items;
        for (auto it = fs::recursive_directory_iterator(out); it != fs::end(it); ++it) {
            // out ends in a slash, so cutting its length leaves "docs/a.txt" with no leading
            // slash.
            const std::string relative = it->path().string().substr(out.size());
            std::ifstream file(it->path(), std::ios::binary);
            items[relative] =
                it->is_directory() ? "" : std::string(std::istreambuf_iterator<char>(file), {});
        }
        return items;
    }

    // Call this before the action that opens the dialog: the handler has to be in place by then,
    // and its click on "bok" is what answers the dialog. The label texts collect in message.
    void CatchMessage() {
        testing_support::WhenModalOpens([this](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                message += label->text().toStdString() + "\n";
            testing_support::ClickButton(modal, "bok");
        });
    }

    // Marks the browser rows whose names are given.
    void Mark(const std::vector<std::string>& names) {
        listing::ListingGrid& grid = form->state.listing.StringGridList;
        // Entries start at grid row 1, with the name in column 1. A name that matches no row is
        // passed over silently, so tests have to check the effect of the marking.
        for (size_t row = 1; row < grid.RowCount(); ++row)
            for (const std::string& name : names)
                if (grid.Cell(row, 1) == name) grid.SetCell(row, listing::column::kSelection, "1");
    }

    // Declared before form, so it is destroyed after it: the window is gone before the scratch
    // user is torn down.
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
    std::string message;
    int extractions = 0;
};

TEST_F(OpenArchiveUpdateTest, AddingIntoASubFolderKeepsTheSameNamedRootEntry) {
    Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"});
    OpenArchiveOrFolder(form->state, dir + "t.7z");
    form->state.archiveBrowser.BrowseArchiveLevel("docs/");
    // The add targets the displayed folder, so the later checks mean nothing unless the browser
    // really is in docs/.
    ASSERT_EQ(CurrentArchiveFolder(form->state), "docs/");

    AddSelectionToArchive(*form);
    ASSERT_TRUE(form->state.jobLists.UpdatingOpenArchive);
    EXPECT_EQ(form->archive->EditAddName->text().toStdString(), dir + "t.7z");
    AddPathsToAddList(*form, {dir + "new/a.txt"});
    StartArchiveTask(*form);

    // The new file was given as new/a.txt but has to arrive as docs/a.txt: its own folder is
    // dropped and the displayed one put in front.
    const auto items = Contents(dir + "t.7z");
    EXPECT_EQ(items.at("docs/a.txt"), "new content\n");
    EXPECT_EQ(items.at("a.txt"), "old root\n");
    EXPECT_EQ(items.at("docs/b.txt"), "bee\n");
    EXPECT_EQ(items.size(), 4u) << "a.txt, docs, docs/a.txt, docs/b.txt: no staging folder";
    Tool({"7zz", "t", dir + "t.7z"}, dir);
}

TEST_F(OpenArchiveUpdateTest, AFailedAddLeavesEveryRootEntryInPlace) {
    Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"});
    OpenArchiveOrFolder(form->state, dir + "t.7z");
    form->state.archiveBrowser.BrowseArchiveLevel("docs/");
    PrepareUpdateOpenArchive(*form, true);
    AddPathsToAddList(*form, {dir + "new/a.txt"});
    // Removed only after it was listed, so the job starts with an entry whose source is gone.
    fs::remove(dir + "new/a.txt"); // the add finds nothing: 7-Zip ends with an error
    StartArchiveTask(*form);
    EXPECT_NE(form->state.exitCode, 0);
    const auto items = Contents(dir + "t.7z");
    EXPECT_EQ(items.at("a.txt"), "old root\n");
    EXPECT_EQ(items.count("docs/a.txt"), 0u);
    for (const auto& [path, content] : items)
        EXPECT_EQ(path.find(".qtmpdir"), std::string::npos) << path;
}

TEST_F(OpenArchiveUpdateTest, AddingToAZpaqAddsAVersion) {
    Tool({"zpaq", "a", dir + "t.zpaq", "a.txt"});
    OpenArchiveOrFolder(form->state, dir + "t.zpaq");
    ASSERT_EQ(form->state.BackendKey, "UNZPAQ");
    AddSelectionToArchive(*form);
    ASSERT_TRUE(form->state.jobLists.UpdatingOpenArchive);
    AddPathsToAddList(*form, {dir + "src/docs/b.txt"});
    StartArchiveTask(*form);
    // A numbered sibling would mean that the job made a new archive instead of extending the open
    // one.
    EXPECT_FALSE(fs::exists(dir + "t - 1.zpaq"));
    // With -all zpaq lists every stored version, not just the latest state; the first add is 0001,
    // so 0002 has to come from the update.
    const std::string listing = Tool({"zpaq", "l", dir + "t.zpaq", "-all"}, dir);
    EXPECT_NE(listing.find("0002"), std::string::npos) << listing;
    EXPECT_NE(listing.find("docs/b.txt"), std::string::npos) << listing;
}

TEST_F(OpenArchiveUpdateTest, RarWithoutRarIsRefusedAndForcedTypesTakeTheirBase) {
    // Neither a.rar nor disc.iso is created: the backend key and the path field are set by hand,
    // and the decision is made from them and the settings.
    form->state.BackendKey = "UN7Z";
    form->browser->EditOpenIn->setText(QString::fromStdString(dir + "a.rar"));
    CatchMessage();
    PrepareUpdateOpenArchive(*form, true);
    EXPECT_NE(message.find("Cannot add/update or delete object(s)"), std::string::npos) << message;
    EXPECT_FALSE(form->state.jobLists.UpdatingOpenArchive);

    form->state.settings.NonCanonicalEdit = 1;
    form->state.settings.NonCanonicalBaseFormat = 2;
    form->browser->EditOpenIn->setText(QString::fromStdString(dir + "disc.iso"));
    PrepareUpdateOpenArchive(*form, true);
    const OptionControls& c = form->state.options.controls;
    EXPECT_EQ(c.ItemText("cbType"), "TAR");
    EXPECT_EQ(c.ItemText("ComboBox7zFun"), "add (if archive exists)");
    EXPECT_TRUE(form->state.jobLists.UpdatingOpenArchive);
}

TEST_F(OpenArchiveUpdateTest, BrowserSelectionToTheArchivePage) {
    form->browserView->BrowsePath(dir + "src/");
    AddPathsToAddList(*form, {dir + "src/a.txt"});
    Mark({"docs", "a.txt"});
    AddSelectionToArchive(*form);
    const JobList& list = form->state.jobLists.add;
    // a.txt is listed beforehand and also marked, so keeping both would give 3 rows; 2 means it
    // counts once.
    ASSERT_EQ(list.DataRowCount(), 2u);
    EXPECT_EQ(form->state.pages.CurrentPage, "archive");

    // Removing marked rows 2 and 3 of four leaves 1 and 4.
    JobList& rows = form->state.jobLists.add;
    rows.Clear();
    for (const char* name : {"1", "2", "3", "4"}) {
        Write(std::string("r/") + name, name);
    }
    AddPathsToAddList(*form, {dir + "r/1", dir + "r/2", dir + "r/3", dir + "r/4"});
    // Indexes are zero-based, so 1 and 2 are r/2 and r/3. Being neighbours matters: once index 1
    // is removed r/3 moves into its place, and a forward loop going on to 2 would miss it.
    for (size_t i = 0; i < 4; ++i)
        rows.SetMark(i, i == 1 || i == 2);
    RemoveMarkedAddItems(*form);
    ASSERT_EQ(rows.DataRowCount(), 2u);
    EXPECT_EQ(rows.Row(0).path, dir + "r/1");
    EXPECT_EQ(rows.Row(1).path, dir + "r/4");

    // "Split" names a first volume.
    SetArchiveFormatUI(form->state, "Split");
    SetArchiveOutputFolder(form->state, dir);
    const std::string name = form->state.options.controls.Text("EditAddName");
    EXPECT_EQ(name.substr(name.size() - 4), ".001") << name;
}

TEST_F(OpenArchiveUpdateTest, ConvertInsideAnArchiveAddsNothing) {
    Tool({"7zz", "a", "-bd", dir + "t.7z", "a.txt"});
    OpenArchiveOrFolder(form->state, dir + "t.7z");
    Mark({"a.txt"});
    ConvertSelection(*form);
    // The marked row is an entry of t.7z, not a file on disk, so nothing is listed. The browser
    // leaves the archive, yet the convert switch is still turned on.
    EXPECT_TRUE(form->state.jobLists.add.Empty());
    EXPECT_EQ(form->state.BackendKey, "FILEBROWSER");
    EXPECT_TRUE(form->state.options.controls.Checked("CheckBoxConvert"));
}

// A type edited only because editing was forced is updated under its own name.
TEST_F(OpenArchiveUpdateTest, AForcedTypeIsUpdatedInPlace) {
    // -ttar makes the content a tar despite the .iso name, matching the base format that setting 2
    // selects.
    Tool({"7zz", "a", "-bd", "-ttar", dir + "disc.iso", "a.txt"});
    form->state.settings.NonCanonicalEdit = 1;
    form->state.settings.NonCanonicalBaseFormat = 2;
    OpenArchiveOrFolder(form->state, dir + "disc.iso");
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    AddSelectionToArchive(*form);
    ASSERT_TRUE(form->state.jobLists.UpdatingOpenArchive);
    AddPathsToAddList(*form, {dir + "src/docs/b.txt"});
    StartArchiveTask(*form);
    EXPECT_EQ(form->state.exitCode, 0);
    // disc.tar or disc would show that the job wrote under a name derived from the base format.
    EXPECT_FALSE(fs::exists(dir + "disc.tar"));
    EXPECT_FALSE(fs::exists(dir + "disc"));
    const std::string names = Tool({"tar", "-tf", dir + "disc.iso"}, dir);
    // b.txt is stored without docs/, since it was added by its file path to the archive's root,
    // and it follows the existing entry.
    EXPECT_EQ(names, "a.txt\nb.txt\n");
}

// A press on the convert drop-down makes the preset menu under it convert the marked archives;
// a press on the add drop-down makes the same preset add them as they are.
TEST_F(OpenArchiveUpdateTest, PresetsUnderTheConvertButtonConvertAndUnderTheAddButtonAdd) {
    Tool({"7zz", "a", "-bd", dir + "z.zip", "a.txt"});
    QAction* preset = form->designed.Get<QAction>(PresetEntries().at(1).item);
    ASSERT_NE(preset, nullptr);
    // Each run starts afresh with an empty list, the "open" page and only z.zip marked. The preset
    // is triggered directly, so the button press alone has to decide between convert and add. A
    // failed ASSERT in here leaves only the lambda, and the test goes on after the call.
    auto pressAndChoose = [&](const char* button) {
        form->state.jobLists.add.Clear();
        SetMainPage(*form, "open");
        form->browserView->BrowsePath(dir);
        Mark({"z.zip"});
        QWidget* widget = form->designed.Get<QWidget>(button);
        ASSERT_NE(widget, nullptr);
        testing_support::SendMouse(widget, QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton,
                                   Qt::LeftButton);
        preset->trigger();
    };
    OptionControls& c = form->state.options.controls;
    pressAndChoose("ButtonConvertActions");
    EXPECT_EQ(form->state.pages.CurrentPage, "archive");
    ASSERT_EQ(form->state.jobLists.add.DataRowCount(), 1u);
    EXPECT_EQ(form->state.jobLists.add.Row(0).path, dir + "z.zip");
    EXPECT_TRUE(c.Checked("CheckBoxConvert"));
    EXPECT_TRUE(c.Checked("CheckBoxSeparate"));
    QAction* title = form->designed.Get<QAction>("pmttitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "Convert");

    // Runs second on purpose: the convert switch is still on from the first press, so this also
    // proves that the add button turns it off.
    pressAndChoose("ButtonAddActions");
    ASSERT_EQ(form->state.jobLists.add.DataRowCount(), 1u);
    EXPECT_FALSE(c.Checked("CheckBoxConvert"));
    EXPECT_EQ(title->text().toStdString(), "Add");
}

} // namespace

} // namespace open_archive_update_tests
