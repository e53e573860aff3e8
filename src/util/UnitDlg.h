#pragma once

#include "util/MessageDialog.h"

#include <QDialog>
#include <QPixmap>
#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// Without a screen to show a window on (the offscreen or minimal platform) and without test steps
// to answer it, nobody can ever close one.
bool NobodyCanAnswer();

// The message dialog window: a picture chosen by the title, the message, and a row of up to six
// buttons. Esc and the close box give mrCancel.
class TFormDlg : public QDialog, public MessageDialogs {
    Q_OBJECT

public:
    explicit TFormDlg(QWidget* parent = nullptr);

    int Show(const MessageDialogRequest& request) override;
    // The program's own pictures for information, warning and error; until they are given (or
    // when one is empty) the style's standard pictures stand in.
    void SetPictures(const QPixmap& info, const QPixmap& warning, const QPixmap& error);
    // Or what makes them, called when the first box shows (most runs that show no main window
    // show no box); SetPictures replaces it.
    void SetPictureSource(std::function<std::array<QPixmap, 3>()> source);

    QLabel* ImageDlg = nullptr;
    QLabel* LabelDlg = nullptr;
    QWidget* PanelDlg = nullptr;
    QPushButton* bok = nullptr;
    QPushButton* byesall = nullptr;
    QPushButton* byes = nullptr;
    QPushButton* bno = nullptr;
    QPushButton* bcancel = nullptr;
    QPushButton* babort = nullptr;
    // Set where the program runs with nobody to answer (NobodyCanAnswer): a message with OK alone
    // goes to the error stream, "tessaro: TITLE: MESSAGE", instead of waiting for ever.
    bool MessagesToErrorStream = false;

public slots:
    void reject() override; // Esc and the close box

private:
    void ActionDlgExitExecute();
    QPixmap PictureFor(DialogPicture picture) const;
    std::array<QPushButton*, kButtonCount> buttons() const;
    std::array<QPixmap, 3> pictures_;
    std::function<std::array<QPixmap, 3>()> pictureSource_;
};
