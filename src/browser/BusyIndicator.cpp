/*
 * Counts busy ticks until the block is due, then advances its position, keeping all state in the
 * caller's variables.
 */
#include "browser/BusyIndicator.h"

namespace browser {

BusyIndicatorAction BusyIndicatorTick(bool shapeShown, int32_t& ticks, int& left) {
    if (!shapeShown) {
        if (ticks < kBusyIndicatorDelayTicks) ++ticks;
        // With a delay of 60, calls 1 to 59 wait and call 60 shows.
        if (ticks < kBusyIndicatorDelayTicks) return BusyIndicatorAction::Wait;
        left = 0;
        return BusyIndicatorAction::Show;
    }
    ++left;
    if (left > kBusyIndicatorTravel) left = 0;
    return BusyIndicatorAction::Move;
}

} // namespace browser
