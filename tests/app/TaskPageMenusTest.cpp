// The menus of the archive and extract pages on a shown main window: output folders, the
// custom-executable menu, the console job of the open archive and the drop-target extraction,
// with real 7z archives made by 7zz and a fake opener first on PATH.
#include "app/jobpages/TaskPageMenus.h"

#include "AppTestSupport.h"
#include "app/extract/DefaultOutputFolders.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/JobListPages.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/settings/OptionWidgets.h"
#include "app/window/MainPages.h"
#include "browser/BookmarkRules.h"
#include "options/JobListOps.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "util/ScriptedRun.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace task_page_menus_tests {

namespace {

namespace fs = std::filesystem;
using app_test::ScratchUser;
using testing_support::ScopedVariable;

// The tests show a main window inside the test process, trigger its menu actions by name, and
// compare the result with the option model, the widgets and the files on disk. Trigger and Visible
// look actions up among the designed items, Field reads the model and ExtractOutput the extract
// page's edit box. Make7z and SameTrees use the real 7zz and diff, so archives and extracted trees
// are not judged by the program's own code. Most tests first choose the page or open an archive,
// because what an item does depends on that state.
void Trigger(TFormKivch& form, const char* name) {
    QAction* item = form.designed.Get<QAction>(name);
    // A failed ASSERT leaves only this helper, so the calling test records the failure and goes on
    // with its next line.
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
}

// An item that does not exist counts as not visible.
bool Visible(TFormKivch& form, const char* name) {
    QAction* item = form.designed.Get<QAction>(name);
    return item && item->isVisible();
}

std::string Field(TFormKivch& form, const char* name) {
    // Reads the value held by the option model, not the widget, so a menu item that changed only
    // the edit box would not pass.
    return form.state.options.controls.Text(name);
}

std::string ExtractOutput(TFormKivch& form) {
    return form.extract->EditOutExtract->text().toStdString();
}

// HOME has to be set, since a std::string cannot be built from a null pointer. The slash is added
// because the program's folder paths are compared with one at the end.
std::string Home() {
    return std::string(std::getenv("HOME")) + "/";
}

// 7zz runs inside the source folder and packs ".", so the archive holds the contents without the
// folder's own name. That is why an extracted tree can be compared directly with the source.
void Make7z(const testing_support::TempFolder& temp, const std::string& archive,
            const std::string& source) {
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / archive, "."}, {}, temp / source)
                  .exitCode,
              0);
}

// diff ends with 0 only when both trees have the same files with the same contents. A missing
// folder gives another code and so counts as different.
bool SameTrees(const std::string& a, const std::string& b) {
    return platform::RunAndCapture({"diff", "-r", a, b}).exitCode == 0;
}

TEST(TaskPageMenus, OutputFolderPlacesDrivesAndLastUsed) {
    ScratchUser user;
    // The folder is made before the program starts, and its menu item is expected to show. No
    // OneDrive folder is made, and that item is expected to stay hidden.
    fs::create_directories(Home() + "Dropbox");
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    fs::create_directories(temp / "in/sub");
    Make7z(temp, "in/sub/a.7z", "src");

    SetMainPage(*form, "extract");
    ButtonOutExtractClick(*form);
    EXPECT_TRUE(Visible(*form, "pojdn1")); // the first mounted file system
    EXPECT_TRUE(Visible(*form, "MenuItemOpen_home1"));
    EXPECT_TRUE(Visible(*form, "MenuItemOpen_dropbox"));
    EXPECT_FALSE(Visible(*form, "MenuItemOpen_onedrive"));
    EXPECT_FALSE(Visible(*form, "MenuItemOpen_pubdoc"));
    Trigger(*form, "MenuItemOpen_home1");
    EXPECT_EQ(ExtractOutput(*form), Home());
    Trigger(*form, "pojdn1");
    EXPECT_EQ(ExtractOutput(*form), form->state.browserView.DriveTable.at(0).mountPoint);

    // An empty last output path gives the desktop folder, on both pages, and is kept.
    Settings& settings = form->state.settings;
    settings.LastOutputPath.clear();
    Trigger(*form, "MenuItemOpen_Last");
    EXPECT_EQ(ExtractOutput(*form), settings.DesktopPath);
    EXPECT_EQ(settings.LastOutputPath, settings.DesktopPath);

    // "Here" needs a row in the list: the output becomes the folder of the listed archive, in/sub/
    // for in/sub/a.7z.
    AddPathToExtractList(*form, temp / "in/sub/a.7z");
    Trigger(*form, "MenuItemOpen_here");
    EXPECT_EQ(ExtractOutput(*form), temp / "in/sub/");

    SetMainPage(*form, "archive");
    AddPathToAddList(*form, temp / "in/sub/a.7z");
    ButtonOutAddClick(*form);
    EXPECT_TRUE(Visible(*form, "MenuItemArchive_dropbox"));
    Trigger(*form, "MenuItemArchive_home1");
    EXPECT_EQ(Field(*form, "EditAddFilepath"), Home());
    EXPECT_FALSE(Field(*form, "EditAddFilename").empty());
    // The full name is the folder, the file name and the extension joined, so choosing a folder
    // has to rebuild EditAddName and not only EditAddFilepath.
    EXPECT_EQ(Field(*form, "EditAddName"), Home() + Field(*form, "EditAddFilename") + ".7z");
    settings.LastOutputPath.clear();
    Trigger(*form, "mpathreset1");
    EXPECT_EQ(Field(*form, "EditAddFilepath"), settings.DesktopPath);
    Trigger(*form, "pajdn1");
    EXPECT_EQ(Field(*form, "EditAddFilepath"), form->state.browserView.DriveTable.at(0).mountPoint);
    // On the archive page the folder comes from the listed input, just as "here" took it from the
    // archive on the extract page.
    Trigger(*form, "mpathself1");
    EXPECT_EQ(Field(*form, "EditAddFilepath"), temp / "in/sub/");
    form->close();
}

