#include "appearance/ThemeControls.h"

namespace {

constexpr std::array<int, 4> kAddressFieldItemOfStyle = {0, 2, 3, 1};

template <size_t N> int IndexOf(const std::array<int, N>& values, int value, int otherwise) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) return static_cast<int>(i);
    return otherwise;
}

} // namespace

int ZoomItemIndex(int zoomPercent) {
    return IndexOf(kZoomItemPercents, zoomPercent, 4);
}

int SpacingItemIndex(int spacing) {
    return IndexOf(kSpacingItemValues, spacing, 0);
}

int AddressFieldItemIndex(int addressFieldStyle) {
    if (addressFieldStyle < 0 || addressFieldStyle > 3) return 0;
    return kAddressFieldItemOfStyle[static_cast<size_t>(addressFieldStyle)];
}

int AddressFieldStyleOfItem(int itemIndex) {
    return IndexOf(kAddressFieldItemOfStyle, itemIndex, 1);
}
