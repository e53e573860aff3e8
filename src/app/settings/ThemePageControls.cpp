/*
 * Ties the theme page's controls to the values in form.state.theme, in both directions. A handler
 * writes the user's choice into theme.current, then redraws, refits a part of the window or saves
 * and restarts; theme.fileValues is the copy that resets go back to. Named controls come from
 * form.designed, and one that is not found is skipped. ShowThemeValues carries the values back
 * with signals blocked, so filling the page runs no handler. Until flags.MainWindowReady is set,
 * the shared redraw and restart helpers do nothing.
 */
#include "app/settings/ThemePageControls.h"

#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/WindowLook.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/LocationCommands.h"
#include "app/places/SessionCommands.h"
#include "app/settings/AboutPage.h"
#include "app/settings/GeneralOptions.h"
#include "app/settings/OptionsNavigation.h"
#include "appearance/IconTables.h"
#include "appearance/ThemeControls.h"
#include "appearance/ThemeInstall.h"
#include "browser/ViewOptions.h"
#include "util/FileDialogs.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <filesystem>

namespace {

ThemeValues& Current(TFormKivch& form) {
    return form.state.theme.current;
}
const ThemeValues& ThemeOwn(TFormKivch& form) {
    return form.state.theme.fileValues;
}
bool Ready(TFormKivch& form) {
    return form.state.flags.MainWindowReady;
}

// The callers store their value first, so before the window is ready a choice is kept and just the
// redraw is dropped.
void Redraw(TFormKivch& form) {
    if (Ready(form)) form.hooks.ApplyThemeColors();
}

void RestartWhenReady(TFormKivch& form) {
    if (Ready(form)) SaveAndRestart(form);
}

// A user's choice in a list runs its handler with the chosen item (texts refilling the list
// do not).
void OnChoice(TFormKivch& form, const char* name, std::function<void(int)> handler) {
    // Qt emits activated even when the user picks the item already shown, so picking the same zoom
    // again still restarts. With the form as context object the connection ends with the form,
    // which keeps the captured reference from outliving it.
    if (auto* combo = form.designed.Get<QComboBox>(name))
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &form,
                         std::move(handler));
}

void OnLink(TFormKivch& form, const char* name, std::function<void()> handler) {
    if (auto* label = form.designed.Get<QWidget>(name)) OnLabelClick(label, std::move(handler));
}

// For lists whose item order is the digit itself: item 2 is stored as 2. A list with another order
// must translate its item first, as cbAltBar does. Qt's -1 for no item is dropped before it can
// reach the theme.
void SetDigitFromItem(TFormKivch& form, ThemeDigit digit, int item) {
    if (item < 0) return;
    Current(form).digit(digit) = item;
    Redraw(form);
}

// Any n other than 1 or 2 gives color3, so callers keep to 1 to 3. The reference lets the same
// function serve for reading and for assigning.
std::string& ColourOf(ThemeValues& values, int n) {
    return n == 1 ? values.color1 : n == 2 ? values.color2 : values.color3;
}

// The colour button's choice as a colour text; a cancelled dialog changes nothing.
void ChooseColour(TFormKivch& form, int n) {
    std::string& colour = ColourOf(Current(form), n);
    // A text that does not parse counts as 0 and goes through ResolveColor like the rest, so the
    // dialog still gets a colour to start on.
    const ThemeColor now = ResolveColor(ColorFromText(colour).value_or(0), form.state.systemColors);
    const QColor chosen =
        QColorDialog::getColor(QColor(RedOf(now), GreenOf(now), BlueOf(now)), &form);
    if (!chosen.isValid()) return;
    colour = ColorToText(RgbColor(chosen.red(), chosen.green(), chosen.blue()));
    Redraw(form);
}

// Puts the theme's own colour back. Colour 2 is tied to the temperature, so that returns to 0 with
// it and the program restarts, ready or not; colours 1 and 3 are just redrawn.
void ResetColour(TFormKivch& form, int n) {
    ColourOf(Current(form), n) = ColourOf(form.state.theme.fileValues, n);
    if (n == 2) Current(form).temperature = 0;
    Redraw(form);
    if (n == 2) SaveAndRestart(form);
}

