/*
 * Maps the first-stage switches of the command line to the collector that handles each and the
 * argument it gets. Fixed rows cover the archive-creating switches and two extraction ones, while
 * the extraction switches that carry a destination are put together from suffixes. Lookup and word
 * listing both go through the same joined table, so a switch added there is found and listed
 * alike. Nothing is kept between calls: the table is built anew for each.
 */
#include "app/start/FirstStageSwitches.h"

#include <array>
#include <utility>

namespace {

struct SwitchRow {
    const char* word;
    const char* collector;
    // Tells apart the rows that share a collector: "-add2multi7zultra" and "-add2multi7zmail" both
    // name CollectAdd2Multi7z, with "ultra" and "mail". It is empty for a collector that only one
    // row names.
    const char* argument;
};

// In comparison order; "default" is the 7z and zip collectors' standard level word.
constexpr SwitchRow kSwitches[] = {
    {"-add2multi", "CollectAdd2Multi", ""},
    {"-add2multiconvert", "CollectAdd2MultiConvert", ""},
    {"-add2multiseparate", "CollectAdd2MultiSeparate", ""},
    {"-add2multi7z", "CollectAdd2Multi7z", "default"},
    {"-add2multi7zfastest", "CollectAdd2Multi7z", "fastest"},
    {"-add2multi7znormal", "CollectAdd2Multi7z", "normal"},
    {"-add2multi7zultra", "CollectAdd2Multi7z", "ultra"},
    {"-add2multi7zmail", "CollectAdd2Multi7z", "mail"},
    {"-add2multi7zencrypt", "CollectAdd2Multi7z", "7zencrypt"},
    {"-add2multiarc", "CollectAdd2MultiGeneric", "ARC"},
    {"-add2multisfxarc", "CollectAdd2MultiGeneric", "sfxARC"},
    {"-add2multirar", "CollectAdd2MultiGeneric", "/RAR"},
    {"-add2multibrotli", "CollectAdd2MultiGeneric", "Brotli"},
    {"-add2multibzip2", "CollectAdd2MultiGeneric", "BZip2"},
    {"-add2multigzip", "CollectAdd2MultiGeneric", "GZip"},
    {"-add2multikiv", "CollectAdd2MultiGeneric", "KIV"},
    {"-add2multitar", "CollectAdd2MultiGeneric", "TAR"},
    {"-add2multiwim", "CollectAdd2MultiGeneric", "WIM"},
    {"-add2multixz", "CollectAdd2MultiGeneric", "XZ"},
    {"-add2multizstd", "CollectAdd2MultiGeneric", "Zstd"},
    {"-add2multizpaq", "CollectAdd2MultiGeneric", "*PAQ"},
    {"-add2multizip", "CollectAdd2MultiZip", "default"},
    {"-add2multizipfastest", "CollectAdd2MultiZip", "fastest"},
    {"-add2multizipnormal", "CollectAdd2MultiZip", "normal"},
    {"-add2multizipultra", "CollectAdd2MultiZip", "ultra"},
    {"-add2multizipmail", "CollectAdd2MultiZip", "mail"},
    {"-add2multisplit", "CollectAdd2MultiSplit", ""},
    {"-add2multisfx", "CollectAdd2MultiSfx", ""},
    {"-ext2multitest", "CollectExt2MultiTest", ""},
    {"-ext2multi", "CollectExt2Multi", ""},
};

// The destination forms, each handing the collector its matching second-stage switch.
constexpr std::array<const char*, 7> kDestinations = {"here",      "smart",     "folder", "neutral",
                                                      "downloads", "documents", "desktop"};

std::vector<std::pair<std::string, FirstStageCollector>> AllSwitches() {
    std::vector<std::pair<std::string, FirstStageCollector>> all;
    for (const SwitchRow& row : kSwitches)
        all.push_back({row.word, {row.collector, row.argument}});
    // Seven named destinations and bookmark1 to bookmark8 make fifteen suffixes, hence fifteen
    // switches after the fixed rows.
    std::vector<std::string> suffixes(kDestinations.begin(), kDestinations.end());
    for (int i = 1; i <= 8; ++i)
        suffixes.push_back("bookmark" + std::to_string(i));
    // The suffix goes unchanged into both words, so a new one needs its second-stage switch
    // spelled the same: "bookmark3" turns "-ext2multibookmark3" into the argument
    // "-ext2archivemultibookmark3".
    for (const std::string& suffix : suffixes)
        all.push_back(
            {"-ext2multi" + suffix, {"CollectExt2MultiTo", "-ext2archivemulti" + suffix}});
    return all;
}

} // namespace

std::optional<FirstStageCollector> FindFirstStageSwitch(const std::string& argument) {
    // Whole words are compared and case counts, so "-add2multi" does not catch "-add2multizip",
    // and "-ADD2MULTI" finds nothing.
    for (const auto& [word, collector] : AllSwitches())
        if (word == argument) return collector;
    return std::nullopt;
}

// Keeps the table's order: fixed rows, named destinations, then bookmarks.
std::vector<std::string> FirstStageSwitchWords() {
    std::vector<std::string> words;
    for (const auto& entry : AllSwitches())
        words.push_back(entry.first);
    return words;
}
