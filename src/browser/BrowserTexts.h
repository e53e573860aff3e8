#pragma once

#include <string>

struct LanguageState;

namespace browser {

// The language texts the browser view composes its captions and status lines from, with their
// English defaults; BrowserTextsFrom takes them from the running language.
struct BrowserTexts {
    std::string folder = " [folder]";
    std::string dirs = "dir(s),";
    std::string files = "file(s),";
    std::string free = "free";
    std::string browsing = "Browsing";
    std::string flatView = "Flat view";
    std::string found = "Found";
    std::string searching = "Searching...";
    std::string pleaseWait = "Please wait";
    std::string sorting = "Sorting...";
    std::string recursiveSearch = "Search (recursive, may take some time)";
    std::string selected = "Selected";
    std::string flatShowAll = "Flat (show all)";
    std::string encrypted = "encrypted";
    std::string noMatch = "no match";
    std::string noMatchHelp =
        ", possible solutions: try flat view (F6), provide password (F9), get a fresh copy of the "
        "archive";
    std::string computerRoot = "Computer's root";
    std::string totalMemory = "total memory";
    std::string stop = "Stop";
    std::string search = "Search";
    std::string displayingArchiveContent = "Displaying archive content";
    // Column captions.
    std::string name = "Name";
    std::string type = "Type";
    std::string size = "Size";
    std::string info = "Info";
    std::string packed = "Packed";
    std::string freeColumn = "Free";
    std::string modified = "Modified";
    std::string fileSystem = "Filesystem";
    std::string created = "Created";
    std::string accessed = "Accessed";
    std::string method = "Method";
    std::string comment = "Comment";
    std::string attributes = "Attributes";
    std::string checksum = "Checksum/hash";
    std::string fullName = "Full name";
};

// The texts of the running language; a text the language leaves empty keeps its default.
BrowserTexts BrowserTextsFrom(const LanguageState& language);

} // namespace browser
