#include "listing/OpenErrors.h"

#include "platform/ChildProcess.h"
#include "util/FileNameRules.h"

#include <sstream>
#include <vector>

namespace listing {

std::string SevenZipErrorLines(const std::string& output) {
    std::vector<std::string> kept;
    std::istringstream lines(output);
    bool underHeading = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Progress erased with backspaces or CR leaves only the last text.
        const size_t erased = line.find_last_of("\r\b");
        if (erased != std::string::npos) line.erase(0, erased + 1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            underHeading = false;
            continue;
        }
        line.erase(0, first);
        if (line == "ERRORS:" || line == "WARNINGS:") {
            underHeading = true;
        } else if (line.rfind("Errors: ", 0) == 0 || line.rfind("Warnings: ", 0) == 0) {
            continue; // the closing count
        } else if (!underHeading && line.find("ERROR") == std::string::npos) {
            continue;
        }
        bool seen = false;
        for (const std::string& earlier : kept)
            seen = seen || earlier == line;
        if (!seen) kept.push_back(line);
    }
    std::string words;
    for (const std::string& line : kept)
        words += (words.empty() ? "" : "\r\n") + line;
    return words;
}

std::string SevenZipOpenErrors(const ToolLocations& tools, const std::string& archive,
                               const std::string& password) {
    const ResolvedTool sevenZip = ResolveSevenZip(tools);
    // "*" and "?" in the archive's name are the name's own characters.
    std::vector<std::string> command = {sevenZip.path, "l", "-bso0", "-bsp0", "-bse1"};
    if (HoldsWildcard(archive)) command.push_back("-spd");
    command.push_back("--");
    command.push_back(archive);
    const platform::ProcessOutcome outcome = platform::RunAndCapture(command, password + "\n");
    return SevenZipErrorLines(outcome.output);
}

} // namespace listing
