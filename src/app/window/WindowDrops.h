#pragma once

#include <QPoint>
#include <string>
#include <vector>

class TFormKivch;
namespace browser {
struct DropModifiers;
}

// Files and folders dropped onto the main window: they fill the archive or extract list, become
// bookmarks, join the archive open in the browser, open a dropped archive or prepare a new one,
// and with Shift or Ctrl alone the menu pmsystoapp asks. The rules live in browser/DropRules.

// Accepts dropped file URLs on the main window and connects the items of pmsystoapp.
void ConnectWindowDrops(TFormKivch& form);

// The drop of names at globalPos (screen coordinates) with the keys held at that moment.
void FormDropFiles(TFormKivch& form, const std::vector<std::string>& names, QPoint globalPos,
                   const browser::DropModifiers& keys);

void AddDroppedToArchiveList(TFormKivch& form, const std::vector<std::string>& names);
// The archive page's output fields proposed from its first input.
void SetDefaultArchiveName(TFormKivch& form);
void AddDroppedToOpenArchive(TFormKivch& form);
void AddDroppedAsBookmarks(TFormKivch& form);
void AddDroppedToExtractList(TFormKivch& form);
void AddNamesToExtractList(TFormKivch& form, const std::vector<std::string>& names);
