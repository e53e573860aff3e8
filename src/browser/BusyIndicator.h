#pragma once

#include <cstdint>

// The busy indicator of long work in the browser: a block that appears on the address bar after
// kBusyIndicatorDelayTicks ticks of the busy state and then slides 1 pixel a tick, back to the left
// edge once it is further right than kBusyIndicatorTravel.
namespace browser {

inline constexpr int32_t kBusyIndicatorDelayTicks = 60;
inline constexpr int kBusyIndicatorTravel = 63;

enum class BusyIndicatorAction {
    Wait, // still counting
    Show, // put the block at the left edge (left is 0) and show it
    Move  // the block stands at left now
};

// One tick while busy; shapeShown: the block is on screen. Updates the count and the position.
BusyIndicatorAction BusyIndicatorTick(bool shapeShown, int32_t& ticks, int& left);

} // namespace browser
