#pragma once

#include "crypto/RandomPool.h"
#include "options/PasswordWindowValues.h"

#include <QDialog>

class MessageDialogs;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TFileDialogSpec;
class TLinkLabel;
struct Settings;

// The keyfile and password generator. One instance for the whole run, owned by the main window.
// Mouse moves, typed keys and loaded files feed three entropy pools; with the seed file "rnd" and
// a random block they make keyfiles and suggested passwords. Every close renews the seed file.
class TFormKF : public QDialog {
    Q_OBJECT

public:
    explicit TFormKF(QWidget* parent = nullptr);
    ~TFormKF() override;
    // Overwrites its entropy pools and random block; the destructor does the same.
    void WipeSecrets();

    KeyfileWindowValues values;
    MessageDialogs* messageDialogs = nullptr;
    const Settings* settings = nullptr; // the keyfile size limit

    TLinkLabel* ImageInfoKF = nullptr;
    QGroupBox* GroupBoxKF = nullptr;
    QLineEdit* EditEnt = nullptr;
    QProgressBar* ProgressBarKF = nullptr;
    QPushButton* ButtonKFLoadFile = nullptr;
    QPushButton* ButtonKF = nullptr;
    QPushButton* ButtonPWfromhash = nullptr;
    QLineEdit* EditPWfromhash = nullptr;
    QLineEdit* EditSuggestPW = nullptr;
    QSpinBox* SpinEditSuggestPW = nullptr;
    QPushButton* ButtonSuggestPW = nullptr;
    QCheckBox* CheckBoxSuggestPW = nullptr;
    TFileDialogSpec* SaveDialogKF = nullptr;
    TFileDialogSpec* OpenDialogKF = nullptr;
    QWidget* ButtonPanelKF = nullptr;
    QPushButton* ButtonPanelKFOK = nullptr;

    // Ctrl+F9: fresh pools and random block, then the dialog, modally.
    void ctrlF9Execute();

    void ButtonKFClick();
    void ButtonSuggestPWClick();
    void ButtonPWfromhashClick();
    void ButtonKFLoadFileClick();
    // Renews the seed file; runs at every close.
    void RefreshSeedFile();

public slots:
    void done(int result) override;
    void reject() override { done(2); } // Esc

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MixKeyfileRandom(TKeyfileBuffer& buffer);
    void StartPools();
    void AddToBar(int amount);

    THashContext mousePool_{};
    THashContext keyPool_{};
    THashContext filePool_{};
    TRandomBlock randomBlock_{};
};
