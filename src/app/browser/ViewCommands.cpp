/*
 * Carries out the view menu's choices by writing them to the settings and then making the listing
 * follow. The calls build on each other: SetViewPreset stores the view style and thumbnails,
 * SetIconSize stores the sizes, and SetBrowserViewStyle applies the style and reloads the
 * location. Zoom and rendering style end in a save and restart instead. ConnectViewCommands ties
 * the menu items to these functions and puts the space-bar filter on the lists.
 */
#include "app/browser/ViewCommands.h"

#include "app/frame/BrowserPage.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/input/KeyboardActions.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/places/SessionCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/BrowserView.h"
#include "browser/ViewOptions.h"
#include "config/RenderingStyle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QTableView>

namespace {

// Ticking emits toggled, not triggered, so SetThumbnails can tick its item without running
// ToggleThumbnails, which is connected to triggered.
void SetChecked(TFormKivch& form, const char* name, bool checked) {
    if (auto* action = form.designed.Get<QAction>(name)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void Trigger(TFormKivch& form, const char* name) {
    if (auto* action = form.designed.Get<QAction>(name))
        if (action->isEnabled()) action->trigger();
}

// Space views the marked picture, Ctrl+Space makes every thumbnail, in either list.
class ListKeys : public QObject {
public:
    // The form is the parent and deletes the filter, so the reference kept here does not outlive
    // it.
    explicit ListKeys(TFormKivch& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space) return false;
        // The keypad flag is dropped so that it does not spoil the exact comparisons below. Space
        // with Shift or Alt matches neither and goes on to the list.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            Trigger(form_, "MenuItemViewImage");
            // The key is used up even when the item is disabled or missing, so the list never acts
            // on a plain space itself.
            return true;
        }
        if (modifiers == Qt::ControlModifier) {
            Trigger(form_, "MenuItemForceThumbnails");
            return true;
        }
        return false;
    }

private:
    TFormKivch& form_;
};

} // namespace

void SetBrowserViewStyle(TFormKivch& form, int style) {
    AppState& state = form.state;
    if (style >= 0 && style <= 2) {
        form.browserView->ApplyViewStyle(style);
        // Before the first show is done the style is set but the icons are not rebuilt.
        if (state.flags.FirstShowDone) {
            const browser::BrowserViewState& view = state.browserView;
            RebuildBrowserIcons(form, style, view.SmallIconSize, view.LargeIconSize);
        }
    }
    if (form.PanelIntro != nullptr && form.PanelIntro->isVisible()) return;
    if (form.browser->PanelOpen->isHidden()) return;
    form.browserView->ReloadLocation();
}

void SetIconSize(TFormKivch& form, int preset) {
    AppState& state = form.state;
    for (const browser::IconSizePresetRow& row : browser::IconSizePresets())
        SetChecked(form, row.menuItem, false);
    // A preset without a row leaves the items unticked and the sizes as they were, but its number
    // is still stored below.
    if (const auto row = browser::IconSizePresetOf(preset)) {
        SetChecked(form, row->menuItem, true);
        state.browserView.SmallIconSize = row->smallSize;
        state.browserView.LargeIconSize = row->largeSize;
    }
    state.settings.BrowserIconSize = preset;
    // Comes last, because the icon rebuild reads the two sizes set above. The style is read from
    // the settings, so a caller that changes it must store it before calling.
    SetBrowserViewStyle(form, state.settings.BrowserViewStyle);
}

void SetThumbnails(TFormKivch& form, int on) {
    form.state.settings.ShowThumbnails = on == 1 ? 1 : 0;
    SetChecked(form, "mthumbimages", on == 1);
}

void ToggleThumbnails(TFormKivch& form) {
    if (form.browser->PanelOpen->isHidden()) return;
    // Flips the stored setting and not the item's tick, which Qt has already changed when the
    // click arrives.
    SetThumbnails(form, form.state.settings.ShowThumbnails == 1 ? 0 : 1);
    form.browserView->ReloadLocation();
}

void ForceThumbnails(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    // Row 1 must exist and have a name, or there is nothing to make thumbnails for.
    if (grid.RowCount() < 2 || grid.NamePart(1).empty()) return;
    if (form.state.BackendKey != "FILEBROWSER") return;
    form.browserView->QueueThumbnails(true);
}

