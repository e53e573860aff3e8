#pragma once

#include <initializer_list>
#include <string>

class QAction;
class QString;
class QMenu;
class TFormKivch;

// The menus of the archive and extract pages: the job-list menu (PopupLayout), the output-folder
// menus (PopupPathArchive, PopupPathExtract), the custom-executable menu (pCustom), the console-job
// menu (pmOpenPJ) and the drop-target extraction menu (pmapptosysextract). The rules they apply
// live in options/TaskMenuRules.

// Arranges the menus and connects their items; after the location menus' owners made their
// numbered items.
void ConnectTaskPageMenus(TFormKivch& form);
void ConnectJobListMenu(TFormKivch& form);
void ConnectOutputFolderMenus(TFormKivch& form);
void ConnectTaskSideMenus(TFormKivch& form);

// The archive page is shown (else the extract page is meant).
bool TaskArchivePageShown(TFormKivch& form);

// The named menu item, also one its owner made outside the design; nullptr when none.
QAction* FindItem(TFormKivch& form, const QString& name);
// Puts the named items into menu in this order, after what it holds. A name "-" is a separator
// made here, "-NAME" a separator of that name. An item that does not exist yet is made (shown,
// empty caption); an existing one keeps its caption and visibility.
void ArrangeMenu(TFormKivch& form, QMenu* menu, std::initializer_list<const char*> names);
// The numbered items family + first..last in that order at the end of menu (made hidden when
// missing: their owners caption and show them).
void ArrangeFamily(TFormKivch& form, QMenu* menu, const char* family, int first, int last);

// Opens the menu of the output folder of the page (ButtonOutAdd, ButtonOutExtract).
void ButtonOutAddClick(TFormKivch& form);
void ButtonOutExtractClick(TFormKivch& form);

// Opens pCustom at the mouse for the archive page's (EditNameCustom) or the extract page's
// (EditNameCustomExt) custom executable.
void OpenCustomMenuFor(TFormKivch& form, const std::string& field);

// The drop-target menu's items: extract the scope ("all" or "selected") of the open archive into
// the drop target folder, in a new folder when newFolder.
void ExtractToDropTarget(TFormKivch& form, const std::string& scope, bool newFolder);

// The console-job menu's items: the extraction command of the open archive for the scope into the
// extract page's console.
void PutArchiveJobInConsole(TFormKivch& form, const std::string& scope);
