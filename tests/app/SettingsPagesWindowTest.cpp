// The settings pages in a started program: the option search, OK and Cancel with conf.txt and
// custedit.txt read back, the applications grids and the theme page's stored values.
#include "AppTestSupport.h"
#include "app/extract/DefaultOutputFolders.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/TitleTabLook.h"
#include "app/settings/ApplicationsPage.h"
#include "app/settings/OptionsNavigation.h"
#include "app/settings/ThemePageControls.h"
#include "app/window/MainPages.h"
#include "appearance/ThemeColors.h"
#include "config/ConfFile.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "tools/CustomApps.h"
#include "util/ScriptedRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace settings_pages_window_tests {

using namespace app_test;

namespace {

struct SavedConf {
    Settings settings;
    ThemeSettings theme;
};

// Parses the file into fresh structures, so a value seen here was really written and does not come
// from the window's state.
SavedConf ReadSavedConf(const ScratchUser& user) {
    SavedConf saved;
    ConfHooks hooks;
    ProcessOptions options;
    ConfReadContext context{hooks, options};
    ReadConfFile(user.ConfFile(), saved.settings, saved.theme, context, false);
    return saved;
}

std::string FileText(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("<missing>");
}

// The pages shown (1..8) of the settings.
std::vector<int> VisiblePages(TFormKivch& form) {
    // Visibility is asked relative to the panel, so the answer does not depend on the panel or the
    // window being shown. The array counts from 0 and the page numbers from 1: PageOpt[1] is
    // reported as 2.
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i)
        if (form.options->PageOpt[i]->isVisibleTo(form.options->PanelOptions))
            shown.push_back(i + 1);
    return shown;
}

// Qt does not send editingFinished for text set by code, so the signal is sent here as Enter or
// leaving the box would do.
void Search(TFormKivch& form, const QString& text) {
    QComboBox* box = form.options->EditOptSearch;
    box->setEditText(text);
    emit box->lineEdit()->editingFinished();
}

// Gives each test a started window with the settings open and a harmless script as the program to
// restart. An assertion that fails in SetUp keeps the test body from running, so the tests use the
// form without checking it again.
class SettingsPagesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = ShownProgram();
        ASSERT_TRUE(form);
        // A restart starts this stand-in, which only notes that it ran.
        restarted = user.root().path() + "restarted";
        form->state.programPath = user.root().path() + "fake-tessaro";
        testing_support::WriteFakeProgram(form->state.programPath, "touch '" + restarted + "'\n");
        // The settings are entered from the "open" page, so opening them is a real change of page
        // with a known page to return to.
        SetMainPage(*form, "open");
        SetMainPage(*form, "defaults");
    }

    // The stand-in program ran within five seconds.
    bool Restarted() {
        for (int i = 0; i < 500 && !platform::Exists(restarted); ++i)
            QThread::msleep(10);
        return platform::Exists(restarted);
    }

    // Members are destroyed in reverse order, so the window goes before the user whose folders it
    // works in.
    ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string restarted;
};

TEST_F(SettingsPagesWindow, SearchListOffersTheNamesSorted) {
    QComboBox* box = form->options->EditOptSearch;
    // The exact count catches an option name that was added or lost; the loop then compares each
    // name with its neighbour, using the order of the locale.
    ASSERT_EQ(box->count(), 76);
    for (int i = 1; i < box->count(); ++i)
        EXPECT_LE(QString::localeAwareCompare(box->itemText(i - 1), box->itemText(i)), 0)
            << box->itemText(i - 1).toStdString() << " / " << box->itemText(i).toStdString();
    // This name is not offered in the list, but the search still finds it when it is typed, as the
    // next test shows.
    EXPECT_EQ(box->findText("Maximum length of arguments"), -1);
    EXPECT_NE(box->findText("TAR"), -1);
    EXPECT_EQ(box->currentText(), "Search...");
}

