#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class TFormKivch;

// Every named control, menu, menu item, dialog setting and the tray icon of the main window, by
// name. Built once with the window: the controls the pages make in code, then whatever the window
// design (src/app/design) adds. Later work gives these controls behaviour and a finer layout; it
// finds them here and never makes a second control of the same name.
struct DesignedControls {
    QHash<QString, QObject*> byName;
    // The controls the text map assigns to, by their index in the generated target table.
    std::vector<QObject*> textTargets;

    QObject* Find(const QString& name) const { return byName.value(name, nullptr); }
    template <class T> T* Get(const QString& name) const { return qobject_cast<T*>(Find(name)); }
};

// Makes the controls of the design that the window's code has not made, and fills the name table.
void BuildMainWindowDesign(TFormKivch& form);

// What a designed menu item or button does: its trigger or click runs run on the window.
struct DesignedCommand {
    std::string name;
    std::function<void(TFormKivch&)> run;
};
// Connects each command's control; a name the design does not hold is passed over.
void ConnectDesignedCommands(TFormKivch& form, const std::vector<DesignedCommand>& commands);
// A drop-down button: a click opens the menu at the button's left edge, just below it.
void ConnectDropDownMenu(TFormKivch& form, const QString& button, const QString& menu);

// The settings of one of the window's file or folder dialogs; its window title is the dialog's
// title. It never shows itself: the dialog helpers open the real dialog with these settings.
class TFileDialogSettings : public QWidget {
    Q_OBJECT

public:
    explicit TFileDialogSettings(QWidget* parent);
};

// The title of the window's file or folder dialog named dialog (its settings' window title);
// empty when the design has no such dialog.
std::string DesignedDialogTitle(const TFormKivch& form, const char* dialog);
