#pragma once

#include <cstdint>
#include <string>

namespace listing {

struct ListingTexts;

// The program-wide values that describe the last listing and the open archive.
struct ListingState {
    std::string listingStyle; // "slt", "l", "rar5" or empty
    int32_t headerLineCount = 0;
    std::string modeLabel; // "Browsing", "Flat view", "Found", or a working text
    std::string summaryText;
    // What the last archive listing has to say beside its rows ("no match", with the hints when
    // nothing could be listed); empty once a listing succeeds or a folder is listed.
    std::string ListingNotice;
    std::string currentLevel; // the folder the browse view shows, ending in "/"; empty at the root
    // The level shown before the one being listed: after going up, its row is marked.
    std::string PreviousArchiveFolder;
    int32_t preScanEntryCount = 0;
    bool emptyListing = false;
    bool encrypted = false;
    std::string ArchiveTypeWord; // "7Z", "ZIP"
    std::string archiveInformationText;
    std::string ArchiveTypeAndMethod;
    std::string ListingWarnings; // "WARNINGS:", LF, and the line after it
    std::string ListingErrors;   // "ERRORS:", LF, and the line after it
    std::string ListingWarningMessage;
    // The errors label ("[archive may contain errors]") and the warning button of the window.
    bool errorsLabelVisible = false;
    std::string errorsLabelCaption;
    bool warningButtonVisible = false;

    // Sort-key prefixes: before the name key of column 13, and before the column-17 key.
    std::string FolderNameKeyPrefix = "1";
    std::string FileNameKeyPrefix = "2";
    std::string FolderColumnKeyPrefix = "a ";
    std::string FileColumnKeyPrefix = "b ";

    // The encryption verdict of the opening's complete technical listing (-1 none) and the
    // archive it listed: the check after opening takes it instead of listing again.
    int32_t OpeningProbeVerdict = -1;
    std::string OpeningProbeArchive;

    uint64_t ArchiveVolumeCount = 0;
    int32_t listingProgressPercent = 0;

    // The folder index.
    std::string ArchiveRootFolder;
    std::string LastArchiveRootFolder;
    bool FolderSizesReady = false;
    bool OmittedFoldersFound = false;
    bool FolderIndexChanged = false;

    // Temporary folders of the open archive.
    std::string previewFolderName;
    std::string previewFolder;
    std::string secondTempFolder;

    // An archive opened from a copy in the private work folder (the TAR inside a compressed TAR,
    // an archive extracted from another one): the user sees it, and leaves it, as the archive it
    // was taken from. Never a path of the work folder itself.
    std::string nestedCopy;
    std::string nestedShownPath;
    // What the archive at nestedShownPath was when the copy was taken from it (its identity, size
    // and time as one text); empty when not known.
    std::string nestedShownState;

    // A compressed TAR whose TAR has no room for the program's copy: the browser shows it on the
    // entries of its TAR, listed from the stream its tool writes, and extracts them from that
    // stream. Why no copy could be had (the room it needs, and where) refuses a change.
    std::string tarReadAsStream;
    std::string tarStreamNoCopyWords;
};

// What the address shows for location: the archive a nested copy was taken from, else location.
inline const std::string& ShownLocation(const ListingState& state, const std::string& location) {
    return !state.nestedCopy.empty() && location == state.nestedCopy ? state.nestedShownPath
                                                                     : location;
}
// Records that copy, opened next, stands for the archive at shown (itself shown as its own
// origin when it was a nested copy too).
inline void SetNestedArchive(ListingState& state, const std::string& copy,
                             const std::string& shown) {
    const std::string origin = ShownLocation(state, shown);
    state.nestedCopy = copy;
    state.nestedShownPath = origin;
    state.nestedShownState.clear();
}

// Sets the archive information text once the encrypted flag is set.
void MarkListingEncrypted(ListingState& state, const ListingTexts& texts);
// Shows the errors label and the warning button and composes the warning message.
void ShowListingErrors(ListingState& state, const ListingTexts& texts);
void ClearListingErrors(ListingState& state);
// Folders before files ("1"/"2", "a "/"b ") or mixed with them ("1"/"1", "a "/"a ").
void SetDirsBeforeFiles(ListingState& state, bool foldersFirst);

} // namespace listing