TEST_F(SettingsPagesWindow, SearchShowsTheGroupsPageAndEmptiesTheBox) {
    Search(*form, "Maximum length of arguments");
    // The typed name belongs to a group on page 2, and that page is the one left visible.
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{2});
    EXPECT_EQ(form->options->EditOptSearch->currentText(), "");

    // An inexact name changes nothing but the box.
    for (const char* typed : {"general", "Search...", "Genera", " General"}) {
        // Tried are a wrong case, the hint text of the box, a shortened name and a leading blank.
        // Page 2 stays on screen each time, so the match has to be exact, but the box is emptied
        // all the same.
        Search(*form, typed);
        EXPECT_EQ(VisiblePages(*form), std::vector<int>{2}) << typed;
        EXPECT_EQ(form->options->EditOptSearch->currentText(), "") << typed;
    }
    Search(*form, "General");
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{1});
    EXPECT_EQ(form->options->PageOpt[0]->verticalScrollBar()->value(), 0);
    Search(*form, "Theme");
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{6});
}

TEST_F(SettingsPagesWindow, ScrollPastTheRangeGoesToTheTop) {
    QScrollArea* page = form->options->PageOpt[2];
    // A low window makes the page taller than its view. The events are processed so that the
    // layout settles and the scroll range is known before it is read.
    form->resize(900, 400);
    form->options->ShowPage(3);
    QApplication::processEvents();
    const int range = page->verticalScrollBar()->maximum();
    ASSERT_GT(range, 10);
    ScrollOptionsTo(page, range / 2);
    EXPECT_EQ(page->verticalScrollBar()->value(), range / 2);
    // One step past the end goes to 0, where a scroll bar left to itself would stop at its
    // maximum.
    ScrollOptionsTo(page, range + 1);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    // Moves to the end first, so that the return to 0 for a negative position is a visible change.
    ScrollOptionsTo(page, range);
    ScrollOptionsTo(page, -5);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
}

TEST_F(SettingsPagesWindow, CancelPutsBackTheSnapshotButKeepsWindowStatus) {
    auto* noConfirm = form->designed.Get<QCheckBox>("CheckBoxNoConf");
    auto* windowStatus = form->designed.Get<QCheckBox>("CheckBoxWindowStatus");
    ASSERT_TRUE(noConfirm && windowStatus);
    const bool before = noConfirm->isChecked();
    const bool statusBefore = windowStatus->isChecked();
    // Both boxes are changed in the same way, so the outcomes can be told apart: Cancel takes back
    // the first and keeps the second, in the window and in conf.txt.
    noConfirm->click();
    windowStatus->click();
    // Another page than the first is shown before leaving, so that finding page 1 after reopening
    // is not just the page that was left.
    form->options->ShowPage(3);
    form->options->ButtonOptCancel->click();
    EXPECT_EQ(noConfirm->isChecked(), before);
    SavedConf saved = ReadSavedConf(user);
    // Cancel writes conf.txt too: the confirmation setting has its old value there, while the
    // window state has the new one.
    EXPECT_EQ(saved.settings.NoDeleteConfirmation, before ? 1 : 0);
    EXPECT_EQ(saved.settings.SaveWindowState, statusBefore ? 0 : 1);
    EXPECT_TRUE(form->options->PanelOptions->isHidden());

    // Reopened: page 1; OK keeps the change.
    SetMainPage(*form, "defaults");
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{1});
    noConfirm->click();
    form->options->ShowPage(4);
    form->options->ButtonOptOK->click();
    EXPECT_EQ(ReadSavedConf(user).settings.NoDeleteConfirmation, before ? 0 : 1);
    SetMainPage(*form, "defaults");
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{1});
}

TEST_F(SettingsPagesWindow, OkReturnsToThePageAndCaptionShownBefore) {
    // Leaves the settings that SetUp opened, so they can be entered again from the "archive" page
    // with a caption of its own.
    form->options->ButtonOptCancel->click();
    SetMainPage(*form, "archive");
    form->setWindowTitle("Somewhere - Tessaro");
    SetMainPage(*form, "defaults");
    EXPECT_EQ(form->windowTitle(), "Tessaro");
    form->options->ButtonOptOK->click();
    EXPECT_EQ(form->windowTitle(), "Somewhere - Tessaro");
    EXPECT_TRUE(form->options->PanelOptions->isHidden());
    EXPECT_EQ(form->state.pages.CurrentPage, "archive");
}

