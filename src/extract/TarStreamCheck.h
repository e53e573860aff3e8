#pragma once

#include "extract/ExtractRequest.h"
#include "platform/StreamRelay.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// 7-Zip reading a TAR from a pipe says nothing of a header it found damaged: it ends well,
// having written a cut name as if whole, or having stopped at the damage with every later entry
// left out. A compressed TAR's stream is therefore read here too as it passes from the
// decompressor to 7-Zip, and its damage said as 7-Zip says it of a TAR file.
namespace extract {

// Exit codes of the run as 7-Zip's for a TAR file: a header it could not read (the entries after
// it are lost) or an end inside an entry is an error; a long name cut or an extended header
// that does not read is a warning of damage.
inline constexpr int kTarStreamError = 2;
inline constexpr int kTarStreamWarning = 1;

class TarStreamCheck : public platform::StreamWatch {
public:
    void Seen(std::string_view bytes) override;
    void Ended() override;
    platform::StreamFault Fault() const override;

private:
    enum class Part {
        Header,          // the next 512-byte header block
        SparseExtension, // a block that continues a sparse file's map
        Record,          // the content of a long name or an extended header
        Data,            // an entry's content, skipped
        Done             // the end of the archive, damage found, or a header not judged
    };

    void TakeBlock();
    void ReadHeader();
    void EndRecord();
    void Damaged(int exitCode, const std::string& words);

    mutable std::mutex mutex_; // Seen and Ended run on the relay's thread
    Part part_ = Part::Header;
    uint64_t offset_ = 0;       // bytes of the TAR seen so far
    uint64_t blockStart_ = 0;   // where the block or record being read began
    std::string block_;         // the header block being gathered
    char recordType_ = 0;       // 'L', 'K', 'x' or 'g'
    uint64_t recordSize_ = 0;   // its size as its header gives it
    uint64_t remaining_ = 0;    // bytes still to come of the record or the data, padding included
    std::string record_;        // the record's content, padding included
    bool extendedSize_ = false; // the next entry's size comes from an extended header
    uint64_t nextSize_ = 0;
    bool namesPending_ = false; // a long name or extended header waits for its entry
    platform::StreamFault fault_;
};

// Whether a TAR header block's checksum holds: its bytes summed with the checksum field read as
// blanks, as unsigned bytes (or as signed ones, as some old writers summed them).
bool TarHeaderChecksumHolds(std::string_view block);

// A fresh check of the TAR that built's feeder streams; empty when it has no feeder.
std::shared_ptr<platform::StreamWatch> FeederWatchOf(const ExtractResult& built);

} // namespace extract
