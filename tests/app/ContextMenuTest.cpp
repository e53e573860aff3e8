// The browser's context menu, its extract-to menus and hidden extraction keys, and the preset and
// edit-sync commands, on the started program with real archives and real folders.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/archive/EditedFilesQuestion.h"
#include "app/archive/PresetMenuCommands.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ContextMenuRules.h"
#include "app/input/BrowserContextMenu.h"
#include "app/places/BookmarksWindow.h"
#include "support/TreeSnapshot.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace context_menu_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// A gtest ASSERT in a void helper returns only from the helper, so after a tool fails the test is
// marked failed but still runs on. The tool's own output goes into the message.
void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << arguments[0] << ": " << made.output;
}

// Sets the selection cell of each listed row, not just the named ones, so a call replaces earlier
// marks and an empty set clears them all. The loop starts at row 1, leaving row 0 alone, and names
// that match no row are ignored.
void MarkByName(TFormKivch& form, const std::set<std::string>& names) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection, names.count(grid.Cell(row, col::kName)) ? "1" : "0");
    form.browserView->RefreshClipboardMarks();
}

// Looks among the designed objects first and then among the form's children by object name. An
// unknown name records a failure and gives null, so callers that chain straight onto the result
// need a name that exists.
QAction* Item(TFormKivch& form, const char* name) {
    QAction* item = form.designed.Get<QAction>(name);
    if (!item) item = form.findChild<QAction*>(name);
    EXPECT_NE(item, nullptr) << name;
    return item;
}

// A missing item counts as not shown, but Item has already recorded a failure by then, so a
// misspelt name cannot slip through an EXPECT_FALSE.
bool Shown(TFormKivch& form, const char* name) {
    QAction* item = Item(form, name);
    return item && item->isVisible();
}

// Every message box answered OK or Yes until the guard ends; their texts kept.
class AnswerEveryDialog {
public:
    // Keeps a reference to the form and writes to it again on destruction, so the guard has to be
    // declared after the form and end before it.
    explicit AnswerEveryDialog(TFormKivch& form) : form_(form) {
        form.state.launcher.ReportingLevelOverride = 4;
        timer_.setInterval(10);
        // A modal box runs its own event loop inside the call that opened it. The timer still
        // fires in that loop, which lets the box be answered while the test is blocked in
        // trigger() or close().
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                messages.push_back(label->text().toStdString());
            // The text above is stored before the click, since the click may close the box. "bok"
            // is tried before "byes", and at most one button is pressed per tick; a following box
            // waits for a later tick.
            for (const char* name : {"bok", "byes"})
                if (auto* button = modal->findChild<QPushButton*>(name)) {
                    button->click();
                    return;
                }
        });
        timer_.start();
    }
    // Puts back the fixed value -1, not whatever was set before the guard, so two overlapping
    // guards on one form would not nest.
    ~AnswerEveryDialog() { form_.state.launcher.ReportingLevelOverride = -1; }
    std::vector<std::string> messages;

private:
    TFormKivch& form_;
    QTimer timer_;
};

// The number of the bookmark item of family whose caption is folder; 0 when none.
int BookmarkItemFor(TFormKivch& form, const char* family, const std::string& folder) {
    // Numbers without an item are skipped, and the lowest match wins. The whole caption must be
    // equal, including a trailing slash: "/x/target" does not find "/x/target/".
    for (int k = 1; k <= 23; ++k)
        if (QAction* item = form.findChild<QAction*>(QString(family) + QString::number(k)))
            if (item->text().toStdString() == folder) return k;
    return 0;
}

// The extraction options that leave the archive's content as it is in the destination.
void PlainExtraction(TFormKivch& form) {
    form.state.settings.ExtractToNewFolder = 0;
    form.state.settings.RemoveLoneTopFolder = 0;
}

// The stream is a temporary that closes at the end of the statement, so the content is written out
// before the function returns. Any earlier content is dropped.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// As opening an item of archive for editing leaves it: the copy in the preview folder, kept
// across listings of the archive.
void LeaveEditedFile(TFormKivch& form, const std::string& preview, const std::string& archive) {
    // Creating the folder does nothing when it already exists, so a test can call this repeatedly
    // to restore the same starting state.
    fs::create_directories(preview);
    WriteFile(preview + "/a.txt", "edited alpha");
    // Edited after the archive was made: the update takes files newer than its entries.
    fs::last_write_time(preview + "/a.txt",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    // The file on disk and these three fields belong together: the folder, the flag that it holds
    // edits, and the archive the edits go back to.
    form.state.listingState.previewFolder = preview;
    form.state.archiveBrowser.browse.editedPreviews = true;
    form.state.archiveBrowser.browse.editedPreviewsArchive = archive;
}

} // namespace

