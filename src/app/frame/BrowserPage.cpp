/*
 * Builds the widgets of the browser page and lays them out, without loading any listing into them.
 * The constructor makes the root panel, lets one builder each create the address bar, the body and
 * the status bar, and then stacks the results from top to bottom. Builders hand their work on
 * through the public pointers, so their order matters: the bottom lists, for instance, wrap a
 * splitter that the body has already made. Widgets are owned by their Qt parents, and other code
 * looks some of them up by object name, so a renamed object is silently no longer found. Parts
 * that depend on state start hidden.
 */
#include "app/frame/BrowserPage.h"

#include "app/frame/WidgetNames.h"
#include "util/SmallWindowParts.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets a width of 32 that callers may override afterwards. An empty tip leaves the button without
// a tooltip.
QToolButton* BarButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       const char* tip) {
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(QApplication::style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setToolTip(QString::fromUtf8(tip));
    button->setFixedWidth(32);
    return button;
}

} // namespace

// PanelOpen comes first because the builders use it as parent, and the builders run before the
// addWidget calls because those need the pointers they set. SplitterBottom alone has a stretch
// factor, so it takes all the height the fixed-height strips leave.
BrowserPage::BrowserPage(QWidget* parent) {
    PanelOpen = Named(new QWidget(parent), "PanelOpen");
    auto* page = new QVBoxLayout(PanelOpen);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    BuildAddressBar();
    BuildBody();
    BuildStatusBar();
    page->addWidget(PanelListBar);
    page->addWidget(PanelProgress);
    page->addWidget(SplitterBottom, 1);
    page->addWidget(PanelBottom);
}

