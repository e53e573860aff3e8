/*
 * Shows one reusable message window and returns the code of the button pressed. Show fills the
 * picture, text and buttons from the request, then blocks in exec until a button, Esc or the close
 * box ends it. Buttons are handled by index throughout: the constructor's tables, kButtonResults,
 * buttons() and the arrays in the request must all keep the same order. Where nobody can answer,
 * an OK-only message is written to the error stream and no window opens.
 */
#include "util/UnitDlg.h"

#include "platform/TestEnvironment.h"
#include "util/ScriptedRun.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

TFormDlg::TFormDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDlg");
    setModal(true);
    setMinimumSize(500, 200);
    setMaximumSize(800, 800);

    ImageDlg = new QLabel(this);
    ImageDlg->setObjectName("ImageDlg");
    ImageDlg->setFixedSize(40, 40);
    ImageDlg->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    LabelDlg = new QLabel(this);
    LabelDlg->setObjectName("LabelDlg");
    LabelDlg->setWordWrap(true);
    LabelDlg->setTextFormat(Qt::PlainText);
    LabelDlg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelDlg->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    PanelDlg = new QWidget(this);
    PanelDlg->setObjectName("PanelDlg");
    auto* buttonRow = new QHBoxLayout(PanelDlg);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    // Both tables run parallel to kButtonResults; moving an entry in one alone would give a button
    // another one's result.
    const char* names[kButtonCount] = {"bok", "byesall", "byes", "bno", "bcancel", "babort"};
    QPushButton** members[kButtonCount] = {&bok, &byesall, &byes, &bno, &bcancel, &babort};
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QPushButton(PanelDlg);
        button->setObjectName(names[i]);
        button->setMinimumWidth(110);
        // Otherwise a push button in a dialog becomes the default button just by having the focus.
        button->setAutoDefault(false);
        // Copied into the lambda by value, since i has moved on by the time a click arrives.
        int result = kButtonResults[i];
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttonRow->addWidget(button);
        *members[i] = button;
    }

    auto* body = new QHBoxLayout;
    body->setSpacing(15);
    body->addWidget(ImageDlg, 0, Qt::AlignTop);
    body->addWidget(LabelDlg, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 15);
    outer->setSpacing(30);
    outer->addLayout(body, 1);
    outer->addWidget(PanelDlg);
}

std::array<QPushButton*, kButtonCount> TFormDlg::buttons() const {
    return {bok, byesall, byes, bno, bcancel, babort};
}

void TFormDlg::SetPictures(const QPixmap& info, const QPixmap& warning, const QPixmap& error) {
    pictures_ = {info, warning, error};
    // Drops a source still waiting, which would otherwise overwrite these pictures at the next
    // Show.
    pictureSource_ = nullptr;
}

void TFormDlg::SetPictureSource(std::function<std::array<QPixmap, 3>()> source) {
    pictureSource_ = std::move(source);
}

QPixmap TFormDlg::PictureFor(DialogPicture picture) const {
    // The enum value is the index, so DialogPicture has to run in the order SetPictures stores:
    // information, warning, error.
    const QPixmap& own = pictures_[static_cast<size_t>(picture)];
    // Scaling keeps the proportions inside the 40 by 40 label: an 80 by 40 picture comes out as 40
    // by 20. A null picture falls through to the style's icon, where whatever is neither Info nor
    // Warning gets the critical one.
    if (!own.isNull())
        return own.scaled(ImageDlg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QStyle::StandardPixmap standard = QStyle::SP_MessageBoxCritical;
    if (picture == DialogPicture::Info)
        standard = QStyle::SP_MessageBoxInformation;
    else if (picture == DialogPicture::Warning)
        standard = QStyle::SP_MessageBoxWarning;
    return style()->standardIcon(standard).pixmap(ImageDlg->size());
}

bool NobodyCanAnswer() {
    const QString platform = QGuiApplication::platformName();
    // The test steps are looked up only on these two platforms, because the left side decides
    // first.
    return (platform == "offscreen" || platform == "minimal") &&
           platform::TakeTestVariables().steps.empty();
}

namespace {

// A message with OK alone: it asks nothing.
bool OnlySays(const MessageDialogRequest& request) {
    // Starts at 1 because index 0 is the OK button. That one is not checked, so a request with no
    // visible button counts as well.
    for (int i = 1; i < kButtonCount; ++i)
        if (request.visible[i]) return false;
    return true;
}

} // namespace

int TFormDlg::Show(const MessageDialogRequest& request) {
    // A message nobody could close goes where the caller can read it, and the run goes on to
    // its end (with its code) instead of waiting for ever.
    if (OnlySays(request) && MessagesToErrorStream) {
        const std::string line = "tessaro: " + request.title + ": " + request.message + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // The caller gets the same answer as if OK had been pressed.
        return mrOk;
    }
    setWindowTitle(QString::fromStdString(request.title));
    // Made once, at the first message that needs a window, and then released; later messages reuse
    // pictures_.
    if (pictureSource_) {
        pictures_ = pictureSource_();
        pictureSource_ = nullptr;
    }
    ImageDlg->setPixmap(PictureFor(request.picture));
    LabelDlg->setText(QString::fromStdString(request.message));
    auto row = buttons();
    QPushButton* first = nullptr;
    // The window is reused, so each button is set again, hidden ones included, to leave nothing of
    // the previous message. The first visible one gets the focus: with byes, bno and bcancel
    // shown, that is byes.
    for (int i = 0; i < kButtonCount; ++i) {
        row[i]->setText(QString::fromStdString(request.captions[i]));
        row[i]->setToolTip(QString::fromStdString(request.hints[i]));
        row[i]->setVisible(request.visible[i]);
        if (request.visible[i] && !first) first = row[i];
    }
    if (first) first->setFocus();
    // The size must settle before the move, which uses it for centring: with the owner's centre at
    // (500, 400) and a 500 by 200 window, whose own centre is (249, 99), the corner goes to (251,
    // 301).
    adjustSize();
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        move(owner->geometry().center() - rect().center());
    // Has to come before exec, which does not return until the message is answered.
    scripted_run::ReportMessageDialog(request.title, request.message);
    return exec();
}

// Works even when bcancel is hidden, so a caller must expect mrCancel from any message shown in
// the window.
void TFormDlg::reject() {
    ActionDlgExitExecute();
}

void TFormDlg::ActionDlgExitExecute() {
    done(mrCancel);
}
