/*
 * Drives the main window from one page to another and checks what the user sees and what the
 * window remembers. The tests use SetMainPage, ShowArchiveSubPage, ShowExtractSubPage and the
 * pages' own buttons, then read panels, the caption, menu items and main->state. Page state
 * carries over between calls, so the order of the steps inside a test is part of what it checks.
 * Checks on the settings file delete it first, so that finding it again proves a new write.
 */
#include "app/window/MainPages.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace main_pages_tests {

using namespace app_test;

namespace {

// gtest builds a new fixture for each test, so no page, caption or setting leaks from one test
// into the next.
class MainPagesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use main
    // without checking it again.
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
    }

    // The names of the four pages that are not hidden.
    std::vector<std::string> ShownPages() const {
        // isHidden() reads the widget's own hidden state, so the answer does not depend on whether
        // its parents are on screen. Names come out in the order of the list below, which matters
        // when the result is compared with a vector.
        std::vector<std::string> shown;
        for (QWidget* page : {main->browser->PanelOpen, main->archive->PanelArchive,
                              main->extract->PanelExtract, main->options->PanelOptions})
            if (!page->isHidden()) shown.push_back(page->objectName().toStdString());
        return shown;
    }

    // Declared before main because members are destroyed in reverse order: the window goes first,
    // while the scratch user still exists.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

} // namespace

// Words are matched exactly. "options" and "Archive" select no panel, so all four end up hidden
// while CurrentPage stays at the "open" set just before.
TEST_F(MainPagesTest, EachWordShowsExactlyItsPanel) {
    const struct {
        const char* word;
        std::vector<std::string> shown;
        const char* currentPage;
    } cases[] = {{"archive", {"PanelArchive"}, "archive"},
                 {"extract", {"PanelExtract"}, "extract"},
                 {"open", {"PanelOpen"}, "open"},
                 {"defaults", {"PanelOptions"}, "open"}, // the settings keep the page to return to
                 {"options", {}, "open"},
                 {"Archive", {}, "open"}};
    for (const auto& c : cases) {
        // Going back to "open" gives each case the same starting page; without it the expected
        // "open" for "defaults" would depend on the case before.
        SetMainPage(*main, "open");
        SetMainPage(*main, c.word);
        EXPECT_EQ(ShownPages(), c.shown) << c.word;
        EXPECT_EQ(main->state.pages.CurrentPage, c.currentPage) << c.word;
    }
}

// Covers both ways out of the settings: the OK button and another page word. Moving between the
// archive and extract pages must not write the file.
TEST_F(MainPagesTest, LeavingTheSettingsPagesWritesConf) {
    // The first show has already written the file, so it has to go before its absence can mean
    // anything.
    std::filesystem::remove(user.ConfFile());
    SetMainPage(*main, "archive");
    SetMainPage(*main, "extract");
    SetMainPage(*main, "defaults");
    EXPECT_FALSE(std::filesystem::exists(user.ConfFile())) << "only leaving the settings saves";
    // CurrentPage is still "extract" while the settings are shown, and that is where the button
    // leads back to.
    main->options->ButtonOptOK->click();
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile()));
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"PanelExtract"})
        << "back where they were opened";

    // "options" shows no panel, yet the settings page is left and the file is written.
    std::filesystem::remove(user.ConfFile());
    SetMainPage(*main, "defaults");
    SetMainPage(*main, "options");
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile())) << "any word leaves the settings";
}

// Opening the extract page puts the old caption aside and shows "Extract". The browser page takes
// the saved caption back and empties it, so a second "open" falls back to the product name.
TEST_F(MainPagesTest, CaptionOfTheExtractPageIsRestoredByTheBrowser) {
    main->setWindowTitle("archive.7z - Tessaro");
    SetMainPage(*main, "extract");
    EXPECT_EQ(main->windowTitle(), "Extract");
    SetMainPage(*main, "open");
    EXPECT_EQ(main->windowTitle(), "archive.7z - Tessaro");
    SetMainPage(*main, "open");
    EXPECT_EQ(main->windowTitle(), "Tessaro") << "the saved caption is used once";

    // Same start, but with the archive page in between. It drops the saved caption, so the browser
    // has nothing to restore.
    main->setWindowTitle("archive.7z - Tessaro");
    SetMainPage(*main, "extract");
    SetMainPage(*main, "archive");
    SetMainPage(*main, "open");
    EXPECT_EQ(main->windowTitle(), "Tessaro") << "the archive page forgets the saved caption";
}

