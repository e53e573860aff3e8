#pragma once

#include <cstdint>
#include <string>

// Noticing files of an archive preview that the user edited and saved, so that they can be taken
// back into the archive.

// 0 when path is an existing file that can be taken back: not a folder, not an editor's ".tmp"
// file, not an office owner file ("~$"), and readable; else 1.
int IsUnlockedTempFile(const std::string& path);

// What the files of a preview folder look like at one moment. Two stamps differ when any
// qualifying file was added, removed, resized or saved, even within the same second: times are
// kept at full resolution and every file's name, size and time goes into the digest.
struct PreviewFilesStamp {
    int64_t newestSeconds = INT64_MIN;
    uint32_t newestNanoseconds = 0;
    uint64_t filesDigest = 0; // order-independent sum over the files
    uint64_t fileCount = 0;

    bool operator==(const PreviewFilesStamp&) const = default;
};

// Adds the qualifying files below folder (ends with "/") that match mask to newest; the caller
// starts from a fresh stamp and compares it with the one it kept when the preview was made.
// Links are not descended into. 0 done, 2 the file pass failed, 3 the folder pass failed.
int NewestUnlockedTempTime(const std::string& folder, const std::string& mask, uint32_t attributes,
                           bool recurse, PreviewFilesStamp& newest);
