#pragma once

class TFormKivch;

// The image viewer opened from the browser: "View image" on the marked picture of a folder, the
// viewer's file commands reaching the program's dialogs, engine and shell, and the folder listed
// again (with the renamed or updated picture marked) after the viewer asks for it.

// "View image": the viewer on the listing's pictures.
void ViewSelection(TFormKivch& form);
// Opens the viewer on the first marked picture of a folder listing (the first picture when none
// is marked), again after each rename or update. Nothing for an archive listing.
void ViewImagesFromListing(TFormKivch& form);

// Gives the viewer its hooks and connects the browser's "View image" item.
void ConnectImageViewer(TFormKivch& form);
