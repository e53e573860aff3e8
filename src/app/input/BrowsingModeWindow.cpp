/*
 * Carries out the rule lists of control changes on the main window's real menu items, buttons and
 * labels. CurrentMode gathers the window's state into a BrowsingMode, a rule function turns that
 * into a list, and ApplyControlChanges looks up the names and sets the controls.
 * ConnectBrowsingMode ties this to the browser view's callbacks, so the controls are set again
 * after a listing is shown or an archive's opening is done. Order counts, because a later change
 * overwrites an earlier one: the general mode comes first, then what is special to the file system
 * or the archive kind.
 */
#include "app/input/BrowsingModeWindow.h"

#include "app/browser/ToolbarWindow.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "listing/BackendChoice.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <iterator>
#include <utility>

namespace {

// Text 0 with an empty suffix gives an empty string, which is how a rule clears a caption or hint.
// A positive number is looked up in the window's language and the suffix is joined on without a
// space, so the suffix must bring its own, as " (Del)" does.
QString CaptionOf(TFormKivch& form, const ControlChange& change) {
    const std::string text = change.text > 0 ? Text(form, change.text) : std::string();
    return QString::fromStdString(text + change.suffix);
}

// Qt has no caption setter common to actions, buttons and labels, so the three are tried in turn.
// A null control fails each cast and nothing happens.
void SetCaption(QObject* control, const QString& caption) {
    if (auto* action = qobject_cast<QAction*>(control))
        action->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
}

// Tool tips belong to QWidget itself, so one cast covers buttons and labels alike; actions are not
// widgets and need their own branch.
void SetHint(QObject* control, const QString& hint) {
    if (auto* action = qobject_cast<QAction*>(control))
        action->setToolTip(hint);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(hint);
}

// A snapshot, not a live view: it has to be taken again after the location, the key or a setting
// has changed.
BrowsingMode CurrentMode(TFormKivch& form) {
    BrowsingMode mode;
    mode.backendKey = form.state.BackendKey;
    mode.computerView = form.browserView != nullptr &&
                        form.browserView->Location() == form.browserView->Texts().computerRoot;
    mode.extractAndOpenWith = form.state.settings.ExtractAndOpenWithMenu == 1;
    mode.rarRecovery = form.state.RarAvailable && form.state.settings.RarAsCustom == 1;
    mode.rarArchive = listing::GetRarLockState(form.browserView->Location()) != -1;
    // The setting's number doubles as the preset, so 2 selects the file bar.
    mode.toolbarPreset = form.state.settings.ToolbarVisible;
    return mode;
}

// Copies enabled states from the tool buttons to the compact bar, so it must run after the changes
// to those buttons; run earlier, it would copy the state of the previous listing. A button that is
// not found reads as disabled and disables its follower.
void FollowButtons(TFormKivch& form) {
    for (const auto& [follower, button] :
         CompactButtonFollowers(form.state.settings.ToolbarVisible))
        SetControlEnabled(form, follower.c_str(), ControlEnabled(form, button.c_str()));
}

} // namespace

// The position of a pair in kItems is the list column it stands for, so the pairs must keep the
// column order of the list's model.
void UpdateBrowserColumnMenus(TFormKivch& form, int sortColumn) {
    // The main menu's items of list columns 0 to 10 and their twins of the header menu.
    static constexpr std::pair<const char*, const char*> kItems[] = {
        {"mbrowsercname", "po_browsercname"},
        {"mbrowserctype", "po_browserctype"},
        {"mbrowsercsize", "po_browsercsize"},
        {"mbrowsercpacked", "po_browsercpacked"},
        {"mbrowsercdate", "po_browsercdate"},
        {"mbrowserccreated", "po_browserccreated"},
        {"mbrowsercaccessed", "po_browsercaccessed"},
        {"mbrowsercmethod", "po_browsercmethod"},
        {"mbrowserccomment", "po_browserccomment"},
        {"mbrowsercatt", "po_browsercatt"},
        {"mbrowserccrc", "po_browserccrc"}};
    // This column's caption is joined from two language texts instead of being read from the
    // list's header; the items pmcpacked and mcpacked below take the same text.
    constexpr int kPackedColumn = 3;
    const QAbstractItemModel* model = form.browser->ListViewBrowser->model();
    const QString packed = QString::fromStdString(Text(form, 1001) + " / " + Text(form, 1106));
    for (int column = 0; column < int(std::size(kItems)); ++column) {
        // Without a model the captions become empty, except for the packed column, which does not
        // depend on it.
        const QString caption = column == kPackedColumn ? packed
                                : model != nullptr
                                    ? model->headerData(column, Qt::Horizontal).toString()
                                    : QString();
        for (const char* name : {kItems[column].first, kItems[column].second})
            if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name))) {
                item->setText(caption);
                // An action shows a tick only when it is checkable. With sortColumn 3 just the
                // fourth pair is ticked; with -1 no column matches and all ticks are cleared.
                item->setCheckable(true);
                item->setChecked(column == sortColumn);
            }
    }
    for (const char* name : {"pmcpacked", "mcpacked"})
        if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
            item->setText(packed);
}

