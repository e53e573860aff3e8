#include "options/UnitKF.h"

#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormKF::TFormKF(QWidget* parent) : QDialog(parent) {
    setObjectName("FormKF");
    ImageInfoKF = NewNamed<QLabel>(this, "ImageInfoKF");
    GroupBoxKF = NewNamed<QGroupBox>(this, "GroupBoxKF");
    EditEnt = NewNamed<QLineEdit>(GroupBoxKF, "EditEnt");
    ProgressBarKF = NewNamed<QProgressBar>(GroupBoxKF, "ProgressBarKF");
    ButtonKFLoadFile = NewNamed<QPushButton>(GroupBoxKF, "ButtonKFLoadFile");
    ButtonKF = NewNamed<QPushButton>(GroupBoxKF, "ButtonKF");
    ButtonPWfromhash = NewNamed<QPushButton>(GroupBoxKF, "ButtonPWfromhash");
    EditSuggestPW = NewNamed<QLineEdit>(this, "EditSuggestPW");
    SpinEditSuggestPW = NewNamed<QSpinBox>(this, "SpinEditSuggestPW");
    ButtonSuggestPW = NewNamed<QPushButton>(this, "ButtonSuggestPW");
    CheckBoxSuggestPW = NewNamed<QCheckBox>(this, "CheckBoxSuggestPW");
    SaveDialogKF = new TFileDialogSpec("SaveDialogKF", this);
    OpenDialogKF = new TFileDialogSpec("OpenDialogKF", this);
    ButtonPanelKF = MakeButtonPanel(this, "ButtonPanelKF", &ButtonPanelKFOK, nullptr);

    auto* group = new QGridLayout(GroupBoxKF);
    group->addWidget(EditEnt, 0, 0, 1, 3);
    group->addWidget(ProgressBarKF, 1, 0, 1, 3);
    group->addWidget(ButtonKFLoadFile, 2, 0);
    group->addWidget(ButtonKF, 2, 1);
    group->addWidget(ButtonPWfromhash, 2, 2);
    auto* suggest = new QGridLayout;
    suggest->addWidget(EditSuggestPW, 0, 0);
    suggest->addWidget(SpinEditSuggestPW, 0, 1);
    suggest->addWidget(ButtonSuggestPW, 0, 2);
    suggest->addWidget(CheckBoxSuggestPW, 1, 0, 1, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ImageInfoKF);
    outer->addWidget(GroupBoxKF);
    outer->addLayout(suggest);
    outer->addStretch(1);
    outer->addWidget(ButtonPanelKF);
}