TEST(TaskPageMenus, BookmarkItemsAddTheBookmarksPath) {
    ScratchUser user;
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    const std::string desktop = form->state.places.DesktopFolder;
    fs::create_directories(desktop);
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Make7z(temp, "a.7z", "src");
    // The archive is copied into the bookmarked folder so that adding the folder to the extract
    // list gives exactly one row.
    fs::copy_file(temp / "a.7z", desktop + "a.7z");
    AddBookmark(*form, desktop);
    // The desktop's item shows a label, not the path: the item adds the path all the same.
    const auto items = browser::BookmarkMenuItems(form->state.StringGridBookmarks);
    // Looks for the desktop among the eight bookmark items by path, as its name is a label. The
    // bound is tested first, so items[8] is never read, and k stays 8 when nothing matches.
    size_t k = 0;
    while (k < 8 && items[k].path != desktop)
        ++k;
    ASSERT_LT(k, 8u);
    EXPECT_NE(items[k].name, desktop);
    SetMainPage(*form, "extract");
    // The actions count from 1 and the items from 0, so the item at index 0 is pmembf1.
    Trigger(*form, ("pmembf" + std::to_string(k + 1)).c_str());
    ASSERT_EQ(form->state.jobLists.extract.DataRowCount(), 1u);
    // Column 8 of a job list row holds the full path, and row 1 is the first data row.
    EXPECT_EQ(form->state.jobLists.extract.Cell(1, 8), desktop + "a.7z");
    form->close();
}

TEST(TaskPageMenus, CustomExecutableMenu) {
    ScratchUser user;
    testing_support::TempFolder temp;
    fs::create_directories(temp / "bin");
    fs::create_directories(temp / "tools");
    const std::string record = temp / "opener.txt";
    // The opener's argument is written to a ".part" file and then renamed, so the waiting test
    // never reads a half-written record.
    testing_support::WriteFakeProgram(temp / "bin/xdg-open", "echo \"$1\" > '" + record +
                                                                 ".part'; mv '" + record +
                                                                 ".part' '" + record + "'\n");
    // The slash operator binds tighter than the plus, so this is the bin folder's path followed by
    // the system folders. The fake opener is therefore found first.
    ScopedVariable path("PATH", temp / "bin" + ":/usr/bin:/bin");
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    // The first stored command has to be applied to the menu before pcustom1 can stand for it.
    form->state.settings.RecentCustomExecutables[0] = "/opt/x/rar";
    ApplyRecentCustomCommands(*form);

    SetMainPage(*form, "archive");
    Trigger(*form, "pcustom1");
    EXPECT_EQ(Field(*form, "EditNameCustom"), "/opt/x/rar");
    // The extension follows from the program's file name: /opt/x/rar gives "rar". The CAB preset
    // differs, with gcab as the program and "cab" as the extension.
    EXPECT_EQ(Field(*form, "EditExtensionCustom"), "rar");
    Trigger(*form, "pcustmakecab");
    EXPECT_EQ(Field(*form, "EditNameCustom"), "gcab");
    EXPECT_EQ(Field(*form, "EditExtensionCustom"), "cab");
    // Before a button opened the menu, "Explore path" names nothing.
    Trigger(*form, "pcustompathexplore");

    SetMainPage(*form, "extract");
    form->state.options.controls.SetText("EditNameCustomExt", temp / "tools/unpacker");
    // Opening the menu for a field records which field its items refer to. The later "Explore
    // path" uses that record, even though the archive page is showing by then.
    OpenCustomMenuFor(*form, "EditNameCustomExt");
    Trigger(*form, "pcustmakecab"); // the CAB preset is the archive page's
    EXPECT_EQ(Field(*form, "EditNameCustomExt"), temp / "tools/unpacker");
    SetMainPage(*form, "archive");
    Trigger(*form, "pcustompathexplore");
    // The folder of the program is opened, not the program: tools/unpacker gives tools/. The
    // recorded line ends with the newline written by echo.
    EXPECT_EQ(testing_support::WaitForFileText(record), temp / "tools/" + "\n");
    form->close();
}

