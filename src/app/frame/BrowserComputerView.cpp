// The computer view, the drive menus and the status texts of the browser view.

#include "app/frame/AppState.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "appearance/IconClasses.h"
#include "browser/BrowseRules.h"
#include "listing/ListingSort.h"
#include "platform/MountTable.h"
#include "util/ByteTexts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QSysInfo>
#include <QToolButton>

namespace column = listing::column;

namespace {

// Decodes the text as UTF-8 for labels, menus and tooltips. Paths that go into line edits use
// SetTextKeepingBytes instead, because decoding replaces bytes that are not valid UTF-8 and the
// path could not be read back.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The drive menu families: the menu item whose submenu holds them and the item name prefix.
struct DriveMenuFamily {
    // Object name of the QAction in the window that gets the submenu; MakeDriveMenus skips the
    // family when it finds no such action.
    const char* submenu;
    // Item names are this prefix plus a number counted from 1, such as "pmjd1"; RefreshDrives and
    // DriveMenuChosen depend on that form.
    const char* prefix;
};
// A new family also needs its prefix in the copy list of RefreshDrives and, unless it connects its
// own items, a branch in DriveMenuChosen.
constexpr DriveMenuFamily kDriveMenuFamilies[] = {
    {"pmbreadfs", "pmjd"}, {"smfs1", "pojdn"}, {"smfsa1", "pajdn"}, {"mexttofs", "mextto"}};

// Fallback for drives the icon hook has no picture for. A kind that is not listed gives a null
// icon, so the menu item shows text alone.
QIcon GetDriveKindBitmap(int32_t kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
    case platform::kDriveFloppy:
        return style->standardIcon(QStyle::SP_DriveFDIcon);
    case platform::kDriveRemovable:
    case platform::kDriveFixed:
    case platform::kDriveRamDisk:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case platform::kDriveRemote:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case platform::kDriveOptical:
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    default:
        return {};
    }
}

// Either pointer may be null, since callers pass the results of name lookups directly; nothing is
// copied then.
void CopyDriveMenuItem(const QAction* source, QAction* target) {
    if (!source || !target) return;
    target->setVisible(source->isVisible());
    target->setText(source->text());
    target->setIcon(source->icon());
}

} // namespace

// The computer view and the drive menus both read their entries here, while WatchDrives only
// counts the volumes and skips the per-drive queries.
std::vector<browser::DriveEntry> BrowserView::ReadDrives() {
    Settings& settings = state_.settings;
    const browser::BrowserTexts texts = Texts();
    // Each query runs on a thread of its own; the wait here is bounded by the query timeout, so
    // no nested event loop is needed (the first show reads the drives before the window shows).
    std::vector<browser::DriveEntry> drives = browser::ReadDriveEntries(
        platform::ReadUserVolumes(), {settings.RemoteVolumeInfo, settings.RemoteVolumeInfoActive},
        texts, browser::kVolumeQueryTimeout);
    return drives;
}

