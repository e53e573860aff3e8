/*
 * Shows a query line and a tick list of web sites, and keeps a single site ticked while the
 * multiple box is off. The list is filled from WebSearchSites, and both click handlers replace all
 * the ticks with a set worked out by the helpers there.
 */
#include "util/UnitWeb.h"

#include "util/ItemGroups.h"
#include "util/SmallWindowParts.h"
#include "util/WebSearchSites.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormWeb::TFormWeb(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWeb");
    setMinimumSize(750, 400);

    EditInputQueryWeb = new QLineEdit(this);
    EditInputQueryWeb->setObjectName("EditInputQueryWeb");
    QStringList names;
    for (const WebSearchSite& site : WebSearchSites())
        names << QString::fromUtf8(site.name);
    CheckGroupWeb = NewNamed<TCheckGroup>(this, "CheckGroupWeb");
    // Added in table order, so tick k stands for site k when the addresses are built.
    for (const QString& site : names)
        CheckGroupWeb->Add(site);
    CheckGroupWeb->SetColumns(3);
    ButtonPanelWeb =
        MakeButtonPanel(this, "ButtonPanelWeb", &ButtonPanelWebOK, &ButtonPanelWebCancel);
    CheckBoxMultiWeb = new QCheckBox(ButtonPanelWeb);
    CheckBoxMultiWeb->setObjectName("CheckBoxMultiWeb");
    // The cast relies on MakeButtonPanel giving the panel a QHBoxLayout; position 0 puts the box
    // ahead of the buttons.
    static_cast<QHBoxLayout*>(ButtonPanelWeb->layout())->insertWidget(0, CheckBoxMultiWeb);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(EditInputQueryWeb);
    outer->addWidget(CheckGroupWeb, 1);
    outer->addWidget(ButtonPanelWeb);

    // The clicked signal is not sent by setChecked, so setting the box from code leaves the ticks
    // alone.
    connect(CheckBoxMultiWeb, &QCheckBox::clicked, this, &TFormWeb::CheckBoxMultiWebClick);
    connect(CheckGroupWeb, &TCheckGroup::ItemClicked, this, &TFormWeb::CheckGroupWebItemClick);
}

void TFormWeb::CheckBoxMultiWebClick() {
    if (CheckBoxMultiWeb->isChecked()) return;
    CheckGroupWeb->SetTicks(TicksForSingleSelection(CheckGroupWeb->Ticks()));
}

void TFormWeb::CheckGroupWebItemClick(int index) {
    if (CheckBoxMultiWeb->isChecked()) return;
    CheckGroupWeb->SetTicks(
        TicksAfterSingleClick(static_cast<size_t>(CheckGroupWeb->Count()), index));
}

void TFormWeb::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}
