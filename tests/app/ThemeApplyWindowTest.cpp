// Applying the theme: the theme page shows the values in use, the zoom menu ticks the zoom, the
// tab rows sit at the left or in the middle and the tabs are rounded or plain by the tab style,
// and on the browser page the theme title of the settings is selected again.
#include "AppTestSupport.h"
#include "app/ArchivePage.h"
#include "app/MainPages.h"
#include "app/OptionsPages.h"
#include "appearance/ThemeSettings.h"
#include "tasks/UnitGwrap.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLayout>
#include <QSlider>
#include <gtest/gtest.h>
#include <string>

namespace theme_apply_window_tests {

using namespace app_test;

namespace {

struct Case {
    int tabStyle;
    int zoom;
    const char* tickedZoomItem;
    int zoomIndex;
    int spacing;
    int spacingIndex;
    int contrast;
    int temperature;
    int altGrid;
    int centredToolbar;
    const char* page;
};

const Case kCases[] = {
    // Buttons at the left, a listed zoom, the browser page.
    {0, 150, "mz150", 7, 18, 2, 8, 3, 1, 0, "open"},
    // Centred tabs; 113 % is the item named 115; the archive page.
    {3, 113, "mz115", 5, 12, 1, 0, -2, 0, 1, "archive"},
    // Centred links; an unlisted zoom falls back to 100 %.
    {4, 90, "mz100", 4, 7, 0, 4, -4, 1, 1, "open"},
    // Tabs at the left, another listed zoom.
    {2, 50, "mz50", 0, 24, 3, 6, 0, 0, 0, "archive"},
};

const char* const kZoomItems[] = {"mz50",  "mz67",  "mz80",  "mz87",  "mz100",
                                  "mz115", "mz125", "mz150", "mz175", "mz200"};

// Where the tab holder lands in a bar of the given width.
int HolderLeft(QWidget* holder, int barWidth) {
    QWidget* bar = holder->parentWidget();
    bar->layout()->setGeometry(QRect(0, 0, barWidth, bar->height()));
    return holder->geometry().left();
}

// Centred in the room the bar leaves beside its buttons: well away from the left edge.
bool Centred(QWidget* holder, int barWidth) {
    return HolderLeft(holder, barWidth) > barWidth / 4;
}

} // namespace

TEST(ThemeApply, TheThemePageTabRowsAndSettingsTitleFollowTheValues) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("tab style ") + std::to_string(c.tabStyle) + ", zoom " +
                     std::to_string(c.zoom) + ", page " + c.page);
        SetMainPage(*form, c.page);
        ThemeValues& values = form->state.theme.current;
        values.digit(ThemeDigit::TabStyle) = c.tabStyle;
        values.zoom = c.zoom;
        values.spacing = c.spacing;
        values.digit(ThemeDigit::Contrast) = c.contrast;
        values.temperature = c.temperature;
        values.digit(ThemeDigit::AltGridColor) = c.altGrid;
        values.digit(ThemeDigit::CenteredToolbar) = c.centredToolbar;
        form->options->SelectedTitle = 2;

        form->hooks.ApplyThemeColors();
        QApplication::processEvents();

        auto combo = [&form](const char* name) {
            auto* box = form->findChild<QComboBox*>(name);
            return box ? box->currentIndex() : -100;
        };
        EXPECT_EQ(combo("cbzooming"), c.zoomIndex);
        EXPECT_EQ(combo("cbspacing"), c.spacingIndex);
        EXPECT_EQ(combo("cbAltTabStyle"), c.tabStyle);
        auto track = [&form](const char* name) {
            auto* bar = form->findChild<QSlider*>(name);
            return bar ? bar->value() : -100;
        };
        EXPECT_EQ(track("tbcontrast"), c.contrast - 4);
        EXPECT_EQ(track("tbtemperature"), c.temperature);
        auto ticked = [&form](const char* name) {
            auto* box = form->findChild<QCheckBox*>(name);
            return box != nullptr && box->isChecked();
        };
        EXPECT_EQ(ticked("CheckBoxAltgridcol"), c.altGrid == 1);
        EXPECT_EQ(ticked("CheckBoxCenteredToolbar"), c.centredToolbar == 1);

        for (const char* item : kZoomItems) {
            auto* action = form->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            EXPECT_EQ(action->isChecked(), std::string(item) == c.tickedZoomItem) << item;
        }

        const bool centred = c.tabStyle >= 3;
        for (QWidget* holder :
             {form->archive->titleTabs.alignPanel, form->windows.FormGwrap->PanelTitlePLTabAlign}) {
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(Centred(holder, 1200), centred) << holder->objectName().toStdString();
            if (!centred) {
                EXPECT_LE(HolderLeft(holder, 1200), 8) << holder->objectName().toStdString();
            }
        }

        // Buttons are rounded, tabs and links plain.
        const bool links = c.tabStyle == 1 || c.tabStyle == 4;
        auto* marker = form->findChild<QFrame*>(links ? "Shapelinkadd1" : "ShapeTitleAddb1");
        ASSERT_NE(marker, nullptr);
        const bool rounded = c.tabStyle == 0 || c.tabStyle == 3;
        EXPECT_EQ(marker->styleSheet().contains("border-radius: 6px"), rounded)
            << marker->styleSheet().toStdString();

        // On the browser page the theme title is selected again; elsewhere the choice stays.
        EXPECT_EQ(form->options->SelectedTitle, std::string(c.page) == "open" ? 6 : 2);
    }
}

} // namespace theme_apply_window_tests