// The sort state is read back from the header text, so the marks tested here must stay the same as
// those the list appends to its captions. The search ends at the first marked column; if there is
// none, or no model, -1 is passed on and nothing is ticked.
void UpdateColumnMenusFromList(TFormKivch& form) {
    // The list column whose caption carries the sort mark.
    int sortColumn = -1;
    if (const QAbstractItemModel* model = form.browser->ListViewBrowser->model())
        for (int column = 0; column < model->columnCount() && sortColumn < 0; ++column) {
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            // The space belongs to the mark: "Size >" counts as sorted, while "Size>" would not.
            if (caption.endsWith(QLatin1String(" <")) || caption.endsWith(QLatin1String(" >")))
                sortColumn = column;
        }
    UpdateBrowserColumnMenus(form, sortColumn);
}

void SetControlShown(TFormKivch& form, const char* name, bool shown) {
    // This overrides the caller, so a Show from any rule still hides an item that has no command
    // behind it. Showing such an item by another route would bypass the check.
    if (HasNoRoutine(name)) shown = false;
    QObject* control = form.designed.Find(QString::fromLatin1(name));
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(shown);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(shown);
}

void SetControlEnabled(TFormKivch& form, const char* name, bool enabled) {
    QObject* control = form.designed.Find(QString::fromLatin1(name));
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

// For a widget this is the effective state: one inside a disabled parent reads as disabled even if
// it was never disabled itself. A name that is neither action nor widget gives false.
bool ControlEnabled(TFormKivch& form, const char* name) {
    QObject* control = form.designed.Find(QString::fromLatin1(name));
    if (auto* action = qobject_cast<QAction*>(control)) return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(control)) return widget->isEnabled();
    return false;
}

// Works strictly from front to back, so when a list hides a control and later shows it, the
// control ends up shown. Show and Hide go through SetControlShown to keep its check for items
// without a routine.
void ApplyControlChanges(TFormKivch& form, const ControlChanges& changes) {
    for (const ControlChange& change : changes) {
        switch (change.op) {
        case ControlOp::Show:
        case ControlOp::Hide:
            SetControlShown(form, change.name.c_str(), change.op == ControlOp::Show);
            break;
        case ControlOp::Enable:
        case ControlOp::Disable:
            SetControlEnabled(form, change.name.c_str(), change.op == ControlOp::Enable);
            break;
        case ControlOp::Caption:
            SetCaption(form.designed.Find(QString::fromStdString(change.name)),
                       CaptionOf(form, change));
            break;
        case ControlOp::Hint:
            SetHint(form.designed.Find(QString::fromStdString(change.name)),
                    CaptionOf(form, change));
            break;
        }
    }
}

void SetBrowserModeControls(TFormKivch& form) {
    ApplyControlChanges(form, BrowserModeChanges(CurrentMode(form)));
    FollowButtons(form);
}

// Meant to follow SetBrowserModeControls, whose general states it partly replaces.
void SetFileSystemModeMenus(TFormKivch& form) {
    Verbs(form).ShowExtractSubPage(1);
    ApplyControlChanges(form, FileSystemModeChanges());
}

void ShowArchiveDeleteItems(TFormKivch& form) {
    ApplyControlChanges(form, ArchiveDeleteItemChanges());
}

void ShowArcArchiveItems(TFormKivch& form) {
    ApplyControlChanges(form, ArcArchiveItemChanges());
}

void EnableScopeMenuItems(TFormKivch& form) {
    ApplyControlChanges(form, ScopeMenuChanges(true));
}

void DisableScopeMenuItems(TFormKivch& form) {
    ApplyControlChanges(form, ScopeMenuChanges(false));
}

