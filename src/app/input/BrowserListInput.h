#pragma once

#include "browser/FolderCheck.h"
#include "browser/ListInput.h"
#include "platform/FileSystem.h"

#include <QDrag>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class TFormKivch;
class QAbstractItemView;
class QFileSystemWatcher;
class QKeyEvent;
class QMouseEvent;
class QTimer;

// How the browser list answers keys and buttons, the timers of the browser (the folder check,
// the hover description, the rename after a slow second click) and items dragged out of the
// window. Esc during a drag is seen by an event filter; the busy animation runs on the view's own
// busy timer. The rules live in browser/ListInput, FolderCheck, HoverText and DragOut.
class BrowserListInput : public QObject {
    Q_OBJECT

public:
    explicit BrowserListInput(TFormKivch& form);
    // Takes its event filter off every widget it watches: the window calls it first as it goes,
    // so that no event of a widget going later reaches it through a window half gone.
    void StopWatching();

    // Pointer state of the list.
    int ClickedRow = -1;
    int PreviousClickedRow = -1;
    bool ListClickPending = false;
    bool InternalDragActive = false;
    int ContextMenuKind = 0;
    bool DragCancelled = false;
    // Set while the context menu opens: a right press never starts a drag; the next left press
    // in the list clears it.
    bool RightClickSuppress = false;
    bool DragOutStarted = false;
    // The hover description.
    std::string HoverText;
    std::string ShownHoverText;
    QRect HoverRect;
    // The folder check.
    bool BrowserCheckRunning = false;
    browser::FolderCheckMemory LastChecked;
    int64_t LastScanMs = 0;
    // The drag folder of the running (or last) drag of archive items.
    std::string DragOutFolder;
    std::string PreviousDragOutFolder;

    QTimer* TimerBrowser = nullptr;
    QTimer* TimerHintStart = nullptr;
    QTimer* Timerrename = nullptr;

    // Runs a prepared drag to its end; the default is QDrag::exec. Tests answer it themselves.
    std::function<Qt::DropAction(QDrag*)> runDrag;

    void ListViewBrowserKeyDown(QKeyEvent* event);
    // False when the key ends the handling (the list does not see it).
    bool ListViewBrowserKeyPress(QKeyEvent* event);
    void ListViewBrowserKeyUp(QKeyEvent* event);
    void ListViewBrowserMouseDown(QMouseEvent* event);
    void ListViewBrowserMouseUp();
    void ListViewBrowserClick();
    void ListViewBrowserDblClick(QMouseEvent* event);
    void ListViewBrowserMouseLeave();
    void ListViewBrowserMouseMove(QMouseEvent* event);
    void ListViewBrowserContextPopup(QPoint globalPos, bool inHeader);

    void TimerBrowserTimer();
    void TimerHintStartTimer();
    void TimerrenameTimer();

    // Drags the marked items out of the window (files as they are; archive items extracted into
    // a fresh drag folder first). Returns what the drop did.
    Qt::DropAction StartDragOut();
    // Removes the previous and the current drag folders.
    void ClearDragOutFolders();

    // The folder check's watch follows the folder shown.
    void WatchShownFolder();
    // The hover description goes: its texts are emptied and its window hidden.
    void WithdrawHover();
    // The full paths of the marked items.
    std::vector<std::string> MarkedPaths() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* List() const;
    bool IsListWidget(QObject* object) const;
    bool FileBrowser() const;
    bool HasDataRow() const;
    bool NoSelection() const;
    int SelectedCount() const;
    // The listing row of the item at a viewport point, 0 when none; the grid's current row
    // follows it.
    size_t SelectClickedRow(QPoint viewportPos);
    void SetCurrentRow(size_t row, bool select);
    void OpenMarkedOnEnter();
    void RunMiddleButton();
    void FolderCheck();
    void EditedFilesWatch();
    void UpdateHoverText(QPoint viewportPos);
    QDrag* MakeDrag(const std::vector<std::string>& paths);

    TFormKivch& form_;
    QFileSystemWatcher* watcher_ = nullptr;
    // The folder watched through its descriptor, when its path is not text the watcher can take.
    platform::ScopedFd watchedFolder_;
    QPoint pressPos_;
    bool pressOnItem_ = false;
    bool dragArmed_ = false;
    // The last drag out: kept past its drop for the data the target asks for then.
    QPointer<QDrag> lastDrag_;
};

// Opens the focused folder or archive in a new tab.
void OpenInNewTab(TFormKivch& form);
// Applies "Row select" (RowSelectOption) to the list and sets the check marks of its items.
void ToggleRowSelect(TFormKivch& form);
