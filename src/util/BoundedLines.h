#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Reading the user's line-based text files without ever holding a line longer than any path the
// system allows: such a line is skipped to its end and only counted.

// The longest line kept: the longest path the system allows (PATH_MAX).
size_t LongestKeptLine();

struct BoundedTextLines {
    // Every line in file order; a line that was too long keeps its place as an empty line, so
    // that readers that go by position keep every later line where it was.
    std::vector<std::string> lines;
    std::vector<size_t> dropped; // the indexes in lines of the lines that were too long
};

// The lines of a plain file, a byte-order mark skipped. LF and CR LF end a line, and a lone CR
// too when crEndsLine; a last line without an end counts. Lines longer than maxLine bytes (the
// line end not counted) are dropped. Nothing when the file cannot be read.
std::optional<BoundedTextLines> ReadBoundedTextLines(const std::string& path, size_t maxLine,
                                                     bool crEndsLine = false);

// The message for lines left out of a file: "N line(s) longer than M bytes left out of PATH".
std::string LinesLeftOutMessage(const std::string& path, size_t count, size_t maxLine);