// Replaces whatever is listed with one row per drive. ListingInProgress makes a nested call return
// at once, so from the point where it is set every path has to reach the reset at the end. The
// order is: leave the old location, clear its state, read and sort the drives, mark the drive
// left, then show the result.
void BrowserView::ShowComputerRoot() {
    browser::BrowserViewState& view = state_.browserView;
    if (view.ListingInProgress) return;
    // Runs before anything is cleared, so the hook still finds the old location's state.
    if (leavingLocation) leavingLocation();
    view.ListingInProgress = true;
    const browser::BrowserTexts texts = Texts();

    if (auto* comment = window_->findChild<QLabel*>("LabelComment")) {
        comment->clear();
        comment->setToolTip(QString());
    }
    if (auto* label = window_->findChild<QWidget*>("LabelExtHere")) label->hide();
    // Widths have to be saved before the grids are cleared, and only when the view being left is
    // not the computer view itself.
    if (!IsComputerView()) SaveColumnWidths();
    ClearListingGrids();
    listing::ClearListingErrors(state_.listingState);
    // Stays disabled while the drives are read and is enabled again after EndBusy.
    if (page_.ImageListSearch) page_.ImageListSearch->setEnabled(false);
    if (listingReset) listingReset();
    DropPreviewFolders();
    listing::ListingState& listingState = state_.listingState;
    listingState.encrypted = false;
    listingState.ArchiveTypeWord.clear();
    listingState.ListingNotice.clear();
    state_.listing.StringGridArchive.Clear(state_.listing.StringGridList.SharedStore());

    listingState.modeLabel = texts.browsing;
    // The machine's name stands where a folder's summary would.
    listingState.summaryText = QSysInfo::machineHostName().toStdString();
    // These texts belong to the location being left. They are emptied before UpdateStatusLabels,
    // which copies the volume summary and the backend key into the status tooltip.
    view.VolumeSummaryText.clear();
    view.VolumeFileSystem.clear();
    view.FreeSpaceText.clear();
    view.LocationSpaceText.clear();
    state_.BackendKey = "FILEBROWSER";
    if (auto* output = window_->findChild<QLineEdit*>("EditOutExtract"))
        SetTextKeepingBytes(output, state_.settings.DesktopPath);
    SetLocationText(texts.computerRoot);
    UpdateStatusLabels();

    // The drive queries block, so the busy state spans them and the filling of the list. There is
    // no return between here and EndBusy, and an added one would leave the page busy.
    BeginBusy();
    const std::vector<browser::DriveEntry> drives = ReadDrives();
    listing::ListingGrid& grid = Grid();
    // Keeps just the row ahead of the drives; the focus index computed below starts counting after
    // it.
    grid.SetRowCount(1);
    grid.SetFolderText(texts.folder);
    browser::FillComputerRows(grid, drives, texts);
    grid.descending = !state_.settings.BrowserSortAscending;
    // Sorting comes before the previous drive is marked, because the marked row number would no
    // longer fit once rows move.
    listing::ResortList(grid, state_.settings.BrowserSortColumn, listingState);

    // With no earlier folder, or when coming from the computer view itself, the root file system
    // is the drive to mark.
    if (view.PreviousFolder.empty() || view.PreviousFolder == texts.computerRoot)
        view.PreviousFolder = "/";
    const size_t marked = browser::MarkPreviousDriveRow(grid, view.PreviousFolder);
    currentRow_ = marked;
    // Grid rows count from 1 here and view items from 0: marked row 3 becomes item 2, and row 0,
    // meaning no match, becomes -1.
    view.FocusItemIndex = marked > 0 ? int32_t(marked - 1) : -1;

    view.LocationSpaceText =
        browser::ComputerLocationSpaceText(drives, state_.settings.SizeUnitMode, texts);
    ShowListing();
    RevealFocusItem();
    EndBusy();
    if (page_.ImageListSearch) page_.ImageListSearch->setEnabled(true);
    window_->setWindowTitle(Q(texts.computerRoot));
    // Stores the view's caption rather than a path, the same text PreviousFolder is compared with
    // above.
    state_.settings.InitialBrowserFolder = texts.computerRoot;
    view.LastListedPath.clear();
    // Cleared before the hook runs, so that a listing started from locationShown is not turned
    // away by the guard at the top.
    view.ListingInProgress = false;
    if (locationShown) locationShown();
}

// --- the drive menus

void BrowserView::MakeDriveMenus() {
    if (driveMenusMade_) return;
    driveMenusMade_ = true;
    // Shares the run-once guard. Connected twice, one click on the warning button would show its
    // message twice.
    ConnectStatusControls();
    for (const DriveMenuFamily& family : kDriveMenuFamilies) {
        auto* parentItem = window_->findChild<QAction*>(family.submenu);
        if (!parentItem) continue;
        QMenu* menu = parentItem->menu();
        // A submenu that already exists is kept, and the drive items are appended after its own.
        if (!menu) {
            menu = new QMenu(window_);
            menu->setObjectName(QString::fromLatin1(family.submenu) + "Menu");
            parentItem->setMenu(menu);
        }
        // Item k stands for DriveTable[k - 1] in every family.
        for (size_t k = 1; k <= browser::kDriveMenuCount; ++k) {
            QAction* item = menu->addAction(QString());
            item->setObjectName(QString::fromLatin1(family.prefix) + QString::number(k));
            item->setVisible(false);
            const std::string name = family.prefix;
            // The window's extract-to menus connect their own drive items.
            if (name == "mextto") continue;
            connect(item, &QAction::triggered, this, [this, name, k] { DriveMenuChosen(name, k); });
        }
    }
}

