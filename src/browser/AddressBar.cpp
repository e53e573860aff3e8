/*
 * Works out what an address bar shows and how its quick filter matches, as plain strings and
 * numbers without touching a widget. Paths are cut at "/", rebuilt into a target for each level
 * and fitted into a fixed number of labels, the deepest levels taking precedence. The filter
 * functions compare captions with a typed mask and fall back on a plain text search when the mask
 * cannot be read. Only ReadSubfolderNames asks the file system; the other results follow from the
 * arguments.
 */
#include "browser/AddressBar.h"

#include "browser/AddressBarLook.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <unordered_set>

namespace browser {

namespace {

// Folds A to Z only. Bytes of longer UTF-8 characters pass unchanged, so accented letters are
// compared with their case.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Pieces between "/" separators; empty pieces are dropped.
std::vector<std::string> SplitNonEmpty(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // After the last piece start becomes size + 1, which ends the loop; a start equal to size is a
    // valid search position and finds nothing.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Pieces 0..last joined, each followed by "/".
std::string JoinLevels(const std::vector<std::string>& pieces, size_t last) {
    std::string joined;
    for (size_t j = 0; j <= last; ++j)
        joined += pieces[j] + "/";
    return joined;
}

// A byte that cannot lead a character counts as 1, so "?" moves forward even in malformed text.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// The closing "]" of the group that opens at mask[open]; npos when there is none.
size_t GroupEnd(std::string_view mask, size_t open) {
    size_t at = open + 1;
    if (at < mask.size() && mask[at] == '!') ++at;
    if (at < mask.size() && mask[at] == ']') ++at; // a leading "]" is a member
    return mask.find(']', at);
}

// A "-" with a member on both sides makes a range, folded at both ends, so [A-C] has "b". As the
// last member it stands for itself: in [a-] the test at + 2 < close fails and both characters are
// taken singly. A leading "!" inverts the result.
bool GroupHas(std::string_view mask, size_t open, size_t close, char c) {
    size_t at = open + 1;
    const bool negated = at < close && mask[at] == '!';
    if (negated) ++at;
    const char folded = Fold(c);
    bool found = false;
    while (at < close) {
        if (at + 2 < close && mask[at + 1] == '-') {
            const char low = Fold(mask[at]), high = Fold(mask[at + 2]);
            if (folded >= low && folded <= high) found = true;
            at += 3;
        } else {
            if (Fold(mask[at]) == folded) found = true;
            ++at;
        }
    }
    return found != negated;
}

// Jumping to the closing bracket keeps a "[" inside a group from being taken for a new one.
// MatchesMaskNoCase relies on this check, as it uses GroupEnd's result without testing it.
bool MaskIsReadable(std::string_view mask) {
    for (size_t at = 0; at < mask.size(); ++at) {
        if (mask[at] != '[') continue;
        const size_t close = GroupEnd(mask, at);
        if (close == std::string_view::npos) return false;
        at = close;
    }
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                          [](char a, char b) { return Fold(a) == Fold(b); });
    return it != text.end();
}

} // namespace

std::vector<std::string> SplitAddress(std::string_view path) {
    std::vector<std::string> pieces;
    if (!path.empty() && path.front() == '/') pieces.emplace_back("/");
    for (std::string& piece : SplitNonEmpty(path))
        pieces.push_back(std::move(piece));
    return pieces;
}

std::string LabelCaption(const std::string& segment) {
    return segment.empty() ? std::string() : " " + segment + " ";
}

// For "/usr/lib" the pieces are "/", "usr" and "lib", with the paths "/", "/usr/" and "/usr/lib".
// The full path stays as given, without an added "/".
FolderLevels ComputeFolderLevels(const std::string& path) {
    FolderLevels levels;
    const std::vector<std::string> pieces = SplitAddress(path);
    const long n = long(pieces.size());
    std::vector<std::string> levelPaths;
    std::string built;
    for (const std::string& piece : pieces) {
        built += piece;
        if (built != path && built.back() != '/') built += '/';
        levelPaths.push_back(built);
    }
    // Fills the labels from the right: k = 8 takes the last piece, and with three pieces k = 6
    // takes the first while lower ones stay empty. kFolderLabels must not exceed 8, or j would
    // pass the last piece.
    for (int k = 1; k <= kFolderLabels; ++k) {
        const long j = n - 9 + k;
        if (j < 0) continue;
        levels.labels[size_t(k - 1)] = pieces[size_t(j)];
        levels.paths[size_t(k - 1)] = levelPaths[size_t(j)];
    }
    return levels;
}

std::optional<AddressBarLook> AddressBarLookOfStyle(int style) {
    static constexpr AddressBarLook kLooks[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {1, 1}};
    if (style < 0 || style > 4) return std::nullopt;
    return kLooks[style];
}

int HiddenLevelGroups(bool compact, bool maximised, int scalePercent, int windowWidth) {
    if (compact) return 7;
    if (maximised) return 0;
    const struct {
        int width;
        int hidden;
    } rules[] = {{900, 5}, {1000, 4}, {1100, 3}, {1200, 2}, {1300, 1}};
    // Narrowest rule first, so the first hit hides the most. At 150 percent a window 1400 wide
    // passes 900 (1350) but not 1000 (1500), so 4 is returned.
    for (const auto& rule : rules)
        if (scalePercent * rule.width / 100 > windowWidth) return rule.hidden;
    return 0;
}

ArchiveLevels ComputeArchiveLevels(const std::string& filterText) {
    ArchiveLevels levels;
    const std::vector<std::string> pieces = SplitNonEmpty(filterText);
    const long n = long(pieces.size());
    // Paths stored from the archive's root keep their leading "/".
    const std::string root = filterText.size() > 1 && filterText.front() == '/' ? "/" : "";

    // Collected first so that the captions start at slot 0, unlike the folder labels, which leave
    // their first slots empty for a short path.
    std::vector<std::pair<std::string, std::string>> taken;
    for (int i = 1; i <= kArchiveLabels; ++i) {
        const long j = n - 6 + i;
        if (j < 0) continue;
        taken.emplace_back(pieces[size_t(j)], root + JoinLevels(pieces, size_t(j)));
    }
    for (size_t k = 0; k < taken.size(); ++k) {
        levels.captions[k] = taken[k].first;
        levels.targets[k] = taken[k].second;
    }
    // A higher i is a deeper level but a lower slot; i = 8 gives the level above the last piece,
    // as n - 10 + 8 = n - 2.
    for (int i = 1; i <= kFolderLabels; ++i) {
        const long j = n - 10 + i;
        if (j < 0) continue;
        levels.levelFilters[size_t(kFolderLabels - i)] = root + JoinLevels(pieces, size_t(j)) + "*";
    }
    return levels;
}

// Keeps direct children only: with the prefix "docs/", "docs/img/" gives "img" and "docs/img/x/"
// is dropped. The prefix must be empty or end in "/", or "doc" would turn "docs" into "s". Names
// keep the order in which they first appear.
std::vector<std::string> ArchiveSubfolderNames(const std::vector<std::string_view>& folderPaths,
                                               const std::string& prefix) {
    std::vector<std::string> names;
    // Holds views into the caller's texts and not into names, whose strings may move as it grows.
    std::unordered_set<std::string_view> seen;
    for (std::string_view path : folderPaths) {
        if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = path.substr(prefix.size());
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        if (rest.empty() || rest.find('/') != std::string_view::npos) continue;
        if (!seen.insert(rest).second) continue;
        names.emplace_back(rest);
    }
    return names;
}

// Clears names first, so it is empty after a failure.
bool ReadSubfolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    auto items = platform::ListFolder(folder, {.namesOnly = true, .foldersOnly = true});
    if (!items) return false;
    names.reserve(items->size());
    for (platform::ItemInfo& item : *items)
        names.push_back(std::move(item.name));
    // The folder listing's order: ASCII letters folded, then the bytes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            const auto x = static_cast<unsigned char>(Fold(a[i]));
            const auto y = static_cast<unsigned char>(Fold(b[i]));
            if (x != y) return x < y;
        }
        // A name goes before a longer one that begins with it; names that differ only in case are
        // ordered by their bytes, "A" before "a", so the order is definite.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return true;
}

