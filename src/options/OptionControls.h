#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What kind of control an option is shown in; it decides which value counts and which changes run
// the control's handler.
enum class OptionKind {
    Check, // checked; a change runs the handler
    List,  // index into items; a change by code runs nothing (the caller runs the reader)
    Radio, // index into items; a change runs the handler
    Spin,  // value within minimum..maximum; a change runs the handler
    Edit,  // text; a change runs the handler
    Plain, // a label, panel or menu entry: only enabled, hidden and text count
};

// The state of one option control as the page shows it.
struct OptionControl {
    OptionKind kind = OptionKind::Plain;
    std::vector<std::string> items;
    int itemsRevision = 0; // raised each time code replaces item texts
    int index = -1;
    bool checked = false;
    std::string text;
    int64_t value = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    bool enabled = true;
    bool hidden = false;
    std::vector<int> disabledItems; // items shown but not offered; cleared with new items
    std::string hint;
};

// The option controls of the archive and extract pages by name, with the handler each runs. The
// windows mirror this model: a user's change comes in through the User* calls, and every change
// made here is reported through onChanged so that the window shows it.
class OptionControls {
public:
    void Add(const std::string& name, OptionControl control);
    bool Has(const std::string& name) const { return controls_.count(name) != 0; }
    // An unknown name gives an empty Plain control (and changes to it go nowhere).
    const OptionControl& Get(const std::string& name) const;
    const std::vector<std::string>& Names() const { return order_; }

    bool Checked(const std::string& name) const { return Get(name).checked; }
    int Index(const std::string& name) const { return Get(name).index; }
    int64_t Value(const std::string& name) const { return Get(name).value; }
    const std::string& Text(const std::string& name) const { return Get(name).text; }
    // The text of the selected item; empty with no selection.
    std::string ItemText(const std::string& name) const;
    bool Enabled(const std::string& name) const { return Get(name).enabled; }
    bool Hidden(const std::string& name) const { return Get(name).hidden; }

    // Changes by code. A check box, radio group, spin edit or edit whose value really changes runs
    // its handler; a list does not. An index out of the items' range selects nothing (-1); a spin
    // value is clamped to its range.
    void SetChecked(const std::string& name, bool checked);
    void SetIndex(const std::string& name, int index);
    void SetValue(const std::string& name, int64_t value);
    void SetText(const std::string& name, const std::string& text);
    void SetItems(const std::string& name, std::vector<std::string> items);
    // The same items in other words (the chosen language's texts): the control already shows
    // them, so they count as no rewrite; the index stays when it still names an item.
    void TranslateItems(const std::string& name, std::vector<std::string> items);
    void SetEnabled(const std::string& name, bool enabled);
    void SetHidden(const std::string& name, bool hidden);
    void SetVisible(const std::string& name, bool visible) { SetHidden(name, !visible); }
    void SetDisabledItems(const std::string& name, std::vector<int> items);
    void SetHint(const std::string& name, const std::string& hint);
    // The index of the item whose text is text; -1 when there is none.
    int IndexOf(const std::string& name, const std::string& text) const;

    // Takes the value fields (index, checked, value, text) of `values` without running the handler.
    void SetQuietly(const std::string& name, const OptionControl& values);

    // A user's change: the value is stored and the handler runs (a list's too).
    void UserSetIndex(const std::string& name, int index);
    void UserSetChecked(const std::string& name, bool checked) { SetChecked(name, checked); }
    void UserSetValue(const std::string& name, int64_t value) { SetValue(name, value); }
    void UserSetText(const std::string& name, const std::string& text) { SetText(name, text); }

    void SetHandler(const std::string& name, std::function<void()> handler);
    void RunHandler(const std::string& name);

    // Told the name of each control whose state changed.
    std::function<void(const std::string&)> onChanged;

private:
    OptionControl* Find(const std::string& name);
    void Changed(const std::string& name);

    std::unordered_map<std::string, OptionControl> controls_;
    std::unordered_map<std::string, std::function<void()>> handlers_;
    std::vector<std::string> order_;
};
