#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The entries an archiver names as failed in its output: 7-Zip writes one line for each entry it
// could not extract whole ("ERROR: CRC Failed : dir/a.txt", "ERROR: Data Error : a.txt"), and
// what it wrote of such an entry is not the entry. Other tools (cabextract) name the file they
// could not write with the system's reason: "/out/dir/a.txt: No space left on device"; zpaq lists
// the files it could not write whole with the fragments it wrote of each: "32/45 /out/a.bin".

// The entry a line names as failed, as the tool printed it (a written file by its full path);
// "" for any other line. Progress text erased with backspaces before the message is skipped.
std::string FailedEntryOfToolLine(std::string_view line);

// An input 7-Zip could not read while it packed, from its list of warnings for files
// ("d/secret.txt : errno=13 : Permission denied"): the name and the system's reason as
// "d/secret.txt: Permission denied"; "" for any other line.
std::string UnreadInputOfToolLine(std::string_view line);

// Reads a tool's output as it arrives and keeps only the failed entries, each once, in order.
// Lines end at LF, CR or BS; an overlong line is dropped.
class FailedEntryCollector {
public:
    void Append(std::string_view bytes);
    // The entries named so far, the last unended line included.
    std::vector<std::string> Finish();

private:
    void EndLine();

    std::string line_;
    bool overlong_ = false;
    std::vector<std::string> names_;
    std::unordered_set<std::string> seen_;
};

// The last lines of a tool's output, to show as its report: lines end at LF, CR or BS; blank
// lines and 7-Zip's progress ("42%", "42% 3 + a.txt", "0M Scan /folder/") are left out. At most
// maxLines lines, joined by CR LF.
std::string ToolReportTail(std::string_view output, size_t maxLines);

// Why a tool's run on an archive failed, read from its own words, for any tool (7-Zip, zstd,
// lzip, brotli, zpaq): they ask for a password or say it is wrong (Password), they name damage
// (Damage: an unexpected end, a CRC or checksum that does not match, corrupt data), or neither
// (Other: another failure, or no words at all). The archive's path and name in the words count
// for nothing.
enum class ToolFailure {
    Other,
    Password,
    Damage
};
ToolFailure ClassifyToolFailure(std::string_view words, std::string_view archive = {});
// The words (lower case) by which a tool names damage to its archive, as ClassifyToolFailure
// reads them.
std::span<const std::string_view> DamageSigns();

// The lines of a tool's output that name damage to its archive (ClassifyToolFailure), progress
// erased with CR or BS left out, each once, at most maxLines, joined by CR LF; "" when none does
// or a line asks for a password.
std::string DamageLines(std::string_view output, size_t maxLines, std::string_view archive = {});

// Why a tool could not write to its disk, in the system's words, read from its own lines in
// whatever form it prints them ("/out/a.txt: No space left on device", 7-Zip's "errno=28 : No
// space left on device", brotli's "failed to write output [a]: ...", lzip's "Write error: ...").
// Only the reasons that say the disk itself failed the write count (no room, no quota left, a
// file too large, a read-only or failing disk), never a file that could not be read. The first
// one found, once; "" when no line gives one.
std::string DiskFailureReason(std::string_view output);

// A run that ended with 0 although its tool said its archive is damaged: 7-Zip lists a header it
// could not read ("Headers Error", and the name it cut) as a warning of the archive under a
// "WARNINGS:" heading and ends with 0; zpaq passes a block it cannot read by ("Skipping block at
// 377: unexpected EOF") and ends with 0. The code such a run stands for: 1 (a warning) for 7-Zip,
// 2 for zpaq; any other run keeps its code. A single-stream tool (zstd, brotli) that ends with 1
// on damage it names ends as a damaged archive does, with 2, as its words say.
enum class DamageWordsTool {
    SevenZip,
    Zpaq,
    Stream,
    Other
};
int ExitCodeWithDamageWords(int exitCode, DamageWordsTool tool,
                            const std::vector<std::string_view>& lines);

// The start of the sentence that says an archive is damaged or incomplete.
inline constexpr const char* kArchiveDamagedWords = "The archive is damaged or incomplete";
