#include "options/UnitPW.h"

#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TFormPW::TFormPW(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPW");
    LabelPWpass = NewNamed<QLabel>(this, "LabelPWpass");
    EditPWpass = NewNamed<QLineEdit>(this, "EditPWpass");
    EditPWpass->setEchoMode(QLineEdit::Password);
    LabelPWconfirm = NewNamed<QLabel>(this, "LabelPWconfirm");
    EditPWconfirm = NewNamed<QLineEdit>(this, "EditPWconfirm");
    EditPWconfirm->setEchoMode(QLineEdit::Password);
    LabelPWkeyfile = NewNamed<QLabel>(this, "LabelPWkeyfile");
    EditPWkeyfile = NewNamed<QLineEdit>(this, "EditPWkeyfile");
    ButtonPWkeyfile = NewNamed<QPushButton>(this, "ButtonPWkeyfile");
    ButtonEditNamePw = NewNamed<QPushButton>(this, "ButtonEditNamePw");
    CheckBoxEncFn = NewNamed<QCheckBox>(this, "CheckBoxEncFn");
    CheckBoxIntPw = NewNamed<QCheckBox>(this, "CheckBoxIntPw");
    CheckBoxShowPWField = NewNamed<QCheckBox>(this, "CheckBoxShowPWField");
    CheckBoxKeepPW = NewNamed<QCheckBox>(this, "CheckBoxKeepPW");
    PopupMenuPW = NewNamed<QMenu>(this, "PopupMenuPW");
    for (const char* item : {"mpwmreset", "mpwreset", "mpwexplore", "mpwman", "mpwpr"})
        NewMenuItem(PopupMenuPW, item);
    ButtonEditNamePw->setMenu(PopupMenuPW);
    OpenDialogKF = new TFileDialogSpec("OpenDialogKF", this);
    ButtonPanelPW = MakeButtonPanel(this, "ButtonPanelPW", &ButtonPanelPWOK, &ButtonPanelPWCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(LabelPWpass, 0, 0);
    grid->addWidget(EditPWpass, 0, 1);
    grid->addWidget(ButtonEditNamePw, 0, 2);
    grid->addWidget(LabelPWconfirm, 1, 0);
    grid->addWidget(EditPWconfirm, 1, 1);
    grid->addWidget(LabelPWkeyfile, 2, 0);
    grid->addWidget(EditPWkeyfile, 2, 1);
    grid->addWidget(ButtonPWkeyfile, 2, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    for (QWidget* box : {CheckBoxEncFn, CheckBoxIntPw, CheckBoxShowPWField, CheckBoxKeepPW})
        outer->addWidget(box);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelPW);
}
