#pragma once

#include <cstdint>
#include <optional>

namespace browser {

// What an address-bar style (0 "Text", 1 "KDE, Windows", 2 "Cinnamon, Mate", 3 "Gnome", 4 "Mac")
// makes of the breadcrumb: the shape (0 arrows between the levels, 1 and 2 no arrows and a bar as
// wide as its levels) and the compact flag (only the current level). Other styles change nothing.
struct AddressBarLook {
    int32_t shape = 0;
    int32_t compact = 0;
};
std::optional<AddressBarLook> AddressBarLookOfStyle(int style);

} // namespace browser
