/*
 * Shows a folder's pictures in the viewer and keeps the browser in step with it. The listing is
 * copied into the viewer's own grid, the viewer runs modally, and its result decides what follows:
 * on the reselect result the folder is listed again, one picture is marked, and that mark becomes
 * the start of the next round. Text files and archive items branch off before this loop. The
 * viewer reaches the rest of the program through hooks, set once when the windows are connected.
 */
#include "app/filetools/ImageViewerCommands.h"

#include "app/browser/BrowserItemCommands.h"
#include "app/browser/OpenItems.h"
#include "app/extract/DirectExtraction.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "platform/FileSystem.h"
#include "tools/ImageHelpers.h"
#include "tools/UnitImgViewer.h"
#include "util/ArchiveTypes.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QPalette>

namespace {

namespace col = listing::column;

// The first row (from 1) whose mark is "1"; 0 when none is marked.
size_t FirstMarkedRow(const listing::ListingGrid& grid) {
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1") return row;
    return 0;
}

// The type is tested first, so the disk is asked only about picture rows. A picture deleted since
// the listing was read does not count.
bool IsExistingPicture(const listing::ListingGrid& grid, size_t row) {
    return IsImageExtension(grid.Cell(row, col::kType)) &&
           platform::Exists(grid.Cell(row, col::kPath));
}

// Returns the viewer's modal result, or -1 when it was not opened.
int OpenImageViewerFromListing(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (grid.RowCount() < 2 || grid.Cell(1, col::kName).empty()) return -1;
    TFormImgViewer& viewer = *form.windows.FormImgViewer;
    const bool inFolder = form.state.BackendKey == "FILEBROWSER";
    viewer.ShowFileItems(inFolder);
    viewer.ViewerBackendKey = form.state.BackendKey;
    if (!inFolder) return -1; // pictures inside archives open through the preview of the archive
    // A marked row wins even when it is no picture: with row 3 marked as another type and row 5
    // marked as a picture, start is 3 and the viewer stays closed.
    size_t start = FirstMarkedRow(grid);
    // With nothing marked, "View image" starts on the folder's first picture.
    if (start == 0)
        for (size_t row = 1; row < grid.RowCount() && start == 0; ++row)
            if (IsExistingPicture(grid, row)) start = row;
    if (start == 0 || !IsImageExtension(grid.Cell(start, col::kType))) return -1;
    StringGrid& copy = viewer.StringGridImgViewer;
    copy.SetRowCount(1);
    copy.SetRowCount(grid.RowCount());
    // The header row 0 is copied too, so row numbers agree in both grids and start can serve as
    // ViewerRow unchanged. The viewer's grid takes the column first, the listing the row first.
    for (size_t row = 0; row < grid.RowCount(); ++row)
        for (int column = 0; column < col::kCount; ++column)
            copy.Cell(static_cast<size_t>(column), row) = grid.Cell(row, column);
    viewer.ViewerRow = static_cast<int>(start);
    viewer.ViewerBusy = false;
    // Emptied before the run, so a path left by an earlier round cannot be taken for this one's
    // answer.
    viewer.ViewerReturnPath.clear();
    viewer.showMaximized();
    viewer.ShowImageInViewer("open");
    return viewer.exec();
}

// Row 0 is the header and keeps its cell. Every other row is written, so marks set earlier do not
// survive.
void MarkOnly(TFormKivch& form, size_t markedRow) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection, row == markedRow ? "1" : "0");
    form.browserView->RefreshClipboardMarks();
}

} // namespace

void ViewImagesFromListing(TFormKivch& form) {
    TFormImgViewer& viewer = *form.windows.FormImgViewer;
    for (;;) {
        if (OpenImageViewerFromListing(form) != TFormImgViewer::kResultReselect) return;
        // Copied before the member is cleared; the search after the new listing still needs it.
        const std::string resume = viewer.ViewerReturnPath;
        viewer.ViewerReturnPath.clear();
        viewer.StringGridImgViewer.SetRowCount(1);
        if (!form.state.flags.MainWindowActive) return;
        form.browserView->BrowsePath(form.browserView->Location());
        const listing::ListingGrid& grid = form.browserView->Grid();
        if (grid.RowCount() < 2 || grid.Cell(1, col::kName).empty() ||
            form.state.BackendKey != "FILEBROWSER")
            return;
        // Row numbers from before the new listing may have shifted, so the picture is looked up by
        // its full path. If that path is gone, the first existing picture is taken, and with none
        // left the loop ends.
        size_t mark = 0;
        for (size_t row = 1; row < grid.RowCount() && mark == 0; ++row)
            if (IsExistingPicture(grid, row) && grid.Cell(row, col::kPath) == resume) mark = row;
        for (size_t row = 1; row < grid.RowCount() && mark == 0; ++row)
            if (IsExistingPicture(grid, row)) mark = row;
        if (mark == 0) return;
        // This mark is what FirstMarkedRow finds in the next round, so the viewer reopens on this
        // picture.
        MarkOnly(form, mark);
    }
}

void ViewSelection(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (grid.RowCount() < 2 || grid.Cell(1, col::kName).empty()) return;
    const bool inFolder = form.state.BackendKey == "FILEBROWSER";
    // A marked text file is shown as text, the first of them alone.
    for (size_t row = 1; inFolder && row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1" &&
            IsTextFileExtension(grid.Cell(row, col::kType))) {
            // The other marks are dropped first, so only this row is marked when the preview
            // starts.
            MarkOnly(form, row);
            PreviewFile(form, "TEXTPREVIEW");
            return;
        }
    // Inside an archive the marked items are extracted and the viewer shows the copies.
    if (!inFolder) {
        if (FirstMarkedRow(grid) != 0) OpenArchiveItemsWith(form, "preview", "imgviewer");
        return;
    }
    ViewImagesFromListing(form);
}

void ConnectImageViewer(TFormKivch& form) {
    TFormImgViewer& viewer = *form.windows.FormImgViewer;
    // The hook reads palette and settings at each call, so later changes show. It holds form by
    // reference, so form must outlive the hooks.
    viewer.hooks.look = [&form] {
        ImageLook look;
        const QPalette palette = form.palette();
        look.ImageBackColor = palette.color(QPalette::Window);
        look.WindowColor = palette.color(QPalette::Window);
        look.ButtonFace = palette.color(QPalette::Button);
        look.ImageRenderStyle = form.state.settings.IconInterpolation;
        return look;
    };
    viewer.hooks.deletionContext = [&form] { return MakeDeletionContext(form); };
    viewer.hooks.dialogs = form.windows.FormDlg;
    viewer.hooks.inputForm = form.windows.FormInput;
    auto shellContext = [&form] {
        ShellOpenContext context;
        context.metacharacterMode = form.state.settings.MetacharacterMode;
        context.refusedText = form.state.language.Text(684);
        return context;
    };
    // shellContext is captured by copy because the local variable ends with this function, while
    // the hook is called later.
    viewer.hooks.explorePath = [shellContext](const std::string& path) {
        ExploreSelect(path, shellContext());
    };
    viewer.hooks.showProperties = [&form](const std::string& path) {
        ShowItemProperties(form, {path});
    };
    if (auto* item = form.designed.Get<QAction>("MenuItemViewImage"))
        QObject::connect(item, &QAction::triggered, &form, [&form] { ViewSelection(form); });
}