void BrowserPage::BuildAddressBar() {
    PanelListBar = Named(new QWidget(PanelOpen), "PanelListBar");
    PanelListBar->setFixedHeight(40);
    auto* bar = new QHBoxLayout(PanelListBar);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->setSpacing(2);
    ctrlback = BarButton(PanelListBar, "ctrlback", QStyle::SP_ArrowBack, "Back");
    ctrlfwd = BarButton(PanelListBar, "ctrlfwd", QStyle::SP_ArrowForward, "Forward");
    ctrlup = BarButton(PanelListBar, "ctrlup", QStyle::SP_ArrowUp, "Up");
    ctrlwarning = BarButton(PanelListBar, "ctrlwarning", QStyle::SP_MessageBoxWarning, "");
    // Hidden until ShowListingErrorControls of the browser view finds that a listing met errors.
    ctrlwarning->hide();
    // The quick navigation button: the theme gives its picture, the menu mark, to the image it
    // holds (the computer picture is the breadcrumb's own, at its left end).
    PanelListRoot = Named(new QToolButton(PanelListBar), "PanelListRoot");
    PanelListRoot->setAutoRaise(true);
    PanelListRoot->setToolTip("Root");
    PanelListRoot->setFixedWidth(30);
    auto* rootPicture = Named(new QLabel(PanelListRoot), "ImageListRoot");
    // The picture covers the button, so mouse events are let through for the button to handle the
    // click and the hover.
    rootPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    rootPicture->setAlignment(Qt::AlignCenter);
    auto* rootBox = new QHBoxLayout(PanelListRoot);
    rootBox->setContentsMargins(0, 0, 0, 0);
    rootBox->addWidget(rootPicture);

    ShapeListBar = Named(new QFrame(PanelListBar), "ShapeListBar");
    ShapeListBar->setFrameShape(QFrame::StyledPanel);
    ShapeListBar->setFixedHeight(32);
    auto* field = new QHBoxLayout(ShapeListBar);
    field->setContentsMargins(2, 2, 2, 2);
    EditOpenIn = Named(new QLineEdit(ShapeListBar), "EditOpenIn");
    EditOpenIn->setFrame(false);
    // Left out of the layout and hidden; it takes no room in the field.
    EditOpenIn->hide();
    // The breadcrumb and the typed address share the field; one of them shows at a time. The
    // breadcrumb asks no width of the window: the width rule decides which levels fit.
    PanelClickAddress = Named(new QFrame(ShapeListBar), "PanelClickAddress");
    PanelClickAddress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    EditOpenInInteractive = Named(new QLineEdit(ShapeListBar), "EditOpenInInteractive");
    EditOpenInInteractive->setFrame(false);
    // Starts disabled as well as hidden, so the breadcrumb is what shows first and the field can't
    // take the keyboard focus.
    EditOpenInInteractive->setEnabled(false);
    EditOpenInInteractive->hide();
    // Both get the same stretch, and a hidden widget takes no space in a layout, so whichever one
    // shows fills the field.
    field->addWidget(PanelClickAddress, 1);
    field->addWidget(EditOpenInInteractive, 1);

    PanelListSearch =
        BarButton(PanelListBar, "PanelListSearch", QStyle::SP_FileDialogContentsView, "Search");
    PanelListSearch->setFixedWidth(30);
    ImageListSearch =
        BarButton(PanelListBar, "ImageListSearch", QStyle::SP_FileDialogContentsView, "Search");
    // The address field and the search bar share a splitter, so the user sets the search bar's
    // width; hiding the bar hides the handle with it.
    SplitterSearch = Named(new QSplitter(Qt::Horizontal, PanelListBar), "SplitterSearch");
    // Dragging the handle stops at a pane's minimum width instead of folding the pane away; for
    // the search bar that comes from the field's minimum of 80 set below.
    SplitterSearch->setChildrenCollapsible(false);
    SplitterSearch->setHandleWidth(4);
    SplitterSearch->addWidget(ShapeListBar);
    // A splitter takes in a child widget as soon as it is created, in order of creation. The
    // address field therefore has to be added before this, or the indexes used below would be
    // swapped.
    PanelSearch = Named(new QWidget(SplitterSearch), "PanelSearch");
    auto* searchRow = new QHBoxLayout(PanelSearch);
    searchRow->setContentsMargins(0, 0, 0, 0);
    EditUn7zaFilterInteractive = Named(new QLineEdit(PanelSearch), "EditUn7zaFilterInteractive");
    EditUn7zaFilterInteractive->setPlaceholderText("Search...");
    EditUn7zaFilterInteractive->setMinimumWidth(80);
    searchRow->addWidget(EditUn7zaFilterInteractive);
    SplitterSearch->addWidget(PanelSearch);
    // When the window grows, the extra width goes to the address field and the search bar keeps
    // the width the user gave it.
    SplitterSearch->setStretchFactor(0, 1);
    SplitterSearch->setStretchFactor(1, 0);
    // Handle 1 lies between the two panes; handle 0, at the left edge, is always hidden by Qt. It
    // exists only once both panes are in the splitter.
    SplitterSearch->handle(1)->setObjectName("splitsearch");
    BtnStyle = BarButton(PanelListBar, "BtnStyle", QStyle::SP_FileDialogDetailedView, "Menu");
    BtnStyle->setFixedWidth(48);

    // The casts give the list a single element type, and the list's order is the order on the bar.
    for (QWidget* w : {static_cast<QWidget*>(ctrlback), static_cast<QWidget*>(ctrlfwd),
                       static_cast<QWidget*>(ctrlup), static_cast<QWidget*>(ctrlwarning),
                       static_cast<QWidget*>(PanelListRoot)})
        bar->addWidget(w);
    bar->addWidget(SplitterSearch, 1);
    bar->addWidget(PanelListSearch);
    bar->addWidget(ImageListSearch);
    bar->addWidget(BtnStyle);
}

