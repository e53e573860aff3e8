#pragma once

#include <QPoint>
#include <Qt>

class QWidget;
class TFormKivch;

// The program's own drag of browser items (while "use native drag and drop" is off): the
// feedback window FormDrop follows the pointer and says what is dragged; released outside the
// main window, the items are extracted or copied into a folder the user chooses (the folder of
// the window under the pointer cannot be read portably), or the menus pmapptosys and
// pmapptosysextract ask; released over the window, the navigation targets take the drop.

// The timer Timerdrag and the items of the two drag-out menus.
void ConnectOwnDrag(TFormKivch& form);

// The start of the drag (from the browser list's press and move); rightButton: a right drag.
void BeginOwnDrag(TFormKivch& form, bool rightButton);
bool OwnDragRunning(TFormKivch& form);
// Fills the feedback window and starts Timerdrag; nothing when no item is marked.
void PrepareDragFeedback(TFormKivch& form);
// One tick of Timerdrag with the pointer at pointer (screen coordinates).
void TimerdragTimer(TFormKivch& form, QPoint pointer);
// The release: pointer in screen coordinates, the keys held, escHeld when Esc is down.
void EndOwnDrag(TFormKivch& form, QPoint pointer, Qt::KeyboardModifiers keys, bool escHeld);

// Lets the control and every control inside it show a picture of what is dragged from it; the
// main window does it for itself at its first show.
void EnableDragImages(QWidget* control);
// True when the control, or a control around it, was let show drag pictures.
bool ShowsDragImages(const QWidget* control);
