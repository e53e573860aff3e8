/*
 * Turns what the user types into include and exclude patterns and keeps the short pattern history.
 * All of it is plain text work without shared state; the history array belongs to the caller.
 */
#include "browser/SearchFilters.h"

#include <algorithm>

namespace browser {

std::string SearchPatternForFilter(const std::string& typed, bool simpleSearch, bool fileBrowser) {
    if (!simpleSearch || fileBrowser) return typed;
    return "*" + typed + "*";
}

std::string ArchiveSearchFilter(const std::string& include, bool simpleSearch) {
    if (!simpleSearch) return include;
    const size_t slash = include.rfind('/');
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    const std::string wrapped = "*" + include.substr(cut) + "*";
    std::string name;
    for (char c : wrapped)
        if (c != '*' || name.empty() || name.back() != '*') name += c;
    return include.substr(0, cut) + name;
}

std::string LevelExcludeFilter(const std::string& include) {
    const size_t slash = include.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : include.substr(0, slash + 1);
    return folder + "*/*";
}

void UpdateSearchHistory(SearchHistoryItems& history, std::string pattern, bool simpleSearch,
                         bool fileBrowser) {
    if (simpleSearch && !fileBrowser && pattern.size() >= 3 && pattern.front() == '*' &&
        pattern.back() == '*')
        pattern = pattern.substr(1, pattern.size() - 2);
    if (pattern.empty() || pattern == "*" || pattern == history[0]) return;
    auto end = std::find(history.begin() + 1, history.end(), pattern);
    if (end == history.end()) --end; // not there: the oldest entry drops off
    // Entries before end move one place down over the slot at end: a match at index 3 shifts 0 to
    // 2 into 1 to 3, freeing entry 0.
    std::move_backward(history.begin(), end, end + 1);
    history[0] = std::move(pattern);
}

} // namespace browser
