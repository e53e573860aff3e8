/*
 * Writes one comment text into archives by way of a temporary file and the RAR tool, and serves
 * the command-line start that does this without a window. SetCommentFromCommandLine parses the
 * arguments, switches the program to a hidden one-shot state and passes WriteRarComment as a
 * callback to ApplyCommentToArchives. WriteRarComment borrows the backend key and operation word
 * in the shared AppState for its run and puts both back at its end.
 */
#include "app/filetools/CommentCommands.h"

#include "app/filetools/ArchiveChecks.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/start/OneShotRuns.h"
#include "extract/RepairCommands.h"
#include "listing/ArchiveComments.h"
#include "util/UnitComment.h"

#include <QPlainTextEdit>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// The comment file lies in the user's private temporary folder, readable by the user alone.
bool WritePrivateFile(const std::string& path, const std::string& text) {
    ::unlink(path.c_str());
    // O_EXCL makes the open fail if the name was taken again after the unlink, so the text goes
    // only into a file created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // A failed write only ends the loop; the size comparison then turns a partial file into false.
    // An empty text skips the loop and leaves an empty file.
    return ::close(fd) == 0 && done == text.size();
}

} // namespace

int WriteRarComment(TFormKivch& form, const std::string& archive, const std::string& text) {
    AppState& state = form.state;
    const std::string savedBackend = state.BackendKey;
    const std::string savedOperation = state.launcher.OperationWord;
    const std::string commentFile = state.folders.TempFolder + "rarcomment.txt";
    // Stays -1 for a name that is not .RAR, an unwritten comment file or a refused command; the
    // cleanup below runs in these cases too.
    int result = -1;
    if (listing::CommentArchiveExtension(archive) == ".RAR" &&
        WritePrivateFile(commentFile, text)) {
        extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
        in.openArchive = archive;
        extract::ExtractResult out;
        if (extract::BuildRarActionCommand(in, state.RarAvailable,
                                           RarActionOptionsOf(form, commentFile), "c", out) == 0) {
            // The RAR tool runs in its own console, as for a repair.
            state.BackendKey = "UPX";
            state.launcher.OperationWord = "rarcomment";
            result = RunRarAction(form, out);
        }
    }
    ::unlink(commentFile.c_str());
    state.BackendKey = savedBackend;
    state.launcher.OperationWord = savedOperation;
    return result;
}

bool SetCommentFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const listing::CommentSwitchRun run = listing::ParseCommentSwitches(state.arguments);
    if (!run.isCommentSwitch) return false;

    form.setVisible(false);
    state.flags.InteractiveSession = false;
    state.flags.MainWindowActive = false;
    state.flags.SaveStateOnClose = false;
    // With fewer than three arguments there is no arguments[2] to name, so the refusal is worded
    // without an item.
    if (!run.usable) {
        if (state.arguments.size() < 3)
            ReportRefusal(form, "no comment given");
        else
            ReportRefusedItem(form, state.arguments[2], "cannot be read");
        state.exitCode = 2;
        return true;
    }
    if (form.windows.FormComment)
        form.windows.FormComment->MemoComment->setPlainText(QString::fromStdString(run.text));
    // A missing archive is only reported here; it stays in run.archives and still goes on to
    // ApplyCommentToArchives.
    for (const std::string& archive : run.archives)
        if (!std::filesystem::exists(archive)) ReportRefusedItem(form, archive, "no such file");
    listing::CommentWriteFailure failure;
    state.exitCode = listing::ApplyCommentToArchives(
        run, [&](const std::string& archive) { return WriteRarComment(form, archive, run.text); },
        &failure);
    if (state.exitCode != 2) return true;
    if (failure.archive.empty())
        ReportRefusal(form, "comment not written");
    else
        ReportRefusedItem(form, failure.archive, "comment not written: " + failure.reason);
    return true;
}
