/*
 * Collects randomness from the user and turns it into keyfiles, suggested passwords and a renewed
 * seed file. The event filter and the file button feed three hash pools, and MixKeyfileRandom
 * combines copies of them with the random block and a buffer that its callers first fill from the
 * seed file. Making a keyfile or password then replaces the random block and empties the bar,
 * while the pools go on collecting until StartPools. Closing goes through done, which writes a new
 * seed before the dialog ends. Hashing a file into a password is separate and uses none of this.
 */
#include "options/UnitKF.h"

#include "config/Settings.h"
#include "crypto/CipherCodes.h"
#include "crypto/Whirlpool.h"
#include "options/PasswordTools.h"
#include "platform/SecureRandom.h"
#include "util/FileDialogs.h"
#include "util/FileDigests.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <sys/stat.h>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

// A buffer wiped when it goes out of scope.
struct ScopedKeyfileBuffer {
    TKeyfileBuffer bytes{};
    // Random bytes replace the zeros of the initializer before the owner goes on to read the seed,
    // so the buffer does not start as a known block.
    ScopedKeyfileBuffer() { platform::FillSecureRandom(bytes.data(), bytes.size()); }
    ~ScopedKeyfileBuffer() { WipeBytes(bytes.data(), bytes.size()); }
};

} // namespace

TFormKF::TFormKF(QWidget* parent) : QDialog(parent) {
    setObjectName("FormKF");
    ImageInfoKF = new TLinkLabel("ImageInfoKF", this);
    ImageInfoKF->setText("(i)");
    GroupBoxKF = NewNamed<QGroupBox>(this, "GroupBoxKF");
    EditEnt = NewNamed<QLineEdit>(GroupBoxKF, "EditEnt");
    ProgressBarKF = NewNamed<QProgressBar>(GroupBoxKF, "ProgressBarKF");
    // The bar is a rough guide for the user: nothing here reads it to decide whether a keyfile may
    // be made.
    ProgressBarKF->setRange(0, 4096);
    ProgressBarKF->setValue(16);
    ProgressBarKF->setTextVisible(false);
    ButtonKFLoadFile = NewNamed<QPushButton>(GroupBoxKF, "ButtonKFLoadFile");
    ButtonKF = NewNamed<QPushButton>(this, "ButtonKF");
    ButtonPWfromhash = NewNamed<QPushButton>(this, "ButtonPWfromhash");
    EditPWfromhash = NewNamed<QLineEdit>(this, "EditPWfromhash");
    EditPWfromhash->setReadOnly(true);
    EditSuggestPW = NewNamed<QLineEdit>(this, "EditSuggestPW");
    SpinEditSuggestPW = NewNamed<QSpinBox>(this, "SpinEditSuggestPW");
    SpinEditSuggestPW->setRange(4, 64);
    SpinEditSuggestPW->setValue(12);
    ButtonSuggestPW = NewNamed<QPushButton>(this, "ButtonSuggestPW");
    CheckBoxSuggestPW = NewNamed<QCheckBox>(this, "CheckBoxSuggestPW");
    CheckBoxSuggestPW->setChecked(true);
    SaveDialogKF = new TFileDialogSpec("SaveDialogKF", this);
    OpenDialogKF = new TFileDialogSpec("OpenDialogKF", this);
    ButtonPanelKF = MakeButtonPanel(this, "ButtonPanelKF", &ButtonPanelKFOK, nullptr);
    // Enter in the key field feeds the pool; it must not close the window.
    ButtonPanelKFOK->setDefault(false);
    ButtonPanelKFOK->setAutoDefault(false);

    auto* group = new QGridLayout(GroupBoxKF);
    group->addWidget(EditEnt, 0, 0);
    group->addWidget(ButtonKFLoadFile, 0, 1);
    group->addWidget(ProgressBarKF, 1, 0, 1, 2);
    group->setRowMinimumHeight(2, 60); // room to move the mouse in
    auto* keyfile = new QGridLayout;
    keyfile->addWidget(ButtonKF, 0, 0);
    keyfile->addWidget(EditPWfromhash, 1, 0);
    keyfile->addWidget(ButtonPWfromhash, 1, 1);
    keyfile->addWidget(EditSuggestPW, 2, 0);
    keyfile->addWidget(SpinEditSuggestPW, 2, 1);
    keyfile->addWidget(ButtonSuggestPW, 2, 2);
    keyfile->addWidget(CheckBoxSuggestPW, 3, 0, 1, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ImageInfoKF);
    outer->addWidget(GroupBoxKF);
    outer->addLayout(keyfile);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelKF);

    // Without tracking, Qt reports mouse moves only while a button is held. The dialog and the
    // group box both need it, as each gets the moves over its own area.
    setMouseTracking(true);
    GroupBoxKF->setMouseTracking(true);
    GroupBoxKF->installEventFilter(this);
    installEventFilter(this);
    EditEnt->installEventFilter(this);
    // The pools must be started before events or a seed refresh use them; ctrlF9Execute starts
    // them again at each opening.
    StartPools();

    connect(ImageInfoKF, &TLinkLabel::clicked, this, [this] {
        if (messageDialogs) messageDialogs->ShowInfoMessage(values.InfoHint);
    });
    connect(ButtonKF, &QPushButton::clicked, this, [this] { ButtonKFClick(); });
    connect(ButtonSuggestPW, &QPushButton::clicked, this, [this] { ButtonSuggestPWClick(); });
    connect(ButtonPWfromhash, &QPushButton::clicked, this, [this] { ButtonPWfromhashClick(); });
    connect(ButtonKFLoadFile, &QPushButton::clicked, this, [this] { ButtonKFLoadFileClick(); });
}

