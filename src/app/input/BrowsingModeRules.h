#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the browser offers for the listing on screen: which tool buttons and context-menu items
// are shown, enabled or re-captioned for the listing's backend key. Plain lists of control names;
// the window applies them in order, so a later change wins over an earlier one.

enum class ControlOp {
    Show,
    Hide,
    Enable,
    Disable,
    Caption,
    Hint
};

// A caption or hint is language text `text` followed by `suffix` (a key hint such as " (Del)");
// text 0 means the suffix alone (an empty hint).
struct ControlChange {
    std::string name;
    ControlOp op;
    int text = 0;
    std::string suffix;
};
using ControlChanges = std::vector<ControlChange>;

struct BrowsingMode {
    std::string backendKey;          // "FILEBROWSER", "UN7Z", ...
    bool computerView = false;       // the location is the computer's root
    bool extractAndOpenWith = false; // the option that offers "extract and open with"
    bool rarRecovery = false;        // a RAR program was found and the RAR option is on
    bool rarArchive = false;         // the location is a RAR archive (by its name)
    int toolbarPreset = 1;           // 1 archive, 2 file, 3 images
};

// The tool buttons and the whole context menu for the listing's key.
ControlChanges BrowserModeChanges(const BrowsingMode& mode);
// The file-manager items of the context menu; a 7z listing keeps rename, new folder and move.
ControlChanges FileOnlyMenuChanges(bool visible, std::string_view backendKey);
// Extract, quick extract and test applied to the displayed or the selected objects.
ControlChanges ScopeMenuChanges(bool enabled);
// Entering the file system: the scope items off, the delete caption with its keys, no delete
// from an archive.
ControlChanges FileSystemModeChanges();
// An archive the 7z backend can edit: "Delete from archive (Del)" in the context menu.
ControlChanges ArchiveDeleteItemChanges();
// An ARC archive: the delete items, and arc's repair and recovery-record items.
ControlChanges ArcArchiveItemChanges();
// The file and image buttons' captions and states for the key and the tool-bar preset.
ControlChanges ToolbarCaptionChanges(const BrowsingMode& mode);
// The file-actions popup for the key, opened from the button of kind 1..4 (2 copy and move).
ControlChanges FileActionsMenuChanges(std::string_view backendKey, int kind);

// Designed items that no command stands behind ("Set current path as default output path" of the
// output folder menus, the more-functions menu's "Delete archive"): they are never shown, whatever
// a rule asks, so that no item that does nothing reaches the user.
bool HasNoRoutine(std::string_view name);
const std::vector<std::string>& ItemsWithoutRoutine();

// Compact-bar buttons that take the enabled state of a tool button: {follower, button}.
std::vector<std::pair<std::string, std::string>> CompactButtonFollowers(int toolbarPreset);
