#pragma once

#include "browser/SessionHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace browser {

// The mode labels of the running language, which tabs.txt stores as kind digits.
struct ModeLabels {
    std::string browsing = "Browsing";
    std::string flatView = "Flat view";
    std::string found = "Found";
};

// The caption of a tab for a location, wrapped as the active tab's: "<src>" for a folder ".../src/"
// listed with "*", "</>" for the root, the file name of an archive, or the filter.
std::string TabCaptionFromLocation(const std::string& path, const std::string& include);
// A caption without the active tab's "<" ">".
std::string MakeTabCaption(const std::string& text);

struct TabsFileContent {
    size_t activePosition = 0; // display position of the active tab, within the tabs read
    std::vector<Location> tabs;
    bool failed = false; // the file was missing or broken before its end
};

// tabs.txt: byte-order mark, the active position, then kind, path, include and exclude per tab,
// LF lines. A tab whose texts hold a line break cannot be stored and is left out; the active
// position counts without it (leftOut, when given, gets the paths of the tabs left out). No
// active position when activeTab is past the tabs.
std::string FormatTabsFile(const std::vector<Location>& tabs, std::optional<size_t> activeTab,
                           const ModeLabels& labels, std::vector<std::string>* leftOut = nullptr);
// Reads LF or CR LF lines; at most 255 tabs. A broken line 1 or kind line ends the reading there
// (failed); an active position outside the tabs read becomes the first tab.
TabsFileContent ParseTabsFile(const std::string& content, const ModeLabels& labels);

} // namespace browser
