#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The sites the web-search window offers, in the order of its check group, and the rules that
// keep exactly one ticked while several at once are not allowed.

struct WebSearchSite {
    const char* name;      // shown as it is in every language
    const char* searchUrl; // the query text, percent-encoded, is appended
};

inline constexpr size_t kWebSearchSiteCount = 18;
// Ticked when the texts are put on the window at start.
inline constexpr size_t kDefaultWebSearchSite = 6;
// Ticked when leaving multiple selection with none ticked.
inline constexpr size_t kFallbackWebSearchSite = 10;

const std::array<WebSearchSite, kWebSearchSiteCount>& WebSearchSites();

// Leaving multiple selection: only the first ticked site stays ticked (the fallback site when
// none is).
std::vector<bool> TicksForSingleSelection(const std::vector<bool>& ticked);

// A click on a site while only one may be ticked: that site alone is ticked, even when the click
// had just unticked it.
std::vector<bool> TicksAfterSingleClick(size_t count, size_t clicked);

// The query part of a search address: blanks become "+", every other byte outside letters,
// digits and "-._~" is percent-encoded, so "&", "#", "?" and "%" in a name stay in the query.
std::string WebSearchQuery(const std::string& text);

// The addresses to open for the ticked sites, in list order: the search address with the query
// appended, or the site's home page when the query is empty.
std::vector<std::string> WebSearchAddresses(const std::string& text,
                                            const std::vector<bool>& ticked);
