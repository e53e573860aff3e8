/*
 * Reads, shows, edits and writes the comment stored in an archive, either for the archive open in
 * the browser or for the selected rows of the file browser. An edit goes through ReadComment,
 * AskComment and WriteComment, with one StoredComment record handed from the read to the write.
 * Where the comment needs an outside tool, callbacks lead back into the task runner.
 * ReadCommentWithListing borrows the shared launcher state for such a run, so the values it saves
 * must be put back before it returns. The marker label is refreshed from the record once a single
 * archive's edit is over.
 */
#include "app/filetools/ArchiveCommentWindow.h"

#include "app/filetools/CommentCommands.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskLaunch.h"
#include "extract/RepairCommands.h"
#include "listing/ArchiveComments.h"
#include "platform/ArchiveWriterLock.h"
#include "tasks/UnitGwrap.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/PathTextHelpers.h"
#include "util/SmallWindowParts.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>

namespace {

// Numbers of interface texts, looked up through Text().
constexpr int kTextComment = 266;
constexpr int kTextComputerRoot = 1060;
constexpr int kTextSelected = 1182;

// isHidden() tells whether the panel itself was hidden, so a panel inside a minimised window still
// counts as shown.
bool BrowserPageShown(TFormKivch& form) {
    return form.browser && form.browser->PanelOpen && !form.browser->PanelOpen->isHidden();
}

// An empty comment gives an empty caption and tooltip, which clears what an earlier archive left
// on the label.
void ShowCommentMarker(TFormKivch& form, const std::string& comment) {
    TLinkLabel* label = form.browser->LabelComment;
    if (label == nullptr) return;
    std::string caption = comment.empty() ? std::string() : Text(form, kTextComment);
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // of non-ASCII text can be.
    std::transform(caption.begin(), caption.end(), caption.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    label->setText(QString::fromStdString(caption));
    label->setToolTip(QString::fromStdString(comment));
}

listing::StoredComment ReadComment(TFormKivch& form, const std::string& archive) {
    return listing::ReadStoredComment(
        archive, [&form](const std::string& path) { return ReadCommentWithListing(form, path); });
}

// The memo shows line ends as LF; a comment written with CR LF keeps them.
std::string CommentFromMemo(const std::string& memo, const std::string& original) {
    // A single CR LF in the stored comment is enough to have every line end written as CR LF;
    // without one the memo's text is returned as it is.
    if (original.find("\r\n") == std::string::npos) return memo;
    std::string text;
    text.reserve(memo.size() + memo.size() / 16);
    for (char c : memo) {
        // "a\nb" becomes "a\r\nb".
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

// Shows the comment window on the stored text; true with the edited text on "Save comment".
bool AskComment(TFormKivch& form, const std::string& caption, const std::string& stored,
                std::string& edited) {
    TFormComment& window = *form.windows.FormComment;
    window.setWindowTitle(QString::fromStdString(caption));
    window.CommentInitialText = stored;
    window.MemoComment->setPlainText(QString::fromStdString(stored));
    // What the memo made of the stored bytes: unchanged means the bytes stay as they are, even
    // when they were no valid UTF-8 or used other line ends.
    const std::string shown = window.MemoComment->toPlainText().toStdString();
    // On any other result edited is left untouched, so callers must stop on false.
    if (window.exec() != 1) return false;
    const std::string memo = window.MemoComment->toPlainText().toStdString();
    edited = memo == shown ? stored : CommentFromMemo(memo, stored);
    return true;
}

// Returns 1 when the rewrite is not allowed, otherwise the code of WriteStoredComment, where a
// negative value is a failure. The writer object lives until the function returns, so it spans the
// check and the write.
int WriteComment(TFormKivch& form, const std::string& archive, listing::StoredComment& stored,
                 const std::string& text) {
    // The comment is written into the archive: one writer at a time.
    const platform::ArchiveWriter writer(archive);
    if (!MayRewriteArchive(writer, *form.windows.FormDlg, true)) return 1;
    // Cleared so that the failure text below cannot pick up an errno left by an earlier call.
    errno = 0;
    const int code =
        listing::WriteStoredComment(archive, stored, text, [&](const std::string& path) {
            return WriteRarComment(form, path, text);
        });
    // A RAR's tool reports in its own task window.
    if (code < 0 && stored.kind != ".RAR") {
        // The reason is built before the message window opens, since later calls may change errno.
        const std::string reason = listing::StoredCommentFailureText(stored, code, errno);
        form.windows.FormDlg->ShowErrorMessage(archive + "\n" + reason);
    }
    return code;
}

} // namespace

// Runs a listing task in the background and takes the comment from the task result. An empty
// string can mean no comment, no command built or a failed run; callers cannot tell these apart.
std::string ReadCommentWithListing(TFormKivch& form, const std::string& archive) {
    AppState& state = form.state;
    extract::ExtractResult out;
    if (extract::BuildCommentListingCommand(ExtractInputsFromForm(form, archive), archive, out) !=
        0)
        return {};
    LauncherState& launcher = state.launcher;
    const std::string savedBackend = state.BackendKey;
    const std::string savedOperation = launcher.OperationWord;
    const bool savedDetailed = launcher.DetailedListing;
    const uint8_t savedTyping = state.settings.ConsolePassword;
    TFormGwrap& task = *form.windows.FormGwrap;

    state.BackendKey = "UN7Z";
    launcher.OperationWord = out.OperationWord;
    launcher.DetailedListing = false; // the quiet listing, read by the task window's last step
    launcher.ArchiverStdinText = out.ArchiverStdinText;
    launcher.StdinOnce = false;
    launcher.ForceConsole = false;
    launcher.RunInBackground = true;
    state.settings.ConsolePassword = 0;
    task.CommentQuery = true;
    // Cleared first, or a run that finds no comment would return the one from an earlier query.
    state.tasks.result.CommentResult.clear();
    const int code = RunTask(form, out.Cmd, out.JobId, "");

    task.CommentQuery = false;
    launcher.RunInBackground = false;
    state.settings.ConsolePassword = savedTyping;
    launcher.DetailedListing = savedDetailed;
    launcher.OperationWord = savedOperation;
    state.BackendKey = savedBackend;
    // The exit code is looked at only after the state is restored, so a failed run also leaves the
    // saved settings as they were.
    if (code != 0) return {};
    // The listing's property block joins a comment's lines with CR.
    std::string comment = state.tasks.result.CommentResult;
    std::replace(comment.begin(), comment.end(), '\r', '\n');
    return comment;
}

// The comment starts empty and the marker is set in either case, so opening an archive that cannot
// carry a comment blanks the label.
void LoadArchiveComment(TFormKivch& form) {
    if (!BrowserPageShown(form)) return;
    std::string comment;
    const std::string location = form.browserView->Location();
    if (form.state.BackendKey == "UN7Z" && !listing::CommentArchiveExtension(location).empty())
        comment = ReadComment(form, location).text;
    ShowCommentMarker(form, comment);
}

void EditArchiveComment(TFormKivch& form) {
    if (!BrowserPageShown(form)) return;
    if (InFileBrowser(form)) {
        CommentSelectedArchives(form);
        return;
    }
    const std::string archive = form.browserView->Location();
    if (form.state.BackendKey != "UN7Z" || listing::CommentArchiveExtension(archive).empty())
        return;
    listing::StoredComment stored = ReadComment(form, archive);
    std::string text;
    const std::string caption = Text(form, kTextComment) + " | " + NameAfterDelimiter(archive);
    if (!AskComment(form, caption, stored.text, text)) return;
    // Saving without a change still writes; only leaving the window another way skips this step.
    WriteComment(form, archive, stored, text);
    // The marker shows what the archive holds now: a failed write leaves the old comment.
    ShowCommentMarker(form, stored.text);
}

// Asks once and writes the same text to each selected archive whose extension can carry a comment.
// Row 0 is never taken as an entry, so the grid needs at least two rows.
void CommentSelectedArchives(TFormKivch& form) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    if (grid.RowCount() < 2 || ListingCurrentRow(form) == 0 || grid.Cell(1, 1).empty()) return;
    int count = 0;
    std::string names;
    GetSelectionSummary(form, count, names);
    if (count < 1 || form.browserView->Location() == Text(form, kTextComputerRoot) ||
        !form.isVisible())
        return;

    std::vector<std::string> archives;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, 16) == "1" &&
            !listing::CommentArchiveExtension(grid.Cell(row, 12)).empty())
            archives.push_back(grid.Cell(row, 12));
    if (archives.empty()) return;