TEST(ContextMenuRules, EditedFilesAndNoPathsSwitch) {
    // Only the last extension counts, in any letter case. A folder named x.arc, a bare name "arc"
    // and an inner ".arc" before ".zip" do not make a path refused.
    const std::pair<const char*, bool> archives[] = {
        {"/d/a.wrc", true},       {"/d/A.ARC", true}, {"/d/a.Wrc", true},     {"/d/a.7z", false},
        {"/d/x.arc/a.7z", false}, {"/d/arc", false},  {"/d/a.arc.zip", false}};
    for (const auto& [path, refused] : archives)
        EXPECT_EQ(RefusesEditedFiles(path), refused) << path;
    // "no paths" while the action is "List" (2) extracts without paths (1), not back to 0.
    EXPECT_EQ(ToggledNoPathsAction(0), 1);
    // Only 1 goes back to 0; 0, 2 and 3 all lead to 1.
    EXPECT_EQ(ToggledNoPathsAction(1), 0);
    EXPECT_EQ(ToggledNoPathsAction(2), 1);
    EXPECT_EQ(ToggledNoPathsAction(3), 1);
}

TEST(BrowserContextMenu, ExtractionItemsFollowTheMarkedItemsAndLastUsedTakesTheDesktop) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    fs::create_directories(temp / "dir/box");
    fs::create_directories(temp / "dir/crate");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    // Emptied so that opening the menu has to fill it in; the checks after the first popup expect
    // the desktop path both in the setting and in the caption.
    settings.LastOutputPath.clear();
    const char* extraction[] = {"SeparatorDE", "mextto", "MenuItemExtAllHere",
                                "MenuItemExtAllHereSmart", "MenuItemExtAllHereNew"};

    // Two folders and no archive: there is nothing to extract, but two items are enough to offer
    // separate archives.
    MarkByName(*form, {"box", "crate"});
    PopupOpenPopup(*form);
    for (const char* name : extraction)
        EXPECT_FALSE(Shown(*form, name)) << name;
    EXPECT_TRUE(Shown(*form, "po_addsep"));
    EXPECT_EQ(settings.LastOutputPath, settings.DesktopPath);
    EXPECT_EQ(Item(*form, "mextto_Last")->text().toStdString(),
              "Last used " + PathBeforeDelimiter(settings.DesktopPath));

    // The opposite case: one marked archive brings the whole extraction group back, and a single
    // item leaves nothing to separate.
    MarkByName(*form, {"one.7z"});
    PopupOpenPopup(*form);
    for (const char* name : extraction)
        EXPECT_TRUE(Shown(*form, name)) << name;
    EXPECT_FALSE(Shown(*form, "po_addsep")) << "one item";

    // A single-file format and a marked folder: no separate archives.
    MarkByName(*form, {"one.7z", "box"});
    OptionControls& c = form->state.options.controls;
    const std::vector<std::string>& types = c.Get("cbType").items;
    // The type is found by its caption, so the test does not depend on its position in the list.
    // The ASSERT keeps the end iterator from being turned into an index.
    const auto brotli = std::find(types.begin(), types.end(), "Brotli");
    ASSERT_NE(brotli, types.end());
    c.SetIndex("cbType", int(brotli - types.begin()));
    PopupOpenPopup(*form);
    EXPECT_FALSE(Shown(*form, "po_addsep"));

    // Inside an archive the extraction items are always offered.
    OpenArchiveOrFolder(form->state, temp / "dir/one.7z");
    // Confirms that the archive itself was opened; otherwise the checks below would be looking at
    // a folder listing.
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    // With no marks at all, the items can only be visible because an archive is open.
    MarkByName(*form, {});
    PopupOpenPopup(*form);
    for (const char* name : extraction)
        EXPECT_TRUE(Shown(*form, name)) << name;
    form->close();
}

