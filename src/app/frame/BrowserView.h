#pragma once

#include "browser/BrowserColumns.h"
#include "browser/BrowserTexts.h"
#include "browser/ComputerView.h"
#include "browser/StatusTexts.h"
#include "browser/ThumbnailLoader.h"
#include "listing/ListingGrid.h"

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct AppState;
class BrowserPage;
class BrowserListModel;
class QAbstractItemView;
class QItemSelection;
class QListView;
class QTimer;
class QWidget;

// The file browser view of the main window: lists folders into the listing model and shows that
// model in ListViewBrowser, with the caption, the status texts, the columns and the busy state.
// Long work (the folder scan, the sort of a large listing) runs on a worker thread while the
// window keeps handling its events; the listing guards keep those events from starting another.
// A column item of the main menu and its header-menu twin, and the setting both switch.
struct ColumnSwitch {
    const char* names[2];
    bool* shown;
};
std::vector<ColumnSwitch> ColumnSwitches(Settings& settings);

class BrowserView : public QObject {
    Q_OBJECT

public:
    BrowserView(AppState& state, BrowserPage& page, QWidget* mainWindow);
    ~BrowserView() override;

    // Lists a folder of the file system (with or without its trailing "/"), the computer view
    // for its name, or the nearest existing parent of a folder that is gone.
    void BrowsePath(const std::string& path, bool flat = false, bool keepTree = false);
    // The start place: the setting "[Initial dir for file/archive browser]".
    void OpenStartupPath();
    void ShowComputerRoot();

    // The drive table and the four drive menus (pmjd, pojdn, pajdn, mextto 1..26).
    void RefreshDrives();
    // Lists the root of drive entry k (1..26) of the drive table.
    void JumpToDrive(size_t entry);
    // The number of user volumes; -1 when entered while it runs.
    int64_t WatchDrives();

    // Status texts: the hints of the status labels and the clipboard labels; the status
    // information in a message box; the free-space figures of a destination; the warning before
    // a job (true: the user did not answer Yes and the job is abandoned).
    void UpdateStatusLabels();
    // The errors label and the warning button follow what the last listing reported.
    void ShowListingErrorControls();
    void ShowStatusInfo();
    void UpdateFreeSpaceTexts(const std::string& path);
    void UpdateDriveFreeSpace(const std::string& path);
    bool FreeSpaceWarning();
    // Shows the listing model in the list: after every listing and every sort.
    void ShowListing();
    void ClearListingGrids();

    void BeginBusy();
    void EndBusy();

    // A click on the header of list column k: sorts by that column, again: the other way.
    void ListViewBrowserColumnClick(int column);
    // Sorts by listing column key (again: the other way); the key becomes the last requested
    // sort column.
    void SortByColumn(int key);
    // The last requested sort column: a sort key, or after a header click the 1-based column.
    int LastRequestedSortColumn() const;
    void UpdateCaptionAndBars();
    // " | locked" after the caption of a locked RAR archive; the RAR repair items for a RAR.
    void UpdateRarLockState();
    void UpdateSelectionStatus();
    void SetColumnCaptions();
    void ApplyBrowserColumns();
    void SaveColumnWidths();
    void SetColumnMenuChecks();
    void RefreshClipboardMarks();
    void RevealFocusItem();
    // An archive level is listed: the row of the level shown before (its ancestor on the way
    // up) is marked and becomes the current row, to be scrolled into view once shown.
    void SelectPreviousItem();
    void FocusCurrentBrowserItem();
    void ClearListingSignatures();
    bool HasMarkedFiles() const;
    // The focused row of the listing (from 1); 0 when no item has been focused yet.
    size_t FocusedListingRow() const { return currentRow_; }
    // The one row the listing marked as it was shown (its first row, the level left on the way
    // up): where the cursor stands, no choice of the user's. 0 when it marked none, or once the
    // user changed the marks.
    size_t ListingMarkedRow() const { return listingMarkedRow_; }
    // True while the list is being filled from the listing.
    bool ListViewFilling() const;
    // Goes to the parent folder, or to the parent level inside an archive.
    void GoUpFolder();

    listing::ListingGrid& Grid();
    BrowserListModel& Model() { return *model_; }
    const listing::ListingGrid& AddressGrid() const { return address_; }
    browser::BrowserTexts Texts() const;
    bool IsComputerView() const;
    // The location shown, as its bytes: a folder ending in "/", the open archive's path, or the
    // computer view's own text. Every command reads the location here.
    std::string Location() const;
    // What "here" names for every road that extracts or saves beside what is shown: the folder
    // shown in the file browser, or the folder that holds the open archive as the user opened
    // it (a TAR taken out of a compressed TAR is that archive, never the work folder). Ends
    // with "/".
    std::string HereFolder() const;
    std::string IncludeFilter() const;
    void SetIncludeFilter(const std::string& filter);

