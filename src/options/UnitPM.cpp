#include "options/UnitPM.h"

#include "util/SmallWindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormPM::TFormPM(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPM");
    StringGridPM = NewNamed<QTableWidget>(this, "StringGridPM");
    StringGridPM->setColumnCount(4);
    StringGridPM->verticalHeader()->hide();
    LabelTitlePM1 = NewNamed<QLabel>(this, "LabelTitlePM1");
    LabelTitlePM2 = NewNamed<QLabel>(this, "LabelTitlePM2");
    LableListPath1 = NewNamed<QLabel>(this, "LableListPath1");
    LableListPath2 = NewNamed<QLabel>(this, "LableListPath2");
    LableListPath3 = NewNamed<QLabel>(this, "LableListPath3");
    LabelPMadd = new TLinkLabel("LabelPMadd", this);
    LabelPMremove = new TLinkLabel("LabelPMremove", this);
    LablePMHint = NewNamed<QLabel>(this, "LablePMHint");
    LablePMHint->setWordWrap(true);
    ImageInfoPM1 = NewNamed<QLabel>(this, "ImageInfoPM1");
    ctrlpm = NewNamed<QPushButton>(this, "ctrlpm");
    ButtonEditNamePw = NewNamed<QPushButton>(this, "ButtonEditNamePw");
    PopupMenuPM = NewNamed<QMenu>(this, "PopupMenuPM");
    for (const char* item : {"mnew", "mpw", "mnote", "mremove", "mreset", "mpwreset", "mpwexplore"})
        NewMenuItem(PopupMenuPM, item);
    PopupMenuExport = NewNamed<QMenu>(this, "PopupMenuExport");
    for (const char* item : {"pmexp", "pmexpenc", "pmexpplain"})
        NewMenuItem(PopupMenuExport, item);
    PopupMenuReset = NewNamed<QMenu>(this, "PopupMenuReset");
    for (const char* item : {"MenuItemPWreset", "MenuItemPRsingle", "MenuItemPR"})
        NewMenuItem(PopupMenuReset, item);
    ctrlpm->setMenu(PopupMenuPM);
    ButtonEditNamePw->setMenu(PopupMenuReset);
    ButtonPanelPM = MakeButtonPanel(this, "ButtonPanelPM", &ButtonPanelPMOK, &ButtonPanelPMCancel);

    auto* titles = new QHBoxLayout;
    titles->addWidget(LabelTitlePM1);
    titles->addWidget(LabelTitlePM2);
    titles->addStretch(1);
    titles->addWidget(ctrlpm);
    auto* paths = new QHBoxLayout;
    for (QWidget* part : std::initializer_list<QWidget*>{ImageInfoPM1, LableListPath1,
                                                         LableListPath3, LableListPath2, LabelPMadd,
                                                         LabelPMremove, ButtonEditNamePw})
        paths->addWidget(part);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(titles);
    outer->addWidget(StringGridPM, 1);
    outer->addLayout(paths);
    outer->addWidget(LablePMHint);
    outer->addWidget(ButtonPanelPM);
}