// The settings page has a caption store of its own, CaptionBeforeSettings, apart from the one used
// between the extract and browser pages. CurrentPage is not overwritten, so Cancel finds the way
// back.
TEST_F(MainPagesTest, SettingsFromTheExtractPageKeepTheCaptionAndReturnThere) {
    SetMainPage(*main, "extract");
    SetMainPage(*main, "defaults");
    EXPECT_EQ(main->windowTitle(), "Tessaro");
    EXPECT_EQ(main->state.pages.CaptionBeforeSettings, "Extract");
    EXPECT_EQ(main->state.pages.CurrentPage, "extract");
    main->options->ButtonOptCancel->click();
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"PanelExtract"});

    // Emptied by hand so that the last check sees only what the second visit to the settings
    // stores.
    main->state.pages.CaptionBeforeSettings.clear();
    SetMainPage(*main, "open");
    SetMainPage(*main, "defaults");
    EXPECT_EQ(main->state.pages.CaptionBeforeSettings, "") << "the product caption is not kept";
}

// Format 18 is the "Last used" entry that follows the eighteen real formats, so the choice passes
// on to LastArchiveFormat. In the list 12 to 14 are UPX, WIM and XZ, which makes 15 ZIP.
TEST_F(MainPagesTest, ArchivePageOpensWithTheLastUsedFormatAndItsFirstSubPage) {
    main->state.settings.DefaultArchiveFormat = 18;
    main->state.settings.LastArchiveFormat = 15;
    main->state.language.Text(818) = "Archive";
    SetMainPage(*main, "archive");
    EXPECT_EQ(main->archive->cbType->currentText(), "ZIP");
    EXPECT_EQ(main->state.options.FormatWord, "zip");
    EXPECT_EQ(main->state.BackendKey, "7Z");
    // The title is the language text with six spaces on either side; text 818 is used while
    // conversion is off.
    EXPECT_EQ(main->archive->LabelTitleAdd1->text(), "      Archive      ");
    EXPECT_FALSE(main->archive->OptionsAdd->isHidden());
    EXPECT_FALSE(main->state.pages.ScriptPageShown);
    EXPECT_TRUE(main->archive->CheckBoxConvertPW->isHidden());
    EXPECT_TRUE(main->menus->Item("mgotype")->isVisible());
    EXPECT_FALSE(main->menus->Item("mtogglenew")->isVisible());
    EXPECT_FALSE(main->menus->Item("marcopt")->isEnabled());

    // WIM keeps conversion (a single-stream format such as Brotli would switch it off).
    main->state.archiveJob.ChosenFormatIndex = 13;
    // A format chosen in this run, 13, now wins over the "Last used" setting, which still points
    // to ZIP. With conversion ticked the title takes text 651 instead of 818 and the password box
    // for conversion appears.
    main->archive->CheckBoxConvert->setChecked(true);
    main->state.language.Text(651) = "Convert";
    SetMainPage(*main, "archive");
    EXPECT_EQ(main->archive->cbType->currentText(), "WIM") << "the format chosen in this run";
    EXPECT_EQ(main->archive->LabelTitleAdd1->text(), "      Convert      ");
    EXPECT_FALSE(main->archive->CheckBoxConvertPW->isHidden());

    // The extract page swaps the two menu items that the archive page had set the other way round.
    SetMainPage(*main, "extract");
    EXPECT_FALSE(main->menus->Item("mgotype")->isVisible());
    EXPECT_TRUE(main->menus->Item("mtogglenew")->isVisible());
}