// A pop-up menu below a label of the page.
void PopUpBelow(TFormKivch& form, const char* label, const char* menu) {
    auto* anchor = form.designed.Get<QWidget>(label);
    auto* popup = form.designed.Get<QMenu>(menu);
    if (anchor == nullptr || popup == nullptr) return;
    popup->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ConnectLists(TFormKivch& form) {
    OnChoice(form, "cbzooming", [&form](int item) {
        Current(form).zoom = ZoomOfItem(item);
        RestartWhenReady(form);
    });
    OnChoice(form, "cbspacing", [&form](int item) {
        // An item with no spacing of its own leaves the stored one alone, but the restart follows
        // all the same.
        if (const auto spacing = SpacingOfItem(item)) Current(form).spacing = *spacing;
        RestartWhenReady(form);
    });
    OnChoice(form, "cbSmallIconSize", [&form](int item) {
        if (item >= 0) Current(form).digit(ThemeDigit::SmallIconSizeIndex) = item;
        RestartWhenReady(form);
    });
    OnChoice(form, "cbAccentToolBar",
             [&form](int item) { SetDigitFromItem(form, ThemeDigit::ToolbarColorStyle, item); });
    OnChoice(form, "cbSolidAddress",
             [&form](int item) { SetDigitFromItem(form, ThemeDigit::AddressBarColorStyle, item); });
    OnChoice(form, "cbAltBar", [&form](int item) {
        // The check has to come before the translation: SetDigitFromItem sees the translated digit
        // and could no longer tell that no item was chosen.
        if (item >= 0)
            SetDigitFromItem(form, ThemeDigit::AddressFieldStyle, AddressFieldStyleOfItem(item));
    });
    OnChoice(form, "cbBoxAltBarStyle",
             [&form](int item) { SetDigitFromItem(form, ThemeDigit::AddressBarFrame, item); });
    OnChoice(form, "cbAltTabStyle", [&form](int item) {
        if (item < 0) return;
        Current(form).digit(ThemeDigit::TabStyle) = item;
        if (!Ready(form)) return;
        form.hooks.ApplyThemeColors();
        UpdateTabHeight(form);
    });
    OnChoice(form, "cbAltTabs", [&form](int item) {
        if (item < 0) return;
        Current(form).digit(ThemeDigit::TabHighlightStyle) = item;
        // At once, so the settings titles show the new highlight.
        ApplyTabColors(form);
        ShowOptionsPage(form, 6);
    });
}

// toggled and valueChanged also fire when code sets a control, unlike activated on the lists. That
// is why ShowThemeValues must block signals around its changes: otherwise showing a theme would
// run these handlers and write the values back.
void ConnectChecksAndBars(TFormKivch& form) {
    if (auto* box = form.designed.Get<QCheckBox>("CheckBoxCenteredToolbar"))
        QObject::connect(box, &QCheckBox::toggled, &form, [&form](bool on) {
            Current(form).digit(ThemeDigit::CenteredToolbar) = on ? 1 : 0;
            FitToolbarGroups(form);
        });
    if (auto* box = form.designed.Get<QCheckBox>("CheckBoxAltgridcol"))
        QObject::connect(box, &QCheckBox::toggled, &form, [&form](bool on) {
            Current(form).digit(ThemeDigit::AltGridColor) = on ? 1 : 0;
            ApplyGridAltColor(form);
        });
    if (auto* bar = form.designed.Get<QSlider>("tbtemperature")) {
        bar->setRange(-4, 4);
        QObject::connect(bar, &QSlider::valueChanged, &form, [&form](int position) {
            // Here the check comes first: a move before the window is ready is not even stored,
            // unlike a choice in the lists.
            if (!Ready(form)) return;
            Current(form).temperature = position;
            // A light preset gives way to the theme's own window colour.
            Current(form).color2 = ThemeOwn(form).color2;
            form.hooks.ApplyThemeColors();
        });
    }
    if (auto* bar = form.designed.Get<QSlider>("tbcontrast")) {
        bar->setRange(-4, 4);
        QObject::connect(bar, &QSlider::valueChanged, &form, [&form](int position) {
            if (!Ready(form)) return;
            Current(form).digit(ThemeDigit::Contrast) = ContrastOfTrackPosition(position);
            form.hooks.ApplyThemeColors();
        });
    }
}

void ConnectColours(TFormKivch& form) {
    for (int n = 1; n <= 3; ++n) {
        const std::string button = "ColorButton" + std::to_string(n);
        if (auto* colour = form.designed.Get<QAbstractButton>(QString::fromStdString(button)))
            QObject::connect(colour, &QAbstractButton::clicked, &form,
                             [&form, n] { ChooseColour(form, n); });
        const std::string reset = "LabelDefaultColor" + std::to_string(n);
        OnLink(form, reset.c_str(), [&form, n] { ResetColour(form, n); });
    }
    OnLink(form, "Labellightpresets",
           [&form] { PopUpBelow(form, "Labellightpresets", "PopupLightPresets"); });
    OnLink(form, "LabelColPresets",
           [&form] { PopUpBelow(form, "LabelColPresets", "PopupColPresets"); });
    // The action's name doubles as the preset's name. The handler captures the bare pointer, which
    // stays valid after the loop because it points at a string literal; a name built at run time
    // would need a std::string capture.
    for (const char* preset :
         {"lightdim", "lightlow", "lightgraphite", "lightmocha", "lightplum", "lightsenape"})
        if (auto* item = form.designed.Get<QAction>(preset))
            QObject::connect(item, &QAction::triggered, &form,
                             [&form, preset] { ApplyLightPreset(form, preset); });
    // Qt's setValue emits nothing when the value stays the same. With a theme opacity of 90 and
    // the box at 70, setValue(90) signals the change; with the box already at 90 the handler is
    // called directly, so the click still takes effect.
    OnLink(form, "LabelDefaultOpacity", [&form] {
        if (form.options->SpinEditOpacity->value() == ThemeOwn(form).opacity)
            SpinEditOpacityChange(form, ThemeOwn(form).opacity);
        else
            form.options->SpinEditOpacity->setValue(ThemeOwn(form).opacity);
    });
    OnLink(form, "LabelTheme", [&form] {
        const std::string folder = form.state.folders.ConfFolder + "themes/";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ShellOpen(folder, MainShellContext(form), *form.windows.FormDlg);
    });
}

ThemeToolContext ThemeToolsOf(TFormKivch& form) {
    AppState& state = form.state;
    ThemeToolContext context;
    context.folders = {state.folders.ShareFolder, state.folders.ConfFolder};
    context.tools = ToolLocationsOf(form);
    context.system = state.systemColors;
    context.metacharacterMode = state.processOptions.metacharacterMode;
    context.desktopFolder = DesktopFolder(state);
    return context;
}

// A theme of the selector's list: the built-in one, a shipped archive or one the user picks.
void SelectTheme(TFormKivch& form, int entry) {
    std::string archive;
    if (entry == kCustomThemeEntry)
        archive = AskFileToOpen(&form, {DesignedDialogTitle(form, "OpenDialogTheme"),
                                        {},
                                        {},
                                        "Themes (*.theme.7z *.theme.zip *.theme.rar)"});
    ThemeToolContext context = ThemeToolsOf(form);
    ChangeTheme(entry, archive, form.state.theme, context);
    // ChangeTheme gets the theme state but not the form, so the window's opacity and tab height
    // are brought into line here. Saving and restarting are left to the caller.
    ApplyOpacity(form);
    UpdateTabHeight(form);
}

void SaveThemeClick(TFormKivch& form) {
    // A missing field reads as empty text, so without Edit1 the function ends in the warning below
    // and not in a null access.
    const auto text = [&form](const char* edit) {
        auto* field = form.designed.Get<QLineEdit>(edit);
        return field != nullptr ? field->text().toStdString() : std::string();
    };
    if (text("Edit1").empty()) {
        form.windows.FormDlg->ShowWarningMessage(Text(form, 1133));
        return;
    }
    AppState& state = form.state;
    ThemeSettings& theme = state.theme;
    ThemeToolContext context = ThemeToolsOf(form);
    SaveThemeRequest request{text("Edit1"),
                             text("Edit2"),
                             text("Edit3"),
                             GetThemeFolder(theme, context.folders) + theme.current.themeFolder,
                             {}};
    // The pictures the built-in look shows: the light or the dark set, as the window loads them.
    const bool dark = ColorLuminance(state.systemColors[SystemColor::Window]) <= 128;
    // The limit belongs to the dark side: a window luminance of 128 takes the dark pictures, 129
    // the light ones.
    request.builtInPictures = BuiltInThemePictures(state.folders.ShareFolder + "icons/", dark);
    const SaveThemeResult result = SaveTheme(request, theme, context);

    MessageDialogs& dialogs = *form.windows.FormDlg;
    constexpr int kTextDone = 908, kTextCannotCreate = 1019, kTextExists = 1020,
                  kTextDangerous = 684;
    // Done alone touches the page, with the licence text and folder that SaveTheme reports back.
    // The other outcomes just show a message, so the typed fields stay for another attempt.
    switch (result.outcome) {
    case SaveThemeOutcome::Done:
        if (auto* licence = form.designed.Get<QLineEdit>("Edit3"))
            licence->setText(QString::fromStdString(result.licence));
        if (auto* label = form.designed.Get<QLabel>("LabelTheme1"))
            label->setToolTip(QString::fromStdString(result.newThemeFolder));
        dialogs.ShowInfoMessage(Text(form, kTextDone) + " " + result.detail);
        break;
    case SaveThemeOutcome::AlreadyExists:
        dialogs.ShowErrorMessage(result.detail + " " + Text(form, kTextExists));
        break;
    case SaveThemeOutcome::Refused:
        dialogs.ShowWarningMessage(Text(form, kTextDangerous) + " " + result.detail);
        break;
    case SaveThemeOutcome::Failed:
        dialogs.ShowErrorMessage(Text(form, kTextCannotCreate));
        break;
    }
}

void ConnectThemeChoice(TFormKivch& form) {
    OnChoice(form, "ComboBoxTheme", [&form](int item) {
        if (!Ready(form) || item < 0) return;
        SelectTheme(form, item);
        SaveAndRestart(form);
    });
    if (auto* reset = form.designed.Get<QAbstractButton>("ThemeReset"))
        QObject::connect(reset, &QAbstractButton::clicked, &form, [&form] {
            if (auto* list = form.designed.Get<QComboBox>("ComboBoxTheme")) {
                const QSignalBlocker blocker(list);
                list->setCurrentIndex(0);
            }
            // Unlike a pick in the list, the reset neither checks MainWindowReady nor restarts
            // here.
            SelectTheme(form, 0);
        });
    OnLink(form, "themesave_label", [&form] { SaveThemeClick(form); });
    // Each is one line of the theme's file, the name a folder's too.
    for (const char* name : {"Edit1", "Edit2", "Edit3"})
        if (auto* edit = form.designed.Get<QLineEdit>(name)) TakeOneLineOnly(edit);
    if (auto* about = form.designed.Get<QAbstractButton>("baboutthemes"))
        QObject::connect(about, &QAbstractButton::clicked, &form,
                         [&form] { OpenThemesPage(form); });
}

// The selector's entry of a theme: the built-in one, a shipped one, else "Custom".
int ThemeEntryOf(const std::string& themeName) {
    if (themeName == kBuiltInThemeName) return 0;
    // Entry 1 belongs to kShippedThemeArchives[0], entry 2 to [1] and so on, as entry 0 is the
    // built-in theme. The array therefore has to follow the selector's order. A name found nowhere
    // ends as the custom entry.
    for (int entry = 1; entry < kCustomThemeEntry; ++entry)
        if (ThemeNameOfArchive(kShippedThemeArchives[entry - 1]) == themeName) return entry;
    return kCustomThemeEntry;
}

} // namespace