TFormKF::~TFormKF() {
    WipeSecrets();
}

void TFormKF::WipeSecrets() {
    // The whole hash context is overwritten, with its internal state and buffered input, since
    // both derive from what the user moved, typed or loaded.
    for (THashContext* pool : {&mousePool_, &keyPool_, &filePool_})
        WipeBytes(pool, sizeof *pool);
    WipeBytes(randomBlock_.data(), randomBlock_.size());
}

// Drops what the pools had gathered and puts them back to the start of a hash, beside a new random
// block.
void TFormKF::StartPools() {
    MakeRandomBlock(randomBlock_);
    WhirlpoolStart(mousePool_);
    WhirlpoolStart(keyPool_);
    WhirlpoolStart(filePool_);
}

void TFormKF::ctrlF9Execute() {
    StartPools();
    exec();
}

void TFormKF::AddToBar(int amount) {
    // Qt ignores a value beyond the range, so the sum is capped: at 4095, adding 3 shows 4096
    // instead of leaving the bar one short.
    ProgressBarKF->setValue(std::min(ProgressBarKF->maximum(), ProgressBarKF->value() + amount));
}

// The buffer is both input and output: callers load the seed into it first. Because copies are
// consumed, a second keyfile in the same session still draws on the earlier moves and keys.
void TFormKF::MixKeyfileRandom(TKeyfileBuffer& buffer) {
    // The pools stay as they are: copies are mixed in.
    THashContext mouse = mousePool_, key = keyPool_, file = filePool_;
    MakeKeyfileBytes(buffer, values.SeedFilePath, randomBlock_, mouse, key, file);
    for (THashContext* copy : {&mouse, &key, &file})
        WipeBytes(copy, sizeof *copy);
}

