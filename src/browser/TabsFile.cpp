/*
 * Converts open tabs to and from the text of tabs.txt and builds the captions shown on them.
 * Writing turns each mode label into a digit, so a file stays readable after the language changes;
 * reading maps the digit back to the labels passed in. Each tab takes exactly four lines, and the
 * reader finds records by counting, which is why the writer drops tabs with embedded line breaks.
 * Parsing keeps what it read before a broken record and reports the trouble through the failed
 * flag.
 */
#include "browser/TabsFile.h"

#include "util/PathTextHelpers.h"

#include <charconv>

namespace browser {

namespace {

constexpr size_t kMostTabsRead = 255;

// The whole text has to be a number: "12a", an empty string, a lone "+" and a value too large for
// the type give no result. The plus sign is skipped by hand because from_chars does not accept
// one.
std::optional<long long> DecimalInteger(const std::string& text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return value;
}

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Labels that match neither special mode are stored as "0". The strings are static because
// FormatTabsFile takes the address of the result.
const std::string& KindDigit(const std::string& modeLabel, const ModeLabels& labels) {
    static const std::string digits[] = {"0", "1", "2"};
    if (modeLabel == labels.flatView) return digits[1];
    if (modeLabel == labels.found) return digits[2];
    return digits[0];
}

} // namespace

std::string TabCaptionFromLocation(const std::string& path, const std::string& include) {
    std::string caption;
    const std::string last = NameAfterDelimiter(path);
    if (!last.empty()) {
        // An archive: its name, a filter, or the folder inside it that the filter names.
        if (include == "*")
            caption = last;
        else if (NameAfterDelimiter(include) != "*")
            caption = include;
        else {
            const std::string folder =
                include.size() > 2 ? include.substr(0, include.size() - 2) : include;
            const std::string name = NameAfterDelimiter(folder);
            caption = name.empty() ? folder : name;
        }
    } else if (path == "/") {
        caption = path; // the root keeps its one "/"
    } else if (include == "*") {
        // The closing separator is dropped first, since otherwise nothing would follow the last
        // delimiter.
        caption = NameAfterDelimiter(path.size() > 1 ? path.substr(0, path.size() - 1) : path);
    } else {
        caption = include;
    }
    std::string wrapped = "<";
    wrapped.append(caption).push_back('>');
    return wrapped;
}

std::string MakeTabCaption(const std::string& text) {
    // The length test leaves "<>" as it is, so stripping never produces an empty caption.
    if (text.size() > 2 && text.front() == '<' && text.back() == '>')
        return text.substr(1, text.size() - 2);
    return text;
}

std::string FormatTabsFile(const std::vector<Location>& tabs, std::optional<size_t> activeTab,
                           const ModeLabels& labels, std::vector<std::string>* leftOut) {
    std::string body;
    std::optional<size_t> activePosition;
    size_t written = 0;
    for (size_t index = 0; index < tabs.size(); ++index) {
        const Location& tab = tabs[index];
        // A line break would shift every later record of the file.
        if (HoldsLineBreak(tab.path) || HoldsLineBreak(tab.include) ||
            HoldsLineBreak(tab.exclude)) {
            if (leftOut != nullptr) leftOut->push_back(tab.path);
            continue;
        }
        // The position counts written tabs, not input ones: with three tabs, the second left out
        // and index 2 active, the file stores 1.
        if (activeTab && *activeTab == index) activePosition = written;
        for (const std::string* line :
             {&KindDigit(tab.modeLabel, labels), &tab.path, &tab.include, &tab.exclude})
            body.append(*line).push_back('\n');
        ++written;
    }
    std::string file = "\xEF\xBB\xBF";
    // With no tab written, the file is just the byte-order mark, which ParseTabsFile reports as
    // failed.
    if (written == 0) return file;
    // The active tab left out: the first tab written stands in for it.
    file.append(std::to_string(activePosition.value_or(0))).push_back('\n');
    return file.append(body);
}

TabsFileContent ParseTabsFile(const std::string& content, const ModeLabels& labels) {
    TabsFileContent result;
    std::vector<std::string> lines;
    size_t start = content.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    // A final line break adds no empty line, because the loop ends once start reaches the end of
    // the content.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.empty()) {
        result.failed = true;
        return result;
    }
    const std::optional<long long> position = DecimalInteger(lines[0]);
    if (!position) {
        result.failed = true;
        return result;
    }
    size_t next = 1;
    while (next < lines.size()) {
        const std::string& kindLine = lines[next];
        // A blank kind line ends the list without marking it as failed, and so does reaching the
        // limit on tabs.
        if (kindLine.empty() || kindLine == " ") break;
        if (result.tabs.size() >= kMostTabsRead) break;
        const std::optional<long long> kind = DecimalInteger(kindLine);
        if (!kind) {
            result.failed = true;
            break;
        }
        Location tab;
        // Numbers other than 1 and 2 are read as plain browsing, so an unknown kind does not lose
        // the tab.
        tab.modeLabel = *kind == 1 ? labels.flatView : *kind == 2 ? labels.found : labels.browsing;
        std::string* texts[] = {&tab.path, &tab.include, &tab.exclude};
        // A file cut off inside its last record still yields that tab; the lines it lacks stay
        // empty.
        for (size_t k = 0; k < 3; ++k)
            if (next + 1 + k < lines.size()) *texts[k] = lines[next + 1 + k];
        result.tabs.push_back(std::move(tab));
        next += 4;
    }
    if (result.tabs.empty()) {
        result.failed = true;
        return result;
    }
    // The sign is tested before the cast, as a negative value would turn into a huge unsigned one.
    if (*position < 0 || size_t(*position) >= result.tabs.size())
        result.activePosition = 0;
    else
        result.activePosition = size_t(*position);
    return result;
}

} // namespace browser