TEST_F(SettingsPagesWindow, SplitterStoresItsUnscaledWidthAndTheImageTogglesIt) {
    form->state.sizes.UiSizeBase = 150;
    // Setting the sizes by code does not count as a drag for Qt, so the handler is called
    // directly. At a size base of 150 the 300 pixels on screen are stored as 300 × 100 / 150 =
    // 200.
    form->options->SplitterOptions->setSizes({300, 600});
    SplitterOptionsMoved(*form);
    EXPECT_EQ(form->state.settings.OptionsSplitterPosition, 200);
    // The first click folds the list away. The second opens it at 180 and not at the 300 that the
    // stored width would give at this scale. Neither click changes the stored 200.
    Imagesp1Click(*form);
    EXPECT_EQ(form->options->SplitterOptions->sizes().front(), 0);
    Imagesp1Click(*form);
    EXPECT_EQ(form->options->SplitterOptions->sizes().front(), 180);
    EXPECT_EQ(form->state.settings.OptionsSplitterPosition, 200);
}

TEST_F(SettingsPagesWindow, DraggedRowKeepsItsApplicationAndRowsAreRenumbered) {
    StringGrid& grid = form->state.customApps.StringGridCustEdit;
    // Row 0 of the grid holds the column titles, so the applications are rows 1 to 16. The
    // numbered contents show later where each row went.
    for (size_t row = 1; row <= 16; ++row) {
        grid.Cell(1, row) = "note " + std::to_string(row);
        grid.Cell(2, row) = "/usr/bin/app" + std::to_string(row);
    }
    QTableView* view = form->options->StringGridCustEdit;
    // Drags the third row of the view to the top. It is grid row 3, so app3 arrives in row 1, app1
    // and app2 move down by one, and app4 stays where it was.
    view->verticalHeader()->moveSection(2, 0);
    // The move is carried out on the grid's data and the header is put back. If the header kept
    // its own order, a view row would no longer match its grid row.
    EXPECT_EQ(view->verticalHeader()->logicalIndex(0), 0) << "the header stays in order";
    EXPECT_EQ(grid.Cell(2, 1), "/usr/bin/app3");
    EXPECT_EQ(grid.Cell(1, 2), "note 1");
    form->options->ButtonOptOK->click();

    // Loaded into a separate state, so these checks read what OK wrote and not the grid in memory.
    CustomAppsState saved;
    ASSERT_EQ(LoadCustomEditors(saved, user.ConfFolder(), {}), CustomEditorsLoad::File);
    EXPECT_EQ(saved.apps.commands[1], "/usr/bin/app3");
    EXPECT_EQ(saved.apps.commands[2], "/usr/bin/app1");
    EXPECT_EQ(saved.apps.commands[4], "/usr/bin/app4");
    // The numbers in column 0 do not travel with the dragged row; they are 1 to 16 in order again.
    for (size_t row = 1; row <= 16; ++row)
        EXPECT_EQ(grid.Cell(0, row), std::to_string(row));
}

TEST_F(SettingsPagesWindow, CancelDiscardsGridEditsAndTheResetWritesAtOnce) {
    const std::string custEdit = user.ConfFolder() + kCustomEditorsFileName;
    form->state.customApps.StringGridCustEdit.Cell(2, 1) = "/opt/mine";
    // OK puts the edit into custedit.txt, which gives the later steps a saved state to compare
    // with and to return to.
    form->options->ButtonOptOK->click();
    const std::string saved = FileText(custEdit);
    ASSERT_NE(saved.find("/opt/mine"), std::string::npos);

    SetMainPage(*form, "defaults");
    // The answer has to be registered before the click, because the confirmation is modal and
    // would otherwise wait for a button.
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "bno"); });
    LabelResetAppClick(*form);
    EXPECT_EQ(FileText(custEdit), saved) << "No leaves custedit.txt as it was";
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(2, 1), "/opt/mine");

    // This edit exists only in the grid. Cancel replaces it with the saved /opt/mine, not with the
    // built-in entry.
    form->state.customApps.StringGridCustEdit.Cell(2, 1) = "/opt/unsaved";
    form->options->ButtonOptCancel->click();
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(2, 1), "/opt/mine");

    SetMainPage(*form, "defaults");
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    LabelResetAppClick(*form);
    EXPECT_EQ(FileText(custEdit).find("/opt/mine"), std::string::npos) << "written at once";
    // The reset has already replaced the file, so a Cancel afterwards has no old entry to bring
    // back.
    form->options->ButtonOptCancel->click();
    EXPECT_NE(form->state.customApps.StringGridCustEdit.Cell(2, 1), "/opt/mine");
}

