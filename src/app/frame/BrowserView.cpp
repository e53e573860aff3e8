/*
 * Fills the listing grid from a folder, shows it through the list model and keeps the two in step
 * while the user selects, sorts, narrows and navigates. BrowsePath clears the grid, ListFolder
 * scans into it on a worker between BeginBusy and EndBusy, and ShowListing then brings model,
 * marks, columns and status in line with it. Row 0 of the grid is its header, so list item n
 * stands for grid row n + 1, and a row's mark is "1" or "0" in its selection cell.
 * ListingInProgress, ShowingListing and BusyState in the shared state keep these steps from
 * re-entering one another. Code that reorders or replaces rows stops the thumbnails first.
 */
#include "app/frame/BrowserView.h"

#include "app/frame/AppState.h"
#include "app/frame/BrowserPage.h"
#include "appearance/SystemColors.h"
#include "appearance/ThemeColorPlan.h"
#include "browser/BrowseRules.h"
#include "browser/BrowserCaption.h"
#include "browser/BrowserListModel.h"
#include "browser/BusyIndicator.h"
#include "browser/FolderRows.h"
#include "browser/RecentLists.h"
#include "browser/Thumbnails.h"
#include "browser/ViewOptions.h"
#include "browser/VolumeTexts.h"
#include "extract/ExtractEntryRules.h"
#include "listing/BackendChoice.h"
#include "listing/ListingSort.h"
#include "platform/FolderListing.h"
#include "platform/MachineReadings.h"
#include "tools/ImageHelpers.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/FileSignatures.h"
#include "util/GuiThreadWork.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <thread>
#include <unistd.h>

namespace column = listing::column;
using browser::BrowserTexts;

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Looked up by object name among the view's direct children, so BeginBusy and EndBusy depend on
// the name and the parent that the constructor gives this timer.
QTimer* SyncTimer(QObject* view) {
    return view->findChild<QTimer*>("TimerSync", Qt::FindDirectChildrenOnly);
}

// A link counts as a folder when its target is one, so BrowsePath lists through it; a link to a
// file, or a path that cannot be described, does not.
bool FolderExists(const std::string& path) {
    const auto item = platform::DescribeItem(path);
    if (!item) return false;
    if (item->kind == platform::ItemKind::Folder) return true;
    return item->kind == platform::ItemKind::Link && item->targetKind == platform::ItemKind::Folder;
}

} // namespace

BrowserView::BrowserView(AppState& state, BrowserPage& page, QWidget* mainWindow)
    : QObject(mainWindow), state_(state), page_(page), window_(mainWindow),
      address_(state.listing.StringGridList.SharedStore()) {
    // The model has to exist before ConnectList runs, which installs it on the table and then
    // connects to the selection model that comes with it.
    model_ = new BrowserListModel(state_.listing.StringGridList, this);
    TimerBusy = new QTimer(this);
    TimerBusy->setObjectName("TimerBusy");
    TimerBusy->setInterval(500);
    // The hourglass and, after the first tick, the stop button.
    connect(TimerBusy, &QTimer::timeout, this, [this] {
        browser::BrowserViewState& view = state_.browserView;
        // EndBusy does not stop this timer, so ticks that fall outside a busy spell have to end
        // here, or the wait cursor would come back on an idle list.
        if (!view.InBusyState) return;
        page_.ListViewBrowser->viewport()->setCursor(Qt::WaitCursor);
        // Only work that outlasts the first tick offers the stop button.
        if (view.BusyState != 1) return;
        // BusyState is 0 when idle, 1 from BeginBusy on and 2 once the stop button is offered.
        // Moving to 2 makes later ticks return above, so the icon and tooltip are swapped once per
        // busy spell.
        view.BusyState = 2;
        if (QToolButton* search = page_.ImageListSearch) {
            search->setIcon(ProgramIcon("bmp16_stop", QStyle::SP_BrowserStop));
            search->setToolTip(Q(Texts().stop));
        }
    });
    // The busy indicator over the address bar: its block and the panel that holds it.
    auto* sync = new QTimer(this);
    sync->setObjectName("TimerSync");
    sync->setInterval(50);
    connect(sync, &QTimer::timeout, this, [this] { BusyTimerTick(); });
    // The panel becomes a sibling of the address bar, not its child. Both then use the same parent
    // coordinates, which lets BusyTimerTick copy the bar's geometry straight to the panel and
    // raise it on top.
    if (QWidget* holder = page_.PanelClickAddress->parentWidget()) {
        auto* panel = new QFrame(holder);
        panel->setObjectName("Panel10");
        panel->setGeometry(0, 0, 0, 0); // placed over the address bar when first shown
        panel->hide();
        auto* block = new QFrame(panel);
        block->setObjectName("ProgressBar2");
        block->setStyleSheet("background-color: #10b020; border: 1px solid #10b020;");
        block->hide();
    }
    // Thumbnails: a bounded cache of finished pictures and up to four decoding threads.
    constexpr size_t kThumbnailBudgetBytes = size_t(96) << 20;
    // 96 << 20 is 100,663,296 bytes, that is 96 MiB.
    thumbnailCache_ = std::make_unique<browser::ThumbnailCache>(kThumbnailBudgetBytes);
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread, and 16 processors into four.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    thumbnailLoader_ = std::make_unique<browser::ThumbnailLoader>(
        [this](uint32_t generation, const browser::ThumbnailLoader::Job& job,
               const browser::Thumbnail& thumbnail) { ThumbnailReady(generation, job, thumbnail); },
        threads);
    model_->SetThumbnailSource([this](size_t gridRow) { return ThumbnailOf(gridRow); });
    // The captions come last in the constructor because SetColumnCaptions writes to the model, and
    // ConnectList has by then given the table that model.
    ConnectList();
    MakeIconList();
    SetColumnCaptions();
}

// The loader goes first because its callback captures this view and must not be able to call into
// a half-destroyed object. The list widgets are then detached from the model, which is a child of
// this object and dies with it. The page and its list must therefore still exist when the view is
// destroyed.
BrowserView::~BrowserView() {
    thumbnailLoader_.reset();
    if (iconList_) iconList_->setModel(nullptr);
    page_.ListViewBrowser->setModel(nullptr);
}

listing::ListingGrid& BrowserView::Grid() {
    return state_.listing.StringGridList;
}

// Built anew from the current language at each call, so a text is not kept across a language
// change. Methods that need several texts take one local copy.
BrowserTexts BrowserView::Texts() const {
    BrowserTexts texts = browser::BrowserTextsFrom(state_.language);
    return texts;
}

std::string BrowserView::Location() const {
    return TextBytes(page_.EditOpenIn);
}

