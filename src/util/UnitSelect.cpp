/*
 * Lays out two lists, three link labels and a button panel, and turns each way of leaving the
 * window into a number of its own. The window changes no marks itself: a link closes it at once,
 * and the caller acts on the modal result and on what the two lists show.
 */
#include "util/UnitSelect.h"

#include "util/SmallWindowParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelect::TFormSelect(QWidget* parent) : QDialog(parent) {
    setObjectName("FormSelect");
    setMinimumSize(600, 275);

    ComboBoxSelect1 = new QComboBox(this);
    ComboBoxSelect1->setObjectName("ComboBoxSelect1");
    ComboBoxSelect1->setMaxVisibleItems(24);
    ComboBoxSelect2 = new QComboBox(this);
    ComboBoxSelect2->setObjectName("ComboBoxSelect2");
    LabelSelectAll = new TLinkLabel("LabelSelectAll", this);
    LabelSelectInvert = new TLinkLabel("LabelSelectInvert", this);
    LabelSelectSort = new TLinkLabel("LabelSelectSort", this);
    LabelSelectSpacer = new QLabel("/", this);
    LabelSelectSpacer->setObjectName("LabelSelectSpacer");
    ButtonPanelSelect =
        MakeButtonPanel(this, "ButtonPanelSelect", &ButtonPanelSelectOK, &ButtonPanelSelectCancel);

    auto* links = new QHBoxLayout;
    links->addWidget(LabelSelectAll);
    links->addWidget(LabelSelectSpacer);
    links->addWidget(LabelSelectInvert);
    // The stretch pushes the sort link to the far end, apart from the two links that change marks.
    links->addStretch(1);
    links->addWidget(LabelSelectSort);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ComboBoxSelect1);
    outer->addWidget(ComboBoxSelect2);
    outer->addLayout(links);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelSelect);

    // These links end the window without OK, so the choices in the lists play no part in 8, 7 and
    // 9.
    connect(LabelSelectAll, &TLinkLabel::clicked, this, [this] { done(8); });
    connect(LabelSelectInvert, &TLinkLabel::clicked, this, [this] { done(7); });
    connect(LabelSelectSort, &TLinkLabel::clicked, this, [this] { done(9); });
}

void TFormSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}
