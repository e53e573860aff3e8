#pragma once

#include "extract/ExtractStaging.h"
#include "platform/FeederCopy.h"
#include "util/ToolResolver.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether the staged TAR file begins as a TAR does: a header block whose checksum holds (or that
// says "ustar"), or the zero block of an empty TAR. A sound stream of a file that is no TAR at all
// (a gzip of a text) is that file, as 7-Zip's own reading of the stream gives it.
bool HoldsTarHeader(const std::string& file);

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
    // Why no stage could be made there, in the system's words.
    const std::string& problem() const { return folder_.problem(); }

private:
    StagingFolder folder_;
    std::string file_;
};

// The free room a stage leaves on its disk for everything else: a twentieth of the disk, at
// least 4 MiB and at most 1 GiB. A stage of unknown size is given up before the room falls below
// it (the copy's feederCopyRoomKept).
uint64_t StageRoomKept(const std::string& folder);

// Where the TAR of a compressed TAR is kept while it is read, the one rule every road follows: a
// folder of the user's whose disk has room for it apart from what else the run writes there.
// For an extraction into output: the work folder when it lies on another disk, else the output
// folder, whose disk then takes the TAR and its files (as much again) together. For a test or a
// list (output empty): the work folder. A TAR whose size the archive does not tell goes to the
// first of them, and its copy is watched. None has room: the TAR is read as a stream alone.
struct TarStagePlace {
    std::string folder;     // the folder its stage goes into; empty: none
    uint64_t roomKept = 0;  // the free room the copy leaves its disk (FeederCopy's roomKept)
    bool withFiles = false; // the disk takes the TAR's files too (FeederCopy's leadTaken)
    std::string lack;       // then: what the TAR takes against the room each folder has
};
TarStagePlace PlaceTarStage(const std::string& archive, const std::string& output,
                            const std::string& work);

// The quick first stage of a compressed TAR, the tool a user types for it by hand: one that writes
// the TAR faster than 7-Zip does (pigz for a gzip stream) and whose exit code alone says whether
// the stream was whole with nothing after it ("-v" has pigz look past the stream's end). Its
// words are never the archive's verdict: where it fails, the road runs with 7-Zip, which says
// why. Empty where there is none here.
std::vector<std::string> QuickTarStageWords(const std::string& archive, const ToolLocations& tools);

// Runs words with their standard output into file (made anew) and their messages dropped, until
// they end, stop is set, or the free room of place's folder falls below what it keeps (with
// withFiles, the TAR written so far counts as taken again: its files come next). True when they
// ended with 0; otherwise the file is removed.
bool WriteQuickTarStage(const std::vector<std::string>& words, const std::string& file,
                        const TarStagePlace& place, const std::atomic<bool>& stop);

// What the busy window says while the quick stage writes the TAR of archive.
std::string WritingTarOf(const std::string& archive);

// The words of a compressed TAR read as a stream alone, why (PlaceTarStage's lack, or what
// became of its copy: CopyGivenUpWords) and what that road cannot check.
std::string StreamReadWords(const std::string& archive, const std::string& why);
// What became of a copy of the TAR given up in folder: how much it held, and the room its disk
// had left (or the write that failed).
std::string CopyGivenUpWords(const std::string& folder, const platform::FeederCopyEnd& end);
// Why a run writing the program's own copy into folder was stopped: its disk kept too little room.
std::string RoomRunOutWords(const std::string& folder, int64_t freeBytes);
// The line of a run's output that says RoomRunOutWords; empty when none does.
std::string RoomRunOutLine(std::string_view output);

// The watch of a compressed TAR's stream that 7-Zip reads without a whole copy: the TAR's
// headers are walked as they pass (TarStreamWalk). A run of 7-Zip that ended well, having
// counted the entries before a header the walk could not read, stopped there with the TAR's own
// bytes left unread: it stands for what the plain TAR file says, "Headers Error" and 2.
platform::StreamWatch TarStreamWatch();

// Whether 7-Zip's output of a run on a TAR says nothing but that all went well: its banner, the
// archive's properties, "Everything is Ok" and the counts; any other line (a warning, an error,
// a word of the tool that fed it) says otherwise.
bool SevenZipSaidAllWell(std::string_view output);
// What 7-Zip counts of a TAR it read.
struct TarCounts {
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t size = 0; // of the files, in bytes
    bool operator==(const TarCounts&) const = default;
};
// The counts at the end of 7-Zip's output of a run that read a TAR ("Folders: 2", "Files: 4",
// "Size: 123"; one file alone by its "Size: 123"); none where it gives no count.
std::optional<TarCounts> SevenZipCounts(std::string_view output);
// The counts of 7-Zip's listing of a TAR file (its last line: "SIZE COMPRESSED N files, F
// folders"), where the listing says nothing of a warning or an error and the file opened as a
// TAR; none otherwise.
std::optional<TarCounts> ListedTarCounts(std::string_view output);

// Whether 7-Zip's listing of the staged TAR file tar (its type found by 7-Zip, as the TAR stage
// reads it) says nothing wrong and counts what streamOutput, the output of its reading of the
// stream, counts: the file's own verdict, and the stream's reading of it the same. The listing
// reads the headers alone, whatever the files take. stop ends it.
bool TarFileListsAsStreamRead(const ToolLocations& tools, const std::string& tar,
                              std::string_view streamOutput, const std::atomic<bool>& stop);
// The two halves of it: the words of that listing of tar, and whether a listing that ended with
// listingExitCode and printed listing agrees with streamOutput.
std::vector<std::string> TarFileListingWords(const ToolLocations& tools, const std::string& tar);
bool ListingAgreesWithStream(int listingExitCode, std::string_view listing,
                             std::string_view streamOutput);

} // namespace extract