TEST(TaskPageMenus, ConsoleJobOfTheOpenArchiveHoldsNoPassword) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/b.txt", "beta");
    Make7z(temp, "x.7z", "src");
    auto form = app_test::ShownProgram({"tessaro", "-ext2open", temp / "x.7z"});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    // A password is entered beforehand so that its absence from the command means something; with
    // no password set the check could not fail.
    form->windows.FormPW->SetEntries("s3cret-word");
    Trigger(*form, "po_selectall");
    // The old text shows whether the job replaces the console's content or is appended to it.
    form->extract->mConsoleCreateExt->setPlainText("old text");
    Trigger(*form, "pmOpenPJselected");
    const std::string command = form->extract->mConsoleCreateExt->toPlainText().toStdString();
    EXPECT_NE(command.find("x.7z"), std::string::npos) << command;
    EXPECT_NE(command.find("a.txt"), std::string::npos) << command;
    EXPECT_EQ(command.find("old text"), std::string::npos);
    EXPECT_EQ(command.find("s3cret-word"), std::string::npos) << command;
    auto* job = form->findChild<QLabel*>("lConsoleCreate_jobcodeExt");
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(job->text().isEmpty());

    // Browsing to a folder changes the backend from UN7Z to FILEBROWSER. With no archive open
    // there is nothing to extract, so the item must clear both the command and its label and not
    // leave the previous job standing.
    form->browserView->BrowsePath(temp / "src/");
    ASSERT_EQ(form->state.BackendKey, "FILEBROWSER");
    Trigger(*form, "pmOpenPJall");
    EXPECT_TRUE(form->extract->mConsoleCreateExt->toPlainText().isEmpty());
    EXPECT_TRUE(job->text().isEmpty());
    form->close();
}

// The console job runs wherever it is started, so 7z's reading of "*" in "-o" as the archive's
// name cannot be avoided: an output folder holding "*" is refused with a message naming it.
TEST(TaskPageMenus, ConsoleJobIntoAFolderNamedWithAStarIsRefused) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Make7z(temp, "x.7z", "src");
    auto form = app_test::ShownProgram({"tessaro", "-ext2open", temp / "x.7z"});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "o*t/"));
    form->extract->mConsoleCreateExt->setPlainText("old text");
    std::string message;
    // The handler has to be in place before the item is triggered, because a modal dialog holds up
    // the trigger call until it is closed. It gathers the text of every label, then presses the
    // button that lets the call return.
    testing_support::WhenModalOpens([&message](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>())
            message += label->text().toStdString() + "\n";
        testing_support::ClickButton(modal, "bok");
    });
    Trigger(*form, "pmOpenPJall");
    EXPECT_NE(message.find(temp / "o*t"), std::string::npos) << message;
    // The refusal leaves the console as it was, unlike the case with no archive open, which
    // empties it.
    EXPECT_EQ(form->extract->mConsoleCreateExt->toPlainText().toStdString(), "old text");

    // "?" is a wildcard too, but has no special meaning in "-o", so this folder is accepted and
    // reaches the command unchanged.
    form->extract->EditOutExtract->setText(QString::fromStdString(temp / "o?t/"));
    Trigger(*form, "pmOpenPJall");
    const std::string command = form->extract->mConsoleCreateExt->toPlainText().toStdString();
    EXPECT_NE(command.find("-o" + temp / "o?t"), std::string::npos) << command;
    form->close();
}

