/*
 * Runs a password prompt with a confirmation, an optional keyfile, a strength bar and a menu of
 * quick picks. The constructor builds the widgets by hand and connects their signals to the click
 * handlers. While the window is open the text lives in the fields; done() moves it into typed_ and
 * clears them, and TakeTyped() then hands it over and wipes that store. A separate set, entries_,
 * is filled by SetEntries and is not touched by closing the window. The handlers that report
 * something need messageDialogs to be set beforehand.
 */
#include "options/UnitPW.h"

#include "config/Settings.h"
#include "options/PasswordTools.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/MessageDialog.h"
#include "util/PasswordStrength.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Passwords cross between Qt and std::string as UTF-8 here and in Q below. The keyfile path uses
// TextBytes and SetTextKeepingBytes instead, so don't mix the two routes for one field.
std::string Text(const QString& text) {
    return text.toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TFormPW::TFormPW(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPW");
    LabelPWpass = NewNamed<QLabel>(this, "LabelPWpass");
    EditPWpass = NewNamed<QLineEdit>(this, "EditPWpass");
    EditPWpass->setEchoMode(QLineEdit::Password);
    LabelPWconfirm = NewNamed<QLabel>(this, "LabelPWconfirm");
    EditPWconfirm = NewNamed<QLineEdit>(this, "EditPWconfirm");
    EditPWconfirm->setEchoMode(QLineEdit::Password);
    LabelPWkeyfile = new TLinkLabel("LabelPWkeyfile", this);
    EditPWkeyfile = NewNamed<QLineEdit>(this, "EditPWkeyfile");
    ButtonPWkeyfile = NewNamed<QPushButton>(this, "ButtonPWkeyfile");
    ButtonPWkeyfile->setText("...");
    PanelKF = new TCoverPanel("PanelKF", this);
    PanelKF->covered = {EditPWkeyfile, ButtonPWkeyfile};
    ButtonEditNamePw = NewNamed<QPushButton>(this, "ButtonEditNamePw");
    CheckBoxEncFn = NewNamed<QCheckBox>(this, "CheckBoxEncFn");
    CheckBoxIntPw = NewNamed<QCheckBox>(this, "CheckBoxIntPw");
    CheckBoxShowPWField = NewNamed<QCheckBox>(this, "CheckBoxShowPWField");
    CheckBoxKeepPW = NewNamed<QCheckBox>(this, "CheckBoxKeepPW");
    ShapePW = NewNamed<QWidget>(this, "ShapePW");
    // A plain QWidget paints its palette's Window colour only with this flag on;
    // RatePasswordStrength relies on it to colour the bar. Height 0 keeps the bar out of sight
    // until a rating gives it one.
    ShapePW->setAutoFillBackground(true);
    ShapePW->setFixedHeight(0);

    PopupMenupw = NewNamed<QMenu>(this, "PopupMenupw");
    QAction* reset = NewMenuItem(PopupMenupw, "mpwreset");
    QAction* explore = NewMenuItem(PopupMenupw, "mpwexplore");
    PopupMenupwman = NewNamed<QMenu>(this, "PopupMenupwman");
    QAction* resetAll = NewMenuItem(PopupMenupwman, "mpwmreset");
    QAction* rate = NewMenuItem(PopupMenupwman, "mpwpr");
    PopupMenupwman->addSeparator()->setObjectName("mpwspacer1");
    // The lambda copies n, so each action keeps its own number: the first pass makes mpwman1,
    // which calls QuickPickClick(1), and the last makes mpwman8 with 8. Capturing by reference
    // would leave a dangling loop variable.
    for (int n = 0; n < 8; ++n) {
        const std::string name = "mpwman" + std::to_string(n + 1);
        QuickPicks[static_cast<size_t>(n)] = NewMenuItem(PopupMenupwman, name.c_str());
        QuickPicks[static_cast<size_t>(n)]->setVisible(false);
        connect(QuickPicks[static_cast<size_t>(n)], &QAction::triggered, this,
                [this, n] { QuickPickClick(n + 1); });
    }
    mpwspacer2 = PopupMenupwman->addSeparator();
    mpwspacer2->setObjectName("mpwspacer2");
    mpwspacer2->setVisible(false);
    QAction* manager = NewMenuItem(PopupMenupwman, "mpwman");
    ButtonEditNamePw->setMenu(PopupMenupwman);
    ButtonPWkeyfile->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's position is relative to the button, while popup() expects screen coordinates,
    // hence the mapping.
    connect(ButtonPWkeyfile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenupw->popup(ButtonPWkeyfile->mapToGlobal(at)); });

    OpenDialogKF = new TFileDialogSpec("OpenDialogKF", this);
    ButtonPanelPW = MakeButtonPanel(this, "ButtonPanelPW", &ButtonPanelPWOK, &ButtonPanelPWCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelPWpass, 0, 0);
    grid->addWidget(EditPWpass, 0, 1);
    grid->addWidget(ButtonEditNamePw, 0, 2);
    grid->addWidget(LabelPWconfirm, 1, 0);
    grid->addWidget(EditPWconfirm, 1, 1);
    grid->addWidget(LabelPWkeyfile, 2, 0);
    grid->addWidget(EditPWkeyfile, 2, 1);
    grid->addWidget(ButtonPWkeyfile, 2, 2);
    // The cover shares row 2, columns 1 and 2, with the keyfile field and its button, so showing
    // it hides both without moving the layout.
    grid->addWidget(PanelKF, 2, 1, 1, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    for (QWidget* box : {CheckBoxEncFn, CheckBoxIntPw, CheckBoxShowPWField, CheckBoxKeepPW})
        outer->addWidget(box);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelPW);
    outer->addWidget(ShapePW);
    SetKeyfileRowCovered(true);

    connect(EditPWpass, &QLineEdit::textChanged, this, [this] { RatePasswordStrength(); });
    // Enter in either password field accepts, as OK does.
    connect(EditPWpass, &QLineEdit::returnPressed, this, [this] { done(1); });
    connect(EditPWconfirm, &QLineEdit::returnPressed, this, [this] { done(1); });
    // clicked fires for the user's clicks but not for setChecked(), so code that sets one of these
    // boxes must call its handler to get the same effect.
    connect(CheckBoxShowPWField, &QCheckBox::clicked, this, [this] { CheckBoxShowPWFieldClick(); });
    connect(CheckBoxIntPw, &QCheckBox::clicked, this, [this] { CheckBoxIntPwClick(); });
    connect(ButtonPWkeyfile, &QPushButton::clicked, this, [this] { ButtonPWkeyfileClick(); });
    connect(LabelPWkeyfile, &TLinkLabel::clicked, this, [this] { LabelPWkeyfileClick(); });
    connect(reset, &QAction::triggered, this, [this] { mpwresetClick(); });
    connect(explore, &QAction::triggered, this, [this] { mpwexploreClick(); });
    connect(resetAll, &QAction::triggered, this, [this] { mpwmresetClick(); });
    connect(rate, &QAction::triggered, this, [this] { mpwprClick(); });
    // Result 3 tells the caller that the password manager was asked for; the typed text is still
    // collected on the way out.
    connect(manager, &QAction::triggered, this, [this] { done(3); });
}