// An empty backend key counts as the file browser, just as in InFileBrowser. The location goes
// through ShownLocation, as it does for the window title, so the suggestion rests on the location
// shown to the user rather than on the raw address text.
std::string BrowserView::HereFolder() const {
    const bool fileBrowser = state_.BackendKey.empty() || state_.BackendKey == "FILEBROWSER";
    return extract::DefaultExtractDestination(
        fileBrowser, listing::ShownLocation(state_.listingState, Location()));
}

// The computer view has no path of its own; it is recognised by the address field holding the root
// text of the current language. The answer therefore changes as soon as SetLocationText runs,
// which matters to code that asks during a change of location.
bool BrowserView::IsComputerView() const {
    return Location() == Texts().computerRoot;
}

// Counterpart of the TextBytes call in Location(). A plain QString::fromStdString would replace
// bytes that are not valid UTF-8, and a file name holding such bytes would then no longer lead
// back to its folder.
void BrowserView::SetLocationText(const std::string& text) {
    SetTextKeepingBytes(page_.EditOpenIn, text);
}

// The edit field wins whenever it exists, so what the user typed takes effect without a separate
// store step; the member serves as the fallback for a window without that field.
std::string BrowserView::IncludeFilter() const {
    if (auto* edit = window_->findChild<QLineEdit*>("EditUn7zaFilter"))
        return edit->text().toStdString();
    return includeFilter_;
}

void BrowserView::SetIncludeFilter(const std::string& filter) {
    includeFilter_ = filter;
    if (auto* edit = window_->findChild<QLineEdit*>("EditUn7zaFilter")) edit->setText(Q(filter));
}

void BrowserView::ConnectList() {
    QTableView* list = page_.ListViewBrowser;
    // setModel gives the table a new selection model, so it comes before the connections to
    // selectionModel() below. Setting a model again later would leave those connections on the old
    // selection model.
    list->setModel(model_);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { ListViewBrowserColumnClick(section); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                ListSelectionChanged(selected, deselected);
            });
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Moves made by ApplyMarksToList are ignored, since they only repeat what
                // currentRow_ already says. List item 0 becomes grid row 1, which leaves 0 free to
                // mean that there is no current row.
                if (!applyingMarks_ && current.isValid()) currentRow_ = size_t(current.row()) + 1;
            });
    // A row the user clicks is chosen, even the one the listing had marked already.
    connect(list, &QAbstractItemView::clicked, this, [this] { listingMarkedRow_ = 0; });
    connect(page_.ctrlup, &QToolButton::clicked, this, [this] { GoUpFolder(); });
}

// --- listing a folder

void BrowserView::ClearListingGrids() {
    // Thumbnails and model let go of the rows before the grid that both refer to is emptied.
    StopThumbnails();
    model_->Clear();
    state_.listing.StringGridList.Clear();
    // Two rows are the form of an empty listing: the header and one blank row. Code that asks
    // whether there are items therefore also checks that row 1 has a name, as HasMarkedFiles does.
    state_.listing.StringGridList.SetRowCount(2);
    address_.Clear(state_.listing.StringGridList.SharedStore());
    currentRow_ = 0;
}

// ListFolder writes this setting at the end of a listing, so the program starts in the folder
// listed last.
void BrowserView::OpenStartupPath() {
    BrowsePath(state_.settings.InitialBrowserFolder);
}

// The second temporary folder goes in every case, while the preview folder and its name stay as
// long as editedPreviews is set. Each path is cleared after its folder is deleted, so a repeated
// call finds nothing left to do.
void BrowserView::DropPreviewFolders() {
    listing::ListingState& listingState = state_.listingState;
    std::string& second = listingState.secondTempFolder;
    if (!second.empty()) browser::DeletePreviewFolder(second, state_.folders.WorkFolder);
    second.clear();
    if (state_.archiveBrowser.browse.editedPreviews) return;
    std::string& preview = listingState.previewFolder;
    if (!preview.empty()) browser::DeletePreviewFolder(preview, state_.folders.WorkFolder);
    preview.clear();
    listingState.previewFolderName.clear();
}

// Lists the requested folder or, if it is gone, the nearest parent that exists, trying one level
// per round of the loop. For a missing /a/b/ inside an existing /a/, the second round lists /a/. A
// folder request that arrives while another listing runs is dropped, not queued.
void BrowserView::BrowsePath(const std::string& requested, bool flat, bool keepTree) {
    (void)keepTree; // the side tree follows the location once it is built
    browser::BrowserViewState& view = state_.browserView;
    // Called once, before the loop, so a walk up through missing folders reports a single
    // departure. During a running listing it is held back.
    if (leavingLocation && !view.ListingInProgress) leavingLocation();
    const BrowserTexts texts = Texts();
    std::string path = requested;
    for (;;) {
        view.FreeSpaceText.clear();
        if (auto* comment = window_->findChild<QLabel*>("LabelComment")) {
            comment->clear();
            comment->setToolTip(QString());
        }
        // The fixed English text is accepted besides the translated one, so a root location
        // written in it still works under another language.
        if (path == texts.computerRoot || path == "Computer's root/") {
            ShowComputerRoot();
            return;
        }
        if (view.ListingInProgress) return;
        view.ListingInProgress = true;
        // Saved while the address field still names the old location, because SaveColumnWidths
        // asks IsComputerView which view the widths belong to.
        SaveColumnWidths();
        ClearListingGrids();
        currentRow_ = 0;
        view.FocusItemIndex = -1;
        if (listingReset) listingReset();
        // Preview folders of the archive shown before go with it, unless the user keeps its
        // edited files for a return to it.
        DropPreviewFolders();
        // The archive grid is emptied onto the list grid's store, so it has to follow
        // ClearListingGrids, after which that store is the current one.
        state_.listing.StringGridArchive.Clear(state_.listing.StringGridList.SharedStore());

        path = browser::WithTrailingSeparator(path);
        // Another folder: the folder check starts again at its base interval.
        if (path != view.LastListedPath)
            if (auto* timer = window_->findChild<QTimer*>("TimerBrowser")) timer->start(1000);
        // Set before the existence check, so on a walk up the next round compares with the missing
        // folder, finds a different path and starts the folder check timer again.
        view.LastListedPath = path;
        if (!path.empty() && FolderExists(path)) {
            ListFolder(path, flat);
            if (locationShown) locationShown();
            return;
        }
        // A folder that is gone leads to its nearest existing parent; the walk ends in the
        // computer view.
        view.ListingInProgress = false;
        // The flag had to be released first: the next round passes the same ListingInProgress
        // guard at the top and would return there with nothing listed.
        const auto parent = browser::ParentForMissingFolder(path);
        if (!parent) {
            ShowComputerRoot();
            return;
        }
        path = *parent;
    }
}

