/*
 * Builds the widget tree of the settings pages once, in the constructor, and afterwards only
 * switches which page is visible. Titles, marker bars, pages and title frames sit in parallel
 * arrays: index i belongs to page i + 1, and the object names carry that same number. Some
 * controls get only a parent here and no place in a layout, because the row layout in PageRows.cpp
 * places them later. That code also relies on the title frame and the closing stretch each page
 * gets here.
 */
#include "app/frame/OptionsPages.h"

#include "app/frame/WidgetNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is the page order. BuildPages picks the pages with controls of their own by the same
// index (0 General, 4 Applications, 5 Theme), so moving a caption means changing those tests too.
const char* const kPageCaptions[8] = {"General",      "Advanced",     "Archive manager",
                                      "File manager", "Applications", "Theme",
                                      "Help",         "About"};

QByteArray NumberedName(const char* prefix, int n) {
    return QByteArray(prefix) + QByteArray::number(n);
}

QTableView* AppsGrid(QWidget* parent, const char* name) {
    auto* grid = Named(new QTableView(parent), name);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace

// The order of the steps matters: each panel is made before the parts that take it as parent, so
// SplitterOptions exists before BuildTitleColumn runs. ShowPage comes last because it goes through
// all eight pages and marker bars. SelectedTitle stays 0, although page 1 is showing.
OptionsPages::OptionsPages(QWidget* parent) {
    PanelOptions = Named(new QWidget(parent), "PanelOptions");
    auto* page = new QVBoxLayout(PanelOptions);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    NotebookOpt = Named(new QWidget(PanelOptions), "NotebookOpt");
    auto* notebook = new QVBoxLayout(NotebookOpt);
    notebook->setContentsMargins(0, 0, 0, 0);
    SplitterOptions = Named(new QSplitter(Qt::Horizontal, NotebookOpt), "SplitterOptions");
    SplitterOptions->setHandleWidth(1);
    SplitterOptions->addWidget(BuildTitleColumn());

    auto* right = new QWidget(SplitterOptions);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(8, 8, 8, 0);
    EditOptSearch = Named(new QComboBox(right), "EditOptSearch");
    EditOptSearch->setEditable(true);
    // Without this, pressing Enter would add the typed search text to the list as a new entry.
    EditOptSearch->setInsertPolicy(QComboBox::NoInsert);
    EditOptSearch->setMaxVisibleItems(16);
    // A combo box has a completer only while it is editable, so setEditable(true) has to come
    // before these two lines.
    EditOptSearch->completer()->setCompletionMode(QCompleter::InlineCompletion);
    EditOptSearch->completer()->setCaseSensitivity(Qt::CaseSensitive);
    EditOptSearch->setMinimumWidth(260);
    EditOptSearch->setMaximumWidth(260);
    rightColumn->addWidget(EditOptSearch, 0, Qt::AlignRight);
    BuildPages(right);
    // All eight pages share one column with equal stretch. Hidden widgets take no room in a
    // layout, so the page ShowPage leaves visible gets the whole height.
    for (QScrollArea* p : PageOpt)
        rightColumn->addWidget(p, 1);
    SplitterOptions->addWidget(right);
    // Only the right side has a stretch factor, so a wider window widens the pages and not the
    // title column.
    SplitterOptions->setStretchFactor(1, 1);
    notebook->addWidget(SplitterOptions, 1);
    page->addWidget(NotebookOpt, 1);
    BuildActionBar();
    page->addWidget(PanelActOptions);
    ShowPage(1);
}

QWidget* OptionsPages::BuildTitleColumn() {
    PanelTitleOptions = Named(new QWidget(SplitterOptions), "PanelTitleOptions");
    auto* column = new QVBoxLayout(PanelTitleOptions);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* tab = new QWidget(PanelTitleOptions);
        auto* row = new QHBoxLayout(tab);
        row->setContentsMargins(0, 0, 0, 0);
        ShapeOptions[i] = new QFrame(tab);
        ShapeOptions[i]->setObjectName(NumberedName("ShapeOptions", i + 1));
        ShapeOptions[i]->setFixedWidth(4);
        // A plain widget does not paint its background role by itself; with the fill on, the frame
        // shows as a solid bar in the highlight colour.
        ShapeOptions[i]->setAutoFillBackground(true);
        ShapeOptions[i]->setBackgroundRole(QPalette::Highlight);
        LabelTitleOptions[i] = new QLabel(kPageCaptions[i], tab);
        LabelTitleOptions[i]->setObjectName(NumberedName("LabelTitleOptions", i + 1));
        LabelTitleOptions[i]->setMinimumHeight(28);
        LabelTitleOptions[i]->setCursor(Qt::PointingHandCursor);
        row->addWidget(ShapeOptions[i]);
        row->addWidget(LabelTitleOptions[i], 1);
        column->addWidget(tab);
    }
    column->addStretch(1);
    return PanelTitleOptions;
}

