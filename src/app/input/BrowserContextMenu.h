#pragma once

class TFormKivch;

// The browser's context menu (PopupOpen): its submenus in order, the preparation that runs each
// time it opens, and the commands of its own items.

// Runs before the menu shows: the extraction items follow the marked items, "Last used" names the
// last output folder (the desktop when none was set), "Add to separate archives" shows only when
// it can make separate archives.
void PopupOpenPopup(TFormKivch& form);

// Items held by the menu itself are put into their submenus; items other menus took stay there.
void ArrangeContextMenu(TFormKivch& form);

void ConnectBrowserContextMenu(TFormKivch& form);
