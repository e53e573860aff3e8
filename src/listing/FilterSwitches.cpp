/*
 * Turns the two filter sets into text appended to a 7z or unrar command line. The advanced
 * functions split their mask lists into lines and make one quoted item of each, while the simple
 * ones take each text as a single mask. Exclusions come first because " -- " ends the switches:
 * what follows it is read as names, even with a leading dash. So a caller must add its own
 * switches before a function that writes " -- ".
 */
#include "listing/FilterSwitches.h"

#include "util/FileNameRules.h"

#include <string_view>

namespace listing {

namespace {

// One switch item: the guarded mask behind its prefix, all in one pair of quotes, after a blank.
std::string Item(const std::string& prefix, const std::string& mask) {
    return " " + QuoteForCommandLine(prefix + GuardFileName(mask, 0));
}

// Calls onLine for every non-empty line of a mask list (a line of blanks is not empty).
template <class OnLine> void ForEachMask(const std::string& masks, OnLine&& onLine) {
    size_t start = 0;
    while (start <= masks.size()) {
        size_t end = masks.find('\n', start);
        // Without this, npos + 1 would wrap start to 0 and the loop would never end. With the size
        // instead, "a" gives end 1 and start 2, past the size, and the loop stops.
        if (end == std::string::npos) end = masks.size();
        std::string line = masks.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) onLine(line);
        start = end + 1;
    }
}

} // namespace

std::string SevenZipExcludeSwitches(const AdvancedFilters& filters) {
    std::string text;
    const char* prefix = filters.recurseExclude ? "-xr!" : "-x!";
    ForEachMask(filters.excludeMasks, [&](const std::string& mask) { text += Item(prefix, mask); });
    return text;
}

std::string RarExcludeSwitches(const AdvancedFilters& filters) {
    std::string text;
    ForEachMask(filters.excludeMasks, [&](const std::string& mask) { text += Item("-x", mask); });
    return text;
}

std::string AdvancedIncludeNames(const AdvancedFilters& filters) {
    std::string text;
    ForEachMask(filters.includeMasks, [&](const std::string& mask) { text += Item("", mask); });
    return text;
}

void AppendSevenZipFilters(std::string& commandLine, const AdvancedFilters& filters) {
    if (!filters.active) return;
    commandLine += SevenZipExcludeSwitches(filters);
    commandLine += filters.recurseInclude ? " -r" : " -r-";
    std::string includes = AdvancedIncludeNames(filters);
    // With no inclusion line left, "*" selects everything the exclusions leave.
    commandLine += includes.empty() ? " -- *" : " -- " + includes;
}

void AppendRarFilters(std::string& commandLine, const AdvancedFilters& filters) {
    if (!filters.active) return;
    commandLine += RarExcludeSwitches(filters);
    std::string includes = AdvancedIncludeNames(filters);
    commandLine += includes.empty() ? " -- *" : " -- " + includes;
}

void AppendSevenZipSimpleFilters(std::string& commandLine, const std::string& include,
                                 const std::string& exclude) {
    if (!exclude.empty()) commandLine += Item("-x!", exclude);
    // The include is a switch here, not a name after " -- ", so further switches may still follow.
    if (!include.empty()) commandLine += Item("-ir!", include);
}

void AppendRarSimpleFilters(std::string& commandLine, const std::string& include,
                            const std::string& exclude) {
    if (!exclude.empty()) {
        std::string folder = exclude;
        size_t level = exclude.find("*/*");
        if (level != std::string::npos) {
            folder = exclude.substr(0, level);
            if (!folder.empty()) folder.pop_back(); // the separator in front of "*/*"
        }
        if (folder.empty()) {
            // The top level: no folder and no separator in front of the two exclusions.
            commandLine += " " + QuoteForCommandLine("-x**/**/");
            commandLine += " " + QuoteForCommandLine("-x**/*");
        } else {
            // Only the folder passes the guard; the wildcards are added afterwards.
            std::string guarded = GuardFileName(folder, 0);
            commandLine += " " + QuoteForCommandLine("-x" + guarded + "/**/**/");
            commandLine += " " + QuoteForCommandLine("-x" + guarded + "/**/*");
        }
    }
    if (!include.empty()) commandLine += " -- " + QuoteForCommandLine(GuardFileName(include, 0));
}

} // namespace listing
