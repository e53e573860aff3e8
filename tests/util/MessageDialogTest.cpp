/*
 * Drives the modal message dialog as a user would and checks its result codes, titles, pictures,
 * captions and hints. Each entry point blocks until the dialog closes, so a test first hands
 * WhenModalOpens an action, then makes the call; the action runs while the dialog is open, notes
 * what is shown and closes it. One dialog object serves all calls within a test, so these tests
 * also show that one message leaves no trace in the next.
 */
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

namespace message_dialog_tests {

using namespace testing_support;

namespace {

class MessageDialogTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is built. This runs ahead of the first
    // fixture object, whose dialog member is such a widget.
    static void SetUpTestSuite() { EnsureQApplication(); }

    // The visible buttons of the dialog, in row order.
    static QStringList VisibleButtons(TFormDlg& dialog) {
        // isHidden asks whether the button itself was hidden, whatever the state of its window.
        // The entries read like "byes=Yes", so one comparison covers which buttons show, their
        // captions and their order.
        QStringList names;
        for (QPushButton* b :
             {dialog.bok, dialog.byesall, dialog.byes, dialog.bno, dialog.bcancel, dialog.babort})
            if (!b->isHidden()) names << b->objectName() + "=" + b->text();
        return names;
    }

    TFormDlg dialog;
};

} // namespace

TEST_F(MessageDialogTest, EscapeGivesCancelAndButtonsGiveTheirResults) {
    // The action has to be set before the call below, which does not return until something closes
    // the dialog.
    WhenModalOpens([](QWidget* w) { PressEscape(w); });
    EXPECT_EQ(dialog.AskWarningYesNo("Delete?"), mrCancel);
    WhenModalOpens([](QWidget* w) { ClickButton(w, "byes"); });
    EXPECT_EQ(dialog.AskWarningYesNo("Delete?"), mrYes);
    WhenModalOpens([](QWidget* w) { ClickButton(w, "bno"); });
    EXPECT_EQ(dialog.AskInfoYesNoCancel("Go?"), mrNo);
    WhenModalOpens([](QWidget* w) { ClickButton(w, "babort"); });
    EXPECT_EQ(dialog.AskWarningOkAbort("Stop?"), mrAbort);
    WhenModalOpens([](QWidget* w) { PressEscape(w); });
    // Escape gives mrCancel even though the one button on show is OK, so a caller can't take mrOk
    // for granted after a plain message.
    EXPECT_EQ(dialog.ShowInfoMessage("no cancel button shown"), mrCancel);
    WhenModalOpens([](QWidget* w) { w->close(); });
    EXPECT_EQ(dialog.ShowErrorMessage("closed by its close box"), mrCancel);
}

