#pragma once

#include <QDialog>
#include <string>
#include <vector>

class MessageDialogs;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFileDialogSpec;
class TLinkLabel;

// Edits the comment text of an archive: load it from a text file (chosen or dropped), save it to
// one, or go back to the text it was opened with. The caller sets the memo and CommentInitialText,
// shows it modally and reads the memo after result 1.
class TFormComment : public QDialog {
    Q_OBJECT

public:
    explicit TFormComment(QWidget* parent = nullptr);

    // The message dialog of the program, for failed saves.
    MessageDialogs* messageDialogs = nullptr;
    // Reported when a save fails; the language texts replace it.
    std::string SaveFailedText = "Cannot save file";

    std::string CommentInitialText; // set by the caller before each show
    std::string CommentFolder;      // where both file dialogs start

    QPlainTextEdit* MemoComment = nullptr;
    QPushButton* ButtonSaveComment = nullptr;
    QPushButton* ButtonCancelComment = nullptr;
    TLinkLabel* LabelResetComment = nullptr;
    TLinkLabel* LabelLoadfromfile = nullptr;
    TLinkLabel* LabelSavetofile = nullptr;
    QLabel* LabelCommentSpacer1 = nullptr;
    QLabel* LabelCommentSpacer2 = nullptr;
    TFileDialogSpec* OpenDialogFC = nullptr;
    TFileDialogSpec* SaveDialogFC = nullptr;

    // Loads a text file into the memo; an empty path asks for one first. Anything but a plain
    // readable file leaves the memo as it is.
    void LoadCommentFile(const std::string& path);
    // Writes the memo to path; a failure is reported and leaves any old file whole.
    bool SaveCommentFile(const std::string& path);

    void LabelResetCommentClick();
    void LabelLoadfromfileClick();
    void LabelSavetofileClick();
    void FormDropFiles(const std::vector<std::string>& fileNames);

public slots:
    void reject() override; // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ActionCommentExitExecute();
};