// Builds the side pane and the list, then wraps their splitter in the one holding the bottom
// lists. The progress strip is made here too, though the constructor places it above the list.
void BrowserPage::BuildBody() {
    SplitterSide = Named(new QSplitter(Qt::Horizontal, PanelOpen), "SplitterSide");
    SplitterSide->setChildrenCollapsible(false);

    // Left of the splitter: the place buttons (Panelside) and the trees (Panelnav); the side
    // panel's mode shows one of them or neither.
    auto* sidePane = new QWidget(SplitterSide);
    auto* sideRow = new QHBoxLayout(sidePane);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->setSpacing(0);
    Panelside = Named(new QWidget(sidePane), "Panelside");
    auto* buttons = new QVBoxLayout(Panelside);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->setSpacing(2);
    // Pushes the buttons to the top. Buttons added later must be inserted before this stretch, as
    // an appended one would land at the bottom.
    buttons->addStretch(1);
    // Only the place buttons are hidden, so the page starts with the trees showing.
    Panelside->hide();
    Panelnav = Named(new QWidget(sidePane), "Panelnav");
    auto* trees = new QVBoxLayout(Panelnav);
    trees->setContentsMargins(0, 0, 0, 0);
    sideRow->addWidget(Panelside);
    sideRow->addWidget(Panelnav, 1);

    // The side panel shows the places; the navigation fills and follows them.
    TreeViewNav = Named(new QTreeWidget(Panelnav), "TreeViewNav");
    trees->addWidget(TreeViewNav);
    TreeViewNav->setHeaderHidden(true);
    TreeViewNav->setRootIsDecorated(false);
    QStyle* style = QApplication::style();
    // Each row supplies just a caption and an icon. No path is stored on the item, so whatever
    // handles a click must work out the folder by other means.
    const struct {
        const char* caption;
        QStyle::StandardPixmap icon;
    } places[] = {{"Computer's root", QStyle::SP_ComputerIcon},
                  {"Home", QStyle::SP_DirHomeIcon},
                  {"Desktop", QStyle::SP_DesktopIcon},
                  {"Documents", QStyle::SP_DirIcon},
                  {"Downloads", QStyle::SP_DirIcon},
                  {"Music", QStyle::SP_DirIcon},
                  {"Pictures", QStyle::SP_DirIcon},
                  {"Videos", QStyle::SP_DirIcon}};
    for (const auto& place : places) {
        // Passing the tree as parent appends the item and gives the tree ownership, so the places
        // appear in table order.
        auto* item = new QTreeWidgetItem(TreeViewNav, {QString::fromUtf8(place.caption)});
        item->setIcon(0, style->standardIcon(place.icon));
    }

    // A table, not a tree: a tree view keeps a record for every row, which a listing of a
    // million archive entries cannot afford.
    ListViewBrowser = Named(new QTableView(SplitterSide), "ListViewBrowser");
    ListViewBrowser->verticalHeader()->hide();
    // Fixed rows spare the view from measuring contents, which matters with very long listings.
    ListViewBrowser->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of text plus 6 pixels: a font height of 17 gives rows of 23. It is computed once,
    // so a later font change needs it set again.
    ListViewBrowser->verticalHeader()->setDefaultSectionSize(
        ListViewBrowser->fontMetrics().height() + 6);
    ListViewBrowser->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListViewBrowser->horizontalHeader()->setHighlightSections(false);
    ListViewBrowser->setShowGrid(false);
    // The fixed row height has room for one line only.
    ListViewBrowser->setWordWrap(false);
    ListViewBrowser->setCornerButtonEnabled(false);
    ListViewBrowser->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewBrowser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view must not sort by itself; the browser view sorts the grid behind it through
    // listing::ResortList.
    ListViewBrowser->setSortingEnabled(false);

    SplitterSide->addWidget(sidePane);
    SplitterSide->addWidget(ListViewBrowser);
    SplitterSide->setStretchFactor(0, 0);
    SplitterSide->setStretchFactor(1, 1);
    // The numbers act as proportions when the real width is not 960. Later growth goes to the list
    // because of the stretch factors.
    SplitterSide->setSizes({180, 780});

    // Needs SplitterSide finished, as it is moved into the new splitter there.
    BuildBottomLists();

    PanelProgress = Named(new QFrame(PanelOpen), "PanelProgress");
    // Without this the background role set next would not be painted.
    PanelProgress->setAutoFillBackground(true);
    PanelProgress->setBackgroundRole(QPalette::Highlight);
    PanelProgress->setFixedHeight(8);
    PanelProgress->hide();
}