bool TFormKF::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && (watched == GroupBoxKF || watched == this)) {
        // The position is relative to the watched widget. The event is only observed and still
        // goes on to the base class.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        AddMouseEntropy(mousePool_, at.x(), at.y());
        AddToBar(3);
    } else if (event->type() == QEvent::KeyPress && watched == EditEnt) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys such as Shift bring no text and add nothing. Of the first character just the low
        // eight bits enter the pool, so U+0416 adds 0x16.
        if (!typed.isEmpty()) {
            AddKeyEntropy(keyPool_, static_cast<char>(typed[0].unicode() & 0xFF));
            AddToBar(2);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormKF::ButtonKFLoadFileClick() {
    FileDialogRequest request;
    request.title = Text(OpenDialogKF->title);
    const std::string path = AskFileToOpen(this, request);
    if (path.empty()) return;
    if (!AddFileEntropy(filePool_, path)) {
        if (messageDialogs) messageDialogs->ShowErrorMessage(values.CannotOpenText);
        return;
    }
    // A size that can't be read counts as 0, and large files count as 512: a 20-byte path to a 100
    // KB file adds 2 + 20 + 512 = 534 to the bar.
    struct stat info {};
    const int64_t size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    AddToBar(2 + static_cast<int>(path.size()) + static_cast<int>(std::min<int64_t>(size, 512)));
}

void TFormKF::ButtonKFClick() {
    FileDialogRequest request;
    request.title = Text(SaveDialogKF->title);
    request.fileName = "KeyFile";
    std::string target = AskFileToSave(this, request);
    // Cancelling the dialog is reported as "not created"; the pools, block and bar stay as they
    // were.
    if (target.empty()) {
        if (messageDialogs) messageDialogs->ShowWarningMessage(values.NotCreatedText);
        return;
    }
    ScopedKeyfileBuffer buffer;
    // The seed is read before mixing, so that the pools and the random block act on it.
    ReadSeedBytes(values.SeedFilePath, buffer.bytes);
    MixKeyfileRandom(buffer.bytes);
    if (!WriteRandomBytesFile(target, buffer.bytes) && messageDialogs)
        messageDialogs->ShowErrorMessage(values.NotCreatedText + ": " + target);
    // A new block, even after a failed write, keeps the next result from starting with the same
    // one.
    MakeRandomBlock(randomBlock_);
    ProgressBarKF->setValue(0);
}

void TFormKF::ButtonSuggestPWClick() {
    ScopedKeyfileBuffer buffer;
    ReadSeedBytes(values.SeedFilePath, buffer.bytes);
    MixKeyfileRandom(buffer.bytes);
    std::string password =
        SuggestPassword(buffer.bytes, SpinEditSuggestPW->value(), CheckBoxSuggestPW->isChecked());
    EditSuggestPW->setText(QString::fromStdString(password));
    // The local copy is wiped once shown; the edit field keeps its own text for the user to copy.
    WipeText(password);
    MakeRandomBlock(randomBlock_);
    ProgressBarKF->setValue(0);
}

void TFormKF::ButtonPWfromhashClick() {
    FileDialogRequest request;
    request.title = Text(OpenDialogKF->title);
    const std::string path = AskFileToOpen(this, request);
    if (path.empty()) return;
    std::string digest;
    // Without settings the size limit applies.
    const bool limit = !settings || settings->KeyfileSizeLimit == 1;
    // A failed hash leaves the field empty, so the result of an earlier file can't be taken for
    // this one's.
    if (HashFileBase64(digest, path, limit) != 0) digest.clear();
    EditPWfromhash->setText(QString::fromStdString(digest));
}

void TFormKF::RefreshSeedFile() {
    if (values.SeedFilePath.empty()) return;
    ScopedKeyfileBuffer buffer;
    // Old seed, pools and random block all enter the new seed, which is written back to the same
    // path. An empty path means there is no seed file to renew.
    ReadRandomSeedFile(values.SeedFilePath, buffer.bytes);
    MixKeyfileRandom(buffer.bytes);
    WriteRandomBytesFile(values.SeedFilePath, buffer.bytes);
}

void TFormKF::done(int result) {
    // The seed is renewed first, while the pools still hold this session's input. Esc comes here
    // too, through reject.
    RefreshSeedFile();
    QDialog::done(result);
}
