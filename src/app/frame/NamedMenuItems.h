#pragma once

#include <QString>

class QAction;
class QMenu;
class TFormKivch;

// Numbered menu items that the window makes once and only ever re-captions, shows or hides.

// The item of that name (made, with the name, when the design has none), hidden and put into menu
// before `before` (nullptr: at the end; no menu: left where it is).
QAction* MakeItem(TFormKivch& form, const QString& name, QMenu* menu, QAction* before);
// Puts the named item into menu before `before` (nullptr: at the end), out of the menus and bars
// it sat in; nothing when there is no such item or menu.
void MoveInto(TFormKivch& form, const QString& name, QMenu* menu, QAction* before);
// The submenu of the named item, made when it has none; nullptr when there is no such item.
QMenu* SubmenuOf(TFormKivch& form, const char* owner);
// The menu that holds item; nullptr when none does.
QMenu* MenuHolding(QAction* item);
// family + k, e.g. "pmhr" 3 -> "pmhr3"; suffix after the number ("f" gives "pmhr3f").
QString Numbered(const char* family, int k, const char* suffix = "");
