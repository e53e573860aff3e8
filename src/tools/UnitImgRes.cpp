/*
 * Builds the resize and convert dialog, fills it from the stored editing values, and turns the
 * user's choices into a resize request. Changes to the action, percent or format control run
 * UpdateImgResControls, while the width and height fields drive each other through the aspect
 * ratio, with two flags stopping the echo. ImgResRefWidth and ImgResRefHeight have to be set
 * before AskImageResizeOptions fills the form; ImageResizeRequestOf and StoreImageResizeOptions
 * read it afterwards.
 */
#include "tools/UnitImgRes.h"

#include "i18n/LanguageTexts.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The conversion entries after "No"; the entry's text is the format word passed on.
constexpr const char* kFormatWords[] = {"BMP", "ICO", "JPEG", "PNG", "TIFF", "PPM", "XPM"};
// An index in the combo box, not in kFormatWords: "No" is 0, BMP 1, ICO 2, JPEG 3. It has to
// follow if the words are reordered.
constexpr int kJpegEntry = 3;

QSpinBox* SizeField(QWidget* parent, const char* name, int low, int high) {
    auto* field = NewNamed<QSpinBox>(parent, name);
    field->setRange(low, high);
    return field;
}

} // namespace

TFormImgRes::TFormImgRes(QWidget* parent) : QDialog(parent) {
    setObjectName("FormImgRes");
    ComboBoxAction = NewNamed<QComboBox>(this, "ComboBoxAction");
    LabelW = NewNamed<QLabel>(this, "LabelW");
    SpinEditW = SizeField(this, "SpinEditW", 1, 64000);
    LabelH = NewNamed<QLabel>(this, "LabelH");
    SpinEditH = SizeField(this, "SpinEditH", 1, 64000);
    CheckBoxPercent = NewNamed<QCheckBox>(this, "CheckBoxPercent");
    CheckBoxPercent->setText("%");
    CheckBoxAspectRatio = NewNamed<QCheckBox>(this, "CheckBoxAspectRatio");
    LabelConvert = NewNamed<QLabel>(this, "LabelConvert");
    ComboBoxConvert = NewNamed<QComboBox>(this, "ComboBoxConvert");
    SpinEditJ = SizeField(this, "SpinEditJ", 1, 100);
    ImageInfoImgRes = new TLinkLabel("ImageInfoImgRes", this);
    ImageInfoImgRes->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16));
    ButtonPanelImgRes =
        MakeButtonPanel(this, "ButtonPanelImgRes", &ButtonPanelImgResOK, &ButtonPanelImgResCancel);
    static_cast<QHBoxLayout*>(ButtonPanelImgRes->layout())->insertWidget(0, ImageInfoImgRes);

    auto* grid = new QGridLayout;
    grid->addWidget(ComboBoxAction, 0, 0, 1, 4);
    grid->addWidget(LabelW, 1, 0);
    grid->addWidget(SpinEditW, 1, 1);
    grid->addWidget(LabelH, 1, 2);
    grid->addWidget(SpinEditH, 1, 3);
    grid->addWidget(CheckBoxPercent, 2, 0, 1, 2);
    grid->addWidget(CheckBoxAspectRatio, 2, 2, 1, 2);
    grid->addWidget(LabelConvert, 3, 0);
    grid->addWidget(ComboBoxConvert, 3, 1, 1, 2);
    grid->addWidget(SpinEditJ, 3, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelImgRes);

    connect(ComboBoxAction, &QComboBox::currentIndexChanged, this,
            [this] { UpdateImgResControls("action"); });
    connect(CheckBoxPercent, &QCheckBox::toggled, this,
            [this] { UpdateImgResControls("percent"); });
    connect(ComboBoxConvert, &QComboBox::currentIndexChanged, this,
            [this] { UpdateImgResControls("convert"); });
    connect(SpinEditW, &QSpinBox::valueChanged, this, &TFormImgRes::SpinEditWChange);
    connect(SpinEditH, &QSpinBox::valueChanged, this, &TFormImgRes::SpinEditHChange);
    // clicked comes from the user and not from setChecked, so code can set this box without the
    // height being overwritten.
    connect(CheckBoxAspectRatio, &QCheckBox::clicked, this, &TFormImgRes::CheckBoxAspectRatioClick);
    connect(ImageInfoImgRes, &TLinkLabel::clicked, this, &TFormImgRes::ImageInfoImgResClick);
}

