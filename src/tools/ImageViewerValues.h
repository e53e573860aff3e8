#pragma once

#include <string>
#include <vector>

// Settings, folders and texts the image viewer uses on its own, handed over at start.
struct ImageViewerValues {
    int ByteUnit = 0;              // 0 multiples of 1024, 1 multiples of 1000, 2 exact
    unsigned char DesktopKind = 0; // the desktop the program runs on
    int EraseLevel = 0;            // the secure-deletion level setting
    std::string ProgramFolder;
    // Image messages 33, 34; deletion texts 684, 906, 907, 442, 530; rename texts 1152, 1155, 392,
    // 417, 815, 339, 348; name check texts 1127, 1017; taken name 1020 (in that order).
    std::vector<std::string> Texts;
};

// The text numbers of ImageViewerValues::Texts, in their order.
inline constexpr int kImageViewerTextNumbers[] = {33,  34,  684, 906, 907, 442,  530,  1152, 1155,
                                                  392, 417, 815, 339, 348, 1127, 1017, 1020};