TEST(TaskPageMenus, DropTargetExtractionIntoANewFolderKeepsTheBox) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/sub/b.txt", "beta");
    Make7z(temp, "x.7z", "src");
    fs::create_directories(temp / "drop");
    auto form = app_test::ShownProgram({"tessaro", "-ext2open", temp / "x.7z"});
    ASSERT_TRUE(form);
    OptionControls& c = form->state.options.controls;
    // The box for extracting into a new folder starts off, so the folder drop/x, named after x.7z,
    // can only come from the menu item itself.
    c.SetChecked("CheckBoxFolder", false);
    form->state.taskMenus.DragOutTargetFolder = temp / "drop/";
    Trigger(*form, "pma2s_extallnew1");
    EXPECT_TRUE(SameTrees(temp / "src", temp / "drop/x"));
    EXPECT_FALSE(c.Checked("CheckBoxFolder"));
    // The request for a new folder holds for one extraction. Were it left set, the next ordinary
    // drop would get a new folder too.
    EXPECT_EQ(form->state.taskMenus.DragExtractToNewFolder, 0);
    EXPECT_EQ(ExtractOutput(*form), temp / "drop/");

    // A folder listed: nothing is built, the box is put back all the same.
    form->browserView->BrowsePath(temp / "src/");
    form->state.taskMenus.DragOutTargetFolder = temp / "drop2/";
    Trigger(*form, "pma2s_extallnew1");
    EXPECT_FALSE(fs::exists(temp / "drop2"));
    EXPECT_FALSE(c.Checked("CheckBoxFolder"));
    // The same run with the box on at the start shows that the earlier value is put back, not that
    // the box is simply cleared.
    c.SetChecked("CheckBoxFolder", true);
    Trigger(*form, "pma2s_extallnew1");
    EXPECT_TRUE(c.Checked("CheckBoxFolder"));
    form->close();
}

// The item, its label and the option model agree on the default archive folder; once dropped, the
// archive goes beside its inputs again, and a refresh of the page keeps the dropped caption.
TEST(TaskPageMenus, DefaultArchiveFolderIsSetAndDropped) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("in/a.txt", "alpha");
    fs::create_directories(temp / "out");
    // The lambdas below hold the pointer by reference, so they keep working when the window is
    // replaced by a second one.
    std::unique_ptr<TFormKivch> form;
    const auto open = [&] {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        SetMainPage(*form, "archive");
        AddPathToAddList(*form, temp / "in/a.txt");
    };
    // The action is looked up anew on each call, because one kept from the first window would
    // dangle after the reset.
    const auto item = [&] { return form->designed.Get<QAction>("mdefaultarchive"); };
    // Compares the four places that show the setting: the action's tick and text, the model's
    // value and text, and the page's label. All have to change together, whichever way the default
    // is switched.
    const auto agree = [&](bool set) {
        const auto* label = form->findChild<QLabel*>("lsetdefaultout_arc");
        ASSERT_TRUE(item() && label);
        const OptionControls& c = form->state.options.controls;
        EXPECT_EQ(item()->isChecked(), set);
        EXPECT_EQ(c.Checked("mdefaultarchive"), set);
        EXPECT_EQ(c.Text("mdefaultarchive"), item()->text().toStdString());
        EXPECT_EQ(label->text(), item()->text());
    };
    open();

    // From here the file dialog is answered from the queue, so each answer must be queued before
    // the trigger that asks for it.
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(""); // cancelled: nothing is set
    item()->trigger();
    EXPECT_EQ(form->state.settings.DefaultArchiveOutput, "");
    agree(false);

    // The answer has no trailing slash, and the stored folder is expected to have one, as the
    // archive's name is joined directly to it.
    scripted_run::QueueFileAnswer(temp / "out");
    item()->trigger();
    EXPECT_EQ(form->state.settings.DefaultArchiveOutput, temp / "out/");
    agree(true);
    EXPECT_TRUE(item()->text().endsWith(QString::fromStdString(temp / "out/")));
    EXPECT_EQ(Field(*form, "EditAddFilepath"), temp / "out/");
    EXPECT_EQ(Field(*form, "EditAddName"), temp / "out/" + Field(*form, "EditAddFilename") + ".7z");

    // The next start shows the stored default ticked and names the archive into it.
    form->close();
    // The old window is destroyed before the next one is made. Assigning alone would build the new
    // window first and have both alive at once.
    form.reset();
    open();
    EXPECT_EQ(form->state.settings.DefaultArchiveOutput, temp / "out/");
    agree(true);
    EXPECT_EQ(Field(*form, "EditAddFilepath"), temp / "out/");

    // The same item works as a switch: with a default set, it drops it without asking for a
    // folder, so no answer is queued here.
    item()->trigger();
    EXPECT_EQ(form->state.settings.DefaultArchiveOutput, "");
    agree(false);
    EXPECT_TRUE(item()->text().endsWith("Set default output path")) << item()->text().toStdString();
    EXPECT_EQ(Field(*form, "EditAddFilepath"), temp / "in/");
    EXPECT_EQ(Field(*form, "EditAddName"), temp / "in/" + Field(*form, "EditAddFilename") + ".7z");
    // The edit box is compared with the model as well, so that the name shown is the name that
    // will be used.
    EXPECT_EQ(form->archive->EditAddName->text().toStdString(), Field(*form, "EditAddName"));
    RefreshOptionWidgets(*form);
    agree(false);
    form->close();
}