bool TFormPW::HasDefaultCaption() const {
    return Text(windowTitle()) == values.PasswordWord;
}

void TFormPW::SetKeyfileRowCovered(bool covered) {
    PanelKF->setVisible(covered);
}

bool TFormPW::KeyfileRowCovered() const {
    // isHidden() looks at the panel's own flag. isVisible() would also be false while the dialog
    // itself isn't on screen, and the row would then wrongly count as uncovered.
    return !PanelKF->isHidden();
}

// Runs on each change of the password text, including changes made by code such as a quick pick or
// the clearing in done(). A bar with windowColour set takes the dialog's background and so blends
// in.
void TFormPW::RatePasswordStrength() {
    const TStrengthBar bar = PasswordStrengthBar(Text(EditPWpass->text()));
    QPalette look = ShapePW->palette();
    look.setColor(QPalette::Window, bar.windowColour ? palette().color(QPalette::Window)
                                                     : QColor(bar.red, bar.green, bar.blue));
    ShapePW->setPalette(look);
    ShapePW->setFixedHeight(bar.height);
}

void TFormPW::CheckBoxShowPWFieldClick() {
    if (CheckBoxShowPWField->isChecked()) {
        EditPWpass->setEchoMode(QLineEdit::Normal);
        LabelPWconfirm->hide();
        EditPWconfirm->hide();
        // A readable password needs no second typing. Since the text is dropped here, unticking
        // the box brings back an empty confirmation, and only under the default caption.
        EditPWconfirm->clear();
        return;
    }
    EditPWpass->setEchoMode(QLineEdit::Password);
    if (HasDefaultCaption()) {
        LabelPWconfirm->show();
        EditPWconfirm->show();
    }
}

