/*
 * Maps keys, mouse buttons and modifier sets to actions and menu names for the browser list. For a
 * context menu, ContextMenuKindFor gives the number that ContextMenuName turns into a name. The
 * functions hold no state and leave acting on the result to the caller.
 */
#include "browser/ListInput.h"

#include <cctype>

namespace browser {

// Whole sets are compared, so a combination such as Shift+Ctrl matches none of the tests and opens
// the marked rows like plain Enter.
EnterAction EnterActionFor(KeyModifiers modifiers, bool computerView) {
    if (modifiers == kAlt) return EnterAction::ShowProperties;
    if (modifiers == kShift)
        return computerView ? EnterAction::Nothing : EnterAction::ExtractToNewFolder;
    if (modifiers == kCtrl) return computerView ? EnterAction::Nothing : EnterAction::Extract;
    return EnterAction::OpenMarked;
}

bool OpensAtOnceOnEnter(bool folderRow, int archiveTypeCode) {
    if (folderRow) return false;
    return archiveTypeCode < 0 || (archiveTypeCode >= 500 && archiveTypeCode <= 503);
}

size_t TypeAheadRow(const listing::ListingGrid& grid, size_t currentRow, char key) {
    const size_t rows = grid.RowCount();
    if (rows < 2) return 0;
    // toupper needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    const int wanted = std::toupper(static_cast<unsigned char>(key));
    auto starts = [&](size_t row) {
        const std::string_view name = grid.NamePart(row);
        return !name.empty() && std::toupper(static_cast<unsigned char>(name.front())) == wanted;
    };
    // With row 3 of 5 current, the order is 4, 5, 1, 2, 3. The current row comes last, so repeated
    // presses move through the matches and a sole match stays selected.
    for (size_t row = currentRow + 1; row < rows; ++row)
        if (starts(row)) return row;
    for (size_t row = 1; row <= currentRow && row < rows; ++row)
        if (starts(row)) return row;
    return 0;
}

DeleteAction DeleteActionFor(KeyModifiers modifiers, bool fileBrowser) {
    if (modifiers == kCtrl)
        return fileBrowser ? DeleteAction::WipeOverwrite : DeleteAction::Nothing;
    if (modifiers == kShift) return DeleteAction::Delete;
    if (modifiers == kAlt) return fileBrowser ? DeleteAction::WipeZero : DeleteAction::Nothing;
    if (modifiers == kNoModifier) return fileBrowser ? DeleteAction::Recycle : DeleteAction::Delete;
    // Reached by combinations of modifiers, so they delete nothing.
    return DeleteAction::Nothing;
}

int ContextMenuKindFor(KeyModifiers modifiers, bool rightButton) {
    if (!rightButton) return 0;
    if (modifiers == kCtrl) return 1;
    if (modifiers == kShift) return 2;
    // The fields are shift, ctrl, alt: this is Shift+Ctrl, followed by Ctrl+Alt and Shift+Alt.
    if (modifiers == KeyModifiers{true, true, false}) return 3;
    if (modifiers == KeyModifiers{false, true, true}) return 4;
    if (modifiers == KeyModifiers{true, false, true}) return 5;
    return 0;
}

std::string ContextMenuName(int kind, bool openActionsEnabled, bool renameActionsEnabled,
                            bool inHeaderRow) {
    if (inHeaderRow) return "PopupHeader";
    switch (kind) {
    case 1:
        return "pmnavbreadcrumb";
    case 2:
        return "pmnavhistory";
    case 3:
        return "pmnavbooks";
    case 4:
        // A disabled button falls back to the item menu, so a menu name is returned in any case.
        return openActionsEnabled ? "pmtopen" : "PopupOpen";
    case 5:
        return renameActionsEnabled ? "PopupMenuRename" : "PopupOpen";
    default:
        return "PopupOpen";
    }
}

MiddleButtonAction MiddleButtonActionFrom(int setting) {
    // Checked before the cast so that the result is a named enumerator; the upper bound must
    // follow the enum if it grows.
    if (setting < 0 || setting > 4) return MiddleButtonAction::NewTab;
    return MiddleButtonAction(setting);
}

} // namespace browser
