// The texts and values the first show puts on the windows beside the main window.
#include "app/window/SecondaryWindowTexts.h"

#include "AppTestSupport.h"
#include "app/window/MainPages.h"
#include "app/frame/OptionsPages.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "tools/UnitImgViewer.h"
#include "util/ItemGroups.h"
#include "util/SmallWindowParts.h"
#include "util/UnitAdvf.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"
#include "util/UnitPaths.h"
#include "util/UnitSelect.h"
#include "util/UnitWeb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace secondary_window_texts_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Starts the program and compares the texts and values of the windows beside the main one with
// what the first show should have put there. One test checks the shipped English texts; another
// uses a generated language file in which text N reads "T<N>", so an expectation names the very
// text number a control takes. The remaining tests change pages in the main window, to see the
// password window's check box follow its setting and to measure the buttons of two settings pages.
// The helpers before them read ticked boxes and prepare the language file and conf.txt.
std::vector<int> Ticked(const TCheckGroup& group) {
    std::vector<int> ticked;
    for (int i = 0; i < group.Count(); ++i)
        if (group.Checked(i)) ticked.push_back(i);
    return ticked;
}

std::string Text(const QString& text) {
    return text.toStdString();
}

// A program folder of its own whose "lang" folder also holds "numbers.txt": the shipped English
// file with every text N replaced by "T<N>".
std::string ProgramFolderWithNumberedLanguage(const testing_support::TempFolder& root) {
    const std::string program = root.path() + "program/";
    fs::create_directories(program + "res/share/lang");
    const std::string shipped = BuildProgramFolder() + "res/share/lang/default.txt";
    // The English file is kept beside the numbered one, so the folder still has its default
    // language.
    fs::copy_file(shipped, program + "res/share/lang/default.txt");
    std::ifstream in(shipped, std::ios::binary);
    std::ostringstream out;
    std::string line;
    bool inMainGroup = false;
    int number = 0;
    while (std::getline(in, line)) {
        // Only lines between the two markers are rewritten; numbered lines elsewhere in the file
        // are copied as they are.
        if (line == "=== Tessaro text group ===") inMainGroup = true;
        if (line == "=== end Tessaro text group ===") inMainGroup = false;
        // A text line is digits, then ": ". For example "407: Select" becomes "407: T407". The
        // test for colon > 0 keeps out a line that starts with ": ", where stoi would get an empty
        // string and throw.
        const size_t colon = line.find(": ");
        if (inMainGroup && colon != std::string::npos && colon > 0 &&
            line.find_first_not_of("0123456789") == colon) {
            number = std::stoi(line.substr(0, colon));
            line = line.substr(0, colon + 2) + "T" + std::to_string(number);
        }
        out << line << "\n";
    }
    // number still holds the last text rewritten, so this shows that the group was walked to its
    // end; it must change when the shipped file's last number does. It is an EXPECT because
    // GoogleTest's ASSERT macros need a function that returns void.
    EXPECT_EQ(number, 1274);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(program + "res/share/lang/numbers.txt", std::ios::binary) << out.str();
    return program;
}

// The conf.txt of the scratch user with its language line changed to name.
void ChooseLanguage(const ScratchUser& user, const std::string& name) {
    std::ifstream in(user.ConfFile(), std::ios::binary);
    std::ostringstream out;
    std::string line;
    bool next = false;
    while (std::getline(in, line)) {
        // The value stands on the line after "[language]". Testing the flag before looking for the
        // heading makes the change fall on the following line and not on the heading itself.
        if (next) {
            line = name;
            next = false;
        }
        if (line == "[language]") next = true;
        out << line << "\n";
    }
    // The same file is truncated and rewritten next; its whole text is already in out.
    in.close();
    std::ofstream(user.ConfFile(), std::ios::binary) << out.str();
}

} // namespace