// Expects a cleared grid and ListingInProgress set, both done by BrowsePath, and releases that
// flag itself at the end. It returns false when the scan was cancelled; the rows gathered until
// then are still shown, and the folder is still remembered for the next start.
bool BrowserView::ListFolder(const std::string& path, bool flat) {
    browser::BrowserViewState& view = state_.browserView;
    listing::ListingState& listingState = state_.listingState;
    const Settings& settings = state_.settings;
    const BrowserTexts texts = Texts();

    listingState.ArchiveTypeWord.clear();
    listingState.ListingNotice.clear();
    view.LocationSpaceText.clear();
    // Backend key and location change together, ahead of the work below, because caption, column
    // layout and column fitting read both to tell folder, archive and computer view apart.
    state_.BackendKey = "FILEBROWSER";
    SetLocationText(path);
    if (auto* label = window_->findChild<QWidget*>("LabelExtHere")) label->hide();
    BeginBusy();
    listing::ClearListingErrors(listingState);

    listingState.modeLabel = texts.searching;
    listingState.summaryText = texts.pleaseWait;
    // A recursive search can take a while: the caption says what runs until the result shows.
    if (view.SearchMode == 2 && window_->isVisible()) {
        window_->setWindowTitle(Q(texts.recursiveSearch));
        window_->repaint();
    }
    // An empty filter becomes "*", also in the edit field, so the scan mask is never built from an
    // empty text.
    if (IncludeFilter().empty()) SetIncludeFilter("*");
    listing::SetDirsBeforeFiles(listingState, settings.DirsBeforeFiles != 0);

    browser::FolderScanRequest request;
    request.folder = path;
    request.mask = browser::ScanMask(IncludeFilter(), settings.SimpleSearch == 1);
    request.flat = flat;
    request.includeHidden = settings.ShowHiddenItems;
    request.smartSorting = settings.SmartNameSort;
    request.folderKeyPrefix = listingState.FolderNameKeyPrefix;
    request.fileKeyPrefix = listingState.FileNameKeyPrefix;
    request.cancel = &view.CancelScan;
    // Cleared before the worker starts, so a stop asked for during an earlier scan does not end
    // this one. The request holds a pointer to the flag, not its value, and so sees a change made
    // while the scan runs.
    view.CancelScan = false;

    listing::ListingGrid& grid = Grid();
    grid.SetFolderText(texts.folder);
    // The grid keeps the direction as descending and the settings keep it as ascending, hence the
    // negation. It has to be set before ResortList runs on the worker.
    grid.descending = !settings.BrowserSortAscending;
    browser::FolderScanTotals totals;
    browser::VolumeFigures volume;
    const int sortColumn = settings.BrowserSortColumn;
    std::string previous = view.PreviousFolder;
    // 0 can stand for no match because row 0 is the header and never a folder's row.
    size_t marked = 0;
    // Every pass over the rows runs here, off the GUI thread: a folder can hold a million items.
    RunOffGuiThread([&] {
        // The order matters: rows are filled, then sorted, and only then is the previous folder
        // marked. MarkPreviousFolderRow returns a row number, which a later sort would make point
        // to some other row. The lambda works on locals by reference, so this method has to wait
        // for it to finish before it reads the results.
        totals = browser::FillFolderRows(grid, request);
        volume = browser::ReadVolumeFigures(path);
        listing::ResortList(grid, sortColumn, listingState);
        marked = browser::MarkPreviousFolderRow(grid, previous);
    });

    // Composed back on the GUI thread from the totals the worker left behind; it replaces the
    // "please wait" text set before the scan.
    listingState.summaryText = browser::FolderSummary(totals.dirs, totals.files, totals.size,
                                                      settings.SizeUnitMode, texts);
    view.VolumeFileSystem = volume.fileSystem;
    const browser::VolumeTexts volumeTexts =
        browser::ComposeVolumeTexts(volume, path, settings.SizeUnitMode, texts);
    view.VolumeSummaryText = volumeTexts.volumeSummary;

    // A marked grid row 5 becomes the current row 5 and list item 4. RevealFocusItem scrolls to
    // that item once the model has its rows.
    if (marked != 0) {
        currentRow_ = marked;
        view.FocusItemIndex = int32_t(marked - 1);
        if (auto* label = window_->findChild<QWidget*>("LabelExtHere"))
            label->setVisible(HasMarkedFiles());
    }
    // Replaced only after the marking, which needs the folder shown before. Going up from /a/b/ to
    // /a/ thus finds b to mark, and the next move finds /a/.
    view.PreviousFolder = Location();

    listingState.modeLabel = flat ? texts.flatView : texts.browsing;
    if (flat) {
        page_.LabelStatus->setText(Q(listingState.modeLabel + " " + listingState.summaryText +
                                     " [" + view.VolumeSummaryText + "]"));
    }
    view.LocationSpaceText = volumeTexts.locationSpace;
    view.FreeSpaceText = volumeTexts.freeSpace;

    // Mode label and summary must be final here, since ShowListing puts them into the listing
    // identity, the caption and the column layout. Revealing the focused item comes after it
    // because the model has no rows to scroll to earlier.
    ShowListing();
    RevealFocusItem();
    EndBusy();
    // The next start returns here; conf.txt cannot carry a line break in a name, so a folder
    // so named leaves the folder holding it.
    state_.settings.InitialBrowserFolder = browser::StorableLastLocation(path);
    // Released last: until then ListSelectionChanged ignores the list, so selection signals sent
    // while the new rows are being shown cannot write marks into the grid.
    view.ListingInProgress = false;
    return !totals.cancelled;
}

// The leading :: is needed, because without it the member function would call itself without end.
void BrowserView::RunOffGuiThread(const std::function<void()>& work) {
    ::RunOffGuiThread(work);
}

// --- showing the model