// Reads the drives again and brings all the menus in line. The "pmjd" items are set from the table
// first and then serve as the source for the other families, so the families can't disagree.
void BrowserView::RefreshDrives() {
    MakeDriveMenus();
    browser::BrowserViewState& view = state_.browserView;
    std::vector<browser::DriveEntry> drives = ReadDrives();
    // Drives beyond the number of menu items are dropped, which keeps the table, the kinds and the
    // items at matching positions.
    if (drives.size() > browser::kDriveMenuCount) drives.resize(browser::kDriveMenuCount);
    view.DriveTable = drives;
    for (size_t k = 0; k < drives.size(); ++k)
        view.DriveKinds[k] = drives[k].kind;

    // One pass over the window's items instead of a search of the whole window per item.
    QHash<QString, QAction*> items;
    // The search is recursive and so includes the items MakeDriveMenus put into the submenus. If
    // two actions share a name, the later one wins.
    for (QAction* item : window_->findChildren<QAction*>())
        items.insert(item->objectName(), item);
    // Goes over every item, not just the drives present: after a drop from five drives to three,
    // items 4 and 5 must be hidden again.
    for (size_t k = 1; k <= browser::kDriveMenuCount; ++k) {
        const QString number = QString::number(k);
        QAction* source = items.value("pmjd" + number);
        if (!source) continue;
        if (k <= drives.size()) {
            source->setText(Q(drives[k - 1].caption));
            QIcon icon;
            // The hook is optional and may return a null icon; the style's standard icon is used
            // in both cases.
            if (iconBitmap) icon = iconBitmap(DriveBitmapOfKind(drives[k - 1].kind));
            source->setIcon(icon.isNull() ? GetDriveKindBitmap(drives[k - 1].kind) : icon);
            source->setVisible(true);
        } else {
            source->setVisible(false);
        }
        // Must follow the changes to the source, as its visibility is copied too. A name not in
        // the hash yields null, which the copy ignores.
        for (const char* prefix : {"pojdn", "pajdn", "mextto"})
            CopyDriveMenuItem(source, items.value(prefix + number));
    }
}

// The entry counts from 1 and is checked against the current table, which may have been replaced
// by a shorter one since the item was made.
void BrowserView::DriveMenuChosen(const std::string& family, size_t entry) {
    const auto& table = state_.browserView.DriveTable;
    if (entry < 1 || entry > table.size()) return;
    const std::string& mountPoint = table[entry - 1].mountPoint;
    if (family == "pmjd") {
        JumpToDrive(entry);
    } else if (family == "pojdn") {
        if (auto* output = window_->findChild<QLineEdit*>("EditOutExtract"))
            SetTextKeepingBytes(output, mountPoint);
    } else if (family == "pajdn" && archiveDriveChosen) {
        // When this hook is set, it takes the place of the edit of the archive name below.
        archiveDriveChosen(mountPoint);
    } else if (family == "pajdn") {
        // The archive keeps its name and moves to the drive's root.
        if (auto* name = window_->findChild<QLineEdit*>("EditAddName")) {
            std::string current = TextBytes(name);
            // Only the part after the last slash is kept: "/home/docs/a.zip" gives "a.zip", and a
            // name without a slash stays whole.
            const size_t slash = current.rfind('/');
            if (slash != std::string::npos) current = current.substr(slash + 1);
            SetTextKeepingBytes(name, mountPoint + current);
        }
    }
}

