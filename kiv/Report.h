#pragma once

#include "KivCommon.h"

#include <string>

// A report of the engine: printed to standard output, and, when an opener program is at hand,
// also written to a private file that is handed to it (the engine's own window on this system).
namespace kiv {

// The opener: $TESSARO_OPENER when set, else xdg-open from PATH; empty when there is none.
std::string ReportOpener();

// The private folder of report files (created 0700); empty when it cannot be made.
std::string ReportFolder();

// Prints text to out, writes it (mode 0600) to a new file in ReportFolder() named after word and
// hands that file to the opener, watching it a moment. kExitOk when the opener took it; else
// kExitWarning, with a line on err saying that no application opens the report and where it is.
int ShowReport(const std::string& word, const std::string& text, Streams& streams);

// Hands a web address to the opener without waiting; false when there is no opener.
bool OpenAddress(const std::string& address, Streams& streams);

} // namespace kiv
