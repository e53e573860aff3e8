/*
 * Finds out why an archive would not open by running 7z's list command and reading its words. The
 * output is cut down to its error and warning lines. Classifying is a separate step on such words:
 * it takes the archive's own name out and judges what remains.
 */
#include "listing/OpenErrors.h"

#include "platform/ChildProcess.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ToolErrorLines.h"

#include <sstream>
#include <vector>

namespace listing {

std::string SevenZipErrorLines(const std::string& output) {
    std::vector<std::string> kept;
    std::istringstream lines(output);
    bool underHeading = false;
    for (std::string line; std::getline(lines, line);) {
        // The CR of a CRLF ending goes first: the search below would find it at the end and erase
        // the whole line.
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
        // The heading itself is kept. A blank line ends its block, and outside a block only lines
        // with an upper-case "ERROR" stay.
        if (line == "ERRORS:" || line == "WARNINGS:") {
            underHeading = true;
        } else if (line.rfind("Errors: ", 0) == 0 || line.rfind("Warnings: ", 0) == 0) {
            continue; // the closing count
        } else if (!underHeading && line.find("ERROR") == std::string::npos) {
            continue;
        }
        // Repeats are dropped, headings included; the first one keeps its place.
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
    // Ends the switches, so an archive name starting with "-" is read as a name.
    command.push_back("--");
    command.push_back(archive);
    // An empty password still sends a line end, which answers a prompt.
    const platform::ProcessOutcome outcome = platform::RunAndCapture(command, password + "\n");
    return SevenZipErrorLines(outcome.output);
}

bool SaysNoArchive(const std::string& toolWords) {
    return AsciiLowerCase(toolWords).find("cannot open the file as archive") != std::string::npos;
}

OpenFailure ClassifyOpenFailure(const std::string& toolWords, const std::string& archive) {
    std::string words = AsciiLowerCase(toolWords);
    // Names go first: an archive called "wrong password.7z" would otherwise pass as encrypted
    // whatever the tool said.
    for (std::string name : {archive, std::string(NameAfterDelimiter(archive))}) {
        name = AsciiLowerCase(name);
        // An empty name is found at every search, so the loop below would never end.
        if (name.empty()) continue;
        for (size_t at; (at = words.find(name)) != std::string::npos;)
            words.erase(at, name.size());
    }
    if (words.find_first_not_of(" \t\r\n:") == std::string::npos) return OpenFailure::NoReason;
    for (const char* sign : {"wrong password", "encrypted archive", "encrypted file"})
        if (words.find(sign) != std::string::npos) return OpenFailure::Encrypted;
    // "ERROR:" alone, with the name taken out, is no reason either.
    std::string rest = words;
    // "errors" comes before "error", or its "s" would be left over and count as a reason. "ERROR:
    // a.7z" shrinks to "error: " and then to a blank: no reason.
    for (const char* noise : {"errors", "error", ":"})
        for (size_t at; (at = rest.find(noise)) != std::string::npos;)
            rest.erase(at, std::string(noise).size());
    if (rest.find_first_not_of(" \t\r\n") == std::string::npos) return OpenFailure::NoReason;
    return OpenFailure::Damaged;
}

std::string ToolFailureWords(const std::string& output) {
    std::string words = SevenZipErrorLines(output);
    if (words.empty()) words = ToolReportTail(output, 4);
    return words;
}

} // namespace listing
