#include "AppTestSupport.h"
#include "app/LanguageChoice.h"
#include "app/OptionControlsFill.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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

TEST(SettingsControlsWindow, TheLanguageListOffersTheFilesAndIgnoresMissingOnes) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    auto* list = form->designed.Get<QComboBox>("ComboBoxLanguage");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 52);
    EXPECT_EQ(list->itemText(0), "ar.txt");
    EXPECT_EQ(list->itemText(51), "zh-hant.txt");
    EXPECT_EQ(list->currentText(), "default.txt");

    // A language whose file is not installed is not taken.
    const int missing = list->findText("ar.txt");
    list->setCurrentIndex(missing);
    emit list->activated(missing);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->state.settings.LanguageName, "default.txt");

    SetLanguage(*form, "../evil.txt");
    EXPECT_EQ(form->state.settings.LanguageName, "default.txt");
    EXPECT_FALSE(form->isVisible());
}

} // namespace settings_controls_window_tests