void BrowserView::ShowListing() {
    // Brings the list widget in line with the grid. It scans and sorts nothing, so callers finish
    // the grid first and set currentRow_ to the row that should be current, or to 0.
    browser::BrowserViewState& view = state_.browserView;
    if (view.ShowingListing) return;
    view.ShowingListing = true;
    // With display switched off nothing of the view changes, the generation included, and the
    // re-entry flag is given back.
    if (!view.ListingDisplayEnabled) {
        view.ShowingListing = false;
        return;
    }
    SaveColumnWidths();
    const Settings& settings = state_.settings;
    if (state_.BackendKey == "FILEBROWSER") {
        // The identity of the last folder listing moves to the previous slot before the new one is
        // made, so both are at hand for a comparison. An archive listing leaves the current slot
        // empty.
        view.PreviousListingIdentity = view.ListingIdentity;
        view.ListingIdentity = browser::MakeListingIdentity(
            Location(), IncludeFilter(), state_.listingState.modeLabel,
            state_.listingState.summaryText, settings.BrowserViewStyle, 0, 0);
    } else {
        view.ListingIdentity.clear();
    }
    // The number ties delayed work to one showing of the list; the icon loading at the end
    // compares it before it starts.
    ++view.ListingGeneration;
    view.SearchMode = 0;

    listing::ListingGrid& grid = Grid();
    const size_t rows = grid.RowCount();
    UpdateCaptionAndBars();
    ShowListingErrorControls();
    // This choice steers two later steps: in owner-data mode no address copy is filled below, and
    // SortListing moves its work to a worker thread.
    view.OwnerDataMode = rows >= 2 && browser::UsesOwnerDataMode(rows, settings.VirtualModeOn,
                                                                 settings.VirtualModeThreshold);
    page_.ListViewBrowser->setProperty("ownerData", view.OwnerDataMode);
    model_->Reset(settings.SizeUnitMode);
    // A compressed TAR's one row stands for its TAR until the TAR's own listing replaces it: no
    // item the user could pick meanwhile.
    if (state_.archiveBrowser.browse.innerTarPending &&
        Location() != state_.listingState.nestedCopy &&
        Location() != state_.listingState.tarReadAsStream)
        model_->Clear();
    // Resetting a model drops the selection that Qt holds for it, so the marks kept in the grid
    // have to be put back after the reset.
    ApplyMarksToList();
    listingMarkedRow_ = 0;
    // Finds the marked row only if it is the sole one. With row 3 marked the result is 3; with
    // rows 3 and 7 marked the second hit resets it to 0 and ends the loop.
    for (size_t row = 1; row < rows; ++row) {
        if (grid.Cell(row, listing::column::kSelection) != "1") continue;
        if (listingMarkedRow_ != 0) {
            listingMarkedRow_ = 0;
            break;
        }
        listingMarkedRow_ = row;
    }
    // Stored widths are applied first and fitting may then widen them. In the opposite order the
    // stored widths would undo the fit, which is done once per kind of view.
    ApplyBrowserColumns();
    FitColumnsToContentOnce();

    // The hidden copy that the address bar's drop-downs read, below the owner-data threshold.
    address_.Clear(grid.SharedStore());
    // In owner-data mode the copy stays unfilled, which spares a second set of rows for a large
    // listing; RestoreListFromAddressCopy then has no rows to bring back.
    if (!view.OwnerDataMode && rows >= 2) {
        address_.SetRowCount(rows);
        for (size_t row = 1; row < rows; ++row)
            address_.CopyRowFrom(grid, row, row);
    }

    if (window_->isVisible()) page_.ListViewBrowser->setFocus();
    if (model_->rowCount() > 0 && window_->isVisible()) FocusCurrentBrowserItem();
    UpdateSelectionStatus();
    page_.PanelProgress->hide();
    // Released before listingShown is called, so that hook may itself ask for another showing
    // without being turned away at the top.
    view.ShowingListing = false;
    exeIcons_.clear();
    QueueThumbnails(false);
    if (state_.BackendKey == "FILEBROWSER") {
        // Program icons once per listing, after it is on screen.
        const uint32_t generation = view.ListingGeneration;
        // The zero timer lets the event loop run first. If another listing was shown by then, say
        // generation 8 while 7 was captured, the call does nothing, since its rows have been
        // replaced.
        QTimer::singleShot(0, this, [this, generation] {
            if (state_.browserView.ListingGeneration == generation) LoadExeIcons();
        });
    }
    if (listingShown) listingShown();
}

// Puts back the rows of the last ShowListing, undoing what NarrowList took away since. Without a
// filled copy it returns and leaves the list as it is. The current row is forgotten, because its
// number counted the narrowed rows.
void BrowserView::RestoreListFromAddressCopy() {
    listing::ListingGrid& grid = Grid();
    const size_t rows = address_.RowCount();
    if (rows < 2) return;
    StopThumbnails();
    exeIcons_.clear();
    grid.SetRowCount(rows);
    for (size_t row = 1; row < rows; ++row)
        grid.CopyRowFrom(address_, row, row);
    currentRow_ = 0;
    model_->Reset(state_.settings.SizeUnitMode);
    ApplyMarksToList();
}

// Keeps the rows whose name passes the test and cuts the others from model and grid. With items 0
// to 4 and only 0 and 3 kept, the order becomes 0, 3, 1, 2, 4 and the grid shrinks to three rows,
// header included. The removed runs are (1, 2) and (4, 1), each a first item and a count.
void BrowserView::NarrowList(const std::function<bool(std::string_view caption)>& keep) {
    listing::ListingGrid& grid = Grid();
    const int items = model_->rowCount();
    const size_t gridItems = grid.RowCount() - 1;
    // The grid may hold more rows than the model shows, but not fewer, as each item is looked up
    // in the grid by its number plus one.
    if (items <= 0 || size_t(items) > gridItems) return;
    std::vector<uint32_t> order;
    order.reserve(gridItems);
    std::vector<uint32_t> removed;
    std::vector<std::pair<int, int>> runs; // first item and count, in list order
    for (int item = 0; item < items; ++item) {
        if (keep(grid.Cell(size_t(item) + 1, column::kName))) {
            order.push_back(uint32_t(item));
            continue;
        }
        removed.push_back(uint32_t(item));
        // The last run grows when it ends right before this item; otherwise a new run of one
        // begins. Neighbouring rows thus leave the model in a single call.
        if (!runs.empty() && runs.back().first + runs.back().second == item)
            ++runs.back().second;
        else
            runs.emplace_back(item, 1);
    }
    if (runs.empty()) return;
    // The model loses its runs from the last one on, so that earlier numbers stay valid; a list
    // cut into very many pieces is shown again whole instead.
    constexpr size_t kMostRuns = 1000;
    if (runs.size() <= kMostRuns)
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            model_->RemoveItems(run->first, run->second);
    const size_t keptCount = order.size();
    // The removed rows follow the kept ones, so that the order names each data row once and
    // cutting the tail removes just the unwanted ones. Grid rows the model did not show are
    // appended after them and are cut as well.
    order.insert(order.end(), removed.begin(), removed.end());
    for (size_t rest = size_t(items); rest < gridItems; ++rest)
        order.push_back(uint32_t(rest));
    StopThumbnails();
    exeIcons_.clear();
    grid.ApplyOrder(order);
    grid.SetRowCount(keptCount + 1);
    // Nothing kept leaves the same empty form that ClearListingGrids makes.
    if (keptCount == 0) grid.SetRowCount(2); // the header and one empty row
    currentRow_ = 0;
    // Here the model was not trimmed run by run, so it is reset from the shortened grid, and the
    // selection lost with the reset is set again from the marks.
    if (runs.size() > kMostRuns) {
        model_->Reset(state_.settings.SizeUnitMode);
        ApplyMarksToList();
    }
}

