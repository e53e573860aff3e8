#pragma once

#include "browser/BrowserColumns.h"

#include <array>
#include <string>

// The description shown over a browser item: built from the list's own columns and captions.
namespace browser {

struct HoverLabels {
    std::string folderType = " [folder]"; // the type text of folder rows
    std::string content = "Content";
    std::string containerType = "Container file type";
    std::string archiveType = "Archive file type";
    std::string path = "Path";
};

using ListTexts = std::array<std::string, kListColumnCount>;

// One line per value that is not empty, joined with CR LF: name; type; for a folder its content,
// else size, packed size (or the archive flag's words) and checksum; method, attributes, the
// three dates and comment; and outside a plain folder view ("browsing" false) the item's folder.
// captions and values are indexed by list column (0 the name). Empty for an item without a name.
std::string BuildHoverText(const ListTexts& captions, const ListTexts& values, bool browsing,
                           const HoverLabels& labels);

} // namespace browser
