/*
 * Shows file names of arbitrary bytes as UTF-8 text and turns edited text back into bytes.
 * MapShown replaces each byte that is not part of valid UTF-8 with U+FFFD and records where every
 * shown character came from. EditedBytes uses that record to give unchanged characters their old
 * bytes. Where a typed U+FFFD has no old bytes behind it, EditedPath asks PathShownAs to look for
 * the one item on disk that is shown that way.
 */
#include "util/ShownBytes.h"

#include "platform/FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";
// Past this many pairs of changed characters an edit is taken as typed anew.
constexpr size_t kLongestCompared = size_t(1) << 22;

// The shown text, and for every character of it where its bytes begin (one entry more: the end).
struct ShownMap {
    std::string text;
    std::vector<size_t> textStart;  // where character k begins in text
    std::vector<size_t> bytesStart; // where its bytes begin
};

// A bad byte advances by one, so each gets its own replacement character. The bytes 'a', FF, 'b'
// give textStart 0, 1, 4, 5 and bytesStart 0, 1, 2, 3. The closing entry lets the length of
// character k be read as entry k + 1 minus entry k, for the last one too.
ShownMap MapShown(const std::string& bytes) {
    ShownMap map;
    for (size_t at = 0; at < bytes.size();) {
        map.textStart.push_back(map.text.size());
        map.bytesStart.push_back(at);
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            map.text += kReplacement;
            ++at;
        } else {
            map.text.append(bytes, at, length);
            at += length;
        }
    }
    map.textStart.push_back(map.text.size());
    map.bytesStart.push_back(bytes.size());
    return map;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Empty parts are kept, so joining with "/" restores the path exactly: "/a" gives an empty part
// and "a".
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

} // namespace

// Length of the valid sequence beginning at at, or 0 when there is none; at must be inside bytes.
// Only the second byte's range depends on the lead byte: E0 80 80 fails as overlong and ED A0 80
// as a surrogate, while later bytes need just the continuation form.
size_t Utf8SequenceLength(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off by the end of the string
    // counts as invalid.
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

std::string TextOfBytes(const std::string& bytes) {
    return MapShown(bytes).text;
}

bool IsUtf8Text(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Rebuilds the bytes behind an edited text. For 'a', FF, 'b' with a "c" typed at the end, all
// three shown characters match as the common start, so FF survives and "c" is added. unsure, when
// given, becomes true if the edit holds a U+FFFD that no shown character accounts for.
std::string EditedBytes(const std::string& bytes, const std::string& edited, bool* unsure) {
    if (unsure != nullptr) *unsure = false;
    const ShownMap map = MapShown(bytes);
    if (edited == map.text) return bytes;
    // The edited text's characters that stay from the shown text, in order (the longest common
    // subsequence, after the common start and end): each keeps the bytes it showed.
    std::vector<std::string> was, now;
    for (size_t k = 0; k + 1 < map.textStart.size(); ++k)
        was.push_back(map.text.substr(map.textStart[k], map.textStart[k + 1] - map.textStart[k]));
    // The edit is cut into the same units as the shown text, a lead byte with its continuation
    // bytes, so the pieces can be compared whole.
    for (size_t at = 0; at < edited.size();) {
        size_t length = 1;
        while (at + length < edited.size() && IsContinuation(edited[at + length]))
            ++length;
        now.push_back(edited.substr(at, length));
        at += length;
    }
    size_t head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head])
        ++head;
    size_t tail = 0;
    // Limited to what the common start left over, so no character is counted twice: shortening
    // "aa" to "a" gives head 1 and tail 0.
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const size_t n = was.size() - head - tail, m = now.size() - head - tail;
    // kept[j]: the shown character that character head + j of the edit stays from, if any.
    std::vector<std::optional<size_t>> kept(m);
    // The table grows with n times m, so the limit bounds memory and time; 2048 by 2048 characters
    // just fits. Beyond it nothing in the middle is kept.
    if (n > 0 && m > 0 && n * m <= kLongestCompared) {
        std::vector<uint32_t> length((n + 1) * (m + 1), 0);
        const auto at = [&](size_t i, size_t j) -> uint32_t& { return length[i * (m + 1) + j]; };
        // Cell (i, j) holds the longest common length of the rests from i and j. Filling from the
        // end leaves the extra row and column at zero as the base, and lets the walk below run
        // forward.
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = was[head + i] == now[head + j] ? at(i + 1, j + 1) + 1
                                                          : std::max(at(i + 1, j), at(i, j + 1));
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (was[head + i] == now[head + j]) {
                kept[j] = head + i;
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    const auto bytesOf = [&](size_t k) {
        return bytes.substr(map.bytesStart[k], map.bytesStart[k + 1] - map.bytesStart[k]);
    };
    std::string result = bytes.substr(0, map.bytesStart[head]);
    bool typedReplacement = false;
    for (size_t j = 0; j < m; ++j) {
        if (kept[j]) {
            result += bytesOf(*kept[j]);
        } else {
            result += now[head + j];
            typedReplacement = typedReplacement || now[head + j] == kReplacement;
        }
    }
    // With no common tail this index is the map's closing entry, and nothing is appended.
    result += bytes.substr(map.bytesStart[was.size() - tail]);
    if (unsure != nullptr) *unsure = typedReplacement;
    return result;
}

// The disk is consulted only when the edit left a replacement character of unknown origin.
std::optional<std::string> EditedPath(const std::string& bytes, const std::string& edited) {
    bool unsure = false;
    const std::string path = EditedBytes(bytes, edited, &unsure);
    if (!unsure) return path;
    return PathShownAs(path);
}

// Resolves the path part by part. A part without U+FFFD is taken as it stands; any other is looked
// up in the folder built so far, whose earlier parts already have their real bytes.
std::optional<std::string> PathShownAs(const std::string& shown) {
    if (shown.find(kReplacement) == std::string::npos) return shown;
    std::string path;
    const std::vector<std::string> parts = Components(shown);
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string name = part;
        if (part.find(kReplacement) != std::string::npos) {
            const auto entries =
                platform::ListFolder(path.empty() ? "." : path, {.namesOnly = true});
            if (!entries) return std::nullopt;
            size_t matches = 0;
            for (const platform::ItemInfo& entry : *entries)
                if (TextOfBytes(entry.name) == part) {
                    name = entry.name;
                    ++matches;
                }
            // No match and several matches both fail: names of the single bytes FE and FF are
            // shown alike, and choosing one could hit the wrong item.
            if (matches != 1) return std::nullopt;
        }
        path += name;
        if (k + 1 < parts.size()) path += '/';
    }
    return path;
}

std::string UnusablePathMessage(const std::string& shown) {
    return "\"" + shown +
           "\" cannot be used as a path: the character U+FFFD stands there for a byte of a name "
           "that is not UTF-8, and no single item on disk is named that way.";
}