TEST_F(SettingsPagesWindow, SelectedProgramsFillTheCurrentRow) {
    // From here on file dialogs take their result from the queued answers.
    scripted_run::Activate();
    // Advanced: quoted and followed by a blank, so the path stays one word before the name.
    QTableView* advanced = form->options->StringGridCustEditAdv;
    // The view counts from 0 and has no title row, so its row 1 is grid row 2. The current cell is
    // in column 1, yet the program goes to column 2: the row is taken from the selection and the
    // column from the menu item.
    advanced->setCurrentIndex(advanced->model()->index(1, 1));
    scripted_run::QueueFileAnswer("/opt/My Apps/run me");
    form->designed.Get<QAction>("pmCustEditAdd1")->trigger();
    EXPECT_EQ(form->state.customApps.StringGridCustEditAdv.Cell(2, 2), "\"/opt/My Apps/run me\" ");
    const QString sample = form->designed.Get<QLabel>("Labelcbsampleadvanced")->text();
    EXPECT_TRUE(sample.startsWith("\"/opt/My Apps/run me\" ")) << sample.toStdString();
    EXPECT_TRUE(sample.contains("%f")) << sample.toStdString();

    // Basic: the plain path; a cancelled dialog changes nothing; Remove empties the row.
    QTableView* basic = form->options->StringGridCustEdit;
    basic->setCurrentIndex(basic->model()->index(4, 2));
    scripted_run::QueueFileAnswer("/usr/bin/my editor");
    form->designed.Get<QAction>("pmCustEditAdd")->trigger();
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(2, 5), "/usr/bin/my editor");
    // The queued answer was used up by the first click, so this dialog comes back cancelled and
    // the earlier path stays.
    form->designed.Get<QAction>("pmCustEditAdd")->trigger();
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(2, 5), "/usr/bin/my editor");
    form->state.customApps.StringGridCustEdit.Cell(1, 5) = "mine";
    form->designed.Get<QAction>("pmCustEditRemove")->trigger();
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(1, 5), "");
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(2, 5), "");
    // Remove empties the note and the command but leaves the row itself, with its number, in
    // place.
    EXPECT_EQ(form->state.customApps.StringGridCustEdit.Cell(0, 5), "5");
}

namespace {

// Answers the next input box with text (OK, or Cancel when ok is false) and keeps its title.
void AnswerInputBox(const std::string& text, bool ok, std::string* title) {
    // The answer runs later, when the box opens, so text and ok are captured by value. The title
    // is written through the pointer, whose target must still exist then; null skips it. The text
    // is typed before Cancel as well, so that a Cancel which took it over would be noticed.
    testing_support::WhenModalOpens([text, ok, title](QWidget* modal) {
        if (title) *title = modal->windowTitle().toStdString();
        if (auto* edit = modal->findChild<QComboBox*>("Editinputquery"))
            edit->setEditText(QString::fromStdString(text));
        testing_support::ClickButton(modal, ok ? "ButtonPanelInputOK" : "ButtonPanelInputCancel");
    });
}

} // namespace