void TFormImgRes::UpdateImgResControls(const std::string& which) {
    if (which == "action") {
        const int action = ComboBoxAction->currentIndex();
        const bool sized = action != 0;
        for (QWidget* control : std::initializer_list<QWidget*>{
                 LabelW, SpinEditW, LabelH, SpinEditH, CheckBoxPercent, CheckBoxAspectRatio})
            control->setVisible(sized);
        // The fit modes keep the shape and work in pixels.
        const bool free = action == 0 || action == 1;
        // Each change of action starts again from a locked ratio and pixels. If percent was on,
        // setChecked(false) sends toggled, and the "percent" branch sets the size fields anew.
        CheckBoxAspectRatio->setChecked(true);
        CheckBoxPercent->setChecked(false);
        CheckBoxAspectRatio->setEnabled(free);
        CheckBoxPercent->setEnabled(free);
    } else if (which == "percent") {
        const bool percent = CheckBoxPercent->isChecked();
        SpinEditW->setValue(percent ? 100 : 1024);
        SpinEditH->setValue(percent ? 100 : 768);
    } else if (which == "convert") {
        SpinEditJ->setVisible(ComboBoxConvert->currentIndex() == kJpegEntry);
    }
}

// Width leads and height follows: with a 1024 by 768 reference, width 800 gives height 600; in
// percent both take the same number. settingHeight_ makes SpinEditHChange return at once. Without
// it width 101 would give height 75, and that height would set the width back to 100.
void TFormImgRes::SpinEditWChange() {
    if (settingWidth_ || !CheckBoxAspectRatio->isChecked()) return;
    const int width = SpinEditW->value();
    // The product is taken in 64 bits, since 64000 times a large picture height passes the int
    // limit. Division drops the fraction, a result of 0 becomes 1 through the field's range, and
    // max guards against a zero reference width.
    const int height =
        CheckBoxPercent->isChecked()
            ? width
            : static_cast<int>(int64_t(width) * ImgResRefHeight / std::max(1, ImgResRefWidth));
    settingHeight_ = true;
    SpinEditH->setValue(height);
    settingHeight_ = false;
}

// The mirror of SpinEditWChange: height 600 gives width 800, and settingWidth_ keeps the width's
// handler from answering.
void TFormImgRes::SpinEditHChange() {
    if (settingHeight_ || !CheckBoxAspectRatio->isChecked()) return;
    const int height = SpinEditH->value();
    const int width =
        CheckBoxPercent->isChecked()
            ? height
            : static_cast<int>(int64_t(height) * ImgResRefWidth / std::max(1, ImgResRefHeight));
    settingWidth_ = true;
    SpinEditW->setValue(width);
    settingWidth_ = false;
}

// Ticking the box in percent mode copies the width to the height at once. In pixel mode nothing
// moves until a field is next edited.
void TFormImgRes::CheckBoxAspectRatioClick() {
    if (CheckBoxAspectRatio->isChecked() && CheckBoxPercent->isChecked())
        SpinEditH->setValue(SpinEditW->value());
}

void TFormImgRes::ImageInfoImgResClick() {
    if (showInfo) showInfo(ImageInfoImgRes->toolTip().toStdString());
}

void TFormImgRes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    adjustSize();
    CenterOnOwner(this);
}