TEST(SecondaryWindowTexts, FirstShowPutsTheEnglishTextsAndStartValues) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    const SecondaryWindows& w = main->windows;

    EXPECT_EQ(Text(w.FormWeb->windowTitle()), "Web search");
    EXPECT_EQ(Text(w.FormWeb->CheckGroupWeb->title()), "Search");
    // Exactly one box is ticked at the start, the one at index 6.
    EXPECT_EQ(Ticked(*w.FormWeb->CheckGroupWeb), std::vector<int>{6});
    EXPECT_EQ(Text(w.FormWeb->CheckGroupWeb->Item(6)), "Google");
    EXPECT_FALSE(w.FormWeb->CheckBoxMultiWeb->isChecked());
    EXPECT_EQ(Text(w.FormWeb->ButtonPanelWebCancel->text()), "Cancel");

    QComboBox& criterion = *w.FormSelect->ComboBoxSelect1;
    // The count is asserted first because the items are then read by index, up to 42, the last
    // one.
    ASSERT_EQ(criterion.count(), 43);
    EXPECT_EQ(criterion.currentIndex(), 0);
    // Some criteria are put together from a language text and a fixed part, others, like the last,
    // from two texts joined by " | ".
    EXPECT_EQ(Text(criterion.itemText(19)), main->state.language.Text(808) + " | 0 B");
    EXPECT_EQ(Text(criterion.itemText(42)),
              main->state.language.Text(806) + " | " + main->state.language.Text(1029));
    QComboBox& mode = *w.FormSelect->ComboBoxSelect2;
    ASSERT_EQ(mode.count(), 3);
    EXPECT_EQ(Text(mode.itemText(0)), "Select");
    EXPECT_EQ(Text(mode.itemText(1)), "Add to current selection");
    EXPECT_EQ(Text(mode.itemText(2)), "Subtract from current selection");
    EXPECT_EQ(Text(w.FormSelect->windowTitle()), "Select...");

    EXPECT_EQ(Text(w.FormComment->windowTitle()), "Comment");
    EXPECT_EQ(Text(w.FormComment->OpenDialogFC->title), "Open file");
    EXPECT_EQ(w.FormComment->CommentFolder, main->state.settings.DesktopPath);
    EXPECT_EQ(Text(w.FormPaths->ButtonPanelPathsOK->text()), "OK");

    for (QCheckBox* box : {w.FormAdvf->CheckBoxAdvRecurse, w.FormAdvf->CheckBoxAdvRecurseAlso,
                           w.FormAdvf->CheckBoxAdvRecurse1}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(Text(box->text()), "Recurse subdirs");
    }
    // The hint is made of several parts, so only this sentence and the blank lines around it are
    // checked.
    const std::string infoHint = Text(w.FormAdvf->ImageInfoAdvf->toolTip());
    EXPECT_NE(infoHint.find("\n\nExclusion filters prevail on inclusion filters\n\n"),
              std::string::npos)
        << infoHint;

    EXPECT_EQ(w.FormDlg->texts.InfoTitle, "Info");
    EXPECT_EQ(w.FormDlg->texts.NoCaption, "No");
    // A width of 0 keeps the column in the table but out of sight.
    EXPECT_EQ(w.FormPM->StringGridPM->columnWidth(3), 0);
    EXPECT_EQ(w.FormPM->values.ConfFolder, main->state.folders.ConfFolder);
    EXPECT_EQ(w.FormKF->values.SeedFilePath, main->state.folders.RandomSeedPath);
    EXPECT_EQ(w.FormPW->values.Strength[0], "Very weak");
    EXPECT_EQ(w.FormImgViewer->values.Texts.size(), 17u);
    // The action's caption is the language text with its shortcut added, so the shortcut is no
    // part of the translated text.
    EXPECT_EQ(Text(w.FormImgViewer->findChild<QAction*>("mrename")->text()),
              main->state.language.Text(1152) + " (Ctrl+R)");
    EXPECT_TRUE(w.FormImgViewer->findChild<QAction*>("mproperties")->isVisible());
}

