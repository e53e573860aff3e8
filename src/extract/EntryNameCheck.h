#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Archive entry names are outside input. Tools that trust them (zpaq writes "../x" beside its
// target folder) get their listing checked before they run; staging catches the rest.
namespace extract {

// An entry as a listing shows it.
struct ListedEntry {
    std::string name;
    bool isLink = false;     // a symbolic link: nothing may be written below it
    bool isHardLink = false; // linkTarget names another entry, which must be a safe name too
    std::string linkTarget;
    uint64_t size = 0;    // as the listing gives it (zpaq)
    bool deleted = false; // a later version's record that the entry is gone (zpaq "-all")
};

// True when the name can only land below the output folder: not empty, no ".." component, not
// absolute ("/x", "\x"), no drive form ("C:\x", "C:x"), no NUL, CR or LF. "\" counts as a
// separator here, since archives made on Windows use it.
bool IsSafeEntryName(const std::string& name);

// The first entry that is refused, none when every entry passes: an unsafe name, an entry below
// a link of the same listing, or a hard link whose target is an unsafe name.
std::optional<std::string> FirstUnsafeEntry(const std::vector<ListedEntry>& entries);

// The entries of a 7z technical listing ("l -slt": "Path = ..." after the "----------" line),
// links marked.
std::vector<ListedEntry> SevenZipTechnicalEntries(const std::string& output);

// The entries of zpaq's "l" listing, read from its standard output: "- date time size
// attributes name" lines between the header and the summary; any other line there goes on with
// the name before it (a name holding a line break). Sizes are kept; a line without a date is a
// deletion. False when the listing has not that shape.
bool ZpaqListingEntries(const std::string& output, std::vector<ListedEntry>& entries);

} // namespace extract