// Turns the grid's marks into the list's selection, joining neighbouring rows into ranges: marks
// on items 2, 3, 4 and 7 give two ranges instead of four. This keeps the selection small when a
// large folder is fully marked.
void BrowserView::ApplyMarksToList() {
    QItemSelectionModel* selection = page_.ListViewBrowser->selectionModel();
    const listing::ListingGrid& grid = Grid();
    const int rows = model_->rowCount();
    QItemSelection marks;
    const int lastColumn = browser::kListColumnCount - 1;
    int runStart = -1;
    // Runs one step past the last row, where marked stays false, so that a run reaching the end of
    // the list is closed as well.
    for (int row = 0; row <= rows; ++row) {
        bool marked = false;
        if (row < rows) {
            const listing::ListingRow& record = grid.Row(size_t(row) + 1);
            // The mark is read from its two bits in the row's flags, where 2 is the packed form of
            // the "1" that ListSelectionChanged writes. This avoids building a cell text for each
            // row.
            marked = ((record.flags >> listing::ListingRow::kSelectionShift) & 3u) == 2;
        }
        if (marked && runStart < 0) runStart = row;
        if (!marked && runStart >= 0) {
            marks.select(model_->index(runStart, 0), model_->index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    // While this is set, the selection signals are not taken for the user's doing; otherwise
    // ListSelectionChanged would write the marks back into the grid they came from and forget
    // listingMarkedRow_.
    applyingMarks_ = true;
    selection->select(marks, QItemSelectionModel::ClearAndSelect);
    if (currentRow_ >= 1 && int(currentRow_) <= rows)
        selection->setCurrentIndex(model_->index(int(currentRow_) - 1, 0),
                                   QItemSelectionModel::NoUpdate);
    applyingMarks_ = false;
}

void BrowserView::ListSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    // A frozen model means that the grid is being sorted on a worker. A mark written then would
    // touch rows in motion and could land on the wrong one.
    if (applyingMarks_ || state_.browserView.ListingInProgress || model_->Frozen()) return;
    listingMarkedRow_ = 0;
    listing::ListingGrid& grid = Grid();
    // Only the rows of each changed range are written.
    auto write = [&grid](const QItemSelection& ranges, const char* mark) {
        for (const QItemSelectionRange& range : ranges)
            for (int row = range.top(); row <= range.bottom(); ++row)
                grid.SetCell(size_t(row) + 1, column::kSelection, mark);
    };
    // Moving the selection from item 2 to item 5 writes "0" to grid row 3 and "1" to grid row 6;
    // the rest of the grid is left alone, whatever its size.
    write(deselected, "0");
    write(selected, "1");
    UpdateSelectionStatus();
}

// A lighter ShowListing for when only marks or columns changed: the model is not reset and the
// generation stays, so delayed work for this listing remains valid. Holding ShowingListing makes
// ListViewFilling report true meanwhile.
void BrowserView::RefreshClipboardMarks() {
    browser::BrowserViewState& view = state_.browserView;
    if (view.ShowingListing) return;
    view.ShowingListing = true;
    SaveColumnWidths();
    ApplyMarksToList();
    ApplyBrowserColumns();
    if (window_->isVisible()) page_.ListViewBrowser->setFocus();
    UpdateSelectionStatus();
    view.ShowingListing = false;
}

// Works once per request: the index goes back to -1 even if it lay beyond the list, so a stale
// number cannot scroll a later listing.
void BrowserView::RevealFocusItem() {
    browser::BrowserViewState& view = state_.browserView;
    if (view.FocusItemIndex < 0) return;
    if (view.FocusItemIndex < model_->rowCount())
        page_.ListViewBrowser->scrollTo(model_->index(view.FocusItemIndex, 0),
                                        QAbstractItemView::EnsureVisible);
    view.FocusItemIndex = -1;
}

// Changes only the grid, the current row and the focus index. The list shows the result when
// ShowListing and then RevealFocusItem run afterwards, so this belongs between filling the grid
// and showing it.
void BrowserView::SelectPreviousItem() {
    listing::ListingGrid& grid = Grid();
    if (grid.RowCount() < 2) return;
    const size_t row = browser::MatchRememberedRow(grid, state_.listingState.PreviousArchiveFolder);
    if (row == 0) return;
    grid.SetCell(row, listing::column::kSelection, "1");
    currentRow_ = row;
    state_.browserView.FocusItemIndex = int32_t(row - 1);
}

// A current row of 0, or one beyond the items the model shows, leaves the list's own current item
// as it is. NoUpdate moves the focus without touching the selection.
void BrowserView::FocusCurrentBrowserItem() {
    if (currentRow_ >= 1 && int(currentRow_) <= model_->rowCount())
        page_.ListViewBrowser->selectionModel()->setCurrentIndex(
            model_->index(int(currentRow_) - 1, 0), QItemSelectionModel::NoUpdate);
}

// Both have to be cleared, because ShowListing moves the current identity into the previous slot
// and would carry a remaining one along.
void BrowserView::ClearListingSignatures() {
    state_.browserView.ListingIdentity.clear();
    state_.browserView.PreviousListingIdentity.clear();
}

// True while the widget's selection may differ from the marks in the grid; the selection rules
// receive it through ViewOf in the snapshot.
bool BrowserView::ListViewFilling() const {
    return state_.browserView.ShowingListing || model_->Frozen();
}

bool BrowserView::HasMarkedFiles() const {
    const listing::ListingGrid& grid = state_.listing.StringGridList;
    if (grid.RowCount() < 2 || grid.NamePart(1).empty()) return false;
    // In an archive one named entry is enough and the marks are not consulted; in the file browser
    // a marked row that can be opened is required.
    if (state_.BackendKey != "FILEBROWSER") return true;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        const listing::ListingRow& record = grid.Row(row);
        if (((record.flags >> listing::ListingRow::kSelectionShift) & 3u) != 2) continue;
        if (record.Has(listing::ListingRow::kFolder)) continue;
        // Extractable: what can be opened as an archive (a picture's cell holds its size text).
        const std::string flag = grid.Cell(row, column::kPacked);
        if (flag == "+" || flag == ".") return true;
    }
    return false;
}

// --- busy state

QIcon BrowserView::ProgramIcon(const std::string& member, int standard) const {
    // The program's own picture is preferred, and a missing hook or a null icon falls through to
    // the style's standard icon.
    if (iconBitmap) {
        QIcon icon = iconBitmap(member);
        if (!icon.isNull()) return icon;
    }
    // The style draws its icons anew on every call: each is kept after its first use.
    auto [kept, added] = standardIcons_.try_emplace(standard);
    if (added) kept->second = QApplication::style()->standardIcon(QStyle::StandardPixmap(standard));
    return kept->second;
}

void BrowserView::BeginBusy() {
    browser::BrowserViewState& view = state_.browserView;
    // Calls do not nest: a second one changes nothing, and the first EndBusy ends the state.
    // Without this guard a second call would save NoContextMenu as the list's own policy, and
    // EndBusy could not bring the menu back.
    if (view.InBusyState) return;
    TimerBusy->start();
    QTableView* list = page_.ListViewBrowser;
    savedContextMenuPolicy_ = int(list->contextMenuPolicy());
    list->setContextMenuPolicy(Qt::NoContextMenu);
    view.BusyState = 1;
    view.BusyTicks = 1;
    if (QTimer* sync = SyncTimer(this)) sync->start();
    SetNavigationEnabled(false);
    view.InBusyState = true;
}

// Undoes BeginBusy and returns the stop button to its search icon. BusyState is set to 0 last, and
// until then column clicks and SortByColumn are refused.
void BrowserView::EndBusy() {
    browser::BrowserViewState& view = state_.browserView;
    view.InBusyState = false;
    if (QTimer* sync = SyncTimer(this)) sync->stop();
    for (const char* name : {"ProgressBar2", "Panel10"})
        if (auto* widget = window_->findChild<QWidget*>(name)) widget->hide();
    QTableView* list = page_.ListViewBrowser;
    // The saved policy returns only if the list still has the one BeginBusy set, so a policy given
    // to it meanwhile is kept.
    if (savedContextMenuPolicy_ >= 0 && list->contextMenuPolicy() == Qt::NoContextMenu)
        list->setContextMenuPolicy(Qt::ContextMenuPolicy(savedContextMenuPolicy_));
    list->viewport()->unsetCursor();
    if (QToolButton* search = page_.ImageListSearch) {
        search->setIcon(ProgramIcon("bmp16_search", QStyle::SP_FileDialogContentsView));
        search->setToolTip(Q(Texts().search));
    }
    SetNavigationEnabled(true);
    view.BusyState = 0;
}

// The two panels are switched as a whole. In the list bar each direct child is switched by itself,
// because Qt keeps a child disabled while its parent is, and the search button must stay usable
// there.
void BrowserView::SetNavigationEnabled(bool enabled) {
    for (const char* name : {"Panelnav", "Panelside"})
        if (auto* panel = window_->findChild<QWidget*>(name)) panel->setEnabled(enabled);
    // The search button stays usable: it is the stop button while the work lasts.
    for (QWidget* control : page_.PanelListBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != page_.ImageListSearch) control->setEnabled(enabled);
}

void BrowserView::BusyTimerTick() {
    QWidget* holder = page_.PanelClickAddress->parentWidget();
    auto* panel =
        holder ? holder->findChild<QFrame*>("Panel10", Qt::FindDirectChildrenOnly) : nullptr;
    auto* block = panel ? panel->findChild<QFrame*>("ProgressBar2") : nullptr;
    // The block is missing when the address bar had no parent at construction time; the busy state
    // then goes on without this indicator.
    if (!state_.browserView.InBusyState || !block) return;
    int left = block->x();
    // Uses isHidden rather than isVisible, as the latter is also false while a parent is hidden.
    // The position is passed by reference and comes back as the block's next place.
    const auto action =
        browser::BusyIndicatorTick(!block->isHidden(), state_.browserView.BusyTicks, left);
    if (action == browser::BusyIndicatorAction::Wait) return;
    if (action == browser::BusyIndicatorAction::Move) {
        block->move(left, block->y());
        return;
    }
    // Address-bar style 1 keeps the panel where it was first placed.
    if (state_.settings.BreadcrumbAddress != 1 || panel->width() == 0)
        panel->setGeometry(page_.PanelClickAddress->geometry());
    // A third of the panel but at least 4 pixels, centred: a panel 30 high gives a block of 10 at
    // y 10, one 9 high a block of 4 at y 2.
    const int height = std::max(4, panel->height() / 3);
    block->setGeometry(0, (panel->height() - height) / 2, 16, height);
    block->show();
    panel->raise();
    panel->show();
}

// --- sorting

void BrowserView::ListViewBrowserColumnClick(int listColumn) {
    browser::BrowserViewState& view = state_.browserView;
    if (view.BusyState != 0 || view.ListingInProgress) return;
    if (listColumn < 0 || listColumn >= browser::kListColumnCount) return;
    // The sort key may name a different column than the one clicked, so both are passed on. The
    // clicked one is given counted from 1, section 2 as 3, because 0 in SortMarkColumn means that
    // no sort was asked for.
    SortListing(browser::SortKeyColumnFor(listColumn), listColumn + 1);
}

void BrowserView::SortByColumn(int key) {
    const browser::BrowserViewState& view = state_.browserView;
    if (view.BusyState != 0 || view.ListingInProgress) return;
    SortListing(key, key);
}

int BrowserView::LastRequestedSortColumn() const {
    // Until a sort is asked for, the list stands sorted by the saved sort key.
    const int32_t requested = state_.browserView.SortMarkColumn;
    return requested != 0 ? requested : state_.settings.BrowserSortColumn;
}

void BrowserView::SortListing(int key, int requested) {
    browser::BrowserViewState& view = state_.browserView;
    SaveColumnWidths();
    view.SortMarkColumn = requested;
    listing::ListingGrid& grid = Grid();
    // The key in use flips the direction, while another key starts ascending. Clicking the
    // ascending size column turns it descending; going on to the date column begins ascending
    // again.
    grid.descending = key == state_.settings.BrowserSortColumn ? !grid.descending : false;
    const listing::ListingState& listingState = state_.listingState;
    StopThumbnails();
    if (view.OwnerDataMode) {
        // A large listing sorts on a worker; the list keeps what it shows until the new order
        // is swapped in.
        BeginBusy();
        // Frozen before the worker starts, so the list does not read rows while they change places
        // and ListSelectionChanged writes none.
        model_->SetFrozen(true);
        RunOffGuiThread([&] { listing::SortListByColumn(grid, key, listingState, false); });
        EndBusy();
    } else {
        listing::SortListByColumn(grid, key, listingState, false);
    }
    // Key and direction are stored before ShowListing, whose column layout reads the key from the
    // settings, and ListFolder sorts the next folder by the same pair.
    state_.settings.BrowserSortColumn = key;
    state_.settings.BrowserSortAscending = !grid.descending;
    // Marks and the current row follow their rows.
    currentRow_ = 0;
    ShowListing();
}

// --- caption, status, columns

void BrowserView::UpdateCaptionAndBars() {
    const BrowserTexts texts = Texts();
    // A search's result takes its label first, so the caption names the view it shows.
    if (state_.browserView.PendingModeLabel == texts.found)
        state_.listingState.modeLabel = texts.found;
    browser::CaptionInputs in;
    // The title names the archive the user opened; the type is that of what is listed.
    in.location = listing::ShownLocation(state_.listingState, Location());
    in.modeLabel = state_.listingState.modeLabel;
    in.listingNotice = state_.listingState.ListingNotice;
    in.archiveEncrypted = state_.listingState.encrypted;
    in.backendKey = state_.BackendKey;
    // The signature is read from the file itself, so the tag describes the listed archive even
    // where the title names the one that holds it.
    if (in.backendKey != "FILEBROWSER") in.archiveTypeTag = DetectTypeBySignature(Location());
    window_->setWindowTitle(Q(browser::LocationCaption(in, texts)));
    ColourAddressBar(in.location);
    if (in.location == texts.computerRoot) {
        const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
        const browser::MachineTexts machine = browser::ComposeMachineTexts(
            platform::ReadMemoryStatus(), processors, state_.settings.SizeUnitMode, texts);
        state_.browserView.CpuText = machine.cpu;
        state_.browserView.RamText = machine.ram;
        state_.browserView.MemoryText = machine.memory;
    }
    // Comes after the title is set, since it appends to whatever the window title holds at that
    // moment.
    UpdateRarLockState();
}

// Adds its suffix to the existing title, so it must run once per fresh title: called twice it
// would add the text twice, and called before setWindowTitle it would lose it.
void BrowserView::UpdateRarLockState() {
    const int lock = listing::GetRarLockState(Location());
    if (lock == 1 || lock == 3)
        window_->setWindowTitle(window_->windowTitle() + Q(" | " + Texts().locked));
    // The RAR program repairs and protects the open archive (the rules keep them shown).
    if (lock == -1 || !state_.RarAvailable || state_.settings.RarAsCustom != 1) return;
    for (const char* name : {"pmmorerr", "pmmorerecover", "po_rr", "po_recover"})
        if (auto* item = window_->findChild<QAction*>(name)) item->setVisible(true);
}

void BrowserView::ColourAddressBar(const std::string& location) {
    const ThemePalette& palette = state_.palette;
    std::optional<ThemeColor> bar;
    if (IsWorkTempName(location))
        bar = WorkFolderBarColor(palette);
    else
        bar = AddressBarColor(palette, state_.theme.current.digit(ThemeDigit::AddressFieldStyle));
    // No colour from the theme rules means that the widgets keep the palettes they have.
    if (!bar) return;
    const QColor barColour = ToQColor(*bar, state_.systemColors);
    QColor listBarColour = barColour;
    if (auto* listBar = window_->findChild<QWidget*>("PanelListBar"))
        listBarColour = listBar->palette().color(QPalette::Window);
    const auto rgb = [](const QColor& colour) { return static_cast<uint32_t>(colour.rgb()); };
    for (const auto& [name, colour] :
         browser::AddressBarColoring(rgb(barColour), rgb(listBarColour),
                                     rgb(ToQColor(palette.addressRestColor, state_.systemColors)),
                                     state_.browserView.AddressBarShape)) {
        auto* widget = window_->findChild<QWidget*>(QString::fromStdString(name));
        if (!widget) continue;
        QPalette colours = widget->palette();
        // Panels paint their background with the Window role and edit fields with Base, so both
        // are set and one loop serves either kind. A plain widget also needs autoFillBackground
        // before it paints that colour.
        colours.setColor(QPalette::Window, QColor::fromRgb(colour));
        colours.setColor(QPalette::Base, QColor::fromRgb(colour));
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    }
}

void BrowserView::UpdateSelectionStatus() {
    // During a scan the emptied list would give a summary of nothing, so the status text stays
    // until there are rows.
    if (state_.browserView.ListingInProgress && model_->rowCount() == 0) return;
    const std::string text =
        browser::SelectionSummary(Grid(), IsComputerView(), state_.settings.SizeUnitMode, Texts());
    page_.LabelStatus->setText(Q(text));
    page_.LabelStatus->setVisible(!text.empty());
}

browser::ColumnLayout BrowserView::ColumnLayoutNow() const {
    browser::ColumnInputs in;
    in.mode = browser::BrowserModeOf(state_.BackendKey, IsComputerView());
    in.viewStyle = state_.settings.BrowserViewStyle;
    // An unset size base falls back to 100 percent instead of scaling the widths to nothing.
    in.scalePercent = state_.sizes.UiSizeBase > 0 ? state_.sizes.UiSizeBase : 100;
    in.sortColumn = state_.settings.BrowserSortColumn;
    in.descending = state_.listing.StringGridList.descending;
    in.checksumAlgorithm = state_.settings.BrowserHashAlgorithm;
    in.modeLabel = state_.listingState.modeLabel;
    in.summaryText = state_.listingState.summaryText;
    return browser::ComputeColumnLayout(state_.settings, in, Texts());
}

// Also runs in the constructor, before there is a listing, so it depends only on settings and
// state and not on rows.
void BrowserView::SetColumnCaptions() {
    const browser::ColumnLayout layout = ColumnLayoutNow();
    model_->SetCaptions(layout.captions);
    state_.browserView.SortColumnCaption = layout.sortColumnCaption;
    page_.LabelStatusdisplayed->setText(Q(layout.displayedLabel));
    for (const char* name : {"po_checksum", "pmcheck"})
        if (auto* item = window_->findChild<QAction*>(name))
            item->setText(Q(layout.checksumMenuCaption));
    if (auto* item = window_->findChild<QAction*>("pmccrc")) item->setText(Q(layout.algorithmName));
    UpdateStatusLabels();
}

void BrowserView::ApplyBrowserColumns() {
    const browser::ColumnLayout layout = ColumnLayoutNow();
    SetColumnCaptions();
    // Remembered for SaveColumnWidths, which has to know which set of columns the header shows
    // when it reads the widths back.
    state_.browserView.ComputerColumnsShown = layout.computerColumnsShown;
    if (layout.applyWidths) {
        QHeaderView* header = page_.ListViewBrowser->horizontalHeader();
        for (int k = 0; k < browser::kListColumnCount; ++k) {
            // A width of 0 stands for a hidden column; ColumnWidthsNow reports hidden sections the
            // same way.
            const int width = layout.widths[size_t(k)];
            header->setSectionHidden(k, width <= 0);
            if (width > 0) header->resizeSection(k, width);
        }
    }
    for (const char* name : {"mccreated", "mcaccessed", "mcmethod", "mccomment", "pmccreated",
                             "pmcaccessed", "pmcmethod", "pmccomment"})
        if (auto* item = window_->findChild<QAction*>(name))
            item->setEnabled(layout.extendedMenusEnabled);
}

void BrowserView::FitColumnsToContentOnce() {
    const size_t kind = IsComputerView() ? 2 : state_.BackendKey == "FILEBROWSER" ? 0 : 1;
    // An empty list does not use up the one fit for its kind of view, so the first listing with
    // rows gets it. Kind 0 is a folder, 1 an archive and 2 the computer view.
    if (columnsFitted_[kind] || model_->rowCount() == 0) return;
    columnsFitted_[kind] = true;
    QTableView* list = page_.ListViewBrowser;
    QHeaderView* header = list->horizontalHeader();
    const QFontMetrics metrics(list->font());
    // The cell's own margins, as the style pads an item's text.
    const int padding =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 6;
    // The limit grows with the interface scale: 480 pixels at 100 percent, 720 at 150.
    const int widest = 480 * (state_.sizes.UiSizeBase > 0 ? state_.sizes.UiSizeBase : 100) / 100;
    // Only the first 200 rows are measured, which bounds the time for a large folder; a longer
    // text further down may be cut off.
    const int rows = std::min(model_->rowCount(), 200);
    // The name keeps its stored width and the full name would take the whole list.
    for (int column = 1; column < header->count() && column < browser::kListColumnCount - 1;
         ++column) {
        if (header->isSectionHidden(column)) continue;
        int needed = header->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row)
            needed = std::max(
                needed,
                metrics.horizontalAdvance(model_->index(row, column).data().toString()) + padding);
        needed = std::min(needed, widest);
        // Columns are only ever widened here, so a width the user made larger than its content
        // survives.
        if (needed > header->sectionSize(column)) header->resizeSection(column, needed);
    }
}

