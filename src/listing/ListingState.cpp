/*
 * Keeps the display texts, error flags and sort prefixes of one shared ListingState in step with a
 * listing: the warning and error texts must be in the state before the warning message is composed
 * from them, and clearing drops them together with it.
 */
#include "listing/ListingState.h"

#include "listing/ListingOptions.h"

namespace listing {

ListingMode ListingModeFromWord(const std::string& word) {
    if (word == "browse") return ListingMode::Browse;
    if (word == "silent") return ListingMode::Silent;
    // Other words, "flat" and "list" among them, count as flat.
    return ListingMode::Flat;
}

void MarkListingEncrypted(ListingState& state, const ListingTexts& texts) {
    if (state.encrypted)
        state.archiveInformationText = state.ArchiveTypeWord + ", " + texts.encrypted;
}

void ShowListingErrors(ListingState& state, const ListingTexts& texts) {
    state.errorsLabelVisible = true;
    state.errorsLabelCaption = texts.archiveMayContainErrors;
    state.warningButtonVisible = true;
    // Assigned, not appended, so a second call rebuilds the message instead of doubling it.
    state.ListingWarningMessage = texts.archiveMayNotBeValid;
    if (!state.ListingWarnings.empty())
        state.ListingWarningMessage += "\n\n" + state.ListingWarnings;
    if (!state.ListingErrors.empty()) state.ListingWarningMessage += "\n\n" + state.ListingErrors;
}

void ClearListingErrors(ListingState& state) {
    state.errorsLabelVisible = false;
    state.errorsLabelCaption.clear();
    state.warningButtonVisible = false;
    state.ListingWarningMessage.clear();
    state.ListingWarnings.clear();
    state.ListingErrors.clear();
}

void SetDirsBeforeFiles(ListingState& state, bool foldersFirst) {
    state.FolderNameKeyPrefix = "1";
    // With equal prefixes the text after them decides alone, so folders and files mix.
    state.FileNameKeyPrefix = foldersFirst ? "2" : "1";
    state.FolderColumnKeyPrefix = "a ";
    state.FileColumnKeyPrefix = foldersFirst ? "b " : "a ";
}

} // namespace listing
