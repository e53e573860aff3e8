/*
 * Binds the style menu, its presets and a few clickable labels to their commands, and holds the
 * code those commands run. ConnectStyleMenu collects pairs of a widget name and a function, hands
 * them to ConnectDesignedCommands, and wires the plain labels by their click events. When a preset
 * item is chosen, its own name is the key to a table of values, which are then written to the
 * form's state and passed to the setters. The handlers keep a pointer or reference to the form, so
 * the form has to outlive them.
 */
#include "app/input/StyleMenuWindow.h"

#include "app/frame/BrowserPage.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/MainWindowDesign.h"
#include "app/browser/SearchCommands.h"
#include "app/places/SessionCommands.h"
#include "app/places/SidePanelWindow.h"
#include "app/frame/MainWindow.h"
#include "app/browser/ViewCommands.h"
#include "app/frame/WidgetNames.h"
#include "appearance/ThemeColors.h"
#include "browser/SidePanelRules.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// The text of "Extract here (in new folder)" and of "Extract here".
constexpr int kExtractHereNewText = 76;
constexpr int kExtractHereText = 946;

// The style menu opens right-aligned at the top right corner of the style button.
void PopupAtStyleButton(TFormKivch& form, const char* menuName) {
    auto* menu = form.designed.Get<QMenu>(QString::fromLatin1(menuName));
    QWidget* button = form.browser->BtnStyle;
    if (menu == nullptr || button == nullptr) return;
    // The button's top right corner in screen coordinates becomes the menu's top right corner.
    // With that corner at x 1200 and a size hint 180 wide, the menu opens at x 1020. The size hint
    // is used because a menu that has not been shown yet has no final width.
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    menu->popup(QPoint(corner.x() - menu->sizeHint().width(), corner.y()));
}

// The tool-bar buttons that open a menu: a small arrow button right of its command.
void ConnectActionMenus(TFormKivch& form) {
    const std::pair<const char*, const char*> menus[] = {{"ButtonAddActions", "PopupMenuType"},
                                                         {"ButtonConvertActions", "PopupMenuType"},
                                                         {"ButtonExtractActions", "pmquickextract"},
                                                         {"Buttonopenactions", "pmtopen"},
                                                         {"Buttonfmactions1", "PopupMenuRename"}};
    for (const auto& [button, menu] : menus) {
        // The lookup may find nothing, so the arrow is set only on a button that exists.
        if (auto* arrow = form.designed.Get<QToolButton>(QString::fromLatin1(button)))
            arrow->setArrowType(Qt::DownArrow);
        ConnectDropDownMenu(form, QString::fromLatin1(button), QString::fromLatin1(menu));
    }
}

} // namespace

void ApplyLookPreset(TFormKivch& form, const std::string& item) {
    const browser::LookPreset* preset = browser::LookPresetOf(item);
    if (preset == nullptr) return;
    AppState& state = form.state;
    // The menu bar choice is only stored here, so it must be written before SaveAndRestart at the
    // end. The other values go through their setters.
    state.settings.ShowMenuBar = preset->showMenuBar;
    SetToolbarSize(form, preset->toolbarSize);
    SetSidebarMode(form, preset->sidebarMode);
    SetViewPreset(form, preset->viewStyle, preset->iconPreset);
    ShowSidePanel(form, preset->bottomPanel);
    SetStylePreset(form, preset->addressBarStyle);
    SaveAndRestart(form);
}

void ApplyColourPreset(TFormKivch& form, const std::string& item) {
    const browser::ColourPreset* preset = browser::ColourPresetOf(item);
    if (preset == nullptr) return;
    AppState& state = form.state;
    const ThemeColor window = state.systemColors[SystemColor::Window];
    // The third accent depends on how light the system's window colour is, so the same preset can
    // give a different color3 on a dark desktop than on a light one. The first accent is taken
    // from the preset as it is.
    const int luminance = browser::Luminance(RedOf(window), GreenOf(window), BlueOf(window));
    state.theme.current.color1 = ColorToText(preset->first);
    state.theme.current.color3 = ColorToText(browser::ThirdAccentColour(*preset, luminance));
    // Before the first show is done only the colour texts are stored, and the hook that applies
    // them is not called.
    if (state.flags.FirstShowDone) form.hooks.ApplyThemeColors();
}

