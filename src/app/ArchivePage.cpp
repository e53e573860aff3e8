/*
 * Builds the archive page's widget tree in one pass. The constructor lays out, from top to bottom,
 * the title tab row, a holder for the sub-pages, a progress strip and the action bar; BuildOptions
 * and BuildActionBar make the two larger pieces and leave their widgets in the page's members.
 * Widgets are given their names through Named as they are made. No signal is connected here, and
 * the sub-pages are all left hidden, so the page shows no options until one of them is shown.
 */
#include "app/ArchivePage.h"

#include "app/WidgetNames.h"

#include <QCheckBox>
#include <QComboBox>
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

// The format list's design items; their order is the value the settings store.
const QStringList kFormatItems = {"7Z",  "ARC",           "Brotli", "BZip2",   "Custom", "GZip",
                                  "KIV", "QUAD/BALZ/BCM", "SFX 7Z", "SFX ARC", "Split",  "TAR",
                                  "UPX", "WIM",           "XZ",     "ZIP",     "Zstd",   "*PAQ"};

// The layout is not returned: constructing it with the page as parent installs it, and callers
// reach it through page->layout().
QWidget* PlaceholderPage(QWidget* parent, const char* name) {
    auto* page = Named(new QWidget(parent), name);
    new QVBoxLayout(page);
    return page;
}

} // namespace

// The order of the addWidget calls on the page layout is the order on screen. All widgets hang
// below PanelArchive, which itself belongs to parent, so Qt deletes them together with it.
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
    // The cast gives null when the row has no box layout; the button then remains a child of the
    // panel without a place in its row.
    if (auto* row = qobject_cast<QBoxLayout*>(titleTabs.panel->layout())) row->addWidget(ctrlarc);
    page->addWidget(titleTabs.panel);

    auto* holder = Named(new QWidget(PanelArchive), "NotebookAdd");
    NotebookAdd = holder;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(8, 8, 8, 8);
    // This sets OptionsAdd. It and the three pages after it must exist before the SubPages() loop,
    // which uses each pointer at once.
    BuildOptions(holder);
    OptionsAddAdv = PlaceholderPage(holder, "OptionsAddAdv");
    ConsoleAdd = PlaceholderPage(holder, "ConsoleAdd");
    mConsoleCreate = Named(new QPlainTextEdit(ConsoleAdd), "mConsoleCreate");
    cbtarpipe = Named(new QCheckBox("TAR pipe", ConsoleAdd), "cbtarpipe");
    // layout() is the one PlaceholderPage installed; without it this call would go through a null
    // pointer.
    ConsoleAdd->layout()->addWidget(mConsoleCreate);
    ConsoleAdd->layout()->addWidget(cbtarpipe);
    ScheduleAdd = PlaceholderPage(holder, "ScheduleAdd");
    // All sub-pages share one column with the same stretch. A hidden widget takes no room in a Qt
    // box layout, so a single shown page fills the holder, while two shown pages would split it.
    for (QWidget* sub : SubPages()) {
        stack->addWidget(sub, 1);
        sub->hide();
    }
    page->addWidget(holder, 1);

    PanelProgressAdd = Named(new QFrame(PanelArchive), "PanelProgressAdd");
    PanelProgressAdd->setAutoFillBackground(true);
    // With a fixed height of 0 the strip keeps its place between holder and action bar but takes
    // no room; giving it a height makes it appear there.
    PanelProgressAdd->setFixedHeight(0);
    page->addWidget(PanelProgressAdd);
    // Creates PanelActAdd, so it has to come before the next line adds that panel.
    BuildActionBar();
    page->addWidget(PanelActAdd);
}

