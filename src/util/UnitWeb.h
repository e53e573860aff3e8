#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TCheckGroup;

// Web search: a text and the sites to search it on, one at a time unless multiple selection is
// ticked. The caller fills the text, shows the window modally and reads the ticked sites on OK.
class TFormWeb : public QDialog {
    Q_OBJECT

public:
    explicit TFormWeb(QWidget* parent = nullptr);

    QLineEdit* EditInputQueryWeb = nullptr;
    TCheckGroup* CheckGroupWeb = nullptr;
    QWidget* ButtonPanelWeb = nullptr;
    QPushButton* ButtonPanelWebOK = nullptr;
    QPushButton* ButtonPanelWebCancel = nullptr;
    QCheckBox* CheckBoxMultiWeb = nullptr;

    void CheckBoxMultiWebClick();
    void CheckGroupWebItemClick(int index);

public slots:
    void reject() override { done(2); } // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;
};