TEST(BrowserContextMenu, ItemsSitInTheirSubmenus) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    QMenu* popup = form->designed.Get<QMenu>("PopupOpen");
    // Each pair is an item and the item that owns its submenu; a null owner stands for the top
    // level of the popup.
    const std::pair<const char*, const char*> placed[] = {{"mextto", nullptr},
                                                          {"mexttobook", "mextto"},
                                                          {"mextto_desktop", "mexttofs"},
                                                          {"mexttos0", "mexttohistory"},
                                                          {"po_commentzip", "mmore"},
                                                          {"mForceClear", "mmore"},
                                                          {"po_savecopy", "po_fm"},
                                                          {"po_split", "po_filetools"},
                                                          {"ctrl5", "mhiddennav"},
                                                          {"po_browsercsize", "po_sortby"}};
    for (const auto& [item, owner] : placed) {
        QMenu* expected = owner ? Item(*form, owner)->menu() : popup;
        ASSERT_NE(expected, nullptr) << item;
        EXPECT_TRUE(expected->actions().contains(Item(*form, item))) << item;
    }
    EXPECT_EQ(popup->actions().front(), Item(*form, "po_addsep"));
    // The submenu that holds "ctrl5" stays out of sight; its actions are there to carry keys, not
    // to be picked from the menu.
    EXPECT_FALSE(Shown(*form, "mhiddennav"));
    EXPECT_EQ(Item(*form, "shiftctrlaltE")->shortcut(), QKeySequence("Shift+Ctrl+Alt+E"));
    form->close();
}

TEST(ExtractToMenus, BookmarksKeysAndDrivesExtractToTheirFolders) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/deep/b.txt", "beta");
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    Tool({"7zz", "a", "-bd", temp / "books/other.7z", "."}, temp / "src");
    fs::create_directories(temp / "target");
    fs::create_directories(temp / "drive");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    PlainExtraction(*form);
    // Every destination below is compared with this snapshot, so a missing file, an extra file or
    // an added top folder fails the test.
    const auto source = testing_support::TreeSnapshot(temp / "src");

    // A bookmark naming an archive: its folder is the destination.
    AnswerEveryDialog answers(*form);
    AddBookmark(*form, temp / "books/other.7z");
    UpdateBookmarkMenus(*form);
    // The bookmark was added with the path of other.7z, yet it is looked up under "books/": the
    // menu caption has to be the containing folder.
    const int book = BookmarkItemFor(*form, "mexttob", temp / "books/");
    ASSERT_GT(book, 0);
    MarkByName(*form, {"one.7z"});
    Item(*form, ("mexttob" + std::to_string(book)).c_str())->trigger();
    auto books = testing_support::TreeSnapshot(temp / "books");
    // The bookmarked archive already lies in the destination, so it is taken out before the
    // comparison with the source tree.
    books.erase("other.7z");
    EXPECT_EQ(books, source);

    // Ctrl+N follows the N-th folder bookmark and extracts everything of the open archive.
    AddBookmark(*form, temp / "target/");
    UpdateBookmarkMenus(*form);
    const int target = BookmarkItemFor(*form, "pnb", temp / "target/");
    ASSERT_GT(target, 0);
    // The number becomes part of the item's name, so a result of 2 triggers "ctrl2"; the bound
    // keeps it to a single digit.
    ASSERT_LE(target, 9);
    OpenArchiveOrFolder(form->state, temp / "dir/one.7z");
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    PlainExtraction(*form);
    // Nothing is marked inside the archive, so a full tree in the target shows that the key takes
    // everything and not a selection.
    MarkByName(*form, {});
    Item(*form, ("ctrl" + std::to_string(target)).c_str())->trigger();
    EXPECT_EQ(testing_support::TreeSnapshot(temp / "target"), source);

    // A drive item extracts the selection into the drive's mount point, whatever its caption.
    form->browserView->BrowsePath(temp / "dir/");
    PlainExtraction(*form);
    // The table is replaced by this one entry, which makes "mextto1" point to it on any machine.
    // The caption holds brackets and slashes, so a destination cut out of the caption would not be
    // the drive folder.
    browser::DriveEntry drive;
    drive.mountPoint = temp / "drive/";
    drive.caption = "(/media/usb/) label: with / marks";
    form->state.browserView.DriveTable = {drive};
    MarkByName(*form, {"one.7z"});
    Item(*form, "mextto1")->trigger();
    EXPECT_EQ(testing_support::TreeSnapshot(temp / "drive"), source);
    form->close();
}

