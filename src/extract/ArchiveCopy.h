#pragma once

#include "extract/ExtractStaging.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// A tool that trusts entry names (zpaq) runs on a private copy of its archive, the very bytes its
// check listing read: no other archive can be put in its place between the check and the run.
namespace extract {

struct ArchiveCopy {
    std::optional<StagingFolder> folder; // holds the copy, removed with it
    std::string path;                    // the copy; "" when none was made
    std::string reason;                  // why none was: the system's reason, or the lack of room
    bool cloned = false;                 // it shares the archive's blocks (no room taken)
};

// Where the copy of an archive of `size` bytes goes when no clone can be made, from the free
// bytes beside the output folder and in the work folder (-1: unknown, none there): beside the
// output while it keeps room for the extraction too (the archive's size again), else the work
// folder when the copy fits, else beside the output when the copy alone fits there. Nowhere when
// it fits in neither.
enum class CopyPlace {
    BesideOutput,
    WorkFolder,
    Nowhere
};
CopyPlace ChooseCopyPlace(uint64_t size, int64_t freeBesideOutput, int64_t freeWorkFolder);

// Makes the copy of archive for an extraction into output: first a clone beside the output (a
// file system that shares blocks takes no room for it), else a copy of its bytes where
// ChooseCopyPlace puts it; workFolder is the folder for bulk work data ("": none). An output whose
// path holds "*" or "?" never holds the copy: zpaq reads such a name as the parts of a multi-part
// archive. stop ends the copy part way.
void MakeArchiveCopy(const std::string& archive, const std::string& output,
                     const std::string& workFolder, const std::atomic<bool>& stop,
                     ArchiveCopy& copy);

} // namespace extract
