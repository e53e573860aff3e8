#pragma once

#include "app/frame/BrowserPage.h"
#include "app/frame/MainWindow.h"
#include "listing/ListingGrid.h"
#include "util/ByteTexts.h"

#include <QLineEdit>
#include <string>

// What the browser shows, as the commands on its rows read it: the location, whether it is the
// file browser, and the listing's rows with their marks.

inline bool InFileBrowser(const TFormKivch& form) {
    return form.state.BackendKey.empty() || form.state.BackendKey == "FILEBROWSER";
}

inline const listing::ListingGrid& BrowserGrid(const TFormKivch& form) {
    return form.state.listing.StringGridList;
}

// A listing with a data row whose first row has a name.
inline bool HasNamedListing(const TFormKivch& form) {
    return BrowserGrid(form).RowCount() > 1 && !BrowserGrid(form).Cell(1, 1).empty();
}

inline bool IsRowMarked(const TFormKivch& form, size_t row) {
    return BrowserGrid(form).Cell(row, listing::column::kSelection) == "1";
}

inline bool IsFolderRow(const TFormKivch& form, size_t row) {
    return BrowserGrid(form).Cell(row, 2) == BrowserGrid(form).FolderText();
}

inline bool AnyRowMarked(const TFormKivch& form) {
    for (size_t row = 1; row < BrowserGrid(form).RowCount(); ++row)
        if (IsRowMarked(form, row)) return true;
    return false;
}

// The full path (file browser) or entry path (archive) of a row.
inline std::string RowPath(const TFormKivch& form, size_t row) {
    return BrowserGrid(form).Cell(row, 12);
}

// The selection in the browser, as the commands that act on it ask first.
// -1 when there is nothing to work on, else 0.
int NoMarkedItem(TFormKivch& form);
int NoSelection(TFormKivch& form);
// The count of the selected browser items and the first five names; 0 when there is one.
int GetSelectionSummary(TFormKivch& form, int& count, std::string& text);
// The listing's current row: the focused row, else row 1 while there are items (the listing's
// own current row starts on its first item); 0 when the listing is empty.
size_t ListingCurrentRow(TFormKivch& form);
