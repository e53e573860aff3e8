/*
 * Owns one anonymous mapping that grows in whole pages and never shrinks short of a release. Moves
 * hand the mapping over and leave the source empty.
 */
#include "listing/GrowingRegion.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace listing {

namespace {

size_t PageRounded(size_t bytes) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 5000 becomes 8192 and 4096 stays 4096.
    return (bytes + page - 1) / page * page;
}

} // namespace

GrowingRegion::GrowingRegion(GrowingRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

GrowingRegion& GrowingRegion::operator=(GrowingRegion&& other) noexcept {
    // Self-assignment would otherwise unmap the region being kept.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void GrowingRegion::Reserve(size_t bytes) {
    if (bytes <= capacity_) return;
    const size_t wanted = PageRounded(bytes);
    void* region = data_ == nullptr ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                    : ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE);
    // Thrown before the members change, so the old region stays mapped and owned.
    if (region == MAP_FAILED) throw std::bad_alloc();
    // Only advice: a kernel without huge pages maps small ones.
    ::madvise(region, wanted, MADV_HUGEPAGE);
    // Earlier pointers from Data() may now be stale.
    data_ = static_cast<char*>(region);
    capacity_ = wanted;
}

void GrowingRegion::Release() {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    // Cleared so that a second release, or the destructor, unmaps nothing.
    data_ = nullptr;
    capacity_ = 0;
}

} // namespace listing
