#pragma once

#include "extract/ExtractStaging.h"

#include <cstdint>
#include <optional>
#include <string>

// A TAR compressed as one stream (name.tar.zst, name.tgz and the like) is read as a TAR file: its
// tool writes the TAR into a private folder of the run, and 7-Zip reads that file as it reads
// any TAR file. Every road that reads the TAR of a compressed TAR (its extraction, test and list)
// takes this road, so the same TAR bytes give the same tree, words and exit code, compressed or
// not: 7-Zip reading a TAR from a pipe judges it by other rules (and crashes on sparse entries).
namespace extract {

// Whether the TAR inside archive is read through a staged TAR file: its name says a compressed
// TAR (CompressedTarInnerName) and its first bytes are the stream its name says, where that
// stream has a signature. A file that is something else (a ZIP named name.tar.gz) is read as
// what it is, as 7-Zip reads a ZIP named name.tar.
bool ReadsThroughStagedTar(const std::string& archive);

// What the TAR inside a compressed TAR takes, as far as the file's own headers say: the sizes an
// lzip file's members and an xz file's last index give, the size a zstd file's first frame
// gives, a gzip file's last member (its size modulo 4 GiB); at least that much. None where they
// say nothing (brotli, bzip2, compress, a zstd frame made from a pipe).
std::optional<uint64_t> StagedTarSize(const std::string& archive);

// The private folder of one run's staged TAR, inside folder (the output folder, or the work
// folder of a test or list): owner only, named as no user's file or archive entry is, recorded
// so that a later start removes what a killed run left, removed with all it holds when the
// object ends, whatever the run's outcome.
class TarStage {
public:
    // tarName: the TAR's name, as the compressed TAR's name gives it (CompressedTarInnerName).
    TarStage(const std::string& folder, const std::string& tarName);

    bool valid() const { return folder_.valid(); }
    // The staged TAR: the stage's folder and the TAR's name.
    const std::string& file() const { return file_; }
    // Why the TAR of the compressed TAR archive cannot be staged here: the system's reason and
    // what it takes against the room its disk has; "" when it fits, or when the TAR's size or the
    // room is not known.
    std::string LackOfRoom(const std::string& archive) const;

private:
    StagingFolder folder_;
    std::string file_;
};

} // namespace extract
