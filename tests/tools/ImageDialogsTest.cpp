// The resize and crop dialogs on an offscreen screen.
#include "i18n/LanguageTexts.h"
#include "support/QtApp.h"
#include "tools/UnitImgCrop.h"
#include "tools/UnitImgRes.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace image_dialogs_tests {

namespace {

// The stored defaults of the [image editing parameters] setting.
constexpr ImageEditValues kDefaults = {0, 1, 1024, 768, 0, 1, 0, 90, 10, 10, 10, 10, 1};

class ImageDialogs : public ::testing::Test {
protected:
    ImageDialogs() {
        // Qt widgets cannot be built without a QApplication, and the tests make their forms after
        // this constructor has run.
        testing_support::EnsureQApplication();
        SetDefaultTexts(language);
    }
    LanguageState language;
};

TEST_F(ImageDialogs, ResizeDialogFollowsThePictureAspectInPixels) {
    TFormImgRes form;
    // The caller sets the reference size before the options are asked for. It is shown in place of
    // the stored 1024 x 768 and gives the ratio 4:3.
    form.ImgResRefWidth = 4000;
    form.ImgResRefHeight = 3000;
    AskImageResizeOptions(form, language, kDefaults, "1 object(s):\r\na.jpg");
    // isVisible is true only once the window itself is shown, so the visibility checks need this
    // call.
    form.show();
    EXPECT_EQ(form.windowTitle(), "Transform");
    EXPECT_EQ(form.SpinEditW->value(), 4000);
    EXPECT_EQ(form.SpinEditH->value(), 3000);
    EXPECT_TRUE(form.ImageInfoImgRes->isVisible());
    // 1000 * 3000 / 4000 = 750, and back from the height 300 * 4000 / 3000 = 400. Each field
    // drives the other.
    form.SpinEditW->setValue(1000);
    EXPECT_EQ(form.SpinEditH->value(), 750);
    form.SpinEditH->setValue(300);
    EXPECT_EQ(form.SpinEditW->value(), 400);

    // In percent the two fields stay equal.
    form.CheckBoxPercent->setChecked(true);
    EXPECT_EQ(form.SpinEditW->value(), 100);
    form.SpinEditW->setValue(40);
    EXPECT_EQ(form.SpinEditH->value(), 40);
    // In percent mode the width in pixels is left at 0, and the conversion list at its first entry
    // gives the word no.
    const ImageResizeRequest request = ImageResizeRequestOf(form);
    EXPECT_EQ(request.pctW, 40);
    EXPECT_EQ(request.pctH, 40);
    EXPECT_EQ(request.w, 0);
    EXPECT_EQ(request.format, "no");
}

TEST_F(ImageDialogs, ResizeDialogWithoutPictureShowsTheStoredSize) {
    TFormImgRes form;
    form.ImgResRefWidth = kDefaults[2];
    form.ImgResRefHeight = kDefaults[3];
    AskImageResizeOptions(form, language, kDefaults, "");
    form.show();
    EXPECT_EQ(form.SpinEditW->value(), 1024);
    EXPECT_EQ(form.SpinEditH->value(), 768);
    EXPECT_FALSE(form.ImageInfoImgRes->isVisible());
}

TEST_F(ImageDialogs, FitModesLockTheAspectAndPixelsAndJpegShowsItsQuality) {
    TFormImgRes form;
    AskImageResizeOptions(form, language, kDefaults, "");
    form.show();
    // Both boxes are first set against the fit mode, percent on and aspect off, so that action 2
    // has to change and lock each of them.
    form.CheckBoxPercent->setChecked(true);
    form.CheckBoxAspectRatio->setChecked(false);
    form.ComboBoxAction->setCurrentIndex(2);
    EXPECT_TRUE(form.CheckBoxAspectRatio->isChecked());
    EXPECT_FALSE(form.CheckBoxAspectRatio->isEnabled());
    EXPECT_FALSE(form.CheckBoxPercent->isChecked());
    EXPECT_FALSE(form.CheckBoxPercent->isEnabled());
    form.ComboBoxAction->setCurrentIndex(1);
    EXPECT_TRUE(form.CheckBoxPercent->isEnabled());
    form.ComboBoxAction->setCurrentIndex(0);
    EXPECT_FALSE(form.SpinEditW->isVisible());
    EXPECT_FALSE(form.CheckBoxAspectRatio->isVisible());

    EXPECT_FALSE(form.SpinEditJ->isVisible());
    form.ComboBoxConvert->setCurrentIndex(3);
    EXPECT_TRUE(form.SpinEditJ->isVisible());
    EXPECT_EQ(ImageResizeRequestOf(form).format, "JPEG");
    EXPECT_EQ(ImageResizeRequestOf(form).quality, 90);
    form.ComboBoxConvert->setCurrentIndex(4);
    EXPECT_FALSE(form.SpinEditJ->isVisible());

    // stored[1] holds the action and stored[6] the conversion, both as list positions: 0 and 4 at
    // this point.
    ImageEditValues stored = kDefaults;
    StoreImageResizeOptions(form, stored);
    EXPECT_EQ(stored[1], 0);
    EXPECT_EQ(stored[6], 4);
    EXPECT_EQ(stored[8], 10); // the crop lines are not the resize dialog's
}

TEST_F(ImageDialogs, StoredQualityZeroIsShownAsOne) {
    ImageEditValues stored = kDefaults;
    // Entry 3 is JPEG; its quality starts at 1, so a stored 0 is raised.
    stored[6] = 3;
    stored[7] = 0;
    TFormImgRes form;
    AskImageResizeOptions(form, language, stored, "");
    EXPECT_EQ(form.SpinEditJ->value(), 1);
}

TEST_F(ImageDialogs, CropDialogKeepsLeftAndRightBelowTheWholeWidth) {
    TFormImgCrop form;
    AskCropMargins(form, language, kDefaults, "");
    form.show();
    EXPECT_EQ(form.windowTitle(), "Crop");
    EXPECT_TRUE(form.CheckBoxPercent->isChecked());
    // The right margin is filled first, so that 60 on the left collides with 50 on the right. The
    // right one is cut to 99 - 60 = 39, which leaves one percent of the width.
    form.SpinEditR->setValue(50);
    form.SpinEditL->setValue(60);
    EXPECT_EQ(form.SpinEditR->value(), 39);
    // The rule follows the left margin only.
    form.SpinEditL->setValue(40);
    form.SpinEditR->setValue(70);
    EXPECT_EQ(form.SpinEditL->value(), 40);

    form.CheckBoxPercent->setChecked(false);
    EXPECT_EQ(form.SpinEditT->value(), 300);
    // The limit belongs to percent: in pixels, 900 on the left leaves the right margin at 300.
    form.SpinEditL->setValue(900);
    EXPECT_EQ(form.SpinEditR->value(), 300);
    const ImageCropMargins margins = CropMarginsOf(form);
    EXPECT_FALSE(margins.percent);
    EXPECT_EQ(margins.left, 900);
    // Here stored[10] is the left margin, stored[11] the right one and stored[12] the percent box.
    ImageEditValues stored = kDefaults;
    StoreCropMargins(form, stored);
    EXPECT_EQ(stored[12], 0);
    EXPECT_EQ(stored[10], 900);
    EXPECT_EQ(stored[11], 300);
}

} // namespace

} // namespace image_dialogs_tests