TEST(ExtractToMenus, QuickExtractOptions) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    // Starting from 2, the first trigger must give 1 and the second 0, the same steps that
    // ToggledNoPathsAction is checked for.
    settings.SevenZipAltAction = 2; // list
    Item(*form, "pmqenopath")->trigger();
    EXPECT_EQ(settings.SevenZipAltAction, 1);
    Item(*form, "pmqenopath")->trigger();
    EXPECT_EQ(settings.SevenZipAltAction, 0);
    Item(*form, "pmqen3")->trigger();
    EXPECT_EQ(settings.SevenZipOverwritePolicy, 2);
    EXPECT_TRUE(Item(*form, "pmqen3")->isChecked());
    // The starting value is read, not assumed, so the check holds whichever way the option is set
    // by default.
    const uint8_t open = settings.OpenOutputWhenDone;
    Item(*form, "pmopenout")->trigger();
    EXPECT_NE(settings.OpenOutputWhenDone, open);
    form->close();
}

TEST(EditSync, SyncAndClearKeepsTheEditsWhenTheUpdateFails) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir/one.7z"});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    AnswerEveryDialog answers(*form);
    const std::string preview = form->state.folders.WorkFolder + "edited";
    auto edit = [&] { LeaveEditedFile(*form, preview, temp / "dir/one.7z"); };

    // An update that fails (the archive is no archive any more) leaves the edited file.
    edit();
    // The archive is spoiled on disk only. The program is not asked to open it again, so it still
    // takes it for the 7z it listed, and the failure comes from the update itself.
    WriteFile(temp / "dir/one.7z", "not an archive");
    Item(*form, "mForceSynceditsClear")->trigger();
    EXPECT_TRUE(fs::exists(preview + "/a.txt"));
    EXPECT_EQ(form->state.listingState.previewFolder, preview);

    // A good update writes the file back and clears the edits.
    fs::remove(temp / "dir/one.7z");
    // The spoiled file is removed first because "7zz a" updates an existing archive and would fail
    // on one it cannot read.
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    OpenArchiveOrFolder(form->state, temp / "dir/one.7z");
    // Comes after the opening, so that the edit state is set for the archive now listed and is not
    // touched by the opening.
    edit();
    EXPECT_TRUE(SyncAndClearEditedFiles(*form));
    EXPECT_FALSE(fs::exists(preview));
    // Extracts with the real tool into a separate folder, so the result is read from the archive
    // and not from anything the program kept.
    Tool({"7zz", "x", "-bd", "-o" + temp / "check", temp / "dir/one.7z"}, temp.path());
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "check/a.txt"), "edited alpha");

    // An ARC archive takes no edited files back: text 312, and the files stay.
    edit();
    // Cleared so that the last message checked below can only come from this trigger and not from
    // the failed update.
    answers.messages.clear();
    // Only the address text changes; no old.WrC is ever created. The refusal therefore rests on
    // the name alone, here in mixed letter case.
    form->browser->EditOpenIn->setText(QString::fromStdString(temp / "dir/old.WrC"));
    Item(*form, "mForceSynceditsClear")->trigger();
    EXPECT_TRUE(fs::exists(preview + "/a.txt"));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_EQ(answers.messages.back(), "Operation not supported for current archive type");
    form->close();
}

// The question about edited files raised while the message window already waits for an answer
// cannot be shown: that is no answer, and the edits stay.
TEST(EditSync, AQuestionThatCannotBeShownKeepsTheEdits) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir/one.7z"});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    const std::string preview = form->state.folders.WorkFolder + "edited";
    TFormDlg& dialog = *form->windows.FormDlg;
    for (const EditedFilesMoment moment : {EditedFilesMoment::Watch, EditedFilesMoment::Leaving}) {
        LeaveEditedFile(*form, preview, temp / "dir/one.7z");
        // Without edits that the program recognises, there would be no question to raise and the
        // checks below would prove nothing.
        ASSERT_TRUE(PreviewFilesEdited(*form));
        bool nested = false;
        // A zero delay runs the function at the next turn of an event loop, which is the one
        // ShowMessageDialog starts below. The question is thus raised while the "busy" box is
        // open.
        QTimer::singleShot(0, form.get(), [&] {
            nested = dialog.isVisible();
            AskAboutEditedFiles(*form, moment);
            // Ends the outer box. Without it, ShowMessageDialog would not return and the test
            // would hang.
            dialog.done(mrNo);
        });
        // A box with No alone: only the timer above ends it.
        dialog.ShowMessageDialog("busy", dialog.texts.InfoTitle, false, false, false, true, false,
                                 false);
        // Shows that the box really was open when the question was raised; otherwise the kept
        // edits would say nothing about this case.
        EXPECT_TRUE(nested);
        EXPECT_TRUE(fs::exists(preview + "/a.txt")) << int(moment);
        EXPECT_EQ(form->state.listingState.previewFolder, preview) << int(moment);
    }
    // Closing asks about the edits kept; answered here, after the boxes above (it also presses
    // hidden buttons).
    AnswerEveryDialog answers(*form);
    form->close();
}

