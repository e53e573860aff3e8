#pragma once

// The entry paths a 7-Zip technical listing names: what a test compares an archive's contents
// with after the program changed it.

#include "platform/ChildProcess.h"

#include <set>
#include <sstream>
#include <string>

namespace testing_support {

// The paths `SEVENZIP l -slt -pPASSWORD -- ARCHIVE` lists after its archive block; an empty
// password keeps 7-Zip from asking for one.
inline std::set<std::string> SevenZipEntries(const std::string& sevenZip,
                                             const std::string& archive,
                                             const std::string& password = "") {
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({sevenZip, "l", "-slt", "-p" + password, "--", archive}, {}, "");
    std::set<std::string> entries;
    std::istringstream lines(listed.output);
    bool past = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "----------") past = true;
        if (past && line.rfind("Path = ", 0) == 0) entries.insert(line.substr(7));
    }
    return entries;
}

} // namespace testing_support