void BrowserView::JumpToDrive(size_t entry) {
    const auto& table = state_.browserView.DriveTable;
    if (entry < 1 || entry > table.size()) return;
    // A drive's root is listed whole, not through the filter of the folder left.
    SetIncludeFilter("*");
    // The filter is reset first so that this listing already runs without the old one.
    BrowsePath(table[entry - 1].mountPoint);
}

// Returns the number of mounted volumes without touching the drive table or the menus. A call that
// arrives while another is still reading stops the browser timer and returns -1, which callers
// must not take for a count.
int64_t BrowserView::WatchDrives() {
    browser::BrowserViewState& view = state_.browserView;
    if (view.DriveWatchRunning) {
        // The timer is found by name and stopped through the meta-object system; without such an
        // object nothing happens.
        if (auto* timer = window_->findChild<QObject*>("TimerBrowser"))
            QMetaObject::invokeMethod(timer, "stop");
        return -1;
    }
    view.DriveWatchRunning = true;
    const int64_t count = int64_t(platform::ReadUserVolumes().size());
    view.DriveWatchRunning = false;
    return count;
}

// --- status texts

void BrowserView::ConnectStatusControls() {
    // QLabel has no clicked signal, so clicks and hovering are picked up in eventFilter.
    for (QLabel* label :
         {page_.LabelStatus, page_.LabelStatusClip, page_.LabelStatusdisplayed, page_.LabelErrors})
        if (label) label->installEventFilter(this);
    for (const char* name : {"MenuItemInfo", "MenuItemInfomenu"})
        if (auto* item = window_->findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, [this] { ShowStatusInfo(); });
    // The warning button of a listing that met errors shows what the tool reported.
    if (page_.ctrlwarning)
        connect(page_.ctrlwarning, &QToolButton::clicked, this, [this] {
            // The dialogs are reached through the main window type; in any other window the click
            // does nothing.
            if (auto* form = qobject_cast<TFormKivch*>(window_))
                form->windows.FormDlg->ShowWarningMessage(
                    state_.listingState.ListingWarningMessage);
        });
}

void BrowserView::ShowListingErrorControls() {
    const listing::ListingState& listing = state_.listingState;
    page_.LabelErrors->setText(Q(listing.errorsLabelCaption));
    page_.LabelErrors->setVisible(listing.errorsLabelVisible);
    page_.ctrlwarning->setVisible(listing.warningButtonVisible);
}

void BrowserView::LabelErrorsClick() {
    // Only the label's own caption stands for a warning to show.
    if (page_.LabelErrors->text().toStdString() !=
        state_.archiveBrowser.options.texts.archiveMayContainErrors)
        return;
    if (auto* form = qobject_cast<TFormKivch*>(window_))
        form->windows.FormDlg->ShowWarningMessage(state_.listingState.ListingWarningMessage);
}

// The errors label reacts to a click only. The other watched labels open the status info on a
// click and rebuild the tooltip when the pointer enters, so it is current before it appears.
// Events are passed on to the base class, so the labels still receive them.
bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_.LabelErrors) {
        if (event->type() == QEvent::MouseButtonRelease) LabelErrorsClick();
    } else if (event->type() == QEvent::MouseButtonRelease)
        ShowStatusInfo();
    else if (event->type() == QEvent::Enter)
        UpdateStatusLabels();
    return QObject::eventFilter(watched, event);
}

// The two captions are read back from the labels, so the labels have to be up to date before this
// is called.
browser::StatusInfoInputs BrowserView::StatusInputs() const {
    browser::StatusInfoInputs in;
    in.location = listing::ShownLocation(state_.listingState, Location());
    in.volumeSummary = state_.browserView.VolumeSummaryText;
    in.backendKey = state_.BackendKey;
    in.displayedCaption = page_.LabelStatusdisplayed->text().toStdString();
    in.selectionCaption = page_.LabelStatus->text().toStdString();
    in.cpuText = state_.browserView.CpuText;
    in.ramText = state_.browserView.RamText;
    in.memoryText = state_.browserView.MemoryText;
    in.clipboard = state_.browserView.ClipboardRecords;
    in.listingNotice = state_.listingState.ListingNotice;
    return in;
}

