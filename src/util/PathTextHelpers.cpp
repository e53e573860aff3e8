/*
 * Answers questions about paths and turns texts into other forms: sort keys, numbers, lines, words
 * and reversible codes. The functions keep no state between calls, and the few that build on each
 * other are PathExists on DirExistsLoose, ReadTextFile on SkipUtf8Bom, and ForceDeleteFile on
 * ClearFileAttributes. Folder, file and mount questions go to the platform layer, while changing
 * permissions and deleting call the system directly. Bad input is reported through the result.
 */
#include "util/PathTextHelpers.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MountTable.h"

#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

using platform::kSeparator;

bool DirExistsLoose(const std::string& path) {
    if (path.empty()) return false;
    if (platform::IsFolder(path)) return true;
    // Trailing separators are trimmed once: conf.txt may hold any number of them.
    size_t end = path.find_last_not_of(kSeparator);
    // A path made of separators alone means the root, however many there are.
    if (end == std::string::npos) return platform::IsFolder(std::string(1, kSeparator));
    // Nothing was trimmed, so the check above has already answered for this very text.
    if (end + 1 == path.size()) return false;
    return platform::IsFolder(path.substr(0, end + 1));
}

bool PathExists(const std::string& path) {
    return platform::IsFile(path) || DirExistsLoose(path);
}

bool IsWebAddress(const std::string& text) {
    for (const char* prefix : {"http://", "https://", "www."})
        if (text.rfind(prefix, 0) == 0) return true;
    return false;
}

// A device path also passes IsUncPath, since both begin with two backslashes, so code that must
// tell them apart asks this first.
bool IsDevicePath(const std::string& path) {
    return path.rfind("\\\\.\\", 0) == 0;
}

bool IsUncPath(const std::string& path) {
    return path.rfind("\\\\", 0) == 0;
}

// A run of nines as long as the number goes in front, so fewer digits sort first: "file9" gives
// "file9 99" and "file10" gives "file99 1010", and the blank sorts before the nine. Leading zeros
// don't count towards the length, but the original text at the end still tells "a7" from "a07".
std::string MakeNaturalSortKey(const std::string& text) {
    size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos) return text;
    size_t end = text.find_first_not_of("0123456789", first);
    if (end == std::string::npos) end = text.size();
    std::string run = text.substr(first, end - first);
    size_t significant = run.find_first_not_of('0');
    std::string digits = significant == std::string::npos ? std::string() : run.substr(significant);
    return text.substr(0, first) + std::string(digits.size(), '9') + " " + digits +
           text.substr(first);
}

std::string GetUncPath(const std::string& path) {
    if (path.empty() || path == "/") return {};
    return platform::NetworkSourceOfMountPoint(path);
}

bool IsPlainAscii(const std::string& text) {
    // The unsigned type matters: as a signed char, a byte above 127 would be negative and pass the
    // test.
    for (unsigned char c : text)
        if (c > 127) return false;
    return true;
}

bool ParseDecimalInt(const std::string& text, int32_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes "-" only; after a "+" only digits may follow.
    if (begin != end && *begin == '+') ++begin;
    // When begin has moved, a "+" was skipped, and from_chars would still accept the "-" of "+-5".
    if (begin == end || (begin != text.data() && (*begin < '0' || *begin > '9'))) return false;
    int32_t parsed = 0;
    auto [ptr, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || ptr != end) return false;
    // Written on success alone, so the caller's value survives a failed parse.
    value = parsed;
    return true;
}

std::string EncodeCharCodes(const std::string& text) {
    std::string encoded;
    // Three digits and the underscore are the longest a byte can become.
    encoded.reserve(text.size() * 4);
    for (unsigned char c : text)
        encoded += std::to_string(c) + "_";
    return encoded;
}

std::string DecodeCharCodes(const std::string& text, bool* ok) {
    if (ok) *ok = true;
    std::string decoded;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('_', start);
        if (end == std::string::npos) end = text.size();
        unsigned value = 0;
        auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, value);
        // An empty piece, as in "65__98", fails as well, but the last underscore may be missing.
        if (error != std::errc() || ptr != text.data() + end || end == start) {
            if (ok) *ok = false;
            return {};
        }
        decoded += static_cast<char>(value & 0xFF);
        start = end + 1;
    }
    return decoded;
}

void TrimNameTail(std::string& name) {
    // Takes off any mix of the three, so a name of dots alone ends up as "noname".
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '.'))
        name.pop_back();
    if (name.empty()) name = "noname";
}

void StripTrailingQuote(std::string& name) {
    if (!name.empty() && name.back() == '"') name.pop_back();
    if (name.empty()) name = "noname";
}

std::string WithUtf8Bom(const std::string& content) {
    return kUtf8Bom + content;
}

std::string SkipUtf8Bom(const std::string& content) {
    return content.rfind(kUtf8Bom, 0) == 0 ? content.substr(3) : content;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    auto content = platform::ReadRegularFile(path);
    if (!content) return std::nullopt;
    return SkipUtf8Bom(*content);
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A last line without LF loses its closing CR too.
        size_t lineEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
        lines.emplace_back(text, start, lineEnd - start);
        start = end + 1;
    }
    return lines;
}

void ClearFileAttributes(const std::string& path) {
    struct stat info {};
    // chmod follows links, so without this test the permissions of a link's target would change.
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return;
    ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
}

bool ForceDeleteFile(const std::string& path) {
    ClearFileAttributes(path);
    return ::unlink(path.c_str()) == 0;
}

std::vector<std::string> ParseExtensionList(const std::string& text, size_t limit) {
    std::vector<std::string> entries;
    size_t start = 0;
    // Words beyond the limit are left unread.
    while (start < text.size() && entries.size() < limit) {
        size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > start) {
            std::string entry = text.substr(start, end - start);
            if (entry.front() != '.') entry.insert(0, 1, '.');
            entries.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return entries;
}

std::string FirstNamesThenCount(const std::vector<std::string>& names, size_t shown) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    // Three names with shown 2 give "a, b and 1 more".
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}
