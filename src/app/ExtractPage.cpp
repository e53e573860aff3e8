#include "app/ExtractPage.h"

#include "app/WidgetNames.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* PlaceholderPage(QWidget* parent, const char* name) {
    auto* page = Named(new QWidget(parent), name);
    new QVBoxLayout(page);
    return page;
}

} // namespace

ExtractPage::ExtractPage(QWidget* parent) {
    PanelExtract = Named(new QWidget(parent), "PanelExtract");
    auto* page = new QVBoxLayout(PanelExtract);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    titleTabs = BuildTitleTabRow(PanelExtract, "PanelTitleExtract", "LabelTitleExtract",
                                 "ShapeTitleExtractb", "Shapelinkextract",
                                 {"Extract", "Advanced", "Console", "Schedule"});
    page->addWidget(titleTabs.panel);

    auto* holder = new QWidget(PanelExtract);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(8, 8, 8, 8);
    BuildOptions(holder);
    OptionsExtractAdv = PlaceholderPage(holder, "OptionsExtractAdv");
    ConsoleExtract = PlaceholderPage(holder, "ConsoleExtract");
    mConsoleCreateExt = Named(new QPlainTextEdit(ConsoleExtract), "mConsoleCreateExt");
    cbuntarpipe = Named(new QCheckBox("TAR pipe", ConsoleExtract), "cbuntarpipe");
    ConsoleExtract->layout()->addWidget(mConsoleCreateExt);
    ConsoleExtract->layout()->addWidget(cbuntarpipe);
    ScheduleExtract = PlaceholderPage(holder, "ScheduleExtract");
    for (QWidget* sub : SubPages()) {
        stack->addWidget(sub, 1);
        sub->hide();
    }
    page->addWidget(holder, 1);

    PanelProgressExtract = Named(new QFrame(PanelExtract), "PanelProgressExtract");
    PanelProgressExtract->setAutoFillBackground(true);
    PanelProgressExtract->setFixedHeight(0);
    page->addWidget(PanelProgressExtract);

    PanelActExt = Named(new QWidget(PanelExtract), "PanelActExt");
    PanelActExt->setFixedHeight(48);
    auto* bar = new QHBoxLayout(PanelActExt);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addStretch(1);
    ButtonExtOk = Named(new QPushButton("OK", PanelActExt), "ButtonExtOk");
    ButtonExtCancel = Named(new QPushButton("Cancel", PanelActExt), "ButtonExtCancel");
    bar->addWidget(ButtonExtOk);
    bar->addWidget(ButtonExtCancel);
    page->addWidget(PanelActExt);
}

void ExtractPage::BuildOptions(QWidget* holder) {
    OptionsExtract = Named(new QWidget(holder), "OptionsExtract");
    auto* column = new QVBoxLayout(OptionsExtract);
    column->setContentsMargins(0, 0, 0, 0);
    StringGridExtract = Named(new QTableView(OptionsExtract), "StringGridExtract");
    column->addWidget(StringGridExtract, 1);
    LabelStatusExDetails = Named(new QLabel(OptionsExtract), "LabelStatusExDetails");
    column->addWidget(LabelStatusExDetails);

    auto* form = new QFormLayout;
    auto* output = new QHBoxLayout;
    EditOutExtract = Named(new QLineEdit(OptionsExtract), "EditOutExtract");
    ButtonOutExtract = Named(new QToolButton(OptionsExtract), "ButtonOutExtract");
    ButtonOutExtract->setText("...");
    output->addWidget(EditOutExtract, 1);
    output->addWidget(ButtonOutExtract);
    form->addRow("Output", output);
    CheckBoxSameExt = Named(new QCheckBox("Same as archive", OptionsExtract), "CheckBoxSameExt");
    form->addRow("", CheckBoxSameExt);
    column->addLayout(form);
}