void BrowserView::UpdateStatusLabels() {
    const browser::BrowserTexts texts = Texts();
    state_.browserView.StatusInfoText = browser::BuildStatusInfo(StatusInputs(), texts);
    page_.LabelStatusdisplayed->setToolTip(Q(state_.browserView.StatusInfoText));
    page_.LabelStatus->setToolTip(Q(state_.browserView.StatusInfoText));
    const QString summary =
        Q(browser::GetClipboardSummary(state_.browserView.ClipboardRecords, texts));
    if (auto* info = window_->findChild<QLabel*>("LabelClipInfo")) info->setText(summary);
    page_.LabelStatusClip->setText(summary);
    // An empty clipboard summary hides the label instead of leaving a gap in the bar.
    page_.LabelStatusClip->setVisible(!summary.isEmpty());
}

void BrowserView::ShowStatusInfo() {
    // Built afresh rather than taken from the stored text, since the captions may have changed
    // after the last update.
    state_.browserView.StatusInfoText = browser::BuildStatusInfo(StatusInputs(), Texts());
    if (auto* form = qobject_cast<TFormKivch*>(window_))
        form->windows.FormDlg->ShowInfoMessage(state_.browserView.StatusInfoText);
}

// Collects settings and check box states into one input, and stores the resulting byte counts for
// FreeSpaceWarning to read later.
void BrowserView::UpdateFreeSpaceTexts(const std::string& path) {
    browser::FreeSpaceInputs in;
    in.workingDirectoryMode = state_.settings.WorkingDirectoryMode;
    in.page = state_.pages.CurrentPage;
    in.backendKey = state_.BackendKey;
    // A missing box counts as unchecked. With needEnabled set, a box that is ticked but disabled
    // counts as unchecked too.
    auto checked = [this](const char* name, bool needEnabled) {
        auto* box = window_->findChild<QCheckBox*>(name);
        return box && box->isChecked() && (!needEnabled || box->isEnabled());
    };
    in.tarBefore = checked("CheckBoxTarBefore", false);
    in.extractThenMove = checked("CheckBoxrelative", true);
    in.extractToNewFolder = checked("CheckBoxFolder", false);
    in.workFolder = state_.folders.WorkFolder;
    in.unitMode = state_.settings.SizeUnitMode;
    const browser::FreeSpaceFigures figures =
        browser::UpdateFreeSpaceTexts(path, in, platform::ReadMountTable(), Texts());
    browser::BrowserViewState& view = state_.browserView;
    view.FreeSpaceText = figures.FreeSpaceText;
    view.WorkPathFreeText = figures.WorkPathFreeText;
    view.DestinationFreeBytes = figures.DestinationFreeBytes;
    view.WorkPathFreeBytes = figures.WorkPathFreeBytes;
}

// Refreshes only the destination's byte count. A path that does not qualify leaves the previous
// figure in place.
void BrowserView::UpdateDriveFreeSpace(const std::string& path) {
    const browser::BrowserTexts texts = Texts();
    if (!browser::QualifiesForMeasurement(path, platform::ReadMountTable(), texts)) return;
    state_.browserView.DestinationFreeBytes =
        browser::MeasureFreeSpace(path, state_.settings.SizeUnitMode, texts).freeBytes;
}

// Returns true when the operation should stop. It measures nothing itself, so RequiredBytes and
// the free byte counts must be set beforehand.
bool BrowserView::FreeSpaceWarning() {
    const browser::BrowserViewState& view = state_.browserView;
    const browser::BrowserTexts texts = Texts();
    const std::string message =
        browser::FreeSpaceWarningText(view.RequiredBytes, view.DestinationFreeBytes,
                                      view.WorkPathFreeBytes, state_.settings.SizeUnitMode, texts);
    if (message.empty()) return false;
    auto* form = qobject_cast<TFormKivch*>(window_);
    // With no window to ask in, the shortage counts as a refusal.
    if (!form) return true;
    // Any answer other than Yes, including closing the dialog, stops the operation.
    return form->windows.FormDlg->AskWarningYesNo(message + texts.continueAnyway) != mrYes;
}