    // The first archive's comment is shown; the text chosen goes to every other one unasked.
    listing::StoredComment first = ReadComment(form, archives.front());
    std::string text;
    // The count covers the whole selection, not only the archives kept above: with five files
    // selected and three of them fit for a comment, the caption says 5 and three are written.
    const std::string caption = Text(form, kTextComment) + " | " + std::to_string(count) + " " +
                                Text(form, kTextSelected) + " | " +
                                NameAfterDelimiter(archives.front());
    if (!AskComment(form, caption, first.text, text)) return;
    WriteComment(form, archives.front(), first, text);
    // Starts at 1 because the front archive is already written. A failure is reported by
    // WriteComment and does not stop the loop.
    for (size_t n = 1; n < archives.size(); ++n) {
        // No listing callback is given, so ReadCommentWithListing is not run for these; their old
        // text is not shown anyway.
        listing::StoredComment stored = listing::ReadStoredComment(archives[n], nullptr);
        WriteComment(form, archives[n], stored, text);
    }
}

// The label may be absent, the actions are connected regardless. The lambdas hold form by
// reference; as context object of the label's connection, form also ends it when destroyed.
void ConnectArchiveComments(TFormKivch& form) {
    if (TLinkLabel* label = form.browser->LabelComment)
        QObject::connect(label, &TLinkLabel::clicked, &form, [&form] { EditArchiveComment(form); });
    for (const char* name : {"po_commentzip", "pmmorecommentzip", "pmscomment"})
        OnAction(form, name, [&form] { EditArchiveComment(form); });
}
