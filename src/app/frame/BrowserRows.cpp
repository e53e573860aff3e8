/*
 * Answers the row commands' questions about the browser's selection by taking a small snapshot of
 * the view and passing it, with the listing grid, to the selection rules in the browser namespace.
 * Grid rows count from 1 here, since row 0 is the header.
 */
#include "app/frame/BrowserRows.h"

#include "app/frame/BrowserView.h"
#include "browser/Selection.h"

#include <QItemSelectionModel>
#include <QTableView>

size_t ListingCurrentRow(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    const size_t focused = form.browserView->FocusedListingRow();
    // A focus outside the data rows falls back to row 1.
    if (focused >= 1 && focused < grid.RowCount()) return focused;
    return grid.RowCount() >= 2 ? 1 : 0;
}

namespace {

// The browser's selection as the selection rules read it.
browser::SelectionView ViewOf(TFormKivch& form) {
    browser::SelectionView view;
    view.listViewFilling = form.browserView->ListViewFilling();
    view.currentRow = ListingCurrentRow(form);
    QItemSelectionModel* selection = form.browser->ListViewBrowser->selectionModel();
    // A list without a selection model counts as nothing selected.
    view.anySelected = selection && selection->hasSelection();
    return view;
}

} // namespace

int NoMarkedItem(TFormKivch& form) {
    return browser::NoMarkedItem(form.browserView->Grid(), ViewOf(form));
}

int NoSelection(TFormKivch& form) {
    return browser::NoSelection(form.browserView->Grid(), ViewOf(form));
}

int GetSelectionSummary(TFormKivch& form, int& count, std::string& text) {
    return browser::GetSelectionSummary(form.browserView->Grid(), ViewOf(form), count, text);
}
