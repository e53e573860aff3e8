#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TLinkLabel;

// Marks the items that share a property with the current item. The modal result says what to do:
// 1 select by the criterion and mode of the two lists, 8 select all, 7 invert the marks, 9 sort by
// the marks, 2 nothing.
class TFormSelect : public QDialog {
    Q_OBJECT

public:
    explicit TFormSelect(QWidget* parent = nullptr);

    QComboBox* ComboBoxSelect1 = nullptr; // the criterion
    QComboBox* ComboBoxSelect2 = nullptr; // how it combines with the current marks
    TLinkLabel* LabelSelectAll = nullptr;
    TLinkLabel* LabelSelectInvert = nullptr;
    TLinkLabel* LabelSelectSort = nullptr;
    QLabel* LabelSelectSpacer = nullptr;
    QWidget* ButtonPanelSelect = nullptr;
    QPushButton* ButtonPanelSelectOK = nullptr;
    QPushButton* ButtonPanelSelectCancel = nullptr;

public slots:
    void reject() override { done(2); } // Esc and the close box

protected:
    void showEvent(QShowEvent* event) override;
};
