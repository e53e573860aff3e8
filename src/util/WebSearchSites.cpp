/*
 * Holds the table of search sites, works out which of them are ticked, and builds the addresses to
 * open. The ticks are a plain list of flags matched to the table by position, so both must keep
 * the same order.
 */
#include "util/WebSearchSites.h"

const std::array<WebSearchSite, kWebSearchSiteCount>& WebSearchSites() {
    // Positions count from 0 and the header's constants point into them: 6 is Google and 10 is
    // Reddit. A row put in earlier shifts both.
    static const std::array<WebSearchSite, kWebSearchSiteCount> sites = {{
        {"Amazon", "https://www.amazon.com/s?k="},
        {"Apple", "https://www.apple.com/search/"},
        {"Bing", "https://www.bing.com/search?q="},
        {"Britannica", "https://www.britannica.com/search?query="},
        {"DuckDuckGo", "https://duckduckgo.com/?q="},
        {"GitHub", "https://github.com/search?q="},
        {"Google", "https://www.google.com/search?q="},
        {"Google Translate", "https://translate.google.com/?text="},
        {"IMDb", "https://www.imdb.com/find/?q="},
        {"LinkedIn", "https://www.linkedin.com/search/results/all/?keywords="},
        {"Reddit", "https://www.reddit.com/search/?q="},
        {"Repology", "https://repology.org/projects/?search="},
        {"SourceForge", "https://sourceforge.net/directory/?q="},
        {"Stack Overflow", "https://stackoverflow.com/search?q="},
        {"Wikibooks", "https://en.wikibooks.org/w/index.php?search="},
        {"Wikipedia", "https://en.wikipedia.org/w/index.php?search="},
        {"Wiktionary", "https://en.wiktionary.org/w/index.php?search="},
        {"YouTube", "https://www.youtube.com/results?search_query="},
    }};
    return sites;
}

std::vector<bool> TicksForSingleSelection(const std::vector<bool>& ticked) {
    size_t keep = kFallbackWebSearchSite;
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) {
            keep = i;
            break;
        }
    std::vector<bool> result(ticked.size(), false);
    // A list too short to hold the fallback site comes back with nothing ticked.
    if (keep < result.size()) result[keep] = true;
    return result;
}

std::vector<bool> TicksAfterSingleClick(size_t count, size_t clicked) {
    std::vector<bool> result(count, false);
    if (clicked < count) result[clicked] = true;
    return result;
}

std::string WebSearchQuery(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string query;
    // Taken as unsigned, since a negative char from a UTF-8 text would give a wrong index into
    // kHex.
    for (const unsigned char c : text) {
        if (c == ' ') {
            query += '+';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~') {
            query += char(c);
        } else {
            query += '%';
            // High half first, then the low one: "+" is 0x2B and gives "%2B", so "C++ x" becomes
            // "C%2B%2B+x".
            query += kHex[c >> 4];
            query += kHex[c & 15];
        }
    }
    return query;
}

std::vector<std::string> WebSearchAddresses(const std::string& text,
                                            const std::vector<bool>& ticked) {
    const std::string query = WebSearchQuery(text);
    std::vector<std::string> addresses;
    const auto& sites = WebSearchSites();
    // Stops at the shorter of the two lists, so a missing tick counts as not ticked.
    for (size_t k = 0; k < sites.size() && k < ticked.size(); ++k) {
        if (!ticked[k]) continue;
        const std::string search = sites[k].searchUrl;
        if (!query.empty()) {
            addresses.push_back(search + query);
            continue;
        }
        // The home page: scheme and host of the search address.
        const size_t host = search.find("://");
        // Starts after "://" to pass over its slashes. For Bing "://" is at 5, the search starts
        // at 8 and finds the slash at 20, so the first 21 characters are kept.
        const size_t path = search.find('/', host == std::string::npos ? 0 : host + 3);
        addresses.push_back(search.substr(0, path == std::string::npos ? search.size() : path + 1));
    }
    return addresses;
}
