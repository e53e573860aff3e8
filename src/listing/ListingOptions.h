#pragma once

#include <functional>
#include <string>

namespace listing {

// What a listing is for: one folder level, all items, or the pre-scan that builds the folder index.
enum class ListingMode {
    Browse,
    Flat,
    Silent
};

// "browse", "flat" or "silent"; any other word is taken as "flat".
ListingMode ListingModeFromWord(const std::string& word);

// The language texts the listing shows, with their English defaults (the caller fills them from
// the language table).
struct ListingTexts {
    std::string folder = " [folder]";                                     // 770
    std::string dirs = "dir(s),";                                         // 897
    std::string files = "file(s),";                                       // 961
    std::string volumes = "volumes";                                      // 207
    std::string encrypted = "encrypted";                                  // 913
    std::string archiveMayContainErrors = "[archive may contain errors]"; // 279
    std::string archiveMayNotBeValid =                                    // 280
        "Archive may not be valid (due missing, corrupted, or out of standard data), it is "
        "possible to run Test for detailed information. If archive's table of content is "
        "encrypted, password is needed before browsing it.";
    std::string searching = "Searching...";                        // 1177
    std::string pleaseWait = "Please wait";                        // 1134
    std::string sorting = "Sorting...";                            // 1204
    std::string parsingArchiveContent = "Parsing archive content"; // 135
};

// The settings and texts a listing reads, handed in by the caller (who fills them from the
// settings model and the language table), and the hooks through which a window follows it.
struct ListingOptions {
    ListingTexts texts;
    unsigned char nameEncoding = 1; // "[archived object's name encoding]": 0 masks bytes above "~"
    int byteUnit = 0;               // "multiple-byte unit": 0 of 1024, 1 of 1000, 2 exact
    unsigned char speedOptimization = 3; // "archive browser speed optimization", 0 to 5
    bool smartNameSorting = true;        // "[smart file name sorting]"
    int sortColumn = 13;                 // the saved sort column
    // "[apply advanced inclusion and exclusion filters to archive browser]" and the tick of the
    // advanced-filter command: together they keep the folder index of the last pre-scan.
    bool advancedFiltersApplyToBrowser = false;
    bool advancedFiltersTicked = false;

    // Called every so many lines and records so that a window stays responsive; may be empty.
    std::function<void()> processEvents;
    // A progress step of the pre-scan: the percent of the window the progress panel covers and
    // the status caption; may be empty.
    std::function<void(int percent, const std::string& caption)> progressStep;
};

} // namespace listing