std::array<int, browser::kListColumnCount> BrowserView::ColumnWidthsNow() const {
    std::array<int, browser::kListColumnCount> widths{};
    const QHeaderView* header = page_.ListViewBrowser->horizontalHeader();
    for (int k = 0; k < browser::kListColumnCount && k < header->count(); ++k)
        widths[size_t(k)] = header->isSectionHidden(k) ? 0 : header->sectionSize(k);
    return widths;
}

// Takes the address and the columns last applied as two separate facts, since they can differ:
// when ShowListing calls this, ListFolder has already written the new location while the header
// still shows the old columns.
void BrowserView::SaveColumnWidths() {
    browser::StoreColumnWidths(state_.settings, ColumnWidthsNow(), IsComputerView(),
                               state_.browserView.ComputerColumnsShown, state_.flags.FirstShowDone);
}

// Pairs two action names with the setting they share. The entries point into the settings passed
// in, so the result must not outlive them. The name column has no entry because it cannot be
// switched off.
std::vector<ColumnSwitch> ColumnSwitches(Settings& settings) {
    return {
        {{"mctype", "pmctype"}, &settings.ShowColumn[1]},
        {{"mcsize", "pmcsize"}, &settings.ShowColumn[2]},
        {{"mcpacked", "pmcpacked"}, &settings.ShowColumn[3]},
        {{"mcdate", "pmcdate"}, &settings.ShowColumn[4]},
        {{"mccreated", "pmccreated"}, &settings.ShowColumn[5]},
        {{"mcaccessed", "pmcaccessed"}, &settings.ShowColumn[6]},
        {{"mcmethod", "pmcmethod"}, &settings.ShowColumn[7]},
        {{"mccomment", "pmccomment"}, &settings.ShowColumn[8]},
        {{"mcatt", "pmcatt"}, &settings.ShowColumn[9]},
        {{"mccrc", "pmccrc"}, &settings.ShowColumn[10]},
        {{"mcfree", "pmcfree"}, &settings.ShowDriveColumn[3]},
        {{"mcfs", "pmcfs"}, &settings.ShowDriveColumn[4]},
    };
}

