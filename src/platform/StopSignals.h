#pragma once

// The signals that ask a program run from a terminal or a script to end: Ctrl+C's SIGINT,
// SIGTERM, and SIGHUP of a terminal that closed. While the object lives they are caught instead
// of ending the program at once, so that it can end its tools and remove what it made first; the
// handling before it is restored when it ends.
namespace platform {

class StopSignalCatch {
public:
    StopSignalCatch();
    ~StopSignalCatch();
    StopSignalCatch(const StopSignalCatch&) = delete;
    StopSignalCatch& operator=(const StopSignalCatch&) = delete;

    // The last signal caught, 0 while none was.
    static int Caught();
};

} // namespace platform
