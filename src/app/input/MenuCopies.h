#pragma once

class QAction;
class QMenu;
class QObject;
class TFormKivch;

// Menus copied at run time (the main menu as the pop-up pmmain) and the extract command's menus:
// the pictures and captions that follow the new-folder option, and the quick-extract popup.

// A copy of source owned by owner, with copies of its children. A copy is a new item that runs
// its source when chosen: an item cannot show two visibilities. keepVisibility 0 copies shown
// and enabled; any other value leaves the copy shown and enabled. The page rules apply after.
QAction* CloneMenuItem(TFormKivch& form, QAction* source, int keepVisibility, QObject* owner);
// target's items replaced by copies (shown and enabled as their sources) of source's items 0 to
// last (0: all). The copies carry no name: their sources keep theirs. captionsAsWritten: the
// captions are paths, whose "&" shows as written.
void CloneMenuItems(TFormKivch& form, QMenu* source, QMenu* target, int last,
                    bool captionsAsWritten);
// pmmain from the main menu; made when the page changes, so opening it costs nothing.
void BuildMainMenuPopup(TFormKivch& form);
// 0 plain extraction, 1 into a new folder: pictures, hints and the extract-here caption. Other
// values only rebuild the navigation tree.
void SetExtractMenuCaptions(TFormKivch& form, int mode);
// The destinations of pmquickextract and its overwrite items for the listing.
void ShowExtractActionsMenu(TFormKivch& form);
void SetQuickExtractItemsEnabled(TFormKivch& form, bool enabled);

void ConnectMenuCopies(TFormKivch& form);
