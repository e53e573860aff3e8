#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small helpers shared by several windows and command builders.

inline constexpr int32_t kLinesRead = 0;
inline constexpr int32_t kNoLines = 13;
inline constexpr int32_t kLinesUnreadable = 14;

// The non-empty lines of a text file (a leading byte-order mark skipped, LF or CR LF line ends).
// kLinesRead and the lines in lines; kNoLines or kLinesUnreadable leave lines as they were.
int32_t ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

// s becomes prefix + s in command-line quotes (0), unless that text holds the quote character,
// which would split the argument (-1, s unchanged).
int32_t QuoteOrFail(const std::string& prefix, std::string& s);

// The program's home page (secure, ending with "/"; callers append page names); extra is empty.
void GetProjectWebAddress(std::string& address, std::string& extra);

// Height of the system task bar in pixels. The desktop's panels keep windows clear of themselves
// through the work area on Linux, so there is none to avoid: 0.
int32_t GetTaskbarHeight();

// Every "|" becomes "/".
void PipesToSlashes(std::string& s);
