#pragma once

#include <map>
#include <optional>
#include <string>

// Visibility and check marks that logic decides for menu items, by the items' object names. A
// window applies them to its actions of the same names; an item that logic never named keeps
// whatever state it has.
struct NamedMenuStates {
    std::map<std::string, bool> visible;
    std::map<std::string, bool> checked;

    void SetVisible(const std::string& name, bool value) { visible[name] = value; }
    void SetChecked(const std::string& name, bool value) { checked[name] = value; }
    std::optional<bool> IsVisible(const std::string& name) const { return Find(visible, name); }
    std::optional<bool> IsChecked(const std::string& name) const { return Find(checked, name); }

private:
    static std::optional<bool> Find(const std::map<std::string, bool>& states,
                                    const std::string& name) {
        auto found = states.find(name);
        if (found == states.end()) return std::nullopt;
        return found->second;
    }
};