void BrowserView::SetColumnMenuChecks() {
    // Holds a copy of each switch's value instead of a pointer, which lets the name column join
    // the list although no setting stands behind it.
    struct Item {
        const char* names[2];
        bool checked;
    };
    std::vector<Item> items;
    for (const ColumnSwitch& column : ColumnSwitches(state_.settings))
        items.push_back({{column.names[0], column.names[1]}, *column.shown});
    items.push_back({{"mcname", "pmcname"}, true});
    for (const auto& item : items)
        for (const char* name : item.names)
            if (auto* action = window_->findChild<QAction*>(name)) {
                // Only a checkable action can be checked, so this comes before the check mark is
                // set.
                action->setCheckable(true);
                action->setChecked(item.checked);
            }
    // The name column is always shown.
    for (const char* name : {"mcname", "pmcname"})
        if (auto* action = window_->findChild<QAction*>(name)) action->setEnabled(false);
}

// --- going up

void BrowserView::GoUpFolder() {
    if (state_.BackendKey != "FILEBROWSER") {
        // Up from the archive's top level leads to the folder that holds it.
        std::string level = state_.listingState.currentLevel;
        if (state_.BackendKey == "UN7Z" && !level.empty() &&
            !state_.archiveBrowser.FlatViewActive()) {
            // The level ends in a slash, which is dropped to find the one before it: "a/b/" leads
            // to "a/", and "a/" leads to the empty text, the top level. "/x/" leads to "/", which
            // the next test may turn into the top level.
            level.pop_back();
            const size_t slash = level.find_last_of('/');
            std::string parent =
                slash == std::string::npos ? std::string() : level.substr(0, slash + 1);
            // Rooted names beside relative ones are listed at the top, not at the root.
            if (parent == "/" && state_.listingState.LastArchiveRootFolder != "/") parent.clear();
            state_.archiveBrowser.BrowseArchiveLevel(parent);
            return;
        }
        // A nested copy is left as the archive it came from: never into the work folder.
        const std::string archive = listing::ShownLocation(state_.listingState, Location());
        // Cutting after the last slash turns /d/x.zip into /d/, the folder to list. A location
        // without a slash has no folder to go to and nothing happens.
        const size_t slash = archive.find_last_of('/');
        if (slash != std::string::npos) BrowsePath(archive.substr(0, slash + 1));
        return;
    }
    if (IsComputerView()) {
        if (upFromComputerView) upFromComputerView();
        return;
    }
    // No parent means that the file system's top is reached, and the step above it is the computer
    // view.
    const auto parent = browser::ParentForMissingFolder(Location());
    if (parent)
        BrowsePath(*parent);
    else
        ShowComputerRoot();
}
