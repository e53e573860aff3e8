#pragma once

#include "create/CreateCommand.h"

#include <string>
#include <vector>

namespace create {

// The "-mx" switch of a level name ("Store" .. "Ultra") for a method; switchText is left as it
// is for another level name.
void Map7zLevelSwitch(std::string& switchText, const std::string& method,
                      const std::string& levelText);

// The 7z-family creation command (7Z, self-extracting 7Z, ZIP, BZip2, GZip, XZ, WIM, TAR) for
// scope "all" or one data row ("1", "2", ...). 0 built, -1 nothing to run (any message shown).
int Build7zArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

// The items of a 7z command: exact names ("*" and "?" need "-spd"), without the named pipes,
// sockets and devices that 7z would wait on (those below a folder become "-x!" exclusions).
struct SevenZipItems {
    std::vector<std::string> items;
    std::vector<std::string> specials; // stored names to exclude
    bool wildcard = false;
    size_t linkCount = 0;           // symbolic links among the items and below their folders
    std::vector<std::string> links; // the first few of them, as stored names
};
// -1 (after the message) when a pattern name meets the advanced filters, or nothing is left.
int CollectSevenZipItems(const CreateInputs& in, const std::vector<std::string>& paths,
                         int pathsMode, SevenZipItems& out);
// Appends the items (through a list file past the command limit, or stdinSwitch in their
// place) and the exclusions, with the advanced filters when asked. -1 when the list file
// cannot be written.
int AppendSevenZipItems(const CreateInputs& in, SevenZipItems& items, bool advancedFilters,
                        const std::string& stdinSwitch, CreateCommand& out);

} // namespace create
