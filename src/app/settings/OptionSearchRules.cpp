/*
 * Holds the fixed table behind the option search and the lookups over it. Each name is turned into
 * text through the caller's lookup at the time of the call, so the drop-down names and the matches
 * follow the language in use. A match is reported as an index into the table, which is built once
 * and does not change afterwards.
 */
#include "app/settings/OptionSearchRules.h"

namespace {

OptionSearchName T(int text) {
    return {text, "", true};
}
// Number 0 marks a fixed word. Only the pointer is kept, so the word must be a literal or live as
// long as the table.
OptionSearchName W(const char* word) {
    return {0, word, true};
}

OptionSearchGroup Page(int page, const char* target, std::vector<OptionSearchName> names) {
    return {std::move(names), page, target, ""};
}
OptionSearchGroup Command(const char* command, std::vector<OptionSearchName> names) {
    return {std::move(names), 0, "", command};
}

} // namespace

const std::vector<OptionSearchGroup>& OptionSearchGroups() {
    // The order here is the order of the drop-down list and of the matches. Text 182 is written
    // out in full because T would list it: typing it finds its group, but the list does not offer
    // it.
    static const std::vector<OptionSearchGroup> groups = {
        Page(1, "", {T(978)}),
        Page(1, "Labelogmisc", {T(1045), T(110), T(613), T(617), T(315), T(223)}),
        Page(1, "Labelogperf", {T(489), T(199), T(45)}),
        Page(1, "Labelogreset", {T(331), T(614), T(1155)}),
        Page(2, "", {T(699)}),
        Page(2, "Labeloaenc", {T(722), T(238), T(602)}),
        Page(2, "Labelogpaths", {T(1119), T(600), T(596), T(362)}),
        Page(2, "Labeloaui", {T(835), T(95), T(116), T(108), {182, "", false}}),
        Page(3, "", {T(532)}),
        Page(3, "Labeloambrowser",
             {T(842), T(310), T(209), T(320), T(333), T(213), T(643), T(216)}),
        Page(3, "Labeloamtar", {W("TAR"), T(308), T(123)}),
        Page(3, "Labeloafter", {T(155), T(282), T(682), T(152)}),
        Page(3, "Labeloamext1", {T(818), T(892), T(276)}),
        Page(3, "Labeloamext", {T(936), T(399), T(260), T(277)}),
        Page(4, "", {T(533)}),
        Page(4, "Labeloptsub8", {T(959), T(47)}),
        Page(4, "Labeloptsub1", {T(960), T(854), T(1178)}),
        Page(5, "", {T(593)}),
        Page(6, "", {T(1232), T(587)}),
        Page(6, "Labelzooming", {T(219), T(879)}),
        Page(7, "", {T(712)}),
        Page(7, "baboutfaq", {T(1124), W("FAQ"), T(579), T(109), T(715)}),
        Page(8, "", {T(787)}),
        Page(8, "baboutup", {T(538), T(231), T(385)}),
        Page(8, "baboutbin", {T(164)}),
        Command("OpenPasswordManager", {T(560)}),
        Command("f9pwprompt", {T(1114)}),
        Command("shiftF9", {T(527), T(1026)}),
        Command("msamplescripts", {T(175)}),
        Command("mscripts", {T(544)}),
    };
    return groups;
}

std::string OptionSearchNameText(const OptionSearchName& name, const TextLookup& text) {
    return name.text == 0 ? std::string(name.word) : text(name.text);
}

std::vector<std::string> OptionSearchListNames(const TextLookup& text) {
    std::vector<std::string> names;
    for (const OptionSearchGroup& group : OptionSearchGroups())
        for (const OptionSearchName& name : group.names)
            if (name.listed) names.push_back(OptionSearchNameText(name, text));
    return names;
}

// The comparison is exact, case included: "TAR" matches the fixed word in the group at index 10,
// "tar" does not match that word. Several groups may share a name and are then all returned; no
// match gives an empty result.
std::vector<size_t> MatchingOptionGroups(const std::string& typed, const TextLookup& text) {
    std::vector<size_t> matches;
    const std::vector<OptionSearchGroup>& groups = OptionSearchGroups();
    for (size_t i = 0; i < groups.size(); ++i)
        for (const OptionSearchName& name : groups[i].names)
            if (OptionSearchNameText(name, text) == typed) {
                matches.push_back(i);
                // A second equal name in the same group must not add its index again.
                break;
            }
    return matches;
}