// The file tools get the marked rows of a job list on their command line while it stays short,
// and through a list file once it would pass the command-line limit. A fake kiv beside the
// program records its words and the list it was handed.
TEST(TaskPageMenus, FileToolsTakeManyMarkedRowsThroughAListFile) {
    ScratchUser user;
    testing_support::TempFolder temp;
    fs::create_directories(temp / "prog");
    // This is only the common start of the record names, kiv.txt and kiv.list in temp; the fake
    // program itself lies in prog.
    const std::string record = temp / "kiv";
    // The script empties the list record first, so a run without FROMLIST leaves an empty one and
    // not the previous run's. It then copies the file named by the word after FROMLIST, and writes
    // all its words one to a line. The rename to ".txt" comes last, so once that file exists the
    // list copy is complete too.
    testing_support::WriteFakeProgram(
        temp / "prog/kiv", "prev=; : > '" + record +
                               ".list'\n"
                               "for a in \"$@\"; do [ \"$prev\" = FROMLIST ] && cat \"$a\" > '" +
                               record +
                               ".list'; prev=$a; done\n"
                               "for a in \"$@\"; do echo \"$a\"; done > '" +
                               record +
                               ".part'\n"
                               "mv '" +
                               record + ".part' '" + record + ".txt'\n");
    auto form = app_test::ShownProgram();
    ASSERT_TRUE(form);
    // The tools are started from the program folder, so pointing it at prog/ puts the fake kiv in
    // place of the real one.
    form->state.folders.ProgramFolder = temp / "prog/";
    SetMainPage(*form, "archive");
    JobList& list = form->state.jobLists.add;
    // Each name has 120 letters after its number, so 400 rows come to 48,000 characters before the
    // folders are counted. The leading number keeps the names distinct, and expectedList collects
    // the paths in the order in which they are added.
    const std::string longName(120, 'n');
    std::string expectedList;
    for (int k = 0; k < 400; ++k) {
        const std::string path = temp / ("in/" + std::to_string(k) + longName);
        temp.Write("in/" + std::to_string(k) + longName, "x");
        AddFileToJobList(list, path);
        expectedList += path + "\n";
    }
    ASSERT_EQ(list.DataRowCount(), 400u);
    const auto runAndRead = [&](const char* item) {
        // The record of the previous tool is removed before the trigger. Otherwise the wait would
        // find it and return the wrong words.
        fs::remove(record + ".txt");
        Trigger(*form, item);
        return testing_support::WaitForFileText(record + ".txt");
    };
    const auto listText = [&] { return testing_support::WaitForFileText(record + ".list"); };

    // Two marked rows: on the command line.
    list.currentRow = 1;
    // Marks count from 0 like Row, so the mark at 5 belongs to Row(5), whose path is looked for
    // among the words below.
    list.SetMark(0, true);
    list.SetMark(5, true);
    std::string words = runAndRead("layoutmotw");
    EXPECT_EQ(words.rfind("MOTW\n", 0), 0u) << words;
    EXPECT_NE(words.find(list.Row(5).path + "\n"), std::string::npos) << words;
    EXPECT_EQ(words.find("FROMLIST"), std::string::npos);

    // All rows marked: about 60 kB of paths go through the list file, for each tool.
    for (size_t k = 0; k < list.DataRowCount(); ++k)
        list.SetMark(k, true);
    for (const char* item : {"layoutmotwfull", "MenuItemToolCrc32"}) {
        words = runAndRead(item);
        EXPECT_NE(words.find("FROMLIST\n"), std::string::npos) << item << ": " << words;
        // The long name is part of every path, so its absence shows that no path was left on the
        // command line next to the list file.
        EXPECT_EQ(words.find(longName), std::string::npos) << item;
        // The whole list is compared, so a missing path, a repeated one or a changed order fails.
        EXPECT_EQ(listText(), expectedList) << item;
    }
    // words still holds the record of the last tool in the loop, MenuItemToolCrc32, whose first
    // word is CHECK.
    EXPECT_EQ(words.rfind("CHECK\n", 0), 0u) << words;
    form->close();
}

} // namespace

} // namespace task_page_menus_tests
