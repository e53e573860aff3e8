#pragma once

class TFormKivch;

// The product name and version the mode text shows until the first listing.
inline constexpr const char* kVersionText = "Tessaro 1.1.1";

// Puts the current language texts on the main window: captions, shown texts, hints, menu items,
// dialog titles and the item lists, with the few start states that go with them. Running it again
// gives the same window: lists it fills are emptied first, replaced items are overwritten.
void ApplyTextsMain(TFormKivch& form);
