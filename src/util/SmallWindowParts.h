#pragma once

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QDialog;
class QPushButton;

// Parts shared by the program's small windows.

// A label that acts like a link: hand cursor, and clicked() when the mouse is released on it.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(const QString& name, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An empty panel that covers a row of controls: while it is visible the covered controls are
// hidden, whoever shows or hides it.
class TCoverPanel : public QWidget {
    Q_OBJECT

public:
    TCoverPanel(const QString& name, QWidget* parent);

    std::vector<QWidget*> covered;
    void setVisible(bool visible) override;
};

// What a window's file dialog is opened with; its title comes from the language texts by name.
class TFileDialogSpec : public QObject {
    Q_OBJECT

public:
    TFileDialogSpec(const QString& name, QObject* parent);

    QString title;
    QString folder;
    QString defaultSuffix; // without the dot
};

// A row of buttons at the bottom of a dialog, right-aligned: <name>OK (result 1) and, unless
// cancel is null, <name>Cancel (result 2).
QWidget* MakeButtonPanel(QDialog* dialog, const QString& name, QPushButton** ok,
                         QPushButton** cancel);

// A control of the window design, created with its objectName.
template <class T> T* NewNamed(QWidget* parent, const char* name) {
    auto* control = new T(parent);
    control->setObjectName(name);
    return control;
}

// A menu item of a design menu, created with its objectName.
QAction* NewMenuItem(QMenu* menu, const char* name);

// Runs action when the left mouse button is released over a plain label of a design, which has
// no click signal of its own.
void OnLabelClick(QWidget* label, std::function<void()> action);
// The edit takes no line break, typed or pasted: what it holds is one line of a file.
void TakeOneLineOnly(QLineEdit* edit);
// Whether OnLabelClick gave the label an action.
bool HasLabelClick(const QWidget* label);

// `label` shows `icon` at `size` pixels square. The picture is made when the label first shows:
// making it reads the style's files, and most such labels never show in a run.
void SetPictureWhenShown(QLabel* label, const QIcon& icon, int size);

// Puts a window in the middle of the window that owns it (when that one is shown).
void CenterOnOwner(QWidget* window);
