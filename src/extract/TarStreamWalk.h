#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The headers of a TAR walked as its stream passes by, for the road that reads a compressed TAR
// from its stream alone: 7-Zip reading a TAR from a pipe stops at a header it cannot read as if
// the TAR ended there, and says nothing. Where the walk stops at such a block, and 7-Zip counted
// the entries before it, 7-Zip stopped there too with the TAR's own bytes left unread.
namespace extract {

// Whether a block of 512 bytes is a TAR header whose checksum holds.
bool TarHeaderChecksumHolds(std::string_view block);

class TarStreamWalk {
public:
    // The next bytes of the stream, in order.
    void Feed(std::string_view bytes);

    // The entries the walk found before its end (long names and extended headers are parts of
    // the entry they precede, not entries).
    uint64_t entries() const { return entries_; }
    // Whether the walk stopped at a block that is neither a header whose checksum holds nor a
    // zero block (the TAR's end), at offset unreadAt of the stream.
    bool stoppedAtUnreadHeader() const { return unread_; }
    uint64_t unreadAt() const { return unreadAt_; }
    // Whether the walk came to the TAR's end (a zero block) or to a header it could not read:
    // what follows tells it nothing more.
    bool done() const { return ended_ || unread_; }

private:
    void Header(std::string_view block);
    void Extension(std::string_view block);

    uint64_t offset_ = 0;     // of the stream's bytes fed so far
    uint64_t skip_ = 0;       // data bytes left before the next block of headers
    std::string block_;       // a block begun, not yet whole
    bool extensions_ = false; // old GNU sparse: extension blocks follow the header
    uint64_t dataAfterExtensions_ = 0;
    bool paxData_ = false; // the data being read is an extended header's records
    std::string pax_;      // those records
    uint64_t paxSize_ = 0; // the size an extended header gave the next entry (0: none)
    bool paxSizeSet_ = false;
    uint64_t entries_ = 0;
    bool unread_ = false;
    uint64_t unreadAt_ = 0;
    bool ended_ = false;
};

// The words a TAR read as a stream stands for once the walk and 7-Zip agree it stopped early: a
// plain TAR file of the same bytes says them, and fails with 2.
inline constexpr const char* kTarHeadersError = "Headers Error";

} // namespace extract
