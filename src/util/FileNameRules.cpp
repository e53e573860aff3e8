/*
 * Checks, cleans and quotes names and paths, mostly as pure text work; only the base folder test
 * asks the file system. The strict tests share a few helpers for control characters, bad endings
 * and device names, while the tests for names on disk refuse little more than what cannot be
 * passed on. The quoting functions turn text into one command line argument and back. The
 * functions that rewrite a path change the caller's string in place.
 */
#include "util/FileNameRules.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <array>

namespace {

constexpr std::array<const char*, 22> kReservedDeviceNames = {
    "CON", "AUX", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "PRN", "NUL", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 32) return true;
    return false;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop forever. Text that a removal joins together across the gap is not found in the same
// pass.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// A dot before the last separator belongs to a folder name: "a.b/c" has no extension. The result
// includes the dot.
std::string ShortExtensionOf(const std::string& path) {
    size_t lastSeparator = path.find_last_of("\\/:");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (lastSeparator != std::string::npos && dot < lastSeparator))
        return {};
    return path.substr(dot);
}

} // namespace

bool HasBadComponentEnding(const std::string& name) {
    if (name.empty()) return false;
    if (name.back() == ' ' || name.back() == '.') return true;
    if (Contains(name, " /") || Contains(name, " \\")) return true;
    // A step at the very start is accepted, so "./a" passes, while "../a" holds "./" at position 1
    // and is refused.
    for (const char* parentStep : {"./", ".\\"}) {
        size_t first = name.find(parentStep);
        if (first != std::string::npos && first > 0) return true;
    }
    return false;
}

bool IsReservedDeviceName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The extension goes first because a device name stays reserved with one: "con.txt" becomes
    // "CON.TXT", then "CON", and matches.
    StripShortExtension(upper);
    for (const char* device : kReservedDeviceNames)
        if (upper == device) return true;
    return false;
}

int IsInvalidFileName(const std::string& path) {
    if (path.empty()) return -1;
    if (HasControlCharacter(path)) return -1;
    if (Contains(path, "<") || Contains(path, ">") || Contains(path, "|")) return -1;
    if (Contains(path, "       ")) return -1;
    if (Contains(path, "\"")) return -1;
    if (HasBadComponentEnding(path)) return -1;
    // Only the last component is compared with the device names. A colon counts as a separator
    // here, so "c:nul" is tested as "nul".
    size_t lastSeparator = path.find_last_of("\\/:");
    std::string lastComponent =
        lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
    if (IsReservedDeviceName(lastComponent)) return -1;
    return 0;
}

int IsUncarriableName(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos ? -1 : 0;
}

int IsUnlistableName(const std::string& name) {
    // The length 3 is needed: without it the literal would end at its leading NUL and the search
    // set would be empty.
    return name.empty() || name.find_first_of(std::string("\0\r\n", 3)) != std::string::npos ? -1
                                                                                             : 0;
}

std::string VisibleName(const std::string& name) {
    std::string shown;
    shown.reserve(name.size());
    for (unsigned char c : name) {
        // The byte is read as unsigned, so the bytes of multi-byte UTF-8 characters, all 128 or
        // more, pass through unchanged.
        if (c >= 32 && c != 127) {
            shown += char(c);
            continue;
        }
        // U+2400 + code, and U+2421 for DEL, in UTF-8.
        const unsigned picture = c == 127 ? 0x2421 : 0x2400 + c;
        // Three-byte UTF-8 form: a line feed (10) gives U+240A, written as E2 90 8A.
        shown += char(0xE0 | (picture >> 12));
        shown += char(0x80 | ((picture >> 6) & 0x3F));
        shown += char(0x80 | (picture & 0x3F));
    }
    return shown;
}

bool HoldsWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

int IsBadOrWildcardName(const std::string& path) {
    if (IsUncarriableName(path) != 0) return -1;
    return HoldsWildcard(path) ? -1 : 0;
}

int IsBadNameWhenGiven(const std::string& path) {
    return path.empty() ? 0 : IsBadOrWildcardName(path);
}

int IsInvalidItemName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return -1;
    if (HasControlCharacter(name)) return -1;
    if (name.find_first_of("\\/:*?<>|") != std::string::npos) return -1;
    if (Contains(name, "       ")) return -1;
    if (Contains(name, "\"")) return -1;
    if (HasBadComponentEnding(name)) return -1;
    if (IsReservedDeviceName(name)) return -1;
    return 0;
}

