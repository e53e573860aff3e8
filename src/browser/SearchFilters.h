#pragma once

#include <array>
#include <string>

// The browser's search rules that need no window: the pattern the include filter takes, the
// level-only exclude filter inside an archive, and the history of the last eight patterns.
namespace browser {

using SearchHistoryItems = std::array<std::string, 8>; // entry 0 the newest (pmshist1)

// The pattern a prompt hands to the include filter: with simple search on (and outside the file
// browser, whose folder scan wraps it itself) a pattern is searched as "*" + pattern + "*".
std::string SearchPatternForFilter(const std::string& typed, bool simpleSearch, bool fileBrowser);

// The include filter a search inside an archive runs with: the folder search's rule on its name
// part (after the last "/"): with simple search on it is searched as "*" + part + "*"; a run of
// stars counts as one, so a pattern already wrapped, and a level's "<folder>*", stay as they are.
std::string ArchiveSearchFilter(const std::string& include, bool simpleSearch);

// Inside an archive only the level of the include filter's folder is listed: its folder part (up
// to and including the last "/") followed by "*/*"; a filter without "/" gives "*/*".
std::string LevelExcludeFilter(const std::string& include);

// Puts pattern first in the history: an older copy moves up, else the oldest entry drops off.
// "*", an empty pattern and the newest entry change nothing. With simple search on outside the
// file browser, a "*x*" pattern is recorded as the user typed it, "x".
void UpdateSearchHistory(SearchHistoryItems& history, std::string pattern, bool simpleSearch,
                         bool fileBrowser);

} // namespace browser