TEST_F(SettingsPagesWindow, CellsAreEditedInTheInputBoxByColumn) {
    QTableView* basic = form->options->StringGridCustEdit;
    QTableView* advanced = form->options->StringGridCustEditAdv;
    StringGrid& basicGrid = form->state.customApps.StringGridCustEdit;
    StringGrid& advancedGrid = form->state.customApps.StringGridCustEditAdv;
    // The rows are grid rows, one more than in the view. Each entry names the title that tells the
    // user which column is being edited.
    const struct {
        QTableView* view;
        StringGrid* grid;
        int row;
        int column;
        const char* title;
    } cases[] = {
        {basic, &basicGrid, 3, 1, "Notes"},
        {basic, &basicGrid, 3, 2, "Edit"},
        {advanced, &advancedGrid, 2, 1, "Notes"},
        {advanced, &advancedGrid, 2, 2, "String before input name"},
        {advanced, &advancedGrid, 2, 3, "String after input name"},
        {advanced, &advancedGrid, 2, 4, "Alternative command, when no parameter is passed"},
    };
    for (const auto& c : cases) {
        const QModelIndex index = c.view->model()->index(c.row - 1, c.column);
        c.view->setCurrentIndex(index);
        const std::string text = "cell " + std::to_string(c.column);
        std::string title;
        AnswerInputBox(text, true, &title);
        // The box opens and is answered inside this signal, so the title and the cell can be
        // checked on the next lines.
        emit c.view->doubleClicked(index);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(c.grid->Cell(size_t(c.column), size_t(c.row)), text) << c.title;
        // Cancel keeps the cell.
        AnswerInputBox("dropped", false, nullptr);
        emit c.view->doubleClicked(index);
        // The cell still has the text of the accepted edit and not "dropped".
        EXPECT_EQ(c.grid->Cell(size_t(c.column), size_t(c.row)), text) << c.title;
    }
    // The row-number column opens nothing; no cell is edited in place.
    emit basic->doubleClicked(basic->model()->index(2, 0));
    // The column with the row numbers has no input box, so no dialog may be open after the double
    // click.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(basic->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The menu items: the sample follows the before and after texts at once.
    advanced->setCurrentIndex(advanced->model()->index(0, 1));
    AnswerInputBox("scan --file ", true, nullptr);
    form->designed.Get<QAction>("pmCustEditEdit1")->trigger();
    AnswerInputBox(" --quiet", true, nullptr);
    form->designed.Get<QAction>("pmCustEditEdit1after")->trigger();
    // The sample puts the two texts around a quoted %f and adds no blanks itself: "scan --file "
    // brings its own at the end and " --quiet" its own at the start.
    EXPECT_EQ(form->designed.Get<QLabel>("Labelcbsampleadvanced")->text().toStdString(),
              "scan --file \"%f\" --quiet");
    // View row 6 is grid row 7. The current column stays 1, but the first item writes the command
    // in column 2 and the second the note in column 1.
    basic->setCurrentIndex(basic->model()->index(6, 1));
    AnswerInputBox("/usr/bin/viewer", true, nullptr);
    form->designed.Get<QAction>("pmCustEditEdit")->trigger();
    AnswerInputBox("My viewer", true, nullptr);
    form->designed.Get<QAction>("pmCustEditDesc")->trigger();
    EXPECT_EQ(basicGrid.Cell(2, 7), "/usr/bin/viewer");
    EXPECT_EQ(basicGrid.Cell(1, 7), "My viewer");
}

TEST_F(SettingsPagesWindow, ZoomChoiceStoresItsPercentageAndRestarts) {
    auto* zoom = form->designed.Get<QComboBox>("cbzooming");
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->count(), 10);
    form->state.flags.MainWindowReady = true;
    // Selecting an entry by code does not send activated, so it is sent as a user's pick would be.
    // The entry at index 3 is 87 percent.
    zoom->setCurrentIndex(3);
    emit zoom->activated(3);
    EXPECT_EQ(form->state.theme.current.zoom, 87);
    EXPECT_TRUE(Restarted());
    // The value has to be in conf.txt as well, since a restarted program starts from the file and
    // not from this window's memory.
    EXPECT_EQ(ReadSavedConf(user).theme.current.zoom, 87);
}

TEST_F(SettingsPagesWindow, LightPresetsDoNotBuildOnEachOther) {
    ThemeValues& current = form->state.theme.current;
    // The text has the channels in the order blue, green, red, so $00C8D2DC is the colour written
    // below as DC, D2, C8.
    form->state.theme.fileValues.color2 = "$00C8D2DC";
    const ThemeColor window = RgbColor(0xDC, 0xD2, 0xC8);
    // The window colour after "Graphite".
    current.color2 = ColorToText(ScaleColorChannels(window, 0.88f, 0.90f, 0.90f));
    // The preset has to start from the colour in the theme file. Built on the colour now in use,
    // its first factor would come to 0.88 × 0.90 = 0.792 and not 0.90, and the window would change
    // further with each preset tried.
    ApplyLightPreset(*form, "lightmocha");
    EXPECT_EQ(current.color2,
              ColorToText(ShadeColor(ScaleColorChannels(window, 0.90f, 0.89f, 0.89f), 0, 0)));
    EXPECT_TRUE(Restarted());
    EXPECT_EQ(ReadSavedConf(user).theme.current.color2, current.color2);
}

