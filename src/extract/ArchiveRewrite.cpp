/*
 * Runs 7-Zip as a child process to judge whether an archive file is whole, and words what the user
 * reads when a rewrite was cut short or cannot start. The verdict comes from the exit code first
 * and from the printed text second. SevenZipWholeCheck packs that test with its tool path and
 * password into a callback for the platform code.
 */
#include "extract/ArchiveRewrite.h"

#include "platform/ChildProcess.h"
#include "platform/TemporaryBeside.h"
#include "util/PathTextHelpers.h"

namespace extract {

namespace {

bool Holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

bool SevenZipFindsWhole(const std::string& sevenZip, const std::string& path,
                        const std::string& password) {
    if (sevenZip.empty()) return false;
    // The password line, or an empty one where there is none: never a wait at a prompt.
    const platform::ProcessOutcome test =
        platform::RunAndCapture({sevenZip, "t", "-bd", "--", path}, password + "\n");
    if (test.exitCode == 0) return true;
    // A failed test is looked at further only when no password was given and the output blames the
    // password. "Cannot open encrypted archive" means the headers could not be read either, so
    // nothing shows that the file is complete.
    if (!password.empty() || !Holds(test.output, "Wrong password") ||
        Holds(test.output, "Cannot open encrypted archive"))
        return false;
    // Encrypted data: the archive opens when its headers are read to its end.
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({sevenZip, "l", "-bd", "--", path}, "\n");
    // Exit code 0 is not enough here: a listing that prints "ERRORS:" is refused too.
    return listed.exitCode == 0 && !Holds(listed.output, "ERRORS:");
}

platform::ArchiveWholeCheck SevenZipWholeCheck(const std::string& sevenZip,
                                               const std::string& password) {
    // Both strings are captured by value, so the callback may outlive the caller's arguments.
    return [sevenZip, password](const std::string& path) {
        return SevenZipFindsWhole(sevenZip, path, password);
    };
}

std::string ReplacedArchiveText(const platform::TemporaryEnd& end) {
    switch (end.outcome) {
    case platform::TemporaryOutcome::NamedBack:
        return "7-Zip was stopped while it put the new " + end.archive +
               " in place of the old one; the new one is whole and was given the archive's name.";
    case platform::TemporaryOutcome::KeptOnlyCopy:
        return "7-Zip was stopped while it put the new " + end.archive +
               " in place of the old one, which is gone; what it wrote was kept, since it may be "
               "the archive's only copy: " +
               end.temporary;
    default:
        return "";
    }
}

std::string SevenZipRewriteRefusal(const std::string& archive) {
    // The 4 is the length of ".tmp", which 7-Zip adds to the archive's name.
    const std::string why = platform::WhyNoRoomFor(archive, 4);
    if (why.empty()) return {};
    return archive + " cannot be updated: 7-Zip writes the new archive as " +
           NameAfterDelimiter(archive) + ".tmp beside it first, and that name is too long (" + why +
           ")";
}

} // namespace extract
