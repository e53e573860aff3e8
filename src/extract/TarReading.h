#pragma once

#include "extract/ExtractJob.h"

#include <string>
#include <vector>

// How an extraction reads the TAR inside an archive: a TAR file its first tool wrote (name.tar.7z)
// and the TAR of a compressed TAR (name.tar.zst, name.tgz...). Whatever road a compressed TAR's
// bytes take, the TAR is judged as its plain TAR file is: by 7-Zip reading the staged file.
namespace extract {

struct InnerTarStage {
    int state = 0; // 0 passed or nothing to do, 2 failed, 3 the TAR was gone
    int exitCode = 0;
    bool stopped = false;
};

// The second stage: 7z unpacks the staged TAR file into folder, as it unpacks any TAR file; the
// TAR is deleted then. What 7z names as failed is left out (and added to failed).
InnerTarStage RunInnerTarStage(const std::string& tar, const std::string& folder,
                               const ToolRunView& view, const ExtractJobOptions& options,
                               const ExtractJobHooks& hooks, std::vector<std::string>& failed);

// Where the TAR of a compressed TAR is unpacked: where its tool would have written the TAR, its
// output folder (the archive's new folder, when there is one) or the folder of its output file;
// the staging folder when that lies elsewhere.
std::string StagedTarDestination(const ExtractResult& first, const std::string& staging);

// What the reading of a compressed TAR came to.
struct CompressedTarReading {
    bool stopped = false;
    int exitCode = 0;    // the archive's own tool's (the decompressor's)
    InnerTarStage stage; // the TAR's reading
    std::string diskFailure;
};

// Reads the TAR of the compressed TAR archive, whose tool built writes the TAR to its standard
// output, into folder (inside the staging folder), for an extraction into output. 7-Zip unpacks
// the TAR from that stream while the stream is kept as a TAR file where PlaceTarStage puts it;
// then 7-Zip's listing of the file decides: the same reading (all well, the same counts) keeps
// what the stream gave, any other is done again as before, from the file (the tool's run too,
// when it failed or spoke). Where no folder holds the file, or its copy was given up for want of room,
// what the stream gave stands, and the words say what that road cannot check.
CompressedTarReading ReadCompressedTar(const std::string& archive, const ExtractResult& built,
                                       const std::string& folder, const std::string& staging,
                                       const std::string& output, const ToolRunView& view,
                                       const ExtractJobOptions& options,
                                       const ExtractJobHooks& hooks,
                                       std::vector<std::string>& failed);

} // namespace extract