// The fill a settings title shows.
// The fill of a settings title's holder, which lies behind the title.
QString TitleFill(const QFrame* holder) {
    // The searched text is 18 characters long, and the seven after it are a colour such as
    // #rrggbb. A style without a fill gives an empty string, so the tests check that the plain
    // fill is not empty.
    const QString look = holder->styleSheet();
    const int at = look.indexOf("background-color: ");
    return at < 0 ? QString() : look.mid(at + 18, 7);
}

TEST_F(SettingsPagesWindow, TitlesShowTheSelectionAndHoverSparesIt) {
    ShowOptionsPage(*form, 3);
    const auto& titles = form->options->ShapeOptions;
    const QString selected = TitleFill(titles[2]);
    const QString plain = TitleFill(titles[1]);
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_NE(selected, plain);
    // Titles count from 0 and pages from 1. The first, a middle and the last of the other titles
    // must share the plain look.
    for (int n : {1, 4, 8})
        EXPECT_EQ(TitleFill(titles[size_t(n - 1)]), plain) << n;

    // Page 3 is the selected one and keeps its fill under the mouse. Page 2 is not selected, so it
    // changes and goes back when the mouse leaves.
    OptionsTitleHover(*form, 3, true);
    EXPECT_EQ(TitleFill(titles[2]), selected) << "the selected title does not react";
    OptionsTitleHover(*form, 2, true);
    const QString hover = TitleFill(titles[1]);
    EXPECT_NE(hover, plain);
    OptionsTitleHover(*form, 2, false);
    EXPECT_EQ(TitleFill(titles[1]), plain);

    // A new selection gives the earlier one the plain look and shows its own page.
    ShowOptionsPage(*form, 2);
    EXPECT_EQ(TitleFill(titles[2]), plain);
    EXPECT_EQ(TitleFill(titles[1]), selected);
    EXPECT_EQ(VisiblePages(*form), std::vector<int>{2});
}

TEST_F(SettingsPagesWindow, TheDefaultArchiveFolderLinkDropsASetDefault) {
    form->state.settings.DefaultArchiveOutput = "/srv/out/";
    UseDefaultArchiveFolder(*form);
    // The default is emptied without a folder being asked for. The menu item loses its tick, and
    // the link takes over the item's text so that the two say the same.
    EXPECT_EQ(form->state.settings.DefaultArchiveOutput, "");
    const QAction* item = form->designed.Get<QAction>("mdefaultarchive");
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isChecked());
    const auto* link = form->findChild<QLabel*>("lsetdefaultout_arc");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), item->text());
    EXPECT_TRUE(link->text().endsWith("Set default output path")) << link->text().toStdString();
}

// The built program driven by test steps, as a user would: conf.txt read back afterwards.
platform::ProcessOutcome RunSteps(const std::string& steps) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    // A restarted instance inherits the output, so this returns once it has ended too.
    auto outcome = platform::RunAndCapture({BuildProgramFolder() + "tessaro"});
    ::unsetenv("TESSARO_TEST_STEPS");
    // The steps are taken out of the environment before returning, so a program started later in
    // this test process does not repeat them.
    return outcome;
}