void SetViewPreset(TFormKivch& form, int style, int size) {
    AppState& state = form.state;
    if (style >= 1 && style <= 3) {
        // The pointer is kept so that updates go back on for the same widget they were turned off
        // on, whichever list is active after the style change.
        QAbstractItemView* list = form.browserView->ActiveList();
        list->setUpdatesEnabled(false);
        const browser::ViewPresetChoice choice = browser::ChooseViewPreset(style, size);
        // The preset's style and the stored view style are numbered differently: presets run from
        // 1 to 3, view styles from 0 to 2. It is stored before SetIconSize, which applies it.
        state.settings.BrowserViewStyle = choice.viewStyle;
        SetThumbnails(form, choice.thumbnails);
        // Fresh thumbnails; the icon size reloads the location once.
        form.browserView->ClearListingSignatures();
        SetIconSize(form, size);
        // Runs after SetIconSize has applied the details view and asked for the reload, so the
        // action works on the new view.
        if (style == 1)
            if (QAction* fit = KeyActionNamed(form, "ctrlaltA")) fit->trigger();
        list->setUpdatesEnabled(true);
    } else if (!form.browser->PanelOpen->isHidden()) {
        RefreshListing(form);
    }
    state.settings.LastBrowserPreset = style;
}

void ChooseSizePreset(TFormKivch& form, int preset) {
    // The last preset's style is passed on unchanged. If it is not 1 to 3, SetViewPreset ignores
    // the size and only refreshes.
    SetViewPreset(form, form.state.settings.LastBrowserPreset, preset);
}

void ChooseZoom(TFormKivch& form, int percent) {
    AppState& state = form.state;
    // A stored zoom of 0 or less counts as 100, which also keeps the divisions below from dividing
    // by zero. A width of 1200 at zoom 120 becomes 1200 * 150 / 120 = 1500 for zoom 150.
    const int current = state.theme.current.zoom > 0 ? state.theme.current.zoom : 100;
    form.resize(form.width() * percent / current, form.height() * percent / current);
    state.theme.current.zoom = percent;
    if (state.flags.FirstShowDone) SaveAndRestart(form);
}

void ChooseRenderingStyle(TFormKivch& form, int style) {
    form.state.settings.IconInterpolation = style;
    for (const auto& [name, value] : {std::pair<const char*, int>{"pmrendernative", 0},
                                      {"pmrendersharp", 1},
                                      {"pmrendersoft", 2}})
        SetChecked(form, name, value == style);
    SaveAndRestart(form);
}

void ConnectViewCommands(TFormKivch& form) {
    auto on = [&form](const char* name, auto handler) {
        // The form is the connection's context, so Qt drops the handler when the form goes and its
        // captured reference is not used afterwards.
        if (auto* action = form.designed.Get<QAction>(name))
            QObject::connect(action, &QAction::triggered, &form, handler);
    };
    for (int preset = 0; preset < browser::kIconSizePresetCount; ++preset)
        on(browser::IconSizePresets()[size_t(preset)].menuItem,
           [&form, preset] { ChooseSizePreset(form, preset); });
    for (const browser::ZoomItem& item : browser::ZoomItems()) {
        // Copied for the lambda, which runs long after the loop; the presets and styles are
        // captured by value for the same reason.
        const int percent = item.percent;
        on(item.menuItem, [&form, percent] { ChooseZoom(form, percent); });
    }
    on("pmrendernative", [&form] { ChooseRenderingStyle(form, 0); });
    on("pmrendersharp", [&form] { ChooseRenderingStyle(form, 1); });
    on("pmrendersoft", [&form] { ChooseRenderingStyle(form, 2); });
    on("mthumbimages", [&form] { ToggleThumbnails(form); });
    for (const auto& [item, style] :
         {std::pair<const char*, int>{"pmstyle1", 1}, {"pmstyle3", 2}, {"pmstyle5", 3}})
        on(item,
           [&form, style] { SetViewPreset(form, style, form.state.settings.BrowserIconSize); });
    // ListKeys triggers this same item for Ctrl+Space, so the key and the menu share one handler.
    on("MenuItemForceThumbnails", [&form] { ForceThumbnails(form); });
    auto* keys = new ListKeys(form);
    form.browser->ListViewBrowser->installEventFilter(keys);
    if (QListView* icons = form.browserView->IconList()) icons->installEventFilter(keys);
}