// Ticking the box empties both passwords, covers the keyfile row and disables the controls;
// unticking enables them again but doesn't bring the passwords back.
void TFormPW::CheckBoxIntPwClick() {
    const bool forced = CheckBoxIntPw->isChecked();
    if (forced) {
        EditPWpass->clear();
        EditPWconfirm->clear();
        SetKeyfileRowCovered(true);
    }
    // The element type is spelled out because the pointers have different classes, from which a
    // braced list can't deduce one.
    for (QWidget* control : std::initializer_list<QWidget*>{
             EditPWpass, EditPWconfirm, LabelPWkeyfile, CheckBoxKeepPW, CheckBoxShowPWField})
        control->setEnabled(!forced);
}

void TFormPW::ButtonPWkeyfileClick() {
    FileDialogRequest request;
    request.title = Text(OpenDialogKF->title);
    request.folder = PathBeforeDelimiter(TextBytes(EditPWkeyfile));
    const std::string chosen = AskFileToOpen(this, request);
    if (!chosen.empty()) SetTextKeepingBytes(EditPWkeyfile, chosen);
}

void TFormPW::done(int result) {
    // Only acceptance checks the keyfile path. If it is unusable, the early return leaves the
    // window open with its fields intact and typed_ unchanged.
    if (result == 1 && !PathBytes(EditPWkeyfile)) {
        if (messageDialogs)
            messageDialogs->ShowErrorMessage(
                UnusablePathMessage(EditPWkeyfile->text().toStdString()));
        return;
    }
    // The previous text is wiped before being replaced, as assignment alone doesn't promise to
    // overwrite old string buffers. The fields must be read before the loop below clears them, and
    // both happen before the base class ends the dialog.
    typed_.Wipe();
    typed_ = {Text(EditPWpass->text()), Text(EditPWconfirm->text()), TextBytes(EditPWkeyfile)};
    for (QLineEdit* field : {EditPWpass, EditPWconfirm, EditPWkeyfile})
        field->clear();
    QDialog::done(result);
}

void TFormPW::SetEntries(const std::string& password, const std::string& keyfile) {
    // The copy is made before the wipe because the arguments are references and might point into
    // entries_ itself. The password also serves as its own confirmation.
    PasswordEntries next{password, password, keyfile};
    ClearEntries();
    entries_ = std::move(next);
}

void TFormPW::ClearEntries() {
    entries_.Wipe();
}

void TFormPW::ShowInFields(const PasswordEntries& entries) {
    EditPWpass->setText(Q(entries.password));
    EditPWconfirm->setText(Q(entries.confirmation));
    SetTextKeepingBytes(EditPWkeyfile, entries.keyfile);
}

PasswordEntries TFormPW::TakeTyped() {
    // Copy first, then wipe: the text can be collected once per closing, and a second call gets
    // only the wiped store.
    PasswordEntries typed = typed_;
    typed_.Wipe();
    return typed;
}

void TFormPW::LabelPWkeyfileClick() {
    SetKeyfileRowCovered(!KeyfileRowCovered());
}

void TFormPW::mpwresetClick() {
    EditPWkeyfile->clear();
}

void TFormPW::mpwmresetClick() {
    EditPWpass->clear();
    EditPWconfirm->clear();
    EditPWkeyfile->clear();
}

void TFormPW::mpwexploreClick() {
    const std::string folder = PathBeforeDelimiter(TextBytes(EditPWkeyfile));
    if (folder.empty() || !messageDialogs) return;
    ShellOpenContext context;
    if (settings) context.metacharacterMode = settings->MetacharacterMode;
    context.refusedText = values.RefusedCommandText;
    // Only a failed start is reported here, with the folder's name appended. Without settings, the
    // context keeps its default metacharacterMode.
    if (ShellOpen(folder, context, *messageDialogs) == kShellOpenNotStarted)
        messageDialogs->ShowErrorMessage(values.CannotOpenText + " " + folder);
}

void TFormPW::mpwprClick() {
    const std::string password = Text(EditPWpass->text());
    if (password.empty() || !messageDialogs) return;
    messageDialogs->ShowInfoMessage(RatePassword(password, values.Strength[0], values.Strength[1],
                                                 values.Strength[2], values.Strength[3]));
}

// Numbers start at 1 and rows at 0, so pick 3 reads rows[2]. A missing list or a number past its
// end leaves the fields alone. Both fields are filled so that the confirmation matches.
void TFormPW::QuickPickClick(int number) {
    if (!quickPickList || number < 1) return;
    const auto index = static_cast<size_t>(number - 1);
    if (index >= quickPickList->rows.size()) return;
    const QString password = Q(quickPickList->rows[index].password);
    EditPWpass->setText(password);
    EditPWconfirm->setText(password);
}
