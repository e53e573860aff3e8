#pragma once

#include <optional>
#include <string>

class TFormKivch;

// The address bar of the browser: the breadcrumb (a label per folder level with a drop-down of its
// sub-folders, the folders inside an open archive as further levels), its menus, and the typed
// address with the quick filter of the list.
void ConnectAddressBar(TFormKivch& form);

// Redraws the folder levels for a path (the computer view's name included); a path that does not
// exist leaves the bar as it is.
void UpdateBreadcrumb(TFormKivch& form, const std::string& path);
// Draws the levels inside the open archive from its include filter, after UpdateBreadcrumb.
void UpdateAddressBar(TFormKivch& form);
void ClearAddressBar(TFormKivch& form);
// Bold deepest level; leading levels that the window's width leaves no room for are hidden.
void LayoutBreadcrumb(TFormKivch& form);
// The breadcrumb's look for the address-bar style: arrows, separator lines and an end button, or
// "/" between the levels; the levels' highlight as high as the label or as a line under it.
void DecorateBreadcrumb(TFormKivch& form);

// The drop-down of a folder level (or, for the computer view's name, of the computer) and of an
// archive level (0: the archive's top, k: archive label k); entry N of the last one opened.
void ShowSubfolderMenu(TFormKivch& form, const std::string& path, int arrow);
void ShowArchiveLevelMenu(TFormKivch& form, int level);
void OpenBreadcrumbSubfolder(TFormKivch& form, int entry);

// Opens what an address names: the computer view, a folder, or a file as an archive; an address
// that names nothing opens nothing.
void NavigateToAddress(TFormKivch& form, const std::string& address);

// The typed address: entered from the breadcrumb, left with Esc (mode 1: the filters and the text
// are reset) or by moving the focus away (mode 0).
void EditAddress(TFormKivch& form);
void EndAddressEdit(TFormKivch& form, int mode);
// Narrows the list to the items whose name holds the typed text (a key released in the address).
void QuickFilterFromAddressBox(TFormKivch& form);

class QWidget;
// The address bar's hover fill on a control of the bar, and back to the bar's own colour.
void PaintAddressHover(TFormKivch& form, QWidget* widget);
void ClearAddressHover(QWidget* widget);

// The address the user sees for the open location: a nested archive copy in the private work
// folder shows the archive it came from.
std::string ShownAddress(TFormKivch& form);
// True while the typed address holds the shown address itself (nothing typed in its place).
bool TypedAddressIsLocation(TFormKivch& form);
// The address the typed field names: the location's own bytes while the field still shows it.
// Nothing when the text cannot be used as a path (a U+FFFD typed that names no single item).
std::optional<std::string> TypedAddressPath(TFormKivch& form);
// The same, the text as typed where it names no path (a filter to type ahead with).
std::string TypedAddress(TFormKivch& form);
// The typed address back to the shown address.
void ShowLocationInTypedAddress(TFormKivch& form);

// Starts the program again on a folder.
void OpenPathInNewWindow(TFormKivch& form, const std::string& folder,
                         const char* startSwitch = "-ext2openasarchive");
