/*
 * Stateless helpers for reading lines, quoting arguments and adjusting texts, where reading and
 * quoting test the new value before storing it, so a failure leaves the caller's variable as it
 * was.
 */
#include "util/SmallHelpers.h"

#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <algorithm>

int32_t ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
    std::optional<std::string> text = ReadTextFile(path);
    if (!text) return kLinesUnreadable;
    std::vector<std::string> found;
    for (std::string& line : SplitTextLines(*text))
        if (!line.empty()) found.push_back(std::move(line));
    if (found.empty()) return kNoLines;
    lines = std::move(found);
    return kLinesRead;
}

int32_t QuoteOrFail(const std::string& prefix, std::string& s) {
    const std::string quote = GetQuoteChar();
    if ((prefix + s).find(quote) != std::string::npos) return -1;
    s = quote + prefix + s + quote;
    return 0;
}

void GetProjectWebAddress(std::string& address, std::string& extra) {
    address = "https://tessaro.org/";
    extra.clear();
}

int32_t GetTaskbarHeight(const ScreenArea& screen, const ScreenArea& workArea) {
    // Compares the bottom edges: a screen 1080 high with a work area from 0 to 1040 gives 40, and
    // a panel at the top alone gives 0.
    const int32_t below = (screen.top + screen.height) - (workArea.top + workArea.height);
    return below > 0 ? below : 0;
}

void PipesToSlashes(std::string& s) {
    std::replace(s.begin(), s.end(), '|', '/');
}