void ShowThemeValues(TFormKivch& form) {
    const ThemeValues& values = Current(form);
    const auto setIndex = [&form](const char* name, int index) {
        if (auto* combo = form.designed.Get<QComboBox>(name)) {
            const QSignalBlocker blocker(combo);
            // An index past the end leaves the list with no selection: with 4 items, 3 is shown
            // and 4 becomes -1. So a digit the list has no item for shows as blank, not as a wrong
            // choice.
            combo->setCurrentIndex(index < combo->count() ? index : -1);
        }
    };
    setIndex("ComboBoxTheme", ThemeEntryOf(form.state.theme.themeName));
    setIndex("cbzooming", ZoomItemIndex(values.zoom));
    setIndex("cbspacing", SpacingItemIndex(values.spacing));
    setIndex("cbSmallIconSize", values.digit(ThemeDigit::SmallIconSizeIndex));
    setIndex("cbAccentToolBar", values.digit(ThemeDigit::ToolbarColorStyle));
    setIndex("cbSolidAddress", values.digit(ThemeDigit::AddressBarColorStyle));
    setIndex("cbAltBar", AddressFieldItemIndex(values.digit(ThemeDigit::AddressFieldStyle)));
    setIndex("cbBoxAltBarStyle", values.digit(ThemeDigit::AddressBarFrame));
    setIndex("cbAltTabStyle", values.digit(ThemeDigit::TabStyle));
    setIndex("cbAltTabs", values.digit(ThemeDigit::TabHighlightStyle));
    const auto setCheck = [&form](const char* name, bool on) {
        if (auto* box = form.designed.Get<QCheckBox>(name)) {
            const QSignalBlocker blocker(box);
            box->setChecked(on);
        }
    };
    setCheck("CheckBoxCenteredToolbar", values.digit(ThemeDigit::CenteredToolbar) == 1);
    setCheck("CheckBoxAltgridcol", values.digit(ThemeDigit::AltGridColor) == 1);
    const auto setTrack = [&form](const char* name, int position) {
        if (auto* bar = form.designed.Get<QSlider>(name)) {
            const QSignalBlocker blocker(bar);
            bar->setValue(position);
        }
    };
    // Qt clamps to the slider's range, so the -4 to 4 of ConnectChecksAndBars should be in place
    // before: in Qt's default range of 0 to 99 a temperature of -3 would show as 0.
    setTrack("tbtemperature", values.temperature);
    setTrack("tbcontrast", ContrastTrackPosition(values.digit(ThemeDigit::Contrast)));
    // The zoom menu ticks the same item as the list, so an unlisted zoom ticks 100%.
    const int zoomItem = ZoomItemIndex(values.zoom);
    for (size_t i = 0; i < browser::ZoomItems().size(); ++i)
        if (auto* item = form.designed.Get<QAction>(browser::ZoomItems()[i].menuItem)) {
            // An action has to be checkable before it can show a tick. With zoomItem 2 the action
            // of ZoomItems()[2] is ticked and the others are cleared, so no tick of an earlier
            // zoom is left.
            item->setCheckable(true);
            item->setChecked(int(i) == zoomItem);
        }
    const QSignalBlocker blocker(form.options->SpinEditOpacity);
    form.options->SpinEditOpacity->setValue(values.opacity);
}

void ApplyLightPreset(TFormKivch& form, const char* preset) {
    ThemeValues& values = Current(form);
    // Each preset starts from the theme's own colour and not from the last preset, so choosing two
    // in a row gives the second one's result, not a mix.
    values.color2 = ThemeOwn(form).color2;
    const SystemColors& system = form.state.systemColors;
    const ThemeColor window = ColorFromText(values.color2.substr(0, 255)).value_or(0);
    // When LightPresetColor gives no colour, color2 keeps the theme's own value set above; the
    // restart follows anyway.
    if (const auto colour = LightPresetColor(preset, window, values.temperature, system))
        values.color2 = ColorToText(*colour);
    Redraw(form);
    SaveAndRestart(form);
}

// Call once per form: a second call would connect the lambdas again, and one click would then run
// its handler twice. The sliders' ranges are set in here too, so it belongs before
// ShowThemeValues.
void ConnectThemePage(TFormKivch& form) {
    ConnectLists(form);
    ConnectChecksAndBars(form);
    ConnectColours(form);
    ConnectThemeChoice(form);
}
