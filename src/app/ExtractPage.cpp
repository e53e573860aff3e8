/*
 * Builds the extract page's widgets under PanelExtract and stores them in the page's members. The
 * constructor sets up the tab row, the holder with its sub-pages, the progress strip and the
 * action bar in that order, and calls BuildOptions for the sub-page with the grid and the output
 * fields. It only creates and arranges: no signals are connected, the grid gets no model, and
 * every sub-page is hidden at the end.
 */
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
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The new layout belongs to the page as soon as it is constructed with it, which is why its
// pointer is not kept.
QWidget* PlaceholderPage(QWidget* parent, const char* name) {
    auto* page = Named(new QWidget(parent), name);
    new QVBoxLayout(page);
    return page;
}

} // namespace

// The constructor needs no cleanup counterpart for these widgets: each has a Qt parent that leads
// up to PanelExtract, and that one is owned by parent.
ExtractPage::ExtractPage(QWidget* parent) {
    PanelExtract = Named(new QWidget(parent), "PanelExtract");
    auto* page = new QVBoxLayout(PanelExtract);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    titleTabs = BuildTitleTabRow(PanelExtract, "PanelTitleExtract", "LabelTitleExtract",
                                 "ShapeTitleExtractb", "Shapelinkextract",
                                 {"Extract", "Advanced", "Console", "Schedule"});
    ctrlext = Named(new QToolButton(titleTabs.panel), "ctrlext");
    ctrlext->setText(QStringLiteral("\u2261"));
    ctrlext->setAutoRaise(true);
    // Without a box layout in the tab row the cast yields null and the button is simply not
    // placed; it still exists as ctrlext.
    if (auto* row = qobject_cast<QBoxLayout*>(titleTabs.panel->layout())) row->addWidget(ctrlext);
    page->addWidget(titleTabs.panel);

    auto* holder = Named(new QWidget(PanelExtract), "NotebookExtract");
    NotebookExtract = holder;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(8, 8, 8, 8);
    // Must run before the loop over SubPages(), since it is what creates OptionsExtract.
    BuildOptions(holder);
    OptionsExtractAdv = PlaceholderPage(holder, "OptionsExtractAdv");
    ConsoleExtract = PlaceholderPage(holder, "ConsoleExtract");
    mConsoleCreateExt = Named(new QPlainTextEdit(ConsoleExtract), "mConsoleCreateExt");
    cbuntarpipe = Named(new QCheckBox("TAR pipe", ConsoleExtract), "cbuntarpipe");
    // Goes through the layout that PlaceholderPage installed. The console text comes first, so the
    // check box lies below it.
    ConsoleExtract->layout()->addWidget(mConsoleCreateExt);
    ConsoleExtract->layout()->addWidget(cbuntarpipe);
    ScheduleExtract = PlaceholderPage(holder, "ScheduleExtract");
    // Each sub-page gets the same stretch and is then hidden. Hidden widgets use no room, so
    // whichever page is shown alone takes the whole holder.
    for (QWidget* sub : SubPages()) {
        stack->addWidget(sub, 1);
        sub->hide();
    }
    page->addWidget(holder, 1);

    PanelProgressExtract = Named(new QFrame(PanelExtract), "PanelProgressExtract");
    PanelProgressExtract->setAutoFillBackground(true);
    // The strip starts closed at height 0 but already has its place above the action bar, so
    // opening it only takes a new height.
    PanelProgressExtract->setFixedHeight(0);
    page->addWidget(PanelProgressExtract);

    PanelActExt = Named(new QWidget(PanelExtract), "PanelActExt");
    PanelActExt->setFixedHeight(48);
    auto* bar = new QHBoxLayout(PanelActExt);
    bar->setContentsMargins(8, 6, 8, 6);
    LabelStatusEx = Named(new QLabel(PanelActExt), "LabelStatusEx");
    bar->addWidget(LabelStatusEx);
    // Separates the status text on the left from the icon and buttons on the right. Widgets added
    // after this line end up at the right edge.
    bar->addStretch(1);
    ImageExtractAdvf = Named(new QLabel(PanelActExt), "ImageExtractAdvf");
    ImageExtractAdvf->setPixmap(
        PanelActExt->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    // Starts hidden but is already in the bar, left of OK, so showing it does not change the order
    // of the controls.
    ImageExtractAdvf->hide();
    bar->addWidget(ImageExtractAdvf);
    ButtonExtOk = Named(new QPushButton("OK", PanelActExt), "ButtonExtOk");
    ButtonExtCancel = Named(new QPushButton("Cancel", PanelActExt), "ButtonExtCancel");
    bar->addWidget(ButtonExtOk);
    bar->addWidget(ButtonExtCancel);
    page->addWidget(PanelActExt);
}

// Creates OptionsExtract and its contents; the constructor puts it into the holder. Only the grid
// has stretch here, so a taller window gives its extra height to the list.
void ExtractPage::BuildOptions(QWidget* holder) {
    OptionsExtract = Named(new QWidget(holder), "OptionsExtract");
    auto* column = new QVBoxLayout(OptionsExtract);
    column->setContentsMargins(0, 0, 0, 0);
    StringGridExtract = Named(new QTableView(OptionsExtract), "StringGridExtract");
    column->addWidget(StringGridExtract, 1);
    LabelStatusExDetails = Named(new QLabel(OptionsExtract), "LabelStatusExDetails");
    column->addWidget(LabelStatusExDetails);

    // The output row and the check box have a widget of their own instead of a bare layout, so one
    // call on GroupExtract can hide or disable both.
    GroupExtract = Named(new QWidget(OptionsExtract), "GroupExtract");
    auto* form = new QFormLayout(GroupExtract);
    form->setContentsMargins(0, 0, 0, 0);
    auto* output = new QHBoxLayout;
    EditOutExtract = Named(new QLineEdit(GroupExtract), "EditOutExtract");
    // A disabled stand-by for EditOutExtract in the same row. Both have stretch 1, so swapping
    // which one is visible keeps the row's shape.
    EditOutExtractSame = Named(new QLineEdit(GroupExtract), "EditOutExtractSame");
    EditOutExtractSame->setEnabled(false);
    EditOutExtractSame->hide();
    ButtonOutExtract = Named(new QToolButton(GroupExtract), "ButtonOutExtract");
    ButtonOutExtract->setText(QStringLiteral("\u25BE"));
    ButtonEditNameOutExtract = Named(new QToolButton(GroupExtract), "ButtonEditNameOutExtract");
    ButtonEditNameOutExtract->setText("...");
    output->addWidget(EditOutExtract, 1);
    output->addWidget(EditOutExtractSame, 1);
    output->addWidget(ButtonOutExtract);
    output->addWidget(ButtonEditNameOutExtract);
    form->addRow("Output", output);
    CheckBoxSameExt = Named(new QCheckBox("Same as archive", GroupExtract), "CheckBoxSameExt");
    // The empty label keeps the check box in line with the output field above it.
    form->addRow("", CheckBoxSameExt);
    column->addWidget(GroupExtract);
}
