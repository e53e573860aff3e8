#pragma once

#include <algorithm>
#include <array>
#include <string>

// Eight slots of recently used texts, newest first; an empty text is an empty slot.
using RecentSlots = std::array<std::string, 8>;

// Puts text into slot 1. A text already in slots 1 to 7 moves up and the slots above it move down
// by one; any other text (also one equal to slot 8) pushes every slot down and drops slot 8.
// Texts are compared exactly.
inline void MoveToTopOfRecent(RecentSlots& entries, const std::string& text) {
    auto found = std::find(entries.begin(), entries.end() - 1, text);
    if (found == entries.end() - 1) found = entries.end() - 1;
    std::rotate(entries.begin(), found, found + 1);
    entries[0] = text;
}
