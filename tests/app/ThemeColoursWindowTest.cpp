// The theme's colours on the windows: the window colour on every window's background, the
// contrast and the colour temperature on the panels and bars drawn in steps of it.
#include "AppTestSupport.h"
#include "app/frame/OptionsPages.h"
#include "app/window/MainPages.h"
#include "app/window/WindowColours.h"
#include "appearance/SystemColors.h"
#include "options/UnitPM.h"
#include "util/UnitDrop.h"

#include <QApplication>
#include <QImage>
#include <QSlider>
#include <gtest/gtest.h>

namespace theme_colours_window_tests {

using namespace app_test;

namespace {

constexpr const char* kPureRed = "$000000FF"; // red is the low byte

QColor WindowColourOf(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

QColor Named(TFormKivch& form, const char* name) {
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(name));
    return widget ? WindowColourOf(widget) : QColor();
}

// The share of the window's pixels that are exactly red, as a screenshot shows them.
double RedShare(QWidget& window) {
    const QImage shot = window.grab().toImage();
    int64_t red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += QColor(shot.pixel(x, y)) == QColor(255, 0, 0) ? 1 : 0;
    return double(red) / double(int64_t(shot.width()) * shot.height());
}

void UseWindowColour(TFormKivch& form, const char* colour) {
    form.state.theme.fileValues.color2 = colour;
    form.state.theme.current.color2 = colour;
}

} // namespace

TEST(ThemeColours, ARedWindowColourMakesEveryWindowRedButTheDropTarget) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    form->resize(900, 600);
    UseWindowColour(*form, kPureRed);
    form->hooks.ApplyThemeColors();
    QApplication::processEvents();

    EXPECT_EQ(WindowColourOf(form.get()), QColor(255, 0, 0));
    EXPECT_EQ(Named(*form, "PanelBottom"), QColor(255, 0, 0));
    EXPECT_EQ(WindowColourOf(form->windows.FormPM), QColor(255, 0, 0));
    EXPECT_NE(WindowColourOf(form->windows.FormDrop), QColor(255, 0, 0));
    // Not just a field: a good part of the window is red on screen.
    EXPECT_GT(RedShare(*form), 0.2);
}

TEST(ThemeColours, TheWindowColourStaysAfterARestart) {
    ScratchUser user;
    {
        auto form = ShownProgram();
        ASSERT_TRUE(form);
        UseWindowColour(*form, kPureRed);
        form->hooks.ApplyThemeColors();
        form->close();
    }
    auto again = ShownProgram();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state.theme.current.color2, kPureRed);
    EXPECT_EQ(WindowColourOf(again.get()), QColor(255, 0, 0));
}

// Moving the theme page's track bars redraws the panels drawn in steps of the window colour.
TEST(ThemeColours, ContrastAndTemperatureChangeThePanelsOnScreen) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    UseWindowColour(*form, "$00808080");
    form->hooks.ApplyThemeColors();
    SetMainPage(*form, "defaults");
    form->options->ShowPage(6);
    struct Case {
        const char* bar;
        int position;
    };
    for (const Case& c : {Case{"tbcontrast", 4}, Case{"tbcontrast", -4}, Case{"tbtemperature", 4},
                          Case{"tbtemperature", -4}}) {
        auto* bar = form->findChild<QSlider*>(c.bar);
        ASSERT_NE(bar, nullptr) << c.bar;
        const QColor before = Named(*form, "PanelInfoGeneral");
        const QColor title = Named(*form, "BevelTitleOptions6");
        bar->setValue(c.position);
        EXPECT_NE(Named(*form, "PanelInfoGeneral"), before) << c.bar << " " << c.position;
        EXPECT_NE(Named(*form, "BevelTitleOptions6"), title) << c.bar << " " << c.position;
        // The window colour itself stays the theme's.
        EXPECT_EQ(WindowColourOf(form.get()), QColor(128, 128, 128)) << c.bar;
    }
}

} // namespace theme_colours_window_tests