TEST(PresetCommands, AddConvertSwitchAndImmediateExecution) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/a.txt", "alpha");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    AnswerEveryDialog answers(*form);
    OptionControls& c = form->state.options.controls;
    // Both starting states are remembered, because the command is a switch: one trigger must
    // change the first, and a second must bring both back.
    const bool convert = c.Checked("CheckBoxConvert");
    const bool pw = !c.Hidden("CheckBoxConvertPW");
    Item(*form, "pmtypeswap")->trigger();
    EXPECT_NE(c.Checked("CheckBoxConvert"), convert);
    Item(*form, "pmtypeswap")->trigger();
    EXPECT_EQ(c.Checked("CheckBoxConvert"), convert);
    EXPECT_EQ(!c.Hidden("CheckBoxConvertPW"), pw);

    // Off: the preset only sets the options.
    form->state.settings.RunPresetImmediately = 0;
    MarkByName(*form, {"a.txt"});
    Item(*form, "mprofile7zfast")->trigger();
    EXPECT_FALSE(fs::exists(temp / "dir/a.7z"));
    // On: the job runs at once.
    form->browserView->BrowsePath(temp / "dir/");
    // The setting was put to 0 above, so this one trigger turns it on, and the item's check mark
    // has to follow.
    Item(*form, "mprofileimmediate")->trigger();
    EXPECT_EQ(form->state.settings.RunPresetImmediately, 1);
    EXPECT_TRUE(Item(*form, "mprofileimmediate")->isChecked());
    MarkByName(*form, {"a.txt"});
    Item(*form, "mprofile7zfast")->trigger();
    // Counts by extension and not by name. Exactly one is expected, so an archive left by the
    // first preset under a different name would also be noticed.
    size_t archives = 0;
    for (const auto& entry : fs::directory_iterator(temp / "dir"))
        if (entry.path().extension() == ".7z") ++archives;
    EXPECT_EQ(archives, 1u);
    form->close();
}

TEST(ContextMenuFromOutside, ExtractHereKeyAndTheMenuOfAFolderListing) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/deep/b.txt", "beta");
    Tool({"7zz", "a", "-bd", temp / "dir/a.7z", "."}, temp / "src");
    // Runs the program as a separate process driven by step words, so the results are judged by
    // its exit code and by what it leaves on disk.
    auto outcome = RunProgramWith("click shiftctrlaltE; close", {"-ext2open", temp / "dir/a.7z"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // diff ends with 0 only when both trees agree. The archive lies in the folder it was extracted
    // to, so it is excluded from the comparison.
    const platform::ProcessOutcome diff =
        platform::RunAndCapture({"diff", "-r", "--exclude=a.7z", temp / "src", temp / "dir"});
    EXPECT_EQ(diff.exitCode, 0) << diff.output;

    // Several marked entries of one archive are one task: the task window ends after it, so the
    // window closes.
    outcome = RunProgramWith("click po_selectall; click MenuItemExtAllHereNew; close",
                             {"-ext2open", temp / "dir/a.7z"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // No exclusion is needed here: the new folder "a", named after a.7z, holds only what was
    // extracted.
    const platform::ProcessOutcome newFolder =
        platform::RunAndCapture({"diff", "-r", temp / "src", temp / "dir/a"});
    EXPECT_EQ(newFolder.exitCode, 0) << newFolder.output;

    fs::create_directories(temp / "folders/one");
    fs::create_directories(temp / "folders/two");
    // Kept outside "folders", so that the dump does not become an entry in the listing under test.
    const std::string dump = temp / "dump.txt";
    outcome = RunProgramWith("click po_selectall; click PopupOpen; dump " + dump + "; close",
                             {"-ext2open", temp / "folders"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string text = ReadText(dump);
    for (const char* name : {"mextto", "SeparatorDE", "MenuItemExtAllHere"}) {
        const std::vector<std::string> line = DumpLine(text, name);
        // Checked before indexing, so a line that is missing or too short ends the test with the
        // item's name.
        ASSERT_GE(line.size(), 11u) << name;
        EXPECT_EQ(line[1], "0") << name;
    }
    // at() throws when the field is absent, which fails the test, where plain indexing would read
    // past the end.
    EXPECT_EQ(DumpLine(text, "po_addsep").at(1), "1");
}

} // namespace context_menu_tests
