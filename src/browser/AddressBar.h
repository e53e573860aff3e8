#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The address bar's rules: the breadcrumb levels of a path, the levels inside an open archive,
// the width rule, the sub-folders a level's drop-down offers and the quick filter's matching.
namespace browser {

inline constexpr int kFolderLabels = 8;
inline constexpr int kArchiveLabels = 4;
inline constexpr int kDropDownEntries = 19;

// What the address bar keeps between calls.
struct AddressBarState {
    // The in-archive folder each archive label opens ("docs/img/"); empty for empty labels.
    std::array<std::string, kArchiveLabels> ArchiveLevelTargets;
    // The text the last quick-filter pass ran with.
    std::string QuickFilterText;
    // The element last entered by the mouse: 0 the panel, k a folder label, k + 1 arrow k,
    // 8 the archive part.
    int32_t HoverSegment = 0;
    // -1 after a folder drop-down, 0..3 after an archive-level drop-down.
    int32_t DropDownLevel = -1;
    // -1 when the folder drop-down lists the computer level.
    int32_t DropDownNodeOffset = 0;
    bool ArchiveTreeExpanded = false;
    // 1: only the deepest level is shown.
    int32_t AddressBarCompact = 0;
    // The folder a folder drop-down was filled for and the sub-folders it found.
    std::string dropDownFolder;
    std::vector<std::string> dropDownNames;
    // The archive level's prefix of the last archive-level drop-down.
    std::string dropDownPrefix;
};

// Cuts a path at "/": a leading "/" is the first piece (the root level), empty pieces from doubled
// or trailing separators are dropped. "\" and ":" are name characters.
std::vector<std::string> SplitAddress(std::string_view path);

// The folder part of a path: label k (1..8) shows labels[k - 1] (empty when the path has fewer
// levels), paths[k - 1] is the full path of that level (the target of its click and arrow).
struct FolderLevels {
    std::array<std::string, kFolderLabels> labels;
    std::array<std::string, kFolderLabels> paths;
};
FolderLevels ComputeFolderLevels(const std::string& path);

// A label's caption: the segment with a blank on each side; nothing for an empty segment.
std::string LabelCaption(const std::string& segment);

// How many leading level groups (label k with its arrow) the window's width leaves out.
int HiddenLevelGroups(bool compact, bool maximised, int scalePercent, int windowWidth);

// The archive part for the in-archive filter text ("a/b/c/*"): captions and targets of the four
// archive labels (deepest four levels, moved to the front), and the eight level filters of
// abc1..abc8 (abc1 the current level; empty entries are hidden).
struct ArchiveLevels {
    std::array<std::string, kArchiveLabels> captions; // the bare folder names
    std::array<std::string, kArchiveLabels> targets;
    std::array<std::string, kFolderLabels> levelFilters; // index 0 is abc1
};
ArchiveLevels ComputeArchiveLevels(const std::string& filterText);

// The folders directly under prefix ("" the archive's top, else ending in "/") among the
// in-archive folder paths, in their order, each once. A literal test: names holding "*", "?" or
// "[" are names.
std::vector<std::string> ArchiveSubfolderNames(const std::vector<std::string_view>& folderPaths,
                                               const std::string& prefix);

// The sub-folders of a folder (hidden ones included, links to folders too), names only, in the
// folder listing's name order; nothing when the folder cannot be read.
bool ReadSubfolderNames(const std::string& folder, std::vector<std::string>& names);

// A file-mask match with case ignored: "*" any text, "?" one character, "[a-c]" one character of a
// set or range, "[!a-c]" one outside it. valid is false for a mask that cannot be read (an
// unclosed "["); the result is then false.
bool MatchesMaskNoCase(std::string_view name, std::string_view mask, bool& valid);

// Whether an item caption passes the quick filter typed: the mask "*" + typed + "*"; a typed text
// that is no valid mask is looked for literally.
bool QuickFilterMatches(std::string_view caption, std::string_view typed);

// Whether a pass with typed can narrow the list left by the previous pass instead of starting
// again from the full listing.
bool QuickFilterIsIncremental(const std::string& typed, const std::string& previous);

// The filter part of the typed address: after the current location when it is typed in front.
std::string QuickFilterTextOf(const std::string& typed, const std::string& location);

} // namespace browser
