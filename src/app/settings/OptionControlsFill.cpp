/*
 * Turns the settings into a list of control values and applies them one by one, in the order of
 * the list. A value whose name the option model knows goes to the model, which shows it in its
 * widget; other names are looked up in the window and set directly with their signals blocked.
 * Some entries run a routine instead, or copy their enabled state from another control, so they
 * depend on what earlier entries have set.
 */
#include "app/settings/OptionControlsFill.h"

#include "app/settings/LanguageChoice.h"
#include "app/places/RecentListsWindow.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/frame/MainWindow.h"
#include "config/SettingsControls.h"
#include "util/ItemGroups.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

namespace {

using Kind = ControlValueKind;

// A stored index outside the list becomes -1, no selection: with 3 items, 2 stays 2 and 3 gives
// -1. The test is made in 64 bits, so a huge number cannot be cut down to a valid index.
int ListIndex(int64_t value, int count) {
    return value >= 0 && value < count ? static_cast<int>(value) : -1;
}

void RunRoutine(TFormKivch& form, int64_t routine) {
    switch (static_cast<ControlRoutine>(routine)) {
    case ControlRoutine::TarPipeOptions:
        ApplyTarPipeOption(form);
        ApplyUntarPipeOption(form);
        break;
    case ControlRoutine::RecentArchiveMenus:
        UpdateRecentArchiveMenus(form);
        break;
    }
}

// A control of the option model takes the value there; the model shows it in its widget.
void ApplyToModel(OptionControls& controls, const ControlValue& v) {
    // Works on a copy, which SetQuietly hands back at the end. The Enabled and Visible cases
    // return before that, because the copy still holds the state from before their change.
    OptionControl control = controls.Get(v.name);
    switch (v.kind) {
    case Kind::Index:
        control.index = ListIndex(v.number, static_cast<int>(control.items.size()));
        break;
    case Kind::Value:
        control.value = std::clamp(v.number, control.minimum, control.maximum);
        break;
    case Kind::Checked:
        control.checked = v.number != 0;
        break;
    case Kind::Text:
        control.text = v.text;
        break;
    case Kind::Enabled:
        controls.SetEnabled(v.name, v.number != 0);
        return;
    case Kind::Visible:
        controls.SetVisible(v.name, v.number != 0);
        return;
    default:
        return;
    }
    controls.SetQuietly(v.name, control);
}

void ApplyToAction(QAction* action, const ControlValue& v) {
    switch (v.kind) {
    case Kind::Checked:
        // Qt shows a check mark just on a checkable action, so this comes first.
        action->setCheckable(true);
        action->setChecked(v.number != 0);
        break;
    case Kind::Text:
        action->setText(QString::fromStdString(v.text));
        break;
    case Kind::Enabled:
        action->setEnabled(v.number != 0);
        break;
    case Kind::Visible:
        action->setVisible(v.number != 0);
        break;
    default:
        break;
    }
}

// A kind that does not fit the widget's class, such as Checked for a line edit, changes nothing.
void ApplyToWidget(QWidget* widget, const ControlValue& v) {
    const QString text = QString::fromStdString(v.text);
    switch (v.kind) {
    case Kind::Index:
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(ListIndex(v.number, combo->count()));
        else if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
            // The caller has already blocked this object; a nested blocker restores the state it
            // found, so the outer block stays in force.
            const QSignalBlocker inner(group);
            group->SetItemIndex(ListIndex(v.number, group->Count()));
        }
        break;
    case Kind::Value:
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(
                static_cast<int>(std::clamp<int64_t>(v.number, spin->minimum(), spin->maximum())));
        break;
    case Kind::Checked:
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setChecked(v.number != 0);
        break;
    case Kind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* menu = qobject_cast<QMenu*>(widget))
            menu->setTitle(text);
        break;
    case Kind::Enabled:
        widget->setEnabled(v.number != 0);
        break;
    case Kind::Visible:
        widget->setVisible(v.number != 0);
        break;
    default:
        break;
    }
}

// The model's state has priority over the widget's. A name found in neither place counts as off,
// which leaves the dependent control disabled.
bool ControlEnabledAndChecked(TFormKivch& form, const std::string& name) {
    const OptionControls& controls = form.state.options.controls;
    if (controls.Has(name)) return controls.Checked(name) && controls.Enabled(name);
    auto* button = form.designed.Get<QAbstractButton>(QString::fromStdString(name));
    return button != nullptr && button->isChecked() && button->isEnabled();
}

} // namespace

void SetOptionsControls(TFormKivch& form, bool optionModelToo) {
    AppState& state = form.state;
    state.FillingOptionControls = true;
    // Has to come before the values are composed, so that they are made from the cleared lists.
    ClearRecentListsWithoutHistory(state.settings);
    OptionControls& controls = state.options.controls;
    for (ControlValue v : ComposeOptionsControls(state.settings, state.language)) {
        // Routines run at their place in the list and so see the controls as the entries before
        // them left them.
        if (v.kind == Kind::Routine) {
            RunRoutine(form, v.number);
            continue;
        }
        // Here text names the peer, not a caption. A peer that is both checked and enabled turns
        // the entry into Enabled with 1, otherwise with 0. The peer is read at this moment, so its
        // own entries must come earlier in the list to count.
        if (v.kind == Kind::EnabledAsPeer) {
            v.kind = Kind::Enabled;
            v.number = ControlEnabledAndChecked(form, v.text) ? 1 : 0;
        }
        if (controls.Has(v.name)) {
            if (!optionModelToo) continue;
            // The model alone can run a handler; for a control outside it this kind falls through
            // to the default cases below and does nothing.
            if (v.kind == Kind::RunHandler)
                controls.RunHandler(v.name);
            else
                ApplyToModel(controls, v);
            continue;
        }
        QObject* object = form.designed.Find(QString::fromStdString(v.name));
        if (object == nullptr) continue;
        const QSignalBlocker blocker(object);
        if (auto* action = qobject_cast<QAction*>(object))
            ApplyToAction(action, v);
        else if (auto* widget = qobject_cast<QWidget*>(object))
            ApplyToWidget(widget, v);
    }
    ShowLanguageChoice(form);
    state.FillingOptionControls = false;
}

void RefreshOptionsControls(TFormKivch& form) {
    SetOptionsControls(form, false);
}
