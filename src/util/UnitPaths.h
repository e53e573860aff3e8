#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// A read-only page of lines: the paths of the marked items, or the log of executed commands.
// The caller fills the memo and shows the window; OK, Esc and the close box just close it.
class TFormPaths : public QDialog {
    Q_OBJECT

public:
    explicit TFormPaths(QWidget* parent = nullptr);

    QPlainTextEdit* MemoPaths = nullptr;
    QWidget* ButtonPanelPaths = nullptr;
    QPushButton* ButtonPanelPathsOK = nullptr;

public slots:
    void reject() override; // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ActionathsExitExecute();
};
