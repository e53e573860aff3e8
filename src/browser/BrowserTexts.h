/*
 * Holds the wording of the browser view as plain strings, so code that composes captions needs
 * only a const reference to one object and no access to the language state. The initialisers make
 * a default-constructed object usable in English, and BrowserTextsFrom replaces the fields for
 * which the language has a text. Several strings are fragments, so their spaces, punctuation and
 * letter case are part of the composed line.
 */
#pragma once

#include <string>

// A declaration is enough because the state is only passed by reference here, which keeps the
// language header out of the files that include this one.
struct LanguageState;

namespace browser {

// The language texts the browser view composes its captions and status lines from, with their
// English defaults; BrowserTextsFrom takes them from the running language.
struct BrowserTexts {
    // The leading space is part of the text, so it can be appended directly to a name.
    std::string folder = " [folder]";
    std::string dirs = "dir(s),";
    std::string files = "file(s),";
    // Follows a figure, as in "25% free"; the column heading has its own field, freeColumn.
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
    std::string locked = "locked";
    std::string noMatch = "no match";
    // Starts with a comma because it continues a line instead of opening one.
    std::string noMatchHelp =
        ", possible solutions: try flat view (F6), provide password (F9), get a fresh copy of the "
        "archive";
    std::string computerRoot = "Computer's root";
    std::string totalMemory = "total memory";
    std::string stop = "Stop";
    std::string search = "Search";
    std::string displayingArchiveContent = "Displaying archive content";
    // Drive kinds and the computer view.
    std::string floppyDisk = "Floppy disk";
    std::string removableUnit = "Removable unit";
    std::string localDisk = "Local disk";
    // IsDriveScanWithinTime recognises a network drive by comparing with this text, so the kind
    // text and the comparison must use the same BrowserTexts values.
    std::string networkDrive = "Network drive";
    std::string opticalDrive = "Optical drive";
    std::string ramDisk = "RAM disk";
    std::string unknownDriveType = "Unknown drive type";
    // Joins source and label in a network drive's caption.
    std::string on = "on";
    std::string units = "units";
    // Status information and the free-space warning.
    std::string freeSpaceDestination = "Free space on destination may not be enough";
    std::string freeSpaceWorkPath = "Free space on temporary work path may not be enough";
    std::string continueAnyway = "Continue anyway?";
    std::string archive = "Archive";
    std::string displayedItems = "Displayed items";
    std::string clipboard = "Clipboard";
    std::string cut = "Cut";
    std::string copy = "Copy";
    std::string canBeEdited = "This archive type can be edited";
    std::string canBeEditedForced = "This archive type can be edited (forced)";
    std::string cannotBeEdited = "This archive type cannot be edited";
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
