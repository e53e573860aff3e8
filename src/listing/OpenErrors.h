#pragma once

#include "util/ToolResolver.h"

#include <string>

// What 7-Zip says when it cannot open an archive, for the report of a failed opening. The listing
// itself runs with 7-Zip's error output off, so the words are asked for once more.
namespace listing {

// The error lines of a 7-Zip output: the lines that say "ERROR" and the lines under an "ERRORS:"
// or "WARNINGS:" heading, without the closing count, each once, joined with CR LF.
std::string SevenZipErrorLines(const std::string& output);

// Runs 7-Zip's list command on archive with only its errors shown, password on its standard
// input (an empty line when there is none), and returns SevenZipErrorLines of what it wrote.
std::string SevenZipOpenErrors(const ToolLocations& tools, const std::string& archive,
                               const std::string& password);

// Why an archive could not be opened, read from the tool's own words: they say it is encrypted
// (or the password is wrong), they name another fault (a damaged or incomplete archive, a missing
// volume), or they say nothing at all. The archive's own name in the words counts for nothing.
enum class OpenFailure {
    NoReason,
    Encrypted,
    Damaged
};
OpenFailure ClassifyOpenFailure(const std::string& toolWords, const std::string& archive);

// The words of a tool's output that say why it failed: 7-Zip's error lines, else the last lines
// the tool wrote (progress left out).
std::string ToolFailureWords(const std::string& output);

// Whether the tool's words say it found no archive of any type in the file ("Cannot open the file
// as archive", where a damaged archive of a known type is "... as [7z] archive").
bool SaysNoArchive(const std::string& toolWords);

// The caption of a file opened as an archive that is none.
inline constexpr const char* kNoArchiveText = "not an archive: 7-Zip cannot open it";

// The sentence that reports a damaged or incomplete archive, the one that reports a damaged
// entry of an archive that opened, and the one that asks for the password of an archive the tool
// says is encrypted.
inline constexpr const char* kDamagedArchiveText =
    "The archive is damaged or incomplete: it cannot be opened, tested or extracted.";
inline constexpr const char* kDamagedEntryText =
    "The archive is damaged or incomplete: the item cannot be extracted whole.";
inline constexpr const char* kEncryptedArchiveText = "The archive is encrypted: enter its password";
// The sentence for a RAR archive where the installed 7-Zip has no RAR decoder: the archive may
// be whole, it is this system that cannot read it.
inline constexpr const char* kRarUnreadableText =
    "RAR archives cannot be read on this system: its 7-Zip has no RAR support";

} // namespace listing
