#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// Floating feedback while items are dragged out of the browser: a borderless, half-transparent
// window that the drag code fills, shows, moves with the pointer and hides. No behaviour of its
// own. One instance for the whole run, owned by the main window.
class TFormDrop : public QDialog {
    Q_OBJECT

public:
    explicit TFormDrop(QWidget* parent = nullptr);

    QFrame* PanelDragDrop = nullptr;
    QFrame* ShapeDragDrop = nullptr;
    QLabel* ImageDragOp = nullptr; // the drag operation
    QLabel* LabelDragTitle = nullptr;
    QLabel* LabelDragFolder = nullptr;
    QLabel* LabelDragFile = nullptr;
    QLabel* ImageDragFolder = nullptr;
    QLabel* ImageDragFile = nullptr;
};
