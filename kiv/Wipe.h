#pragma once

#include "KivCommon.h"

#include <cstdint>
#include <string>

// WIPE and SANITIZE: removing files so that their data cannot be read back, and overwriting the
// free space of a file system.
namespace kiv {

enum class WipeLevel {
    None,     // unlink
    Quick,    // unlink
    Zero,     // one pass of zeros
    Recycle,  // freedesktop trash
    VeryFast, // 1 pass of random data
    Fast,     // 2
    Medium,   // 3
    Slow,     // 5
    VerySlow, // 7
};

bool ParseWipeLevel(const std::string& word, WipeLevel& level);

// Overwriting passes of a level (0 for None, Quick and Recycle).
int WipePasses(WipeLevel level);

// The data the passes write: zeros, or an AES-256 counter-mode stream under a fresh random key.
class WipeStream {
public:
    explicit WipeStream(bool random);
    ~WipeStream();
    WipeStream(const WipeStream&) = delete;
    WipeStream& operator=(const WipeStream&) = delete;
    // The next count bytes (count at most kWipeBlock).
    const uint8_t* Next(size_t count);

private:
    bool random_;
    struct State;
    State* state_;
};

inline constexpr size_t kWipeBlock = 1u << 20;

// Overwrites the open regular file with passes of stream data (size bytes each, synced after
// each pass), then truncates it. False on a write error (errno kept) or a stop request.
bool OverwriteOpenFile(int fd, uint64_t size, int passes, bool random);

// WIPE level paths... (args are the words after "WIPE").
int RunWipe(const Args& args, Streams& streams);

// SANITIZE level|ZERO folder: fills the free space below folder with a hidden file, up to the
// file system's end or $KIV_SANITIZE_MAX_BYTES, syncs it and removes it.
int RunSanitize(const Args& args, Streams& streams);

} // namespace kiv
