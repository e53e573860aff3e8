#pragma once

#include "config/KnownPlaces.h"
#include "options/OptionsModel.h"

#include <string>
#include <vector>

// The rules behind the menus of the archive and extract pages: the job-list menu, the two
// output-folder menus, the custom-executable menu and the drop-target extraction menu. The windows
// only show these menus and hand a choice to the rules here.

// What the menus keep between their openings.
struct TaskMenuState {
    // The custom-executable field whose folder "Explore path" of the custom menu opens: the
    // field of the last button that opened it ("EditNameCustom", "EditNameCustomExt"); empty
    // until a button opened it.
    std::string CustomExploreField;
    // The folder under the pointer at the end of a drag out of the window ("/"-terminated).
    std::string DragOutTargetFolder;
    // 1 only while a "(in new folder)" item of the drop-target menu builds and runs its job.
    int DragExtractToNewFolder = 0;
    // The console-job menu belongs to the extract page's console image: only while an archive
    // the 7z or ARC backend lists is open.
    bool ConsoleJobMenuAttached = false;
};

// The folder of a job-list row: its full path for a folder row (given a final "/"), else the
// part of the path up to and including its last "/". Empty for an empty path.
std::string JobListItemFolder(const std::string& fullPath, bool isFolder);

// The folder "Last used" aims at: the last output path, which takes the desktop folder first when
// it is empty (a bare name would be relative to whatever the current folder is).
std::string LastUsedOutputFolder(std::string& lastOutputPath, const std::string& desktopFolder);

// The file the archive page's "Explore path" shows: folder + the base name composed with the
// format's extension (composedName). Empty when folder + base name is nothing to show: empty, the
// computer-root label, or a "<...>" placeholder.
std::string ArchiveToCreatePath(const std::string& folder, const std::string& baseName,
                                const std::string& composedName, const std::string& computerRoot);

// True when an output field names no folder to show ("", or a "<...>" placeholder).
bool IsOutputPlaceholder(const std::string& text);

// A place of the "Filesystem" submenus of both output menus.
struct OutputPlace {
    const char* archiveItem;
    const char* extractItem;
    std::string folder; // "/"-terminated; empty: the place does not exist here (item hidden)
};
// The fourteen places in menu order. The desktop comes from the "[desktop path]" setting; the
// public Documents item never shows (no such place here).
std::vector<OutputPlace> OutputPlaces(const KnownPlaces& places, const std::string& desktopPath);

// The arguments that open path in a new instance of the program (after the program's own file).
std::vector<std::string> NewInstanceArguments(const std::string& path);

// The recent custom executable chosen on the archive page gives the custom extension: its file
// name without a short extension, in lower case ("/opt/x/rar" and "RAR.EXE" give "rar").
std::string CustomExtensionOf(const std::string& executable);

// A recent custom executable into the custom fields: on the archive page the executable and the
// custom extension, on the extract page the extraction's executable; then it moves to the top of
// the recent custom executables.
void UseRecentCustomExecutable(OptionsContext& context, const std::string& path);
