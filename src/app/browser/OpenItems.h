#pragma once

#include <string>

class TFormKivch;

// Opening what the browser lists: a double click or Enter on a row, the "Open with", "Preview
// with" and "Extract and open with" commands, new windows and the job lists' rows. Inside an
// archive an item is extracted first (through the staging folder of the extraction module, into
// the open archive's preview folder, a whole-archive folder or the extraction output folder) and
// the extracted copy is what gets opened. Only copies that lie inside the folder they were
// extracted to are ever handed on.

// Double click / Enter on the browser list: the focused row.
void OpenItem(TFormKivch& form);
// "Open as archive" on an item of the open archive.
void OpenItemAsArchive(TFormKivch& form);
// Once the opening under way has ended: extracts the lone TAR of the listing and lists it in this
// window, in place of the compressed archive.
void OpenInnerTar(TFormKivch& form);
// The focused folder row: the next folder or archive level.
void EnterFolder(TFormKivch& form);

// Extracts the marked items (or the displayed level) of the open archive and runs something on
// each copy. action "preview" or "extandrun"; how "cust", "adv", "run", "checkselected",
// "hexpselected", "listcheckmotw", "compareselected"; index: the application or tool number.
void ExtractSelectionAndRun(TFormKivch& form, const std::string& action, const std::string& how,
                            int index);
// The same extraction, then the copies are opened: kind "tessaro", "browser", "associated",
// "custom" or "imgviewer".
void OpenArchiveItemsWith(TFormKivch& form, const std::string& action, const std::string& kind);
// File browser: each marked item (or the current folder) with kind "associated" or "custom".
void OpenMarkedWith(TFormKivch& form, const std::string& kind);
// New instances of the program: flag 0 opens path; else the marked items (file browser) or the
// folder of the open archive.
void OpenInNewWindow(TFormKivch& form, int flag, const std::string& path);
// The focused row of the archive page's or the extract page's list, handed to the opener.
void OpenJobListItem(TFormKivch& form);

// Opens an extracted copy (or a file): mode 2 in a new instance as an archive, 3 by its type,
// 4 with the desktop's opener. 0 done, -1 refused.
int OpenFileByType(TFormKivch& form, int mode, const std::string& path);
// The failure of an extraction for opening; the password fields are emptied for the next try.
void ReportPreviewExtractionError(TFormKivch& form);

// Where the run question applies, a file the system would run as a program (execute bit, ELF or
// "#!" header, desktop entry) is started only after the question (text 49). 0 go on, -1 refused.
int ConfirmProgramFile(TFormKivch& form, const std::string& path);

// One extracted picture in the image viewer (nothing for another type).
void ShowArchiveImageInViewer(TFormKivch& form, const std::string& path, const std::string& size,
                              const std::string& date);

// Connects the opening items of the browser's menus.
void ConnectOpenItemCommands(TFormKivch& form);
