/*
 * Builds changed names for one line of text: a time stamp or a folder's name is set beside the
 * name, ASCII letters change case, or the text is cut to a byte count. Both naming functions go
 * through SplitName first, so what they add lands in front of a short extension. That split asks
 * the disk, so the result depends on whether the text names an existing folder at that moment.
 * AddTimestamp takes the time as an argument, usable from CurrentLocalDateTime or a fixed value.
 */
#include "util/InputTextActions.h"

#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr size_t kFolderNameLimit = 128;

struct NameAndExtension {
    std::string name;
    std::string extension;
};

// The last component of text, split from its short extension unless baseFolder + text is an
// existing folder, whose name stays whole.
NameAndExtension SplitName(const std::string& text, const std::string& baseFolder) {
    NameAndExtension parts{NameAfterDelimiter(text), {}};
    // The two strings are joined as they stand, so baseFolder must bring its own trailing "/".
    if (platform::IsFolder(baseFolder + text)) return parts;
    // A short extension: at most 6 bytes with its dot, no blank.
    size_t dot = parts.name.rfind('.');
    // "a.tar.gz" splits into "a.tar" and ".gz"; "a.torrent" stays whole, for ".torrent" has 8
    // bytes.
    if (dot == std::string::npos || parts.name.size() - dot > 6) return parts;
    if (parts.name.find(' ', dot) != std::string::npos) return parts;
    parts.extension = parts.name.substr(dot);
    parts.name.resize(dot);
    return parts;
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

LocalDateTime CurrentLocalDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string TimestampText(int32_t mode, const LocalDateTime& t) {
    char date[16];
    char time[16];
    // The remainders bound the width of each number, so both texts fit their 16 bytes.
    std::snprintf(date, sizeof date, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
    std::snprintf(time, sizeof time, "%02d%02d%02d", t.hour % 100, t.minute % 100, t.second % 100);
    switch (mode) {
    case 0:
        return std::string(".") + date + "." + time;
    case 1:
        return std::string(".") + date;
    case 2:
        return std::string(date) + "." + time + ".";
    case 3:
        return std::string(date) + ".";
    default:
        return {};
    }
}

std::string AddTimestamp(const std::string& text, int32_t mode, const std::string& baseFolder,
                         const LocalDateTime& when) {
    const std::string stamp = TimestampText(mode, when);
    NameAndExtension parts = SplitName(text, baseFolder);
    // The stamp brings its own dot on the side facing the name. An unknown style has an empty
    // stamp and changes nothing.
    if (mode == 2 || mode == 3)
        parts.name = stamp + parts.name;
    else
        parts.name += stamp;
    return PathBeforeDelimiter(text) + parts.name + parts.extension;
}

std::string AddFolderName(const std::string& text, FolderNamePlace place,
                          const std::string& baseFolder) {
    NameAndExtension parts = SplitName(text, baseFolder);
    std::string folder = baseFolder;
    // With a slash left at the end, the last component would be empty.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    // The file-system root (or no folder at all) has no name to add.
    if (folder.empty()) return text;
    folder = CutUtf8(NameAfterDelimiter(folder), kFolderNameLimit);
    if (place == FolderNamePlace::Prepend)
        parts.name = folder + " - " + parts.name;
    else
        parts.name += " - " + folder;
    return parts.name + parts.extension;
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string CutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // text[end] is the first byte dropped. While it continues a character, the cut lies inside
    // that character and moves back to its lead byte, which goes too: "aé" (3 bytes) cut to 2
    // gives "a".
    while (end > 0 && IsUtf8Continuation(text[end]))
        --end;
    return text.substr(0, end);
}