// Matches in one loop without recursion, remembering just the latest "*". For "*ab" and "aab" the
// "b" fails on the second "a"; the star then takes one more character and the rest matches.
bool MatchesMaskNoCase(std::string_view name, std::string_view mask, bool& valid) {
    valid = MaskIsReadable(mask);
    if (!valid) return false;
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const char c = mask[m];
            if (c == '*') {
                starMask = m++;
                starName = n;
                continue;
            }
            if (c == '?') {
                n += std::min(Utf8Length(static_cast<unsigned char>(name[n])), name.size() - n);
                ++m;
                continue;
            }
            if (c == '[') {
                const size_t close = GroupEnd(mask, m);
                if (GroupHas(mask, m, close, name[n])) {
                    ++n;
                    m = close + 1;
                    continue;
                }
            } else if (Fold(c) == Fold(name[n])) {
                ++n;
                ++m;
                continue;
            }
        }
        // Without an earlier "*" a mismatch is final; with one, matching restarts behind it, one
        // position further in the name.
        if (starMask == std::string_view::npos) return false;
        m = starMask + 1;
        n = ++starName;
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// Stars on both sides let the typed text match anywhere in the caption. An unclosed group such as
// "[ab" is searched for literally.
bool QuickFilterMatches(std::string_view caption, std::string_view typed) {
    const std::string mask = "*" + std::string(typed) + "*";
    bool valid = true;
    const bool matched = MatchesMaskNoCase(caption, mask, valid);
    return valid ? matched : ContainsNoCase(caption, typed);
}

// True when the text grew by one character at its end or stayed the same: "abc" after "ab" or
// "abc". A single character counts only after an empty text, and an empty text does not count.
bool QuickFilterIsIncremental(const std::string& typed, const std::string& previous) {
    if (typed.size() == 1) return previous.empty();
    if (typed.size() < 2) return false;
    return previous == typed || previous == typed.substr(0, typed.size() - 1);
}

// At the location "/usr/", typing "/usr/li" gives "li" and typing "/usr/" gives an empty text. A
// location without a final "/" leaves the typed text whole.
std::string QuickFilterTextOf(const std::string& typed, const std::string& location) {
    if (!location.empty() && location.back() == '/' && typed.size() >= location.size() &&
        typed.compare(0, location.size(), location) == 0)
        return typed.substr(location.size());
    return typed;
}

} // namespace browser