// Below the list, the bottom panel's lists under their caption strip; the splitter between
// them sets the lists' height.
void BrowserPage::BuildBottomLists() {
    SplitterBottom = Named(new QSplitter(Qt::Vertical, PanelOpen), "SplitterBottom");
    SplitterBottom->setChildrenCollapsible(false);
    // Added before BottomLists is created, so the list area is pane 0 and sits on top. This also
    // moves SplitterSide from PanelOpen to the new splitter.
    SplitterBottom->addWidget(SplitterSide);
    BottomLists = new QWidget(SplitterBottom);
    auto* lists = new QVBoxLayout(BottomLists);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    PanelInfoGeneral = Named(new QFrame(BottomLists), "PanelInfoGeneral");
    auto* caption = new QHBoxLayout(PanelInfoGeneral);
    caption->setContentsMargins(8, 2, 8, 2);
    LabelInfoGeneral = Named(new QLabel(PanelInfoGeneral), "LabelInfoGeneral");
    // The pointing hand shows that the caption can be clicked.
    LabelInfoGeneral->setCursor(Qt::PointingHandCursor);
    caption->addWidget(LabelInfoGeneral, 1);
    lists->addWidget(PanelInfoGeneral);
    PanelClipboard = Named(new QWidget(BottomLists), "PanelClipboard");
    auto* clipboard = new QVBoxLayout(PanelClipboard);
    clipboard->setContentsMargins(0, 0, 0, 0);
    // Hidden separately from the surrounding panel, so showing BottomLists alone brings up the
    // caption strip without the clipboard.
    PanelClipboard->hide();
    lists->addWidget(PanelClipboard, 1);
    SplitterBottom->addWidget(BottomLists);
    SplitterBottom->setStretchFactor(0, 1);
    SplitterBottom->setStretchFactor(1, 0);
    // A hidden pane gives up its space and its handle, so the list area fills the whole height at
    // first.
    BottomLists->hide();
}

// Lays out the status texts on the left and the clipboard and comment labels on the right. The
// browser view fills them and installs its event filter on the four plain labels.
void BrowserPage::BuildStatusBar() {
    PanelBottom = Named(new QWidget(PanelOpen), "PanelBottom");
    PanelBottom->setFixedHeight(36);
    auto* bar = new QHBoxLayout(PanelBottom);
    bar->setContentsMargins(10, 0, 10, 0);
    bar->setSpacing(16);
    LabelStatusdisplayed = Named(new QLabel(PanelBottom), "LabelStatusdisplayed");
    LabelStatus = Named(new QLabel(PanelBottom), "LabelStatus");
    LabelStatus->hide();
    LabelStatusClip = Named(new QLabel(PanelBottom), "LabelStatusClip");
    // Shown by UpdateStatusLabels once there is a clipboard summary.
    LabelStatusClip->hide();
    // Shown while the listing of the open archive reported warnings or errors.
    LabelErrors = Named(new QLabel(PanelBottom), "LabelErrors");
    LabelErrors->hide();
    bar->addWidget(LabelStatusdisplayed);
    bar->addWidget(LabelStatus);
    bar->addWidget(LabelErrors);
    // Takes up the free width and so separates the left group from the right one.
    bar->addStretch(1);
    bar->addWidget(LabelStatusClip);
    // Takes its object name in the constructor, so Named is not used. ShowComputerRoot finds it by
    // this name to clear it.
    LabelComment = new TLinkLabel("LabelComment", PanelBottom);
    bar->addWidget(LabelComment);
}