// Follows the sub-page number through the shown widget, the ScriptPageShown flag and the start
// button. The steps run on from each other, so they also check that a later sub-page undoes what a
// script page switched off.
TEST_F(MainPagesTest, SubPagesShowOneAtATimeAndTheScriptPagesDisableTheStart) {
    SetMainPage(*main, "archive");
    ArchivePage& page = *main->archive;
    const auto shown = [&] {
        std::vector<std::string> names;
        for (QWidget* sub : page.SubPages())
            if (!sub->isHidden()) names.push_back(sub->objectName().toStdString());
        return names;
    };
    // Sub-page 3 disables the start button but leaves cbtarpipe usable; sub-page 4 disables
    // cbtarpipe as well.
    ShowArchiveSubPage(*main, 3);
    EXPECT_EQ(shown(), std::vector<std::string>{"ConsoleAdd"});
    EXPECT_TRUE(main->state.pages.ScriptPageShown);
    EXPECT_FALSE(page.ButtonArchiveOK->isEnabled());
    EXPECT_TRUE(page.cbtarpipe->isEnabled());
    ShowArchiveSubPage(*main, 4);
    EXPECT_EQ(shown(), std::vector<std::string>{"ScheduleAdd"});
    EXPECT_FALSE(page.cbtarpipe->isEnabled());
    ShowArchiveSubPage(*main, 2);
    EXPECT_EQ(shown(), std::vector<std::string>{"OptionsAddAdv"});
    EXPECT_FALSE(main->state.pages.ScriptPageShown);
    EXPECT_TRUE(page.ButtonArchiveOK->isEnabled());
    // 0 matches no sub-page, so the previous one is hidden and nothing takes its place.
    ShowArchiveSubPage(*main, 0);
    EXPECT_TRUE(shown().empty());

    // The extract page follows the same pattern: 3 is its script page, and the unmatched number 5
    // hides every sub-page and clears the flag again.
    SetMainPage(*main, "extract");
    ShowExtractSubPage(*main, 3);
    EXPECT_TRUE(main->state.pages.ScriptPageShown);
    EXPECT_FALSE(main->extract->ButtonExtOk->isEnabled());
    EXPECT_FALSE(main->extract->ConsoleExtract->isHidden());
    ShowExtractSubPage(*main, 5);
    EXPECT_FALSE(main->state.pages.ScriptPageShown);
    for (QWidget* sub : main->extract->SubPages())
        EXPECT_TRUE(sub->isHidden());
}

// While AddListParked is set, the rows wait in the buffer list. Opening sub-page 3 must leave them
// there; opening sub-page 1 moves them to the add list and clears the flag.
TEST_F(MainPagesTest, ParkedArchiveListComesBackOnlyOffTheConsolePage) {
    SetMainPage(*main, "archive");
    JobListRow parked;
    parked.path = "/data/parked.txt";
    main->state.jobLists.buffer.Append(parked);
    main->state.pages.AddListParked = true;
    ShowArchiveSubPage(*main, 3);
    EXPECT_TRUE(main->state.jobLists.add.Empty());
    EXPECT_TRUE(main->state.pages.AddListParked);
    ShowArchiveSubPage(*main, 1);
    // Fatal on purpose, since the next line reads row 1, the first data row, and column 8, which
    // holds the path.
    ASSERT_EQ(main->state.jobLists.add.DataRowCount(), 1u);
    EXPECT_EQ(main->state.jobLists.add.Cell(1, 8), "/data/parked.txt");
    EXPECT_FALSE(main->state.pages.AddListParked);
}

// The default folder wins when its menu item is ticked. Otherwise a typed folder is kept, while an
// empty field or a device path gives way to the desktop folder.
TEST_F(MainPagesTest, ExtractPageOutputFolderFallsBackToTheDesktop) {
    const std::string desktop = user.root().path() + "home/Desktop/";
    std::filesystem::create_directories(desktop);
    main->state.settings.DesktopPath = desktop;
    main->state.settings.DefaultExtractOutput = "/srv/extracted/";
    QAction* useDefault = main->menus->Item("mdefaultextract");

    const struct {
        const char* field;
        bool useDefault;
        std::string expected;
    } cases[] = {{"", false, desktop},
                 {"\\\\.\\PhysicalDrive0", false, desktop},
                 {"/data/out/", false, "/data/out/"},
                 {"/data/out/", true, "/srv/extracted/"}};
    for (const auto& c : cases) {
        // The folder is worked out on entering the extract page, so the field and the tick are set
        // on the browser page first.
        SetMainPage(*main, "open");
        main->extract->EditOutExtract->setText(c.field);
        useDefault->setChecked(c.useDefault);
        SetMainPage(*main, "extract");
        EXPECT_EQ(main->extract->EditOutExtract->text().toStdString(), c.expected) << c.field;
    }
}

