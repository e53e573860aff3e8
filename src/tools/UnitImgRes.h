#pragma once

#include "tools/ImageTools.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct LanguageState;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TLinkLabel;

// The values of the [image editing parameters] setting: entry N holds line N (1 to 12).
using ImageEditValues = std::array<int32_t, 13>;

// The image resize and convert dialog: the action, the size in pixels or percent, the aspect
// ratio, the conversion format and the JPEG quality. Modal result 1 OK, 2 Cancel.
// One instance for the whole run, owned by the main window.
class TFormImgRes : public QDialog {
    Q_OBJECT

public:
    explicit TFormImgRes(QWidget* parent = nullptr);

    QComboBox* ComboBoxAction = nullptr;
    QLabel* LabelW = nullptr;
    QSpinBox* SpinEditW = nullptr;
    QLabel* LabelH = nullptr;
    QSpinBox* SpinEditH = nullptr;
    QCheckBox* CheckBoxPercent = nullptr;
    QCheckBox* CheckBoxAspectRatio = nullptr;
    QLabel* LabelConvert = nullptr;
    QComboBox* ComboBoxConvert = nullptr;
    QSpinBox* SpinEditJ = nullptr;
    TLinkLabel* ImageInfoImgRes = nullptr;
    QWidget* ButtonPanelImgRes = nullptr;
    QPushButton* ButtonPanelImgResOK = nullptr;
    QPushButton* ButtonPanelImgResCancel = nullptr;

    // The size the aspect ratio follows in pixel mode: the first selected picture's.
    int ImgResRefWidth = 1024;
    int ImgResRefHeight = 768;

    // Shows the information icon's hint (the selected pictures) in an Info box.
    std::function<void(const std::string&)> showInfo;

    // Brings the controls in line with a changed choice: "action", "percent" or "convert".
    void UpdateImgResControls(const std::string& which);
    void SpinEditWChange();
    void SpinEditHChange();
    void CheckBoxAspectRatioClick();
    void ImageInfoImgResClick();

public slots:
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool settingWidth_ = false;
    bool settingHeight_ = false;
};

// Fills the dialog before it is shown: captions, the stored values, the reference size already
// set, and the selection summary as the information icon's hint (hidden when empty).
void AskImageResizeOptions(TFormImgRes& form, const LanguageState& language,
                           const ImageEditValues& stored, const std::string& hint);
// What the dialog asks for: percentages or a size, the action, the format word, the quality.
ImageResizeRequest ImageResizeRequestOf(const TFormImgRes& form);
// Lines 1 to 7 from the dialog.
void StoreImageResizeOptions(const TFormImgRes& form, ImageEditValues& stored);
