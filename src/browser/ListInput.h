#pragma once

#include "listing/ListingGrid.h"

#include <cstddef>
#include <string>

// What keys and buttons do in the browser list: the rules behind the list's handlers, apart from
// the window so that tables of modifier sets can check them.
namespace browser {

// The modifier keys held with a key or button; bindings compare the whole set.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const KeyModifiers&) const = default;
};

inline constexpr KeyModifiers kNoModifier{};
inline constexpr KeyModifiers kShift{true, false, false};
inline constexpr KeyModifiers kCtrl{false, true, false};
inline constexpr KeyModifiers kAlt{false, false, true};

// Enter on the list.
enum class EnterAction {
    ShowProperties,
    ExtractToNewFolder,
    Extract,
    OpenMarked,
    Nothing
};
EnterAction EnterActionFor(KeyModifiers modifiers, bool computerView);

// While Enter opens the marked rows: a plain file (no archive, or a program, office or
// OpenDocument container, or .epub/.flv/.man) opens at once; a folder or an archive is remembered
// as the one to enter after the loop.
bool OpensAtOnceOnEnter(bool folderRow, int archiveTypeCode);

// Type-ahead: the row after current whose name starts with key (upper-cased first bytes), else
// the first such row from 1 up to and including current; 0 when no name starts with it.
size_t TypeAheadRow(const listing::ListingGrid& grid, size_t currentRow, char key);

// Delete on the list.
enum class DeleteAction {
    Nothing,
    Recycle,
    Delete,
    WipeOverwrite,
    WipeZero
};
DeleteAction DeleteActionFor(KeyModifiers modifiers, bool fileBrowser);

// Which context menu a right press opens: 0 the item menu, 1 breadcrumb, 2 history, 3 bookmarks,
// 4 open-with, 5 rename and images; other buttons 0.
int ContextMenuKindFor(KeyModifiers modifiers, bool rightButton);
// The menu's name for a kind; the open-with and rename menus only when their buttons are
// enabled. A request in the header row of the report view opens the header menu.
std::string ContextMenuName(int kind, bool openActionsEnabled, bool renameActionsEnabled,
                            bool inHeaderRow);

// The middle button's setting: 0 up, 1 back, 2 rename, 3 open in a new tab, 4 in a new window.
enum class MiddleButtonAction {
    Up = 0,
    Back = 1,
    Rename = 2,
    NewTab = 3,
    NewWindow = 4
};
MiddleButtonAction MiddleButtonActionFrom(int setting);

} // namespace browser
