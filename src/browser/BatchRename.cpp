/*
 * Computes new names as plain strings; the disk is not touched here. BatchNewName splits the name
 * into base and extension, then picks the rule by the kind word: some kinds rewrite the whole
 * name, others change the base and put the extension back. Where a rule can't apply, the old name
 * is generally returned. Lengths and positions count bytes, with position 1 the first byte and 0
 * the end, as ParseRenamePosition delivers them.
 */
#include "browser/BatchRename.h"

#include "util/FileNameRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace browser {

namespace {

// Bytes from 128 up pass through unchanged, so UTF-8 sequences stay intact and the length never
// changes.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    return text;
}

// Every occurrence of from in text replaced by to, left to right, without rescanning what was put
// in; ignoreCase compares ASCII letters without case.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to,
                       bool ignoreCase) {
    // An empty needle would be found at start again and again without moving it on, and the loop
    // would not end.
    if (from.empty()) return text;
    // Lowering keeps every byte offset, so positions found in haystack are valid in text, and the
    // pieces copied from text keep their case.
    const std::string haystack = ignoreCase ? Lowered(text) : text;
    const std::string needle = ignoreCase ? Lowered(from) : from;
    std::string result;
    size_t start = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, start)) {
        result.append(text, start, at - start);
        result += to;
        start = at + needle.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

// Pads but never cuts: 7 with 3 digits gives "007", 1234 with 3 digits stays "1234".
std::string ZeroPadded(size_t number, int digits) {
    std::string text = std::to_string(number);
    if (int(text.size()) < digits) text.insert(0, size_t(digits) - text.size(), '0');
    return text;
}

// The last element of a folder path with its trailing separator.
std::string LastFolderName(const std::string& folderPath) {
    // "/a/b/" gives "b"; a path of separators alone gives an empty string, which the caller tests
    // for.
    std::string path = folderPath;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts text to at most count bytes without splitting a UTF-8 character.
std::string CutToBytes(const std::string& text, size_t count) {
    if (text.size() <= count) return text;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With "aé" (3
    // bytes) and count 2, text[2] is the second byte of "é", so end falls to 1 and "a" is left.
    size_t end = count;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

bool IsRenameKind(const std::string& kind) {
    static constexpr std::array<const char*, 14> kKinds = {
        "rename",    "uppercase", "lowercase", "add",       "delete",     "replace", "replacecase",
        "extension", "123",       "timestamp", "dirappend", "dirprepend", "cutlen",  "keepascii"};
    return std::any_of(kKinds.begin(), kKinds.end(), [&](const char* k) { return kind == k; });
}

bool ParseWholeNumber(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts no leading "+", so it is skipped here.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    int parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    // The end test refuses trailing text such as "12a". On failure value keeps what it held.
    if (error != std::errc() || end != last) return false;
    value = parsed;
    return true;
}

bool ParseRenamePosition(const std::string& text, int& position) {
    for (const char* end : {"z", "Z", "\"z\"", "\"Z\"", "'z'", "'Z'", "end", "END", "End"})
        if (text == end) {
            position = 0;
            return true;
        }
    int number = 0;
    if (!ParseWholeNumber(text, number)) return false;
    // Raising small numbers to 1 keeps 0 reserved for the end words: a typed "0" or "-3" means the
    // first position, not the end.
    position = std::clamp(number, 1, 256);
    return true;
}

NameParts SplitNameForRename(const std::string& name, bool folder) {
    // A dot in a folder name is part of the name, so "photos.old" is all base.
    if (folder) return {name, ""};
    NameParts parts;
    parts.base = WithoutShortExtension(name);
    // Takes the rest of the name after base, so that base + ext gives the full name again.
    parts.ext = name.substr(parts.base.size());
    return parts;
}

// 9 gives 1, 10 gives 2, 100 gives 3, and 0 still gives 1.
int DigitsOf(size_t count, int max) {
    int digits = 1;
    for (size_t rest = count; rest >= 10; rest /= 10)
        ++digits;
    return std::min(digits, max);
}

std::string NumberedRename(const std::string& base, const std::string& ext, size_t n,
                           size_t count) {
    if (count <= 1) return base + ext;
    // With 12 items the third one becomes "pic - 03.jpg", so the names also sort in order as text.
    return base + " - " + ZeroPadded(n, DigitsOf(count)) + ext;
}

std::string BatchNewName(const std::string& kind, const BatchRenameParams& p,
                         const RenameItem& item) {
    const std::string& name = item.name;
    const NameParts parts = SplitNameForRename(name, item.folder);
    const std::string& base = parts.base;
    const std::string& ext = parts.ext;
    if (kind == "uppercase") {
        std::string result = name;
        std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
        return result;
    }
    if (kind == "lowercase") return Lowered(name);
    if (kind == "keepascii") {
        std::string result;
        for (char c : name) {
            if (static_cast<unsigned char>(c) >= 128)
                result += p.text;
            else
                result += c;
        }
        // A name without ASCII characters and an empty p.text would leave nothing, so "1" serves
        // as the name.
        return result.empty() ? "1" : result;
    }
    if (kind == "timestamp") return p.stamp ? p.stamp(name, item.folder) : name;
    if (kind == "dirappend" || kind == "dirprepend") {
        // A drive root or a short archive folder gives no name to add.
        if (item.folderPath.size() <= 3) return name;
        const std::string folder = CutToBytes(LastFolderName(item.folderPath), 128);
        if (folder.empty()) return name;
        return kind == "dirappend" ? base + " - " + folder + ext : folder + " - " + base + ext;
    }
    if (kind == "123") return ZeroPadded(item.row, p.digits) + " " + name;
    if (kind == "cutlen") return CutToBytes(base, size_t(std::max(p.count, 0))) + ext;
    if (kind == "add") {
        // Inserts before the given position: "X" at 2 turns "abc" into "aXbc". A position past the
        // base appends, still in front of the extension.
        if (p.position == 0 || size_t(p.position) > base.size()) return base + p.text + ext;
        return base.substr(0, size_t(p.position) - 1) + p.text +
               base.substr(size_t(p.position) - 1) + ext;
    }
    if (kind == "delete") {
        const size_t count = size_t(std::max(p.count, 0));
        // Position 0 removes from the end: "abcd" with count 2 leaves "ab", and a count reaching
        // the whole length leaves just the extension.
        if (p.position == 0)
            return (base.size() <= count ? std::string() : base.substr(0, base.size() - count)) +
                   ext;
        // Position 2 with count 2 turns "abcde" into "ade". The length test must come before
        // erase, which throws for a start past the end; a count that is too large is simply
        // clipped.
        const size_t at = size_t(p.position) - 1;
        if (base.size() <= at) return name;
        std::string result = base;
        result.erase(at, count);
        return result + ext;
    }
    if (kind == "replace" || kind == "replacecase") {
        std::string result = ReplaceAll(base, p.text, p.replacement, kind == "replace");
        // When the replacement empties the base, the old string is put back, so the item isn't
        // left with an extension alone.
        if (result.empty()) result = p.text;
        return result + ext;
    }
    if (kind == "extension") {
        if (item.folder) return name;
        // An empty text removes the extension; otherwise "a.txt" with "md" becomes "a.md".
        const std::string result = p.text.empty() ? base : base + "." + p.text;
        return result.empty() ? name : result;
    }
    return name;
}

} // namespace browser