TEST_F(MessageDialogTest, EachEntryPointShowsItsTitlePictureAndButtons) {
    // The three pictures as the style draws them at the picture's size.
    auto standard = [this](QStyle::StandardPixmap which) {
        // Rendering at the label's own size lets the test compare whole images with the label's
        // pixmap; another size would give different images for the same icon.
        return dialog.style()->standardIcon(which).pixmap(dialog.ImageDlg->size()).toImage();
    };
    const QImage info = standard(QStyle::SP_MessageBoxInformation);
    const QImage warning = standard(QStyle::SP_MessageBoxWarning);
    const QImage error = standard(QStyle::SP_MessageBoxCritical);
    // The table below proves little if the style draws these pictures alike or not at all, so the
    // test stops here in that case.
    ASSERT_FALSE(info.isNull());
    ASSERT_NE(info, warning);
    ASSERT_NE(warning, error);

    struct Case {
        const char* name;
        std::function<int(TFormDlg&)> ask;
        QString title;
        // A reference to one of the three images above, which outlive the table.
        const QImage& picture;
        QStringList buttons;
    };
    const Case cases[] = {
        {"ShowErrorMessage",
         [](TFormDlg& d) { return d.ShowErrorMessage("m"); },
         "Error",
         error,
         {"bok=OK"}},
        {"ShowWarningMessage",
         [](TFormDlg& d) { return d.ShowWarningMessage("m"); },
         "Warning",
         warning,
         {"bok=OK"}},
        {"ShowInfoMessage",
         [](TFormDlg& d) { return d.ShowInfoMessage("m"); },
         "Info",
         info,
         {"bok=OK"}},
        {"AskWarningYesNo",
         [](TFormDlg& d) { return d.AskWarningYesNo("m"); },
         "Warning",
         warning,
         {"byes=Yes", "bno=No"}},
        {"AskWarningYesNoCopy",
         [](TFormDlg& d) { return d.AskWarningYesNoCopy("m"); },
         "Warning",
         warning,
         {"byes=Yes", "bno=No"}},
        {"AskInfoYesNo",
         [](TFormDlg& d) { return d.AskInfoYesNo("m"); },
         "Info",
         info,
         {"byes=Yes", "bno=No"}},
        {"AskWarningYesNoCancel",
         [](TFormDlg& d) { return d.AskWarningYesNoCancel("m"); },
         "Warning",
         warning,
         {"byes=Yes", "bno=No", "bcancel=Cancel"}},
        {"AskInfoYesNoCancel",
         [](TFormDlg& d) { return d.AskInfoYesNoCancel("m"); },
         "Info",
         info,
         {"byes=Yes", "bno=No", "bcancel=Cancel"}},
        {"AskWarningOkAbort",
         [](TFormDlg& d) { return d.AskWarningOkAbort("m"); },
         "Warning",
         warning,
         {"bok=OK", "babort=Abort"}},
        {"AskUpdateEditedFiles",
         [](TFormDlg& d) { return d.AskUpdateEditedFiles("m"); },
         "Info",
         info,
         {"bok=Yes / Clear", "byesall=No / Clear", "byes=Yes", "bno=No"}},
        {"custom title",
         [](TFormDlg& d) {
             // "Custom" is neither the information nor the warning title, so the error picture is
             // expected. The first flag alone is true and brings up just the OK button.
             return d.ShowMessageDialog("m", "Custom", true, false, false, false, false, false);
         },
         "Custom",
         error,
         {"bok=OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        QImage picture;
        QStringList shown;
        // The values are taken while the dialog is open and compared after it has closed.
        // Capturing by reference works because c.ask does not return before the action has run.
        WhenModalOpens([&](QWidget* w) {
            title = w->windowTitle();
            picture = dialog.ImageDlg->pixmap().toImage();
            shown = VisibleButtons(dialog);
            PressEscape(w);
        });
        c.ask(dialog);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(shown, c.buttons);
    }
}

// For this question Escape means mrNo, not the mrCancel of the other messages, so a dismissed
// dialog is never taken for one of the answers that clear the edited files.
TEST_F(MessageDialogTest, EditedFilesQuestionNeverDiscardsOnEscape) {
    QStringList shown;
    QString okHint;
    WhenModalOpens([&](QWidget* w) {
        shown = VisibleButtons(dialog);
        okHint = dialog.bok->toolTip();
        PressEscape(w);
    });
    EXPECT_EQ(dialog.AskUpdateEditedFiles("Files changed"), mrNo);
    EXPECT_EQ(shown, (QStringList{"bok=Yes / Clear", "byesall=No / Clear", "byes=Yes", "bno=No"}));
    EXPECT_EQ(okHint, "Update archive, clear edited files");

    WhenModalOpens([](QWidget* w) { ClickButton(w, "byesall"); });
    EXPECT_EQ(dialog.AskUpdateEditedFiles("Files changed"), mrYesToAll);

    // Captions and hints are back for the next message.
    WhenModalOpens([&](QWidget* w) {
        shown = VisibleButtons(dialog);
        okHint = dialog.bok->toolTip();
        PressEscape(w);
    });
    // The same dialog now shows a plain message: bok must read "OK" again instead of "Yes /
    // Clear", and its hint must be gone.
    dialog.ShowErrorMessage("after");
    EXPECT_EQ(shown, QStringList{"bok=OK"});
    EXPECT_TRUE(okHint.isEmpty());
}

TEST(PictureForTitle, InfoTestComesFirst) {
    DialogTexts texts;
    EXPECT_EQ(PictureForTitle("Info", texts), DialogPicture::Info);
    EXPECT_EQ(PictureForTitle("Warning", texts), DialogPicture::Warning);
    EXPECT_EQ(PictureForTitle("Custom", texts), DialogPicture::Error);
    // With both titles equal, "Info" matches either test, so the result shows which of them is
    // made first.
    texts.WarningTitle = texts.InfoTitle;
    EXPECT_EQ(PictureForTitle("Info", texts), DialogPicture::Info);
}

TEST_F(MessageDialogTest, ScreenshotShowsPictureMessageAndButtons) {
    QImage shot;
    WhenModalOpens([&](QWidget* w) {
        // The window is drawn into the image before Escape closes it; the checks on the image
        // follow once the call has returned.
        shot = w->grab().toImage();
        PressEscape(w);
    });
    dialog.AskWarningYesNoCancel("The archive already exists.\nReplace it?");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 500);
    EXPECT_GE(shot.height(), 200);
    testing_support::TempFolder folder;
    EXPECT_TRUE(shot.save(QString::fromStdString(folder / "message-dialog.png"), "PNG"));
}

} // namespace message_dialog_tests
