#pragma once

#include "listing/ListingGrid.h"

#include <cstdint>
#include <string>
#include <vector>

// What a drop onto the main window does, and what the feedback window of the program's own drag
// says about the dragged items. Plain rules; the window gathers the facts and acts.
namespace browser {

// Drops onto the window and the program's own drag out of it.
struct DragDropState {
    std::vector<std::string> DroppedNames; // of the last drop, read by the drop menu's items
    bool RightButtonDrag = false;          // the own drag was started with the right button
    bool DragEndHandled = false;           // the end of the current own drag was handled
    std::string DragTitleText;             // base title of the feedback window
    bool OwnDragRunning = false;           // the own drag is between its start and its end
};

// The folder shown by the window under the pointer. No portable way exists to read it (Wayland
// forbids it): always "<unsupported>", and the callers ask for a folder instead.
std::string GetDropTargetFolder();

// The keyboard at the moment of a drop (Meta stands for the Windows keys).
struct DropModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};
// True when exactly Shift or exactly Ctrl is held, nothing else with it.
bool ShiftOrCtrlOnly(const DropModifiers& keys);

// What the browser page does with dropped names.
enum class BrowserDrop {
    AddBookmarks,     // one bookmark per name
    AddToOpenArchive, // the names join the update of the archive open in the browser
    AskOpenOrAdd,     // open the dropped archive, or add it to the open one
    DropMenu,         // the menu pmsystoapp decides
    MoveIntoOutput,   // names from our own drag folder: moved into the extraction output folder
    NewArchive,       // the archive page prepares one new archive of all names
    OpenArchive,      // the one dropped archive is opened
};

struct BrowserDropFacts {
    bool overBookmarks = false;  // the pointer is over the shown bookmarks panel
    bool archiveOpen = false;    // the browser shows an archive, not a folder
    bool fromDragFolder = false; // the first name lies in one of our drag folders (".qdtmp")
    bool ownDragMarker = false;  // our own drag of folder files is running (the ".qdd" marker)
    size_t count = 0;            // names dropped
    int typeCode = -1;           // archive type code of the one name (GetArchiveTypeCode)
    int archiveClass = 0;        // backend class of the one name (0 none, 1000 a folder)
    bool shiftOrCtrlOnly = false;
};
// The first row of the decision table that applies.
BrowserDrop DecideBrowserDrop(const BrowserDropFacts& facts);

// The marked rows of a listing, as the feedback window summarises them.
struct DraggedSummary {
    int64_t totalSize = 0; // of the files
    int files = 0;
    int folders = 0;
    std::string fileNames;   // the first three, ", " between, "..." after a third when more
    std::string folderNames; // the same for the folders
};
DraggedSummary SummariseDraggedItems(const listing::ListingGrid& grid);
// "2 dir(s), a, b" or "0 dir(s)" (dirsWord is "dir(s),").
std::string DragFolderLine(const DraggedSummary& summary, const std::string& dirsWord);
// "1 file(s), 3 KB, a.txt" (filesWord is "file(s),", sizeText the formatted total).
std::string DragFileLine(const DraggedSummary& summary, const std::string& filesWord,
                         const std::string& sizeText);

// The pointer counts as outside the window past these margins (screen coordinates).
bool IsOutsideDragWindow(int x, int y, int left, int top, int width, int height);

} // namespace browser
