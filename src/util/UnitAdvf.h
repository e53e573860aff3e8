#pragma once

#include <QDialog>
#include <QStringList>

class MessageDialogs;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLinkLabel;

// The advanced include and exclude filters of the archive and extract pages: three memos of
// masks, one per line, each with its recursion box. The task options fill and read it; the hidden
// on/off box enables the filter controls.
class TFormAdvf : public QDialog {
    Q_OBJECT

public:
    explicit TFormAdvf(QWidget* parent = nullptr);

    // The message dialog of the program, for the information picture.
    MessageDialogs* messageDialogs = nullptr;

    QCheckBox* CheckBoxAdvFilters = nullptr;
    QLabel* LabelAdvInclude = nullptr;
    QPlainTextEdit* MemoAdvInclude = nullptr;
    QCheckBox* CheckBoxAdvRecurse = nullptr;
    QLabel* LabelAdvIncludeAlso = nullptr;
    QPlainTextEdit* MemoAdvIncludeAlso = nullptr;
    QCheckBox* CheckBoxAdvRecurseAlso = nullptr;
    QLabel* LabelAdvExclude = nullptr;
    QPlainTextEdit* MemoAdvExclude = nullptr;
    QCheckBox* CheckBoxAdvRecurse1 = nullptr;
    QPushButton* ButtonClearFilters = nullptr;
    TLinkLabel* ImageInfoAdvf = nullptr;
    QWidget* ButtonPanelAdvf = nullptr;
    QPushButton* ButtonPanelAdvfOK = nullptr;
    QPushButton* ButtonPanelAdvfCancel = nullptr;

    void EnableAdvancedFilters(bool enabled);
    void CheckBoxAdvFiltersClick();
    // Each path becomes a line of the memo that has the keyboard focus; none focused: ignored.
    void FormDropFiles(const QStringList& fileNames);
    void ImageInfoAdvfClick();
    void ButtonClearFiltersClick();

public slots:
    void reject() override { done(2); } // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
