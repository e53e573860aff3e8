#pragma once

#include <string>
#include <vector>

class TFormKivch;

// Items of the archive open in the browser that are dragged out of the window: extracted by the
// backend's builder through the staging road into the drag folder's "virtual/", then the items of
// the dragged entries' folder moved into its "source/", which is what leaves the window.

// The drag's files (the items of dragFolder + "source/"); empty when nothing is to be dragged:
// no item, a single-item backend with two or more items (a warning says so), the working
// directory setting "None (no preview)", a cancelled password, a failed extraction.
std::vector<std::string> ExtractDraggedItems(TFormKivch& form, const std::string& dragFolder);

// Extracts the marked items of the open archive straight into folder as the own drag does (the
// entries' folders are not kept unless folders are marked). False when nothing was extracted.
bool ExtractDraggedItemsTo(TFormKivch& form, const std::string& folder);
