/*
 * Runs a modal comment editor whose text lives in one memo. Loading by link or by drop ends in
 * LoadCommentFile, saving to a file goes through SaveCommentFile, and resetting copies
 * CommentInitialText back into the memo. None of these closes the dialog; only the two buttons,
 * Esc and the close box do, with result 1 for the save button and 2 otherwise. The caller has to
 * fill the memo and CommentInitialText before showing the dialog, since nothing here copies one to
 * the other at that time.
 */
#include "util/UnitComment.h"

#include "platform/FileUrls.h"
#include "util/CommentText.h"
#include "util/FileDialogs.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>

TFormComment::TFormComment(QWidget* parent) : QDialog(parent) {
    setObjectName("FormComment");
    setMinimumSize(600, 400);
    setAcceptDrops(true);

    MemoComment = new QPlainTextEdit(this);
    MemoComment->setObjectName("MemoComment");
    MemoComment->setFrameShape(QFrame::NoFrame);
    MemoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Dropped files load as a comment file instead of being pasted as text.
    MemoComment->setAcceptDrops(false);
    ButtonSaveComment = new QPushButton(this);
    ButtonSaveComment->setObjectName("ButtonSaveComment");
    ButtonSaveComment->setMinimumWidth(110);
    ButtonCancelComment = new QPushButton(this);
    ButtonCancelComment->setObjectName("ButtonCancelComment");
    ButtonCancelComment->setMinimumWidth(110);
    LabelResetComment = new TLinkLabel("LabelResetComment", this);
    LabelLoadfromfile = new TLinkLabel("LabelLoadfromfile", this);
    LabelSavetofile = new TLinkLabel("LabelSavetofile", this);
    LabelSavetofile->setText("Save as");
    LabelCommentSpacer1 = new QLabel("|", this);
    LabelCommentSpacer1->setObjectName("LabelCommentSpacer1");
    LabelCommentSpacer2 = new QLabel("|", this);
    LabelCommentSpacer2->setObjectName("LabelCommentSpacer2");
    // These two hold the settings for the file dialogs; the title is read at each click, so it may
    // be replaced after construction.
    OpenDialogFC = new TFileDialogSpec("OpenDialogFC", this);
    SaveDialogFC = new TFileDialogSpec("SaveDialogFC", this);
    // Stored without the dot, which LabelSavetofileClick puts in front.
    SaveDialogFC->defaultSuffix = "txt";

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelResetComment);
    bottom->addWidget(LabelCommentSpacer1);
    bottom->addWidget(LabelLoadfromfile);
    bottom->addWidget(LabelCommentSpacer2);
    bottom->addWidget(LabelSavetofile);
    bottom->addStretch(1);
    bottom->addWidget(ButtonSaveComment);
    bottom->addWidget(ButtonCancelComment);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(MemoComment, 1);
    outer->addLayout(bottom);

    // Closing does not touch the memo: after result 2 it still holds the abandoned edits, so the
    // caller must look at the result before reading it.
    connect(ButtonSaveComment, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonCancelComment, &QPushButton::clicked, this, [this] { done(2); });
    connect(LabelResetComment, &TLinkLabel::clicked, this, &TFormComment::LabelResetCommentClick);
    connect(LabelLoadfromfile, &TLinkLabel::clicked, this, &TFormComment::LabelLoadfromfileClick);
    connect(LabelSavetofile, &TLinkLabel::clicked, this, &TFormComment::LabelSavetofileClick);
}

void TFormComment::LoadCommentFile(const std::string& path) {
    std::string chosen = path;
    if (chosen.empty())
        chosen = AskFileToOpen(this, {OpenDialogFC->title.toStdString(), CommentFolder, {}, {}});
    // Still empty after the question means no file was picked, and the memo stays as it is.
    if (chosen.empty()) return;
    std::string text;
    // The text goes to a local string first, so a failed load returns before the memo changes.
    if (LoadCommentText(chosen, text) != CommentLoad::Loaded) return;
    MemoComment->setPlainText(QString::fromStdString(text));
}

bool TFormComment::SaveCommentFile(const std::string& path) {
    if (SaveCommentText(path, MemoComment->toPlainText().toStdString())) return true;
    // errno is copied at once, because building the message below may call library functions that
    // overwrite it.
    const int reason = errno;
    if (messageDialogs)
        messageDialogs->ShowErrorMessage(SaveFailedText + "\n" + PathAndReason(path, reason));
    return false;
}

void TFormComment::LabelResetCommentClick() {
    // setPlainText also clears the undo history, so the edits dropped here cannot be brought back
    // with undo.
    MemoComment->setPlainText(QString::fromStdString(CommentInitialText));
}

void TFormComment::LabelLoadfromfileClick() {
    LoadCommentFile({});
}

void TFormComment::LabelSavetofileClick() {
    std::string path = AskFileToSave(
        this, {SaveDialogFC->title.toStdString(), CommentFolder, {}, "Text files (*.txt)"});
    if (path.empty()) return;
    // The dialog's default extension: a name without one gets ".txt".
    const size_t name = path.rfind('/') + 1;
    // The search starts after the last slash, so a dot in a folder name does not count:
    // "/a.b/notes" is searched from position 5 and becomes "/a.b/notes.txt", while "/a.b/notes.md"
    // stays. Without a slash, rfind gives npos, and adding 1 wraps to 0, the start of the name.
    if (path.find('.', name) == std::string::npos)
        path += "." + SaveDialogFC->defaultSuffix.toStdString();
    SaveCommentFile(path);
}

void TFormComment::FormDropFiles(const std::vector<std::string>& fileNames) {
    // Only the first dropped item counts; a folder there changes nothing.
    if (!fileNames.empty()) LoadCommentFile(fileNames.front());
}

// QDialog's own reject would end with 0; this way Esc gives the same 2 as the cancel button.
void TFormComment::reject() {
    ActionCommentExitExecute();
}

void TFormComment::ActionCommentExitExecute() {
    done(2);
}

void TFormComment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}

void TFormComment::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the drag was accepted on entry, so plain text dragged in never
    // reaches dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormComment::dropEvent(QDropEvent* event) {
    // The path's bytes, as the URL carries them.
    FormDropFiles(platform::LocalPathsOfUrls(event->mimeData()->urls()));
    event->acceptProposedAction();
}
