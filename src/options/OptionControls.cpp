/*
 * Keeps option controls by name and passes on their changes. A typical setter finds the control,
 * returns early when nothing would change, stores the new state, reports the name through
 * onChanged and then, depending on the kind, runs the control's handler. Because the value is
 * stored first, both callbacks read the new state. Handlers live in a map of their own, so they
 * survive a control being added again.
 */
#include "options/OptionControls.h"

#include <algorithm>

void OptionControls::Add(const std::string& name, OptionControl control) {
    // The test has to come before the assignment, because operator[] creates the entry. A repeated
    // name replaces the state but keeps its first place in the order.
    if (controls_.count(name) == 0) order_.push_back(name);
    controls_[name] = std::move(control);
}

const OptionControl& OptionControls::Get(const std::string& name) const {
    static const OptionControl none;
    auto found = controls_.find(name);
    return found == controls_.end() ? none : found->second;
}

OptionControl* OptionControls::Find(const std::string& name) {
    auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : &found->second;
}

std::string OptionControls::ItemText(const std::string& name) const {
    const OptionControl& control = Get(name);
    if (control.index < 0 || control.index >= static_cast<int>(control.items.size())) return "";
    return control.items[static_cast<size_t>(control.index)];
}

void OptionControls::Changed(const std::string& name) {
    if (onChanged) onChanged(name);
}

void OptionControls::SetChecked(const std::string& name, bool checked) {
    OptionControl* control = Find(name);
    // Setting the same value again does nothing, which also stops handlers that set each other's
    // boxes from running in circles.
    if (control == nullptr || control->checked == checked) return;
    control->checked = checked;
    Changed(name);
    RunHandler(name);
}

void OptionControls::SetIndex(const std::string& name, int index) {
    OptionControl* control = Find(name);
    if (control == nullptr) return;
    // Normalized before the comparison, so index 7 on a five-item list with no selection counts as
    // no change.
    if (index < 0 || index >= static_cast<int>(control->items.size())) index = -1;
    if (control->index == index) return;
    control->index = index;
    Changed(name);
    if (control->kind == OptionKind::Radio) RunHandler(name);
}

void OptionControls::UserSetIndex(const std::string& name, int index) {
    OptionControl* control = Find(name);
    if (control == nullptr) return;
    if (index < 0 || index >= static_cast<int>(control->items.size())) index = -1;
    const bool changed = control->index != index;
    control->index = index;
    if (changed) Changed(name);
    // A list's handler runs even when the user picks the current item again; a radio group's runs
    // only on a real change.
    if (control->kind == OptionKind::List || changed) RunHandler(name);
}

void OptionControls::SetValue(const std::string& name, int64_t value) {
    OptionControl* control = Find(name);
    if (control == nullptr) return;
    // std::clamp requires a low bound no greater than the high one; std::max ensures it, so a
    // range of 5..0 acts as 5..5. With 1..255, 300 becomes 255.
    value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
    if (control->value == value) return;
    control->value = value;
    Changed(name);
    RunHandler(name);
}

void OptionControls::SetText(const std::string& name, const std::string& text) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->text == text) return;
    control->text = text;
    Changed(name);
    if (control->kind == OptionKind::Edit) RunHandler(name);
}

void OptionControls::SetItems(const std::string& name, std::vector<std::string> items) {
    OptionControl* control = Find(name);
    if (control == nullptr) return;
    control->items = std::move(items);
    // Disabled items are positions in the old list and mean nothing in the new one. The selected
    // index stays if it still fits: index 3 survives four new items but becomes -1 with three.
    control->disabledItems.clear();
    ++control->itemsRevision;
    if (control->index >= static_cast<int>(control->items.size())) control->index = -1;
    Changed(name);
}

void OptionControls::TranslateItems(const std::string& name, std::vector<std::string> items) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->items == items) return;
    // With an equal count the positions keep their meaning, so the revision stays.
    if (control->items.size() != items.size()) ++control->itemsRevision;
    control->items = std::move(items);
    if (control->index >= static_cast<int>(control->items.size())) control->index = -1;
    Changed(name);
}

void OptionControls::SetEnabled(const std::string& name, bool enabled) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->enabled == enabled) return;
    control->enabled = enabled;
    Changed(name);
}

void OptionControls::SetHidden(const std::string& name, bool hidden) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->hidden == hidden) return;
    control->hidden = hidden;
    Changed(name);
}

void OptionControls::SetHandler(const std::string& name, std::function<void()> handler) {
    handlers_[name] = std::move(handler);
}

void OptionControls::RunHandler(const std::string& name) {
    auto found = handlers_.find(name);
    // Calling an empty std::function throws, hence the second test. A handler may set other
    // controls, whose handlers then run nested, before this call returns.
    if (found != handlers_.end() && found->second) found->second();
}

// Values are copied without range checks, so they must already fit this control's items and
// limits. The change is reported even when nothing differs.
void OptionControls::SetQuietly(const std::string& name, const OptionControl& values) {
    OptionControl* control = Find(name);
    if (control == nullptr) return;
    control->index = values.index;
    control->checked = values.checked;
    control->value = values.value;
    control->text = values.text;
    Changed(name);
}

void OptionControls::SetDisabledItems(const std::string& name, std::vector<int> items) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->disabledItems == items) return;
    control->disabledItems = std::move(items);
    // The texts are unchanged, but the revision still rises, so a comparison of revisions notices
    // the new set.
    ++control->itemsRevision;
    Changed(name);
}

void OptionControls::SetHint(const std::string& name, const std::string& hint) {
    OptionControl* control = Find(name);
    if (control == nullptr || control->hint == hint) return;
    control->hint = hint;
    Changed(name);
}

// The match is exact and the first one wins. An unknown name has no items and gives -1, which
// SetIndex takes as no selection.
int OptionControls::IndexOf(const std::string& name, const std::string& text) const {
    const std::vector<std::string>& items = Get(name).items;
    auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}
