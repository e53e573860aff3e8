/*
 * Builds the multi-line description of a list item from its column texts. BuildHoverText picks the
 * columns and their order, and AddLine leaves out a line whose value is empty.
 */
#include "browser/HoverText.h"

namespace browser {

namespace {

// List columns: 0 name, 1 type, 2 size, 3 packed, 4 modified, 5 created, 6 accessed, 7 method,
// 8 comment, 9 attributes, 10 checksum, 11 full path.
void AddLine(std::string& text, const std::string& caption, const std::string& value) {
    if (value.empty()) return;
    text += "\r\n";
    text += caption;
    text += " - ";
    text += value;
}

} // namespace

std::string BuildHoverText(const ListTexts& captions, const ListTexts& values, bool browsing,
                           const HoverLabels& labels) {
    if (values[0].empty()) return {};
    std::string text = values[0];
    AddLine(text, captions[1], values[1]);
    // For folder rows column 10 holds the content text, so it gets its own caption instead of the
    // checksum's.
    if (values[1] == labels.folderType) {
        AddLine(text, labels.content, values[10]);
    } else {
        AddLine(text, captions[2], values[2]);
        if (values[3] == ".")
            AddLine(text, captions[3], labels.containerType);
        else if (values[3] == "+")
            AddLine(text, captions[3], labels.archiveType);
        else
            AddLine(text, captions[3], values[3]);
        AddLine(text, captions[10], values[10]);
    }
    // Column numbers in display order: method, attributes, three dates, comment.
    for (int column : {7, 9, 4, 5, 6, 8})
        AddLine(text, captions[size_t(column)], values[size_t(column)]);
    if (!browsing) {
        const std::string& full = values[11];
        const size_t slash = full.find_last_of('/');
        // Keeps the "/": "docs/a.txt" shows "docs/", and a path without "/" adds no line.
        if (slash != std::string::npos) AddLine(text, labels.path, full.substr(0, slash + 1));
    }
    return text;
}

} // namespace browser
