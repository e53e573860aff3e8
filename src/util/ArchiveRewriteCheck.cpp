#include "util/ArchiveRewriteCheck.h"

#include "platform/LockFiles.h"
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
    return dialogs.AskWarningYesNo(
               "No record of this run can be written (" + problem +
               "): if the program is stopped while it rewrites " + writer.Archive() +
               ", a later start cannot put right what it leaves. Rewrite the archive anyway?") ==
           mrYes;
}
