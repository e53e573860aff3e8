#pragma once

class TFormKivch;

// The browser's add, convert and split commands: the marked rows of the browser list fill the
// archive page, which is set up for a new archive, a conversion, a split, or an update of the
// archive open in the browser.

// One pass over the marked rows: paths already listed are skipped through the list's index,
// the caption shows the path at most every 100 ms, and the list is counted once at the end.
void AddMarkedToAddList(TFormKivch& form);
// "Add": a new archive from the file browser, or an update of the open 7z, ARC or ZPAQ archive.
void AddSelectionToArchive(TFormKivch& form);
// "Add to separate archives" of the file browser: one new archive per marked item.
void AddMarkedToSeparateArchives(TFormKivch& form);
// "Convert": one converted archive per marked archive; inside an archive nothing is added and
// the browser goes back to the file system.
void ConvertSelection(TFormKivch& form);
// "Add" or, after a convert button was pressed or "Convert existing archives" was ticked,
// "Convert"; the request is forgotten afterwards.
void AddSelectionToNewArchive(TFormKivch& form);
// "Split": the marked files with the split format.
void SplitSelection(TFormKivch& form);

// Also makes a press on an add button forget a convert request and a press on a convert button
// make one, so the preset menu that opens under either knows which was meant.
void ConnectSelectionToArchive(TFormKivch& form);
