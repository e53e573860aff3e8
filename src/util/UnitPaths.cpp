/*
 * Builds the read-only window of lines and sends Esc and the close box through one exit, which
 * ends the modal run with result 2.
 */
#include "util/UnitPaths.h"

#include "util/SmallWindowParts.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPaths::TFormPaths(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPaths");
    setMinimumSize(600, 300);
    MemoPaths = new QPlainTextEdit(this);
    MemoPaths->setObjectName("MemoPaths");
    MemoPaths->setReadOnly(true);
    MemoPaths->setFrameShape(QFrame::NoFrame);
    MemoPaths->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A long line is not broken over several rows, so one row is one line of the text.
    MemoPaths->setLineWrapMode(QPlainTextEdit::NoWrap);
    ButtonPanelPaths = MakeButtonPanel(this, "ButtonPanelPaths", &ButtonPanelPathsOK, nullptr);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(MemoPaths, 1);
    outer->addWidget(ButtonPanelPaths);
}

// Overridden because QDialog's own reject would end with 0, not 2.
void TFormPaths::reject() {
    ActionathsExitExecute();
}

void TFormPaths::ActionathsExitExecute() {
    done(2);
}

void TFormPaths::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnOwner(this);
}
