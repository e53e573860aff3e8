/*
 * Builds the widgets of the extract page once, in the constructor, and leaves them in public
 * members for other code to fill, connect and show. From top to bottom the page stacks the title
 * tabs, a holder with four sub-pages, a progress panel and the action bar; only the holder
 * stretches. The sub-pages share one layout and all start hidden, so the page shows none of them
 * until other code picks one. Widgets are given Qt parents, which own them; the class itself
 * deletes nothing.
 */
#include "app/frame/ExtractPage.h"

#include "app/frame/WidgetNames.h"
#include "util/SmallWindowParts.h"

#include <QCheckBox>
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

// Constructing the layout with the page as its parent installs it there, which is why the
// constructor can call layout() on the console page without a null check.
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
    ctrlext = Named(new QToolButton(titleTabs.panel), "ctrlext");
    ctrlext->setText(QStringLiteral("\u2261"));
    ctrlext->setAutoRaise(true);
    // layout() returns a plain QLayout, while placing the button at the end of the row needs a box
    // layout. With any other layout the button would stay a child of the panel without a place in
    // the row.
    if (auto* row = qobject_cast<QBoxLayout*>(titleTabs.panel->layout())) row->addWidget(ctrlext);
    page->addWidget(titleTabs.panel);

    auto* holder = Named(new QWidget(PanelExtract), "NotebookExtract");
    NotebookExtract = holder;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(8, 8, 8, 8);
    // This must run before the loop over SubPages(), which reads the four members as they are at
    // that moment; a sub-page not yet made would be a null pointer there.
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
        // An explicit hide outlasts the showing of the parent, so showing the page does not bring
        // up all four at once. Hidden widgets take no room, which lets the one shown later fill
        // the holder.
        sub->hide();
    }
    page->addWidget(holder, 1);

    PanelProgressExtract = Named(new QFrame(PanelExtract), "PanelProgressExtract");
    PanelProgressExtract->setAutoFillBackground(true);
    // A fixed height of 0 keeps the panel's place between the holder and the action bar without
    // using any space. Calling show() on it is not enough to make it visible; its fixed height has
    // to be changed.
    PanelProgressExtract->setFixedHeight(0);
    page->addWidget(PanelProgressExtract);

    PanelActExt = Named(new QWidget(PanelExtract), "PanelActExt");
    PanelActExt->setFixedHeight(48);
    auto* bar = new QHBoxLayout(PanelActExt);
    bar->setContentsMargins(8, 6, 8, 6);
    LabelStatusEx = Named(new QLabel(PanelActExt), "LabelStatusEx");
    bar->addWidget(LabelStatusEx);
    // The stretch takes the spare width, so the status text stays at the left and the picture and
    // buttons at the right.
    bar->addStretch(1);
    ImageExtractAdvf = Named(new QLabel(PanelActExt), "ImageExtractAdvf");
    SetPictureWhenShown(ImageExtractAdvf,
                        PanelActExt->style()->standardIcon(QStyle::SP_FileDialogContentsView), 16);
    ImageExtractAdvf->hide();
    bar->addWidget(ImageExtractAdvf);
    ButtonExtOk = Named(new QPushButton("OK", PanelActExt), "ButtonExtOk");
    ButtonExtCancel = Named(new QPushButton("Cancel", PanelActExt), "ButtonExtCancel");
    bar->addWidget(ButtonExtOk);
    bar->addWidget(ButtonExtCancel);
    page->addWidget(PanelActExt);
}

// Fills the first sub-page. Only the list and the details label join the column layout; the
// controls made after them are children of OptionsExtract without a place in it.
void ExtractPage::BuildOptions(QWidget* holder) {
    OptionsExtract = Named(new QWidget(holder), "OptionsExtract");
    auto* column = new QVBoxLayout(OptionsExtract);
    column->setContentsMargins(0, 0, 0, 0);
    StringGridExtract = Named(new QTableView(OptionsExtract), "StringGridExtract");
    // The list takes the room the options leave, never less than a few rows.
    StringGridExtract->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // With the vertical policy set to Ignored the size hint no longer counts, so this minimum
    // alone stops the list from shrinking to nothing.
    StringGridExtract->setMinimumHeight(96);
    column->addWidget(StringGridExtract, 1);
    LabelStatusExDetails = Named(new QLabel(OptionsExtract), "LabelStatusExDetails");
    column->addWidget(LabelStatusExDetails);

    // The page's rows place these controls (src/app/design/page-rows.design).
    EditOutExtract = Named(new QLineEdit(OptionsExtract), "EditOutExtract");
    EditOutExtractSame = Named(new QLineEdit(OptionsExtract), "EditOutExtractSame");
    EditOutExtractSame->setEnabled(false);
    EditOutExtractSame->hide();
    ButtonOutExtract = Named(new QToolButton(OptionsExtract), "ButtonOutExtract");
    ButtonOutExtract->setText(QStringLiteral("\u25BE"));
    ButtonEditNameOutExtract = Named(new QToolButton(OptionsExtract), "ButtonEditNameOutExtract");
    ButtonEditNameOutExtract->setText("...");
    CheckBoxSameExt = Named(new QCheckBox("Same as archive", OptionsExtract), "CheckBoxSameExt");
    // The ZPAQ boxes show and hide together with their panel.
    auto* zpaq = Named(new QFrame(OptionsExtract), "PanelExtZPAQ");
    auto* boxes = new QHBoxLayout(zpaq);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(8);
    // These boxes are kept in no member and get no caption here, so their names are the only
    // handle on them; changing one breaks any lookup by that name.
    for (const char* name : {"CheckBoxzpaqabsolute", "CheckBoxzpaqall", "CheckBoxzpaqfull"})
        boxes->addWidget(Named(new QCheckBox(zpaq), name));
    boxes->addStretch(1);
    Named(new QLabel("Zpaq", OptionsExtract), "Labeladvextzpaq");
    Named(new QLabel("Br, Zst, Zpaq", OptionsExtract), "LabelAdvExtZpaqBrZst");
}