TEST(SecondaryWindowTexts, TextsFollowTheChosenLanguageFromTheFirstShow) {
    ScratchUser user;
    ShownProgram().reset(); // writes the scratch user's conf.txt
    ChooseLanguage(user, "numbers.txt");
    // This test calls StartProgram itself instead of ShownProgram, to pass its own program folder,
    // and widgets need a QApplication before they are created.
    testing_support::EnsureQApplication();
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = ProgramFolderWithNumberedLanguage(user.root());
    ProgramSession session = StartProgram(options);
    // Stops here if the start ended early, before mainWindow is used.
    ASSERT_FALSE(session.ended);
    // Called directly, since the texts are put on the windows by the first show and not by
    // StartProgram alone.
    session.mainWindow->FormShow();
    const SecondaryWindows& w = session.mainWindow->windows;

    EXPECT_EQ(Text(w.FormWeb->windowTitle()), "T1176");
    EXPECT_EQ(Text(w.FormPaths->ButtonPanelPathsOK->text()), "T680");
    EXPECT_EQ(Text(w.FormSelect->ComboBoxSelect2->itemText(0)), "T407");
    // Both halves come from the language file; the separator between them is fixed.
    EXPECT_EQ(Text(w.FormSelect->ComboBoxSelect1->itemText(4)), "T805 | T415");
    EXPECT_EQ(Text(w.FormAdvf->LabelAdvIncludeAlso->text()), "T437 - T566");
    // The padding belongs to the label and must survive the translation.
    EXPECT_EQ(Text(w.FormPM->LabelTitlePM1->text()), "      T559      ");
    // One caption built from three texts, so each of them has to follow the language.
    EXPECT_EQ(Text(w.FormPW->findChild<QAction*>("mpwmreset")->text()), "T1155 (T1114, T1026)");
    EXPECT_EQ(w.FormDlg->texts.WarningTitle, "T334");
    // The site names are names, not texts.
    EXPECT_EQ(Text(w.FormWeb->CheckGroupWeb->Item(0)), "Amazon");
    EXPECT_EQ(Text(w.FormWeb->CheckGroupWeb->Item(17)), "YouTube");
}

TEST(SecondaryWindowTexts, LeavingTheSettingsPagesRenewsThePasswordWindowTexts) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    // The setting is changed behind the window's back; only the way into the settings pages and
    // out again can bring it to the check box.
    main->state.settings.KeepSessionPassword = 1;
    SetMainPage(*main, "defaults");
    SetMainPage(*main, "open");
    EXPECT_TRUE(main->windows.FormPW->CheckBoxKeepPW->isChecked());
    // Going back to 0 proves a real change: the box was just seen checked, so it cannot pass by
    // its starting state.
    main->state.settings.KeepSessionPassword = 0;
    SetMainPage(*main, "defaults");
    SetMainPage(*main, "open");
    EXPECT_FALSE(main->windows.FormPW->CheckBoxKeepPW->isChecked());
}

TEST(SecondaryWindowTexts, AboutAndHelpButtonsFitTheirCaptions) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    SetMainPage(*main, "defaults");
    for (int page : {7, 8}) {
        main->options->ShowPage(page);
        // Lets the page's layout settle, as the widths below are read from the laid out buttons.
        QApplication::processEvents();
        // Pages are numbered from 1 and the array from 0, so page 7 is PageOpt[6].
        QScrollArea* area = main->options->PageOpt[size_t(page - 1)];
        for (QPushButton* button : area->findChildren<QPushButton*>()) {
            if (!button->objectName().startsWith("babout")) continue;
            // Measured in the button's own font, so the check holds for whatever font the platform
            // supplies.
            const int caption = button->fontMetrics().horizontalAdvance(button->text());
            EXPECT_GE(button->width(), caption) << Text(button->objectName());
            // The upper bound catches a button stretched across the page, which would also pass
            // the check above.
            EXPECT_LT(button->width(), 400) << Text(button->objectName());
            // Equal limits mean a fixed width, so the layout can neither stretch nor squeeze the
            // button.
            EXPECT_EQ(button->minimumWidth(), button->maximumWidth()) << Text(button->objectName());
        }
        // The page fits the window: nothing to scroll sideways.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << page;
    }
}

} // namespace secondary_window_texts_tests