// The values are put into the state before the page opens, because opening the page is what
// carries them into its controls.
TEST_F(MainPagesTest, SettingsPagesPlaceTheSplitterAndShowTheLanguage) {
    main->state.settings.OptionsSplitterPosition = 200;
    main->state.settings.LanguageName = "de-uml.txt";
    // The list offers the installed languages: this one is installed here.
    const std::string share = std::string(std::getenv("HOME")) + "/share/";
    std::filesystem::create_directories(share + "lang");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the page lists the languages.
    std::ofstream(share + "lang/de-uml.txt") << "x";
    main->state.folders.ShareFolder = share;
    main->state.settings.KeepRecentHistory = 0;
    main->state.settings.WorkingDirectoryMode = 5;
    main->state.language.Text(1173) = "Search";
    SetMainPage(*main, "defaults");
    // Lets pending layout events run before the splitter's sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(main->options->SplitterOptions->sizes().front(), 200);
    EXPECT_EQ(main->options->ComboBoxLanguage->currentText(), "de-uml.txt");
    EXPECT_EQ(main->options->EditOptSearch->currentText(), "Search...");
    EXPECT_FALSE(main->options->LabelResetHistory->isEnabled());
    EXPECT_FALSE(main->options->CheckBoxrelative->isEnabled());
}

// The same Cancel button has two outcomes, chosen by InteractiveSession: back to the browser when
// it is set, closing the window when it is not.
TEST_F(MainPagesTest, CancellingATaskPageReturnsToTheBrowserOrClosesACommandLineJob) {
    SetMainPage(*main, "archive");
    main->archive->ButtonArchiveCancel->click();
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"PanelOpen"});
    EXPECT_TRUE(main->isVisible());

    SetMainPage(*main, "archive");
    main->state.flags.InteractiveSession = false;
    // Removed just before the click, so the file found afterwards can only come from closing.
    std::filesystem::remove(user.ConfFile());
    main->archive->ButtonArchiveCancel->click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile())) << "the state is saved on the way out";
}

// Leaves a task page twice, once with an archive in the address field and once with a folder. The
// archive goes to the UN7Z backend and the folder to FILEBROWSER.
TEST_F(MainPagesTest, ReturningFromATaskPageRelistsAnOpenArchiveAtItsFolder) {
    const std::string home = std::string(std::getenv("HOME")) + "/";
    std::filesystem::create_directories(home + "data/folder");
    { std::ofstream(home + "data/notes.txt") << "notes\n"; }
    // Needs the 7zz program to make a real archive. The extension is in capitals, so the listing
    // further down also shows that such a name is taken as an archive.
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-tzip", "backup.ZIP", "notes.txt"}, {}, home + "data")
            .exitCode,
        0);
    main->browser->EditOpenIn->setText(QString::fromStdString(home + "data/backup.ZIP"));
    SetMainPage(*main, "extract");
    // One row in the extract list, so that finding it empty later proves it was cleared.
    JobListRow listed;
    listed.path = "/data/listed.7z";
    main->state.jobLists.extract.Append(listed);
    main->state.browserView.SearchMode = 0;
    ClearExtractPageAndReopen(*main);
    EXPECT_TRUE(main->state.jobLists.extract.Empty());
    EXPECT_EQ(main->state.BackendKey, "UN7Z");
    EXPECT_EQ(main->state.listing.StringGridList.Cell(1, listing::column::kName), "notes.txt");
    // Listed again through the search box's filter.
    EXPECT_EQ(main->browser->EditUn7zaFilterInteractive->text(), "*");
    EXPECT_EQ(main->browserView->IncludeFilter(), "*");

    // The address is given without a final slash and comes back with one.
    main->browser->EditOpenIn->setText(QString::fromStdString(home + "data/folder"));
    main->state.browserView.SearchMode = 0;
    ClearAddPageAndReopen(*main);
    EXPECT_EQ(main->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(main->browser->EditOpenIn->text().toStdString(), home + "data/folder/");
    EXPECT_EQ(main->state.browserView.SearchMode, 0) << "a folder opens afresh";
}

} // namespace main_pages_tests
