#pragma once

#include <cstdint>
#include <string>

// The editing actions of the one-line input window: each takes the query text and gives the
// changed text. Paths split at "/" only; "\" and ":" are ordinary name characters here.

// A local date and time, as the clock gives it (month 1 to 12, hour 0 to 23).
struct LocalDateTime {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalDateTime CurrentLocalDateTime();

// Stamp for the timestamp style: 0 ".yyyymmdd.hhnnss", 1 ".yyyymmdd", 2 "yyyymmdd.hhnnss.",
// 3 "yyyymmdd."; any other style gives nothing.
std::string TimestampText(int32_t mode, const LocalDateTime& when);

// The time stamp after the name (styles 0 and 1) or before it (2 and 3), in front of a short
// extension; an existing folder (baseFolder + text) keeps its whole name.
std::string AddTimestamp(const std::string& text, int32_t mode, const std::string& baseFolder,
                         const LocalDateTime& when);

enum class FolderNamePlace {
    Append,
    Prepend
};

// name + " - " + folder (or folder + " - " + name) in front of a short extension, where folder is
// the last component of baseFolder cut to 128 bytes of whole characters. A base of "/" or nothing
// leaves the text as it is; any folder part of the text is dropped.
std::string AddFolderName(const std::string& text, FolderNamePlace place,
                          const std::string& baseFolder);

// Only the ASCII letters change; other characters stay as they are.
std::string LowerCaseAscii(std::string text);
std::string UpperCaseAscii(std::string text);

// text cut to at most maxBytes, never inside a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t maxBytes);
