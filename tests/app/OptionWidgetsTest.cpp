/*
 * Drives the option controls of a shown main window by their designed names and checks that the
 * widgets, the stored settings and the control model agree. Each test gets its own window from the
 * fixture, then acts either as a user would, through Choose and Click, or as code would, by
 * calling the widget directly. The difference matters because a list's setting is stored on a
 * user's choice, not on a mere change of index.
 */
#include "app/settings/OptionWidgets.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/window/MainPages.h"
#include "app/frame/MainWindow.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace option_widgets_tests {

using namespace app_test;

namespace {

class OptionWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
    }

    // Finds a control by designed name. A wrong name or type is recorded as a failure but still
    // returns null, and callers use the result at once, so T must be the control's class or a base
    // of it.
    template <class T> T* Get(const char* name) {
        T* control = main->designed.Get<T>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // As a user chooses an item.
    void Choose(const char* name, int index) {
        auto* combo = Get<QComboBox>(name);
        // Qt emits activated only for a user's interaction, so setCurrentIndex alone would leave
        // the setting unread; the signal is therefore emitted by hand, after the index is in
        // place.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // A click toggles a check box and does nothing on a disabled button, so the result depends on
    // the state before it.
    void Click(const char* name) { Get<QAbstractButton>(name)->click(); }

    // Checked, index, value and hidden of the named controls, as the window shows them.
    std::vector<std::string> Shown(const std::vector<const char*>& names) {
        std::vector<std::string> shown;
        for (const char* name : names) {
            QWidget* widget = Get<QWidget>(name);
            // isHidden tells whether the widget itself was hidden; isVisible would also be false
            // when only a parent is not shown. An untouched list might give the row "cbSplit shown
            // enabled 0".
            std::string row = std::string(name) + (widget->isHidden() ? " hidden" : " shown");
            row += widget->isEnabled() ? " enabled" : " disabled";
            if (auto* check = qobject_cast<QCheckBox*>(widget))
                row += check->isChecked() ? " checked" : " unchecked";
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                row += " " + std::to_string(combo->currentIndex());
            if (auto* spin = qobject_cast<QSpinBox*>(widget))
                row += " " + std::to_string(spin->value());
            shown.push_back(row);
        }
        return shown;
    }

    // Declared before main so that it is destroyed after it: the window goes first, while the
    // scratch user still exists.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

// Holds controls of both the archive and the extract page, because some options appear on each and
// Cancel has to bring back both copies.
const std::vector<const char*> kCancelled = {
    "cbSplit",         "SpinEditSplit",          "ComboBoxSplit",
    "CheckBoxMailAdd", "CheckBoxDeleteInputAdd", "cbDeleteInputModeAdd",
    "CheckBoxsns",     "ComboBox7zThreads",      "ComboBoxKIVKDF",
    "ComboBoxKIVKDFw", "CheckBoxsnsExt",         "cbDeleteInputModeExt"};

TEST_F(OptionWidgetsTest, ArchivePageCancelShowsThePageAsItFirstWas) {
    SetMainPage(*main, "archive");
    const auto before = Shown(kCancelled);

    Choose("cbSplit", 1);
    EXPECT_FALSE(Get<QSpinBox>("SpinEditSplit")->isHidden());
    EXPECT_FALSE(Get<QComboBox>("ComboBoxSplit")->isHidden());
    Get<QSpinBox>("SpinEditSplit")->setValue(5);
    Choose("ComboBoxSplit", 2);
    Click("CheckBoxDeleteInputAdd");
    EXPECT_FALSE(Get<QComboBox>("cbDeleteInputModeAdd")->isHidden());
    Choose("cbDeleteInputModeAdd", 2);
    // The delete mode is one choice shown on two pages: setting it on the archive page moves the
    // extract page's list too.
    EXPECT_EQ(Get<QComboBox>("cbDeleteInputModeExt")->currentIndex(), 2);
    Click("CheckBoxsns");
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxsnsExt")->isChecked());
    Choose("ComboBox7zThreads", 3);
    Choose("ComboBoxKIVKDF", 2);
    EXPECT_EQ(Get<QComboBox>("ComboBoxKIVKDFw")->itemText(1).toStdString(), "+200K KDF rounds");
    // Proves the steps above changed something; without it, the comparison after Cancel could pass
    // trivially.
    EXPECT_NE(Shown(kCancelled), before);

    main->archive->ButtonArchiveCancel->click();
    SetMainPage(*main, "archive");
    EXPECT_EQ(Shown(kCancelled), before);
    // The stored settings must go back as well, not only the widgets: the split mode from 1 to 0
    // and the size from 5 to 100.
    EXPECT_EQ(main->state.settings.SpanningMode, 0);
    EXPECT_EQ(main->state.settings.SpanningSize, 100);
}

TEST_F(OptionWidgetsTest, ExtractPageCancelBringsBackTheSharedDeleteMode) {
    SetMainPage(*main, "extract");
    Choose("cbDeleteInputModeExt", 2);
    EXPECT_EQ(Get<QComboBox>("cbDeleteInputModeAdd")->currentIndex(), 2);
    Click("CheckBoxsnsExt");
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxsns")->isChecked());
    Choose("ComboBoxActionExtract", 2);

    main->extract->ButtonExtCancel->click();
    // Cancel on the extract page also resets the archive page's copies, which were changed only
    // through sharing.
    EXPECT_EQ(Get<QComboBox>("cbDeleteInputModeAdd")->currentIndex(), 0);
    EXPECT_EQ(Get<QComboBox>("cbDeleteInputModeExt")->currentIndex(), 0);
    EXPECT_TRUE(Get<QCheckBox>("CheckBoxsns")->isChecked());
    EXPECT_EQ(Get<QComboBox>("ComboBoxActionExtract")->currentIndex(), 0);
    EXPECT_FALSE(main->extract->PanelExtract->isVisible());
}

TEST_F(OptionWidgetsTest, DependentControlsFollowTheirChoice) {
    SetMainPage(*main, "archive");
    Click("CheckBoxMailAdd");
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxMailKeep")->isHidden());
    // Split choice 3 sets off a chain: the size field hides, the mail box loses its tick and is
    // disabled, and the keep box that depended on that tick hides again.
    Choose("cbSplit", 3);
    EXPECT_TRUE(Get<QSpinBox>("SpinEditSplit")->isHidden());
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxMailAdd")->isChecked());
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxMailAdd")->isEnabled());
    EXPECT_TRUE(Get<QCheckBox>("CheckBoxMailKeep")->isHidden());

    auto* quad = Get<TRadioGroup>("RadioGroupQuad");
    quad->Button(0)->click();
    EXPECT_TRUE(Get<QComboBox>("ComboBoxBCMSolid")->isHidden());
    EXPECT_TRUE(Get<QCheckBox>("CheckBoxQuadMax")->isEnabled());
    quad->Button(2)->click();
    EXPECT_FALSE(Get<QComboBox>("ComboBoxBCMSolid")->isHidden());
    EXPECT_FALSE(Get<QCheckBox>("CheckBoxQuadMax")->isEnabled());

    // The workload is chosen before the other list changes, so the last check shows that rewriting
    // the item texts keeps the selection at 7 instead of falling back to the first item.
    Choose("ComboBoxKIVKDFw", 7);
    Choose("ComboBoxKIVKDF", 1);
    auto* workload = Get<QComboBox>("ComboBoxKIVKDFw");
    EXPECT_EQ(workload->itemText(0).toStdString(), "64 MB RAM + Default");
    EXPECT_EQ(workload->itemText(7).toStdString(), "1 GB RAM (p=8) +25M KDF rounds");
    EXPECT_EQ(workload->currentIndex(), 7);
}

TEST_F(OptionWidgetsTest, TheModelLearnsWhatCodeDoesToAWidgetDirectly) {
    // A reference into the window's state, so each check below reads the model as it is at that
    // moment.
    const OptionControls& model = main->state.options.controls;
    auto* threads = Get<QComboBox>("ComboBox7zThreads");
    threads->setCurrentIndex(4); // code selecting an item runs no reader
    EXPECT_EQ(model.Index("ComboBox7zThreads"), 4);
    EXPECT_NE(main->state.settings.SevenZipThreadsOption, 4);
    threads->setEnabled(false);
    EXPECT_FALSE(model.Enabled("ComboBox7zThreads"));
    Choose("ComboBox7zThreads", 2); // a disabled list keeps the stored choice
    EXPECT_NE(main->state.settings.SevenZipThreadsOption, 2);
    threads->setEnabled(true);
    // The index is already 2 from the refused choice, so no index change happens here; the
    // activated signal alone gets the value stored.
    Choose("ComboBox7zThreads", 2);
    EXPECT_EQ(main->state.settings.SevenZipThreadsOption, 2);

    auto* keep = Get<QCheckBox>("CheckBoxMailKeep");
    keep->show();
    EXPECT_FALSE(model.Hidden("CheckBoxMailKeep"));
    keep->hide();
    EXPECT_TRUE(model.Hidden("CheckBoxMailKeep"));
    Get<QCheckBox>("CheckBoxDate")->setChecked(true); // code checking a box runs its handler
    EXPECT_EQ(main->state.settings.TimestampSuffix, 1);
}

TEST_F(OptionWidgetsTest, ExtractCaptionFollowsTheNamingOptions) {
    SetMainPage(*main, "extract");
    auto* relative = Get<QCheckBox>("CheckBoxrelative");
    auto* folder = Get<QCheckBox>("CheckBoxFolder");
    // Clicks only where needed, so the test starts from relative on and folder off whatever the
    // defaults are.
    if (!relative->isChecked()) relative->click();
    if (folder->isChecked()) folder->click();
    EXPECT_EQ(main->windowTitle().toStdString(), "Extract");
    folder->click();
    EXPECT_EQ(main->windowTitle().toStdString(), "Smart new folder");
    // Folder has to be off again before relative is cleared, so that the next caption comes from
    // relative alone.
    folder->click();
    relative->click();
    EXPECT_EQ(main->windowTitle().toStdString(), "Skip existing files");
    EXPECT_FALSE(Get<QWidget>("Labelsetwork")->isEnabled());
}

} // namespace

} // namespace option_widgets_tests