void ImageListSearchClick(TFormKivch& form) {
    // Only states 0 and 2 react. A click in state 1 neither opens the menu nor cancels anything.
    switch (form.state.browserView.BusyState) {
    case 0: {
        QWidget* search = form.browser->PanelListSearch;
        // The right edge of the search panel, in the form's own coordinates, is where
        // PopupBelowBars is told to place the menu.
        const int right = search->mapTo(&form, QPoint(search->width(), 0)).x();
        PopupBelowBars(form, "pmresetsearch", right);
        break;
    }
    case 2:
        // Stop: the running scan, list tool or child process ends at its next test; the
        // program itself goes on.
        form.hooks.RequestCancel();
        break;
    default:
        break;
    }
}

void LabelExtHereClick(TFormKivch& form) {
    auto* label = form.designed.Get<QLabel>("LabelExtHere");
    const std::string caption = label ? label->text().toStdString() : std::string();
    const LanguageState& language = form.state.language;
    // The mode is read back from the label's caption, so the label must carry exactly the current
    // language's text. A missing label or another caption leaves "*smart". The second test runs
    // last and wins if a language uses one text for both.
    std::string mode = "*smart";
    if (caption == language.Text(kExtractHereText)) mode = "*here";
    if (caption == language.Text(kExtractHereNewText)) mode = "*new";
    ExtractToFolder(form, "", mode, "selected");
}

void ConnectStyleMenu(TFormKivch& form) {
    TFormKivch* window = &form;
    std::vector<DesignedCommand> commands;
    const auto add = [&](const char* name, std::function<void(TFormKivch&)> run) {
        commands.push_back({name, std::move(run)});
    };
    const auto styleMenu = [](TFormKivch& f) { PopupAtStyleButton(f, "pmstyle"); };
    add("BtnStyle", styleMenu);
    add("pmshowstylemenu", styleMenu);
    for (const char* item :
         {"pmspclassic", "pmspminimal", "pmspmodern", "pmspold", "pmsppostmodern"}) {
        // The closure keeps its own copy of the name, because it runs long after this loop has
        // ended.
        const std::string name = item;
        add(item, [name](TFormKivch& f) { ApplyLookPreset(f, name); });
    }
    for (const char* item :
         {"MenuItemColBeos", "MenuItemColMint", "MenuItemColUbuntu", "MenuItemColWindows"}) {
        const std::string name = item;
        add(item, [name](TFormKivch& f) { ApplyColourPreset(f, name); });
    }
    add("ImageListSearch", ImageListSearchClick);
    // No system search window here: the item stays hidden.
    add("pmsearchdrag", [](TFormKivch& f) { SearchPrompt(f); });
    if (auto* item = form.designed.Get<QAction>("pmsearchdrag")) item->setVisible(false);
    ConnectDesignedCommands(form, commands);
    ConnectActionMenus(form);

    OnWidgetClick(form.designed.Get<QWidget>("ImageFlat"),
                  [window] { PopupAtStyleButton(*window, "pmstyle"); });
    OnWidgetClick(form.designed.Get<QWidget>("LabelExtHere"),
                  [window] { LabelExtHereClick(*window); });
    if (auto* more = form.designed.Get<QWidget>("ImageFlattestmore"))
        OnWidgetClick(more, [window, more] {
            // The position is worked out at the click, so the menu follows the label after a
            // resize. The null test above is needed because the handler uses the pointer directly.
            PopupBelowBars(*window, "pmtestinfolist", more->mapTo(window, QPoint(0, 0)).x());
        });
}
