/*
 * Works on plain integer boxes, shrinking first and moving second.
 */
#include "app/window/WindowPlacementRules.h"

#include <algorithm>

WindowBox FitInside(WindowBox window, WindowBox area) {
    if (area.width <= 0 || area.height <= 0) return window;
    window.width = std::min(window.width, area.width);
    window.height = std::min(window.height, area.height);
    // Needs the shrunk width: clamp's upper bound would otherwise fall below its lower one.
    window.left = std::clamp(window.left, area.left, area.left + area.width - window.width);
    window.top = std::clamp(window.top, area.top, area.top + area.height - window.height);
    return window;
}
