#pragma once

#include <functional>
#include <string>
#include <vector>

// The settings pages' option search: groups of option names, each leading to a page (scrolled to
// a heading) or to a command.

// A name of a group: a language text, or a fixed word when text is 0.
struct OptionSearchName {
    int text = 0;
    const char* word = "";
    bool listed = true; // offered in the drop-down list
};

struct OptionSearchGroup {
    std::vector<OptionSearchName> names;
    int page = 0;             // 1..8, or 0 for a command
    const char* target = "";  // heading scrolled to the top; empty: the page's top
    const char* command = ""; // with page 0: what runs
};

// The groups in the order they are tested.
const std::vector<OptionSearchGroup>& OptionSearchGroups();

using TextLookup = std::function<std::string(int)>;

// The text a name shows in the current language.
std::string OptionSearchNameText(const OptionSearchName& name, const TextLookup& text);
// The names the drop-down list offers, in the table's order.
std::vector<std::string> OptionSearchListNames(const TextLookup& text);
// The groups (indexes into OptionSearchGroups) having a name exactly equal to typed, in order.
std::vector<size_t> MatchingOptionGroups(const std::string& typed, const TextLookup& text);
