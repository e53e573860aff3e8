#pragma once

class TFormKivch;

// The title tabs of the archiving, extraction and Applications pages: hover, leave and selection
// paint their holders in the tab colours; selecting a tab shows its sub-page. The selected tab of
// a group does not react to the mouse.

enum class TitleTabGroup {
    Add,
    Extract,
    Apps
};

// Selects tab n (from 1) of the group and shows its sub-page.
void SelectTitleTab(TFormKivch& form, TitleTabGroup group, int n);
void SelectAddTitleTab(TFormKivch& form, int n);
void SelectExtractTitleTab(TFormKivch& form, int n);
void SelectAppsTitleTab(TFormKivch& form, int n);
// Mouse over tab n, or off it.
void TitleTabHover(TFormKivch& form, TitleTabGroup group, int n, bool entered);

// The settings titles 1 to 8: mouse over title n or off it (the selected one keeps its look),
// and the selection of title n, which shows its page.
void OptionsTitleHover(TFormKivch& form, int n, bool entered);
void SelectOptionsPage(TFormKivch& form, int n);

// The tab rows of the pages and of the task window: at the left for the
// tab styles 0 to 2, centred for 3 to 5.
void AlignTitleTabRows(TFormKivch& form);

// Every tab of the rows drawn again in its state, in the tab style and colours now in use.
void RepaintTitleTabs(TFormKivch& form);

void ConnectTitleTabs(TFormKivch& form);
