#pragma once

#include <string>

class TFormKivch;

// Saved job-list layouts on the main window: the menu commands, the save and load of a list with
// the advanced filters' masks, and the "load layout at startup" box.

enum class LayoutGrid {
    None,
    Add,
    Extract
};

// The add list on the archive page, the extract list on the extract page, else none.
LayoutGrid LayoutGridForPage(const TFormKivch& form);
// Asks for a file name and writes the list's paths and the filter masks.
void SaveLayout(TFormKivch& form, LayoutGrid grid);
// Reads a layout (fileName empty: asks for one) into the list and the filter masks; with no list
// only the masks are applied.
void LoadLayout(TFormKivch& form, LayoutGrid grid, const std::string& fileName);
// Connects msavelayout, mloadlayout and CheckBoxForceLayout; once.
void SetUpJobListLayouts(TFormKivch& form);
