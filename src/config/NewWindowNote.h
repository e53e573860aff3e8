#pragma once

#include "config/ProgramFolders.h"

#include <optional>
#include <string>

// What a window hands to the instance of the program it starts on a path: where it stands, so
// that the new window is placed where it is seen, and, for a copy in the private work folder,
// the archive the copy was taken from, which the new window shows in its place. The note is a
// marker file in the private marker folder, named after the path, read and removed by the new
// instance.

// A window's place and size, in screen coordinates.
struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct NewWindowNote {
    WindowBox window;       // the window that started the new one
    bool maximized = false; // that window was maximised
    std::string shownPath;  // empty: the path is shown as itself
};

// The note's file for openedPath; empty without a marker folder.
std::string NewWindowNotePath(const ProgramFolders& folders, const std::string& openedPath);
bool WriteNewWindowNote(const ProgramFolders& folders, const std::string& openedPath,
                        const NewWindowNote& note);
// The note left for openedPath, removed once read; none when there is none or it is damaged.
std::optional<NewWindowNote> TakeNewWindowNote(const ProgramFolders& folders,
                                               const std::string& openedPath);

// True when path lies inside folder (folder ends with "/").
bool PathInsideFolder(const std::string& path, const std::string& folder);

// The place of a second window: one step right and down from the first, its size kept (cut to
// the available area); when the step would leave the available area, one step in from its
// top-left corner.
WindowBox CascadedWindowBox(const WindowBox& first, const WindowBox& available, int step);