void AskImageResizeOptions(TFormImgRes& form, const LanguageState& language,
                           const ImageEditValues& stored, const std::string& hint) {
    form.setWindowTitle(Q(language.Text(525)));
    form.ComboBoxAction->clear();
    for (int number : {511, 521, 504, 505})
        form.ComboBoxAction->addItem(Q(language.Text(number)));
    form.LabelW->setText(Q(language.Text(526)));
    form.LabelH->setText(Q(language.Text(509)));
    form.CheckBoxAspectRatio->setText(Q(language.Text(517)));
    form.LabelConvert->setText(Q(language.Text(651)));
    form.ComboBoxConvert->clear();
    form.ComboBoxConvert->addItem(Q(language.Text(1068)));
    for (const char* word : kFormatWords)
        form.ComboBoxConvert->addItem(word);
    form.ButtonPanelImgResOK->setText(Q(language.Text(680)));
    form.ButtonPanelImgResCancel->setText(Q(language.Text(670)));
    form.ImageInfoImgRes->setToolTip(Q(hint));
    form.ImageInfoImgRes->setVisible(!hint.empty());

    // Stored numbers outside the four entries are pulled in, so 9 selects entry 3. setCurrentIndex
    // sends no signal for an unchanged index, so the update is also run directly.
    form.ComboBoxAction->setCurrentIndex(std::clamp(stored[1], 0, 3));
    form.UpdateImgResControls("action");
    // The action update has just unticked the box. A stored 1 therefore ticks it and the signal
    // runs the "percent" branch; otherwise there is no change to signal and the branch is called
    // directly.
    const bool percent = stored[4] == 1;
    if (form.CheckBoxPercent->isChecked() != percent)
        form.CheckBoxPercent->setChecked(percent);
    else
        form.UpdateImgResControls("percent");
    // In pixel mode the stored size is passed over and the fields start at the reference size.
    form.SpinEditW->setValue(percent ? stored[2] : form.ImgResRefWidth);
    form.SpinEditH->setValue(percent ? stored[3] : form.ImgResRefHeight);
    form.CheckBoxAspectRatio->setChecked(stored[5] == 1);
    form.ComboBoxConvert->setCurrentIndex(std::clamp(stored[6], 0, 7));
    form.SpinEditJ->setValue(std::clamp(stored[7], 1, 100));
    form.UpdateImgResControls("convert");
}

ImageResizeRequest ImageResizeRequestOf(const TFormImgRes& form) {
    ImageResizeRequest request;
    request.action = form.ComboBoxAction->currentIndex();
    // Only one pair is filled; the other keeps what ImageResizeRequest starts with.
    if (form.CheckBoxPercent->isChecked()) {
        request.pctW = form.SpinEditW->value();
        request.pctH = form.SpinEditH->value();
    } else {
        request.w = form.SpinEditW->value();
        request.h = form.SpinEditH->value();
    }
    const int entry = form.ComboBoxConvert->currentIndex();
    // "No" and an empty box (-1) both give "no". Otherwise the list is one ahead of the table, so
    // entry 3 takes kFormatWords[2], JPEG.
    request.format = entry <= 0 ? "no" : kFormatWords[entry - 1];
    request.quality = form.SpinEditJ->value();
    return request;
}

// Takes the numbers in whichever unit is on; entry 4 records which, and AskImageResizeOptions
// reads entries 2 and 3 back only when it is 1.
void StoreImageResizeOptions(const TFormImgRes& form, ImageEditValues& stored) {
    stored[1] = form.ComboBoxAction->currentIndex();
    stored[2] = form.SpinEditW->value();
    stored[3] = form.SpinEditH->value();
    stored[4] = form.CheckBoxPercent->isChecked() ? 1 : 0;
    stored[5] = form.CheckBoxAspectRatio->isChecked() ? 1 : 0;
    stored[6] = form.ComboBoxConvert->currentIndex();
    stored[7] = form.SpinEditJ->value();
}
