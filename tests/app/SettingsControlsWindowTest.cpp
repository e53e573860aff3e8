/*
 * Compares what a started window's controls show with the settings behind them, once for a general
 * refresh and once for the language list. The tests change the form's state directly, call the
 * function that fills the controls, and look the widgets up by their designed names. A dialog
 * expected on the way gets its answer registered before the action that opens it.
 */
#include "AppTestSupport.h"
#include "app/settings/LanguageChoice.h"
#include "app/settings/OptionControlsFill.h"
#include "support/DialogDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace settings_controls_window_tests {

using namespace app_test;

TEST(SettingsControlsWindow, ARefreshShowsTheSettingsWithoutRunningHandlers) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    auto* history = form->designed.Get<QCheckBox>("CheckBoxArchiveHistory");
    ASSERT_NE(history, nullptr);
    int toggles = 0;
    QObject::connect(history, &QCheckBox::toggled, [&] { ++toggles; });
    Settings& settings = form->state.settings;
    // The setting is made the opposite of the box, so the refresh has to flip it. Without a real
    // change the count of zero toggles would prove nothing.
    settings.KeepRecentHistory = history->isChecked() ? 0 : 1;
    settings.SevenZipOverwritePolicy = 2;
    settings.ShowHiddenItems = false;
    RefreshOptionsControls(*form);
    EXPECT_EQ(history->isChecked(), settings.KeepRecentHistory == 1);
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(form->state.FillingOptionControls);
    EXPECT_TRUE(form->designed.Get<QAction>("pmqen3")->isChecked());
    EXPECT_FALSE(form->designed.Get<QAction>("pmqen1")->isChecked());
    EXPECT_FALSE(form->designed.Get<QAction>("mshowhidden")->isChecked());
}

TEST(SettingsControlsWindow, TheLanguageListOffersTheInstalledFilesAndReportsAVanishedOne) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    auto* list = form->designed.Get<QComboBox>("ComboBoxLanguage");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 1) << "only the built-in English is installed";
    EXPECT_EQ(list->itemText(0), "default.txt");
    EXPECT_EQ(list->currentText(), "default.txt");

    // The files of the languages folder, as the settings pages show it.
    const std::string share = user.root().path() + "share/";
    // A folder whose name ends in .txt must stay out of the list, so the ending alone does not
    // make an entry; notes.md is a file with the wrong ending.
    std::filesystem::create_directories(share + "lang/sub.txt");
    for (const char* name : {"fr.txt", "de-uml.txt", "notes.md"})
        std::ofstream(share + "lang/" + name) << "x";
    form->state.folders.ShareFolder = share;
    ShowLanguageChoice(*form);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    // default.txt is offered though the folder has no such file, and it is sorted in with the
    // others: '-' comes before 'f', so de-uml.txt leads.
    EXPECT_EQ(shown, QStringList({"de-uml.txt", "default.txt", "fr.txt"}));

    // A file gone since the list was filled is reported and not taken.
    std::filesystem::remove(share + "lang/fr.txt");
    std::string warning;
    testing_support::WhenModalOpens([&warning](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            warning = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    // The list was filled before the file was removed, so the name is still found, at index 2.
    const int vanished = list->findText("fr.txt");
    list->setCurrentIndex(vanished);
    // Qt sends activated for a user's pick but not for setCurrentIndex, so the signal is sent by
    // hand.
    emit list->activated(vanished);
    EXPECT_EQ(warning, "File not found: " + share + "lang/fr.txt");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->state.settings.LanguageName, "default.txt");

    // A name with a path in it ends as default.txt. Unlike the vanished file above, this call
    // closes the window.
    SetLanguage(*form, "../evil.txt");
    EXPECT_EQ(form->state.settings.LanguageName, "default.txt");
    EXPECT_FALSE(form->isVisible());
}

} // namespace settings_controls_window_tests
