/*
 * Builds the widgets of the archive page: a title row, four sub-pages in one holder, a progress
 * strip and the bar with the OK and Cancel buttons. The constructor sets the order and calls
 * BuildOptions and BuildActionBar, which fill members it then places in the layouts. No signals
 * are connected here, and the sub-pages start hidden, so other code has to show one and give the
 * controls their behaviour. Widgets are owned by their Qt parents; the members are plain pointers
 * to them.
 */
#include "app/frame/ArchivePage.h"

#include "app/frame/PageRows.h"
#include "app/frame/WidgetNames.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The format list's design items; their order is the value the settings store.
const QStringList kFormatItems = {"7Z",  "ARC",           "Brotli", "BZip2",   "Custom", "GZip",
                                  "KIV", "QUAD/BALZ/BCM", "SFX 7Z", "SFX ARC", "Split",  "TAR",
                                  "UPX", "WIM",           "XZ",     "ZIP",     "Zstd",   "*PAQ"};

// Gives the page an empty vertical layout at once, so that callers can add widgets through
// layout() without a null check, as the console page does.
QWidget* PlaceholderPage(QWidget* parent, const char* name) {
    auto* page = Named(new QWidget(parent), name);
    new QVBoxLayout(page);
    return page;
}

} // namespace

ArchivePage::ArchivePage(QWidget* parent) {
    PanelArchive = Named(new QWidget(parent), "PanelArchive");
    auto* page = new QVBoxLayout(PanelArchive);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    titleTabs = BuildTitleTabRow(PanelArchive, "PanelTitleAdd", "LabelTitleAdd", "ShapeTitleAddb",
                                 "Shapelinkadd", {"Archive", "Advanced", "Console", "Schedule"});
    LabelTitleAdd1 = titleTabs.labels[0];
    ctrlarc = Named(new QToolButton(titleTabs.panel), "ctrlarc");
    ctrlarc->setText(QStringLiteral("\u2261"));
    ctrlarc->setAutoRaise(true);
    // The cast gives null when the title panel has no box layout; the button then remains a child
    // of the panel but is not placed in a row.
    if (auto* row = qobject_cast<QBoxLayout*>(titleTabs.panel->layout())) row->addWidget(ctrlarc);
    page->addWidget(titleTabs.panel);

    auto* holder = Named(new QWidget(PanelArchive), "NotebookAdd");
    NotebookAdd = holder;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(8, 8, 8, 8);
    // Creates OptionsAdd, so it has to run before the loop over SubPages() below.
    BuildOptions(holder);
    OptionsAddAdv = PlaceholderPage(holder, "OptionsAddAdv");
    ConsoleAdd = PlaceholderPage(holder, "ConsoleAdd");
    mConsoleCreate = Named(new QPlainTextEdit(ConsoleAdd), "mConsoleCreate");
    cbtarpipe = Named(new QCheckBox("TAR pipe", ConsoleAdd), "cbtarpipe");
    ConsoleAdd->layout()->addWidget(mConsoleCreate);
    ConsoleAdd->layout()->addWidget(cbtarpipe);
    ScheduleAdd = PlaceholderPage(holder, "ScheduleAdd");
    // The sub-pages share one column. Hidden widgets take no room in a Qt layout, so a single
    // shown page fills the whole holder.
    for (QWidget* sub : SubPages()) {
        stack->addWidget(sub, 1);
        sub->hide();
    }
    page->addWidget(holder, 1);

    PanelProgressAdd = Named(new QFrame(PanelArchive), "PanelProgressAdd");
    PanelProgressAdd->setAutoFillBackground(true);
    // A fixed height of 0 keeps the strip's place in the column without using room. Showing it
    // takes a new height; calling show() alone changes nothing visible.
    PanelProgressAdd->setFixedHeight(0);
    page->addWidget(PanelProgressAdd);
    // Must come before the next line, which adds the PanelActAdd created there.
    BuildActionBar();
    page->addWidget(PanelActAdd);
}

