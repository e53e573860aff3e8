#pragma once

#include "create/TarEntryRewrite.h"
#include "create/TarStreamLevel.h"
#include "platform/TemporaryBeside.h"
#include "util/ToolResolver.h"

#include <functional>
#include <string>
#include <vector>

// A compressed TAR (name.tar.gz, name.tzst and the like) is changed through its TAR: the TAR is
// changed as any TAR is, then compressed again by the archive's own kind of stream, under a
// temporary beside the archive, and the archive is replaced whole by that file only once it gives
// back exactly the TAR's bytes. Nothing of the archive changes before then.
namespace create {

// The kinds of stream a TAR is compressed with, and what writes each here.
enum class TarStream {
    Unknown,
    Gzip,
    Bzip2,
    Xz,
    Zstd,
    Brotli,
    Lzip,
    Lzma,
    Compress
};

// The stream of a compressed TAR: by its first bytes where the stream has a signature, else by
// its name (brotli, and lzma where an lzip signature is missing).
TarStream TarStreamOf(const std::string& archive);
// The stream's name as a user knows it ("gzip", "zstd", "compress (.Z)").
std::string TarStreamName(TarStream stream);

// Why the TAR of archive cannot be compressed back into it here: no program here writes its kind
// of stream, or the program is missing; empty when it can.
std::string WhyTarStreamCannotBeWritten(const std::string& archive, const ToolLocations& tools);

// The words that write tar (empty: standard input), compressed as stream at level (where it is
// unknown, the default of the program), to standard output; and those that write file's stream
// expanded to standard output. The program is the best one here for the kind: one that uses every
// core where one is installed. Empty where no program here does it.
std::vector<std::string> TarStreamCompressWords(TarStream stream, const ToolLocations& tools,
                                                const std::string& tar,
                                                const StreamLevel& level = {});
std::vector<std::string> TarStreamExpandWords(TarStream stream, const ToolLocations& tools,
                                              const std::string& file);

struct TarStreamRewriteHooks {
    // Called while a tool runs (the window stays live).
    std::function<void()> processEvents;
    // True once the user asked to stop: the tool is ended and the archive left as it was.
    std::function<bool()> stopRequested;
};

// Compresses tar (an absolute path) as archive's stream into a temporary beside archive, checks
// that the temporary expands to exactly tar's bytes (the tools' exit codes prove nothing), gives
// it archive's permissions, and puts it in archive's place in one rename. archiveState: what
// ArchiveStateText said of archive when tar was taken from it; an archive written since by anyone
// else is left as it is. Returns why archive was not replaced, in words for the user; empty when
// it was. Whatever fails, the archive is left as it was and the temporary goes. Each tool is
// watched: one stalled (on a full disk, or doing nothing) is ended, and said.
std::string ReplaceWithCompressedTar(const std::string& archive, const std::string& tar,
                                     const std::string& archiveState, const ToolLocations& tools,
                                     const TarStreamRewriteHooks& hooks);

// A change of a staged TAR goes straight into the compressed TAR the stage was taken from.
struct TarWriteThrough {
    std::string archive;      // the compressed TAR (the file behind its links)
    std::string archiveState; // ArchiveStateText of it as the stage was taken from it
    ToolLocations tools;
    TarStreamRewriteHooks hooks;
    // Called with true as the write begins, with false as it ends (the window shows it).
    std::function<void(bool)> writing;
    // After a write: the archive holds the change, and the stage the TAR it gives back.
    bool written = false;
    // After a write that failed once the stage was given up: the stage is to be made again
    // from the archive.
    bool stageLost = false;
};

// Says whether the TAR at a path holds what a change must make of it: empty when it does, else
// why not, in words for the user.
using TarReadBack = std::function<std::string(const std::string& tar)>;

// Writes the staged TAR stage with change made straight into a new compressed archive beside
// through.archive, at its level: the members go into the compressor as they are read, counted
// as they go. Once that is written the stage is given up and made again from the new archive,
// which must give back exactly the bytes written; readBack then judges the new stage; only then
// the new archive takes the archive's place (its mode, owner and group kept). The most it holds
// on disk at once is one TAR and the new archive. Empty when done; else why not, in words for
// the user, the archive as it was and through.stageLost telling whether the stage went.
std::string WriteTarChangeThrough(const std::string& stage, const TarEntryChange& change,
                                  TarWriteThrough& through, const TarReadBack& readBack);

// Writes the TAR of the compressed TAR archive into the new file tar (which must not exist).
// Empty when done; else why not, and tar is to be dropped.
std::string ExpandCompressedTar(const std::string& archive, const std::string& tar,
                                const ToolLocations& tools, const TarStreamRewriteHooks& hooks);

// Gives the whole file written under temporary beside archive archive's mode, owner and group,
// puts it on disk, and puts it in archive's place in one rename, unless archive was written by
// another since archiveState was taken of it (empty: not looked at). Empty when done; else why
// not, and the archive is as it was.
std::string PutInArchivePlace(const std::string& archive, platform::TemporaryBeside& temporary,
                              const std::string& archiveState);

// What tells a file from the same file written since: its identity, size and modification
// time, as one text; empty when it cannot be read.
std::string ArchiveStateText(const std::string& path);

} // namespace create
