#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What every command word of the engine shares: exit codes, the streams it writes to, the stop
// request of SIGINT/SIGTERM, path lists and the folder walk.
namespace kiv {

inline constexpr int kExitOk = 0;
inline constexpr int kExitWarning = 1;
inline constexpr int kExitFatal = 2;
inline constexpr int kExitUsage = 7;
inline constexpr int kExitNoMemory = 8;
inline constexpr int kExitStopped = 255;

// Reports go to out, messages to err.
struct Streams {
    std::ostream& out;
    std::ostream& err;
};

using Args = std::vector<std::string>;

// Makes SIGINT and SIGTERM only set the stop request; the running word notices it between
// blocks, removes what it had half written and ends with kExitStopped.
void InstallStopHandlers();
bool StopRequested();
void RequestStop(); // as the signals do (for tests)
void ClearStopRequest();

// The paths of a path list: each argument, except that "FROMLIST" followed by a file name stands
// for the lines of that file (LF ends a line, a CR before it is dropped, empty lines are skipped).
// False (with a message) when a list file cannot be read or FROMLIST has no file after it.
bool ExpandPathList(const Args& args, size_t first, std::vector<std::string>& paths,
                    std::string& error);

// The path without trailing separators ("/" stays).
std::string TrimSeparators(std::string path);
std::string FolderOf(const std::string& path); // with a trailing separator; "./" for a bare name
std::string NameOf(const std::string& path);

// A name that is free in the folder of path: path itself, else "stem - N.ext" with the lowest N
// from 1 (the extension is what follows the last dot of the name, when there is one).
std::string FreeNumberedName(const std::string& path);

// The regular files at path: path itself, or every regular file below a folder, found by open
// folder handles without following links or entering another mount. Links, pipes and devices
// are skipped (and named in skipped); false when path cannot be read at all.
bool CollectRegularFiles(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>* skipped = nullptr);

// A fresh random text of hex digits from the system's secure generator.
std::string RandomHexName(size_t digits);

// The number text as a size in bytes; false for anything but plain decimal digits.
bool ParseByteCount(const std::string& text, uint64_t& value);

// Lower-case ASCII.
std::string LowerAscii(std::string text);
std::string UpperAscii(std::string text);

} // namespace kiv
