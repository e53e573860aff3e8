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
