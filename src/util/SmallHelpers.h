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

// A rectangle of the screen in pixels.
struct ScreenArea {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// Height of the desktop's panel at the bottom of the screen: the strip of the screen below its
// work area (the available geometry the panels leave to windows); 0 when there is none.
int32_t GetTaskbarHeight(const ScreenArea& screen, const ScreenArea& workArea);

// Every "|" becomes "/".
void PipesToSlashes(std::string& s);
