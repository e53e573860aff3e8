// The browser view's styles, thumbnails and program icons.

#include "app/frame/AppState.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "browser/BrowserListModel.h"
#include "browser/Thumbnails.h"
#include "browser/ViewOptions.h"
#include "tools/ImageHelpers.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace column = listing::column;

namespace {

// The bound is exclusive: LoadExeIcons skips a program whose listed size is 64000000 or more,
// while one of 63999999 is still looked up.
constexpr uint64_t kLargestProgramForIcon = 64000000;

// In icon view every item lays out a full icon box above its name. Without it the list's one
// cached item size comes from the first row's small type icon, and thumbnails arriving later
// push the names out of their cells.
class FullIconBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The cast yields null for a missing widget or another kind of view, and the base class's
        // decoration size then stays, as it does in list mode.
        if (const auto* view = qobject_cast<const QListView*>(option->widget))
            if (view->viewMode() == QListView::IconMode) option->decorationSize = view->iconSize();
    }
};

// Matches the whole extension without regard to case: ".EXE" passes, "exe" and ".exe2" do not,
// because the four-iterator std::equal also compares lengths. The cast to unsigned char keeps
// std::tolower defined for bytes above 127.
bool IsProgramExtension(std::string_view ext) {
    constexpr std::string_view kProgram = ".exe";
    return std::equal(ext.begin(), ext.end(), kProgram.begin(), kProgram.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

// Builds the second view over the listing model and leaves it hidden until ApplyViewStyle chooses
// it. It has to run before ApplyViewStyle, which uses iconList_ without a null check, and after
// the table has model_, since a view accepts only a selection model that works on its own model.
void BrowserView::MakeIconList() {
    QTableView* table = page_.ListViewBrowser;
    QWidget* holder = table->parentWidget();
    iconList_ = new QListView(holder);
    iconList_->setObjectName("ListViewBrowserIcons");
    iconList_->setModel(model_);
    // One selection for both views: marks, the current row and the commands that read them.
    QItemSelectionModel* own = iconList_->selectionModel();
    // setModel gave the list a selection model of its own, and setSelectionModel does not delete
    // the one it replaces. The old pointer is therefore fetched before the swap and deleted after
    // it.
    iconList_->setSelectionModel(table->selectionModel());
    delete own;
    iconList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    iconList_->setUniformItemSizes(true);
    iconList_->setItemDelegate(new FullIconBoxDelegate(iconList_));
    iconList_->setResizeMode(QListView::Adjust);
    iconList_->setMovement(QListView::Static);
    // Clicking a row that is already the only one selected changes no selection, so the click
    // itself must also end the listing's own mark.
    connect(iconList_, &QAbstractItemView::clicked, this, [this] { listingMarkedRow_ = 0; });
    iconList_->setContextMenuPolicy(table->contextMenuPolicy());
    // A splitter appends a new child at its end. With the table at index 1 this moves the list to
    // index 2, so it appears where the table was when the two swap visibility.
    if (auto* splitter = qobject_cast<QSplitter*>(holder))
        splitter->insertWidget(splitter->indexOf(table) + 1, iconList_);
    iconList_->hide();
}

// The answer follows the style setting, not which widget is visible. Until the icon list exists it
// is the table, whatever the setting says.
QAbstractItemView* BrowserView::ActiveList() const {
    if (iconList_ && state_.settings.BrowserViewStyle != 0) return iconList_;
    return page_.ListViewBrowser;
}

// isHidden reports only a widget's own hidden state, so a list inside a parent that is not on
// screen yet still counts as shown.
bool BrowserView::ListShown() const {
    return !page_.ListViewBrowser->isHidden() || (iconList_ && !iconList_->isHidden());
}

// UiSizeBase acts as a percentage, and zero or less counts as 100. An icon size of 48 at 150 gives
// 72; integer division rounds down and the result is at least 8. The value also goes into the
// thumbnail keys, so a new size looks up other cache entries.
int BrowserView::ThumbnailCellSize() const {
    const browser::BrowserViewState& view = state_.browserView;
    const int size = browser::CurrentIconSize(state_.settings.BrowserViewStyle, view.SmallIconSize,
                                              view.LargeIconSize);
    const int scale = state_.sizes.UiSizeBase > 0 ? state_.sizes.UiSizeBase : 100;
    return std::max(8, size * scale / 100);
}

void BrowserView::ApplyViewStyle(int style) {
    if (style < 0 || style > 2) return;
    state_.settings.BrowserViewStyle = style;
    const int size = ThumbnailCellSize();
    QTableView* table = page_.ListViewBrowser;
    const bool hadFocus = ActiveList()->hasFocus();
    table->setIconSize(QSize(size, size));
    // The row fits the taller of text and icon: with a text height of 16, an icon of 16 gives
    // max(22, 20) = 22 and an icon of 48 gives 52.
    table->verticalHeader()->setDefaultSectionSize(
        std::max(table->fontMetrics().height() + 6, size + 4));
    if (style == 0) {
        iconList_->hide();
        table->show();
    } else {
        const int textHeight = iconList_->fontMetrics().height();
        iconList_->setIconSize(QSize(size, size));
        // Qt keeps flow, wrapping and grid size across a change of view mode once they were set
        // explicitly. Both branches therefore set all of them; one left out would keep the other
        // style's value.
        if (style == 1) {
            iconList_->setViewMode(QListView::ListMode);
            iconList_->setFlow(QListView::TopToBottom);
            iconList_->setWrapping(true);
            iconList_->setWordWrap(false);
            iconList_->setGridSize(QSize(240, std::max(textHeight, size) + 6));
        } else {
            iconList_->setViewMode(QListView::IconMode);
            iconList_->setFlow(QListView::LeftToRight);
            iconList_->setWrapping(true);
            iconList_->setWordWrap(true);
            // The height leaves room for two text lines, as names wrap here. With a text height of
            // 16, size 32 gives 96 by 76 and size 96 gives 120 by 140.
            iconList_->setGridSize(QSize(std::max(size + 24, 96), size + 2 * textHeight + 12));
        }
        iconList_->setContextMenuPolicy(table->contextMenuPolicy());
        table->hide();
        iconList_->show();
    }
    if (hadFocus) ActiveList()->setFocus();
}

void BrowserView::ReloadLocation() {
    // Cleared before anything is shown again, because QueueThumbnails treats the flag as a
    // standing request and would go on ignoring the setting and the owner-data limit.
    state_.browserView.ForcedThumbnailsRunning = false;
    if (IsComputerView()) {
        ShowComputerRoot();
        return;
    }
    const std::string& mode = state_.listingState.modeLabel;
    const browser::BrowserTexts texts = Texts();
    // A flat view is relisted flat; search results are not re-run by a reload.
    if (state_.BackendKey == "FILEBROWSER" && mode != texts.found) {
        BrowsePath(Location(), mode == texts.flatView);
        return;
    }
    // An archive keeps its listing; the list shows it again at the new sizes.
    ShowListing();
}

void BrowserView::StopThumbnails() {
    thumbnailLoader_->Stop();
}

bool BrowserView::ThumbnailsIdle() const {
    return thumbnailLoader_->Idle();
}

// Cached pictures are used at once and the rest become jobs for the loader, whose results arrive
// in ThumbnailReady. A forced call leaves its flag set, so later unforced calls for the same
// location still show thumbnails. Outside the file browser nothing is queued, and thumbnailsShown_
// turns false so that ThumbnailOf offers no thumbnails.
void BrowserView::QueueThumbnails(bool forced) {
    StopThumbnails();
    browser::BrowserViewState& view = state_.browserView;
    if (forced) view.ForcedThumbnailsRunning = true;
    const bool wanted = view.ForcedThumbnailsRunning ||
                        (state_.settings.ShowThumbnails == 1 && !view.OwnerDataMode);
    thumbnailsShown_ = wanted && state_.BackendKey == "FILEBROWSER";
    if (!thumbnailsShown_) return;
    listing::ListingGrid& grid = Grid();
    const int cell = ThumbnailCellSize();
    const int decoration = state_.settings.ThumbnailDecoration;
    std::vector<browser::ThumbnailLoader::Job> jobs;
    size_t firstHit = 0, lastHit = 0;
    for (size_t row : browser::PictureRows(grid)) {
        std::string key = browser::ThumbnailKeyOfRow(grid, row, cell, decoration);
        // Failed pictures are cached too, with ok false. They also reach the continue below, so a
        // file that could not be decoded is not queued again under the same key.
        if (const auto* entry = thumbnailCache_->Find(key)) {
            // Made before: shown at once, nothing decoded again.
            if (entry->ok && grid.Cell(row, column::kPacked) != entry->info) {
                grid.SetCell(row, column::kPacked, entry->info);
                grid.SetCell(row, column::kPackedKey, entry->info);
                // Row 0 stands for "no hit", as listing rows count from 1. Hits in rows 3, 7 and 9
                // are reported as one range, 3 to 9, which relies on the rows coming in ascending
                // order.
                if (firstHit == 0) firstHit = row;
                lastHit = row;
            }
            continue;
        }
        browser::ThumbnailLoader::Job job;
        job.row = row;
        job.key = std::move(key);
        // The job owns a copy of the path, so it stays valid when the grid is refilled and
        // ThumbnailReady can compare it with what the row holds by then.
        job.request.path = std::string(grid.Path(row));
        job.request.pictureSize = cell;
        job.request.cellSize = cell;
        job.request.decoration = decoration;
        job.request.rendering = state_.settings.IconInterpolation;
        jobs.push_back(std::move(job));
    }
    if (firstHit != 0) model_->DecorationsChanged(firstHit, lastHit);
    if (!jobs.empty()) thumbnailLoader_->Start(view.ListingGeneration, std::move(jobs));
}

void BrowserView::ThumbnailReady(uint32_t generation, const browser::ThumbnailLoader::Job& job,
                                 const browser::Thumbnail& thumbnail) {
    // The picture is the file's whatever list asked for it; the list gets it only when it is
    // still the one it was made for and the row still holds that file.
    thumbnailCache_->Insert(job.key, thumbnail);
    const browser::BrowserViewState& view = state_.browserView;
    if (generation != view.ListingGeneration || view.ListingInProgress || model_->Frozen()) return;
    listing::ListingGrid& grid = Grid();
    // The generation alone does not prove that a row still holds the same file. If row 5 was
    // queued for one path and now has another, its cells are left alone; the picture remains
    // available through the cache.
    if (job.row >= grid.RowCount() || grid.Path(job.row) != job.request.path) return;
    if (thumbnail.ok) {
        grid.SetCell(job.row, column::kPacked, thumbnail.info);
        grid.SetCell(job.row, column::kPackedKey, thumbnail.info);
    }
    model_->DecorationsChanged(job.row, job.row);
}

// Looks pictures up without decoding; an empty icon means there is none for the row. Program icons
// come first and do not depend on thumbnailsShown_, so they appear with thumbnails off. The key
// uses the current cell size, so after a size change a picture is missing until it has been made
// at that size.
QIcon BrowserView::ThumbnailOf(size_t gridRow) {
    if (!exeIcons_.empty()) {
        const auto found = exeIcons_.find(gridRow);
        if (found != exeIcons_.end()) return found->second;
    }
    if (!thumbnailsShown_) return {};
    const listing::ListingGrid& grid = Grid();
    if (gridRow >= grid.RowCount() || grid.IsFolderRow(gridRow)) return {};
    if (!IsImageExtension(grid.Cell(gridRow, column::kType))) return {};
    const auto* entry = thumbnailCache_->Find(browser::ThumbnailKeyOfRow(
        grid, gridRow, ThumbnailCellSize(), state_.settings.ThumbnailDecoration));
    if (entry == nullptr || !entry->ok) return {};
    return QIcon(entry->pixmap);
}

void BrowserView::LoadExeIcons() {
    if (state_.BackendKey != "FILEBROWSER") return;
    const uint32_t generation = state_.browserView.ListingGeneration;
    const listing::ListingGrid& grid = Grid();
    const size_t rows = grid.RowCount();
    QFileIconProvider provider;
    size_t first = 0, last = 0;
    // The window handles its events after each program and between slices of rows, so that a
    // long listing never holds it; a new listing ends the pass.
    constexpr size_t kRowsPerSlice = 4096;
    // User input stays queued during the pass, but timers and other events run and may replace the
    // listing. The row count is compared as well, to notice a change under the same generation.
    auto stillCurrent = [&] {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return state_.browserView.ListingGeneration == generation && grid.RowCount() == rows;
    };
    for (size_t row = 1; row < rows; ++row) {
        // Covers long stretches without programs, which never reach the check after the icon
        // lookup: events are handled at rows 4096, 8192 and so on.
        if (row % kRowsPerSlice == 0 && !stillCurrent()) return;
        if (grid.IsFolderRow(row) || !IsProgramExtension(grid.TypeText(row))) continue;
        if (grid.Row(row).size >= kLargestProgramForIcon) continue;
        const QIcon icon =
            provider.icon(QFileInfo(QString::fromStdString(std::string(grid.Path(row)))));
        // Checked before storing, because exeIcons_ is keyed by row number alone and an icon
        // stored after a new listing would land on an unrelated file.
        if (!stillCurrent()) return;
        if (icon.isNull()) continue; // the row keeps its type icon
        exeIcons_[row] = icon;
        if (first == 0) first = row;
        last = row;
    }
    // The model is told once, after the whole pass, with a range from the first to the last icon
    // found; rows in between may have none.
    if (first != 0) model_->DecorationsChanged(first, last);
}
