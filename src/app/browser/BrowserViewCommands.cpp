/*
 * Carries out the view menu choices of the browser. A setter stores the chosen value in
 * form.state.settings, ticks the matching menu items by their designed names and, where the choice
 * shows at once, updates the widgets or the listing. ConnectBrowserViewCommands ties menu clicks
 * to these setters; for an on/off switch the handler works out the next value from the stored
 * setting, not from the tick. Setters can also be called directly, so out-of-range values are
 * handled in them.
 */
#include "app/browser/BrowserViewCommands.h"

#include "app/places/AddressBarWindow.h"
#include "app/frame/BrowserPage.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/input/KeyboardActions.h"
#include "app/frame/MainWindowAccess.h"
#include "app/places/SessionCommands.h"
#include "app/places/SidePanelWindow.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "browser/AddressBarLook.h"
#include "browser/BrowserColumns.h"
#include "app/frame/BrowserView.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <array>

namespace {

// The checksum menu items by algorithm number 1..17.
constexpr std::array<const char*, 17> kChecksumItems = {
    "pob_adler",   "pob_crc16",   "pob_crc24",  "pob_crc32",   "pob_crc64",    "pob_edonkey",
    "pob_md4",     "pob_md5",     "pob_ripemd", "pob_sha1",    "pob_blake2s",  "pob_sha256",
    "pob_sha3256", "pob_blake2b", "pob_sha512", "pob_sha3512", "pob_whirlpool"};

// The address field styles 0..4.
constexpr std::array<const char*, 5> kStyleItems = {"mbtext", "mbkde", "mbgnome", "mbgnome4",
                                                    "mbmac"};

constexpr std::array<const char*, 3> kToolbarItems = {"pmtool1", "pmtool2", "pmtool3"};

// Does nothing when no action has that name. The action is made checkable first, since only a
// checkable QAction can show a tick.
void SetChecked(TFormKivch& form, const char* name, bool checked) {
    if (auto* action = form.designed.Get<QAction>(name)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

// Tests the panel's own hidden state, not isVisible(), so the answer does not depend on whether
// the main window is on screen yet.
bool BrowserPageShown(TFormKivch& form) {
    return !form.browser->PanelOpen->isHidden();
}

} // namespace

void SetChecksumAlgorithm(TFormKivch& form, int kind) {
    form.state.settings.BrowserHashAlgorithm = kind;
    form.browserView->SetColumnCaptions();
    UpdateColumnMenusFromList(form);
    for (size_t k = 0; k < kChecksumItems.size(); ++k)
        SetChecked(form, kChecksumItems[k], int(k) + 1 == kind);
    // Kinds count from 1 and combo rows from 0: kind 8 selects row 7. Any other kind gives -1,
    // which clears the combo's selection.
    if (auto* combo = form.designed.Get<QComboBox>("cbBrowserHash"))
        combo->setCurrentIndex(kind >= 1 && kind <= 17 ? kind - 1 : -1);
}

void SetSimpleSearch(TFormKivch& form, int on) {
    form.state.settings.SimpleSearch = on;
    // Another value is stored all the same, but leaves the tick as it was.
    if (on == 0 || on == 1) SetChecked(form, "msimplesearch", on == 1);
}

void SetRecursiveSearch(TFormKivch& form, int on) {
    form.state.settings.SearchRecursive = on;
    if (on != 0 && on != 1) return;
    SetChecked(form, "mrecsearch", on == 1);
    SetChecked(form, "pmsrec", on == 1);
    if (form.windows.FormInput != nullptr)
        form.windows.FormInput->CheckBoxInputRecoursive->setChecked(on == 1);
}

void SetToolbarPreset(TFormKivch& form, int preset) {
    // A reference, so that with preset -1 the ticks below follow the kept value: -1 with 2 stored
    // ticks "pmtool2". A stored value outside 1..3 leaves the ticks untouched.
    int& stored = form.state.settings.ToolbarVisible;
    if (preset != -1) stored = preset;
    if (stored >= 1 && stored <= 3)
        for (size_t k = 0; k < kToolbarItems.size(); ++k)
            SetChecked(form, kToolbarItems[k], int(k) + 1 == stored);
    // The start-up sequence has laid the bar out already for the stored set.
    if (preset != -1) ApplyToolbarStyle(form);
}

void SetStylePreset(TFormKivch& form, int style, bool restart) {
    form.state.settings.BreadcrumbAddress = style;
    for (size_t k = 0; k < kStyleItems.size(); ++k)
        SetChecked(form, kStyleItems[k], int(k) == style);
    // A style without a look leaves the address bar as it is, although the setting is already
    // stored and the style items are unticked.
    if (const auto look = browser::AddressBarLookOfStyle(style)) {
        form.state.browserView.AddressBarShape = look->shape;
        form.state.addressBar.AddressBarCompact = look->compact;
        // "Text": the typed address is the address bar.
        form.browser->PanelClickAddress->setVisible(style != 0);
        // The typed field and the breadcrumb panel exclude each other: style 0 shows the field,
        // the others the panel.
        form.browser->EditOpenInInteractive->setEnabled(style == 0);
        form.browser->EditOpenInInteractive->setVisible(style == 0);
        // The arrow-less and compact styles have colours and a decoration of their own.
        if (style >= 2)
            form.hooks.ApplyThemeColors();
        else
            DecorateBreadcrumb(form);
        LayoutBreadcrumb(form);
    }
    // Last, so that the new style is already in the settings when they are saved.
    if (restart) SaveAndRestart(form);
}

void SetAddressBarOption(TFormKivch& form, int state) {
    form.state.settings.AddressBarMode = state;
    if (state == 0) form.browser->PanelListBar->hide();
    if (state == 1) form.browser->PanelListBar->show();
}

void ShowSmartSortCheck(TFormKivch& form) {
    SetChecked(form, "msmartsort", form.state.settings.SmartNameSort);
}

void RefreshListing(TFormKivch& form) {
    form.browserView->ClearListingSignatures();
    form.browserView->ReloadLocation();
}

void SetDirsBeforeFilesOption(TFormKivch& form, bool on) {
    form.state.settings.DirsBeforeFiles = on ? 1 : 0;
    SetChecked(form, "mdirbeforefiles", on);
    // With the browser page hidden only the setting and the tick change.
    if (BrowserPageShown(form)) RefreshListing(form);
}

void SetFlatArchives(TFormKivch& form, uint8_t state) {
    form.state.settings.ArchiveBrowserStyle = state;
    for (const char* name : {"mFlatArchives", "pmflatarchives"})
        SetChecked(form, name, state != 0);
}

void EnterImmersiveMode(TFormKivch& form) {
    // Qt hides a visible window when its flags change; showMaximized() brings it back, so it has
    // to come second.
    form.setWindowFlag(Qt::FramelessWindowHint, true);
    form.showMaximized();
}

namespace {

// The list's column switches: the main menu item and its header menu twin share one setting.
void ConnectColumnSwitches(TFormKivch& form) {
    for (const ColumnSwitch& column : ColumnSwitches(form.state.settings)) {
        // The pointer is copied out of the loop variable because the handler runs long after the
        // loop; the setting it points to must outlive the menu items.
        bool* shown = column.shown;
        for (const char* name : column.names)
            OnAction(form, name, [&form, shown] {
                *shown = !*shown;
                form.browserView->ApplyBrowserColumns();
                form.browserView->SetColumnMenuChecks();
            });
    }
}

} // namespace

void ConnectBrowserViewCommands(TFormKivch& form) {
    ConnectColumnSwitches(form);
    for (size_t k = 0; k < kChecksumItems.size(); ++k) {
        // A constant per pass, captured by value, so each handler keeps its own number.
        const int kind = int(k) + 1;
        if (auto* action = form.designed.Get<QAction>(kChecksumItems[k]))
            action->setText(QString::fromStdString(browser::ChecksumAlgorithmName(kind)));
        OnAction(form, kChecksumItems[k], [&form, kind] { SetChecksumAlgorithm(form, kind); });
    }
    for (size_t k = 0; k < kStyleItems.size(); ++k) {
        const int style = int(k);
        OnAction(form, kStyleItems[k], [&form, style] {
            // With the browser page hidden the click is ignored and nothing is stored; otherwise
            // the program restarts with the new style.
            if (BrowserPageShown(form)) SetStylePreset(form, style, true);
        });
    }
    for (size_t k = 0; k < kToolbarItems.size(); ++k) {
        const int preset = int(k) + 1;
        OnAction(form, kToolbarItems[k], [&form, preset] { SetToolbarPreset(form, preset); });
    }
    OnAction(form, "msimplesearch",
             [&form] { SetSimpleSearch(form, form.state.settings.SimpleSearch == 1 ? 0 : 1); });
    for (const char* name : {"mrecsearch", "pmsrec"})
        OnAction(form, name, [&form] {
            SetRecursiveSearch(form, form.state.settings.SearchRecursive == 1 ? 0 : 1);
        });
    OnAction(form, "mdirbeforefiles",
             [&form] { SetDirsBeforeFilesOption(form, form.state.settings.DirsBeforeFiles == 0); });
    OnAction(form, "msmartsort", [&form] {
        form.state.settings.SmartNameSort = !form.state.settings.SmartNameSort;
        ShowSmartSortCheck(form);
        if (BrowserPageShown(form)) RefreshListing(form);
    });
    OnAction(form, "mimmersive", [&form] { EnterImmersiveMode(form); });
    for (const char* name : {"mFlatArchives", "pmflatarchives"})
        OnAction(form, name, [&form] {
            // 1 turns to 0 and any other value to 1. The listing is refreshed here and not in
            // SetFlatArchives, so a direct call of the setter changes just the setting and the
            // ticks.
            SetFlatArchives(form, form.state.settings.ArchiveBrowserStyle == 1 ? 0 : 1);
            f5refreshExecute(form);
        });
    // Sets the starting tick directly: SetDirsBeforeFilesOption would also rewrite the setting and
    // could reload the listing.
    SetChecked(form, "mdirbeforefiles", form.state.settings.DirsBeforeFiles != 0);
}