void ShowAddConvertActionButtons(TFormKivch& form, int flag) {
    // Other flag values leave both buttons as they are.
    if (flag != 0 && flag != 1) return;
    for (const char* name : {"ButtonAddActions", "ButtonConvertActions"}) {
        SetControlShown(form, name, flag == 1);
        SetControlEnabled(form, name, flag == 1);
    }
}

void SetToolbarCaptionsForMode(TFormKivch& form) {
    ApplyControlChanges(form, ToolbarCaptionChanges(CurrentMode(form)));
    FollowButtons(form);
}

// The popup is one shared menu, so its items are set for the key and kind on every opening, before
// it appears.
void ShowFileActionsMenu(TFormKivch& form, int kind) {
    auto* menu = form.designed.Get<QMenu>("pmmorefun");
    if (menu == nullptr) return;
    ApplyControlChanges(form, FileActionsMenuChanges(form.state.BackendKey, kind));
    static constexpr const char* kAnchors[] = {"ButtonPropertiesActions", "Buttoncmto",
                                               "Buttonfmactions", "ButtonImg6"};
    // The window's top left corner serves when the kind is outside 1 to 4 or the button is
    // missing. Kind 3, for example, takes kAnchors[2], Buttonfmactions, and opens at that button's
    // lower left corner.
    QPoint at = form.mapToGlobal(QPoint(0, 0));
    // Below the button wherever the bars stand, as the swaps put them.
    if (kind >= 1 && kind <= 4)
        if (auto* button = form.designed.Get<QWidget>(kAnchors[kind - 1]))
            at = button->mapToGlobal(QPoint(0, button->height()));
    menu->popup(at);
}

// To be called once per window: a second call would wrap the callbacks again and connect the
// buttons twice, so one click would open the menu twice.
void ConnectBrowsingMode(TFormKivch& form) {
    TFormKivch* window = &form;
    // Names that the design gives to separators.
    for (const char* name :
         {"MenuItem145", "MenuItem120", "MenuItem26", "MenuItem119", "Separator2", "Separator3",
          "MenuItem7", "MenuItem56", "Separator37", "MenuItem16", "Separator52", "Separator17",
          "MenuItem14", "MenuItem79", "MenuItem91", "MenuItem75"})
        if (auto* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
            item->setSeparator(true);

    form.browserView->listingReset = [window] {
        ShowAddConvertActionButtons(*window, 0);
        DisableScopeMenuItems(*window);
    };
    // Shared by both callbacks below, so an archive can pass through it twice; its steps set
    // states outright and do not toggle them, which makes the repeat harmless. The specific steps
    // must stay after SetBrowserModeControls, or the general rules would overwrite them.
    const auto afterListing = [window] {
        SetBrowserModeControls(*window);
        if (InFileBrowser(*window)) {
            SetFileSystemModeMenus(*window);
            ShowAddConvertActionButtons(*window, 1);
        } else {
            EnableScopeMenuItems(*window);
            if (window->state.BackendKey == "UN7Z") ShowArchiveDeleteItems(*window);
            if (window->state.BackendKey == "UNARC") ShowArcArchiveItems(*window);
        }
        ApplyToolbarStyle(*window);
        UpdateColumnMenusFromList(*window);
    };
    // The callback already installed is kept and runs first, so these states are set on top of
    // whatever it does.
    auto previous = form.browserView->listingShown;
    form.browserView->listingShown = [previous, afterListing] {
        if (previous) previous();
        afterListing();
    };
    // An archive's key is known once its opening is done, after its first listing is shown.
    auto& opened = form.state.archiveBrowser.hooks.openingDone;
    // The capture copies the old callback before the assignment replaces it. Capturing the
    // reference instead would make the callback call itself without end.
    opened = [previous = opened, afterListing] {
        if (previous) previous();
        afterListing();
    };

    static constexpr std::pair<const char*, int> kFileActionButtons[] = {
        {"ButtonPropertiesActions", 1},
        {"Buttoncmto", 2},
        {"Buttonfmactions", 3},
        {"ButtonImg6", 4}};
    for (const auto& [name, kind] : kFileActionButtons)
        if (auto* button = form.designed.Get<QAbstractButton>(QString::fromLatin1(name))) {
            // C++17 does not let a lambda capture a structured binding, hence the plain copy.
            const int which = kind;
            QObject::connect(button, &QAbstractButton::clicked, &form,
                             [window, which] { ShowFileActionsMenu(*window, which); });
        }
}
