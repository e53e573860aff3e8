#pragma once

#include "browser/FileClipboard.h"

#include <string>

class TFormKivch;

// The browser's own file clipboard on the main window: copy, cut, paste, "Copy to..." and
// "Move to...", the queue that carries records out, and the clipboard grid of the bottom panel.
// The rules are in browser/FileClipboard.

// The marked rows become "Copy" records (file system) or "Extract" records (7z-family archive).
void CopyToFileClipboard(TFormKivch& form);
// The marked rows of a folder become "Cut" records; nothing inside an archive.
void CutToFileClipboard(TFormKivch& form);
// Carries the clipboard out into the folder the browser shows.
void PasteFromFileClipboard(TFormKivch& form);
// Ctrl+V inside an open 7z, ARC or ZPAQ archive: the archive page, set to add the copied and cut
// items (not the items to extract) to that archive.
void PasteIntoOpenArchive(TFormKivch& form);
// Carries a record queue out into destination: extractions first (archive by archive, the items
// without their archive folders), then one copy and one move. 0 when it ran, -1 refused.
int ExecuteClipRecords(TFormKivch& form, const browser::TClipContent& records,
                       const std::string& destination);
// The marked rows with operation ("Copy" or "Cut" text) into destination (empty: the last paste
// destination).
void PasteMarkedItemsTo(TFormKivch& form, const std::string& operation,
                        const std::string& destination);
// The names of the last drop with operation ("Copy" or "Cut" text) into the extraction output
// folder.
void PasteDroppedFiles(TFormKivch& form, const std::string& operation);
// "Copy to..." and "Move to..."; an empty folder is asked for. Inside an open 7z-family archive
// "Move to..." moves the marked entries to another folder of the archive.
void CopyItemsTo(TFormKivch& form, const std::string& folder);
void MoveItemsTo(TFormKivch& form, const std::string& folder);
// Empties the clipboard and its marks; row 1 becomes the only marked row.
void ClearFileClipboard(TFormKivch& form);
// Shows the records in the clipboard grid.
void ShowFileClipboard(TFormKivch& form);
// The words records are written with, in the current language.
browser::ClipWords ClipboardWords(TFormKivch& form);

// Makes the clipboard grid and connects the clipboard items of the menus.
void ConnectClipboardCommands(TFormKivch& form);
