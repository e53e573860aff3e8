#include "extract/EntryNameCheck.h"

#include <sstream>
#include <unordered_set>

namespace extract {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsDriveForm(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The name without separators at its ends, each run of separators one "/".
std::string Normalised(const std::string& name) {
    std::string result;
    for (char c : name) {
        if (IsSeparator(c)) {
            if (!result.empty() && result.back() != '/') result += '/';
        } else {
            result += c;
        }
    }
    if (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

} // namespace

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || IsSeparator(name[0]) || IsDriveForm(name)) return false;
    if (name.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string FirstUnsafeEntry(const std::vector<ListedEntry>& entries) {
    std::unordered_set<std::string> links;
    for (const ListedEntry& entry : entries)
        if (entry.isLink) links.insert(Normalised(entry.name));
    for (const ListedEntry& entry : entries) {
        if (!IsSafeEntryName(entry.name)) return entry.name;
        if (entry.isHardLink && !IsSafeEntryName(entry.linkTarget)) return entry.name;
        if (links.empty()) continue;
        const std::string name = Normalised(entry.name);
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            if (links.count(name.substr(0, slash))) return entry.name;
    }
    return "";
}

namespace {

// 7z shows the Unix mode after the Windows attributes, as "A lrwxrwxrwx" or "A_ -lrwxrwxrwx"
// depending on its version.
bool AttributesNameALink(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word.rfind("-", 0) == 0) word.erase(0, 1);
        if (word.size() == 10 && word[0] == 'l' &&
            word.find_first_not_of("rwxsStT-", 1) == std::string::npos)
            return true;
    }
    return false;
}

} // namespace

std::vector<ListedEntry> SevenZipTechnicalEntries(const std::string& output) {
    std::vector<ListedEntry> entries;
    const size_t start = output.find("\n----------");
    if (start == std::string::npos) return entries;
    size_t at = start + 1;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Path = ", 0) == 0) {
            entries.push_back({line.substr(7), false, false, {}});
        } else if (!entries.empty() &&
                   ((line.rfind("Attributes = ", 0) == 0 && AttributesNameALink(line)) ||
                    (line.rfind("Symbolic Link = ", 0) == 0 && line.size() > 16))) {
            entries.back().isLink = true;
        }
        at = end + 1;
    }
    return entries;
}

std::vector<ListedEntry> ZpaqListingEntries(const std::string& output) {
    std::vector<ListedEntry> entries;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 2 || line[0] != '-' || line[1] != ' ') continue;
        // Four fields after the mark: date, time, size, attributes; the name is the rest.
        size_t pos = 1;
        bool complete = true;
        for (int field = 0; field < 4 && complete; ++field) {
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            while (pos < line.size() && line[pos] != ' ')
                ++pos;
            complete = pos < line.size();
        }
        if (!complete) continue;
        ListedEntry entry;
        entry.name = line.substr(pos + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace extract