void OptionsPages::BuildPages(QWidget* holder) {
    for (int i = 0; i < 8; ++i) {
        PageOpt[i] = new QScrollArea(holder);
        PageOpt[i]->setObjectName(NumberedName("PageOpt", i + 1));
        PageOpt[i]->setWidgetResizable(true);
        PageOpt[i]->setFrameShape(QFrame::NoFrame);
        // Made without a parent, since setWidget below takes ownership. The layout has to be set
        // before setWidget is called, or the scroll area would not show the content properly.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        BevelTitleOptions[i] = new QFrame(content);
        BevelTitleOptions[i]->setObjectName(NumberedName("BevelTitleOptions", i + 1));
        BevelTitleOptions[i]->setFixedHeight(48);
        // The page's title label goes here with the page's rows.
        BevelTitleOptions[i]->setProperty("titleBar", true);
        // PlaceTitle in PageRows.cpp passes over a marked frame that has no layout, so this empty
        // one is what lets the page title go into the bar.
        new QHBoxLayout(BevelTitleOptions[i]);
        column->addWidget(BevelTitleOptions[i]);
        // These run after the title frame is added and before the stretch, so whatever they add to
        // the column stands between the two.
        if (i == 0) BuildGeneralPage(content);
        if (i == 4) BuildApplicationsPage(content);
        if (i == 5) BuildThemePage(content);
        // RowsGrid looks for this closing stretch and inserts the page's rows just before it. On
        // the General page the column holds two items, the title frame and the stretch, so the
        // rows go in at index 1.
        column->addStretch(1);
        PageOpt[i]->setWidget(content);
    }
}

// The page's rows place these controls (src/app/design/page-rows.design).
void OptionsPages::BuildGeneralPage(QWidget* content) {
    ComboBoxLanguage = Named(new QComboBox(content), "ComboBoxLanguage");
    ComboBoxLanguage->setEditable(true);
    CheckBoxrelative = Named(new QCheckBox("Relative paths", content), "CheckBoxrelative");
    LabelResetHistory = Named(new QLabel("Reset history", content), "LabelResetHistory");
}

void OptionsPages::BuildApplicationsPage(QWidget* content) {
    appsTitleTabs = BuildTitleTabRow(content, "PanelTitleApps", "LabelTitleApps", "ShapeTitleAppsb",
                                     "Shapelinkapps", {"Basic", "Advanced"});
    // Needs the column layout that BuildPages has already given content.
    content->layout()->addWidget(appsTitleTabs.panel);
    auto* apps1 = Named(new QWidget(content), "PanelApps1");
    auto* apps2 = Named(new QWidget(content), "PanelApps2");
    StringGridCustEdit = AppsGrid(apps1, "StringGridCustEdit");
    StringGridCustEditAdv = AppsGrid(apps2, "StringGridCustEditAdv");
    (new QVBoxLayout(apps1))->addWidget(StringGridCustEdit);
    (new QVBoxLayout(apps2))->addWidget(StringGridCustEditAdv);
    // Both panels stay in the column and the hidden one takes no room, so the basic grid is the
    // one seen at first.
    apps2->hide();
    content->layout()->addWidget(apps1);
    content->layout()->addWidget(apps2);
}

void OptionsPages::BuildThemePage(QWidget* content) {
    SpinEditOpacity = Named(new QSpinBox(content), "SpinEditOpacity");
    // The range must be set before the value: a spin box starts with 0 to 99 and would cut 100
    // down to 99.
    SpinEditOpacity->setRange(1, 100);
    SpinEditOpacity->setValue(100);
    SpinEditOpacity->setSuffix(" %");
}

void OptionsPages::BuildActionBar() {
    PanelActOptions = Named(new QWidget(PanelOptions), "PanelActOptions");
    PanelActOptions->setFixedHeight(48);
    auto* bar = new QHBoxLayout(PanelActOptions);
    bar->setContentsMargins(8, 6, 8, 6);
    ButtonOptReset = Named(new QPushButton("Reset", PanelActOptions), "ButtonOptReset");
    ButtonOptOK = Named(new QPushButton("OK", PanelActOptions), "ButtonOptOK");
    ButtonOptCancel = Named(new QPushButton("Cancel", PanelActOptions), "ButtonOptCancel");
    bar->addWidget(ButtonOptReset);
    // The stretch keeps Reset at the left end and pushes OK and Cancel to the right.
    bar->addStretch(1);
    bar->addWidget(ButtonOptOK);
    bar->addWidget(ButtonOptCancel);
}

// Page n is index n - 1: ShowPage(3) shows PageOpt[2] and its marker bar. A number outside 1 to 8
// matches nothing and hides every page. SelectedTitle is not touched, so the caller keeps it up to
// date.
void OptionsPages::ShowPage(int n) {
    for (int i = 0; i < 8; ++i) {
        PageOpt[i]->setVisible(i + 1 == n);
        ShapeOptions[i]->setVisible(i + 1 == n);
    }
}
