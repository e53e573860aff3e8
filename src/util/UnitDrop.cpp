/*
 * Builds a see-through window of three rows, each with a picture label on the left and wrapped
 * text on the right: operation and title, folder, file. The constructor does all the work here;
 * the labels start empty and are filled through the public members.
 */
#include "util/UnitDrop.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* NamedLabel(const char* name, QWidget* parent, bool wrapped) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(wrapped);
    // Plain text keeps a file name that looks like markup from being rendered as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TFormDrop::TFormDrop(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDrop");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Showing the window must not take the keyboard focus from the one where the drag began.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window floats near the pointer, so mouse events have to pass it by.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(0.5);

    PanelDragDrop = new QFrame(this);
    PanelDragDrop->setObjectName("PanelDragDrop");
    ShapeDragDrop = new QFrame(PanelDragDrop);
    ShapeDragDrop->setObjectName("ShapeDragDrop");
    // Selecting by object name keeps the border off the labels inside, which are frames too.
    ShapeDragDrop->setStyleSheet("#ShapeDragDrop { background-color: rgb(192, 205, 219); "
                                 "border: 1px solid rgb(154, 180, 209); }");
    ImageDragOp = NamedLabel("ImageDragOp", ShapeDragDrop, false);
    LabelDragTitle = NamedLabel("LabelDragTitle", ShapeDragDrop, true);
    ImageDragFolder = NamedLabel("ImageDragFolder", ShapeDragDrop, false);
    LabelDragFolder = NamedLabel("LabelDragFolder", ShapeDragDrop, true);
    ImageDragFile = NamedLabel("ImageDragFile", ShapeDragDrop, false);
    LabelDragFile = NamedLabel("LabelDragFile", ShapeDragDrop, true);

    auto* grid = new QGridLayout(ShapeDragDrop);
    grid->addWidget(ImageDragOp, 0, 0);
    grid->addWidget(LabelDragTitle, 0, 1);
    grid->addWidget(ImageDragFolder, 1, 0);
    grid->addWidget(LabelDragFolder, 1, 1);
    grid->addWidget(ImageDragFile, 2, 0);
    grid->addWidget(LabelDragFile, 2, 1);
    // Spare width goes to the text column, and the pictures stay narrow.
    grid->setColumnStretch(1, 1);
    auto* panelLayout = new QVBoxLayout(PanelDragDrop);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ShapeDragDrop);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PanelDragDrop);
}
