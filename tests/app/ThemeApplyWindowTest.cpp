// Applying the theme: the theme page shows the values in use, the zoom menu ticks the zoom, the
// tab rows sit at the left or in the middle and the tabs are rounded or plain by the tab style,
// and on the browser page the theme title of the settings is selected again.
#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/window/MainPages.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/TitleTabLook.h"
#include "appearance/SystemColors.h"
#include "appearance/ThemeSettings.h"
#include "app/frame/BrowserView.h"
#include "options/UnitPM.h"
#include "support/TempFolder.h"
#include "tasks/UnitGwrap.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <filesystem>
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
             {form->archive->titleTabs.alignPanel, form->windows.FormGwrap->PanelTitlePLTabAlign,
              form->windows.FormPM->PanelTitlePMTabAlign}) {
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

namespace {

struct StyleCase {
    int style;  // the address-bar style preset
    int layout; // its breadcrumb layout
    bool compact;
};

const StyleCase kStyles[] = {
    {1, 0, false}, // "KDE, Windows": arrows
    {2, 1, false}, // "Cinnamon, Mate": separator lines, underlined levels
    {3, 2, false}, // "Gnome": "/" between the levels
    {4, 1, true},  // "Mac": the current level alone
};

QColor Resolved(const TFormKivch& form, ThemeColor colour) {
    return ToQColor(colour, form.state.systemColors);
}

bool Shown(TFormKivch& form, const QString& name) {
    auto* widget = form.designed.Get<QWidget>(name);
    return widget != nullptr && !widget->isHidden();
}

} // namespace

TEST(ThemeApply, TheAddressBarStyleDecoratesTheBreadcrumb) {
    ScratchUser user;
    testing_support::TempFolder folder;
    const std::string deep = folder.path() + "one/two/three/";
    std::filesystem::create_directories(deep);
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    form->resize(1400, 700);
    // The accent field style: hover colours differ between underlined levels and the others.
    form->state.theme.current.digit(ThemeDigit::AddressFieldStyle) = 2;
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        SetStylePreset(*form, c.style);
        form->browserView->BrowsePath(deep);
        if (c.style == 1) form->hooks.ApplyThemeColors();
        QApplication::processEvents();
        EXPECT_EQ(form->state.browserView.AddressBarShape, c.layout);

        EXPECT_EQ(Shown(*form, "ImageAddress"), !c.compact);
        EXPECT_EQ(Shown(*form, "PanelAddress0"), !c.compact);
        EXPECT_EQ(Shown(*form, "ImageAddress7"), c.layout == 0);
        EXPECT_EQ(Shown(*form, "PanelAdArchive4"), c.layout == 1);
        const QColor pen = Resolved(*form, form->state.palette.accentShade1);
        for (int k = 0; k < 12; ++k) {
            const QString name = QString("ShapeAddress%1").arg(k);
            auto* line = form->designed.Get<QWidget>(name);
            ASSERT_NE(line, nullptr) << name.toStdString();
            EXPECT_EQ(!line->isHidden(), c.layout == 1) << name.toStdString();
            if (c.layout == 1) {
                EXPECT_EQ(line->palette().color(QPalette::WindowText), pen) << name.toStdString();
            }
        }
        for (const char* holder : {"PanelAddress6", "PanelAdArchive2"}) {
            auto* panel = form->designed.Get<QWidget>(holder);
            ASSERT_NE(panel, nullptr);
            auto* caption = panel->findChild<QLabel*>(QString(holder) + "Caption");
            ASSERT_NE(caption, nullptr) << holder;
            EXPECT_EQ(caption->text(), c.layout == 2 ? "/" : "") << holder;
            EXPECT_EQ(!caption->isHidden(), c.layout == 2) << holder;
        }

        // Underlined levels: the crumb panel is a line under its label.
        auto* crumb = form->designed.Get<QWidget>("PanelLCA8");
        auto* label = form->designed.Get<QWidget>("LabelClickAddress8");
        ASSERT_NE(crumb, nullptr);
        ASSERT_TRUE(Shown(*form, "PanelLCA8"));
        const bool underlined = c.layout == 2 || (c.layout == 1 && !c.compact);
        if (underlined) {
            EXPECT_EQ(crumb->height(), form->state.sizes.LinkLineSize);
            EXPECT_EQ(crumb->geometry().bottom(), label->geometry().bottom());
        } else {
            EXPECT_EQ(crumb->height(), label->height());
        }

        // The levels are written in the text colour, not in the address field's pen colour.
        const QColor field = form->browser->PanelClickAddress->palette().color(QPalette::Window);
        EXPECT_NE(label->palette().color(QPalette::WindowText), field);
        EXPECT_EQ(label->palette().color(QPalette::WindowText),
                  QApplication::palette().color(QPalette::WindowText));

        // The hover colour of a level follows the layout.
        const ThemeColor hover =
            underlined ? form->state.palette.accentShade2 : form->state.palette.accentShade3;
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(label, &enter);
        EXPECT_EQ(crumb->palette().color(QPalette::Window), Resolved(*form, hover));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
    }
}