// NAME's columns in the last dump of the file.
std::vector<std::string> DumpedRow(const std::string& dump, const std::string& name) {
    // The file can hold a control more than once. Each later match replaces the row, so the last
    // one wins; a name that is not there gives an empty row, which is why callers check the size
    // before they index.
    std::vector<std::string> row;
    const std::string text = FileText(dump);
    size_t at = 0;
    // The tab after the name keeps PageOpt1 from matching a longer name such as PageOpt10, and the
    // test below for the start of a line rules out a match in the middle of one.
    while ((at = text.find(name + "\t", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            row.clear();
            // If the last line has no line break, the length becomes large enough for substr to
            // take the rest of the text.
            const size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            size_t start = 0;
            // Empty columns are kept, so an index always means the same column: a line of "a", two
            // tabs and "b" gives "a", "" and "b".
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                row.push_back(line.substr(start, tab - start));
            row.push_back(line.substr(start));
        }
        at += name.size();
    }
    return row;
}

TEST(SettingsPagesProgram, SearchShowsOnlyTheNamedPage) {
    ScratchUser user;
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunSteps(
        "click mDefaults; set EditOptSearch=Maximum length of arguments; dump " + dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    for (int page = 1; page <= 8; ++page) {
        // Column 1 is whether the page is shown: page 2, which has the named group, and none of
        // the other seven.
        const auto row = DumpedRow(dump, "PageOpt" + std::to_string(page));
        ASSERT_GT(row.size(), 1u) << page;
        EXPECT_EQ(row[1], page == 2 ? "1" : "0") << page;
    }
    const auto search = DumpedRow(dump, "EditOptSearch");
    ASSERT_GT(search.size(), 8u);
    EXPECT_EQ(search[8], "");
}

TEST(SettingsPagesProgram, SearchForThePasswordManagerOpensIt) {
    ScratchUser user;
    const std::string dump = user.root().path() + "dump.txt";
    // Two dumps go to two files: the first is taken while the password manager is open, the second
    // after Escape has closed it and the settings are back.
    auto outcome = RunSteps("click mDefaults; set EditOptSearch=Password Manager; dump " + dump +
                            "; key Escape; dump " + dump + ".after; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto manager = DumpedRow(dump, "FormPM");
    ASSERT_GT(manager.size(), 1u);
    EXPECT_EQ(manager[1], "1");
    EXPECT_EQ(DumpedRow(dump + ".after", "PageOpt1").at(1), "1") << "the pages stay as they were";
    EXPECT_EQ(DumpedRow(dump + ".after", "EditOptSearch").at(8), "");
}

TEST(SettingsPagesProgram, CancelKeepsAndOkStoresTheConfirmationSetting) {
    const std::string header = "[do not ask confirmation to delete after extraction / archiving]";
    for (const char* button : {"ButtonOptCancel", "ButtonOptOK"}) {
        SCOPED_TRACE(button);
        // A new user for each button, so the value stored by one run cannot reach the other.
        ScratchUser user;
        auto outcome = RunSteps(std::string("click mDefaults; set CheckBoxNoConf=1; click ") +
                                button + "; close");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(ReadSavedConf(user).settings.NoDeleteConfirmation,
                  std::string(button) == "ButtonOptOK" ? 1 : 0);
        // Makes sure the file was written with this setting, because the 0 expected after Cancel
        // could also come from settings that were never filled.
        EXPECT_NE(FileText(user.ConfFile()).find(header), std::string::npos);
    }
}

TEST(SettingsPagesProgram, ZoomChoiceSavesAndRestarts) {
    ScratchUser user;
    const std::string dump = user.root().path() + "dump.txt";
    // Steps end with the restart: the dump after the choice never comes.
    auto outcome = RunSteps("click mDefaults; click LabelTitleOptions6; dump " + dump +
                            "; set cbzooming=3; dump " + dump + ".after; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(platform::Exists(dump));
    EXPECT_FALSE(platform::Exists(dump + ".after"));
    EXPECT_EQ(ReadSavedConf(user).theme.current.zoom, 87);
}

TEST(SettingsPagesProgram, WorkingFolderAnswers) {
    {
        // Yes to "Custom" with the folder dialog cancelled and no custom folder: "User's temp".
        ScratchUser user;
        const std::string dump = user.root().path() + "dump.txt";
        // No file step comes before the choice, so the folder dialog ends cancelled. Entry 3 was
        // chosen, but without a folder to go with it the stored mode is 2.
        auto outcome =
            RunSteps("click mDefaults; set ComboBoxWD=3; click byes; dump " + dump + "; close");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_FALSE(platform::Exists(dump)) << "restarted";
        EXPECT_EQ(ReadSavedConf(user).settings.WorkingDirectoryMode, 2);
        EXPECT_EQ(ReadSavedConf(user).settings.CustomWorkFolder, "");
    }
    {
        // No, twice: the value the pages opened with.
        ScratchUser user;
        // Each choice is refused. After the second No the value must be the one the pages opened
        // with, and not the refused 4, so OK stores the default of a new user.
        auto outcome = RunSteps("click mDefaults; set ComboBoxWD=4; click bno; set ComboBoxWD=5; "
                                "click bno; click ButtonOptOK; close");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(ReadSavedConf(user).settings.WorkingDirectoryMode,
                  Settings{}.WorkingDirectoryMode);
    }
}

TEST(SettingsPagesProgram, ResetApplicationsAnswers) {
    ScratchUser user;
    const std::string custEdit = user.ConfFolder() + "custedit.txt";
    // The header must be the one the program expects, or the file would be ignored and "Mine"
    // would never be in the grid.
    user.root().Write("config/tessaro/custedit.txt",
                      std::string("\xEF\xBB\xBF") + kCustomEditorsHeader + "\nMine\n");
    // Private, as the program keeps it (one open to others is closed with a word at the start).
    std::filesystem::permissions(user.ConfFolder(), std::filesystem::perms::owner_all);
    const std::string before = FileText(custEdit);
    // No to the question and then Cancel: the file must be the same to the last byte.
    auto outcome = RunSteps("click mDefaults; click LabelTitleOptions5; click LabelResetApp1; "
                            "click bno; click ButtonOptCancel; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(FileText(custEdit), before);

    // There is no OK among these steps. The answer Yes alone has to rewrite the file.
    outcome = RunSteps("click mDefaults; click LabelTitleOptions5; click LabelResetApp1; "
                       "click byes; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string after = FileText(custEdit);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("\nMine\n"), std::string::npos);
}

TEST(SettingsPagesProgram, TheDefaultArchiveFolderLinkSetsTheDefault) {
    ScratchUser user;
    const std::string out = user.root().path() + "out";
    std::filesystem::create_directories(out);
    // The answer for the folder dialog is queued before the click that opens it.
    auto outcome = RunSteps("click mDefaults; click LabelTitleOptions3; file " + out +
                            "; click lsetdefaultout_arc; click ButtonOptOK; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // The folder is given without a closing slash and stored with one.
    EXPECT_EQ(ReadSavedConf(user).settings.DefaultArchiveOutput, out + "/");
}

// The first line of conf.txt: the theme in use.
std::string ConfThemeLine(const ScratchUser& user) {
    // The byte order mark is cut off first, since it would otherwise stay in front of the theme's
    // path and spoil the comparison.
    std::string text = FileText(user.ConfFile());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text.substr(0, text.find('\n'));
}

TEST(SettingsPagesProgram, ThemeSelectorInstallsACustomThemeAndResetGoesBack) {
    ScratchUser user;
    // "ocean": the shipped tux theme under another name, packed by 7-Zip.
    const std::string work = user.root().path() + "theme/";
    ASSERT_EQ(platform::RunAndCapture({"7zz", "x", "-bd", "-o" + work,
                                       BuildProgramFolder() + "res/share/themes/tux.theme.7z"})
                  .exitCode,
              0);
    // The folder and the mentions inside theme.txt must change together, as the file refers to
    // itself by that name.
    std::filesystem::rename(work + "tux", work + "ocean");
    std::string theme = FileText(work + "ocean/theme.txt");
    // Each search begins at the start again. The loop ends because "ocean" does not contain "tux";
    // a new name that did would be replaced without end.
    for (size_t at; (at = theme.find("tux")) != std::string::npos;)
        theme.replace(at, 3, "ocean");
    user.root().Write("theme/ocean/theme.txt", theme);
    const std::string archive = work + "ocean.theme.7z";
    // Packed from inside the work folder, so the archive has ocean/ at its top, which becomes the
    // folder under themes/.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", archive, "ocean"}, {}, work).exitCode, 0);

    // Steps end with the restart the choice asks for.
    auto outcome = RunSteps("click mDefaults; click LabelTitleOptions6; file " + archive +
                            "; set ComboBoxTheme=5");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ConfThemeLine(user), "themes/ocean/theme.txt");
    EXPECT_TRUE(platform::Exists(user.ConfFolder() + "themes/ocean/theme.txt"));

    // Starts from the conf.txt that names the installed theme, so the reset has something to go
    // back from.
    outcome = RunSteps("click mDefaults; click LabelTitleOptions6; click ThemeReset; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ConfThemeLine(user), "themes/main-embedded/theme.txt");
}

} // namespace

} // namespace settings_pages_window_tests