int IsInvalidItemNameWhenGiven(const std::string& name) {
    return name.empty() ? 0 : IsInvalidItemName(name);
}

int IsInvalidNamePartOnDisk(const std::string& part) {
    return part.find_first_of(std::string("/\0", 2)) != std::string::npos ? -1 : 0;
}

int IsInvalidNameOnDisk(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return -1;
    return IsInvalidNamePartOnDisk(name);
}

int IsInvalidTypedName(const std::string& name, bool insideArchive) {
    return insideArchive ? IsInvalidItemName(name) : IsInvalidNameOnDisk(name);
}

std::string GuardFileName(const std::string& path, unsigned char /*desktopKind*/) {
    return IsUncarriableName(path) == 0 ? path : std::string(kRejectedString);
}

std::string CopyCommandText(const std::string& text) {
    return text;
}

std::string GetQuoteChar(const std::string& /*text*/) {
    return "\"";
}

// The text a"b becomes "a""b". Empty text becomes a pair of quotes, so it still stands as an
// argument.
std::string QuoteForCommandLine(const std::string& text) {
    const std::string quote = GetQuoteChar();
    std::string quoted = quote;
    for (char c : text) {
        quoted += c;
        if (c == quote[0]) quoted += c;
    }
    return quoted + quote;
}

// Each end is handled by itself, so a text with a quote only at its start loses that one. A lone
// quote character is kept.
std::string UnquoteText(const std::string& text) {
    std::string result = text;
    if (result.size() > 1 && result.front() == '"') result.erase(0, 1);
    if (result.size() > 1 && result.back() == '"') result.pop_back();
    return result;
}

std::string UnquotedWholeArgument(const std::string& text) {
    // The first quote after the opening one must be the last character. Thus "a b" is unwrapped,
    // but "a" "b" has its next quote at index 2 and stays whole.
    if (text.size() >= 2 && text.front() == '"' && text.find('"', 1) == text.size() - 1)
        return text.substr(1, text.size() - 2);
    return text;
}

void ReplaceColons(std::string& path) {
    if (path.empty()) return;
    const std::string separator(1, platform::kSeparator);
    ReplaceAll(path, ":", "_");
    // Remembered before the replacement, which would also turn the leading "./" into "_/". With
    // "/" as separator, "./a./b /c" ends as "./a_/b_/c".
    bool startsWithCurrentFolder = path.compare(0, 2, "." + separator) == 0;
    ReplaceAll(path, "." + separator, "_" + separator);
    if (startsWithCurrentFolder) path[0] = '.';
    ReplaceAll(path, " " + separator, "_" + separator);
}

int StripParentRefs(std::string& path) {
    if (path.empty()) return 0;
    std::string before;
    // Repeated until nothing changes, because a removal can form a new step: "....//a" becomes
    // "../a" in the first round and "a" in the second.
    do {
        before = path;
        ReplaceAll(path, "../", "");
        ReplaceAll(path, "..\\", "");
    } while (path != before);
    return 0;
}

// The two texts are joined without adding a separator, so base has to end with one. An empty
// relative path counts as inside.
int IsOutsideBaseFolder(const std::string& base, const std::string& relative) {
    if (relative.empty()) return 0;
    // Links are resolved on both sides: a link inside the base that points out is outside.
    std::string resolvedBase = platform::WithTrailingSeparator(platform::ResolvedFullPath(base));
    std::string resolved = platform::ResolvedFullPath(base + relative);
    // Both sides end with a separator before the comparison, so "/a/bc" does not pass as lying in
    // "/a/b", while the base folder itself does.
    std::string withSeparator = platform::WithTrailingSeparator(resolved);
    return withSeparator.compare(0, resolvedBase.size(), resolvedBase) == 0 ? 0 : -1;
}

// "x.tar.gz" loses only ".gz". "a.backup" stays whole, since ".backup" has 7 characters, and a
// name such as ".txt" becomes empty.
void StripShortExtension(std::string& path) {
    std::string extension = ShortExtensionOf(path);
    if (!extension.empty() && !Contains(extension, " ") && extension.size() <= 6)
        path.resize(path.size() - extension.size());
}

std::string WithoutShortExtension(const std::string& path) {
    std::string copy = path;
    StripShortExtension(copy);
    return copy;
}

void AddTrailingBackslash(std::string& path) {
    if (!path.empty() && path.back() != platform::kSeparator) path += platform::kSeparator;
}
