#pragma once

#include <functional>
#include <string>

// The naming rules of the browser's rename commands: one typed name for the selection, and the
// batch kinds (case, time stamp, folder name, numbers, add, delete, cut, replace, ASCII,
// extension). Pure string rules; the commands that ask and rename are in app/RenameCommands.
namespace browser {

// True for the fourteen kind words ("rename", "uppercase", ... "keepascii").
bool IsRenameKind(const std::string& kind);

// A whole decimal number with an optional sign and nothing else; false otherwise (also when it
// does not fit an int).
bool ParseWholeNumber(const std::string& text, int& value);
// A position: 0 for the end ("z", "Z", alone or quoted, "end", "END", "End"), else a whole
// number kept between 1 and 256. False when the text is neither.
bool ParseRenamePosition(const std::string& text, int& position);

// name split into the part that changes and the short extension that is put back after the
// change (none for a folder, see StripShortExtension).
struct NameParts {
    std::string base;
    std::string ext; // with its dot, or empty
};
NameParts SplitNameForRename(const std::string& name, bool folder);

// What the batch kinds read besides the item.
struct BatchRenameParams {
    std::string text;        // string to add, old string, replacement or new extension
    std::string replacement; // the new string of "replace" and "replacecase"
    int count = 0;           // characters to delete, or the length of "cutlen"
    int position = 0;        // 0: the end of the name
    int digits = 1;          // zero padding of "123"
    // The name with its time stamp ("timestamp"); folder tells how to read the name.
    std::function<std::string(const std::string& name, bool folder)> stamp;
};

// One item as a batch kind sees it.
struct RenameItem {
    std::string name;       // the last element of the item's path
    bool folder = false;    // an existing folder (or a folder entry of an archive)
    std::string folderPath; // the item's folder, with its trailing separator
    size_t row = 0;         // the listing row ("123" numbers by position)
};

// The new name of the item under a batch kind (not "rename").
std::string BatchNewName(const std::string& kind, const BatchRenameParams& params,
                         const RenameItem& item);

// The name of the n-th (from 1) of count items renamed to one typed name: the typed name for a
// single item; else base + " - " + n zero-padded to the digits of count + extension.
std::string NumberedRename(const std::string& base, const std::string& ext, size_t n, size_t count);

// Digits of a count (at least 1), as the numbering of "123" and "rename" pad to; at most max.
int DigitsOf(size_t count, int max = 20);

} // namespace browser
