#pragma once

// Where the main window may stand: its bounds kept on the screen the user sees.

struct WindowBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The window's box inside the area: shrunk to the area's size where it is larger, then moved the
// least distance that brings it in. An empty area leaves the box as it is.
WindowBox FitInside(WindowBox window, WindowBox area);