// Fills OptionsAdd but does not place it in the holder; the constructor does that along with the
// other sub-pages. The grid has the only stretch in the column, so it takes the extra height while
// the labels and the form keep their own.
void ArchivePage::BuildOptions(QWidget* holder) {
    OptionsAdd = Named(new QWidget(holder), "OptionsAdd");
    auto* column = new QVBoxLayout(OptionsAdd);
    column->setContentsMargins(0, 0, 0, 0);
    StringGridAdd = Named(new QTableView(OptionsAdd), "StringGridAdd");
    column->addWidget(StringGridAdd, 1);
    LabelStatusArDetails = Named(new QLabel(OptionsAdd), "LabelStatusArDetails");
    LabelStatusAddUpdate = Named(new QLabel(OptionsAdd), "LabelStatusAddUpdate");
    column->addWidget(LabelStatusArDetails);
    column->addWidget(LabelStatusAddUpdate);

    auto* form = new QFormLayout;
    // Made without a parent; form->addRow below takes it over. The format and convert rows work
    // the same way.
    auto* output = new QHBoxLayout;
    EditAddName = Named(new QLineEdit(OptionsAdd), "EditAddName");
    ButtonOutAdd = Named(new QToolButton(OptionsAdd), "ButtonOutAdd");
    ButtonOutAdd->setText("...");
    ButtonEditNameAdd = Named(new QToolButton(OptionsAdd), "ButtonEditNameAdd");
    ButtonEditNameAdd->setText("Name");
    // Shares the row with EditAddName at the same stretch, so showing one and hiding the other
    // leaves the buttons where they are. It is disabled and thus display only.
    EditAddSame = Named(new QLineEdit(OptionsAdd), "EditAddSame");
    EditAddSame->setEnabled(false);
    EditAddSame->hide();
    output->addWidget(EditAddName, 1);
    output->addWidget(EditAddSame, 1);
    output->addWidget(ButtonOutAdd);
    output->addWidget(ButtonEditNameAdd);
    form->addRow("Output", output);
    // These two edits are never added to a layout. They stay hidden; if shown, they would sit at
    // the top left corner of OptionsAdd, over the grid.
    EditAddFilepath = Named(new QLineEdit(OptionsAdd), "EditAddFilepath");
    EditAddFilename = Named(new QLineEdit(OptionsAdd), "EditAddFilename");
    EditAddFilepath->hide();
    EditAddFilename->hide();

    auto* format = new QHBoxLayout;
    cbType = Named(new QComboBox(OptionsAdd), "cbType");
    // The combo index equals the position in kFormatItems: "7Z" is 0, "TAR" is 11 and "ZIP" is 15.
    // Inserting or sorting entries would change the meaning of a stored index.
    cbType->addItems(kFormatItems);
    // Three level boxes stand in the same row, of which only cbLevel starts visible. All three are
    // left without items here.
    cbLevel = Named(new QComboBox(OptionsAdd), "cbLevel");
    ComboBoxARCLevel = Named(new QComboBox(OptionsAdd), "ComboBoxARCLevel");
    ComboBox7zLevel = Named(new QComboBox(OptionsAdd), "ComboBox7zLevel");
    ComboBoxARCLevel->hide();
    ComboBox7zLevel->hide();
    format->addWidget(cbType, 1);
    format->addWidget(cbLevel, 1);
    format->addWidget(ComboBoxARCLevel);
    format->addWidget(ComboBox7zLevel);
    form->addRow("Format", format);

    auto* convert = new QHBoxLayout;
    CheckBoxConvert = Named(new QCheckBox("Convert", OptionsAdd), "CheckBoxConvert");
    CheckBoxConvertPW = Named(new QCheckBox("Password", OptionsAdd), "CheckBoxConvertPW");
    CheckBoxConvertVerbose = Named(new QCheckBox("Verbose", OptionsAdd), "CheckBoxConvertVerbose");
    convert->addWidget(CheckBoxConvert);
    convert->addWidget(CheckBoxConvertPW);
    convert->addWidget(CheckBoxConvertVerbose);
    convert->addStretch(1);
    form->addRow("", convert);
    column->addLayout(form);
}

// Needs PanelArchive as parent, so it can run only after the constructor has made it. The panel is
// 48 pixels high, of which the margins leave 36 for the controls.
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
    ImageAddAdvf->setPixmap(
        PanelActAdd->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    ImageAddAdvf->hide();
    ButtonArchiveOK = Named(new QPushButton("OK", PanelActAdd), "ButtonArchiveOK");
    ButtonArchiveCancel = Named(new QPushButton("Cancel", PanelActAdd), "ButtonArchiveCancel");
    bar->addWidget(SpeedButtonAdd);
    bar->addWidget(LabelStatusAr);
    // The stretch keeps SpeedButtonAdd and the status label on the left and pushes the icon and
    // the two buttons to the right edge, whether or not the hidden labels are shown.
    bar->addStretch(1);
    bar->addWidget(ImageAddAdvf);
    bar->addWidget(ButtonArchiveOK);
    bar->addWidget(ButtonArchiveCancel);
}
