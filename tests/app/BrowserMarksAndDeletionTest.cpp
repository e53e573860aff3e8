// Marking and deleting from the browser of the started program: in this process through its menu
// items, and from outside through its command line and test steps.
#include "AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/filetools/DeletionCommands.h"
#include "app/browser/SelectionCommands.h"
#include "browser/BrowserListModel.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "util/UnitSelect.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace browser_marks_and_deletion_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// A folder of files and a sub-folder, with a link to a sentinel folder outside it.
struct Scratch {
    // Declared first because members are initialised in this order, and the two paths below are
    // built from temp.path().
    testing_support::TempFolder temp;
    std::string dir = temp.path() + "dir/";
    std::string sentinel = temp.path() + "sentinel/";
    Scratch() {
        // The sizes matter: 3000 bytes against none lets a choice by size tell a.txt from b.bin.
        temp.Write("dir/a.txt", std::string(3000, 'a'));
        temp.Write("dir/b.bin", "");
        temp.Write("dir/sub/c.txt", "c");
        temp.Write("sentinel/keep.txt", "keep");
        // The link sits inside the folder that the tests empty, so a deletion that followed it
        // would take keep.txt along. The tests look for that file afterwards.
        fs::create_directory_symlink(sentinel, dir + "tosentinel");
    }
};

// A missing action ends only this helper, because ASSERT returns from the function it stands in.
// The calling test is marked as failed but runs on.
void Trigger(TFormKivch& form, const char* action) {
    QAction* item = form.designed.Get<QAction>(action);
    ASSERT_NE(item, nullptr) << action;
    item->trigger();
}

// Call this before the action that asks, since the handler has to be waiting when the question
// opens. Only the pointer to the button name is captured, so pass a string literal or something
// else that outlives the question.
void AnswerNextQuestion(const char* button) {
    testing_support::WhenModalOpens(
        [button](QWidget* modal) { testing_support::ClickButton(modal, button); });
}

// Gives one character per entry in grid order, so "0100" means that only the second entry is
// marked. Counting starts at row 1 because row 0 is not an entry: four entries make a RowCount of
// 5.
std::string Marks(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    std::string marks;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        marks += grid.Cell(row, col::kSelection) == "1" ? '1' : '0';
    return marks;
}

// The steps travel in the environment, which the child process inherits from this one. They are
// removed after the run so that a program started later doesn't replay them; the offscreen
// platform setting stays.
platform::ProcessOutcome RunProgram(const std::string& steps, std::vector<std::string> arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    arguments.insert(arguments.begin(), BuildProgramFolder() + "tessaro");
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

// A file that can't be opened gives an empty list and no error, so callers have to check that they
// found the lines they expect.
std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(BrowserMarks, SelectAllInvertAndTheSelectDialog) {
    ScratchUser user;
    Scratch scratch;
    auto form = ShownProgram({"tessaro", "-ext2open", scratch.dir});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->browserView->Grid().RowCount(), 5u); // sub, tosentinel, a.txt, b.bin
    Trigger(*form, "po_selectall");
    EXPECT_EQ(Marks(*form), "1111");
    // The grid's marks and the table's own selection are two separate records, and selecting all
    // has to reach both.
    EXPECT_EQ(form->browser->ListViewBrowser->selectionModel()->selectedRows().size(), 4);
    Trigger(*form, "mInvertSelection");
    EXPECT_EQ(Marks(*form), "0000");

    // The dialog: "File size | 0 B" selects the empty file, and never a folder.
    TFormSelect& select = *form->windows.FormSelect;
    // Pins the entry right after the one picked below. If the list shifts, this names the cause,
    // while index 19 would silently pick another rule.
    EXPECT_EQ(select.ComboBoxSelect1->itemText(20).toStdString(), "File size | < 100 KB");
    testing_support::WhenModalOpens([](QWidget* modal) {
        // The cast is unchecked: it holds only because the action triggered below opens the select
        // dialog and no other modal.
        auto* dialog = static_cast<TFormSelect*>(modal);
        dialog->ComboBoxSelect1->setCurrentIndex(19);
        dialog->ComboBoxSelect2->setCurrentIndex(0);
        testing_support::ClickButton(modal, "ButtonPanelSelectOK");
    });
    Trigger(*form, "mselectadv");
    const listing::ListingGrid& grid = form->browserView->Grid();
    // Comparing the two conditions checks both directions at once: b.bin has to be marked, and
    // every other row has to be unmarked.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.Cell(row, col::kSelection) == "1", grid.Cell(row, col::kName) == "b.bin")
            << grid.Cell(row, col::kName);
    // Cancel keeps every mark.
    testing_support::WhenModalOpens([](QWidget* modal) { testing_support::PressEscape(modal); });
    Trigger(*form, "po_selectadv");
    const std::string marks = Marks(*form);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '1'), 1);
    int count = 0;
    std::string names;
    EXPECT_EQ(GetSelectionSummary(*form, count, names), 0);
    EXPECT_EQ(names, "b.bin");
    form->close();
}

