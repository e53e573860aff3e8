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

} // namespace listing