    // View styles: 0 the report (ListViewBrowser), 1 list and 2 icons (a list view over the same
    // model and marks in the same place), at the icon sizes of the view state. No reload.
    void ApplyViewStyle(int style);
    // The list the user sees now.
    QAbstractItemView* ActiveList() const;
    QListView* IconList() const { return iconList_; }
    bool ListShown() const;
    // Shows the location again as it is now: a folder is listed anew, the computer view redrawn.
    void ReloadLocation();
    // Queues the listing's pictures for thumbnails. Forced ("View thumbnails"): also above the
    // owner-data threshold and with thumbnails off, until the next reload.
    void QueueThumbnails(bool forced);
    // No thumbnail is being decoded.
    bool ThumbnailsIdle() const;
    browser::ThumbnailCache& ThumbnailStore() { return *thumbnailCache_; }
    // The pixel size of a thumbnail cell now.
    int ThumbnailCellSize() const;
    // Program icons: rows of ".exe" files get the icon theme's picture of their type.
    void LoadExeIcons();

    // Called once a folder or the computer view is on screen: the window records the location.
    std::function<void()> locationShown;
    // Called after every ShowListing: the address bar follows the location.
    std::function<void()> listingShown;
    // Called when a listing starts, before anything is listed: the commands go back to none.
    std::function<void()> listingReset;
    // A folder or the computer view is about to take the place of what is shown (the location
    // text still names it).
    std::function<void()> leavingLocation;

    // The quick filter: the list and the listing model back to the copy ShowListing kept; the
    // items whose caption keep() refuses removed from both, in runs.
    void RestoreListFromAddressCopy();
    void NarrowList(const std::function<bool(std::string_view caption)>& keep);

    // The program's picture of a name such as "bmp16_search"; unset (or an empty answer), the
    // style's standard pictures stand in.
    std::function<QIcon(const std::string& member)> iconBitmap;
    // Up was asked for at the computer view.
    std::function<void()> upFromComputerView;
    // The archive page's output menu chose a drive: root is its mount path.
    std::function<void(const std::string& root)> archiveDriveChosen;

protected:
    // Clicks on the status labels show the status information; entering them refreshes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The preview folders of the archive shown before a folder or the computer view is listed.
    void DropPreviewFolders();
    void SortListing(int key, int requested);
    // The program's picture of that name, else the style's standard picture.
    QIcon ProgramIcon(const std::string& member, int standard) const;
    void ConnectList();
    void MakeIconList();
    QIcon ThumbnailOf(size_t gridRow);
    void ThumbnailReady(uint32_t generation, const browser::ThumbnailLoader::Job& job,
                        const browser::Thumbnail& thumbnail);
    void StopThumbnails();
    void ConnectStatusControls();
    void LabelErrorsClick();
    void ListSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ApplyMarksToList();
    // Runs work on a worker thread while the window handles its events; returns when it is done.
    void RunOffGuiThread(const std::function<void()>& work);
    bool ListFolder(const std::string& path, bool flat);
    void SetLocationText(const std::string& text);
    std::array<int, browser::kListColumnCount> ColumnWidthsNow() const;
    // The side panel and the address bar, all but the search button.
    void SetNavigationEnabled(bool enabled);
    void BusyTimerTick();
    // The columns' captions and widths for the current location, mode and settings.
    browser::ColumnLayout ColumnLayoutNow() const;
    // Once per kind of listing (folders, archives, the computer view) in a run, when it first
    // shows rows: columns narrower than their caption or their texts grow to fit them.
    void FitColumnsToContentOnce();
    // Colours the address and search bars for the location and the theme's address field style.
    void ColourAddressBar(const std::string& location);
    std::vector<browser::DriveEntry> ReadDrives();
    void MakeDriveMenus();
    void DriveMenuChosen(const std::string& family, size_t entry);
    browser::StatusInfoInputs StatusInputs() const;

    AppState& state_;
    BrowserPage& page_;
    QWidget* window_;
    BrowserListModel* model_ = nullptr;
    QTimer* TimerBusy = nullptr;
    // The hidden copy of the listing that the address bar's drop-downs read (plain mode only).
    listing::ListingGrid address_;
    std::string includeFilter_ = "*";
    bool applyingMarks_ = false;
    size_t currentRow_ = 0;
    size_t listingMarkedRow_ = 0;
    int savedContextMenuPolicy_ = -1;
    bool driveMenusMade_ = false;
    QListView* iconList_ = nullptr;
    std::unique_ptr<browser::ThumbnailCache> thumbnailCache_;
    std::unique_ptr<browser::ThumbnailLoader> thumbnailLoader_;
    bool thumbnailsShown_ = false;
    // Program icons of the listing shown, by row; made for generation exeIconsGeneration_.
    std::unordered_map<size_t, QIcon> exeIcons_;
    // The style's own icons that ProgramIcon fell back to, by QStyle::StandardPixmap.
    mutable std::unordered_map<int, QIcon> standardIcons_;
    uint32_t exeIconsGeneration_ = 0;
    std::array<bool, 3> columnsFitted_{};
};