TEST(BrowserDeletion, SecureDeleteWipesAtTheLevelOfTheSettingAndKeepsLinkTargets) {
    ScratchUser user;
    Scratch scratch;
    auto form = ShownProgram({"tessaro", "-ext2open", scratch.dir});
    ASSERT_TRUE(form);
    // Level 3 is what the word SLOW in the expected command stands for; set it before the deletion
    // starts.
    form->state.settings.EraseLevel = 3;
    form->state.processOptions.logFlag = 1;
    Trigger(*form, "po_selectall");
    DeletionContext context = MakeDeletionContext(*form);
    // Built before anything is deleted, because the grid is listed again afterwards and the paths
    // are gone by then. Each path is quoted and followed by a space, so the expected text ends in
    // a space too.
    std::string expected = EngineCommand(context) + " WIPE SLOW ";
    const listing::ListingGrid& grid = form->browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        expected += "\"" + grid.Cell(row, col::kPath) + "\" ";

    // No and Esc delete nothing.
    for (const char* answer : {"bno", "bcancel"}) {
        // The marks made once before the loop serve both refusals and the final yes, so a refusal
        // must leave them in place.
        AnswerNextQuestion(answer);
        Trigger(*form, "po_securedelete");
        EXPECT_TRUE(fs::exists(scratch.dir + "a.txt")) << answer;
    }
    AnswerNextQuestion("byes");
    Trigger(*form, "po_securedelete");
    // This has to be an ASSERT, as calling back() on an empty log would be undefined.
    ASSERT_FALSE(form->state.processOptions.commandLog.empty());
    EXPECT_EQ(form->state.processOptions.commandLog.back(), expected);
    // Empty means that the sub-folder with its file and the link itself are gone too, not just the
    // plain files.
    EXPECT_TRUE(fs::is_empty(scratch.dir));
    EXPECT_TRUE(fs::exists(scratch.sentinel + "keep.txt"));
    EXPECT_EQ(form->browserView->Model().rowCount(), 0) << "the folder is listed again";
    form->close();
}

TEST(BrowserDeletion, QuickDeleteAndRecycle) {
    ScratchUser user;
    Scratch scratch;
    auto form = ShownProgram({"tessaro", "-ext2open", scratch.dir});
    ASSERT_TRUE(form);
    Trigger(*form, "po_selectall");
    AnswerNextQuestion("byes");
    Trigger(*form, "po_delete");
    EXPECT_TRUE(fs::is_empty(scratch.dir));
    EXPECT_TRUE(fs::exists(scratch.sentinel + "keep.txt"));

    scratch.temp.Write("dir/r.txt", "r");
    // The new file was written behind the browser's back, so the folder is listed again before
    // everything in it is selected.
    form->browserView->BrowsePath(scratch.dir);
    Trigger(*form, "po_selectall");
    AnswerNextQuestion("bno");
    RecycleSelection(*form);
    EXPECT_TRUE(fs::exists(scratch.dir + "r.txt"));
    // The folder timer may have relisted the folder while the question was open.
    Trigger(*form, "po_selectall");
    AnswerNextQuestion("byes");
    RecycleSelection(*form);
    EXPECT_FALSE(fs::exists(scratch.dir + "r.txt"));
    // Having left the folder would also be true of a plain deletion. Finding the file in the trash
    // below the scratch user's home shows that it was moved.
    EXPECT_TRUE(fs::exists(user.root().path() + "home/.local/share/Trash/files/r.txt"));
    form->close();
}

// "*" and "?" are a name's own characters on this disk: such files and folders are deleted.
TEST(BrowserDeletion, NamesHoldingWildcards) {
    ScratchUser user;
    testing_support::TempFolder temp;
    // The last name also creates a folder called "d*?", so a folder with wildcards in its name is
    // covered along with its content.
    for (const char* name : {"dir/a*b.txt", "dir/w?x.txt", "dir/d*?/f.txt"})
        temp.Write(name, name);
    const std::string dir = temp.path() + "dir/";
    auto form = ShownProgram({"tessaro", "-ext2open", dir});
    ASSERT_TRUE(form);
    Trigger(*form, "po_selectall");
    AnswerNextQuestion("byes");
    Trigger(*form, "po_delete");
    EXPECT_TRUE(fs::is_empty(dir));
    form->close();
}

