#pragma once

#include "tools/ImageTools.h"
#include "tools/UnitImgRes.h"

#include <QDialog>
#include <functional>
#include <string>

struct LanguageState;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TLinkLabel;

// The image crop dialog: four margins in pixels or percent. Modal result 1 OK, 2 Cancel.
// One instance for the whole run, owned by the main window.
class TFormImgCrop : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgCrop(QWidget* parent = nullptr);

    QLabel* LabelL = nullptr;
    QSpinBox* SpinEditL = nullptr;
    QLabel* LabelT = nullptr;
    QSpinBox* SpinEditT = nullptr;
    QLabel* LabelR = nullptr;
    QSpinBox* SpinEditR = nullptr;
    QLabel* LabelB = nullptr;
    QSpinBox* SpinEditB = nullptr;
    QCheckBox* CheckBoxPercent = nullptr;
    TLinkLabel* ImageInfoImgCrop = nullptr;
    QWidget* ButtonPanelImgCrop = nullptr;
    QPushButton* ButtonPanelImgCropOK = nullptr;
    QPushButton* ButtonPanelImgCropCancel = nullptr;

    // Shows the information icon's hint (the selected pictures) in an Info box.
    std::function<void(const std::string&)> showInfo;

    void CheckBoxPercentChange();
    void SpinEditLChange();
    void ImageInfoImgCropClick();

public slots:
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* event) override;
};

// Fills the dialog before it is shown: captions, the stored margins and the selection summary.
void AskCropMargins(TFormImgCrop& form, const LanguageState& language,
                    const ImageEditValues& stored, const std::string& hint);
ImageCropMargins CropMarginsOf(const TFormImgCrop& form);
// Lines 8 to 12 from the dialog.
void StoreCropMargins(const TFormImgCrop& form, ImageEditValues& stored);
