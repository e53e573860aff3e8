#include "app/settings/BinaryVerification.h"

#include "util/FileDigests.h"
#include "util/FileNameRules.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// Anything but a folder counts as present, links followed: a pipe or a device put in a tool's
// place is reported (with an empty digest), never read.
bool NamesFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

std::vector<std::string> ShippedFilePaths(const std::string& programFolder,
                                          const std::string& binFolder,
                                          const std::string& sevenZipAlias) {
    std::vector<std::string> paths = {programFolder + "kiv", binFolder + "configure-tessaro",
                                      binFolder + "7z/" + sevenZipAlias};
    for (const char* tool :
         {"arc/arc", "brotli/brotli", "unace/unace", "upx/upx", "quad/bcm", "lpaq/lpaq8",
          "paq/paq8o", "zpaq/zpaq", "zstd/zstd", "upx/strip", "quad/balz", "quad/quad",
          "lpaq/lpaq1", "lpaq/lpaq5", "paq/paq8f", "paq/paq8jd", "paq/paq8l"})
        paths.push_back(binFolder + tool);
    return paths;
}

bool CheckBinaryDigest(const std::string& path, const std::vector<std::string>& expected,
                       std::string& report, int32_t& count) {
    if (path.empty()) return true;
    const std::string file = UnquoteText(path);
    if (file.empty() || !NamesFile(file)) return true;
    ++count;
    // A file that cannot be opened or read to its end gives the empty digest, which matches none.
    const std::string digest = HashFileSha256Hex(file);
    if (!digest.empty() && std::find(expected.begin(), expected.end(), digest) != expected.end())
        return true;
    report += path + " SHA256=" + digest + "\r\n\r\n";
    return false;
}

VerificationOutcome VerifyBinaries(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& expected,
                                   const VerificationTexts& texts) {
    VerificationOutcome outcome;
    for (const std::string& path : paths)
        CheckBinaryDigest(path, expected, outcome.report, outcome.count);
    outcome.allMatch = outcome.report.empty();
    outcome.message = std::to_string(outcome.count) + " " + texts.tested + "\r\n\r\n";
    outcome.message +=
        outcome.allMatch ? texts.allMatch : texts.someDiffer + "\r\n\r\n" + outcome.report;
    return outcome;
}
