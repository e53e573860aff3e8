#pragma once

#include "util/ShellOperations.h"

#include <QDialog>

class MessageDialogs;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a long copy, move or delete: the item at work, the bytes done and
// Cancel. It is shown by the operation itself once it has run for half a second.
class TFormFileOp : public QDialog {
    Q_OBJECT

public:
    explicit TFormFileOp(QWidget* parent = nullptr);

    void ShowProgress(const ShellProgress& progress);
    bool CancelRequested() const { return cancelRequested_; }
    void Reset();

    QLabel* LabelFileOpName = nullptr;
    QProgressBar* ProgressBarFileOp = nullptr;
    QLabel* LabelFileOpBytes = nullptr;
    QPushButton* ButtonFileOpCancel = nullptr;

public slots:
    void reject() override; // Esc and the close box cancel the operation

private:
    bool cancelRequested_ = false;
};

// Hooks that ask through dialogs, show progress in window and keep the program's windows alive.
// window must outlive the operation.
ShellOperationHooks MakeShellOperationHooks(TFormFileOp& window, MessageDialogs& dialogs,
                                            const std::string& existsText);

// ShellFileOperation with a progress window of its own and the program's message dialog; the
// items it could not handle go to failures when given.
int ShellFileOperationWithWindow(QWidget* parent, MessageDialogs& dialogs,
                                 const std::string& existsText,
                                 const std::vector<std::string>& paths, int high,
                                 const std::string& dest, int op, int kind,
                                 std::vector<FileOperationFailure>* failures = nullptr);