void ArchivePage::BuildOptions(QWidget* holder) {
    OptionsAdd = Named(new QWidget(holder), "OptionsAdd");
    auto* column = new QVBoxLayout(OptionsAdd);
    column->setContentsMargins(0, 0, 0, 0);
    StringGridAdd = Named(new QTableView(OptionsAdd), "StringGridAdd");
    // The list takes the room the options leave, never less than a few rows.
    StringGridAdd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The Ignored policy drops the table's size hint but not this minimum, so the list cannot
    // shrink below 96 pixels however tall the options become.
    StringGridAdd->setMinimumHeight(96);
    column->addWidget(StringGridAdd, 1);
    LabelStatusArDetails = Named(new QLabel(OptionsAdd), "LabelStatusArDetails");
    LabelStatusAddUpdate = Named(new QLabel(OptionsAdd), "LabelStatusAddUpdate");
    column->addWidget(LabelStatusArDetails);
    column->addWidget(LabelStatusAddUpdate);

    // The output box for a new archive and, while the open archive is updated, the one that
    // shows it; their rows place the controls (src/app/design/page-rows.design).
    auto* boxes = new QWidget;
    auto* stack = new QVBoxLayout(boxes);
    stack->setContentsMargins(0, 0, 0, 0);
    PanelAddArchiveOut = Named(new QWidget(boxes), "PanelAddArchiveOut");
    PanelAddUpdateOut = Named(new QWidget(boxes), "PanelAddUpdateOut");
    // The page starts with the box for a new archive. Both boxes sit in the same column, so
    // switching means hiding one and showing the other.
    PanelAddUpdateOut->hide();
    stack->addWidget(PanelAddArchiveOut);
    stack->addWidget(PanelAddUpdateOut);
    QScrollArea* scroll = NewRowsScrollArea(OptionsAdd);
    scroll->setWidget(boxes);
    column->addWidget(scroll);

    QWidget* out = PanelAddArchiveOut;
    EditAddName = Named(new QLineEdit(out), "EditAddName");
    ButtonOutAdd = Named(new QToolButton(out), "ButtonOutAdd");
    ButtonOutAdd->setText("...");
    ButtonEditNameAdd = Named(new QToolButton(out), "ButtonEditNameAdd");
    ButtonEditNameAdd->setText("Name");
    EditAddSame = Named(new QLineEdit(out), "EditAddSame");
    EditAddSame->setEnabled(false);
    EditAddSame->hide();
    // These two belong to OptionsAdd but to no layout. They are hidden because they would
    // otherwise be drawn over the page's top left corner.
    EditAddFilepath = Named(new QLineEdit(OptionsAdd), "EditAddFilepath");
    EditAddFilename = Named(new QLineEdit(OptionsAdd), "EditAddFilename");
    EditAddFilepath->hide();
    EditAddFilename->hide();

    cbType = Named(new QComboBox(out), "cbType");
    // The index in this list is what gets stored: 0 is 7Z, 6 is KIV and 15 is ZIP. An item
    // inserted before ZIP would make a stored 15 select a different format.
    cbType->addItems(kFormatItems);
    // The three level boxes are created empty; their entries have to be added elsewhere.
    cbLevel = Named(new QComboBox(out), "cbLevel");
    ComboBoxARCLevel = Named(new QComboBox(out), "ComboBoxARCLevel");
    ComboBox7zLevel = Named(new QComboBox(out), "ComboBox7zLevel");

    CheckBoxConvert = Named(new QCheckBox("Convert", out), "CheckBoxConvert");
    CheckBoxConvertPW = Named(new QCheckBox("Password", out), "CheckBoxConvertPW");
    CheckBoxConvertVerbose = Named(new QCheckBox("Verbose", out), "CheckBoxConvertVerbose");

    // Display only: what the update writes to.
    QWidget* update = PanelAddUpdateOut;
    LabelUpdateAddress = Named(new QLabel(update), "LabelUpdateAddress");
    EditNameUpdate = Named(new QLineEdit(update), "EditNameUpdate");
    // Read-only instead of disabled, so the name can still be selected and copied.
    EditNameUpdate->setReadOnly(true);
    ButtonEditNameUpdate = Named(new QToolButton(update), "ButtonEditNameUpdate");
    ButtonEditNameUpdate->setText("Name");
}

void ArchivePage::BuildActionBar() {
    PanelActAdd = Named(new QWidget(PanelArchive), "PanelActAdd");
    PanelActAdd->setFixedHeight(48);
    auto* bar = new QHBoxLayout(PanelActAdd);
    bar->setContentsMargins(8, 6, 8, 6);
    SpeedButtonAdd = Named(new QToolButton(PanelActAdd), "SpeedButtonAdd");
    SpeedButtonAdd->setText("Add...");
    LabelStatusAr = Named(new QLabel(PanelActAdd), "LabelStatusAr");
    LabelStatusAr->hide();
    ImageAddAdvf = Named(new QLabel(PanelActAdd), "ImageAddAdvf");
    SetPictureWhenShown(ImageAddAdvf,
                        PanelActAdd->style()->standardIcon(QStyle::SP_FileDialogContentsView), 16);
    ImageAddAdvf->hide();
    ButtonArchiveOK = Named(new QPushButton("OK", PanelActAdd), "ButtonArchiveOK");
    ButtonArchiveCancel = Named(new QPushButton("Cancel", PanelActAdd), "ButtonArchiveCancel");
    // The order of these calls sets the order from left to right. The stretch takes the spare
    // width, which keeps the buttons at the right edge whether or not the hidden status label and
    // picture are shown.
    bar->addWidget(SpeedButtonAdd);
    bar->addWidget(LabelStatusAr);
    bar->addStretch(1);
    bar->addWidget(ImageAddAdvf);
    bar->addWidget(ButtonArchiveOK);
    bar->addWidget(ButtonArchiveCancel);
}
