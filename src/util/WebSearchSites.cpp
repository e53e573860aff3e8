#include "util/WebSearchSites.h"

const std::array<WebSearchSite, kWebSearchSiteCount>& WebSearchSites() {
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
    if (keep < result.size()) result[keep] = true;
    return result;
}

std::vector<bool> TicksAfterSingleClick(size_t count, size_t clicked) {
    std::vector<bool> result(count, false);
    if (clicked < count) result[clicked] = true;
    return result;
}
