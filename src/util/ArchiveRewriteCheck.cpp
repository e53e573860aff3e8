/*
 * Settles with the user what a run that rewrites an archive must know before its first write, and
 * words the reason when such a change fails afterwards. The checks go from a flat refusal over
 * notices to a single question, and everything said goes through the caller's dialogs.
 */
#include "util/ArchiveRewriteCheck.h"

#include "platform/FileSystem.h"
#include "platform/LockFiles.h"
#include "platform/NoRoomWatch.h"
#include "platform/RunJournal.h"

std::string LockProblemsText() {
    std::string text;
    for (const std::string& words : platform::TakeLockProblems())
        text += (text.empty() ? "" : "\r\n\r\n") + words;
    return text;
}

void SayLockProblems(MessageDialogs& dialogs) {
    if (const std::string text = LockProblemsText(); !text.empty())
        dialogs.ShowWarningMessage(text);
}

bool MayRewriteArchive(const platform::ArchiveWriter& writer, MessageDialogs& dialogs,
                       bool refusalIsError) {
    // A busy writer ends the check before records or lock problems are looked at; refusalIsError
    // picks only the kind of dialog, and the answer is false either way.
    if (writer.Busy()) {
        if (refusalIsError)
            dialogs.ShowErrorMessage(writer.BusyText());
        else
            dialogs.ShowWarningMessage(writer.BusyText());
        return false;
    }
    // Looked at first: a journal folder passed over is among what is said.
    const std::string problem = writer.Outermost() ? platform::RecordProblem() : std::string();
    SayLockProblems(dialogs);
    // A step inside a run that was asked about already asks nothing.
    if (problem.empty()) return true;
    // Only mrYes lets the run go on; any other result of the dialog leaves the archive alone.
    return dialogs.AskWarningYesNo(
               "No record of this run can be written (" + problem +
               "): if the program is stopped while it rewrites " + writer.Archive() +
               ", a later start cannot put right what it leaves. Rewrite the archive anyway?") ==
           mrYes;
}

bool ArchiveStillThere(const std::string& archive, MessageDialogs& dialogs) {
    if (platform::IsRegularFile(archive)) return true;
    dialogs.ShowErrorMessage(archive +
                             "\r\n\r\nThis archive is not there any more, so nothing was changed.");
    return false;
}

std::string WhyArchiveChangeFailed(const std::string& shown, const std::string& archive,
                                   const std::string& stalled) {
    // A stall already known wins, so the archive's surroundings are examined only when stalled is
    // empty.
    const std::string why = stalled.empty() ? platform::WhyNoRewriteBeside(archive) : stalled;
    if (why.empty()) return {};
    return shown + "\r\n\r\nThe archive was not changed: " + why + ".";
}
