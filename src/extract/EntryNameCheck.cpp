#include "extract/EntryNameCheck.h"

#include <cctype>
#include <cstring>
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

std::optional<std::string> FirstUnsafeEntry(const std::vector<ListedEntry>& entries) {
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
    return std::nullopt;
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

namespace {

bool AllOf(const std::string& text, size_t from, size_t count, const char* allowed) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::strchr(allowed, text[i]) || text[i] == '\0') return false;
    return true;
}

// zpaq prints a date as "YYYY-MM-DD HH:MM:SS", or blanks for a deleted entry.
bool IsZpaqDate(const std::string& line, size_t at) {
    if (AllOf(line, at, 19, " ")) return true;
    static const char* const kShape = "dddd-dd-dd dd:dd:dd";
    if (at + 19 > line.size()) return false;
    for (size_t i = 0; i < 19; ++i) {
        const char c = line[at + i];
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != kShape[i])
            return false;
    }
    return true;
}

// Where the name starts after the attributes that begin at `at`: a Unix type and mode (" 0644",
// "d0755"), blanks (versions, deleted entries), Windows letters, or nothing at all; npos when
// the line has none of these forms.
size_t ZpaqNameStart(const std::string& line, size_t at) {
    if (AllOf(line, at, 1, "0pc3d5b7 9lBsDEF") && AllOf(line, at + 1, 4, "01234567") &&
        AllOf(line, at + 5, 1, " "))
        return at + 6;
    if (AllOf(line, at, 6, " ")) return at + 6;
    size_t end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end])))
        ++end;
    if (end < line.size() && line[end] == ' ') return end + 1;
    return std::string::npos;
}

// "- DATE SIZE ATTRIBUTES NAME": the name's start, npos for any other line; the entry's size
// and whether it is a deletion (no date) go to `entry`.
size_t ZpaqEntryNameStart(const std::string& line, ListedEntry& entry) {
    if (line.compare(0, 2, "- ") != 0 || !IsZpaqDate(line, 2) || !AllOf(line, 21, 1, " "))
        return std::string::npos;
    size_t at = 22;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const size_t digits = at;
    uint64_t size = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        size = size * 10 + uint64_t(line[at++] - '0');
    if (at == digits || at - 22 < 12 || !AllOf(line, at, 1, " ")) return std::string::npos;
    entry.size = size;
    entry.deleted = AllOf(line, 2, 19, " ");
    return ZpaqNameStart(line, at + 1);
}

// "0.000012 MB of 0.000012 MB (2 files) shown"
bool IsZpaqSummary(const std::string& line) {
    const size_t of = line.find(" MB of ");
    const size_t count = line.find(" MB (");
    if (of == std::string::npos || count == std::string::npos || of == 0) return false;
    const std::string tail = " files) shown";
    return line.size() > tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
           line.find_first_not_of("0123456789.", 0) == of;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace

bool ZpaqListingEntries(const std::string& output, std::vector<ListedEntry>& entries) {
    entries.clear();
    const std::vector<std::string> lines = LinesOf(output);
    // The header names the archive: the first line of its form opens the list.
    size_t header = 0;
    while (header < lines.size() && (lines[header].find(" versions, ") == std::string::npos ||
                                     lines[header].find(" files, ") == std::string::npos))
        ++header;
    // Nothing of a name is printed after the summary, so the last line of its form closes it.
    size_t summary = lines.size();
    while (summary > header && !IsZpaqSummary(lines[summary - 1]))
        --summary;
    if (header >= lines.size() || summary == header) return false;
    --summary;
    // A blank line follows the header and another comes before the summary.
    if (summary < header + 2 || !lines[header + 1].empty() || !lines[summary - 1].empty())
        return false;
    for (size_t i = header + 2; i + 1 < summary; ++i) {
        ListedEntry entry;
        const size_t name = ZpaqEntryNameStart(lines[i], entry);
        if (name != std::string::npos) {
            entry.name = lines[i].substr(name);
            entries.push_back(std::move(entry));
        } else if (entries.empty()) {
            return false;
        } else {
            // A name holding a line break goes on over the next lines.
            entries.back().name += "\n" + lines[i];
        }
    }
    return true;
}

} // namespace extract
