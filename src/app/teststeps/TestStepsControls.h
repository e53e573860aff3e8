#pragma once

#include "app/teststeps/TestStepsText.h"

#include <functional>
#include <vector>

class QObject;
class QWidget;

// The windows and named controls that the test steps reach, found by objectName.

// The main window (objectName "Formkivch"); null before it exists.
QWidget* TestMainWindow();

// The window a user's key or screenshot meets: the open modal window, else the active window,
// else the main window. A window just closed can stay "active" for a moment: only shown ones count.
QWidget* ShownActiveWindow();

// The program's windows, shown or not: the main window first, then the others by objectName.
// Menus, tool tips and Qt's own pop-ups are parts of their windows, not windows.
std::vector<QWidget*> TestWindows();

// A window's named widgets, actions and tray icons in creation order, depth first. Windows it
// owns are left to their own walk; its menus are part of it.
void ForEachNamedControl(QWidget* window, const std::function<void(QObject*)>& visit);

// The name a dump gives a control: bare in the main window, "WINDOW/NAME" elsewhere.
std::string DumpName(QWidget* window, QObject* control);

// Finds a control: in the named window, else in the active modal window, then the main window,
// then the other windows. With shownOnly, windows other than the main window count only while
// they are shown (a step acts on a dialog once it is open).
QObject* FindTestControl(const ControlPath& path, bool shownOnly);