TEST(BrowserDeletion, FromOutsideWithTheTestSteps) {
    ScratchUser user;
    Scratch scratch;
    // Kept outside the listed folder, where it would add a fifth row and be deleted with the rest.
    const std::string dump = user.root().path() + "dump.txt";
    auto kept =
        RunProgram("click po_selectall; click po_securedelete; click bno; dump " + dump + "; close",
                   {"-ext2open", scratch.dir});
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_TRUE(fs::exists(scratch.dir + "a.txt"));
    int rows = 0, selected = 0;
    bool selectWindowListed = false;
    for (const std::string& line : FileLines(dump)) {
        if (line.rfind("ListViewBrowser[", 0) == 0) {
            ++rows;
            // Nine is the length of the tab plus "selected". The size check comes first because
            // subtracting 9 from a shorter unsigned length would wrap around.
            if (line.size() >= 9 && line.compare(line.size() - 9, 9, "\tselected") == 0) ++selected;
        }
        if (line.rfind("FormSelect/ComboBoxSelect1\t", 0) == 0) selectWindowListed = true;
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(selected, 4);
    EXPECT_TRUE(selectWindowListed);

    // A new process starts without marks, so everything is selected again. The files are still
    // there because the first run answered no.
    auto wiped = RunProgram("click po_selectall; click po_securedelete; click byes; close",
                            {"-ext2open", scratch.dir});
    ASSERT_EQ(wiped.exitCode, 0) << wiped.output;
    EXPECT_TRUE(fs::is_empty(scratch.dir));
    EXPECT_TRUE(fs::exists(scratch.sentinel + "keep.txt"));
}

namespace {

// The listing's exit code isn't looked at: a failed listing yields an empty set, which matches
// none of the expected results.
std::set<std::string> ArchiveEntries(const std::string& archive) {
    const platform::ProcessOutcome listed = platform::RunAndCapture({"7zz", "l", "-slt", archive});
    std::set<std::string> entries;
    std::istringstream in(listed.output);
    bool pastHeader = false;
    for (std::string line; std::getline(in, line);) {
        // Before this separator, 7-Zip prints a "Path = " line for the archive itself, which must
        // not be counted as an entry.
        if (line == "----------") pastHeader = true;
        if (pastHeader && line.rfind("Path = ", 0) == 0) entries.insert(line.substr(7));
    }
    return entries;
}

// Replaces the whole selection: entries not in the set are unmarked, so marks from an earlier call
// don't linger.
void MarkByName(TFormKivch& form, const std::set<std::string>& names) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection, names.count(grid.Cell(row, col::kName)) ? "1" : "0");
    form.browserView->RefreshClipboardMarks();
}

} // namespace

TEST(BrowserDeletion, MarkedEntriesOfAnOpen7zArchive) {
    ScratchUser user;
    testing_support::TempFolder temp;
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"})
        temp.Write(std::string("src/") + name, name);
    const std::string archive = temp.path() + "set.7z";
    // Packing "." from within src keeps that folder out of the entry names, so they compare as
    // plain "one.txt".
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", archive, "."}, {}, temp.path() + "src").exitCode,
              0);
    auto form = ShownProgram({"tessaro", "-ext2open", archive});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");

    MarkByName(*form, {"one.txt", "three.txt"});
    AnswerNextQuestion("bno");
    Trigger(*form, "po_delete");
    EXPECT_EQ(ArchiveEntries(archive).size(), 4u);
    AnswerNextQuestion("byes");
    Trigger(*form, "po_delete");
    EXPECT_EQ(ArchiveEntries(archive), (std::set<std::string>{"two.txt", "four.txt"}));

    // An archive that cannot be written: the update warning, and every entry stays.
    if (platform::RunAndCapture({"chattr", "+i", archive}).exitCode != 0) return;
    // Reached only where chattr could make the archive immutable; otherwise the test has already
    // ended.
    MarkByName(*form, {"two.txt"});
    std::string warning;
    // The second handler is queued from inside the first, after the click, so it waits for the
    // warning and not for the question. Both write to a local variable, which lives until the
    // trigger below has returned.
    testing_support::WhenModalOpens([&warning](QWidget* modal) {
        testing_support::ClickButton(modal, "byes");
        testing_support::WhenModalOpens([&warning](QWidget* next) {
            // Without the label the text stays empty and the check below fails, while the dialog
            // is still closed.
            if (auto* label = next->findChild<QLabel*>("LabelDlg"))
                warning = label->text().toStdString();
            testing_support::ClickButton(next, "bok");
        });
    });
    Trigger(*form, "po_delete");
    // Cleared before the checks, since an immutable file can't be removed with the temporary
    // folder.
    platform::RunAndCapture({"chattr", "-i", archive});
    EXPECT_EQ(warning.rfind("Cannot add/update or delete object(s)", 0), 0u) << warning;
    EXPECT_EQ(ArchiveEntries(archive), (std::set<std::string>{"two.txt", "four.txt"}));
    form->close();
}

} // namespace browser_marks_and_deletion_tests