TEST(ThemeApply, SettingsTitleHoldersAndTabLabelsFollowTheTabStyle) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    SetMainPage(*form, "defaults");
    for (int style : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("tab style " + std::to_string(style));
        form->state.theme.current.digit(ThemeDigit::TabStyle) = style;
        form->hooks.ApplyThemeColors();
        SelectOptionsPage(*form, 3);
        QApplication::processEvents();
        const bool links = style == 1 || style == 4;
        const bool buttons = style == 0 || style == 3;
        for (int n : {3, 5}) {
            QFrame* holder = form->options->ShapeOptions[size_t(n - 1)];
            QWidget* title = holder->parentWidget();
            ASSERT_NE(title, nullptr);
            const QRect whole = title->rect();
            if (links) {
                EXPECT_EQ(holder->geometry(),
                          QRect(0, 0, form->state.sizes.LinkLineSize + 2, whole.height()))
                    << n;
            } else if (buttons) {
                EXPECT_EQ(holder->geometry(), whole.adjusted(6, 6, -6, -6)) << n;
            } else {
                EXPECT_EQ(holder->geometry(), whole) << n;
            }
            EXPECT_EQ(holder->styleSheet().contains("border-radius: 6px"), buttons)
                << holder->styleSheet().toStdString();
        }
        // The holder lies behind its title's text.
        QFrame* selected = form->options->ShapeOptions[2];
        EXPECT_FALSE(selected->isHidden());
        EXPECT_LT(
            selected->parentWidget()->children().indexOf(selected),
            selected->parentWidget()->children().indexOf(form->options->LabelTitleOptions[2]));

        const int spacing = buttons ? 6 : 0;
        for (QLabel* label : {form->archive->titleTabs.labels[0],
                              static_cast<QLabel*>(form->windows.FormPM->LabelTitlePM1)}) {
            EXPECT_EQ(label->contentsMargins().left(), 10 + spacing)
                << label->objectName().toStdString();
            EXPECT_EQ(label->contentsMargins().right(), 10 + spacing)
                << label->objectName().toStdString();
        }
        EXPECT_EQ(form->windows.FormGwrap->LabelTitle[0]->contentsMargins().left(), spacing);
    }
}

TEST(ThemeApply, ThePasswordManagerTabRowIsAlignedAndDrawnByTheTabStyle) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    TFormPM& manager = *form->windows.FormPM;
    ASSERT_NE(manager.PanelTitlePM, nullptr);
    ASSERT_EQ(manager.PanelTitlePMTabAlign->parentWidget(), manager.PanelTitlePM);
    for (int style : {0, 2, 3, 4}) {
        SCOPED_TRACE("tab style " + std::to_string(style));
        form->state.theme.current.digit(ThemeDigit::TabStyle) = style;
        form->hooks.ApplyThemeColors();
        manager.show();
        QApplication::processEvents();
        EXPECT_EQ(Centred(manager.PanelTitlePMTabAlign, 1200), style >= 3);
        // The title bar takes the theme's title bar height and colour like the main window's.
        EXPECT_EQ(manager.PanelTitlePM->height(), form->state.sizes.TitleBarHeight);
        EXPECT_EQ(manager.PanelTitlePM->palette().color(QPalette::Window),
                  Resolved(*form, form->state.tabColors.titleBar));
        const bool links = style == 4;
        QFrame* marker = links ? manager.Shapelinkpm[1] : manager.ShapeTitlePMb[1];
        EXPECT_FALSE(marker->isHidden());
        EXPECT_EQ(marker->styleSheet().contains("border-radius: 6px"), style == 0 || style == 3)
            << marker->styleSheet().toStdString();
        // The tab's marker lies under its label, in the same place.
        if (!links) {
            EXPECT_EQ(marker->parentWidget(), manager.LabelTitlePM2->parentWidget());
            EXPECT_EQ(marker->geometry().center().x(),
                      manager.LabelTitlePM2->geometry().center().x());
        }
        manager.hide();
    }
}

} // namespace theme_apply_window_tests
