#pragma once

#include <cstddef>

namespace listing {

// Anonymous memory for a large array that grows: the pages move with the region instead of being
// copied, pages are only taken when first written, and the region is marked for huge pages, as
// touching a hundred megabytes of fresh small pages costs more than filling them.
class GrowingRegion {
public:
    GrowingRegion() = default;
    ~GrowingRegion() { Release(); }
    GrowingRegion(const GrowingRegion&) = delete;
    GrowingRegion& operator=(const GrowingRegion&) = delete;
    GrowingRegion(GrowingRegion&& other) noexcept;
    GrowingRegion& operator=(GrowingRegion&& other) noexcept;

    // Room for at least `bytes`, the contents kept; the region may move. Throws std::bad_alloc
    // when the system has no room, as new does.
    void Reserve(size_t bytes);
    void Release();
    char* Data() const { return data_; }
    size_t Capacity() const { return capacity_; }

private:
    char* data_ = nullptr;
    size_t capacity_ = 0;
};

} // namespace listing
