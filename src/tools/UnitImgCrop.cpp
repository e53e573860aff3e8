/*
 * Builds the crop dialog, loads it from the stored editing values, adjusts its margins while the
 * user types, and reads the result back. AskCropMargins fills the form before it is shown;
 * afterwards CropMarginsOf turns the fields into a crop request and StoreCropMargins writes them
 * to entries 8 to 12. The percent box and the left margin have handlers that change other fields,
 * so code that sets several fields must mind the order.
 */
#include "tools/UnitImgCrop.h"

#include "i18n/LanguageTexts.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QSpinBox* MarginField(QWidget* parent, const char* name) {
    auto* field = NewNamed<QSpinBox>(parent, name);
    // setValue clamps to this range, so a stored margin below 0 becomes 0.
    field->setRange(0, 64000);
    return field;
}

} // namespace

TFormImgCrop::TFormImgCrop(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgCrop");
    LabelL = NewNamed<QLabel>(this, "LabelL");
    SpinEditL = MarginField(this, "SpinEditL");
    LabelT = NewNamed<QLabel>(this, "LabelT");
    SpinEditT = MarginField(this, "SpinEditT");
    LabelR = NewNamed<QLabel>(this, "LabelR");
    SpinEditR = MarginField(this, "SpinEditR");
    LabelB = NewNamed<QLabel>(this, "LabelB");
    SpinEditB = MarginField(this, "SpinEditB");
    CheckBoxPercent = NewNamed<QCheckBox>(this, "CheckBoxPercent");
    CheckBoxPercent->setText("%");
    CheckBoxPercent->setChecked(true);
    // Set before the signals are connected below, so no handler runs during construction.
    for (QSpinBox* field : {SpinEditL, SpinEditT, SpinEditR, SpinEditB})
        field->setValue(10);
    ImageInfoImgCrop = new TLinkLabel("ImageInfoImgCrop", this);
    ImageInfoImgCrop->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16));
    ButtonPanelImgCrop = MakeButtonPanel(this, "ButtonPanelImgCrop", &ButtonPanelImgCropOK,
                                         &ButtonPanelImgCropCancel);
    // The unchecked cast relies on MakeButtonPanel giving the panel a QHBoxLayout; index 0 puts
    // the icon ahead of the buttons.
    static_cast<QHBoxLayout*>(ButtonPanelImgCrop->layout())->insertWidget(0, ImageInfoImgCrop);

    // The margins sit where they cut: top above, left and right beside, bottom below.
    auto* grid = new QGridLayout;
    grid->addWidget(LabelT, 0, 2);
    grid->addWidget(SpinEditT, 0, 3);
    grid->addWidget(LabelL, 1, 0);
    grid->addWidget(SpinEditL, 1, 1);
    grid->addWidget(LabelR, 1, 4);
    grid->addWidget(SpinEditR, 1, 5);
    grid->addWidget(LabelB, 2, 2);
    grid->addWidget(SpinEditB, 2, 3);
    grid->addWidget(CheckBoxPercent, 3, 0, 1, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelImgCrop);

    connect(CheckBoxPercent, &QCheckBox::toggled, this, &TFormImgCrop::CheckBoxPercentChange);
    connect(SpinEditL, &QSpinBox::valueChanged, this, &TFormImgCrop::SpinEditLChange);
    connect(ImageInfoImgCrop, &TLinkLabel::clicked, this, &TFormImgCrop::ImageInfoImgCropClick);
}

// Numbers do not carry over between the units: each switch resets all four margins, to 10 percent
// or 300 pixels. Going to percent from 300s, left becomes 10 first, SpinEditLChange sees 10 + 300
// and cuts right to 89, and the loop then sets right to 10.
void TFormImgCrop::CheckBoxPercentChange() {
    const int value = CheckBoxPercent->isChecked() ? 10 : 300;
    for (QSpinBox* field : {SpinEditL, SpinEditT, SpinEditR, SpinEditB})
        field->setValue(value);
}

// The right field gives way to the left: left 60 with right 50 makes 110, so right becomes 39.
void TFormImgCrop::SpinEditLChange() {
    // In percent the left and right margins together must leave something of the width.
    if (CheckBoxPercent->isChecked() && SpinEditL->value() + SpinEditR->value() >= 100)
        SpinEditR->setValue(99 - SpinEditL->value());
}

void TFormImgCrop::ImageInfoImgCropClick() {
    if (showInfo) showInfo(ImageInfoImgCrop->toolTip().toStdString());
}

void TFormImgCrop::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The captions are in place by now, so the size fits the current texts, and centring needs
    // that final size.
    adjustSize();
    CenterOnOwner(this);
}

void AskCropMargins(TFormImgCrop& form, const LanguageState& language,
                    const ImageEditValues& stored, const std::string& hint) {
    form.setWindowTitle(Q(language.Text(501)));
    form.LabelL->setText(Q(language.Text(540)));
    form.LabelT->setText(Q(language.Text(550)));
    form.LabelR->setText(Q(language.Text(543)));
    form.LabelB->setText(Q(language.Text(536)));
    form.ButtonPanelImgCropOK->setText(Q(language.Text(680)));
    form.ButtonPanelImgCropCancel->setText(Q(language.Text(670)));
    form.ImageInfoImgCrop->setToolTip(Q(hint));
    form.ImageInfoImgCrop->setVisible(!hint.empty());
    // The box comes before the margins, because a change of it resets all four and would wipe
    // values set earlier.
    form.CheckBoxPercent->setChecked(stored[12] == 1);
    form.SpinEditT->setValue(stored[8]);
    form.SpinEditB->setValue(stored[9]);
    // Right before left: the left margin's rule reads the right one.
    form.SpinEditR->setValue(stored[11]);
    form.SpinEditL->setValue(stored[10]);
}

ImageCropMargins CropMarginsOf(const TFormImgCrop& form) {
    ImageCropMargins margins;
    margins.top = form.SpinEditT->value();
    margins.bottom = form.SpinEditB->value();
    margins.left = form.SpinEditL->value();
    margins.right = form.SpinEditR->value();
    margins.percent = form.CheckBoxPercent->isChecked();
    return margins;
}

// Entries 8 to 11 are top, bottom, left and right, the same places AskCropMargins reads; entries
// below 8 are left alone.
void StoreCropMargins(const TFormImgCrop& form, ImageEditValues& stored) {
    stored[12] = form.CheckBoxPercent->isChecked() ? 1 : 0;
    stored[8] = form.SpinEditT->value();
    stored[9] = form.SpinEditB->value();
    stored[10] = form.SpinEditL->value();
    stored[11] = form.SpinEditR->value();
}
