#pragma once

#include <string>

// The include and exclude filters as switches of the 7z and unrar list and extract commands.
// Every mask is checked as a file name and quoted together with its switch; an unacceptable mask
// becomes the rejected sentinel, so the safety check refuses the whole command.
namespace listing {

// The advanced filters window: its switch, its two mask lists (one mask a line) and its two
// recursion boxes.
struct AdvancedFilters {
    bool active = false;      // "Use advanced filters"
    std::string includeMasks; // "Include only"
    std::string excludeMasks; // "Exclusion:"
    bool recurseInclude = true;
    bool recurseExclude = true;
};

// " " + quoted "-xr!" + mask (or "-x!" without exclusion recursion) for each exclusion line.
std::string SevenZipExcludeSwitches(const AdvancedFilters& filters);
// " " + quoted "-x" + mask for each exclusion line.
std::string RarExcludeSwitches(const AdvancedFilters& filters);
// " " + quoted mask for each inclusion line.
std::string AdvancedIncludeNames(const AdvancedFilters& filters);

// The advanced filters, only when they are active: exclusions, " -r" or " -r-", then " -- " and
// the inclusions, or " -- *".
void AppendSevenZipFilters(std::string& commandLine, const AdvancedFilters& filters);
// The advanced filters in unrar grammar, only when active: exclusions, then " -- " and the
// inclusions, or " -- *".
void AppendRarFilters(std::string& commandLine, const AdvancedFilters& filters);

// The browser's filters: quoted "-x!" + exclude and quoted "-ir!" + include, each when not empty.
void AppendSevenZipSimpleFilters(std::string& commandLine, const std::string& include,
                                 const std::string& exclude);
// The browser's filters in unrar grammar: the folder F of the exclude text ("F/*/*") gives
// "-xF/**/**/" and "-xF/**/*" ("-x**/**/" and "-x**/*" at the top level), and the include text
// follows " -- ".
void AppendRarSimpleFilters(std::string& commandLine, const std::string& include,
                            const std::string& exclude);

} // namespace listing
