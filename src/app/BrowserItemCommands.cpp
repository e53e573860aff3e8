/*
 * Runs commands on what the browser shows: a web search for a name, a saved copy of one file, and
 * a text list of marked paths. They read the listing grid, where items start at row 1 and a row 0
 * from FocusedListingRow counts as no item, and turn to the current address when the grid gives no
 * suitable item or an archive is open. MarkedPathsText also serves the archive page, where it
 * reads the job list instead. ConnectBrowserItemCommands ties the menu actions to these functions.
 */
#include "app/BrowserItemCommands.h"

#include "app/ArchivePage.h"
#include "app/LocationCommands.h"
#include "app/MainWindowAccess.h"
#include "app/UnitKivch.h"
#include "browser/BrowserView.h"
#include "listing/ListingGrid.h"
#include "platform/OpenWithApplication.h"
#include "util/FileDialogs.h"
#include "util/ItemGroups.h"
#include "util/ShellOperations.h"
#include "util/UnitDlg.h"
#include "util/UnitPaths.h"
#include "util/UnitWeb.h"
#include "util/WebSearchSites.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

namespace col = listing::column;

constexpr int kTextCopyPath = 386;

// A mark is the text "1" in the selection column; any other text counts as unmarked.
bool Marked(const listing::ListingGrid& grid, size_t row) {
    return grid.Cell(row, col::kSelection) == "1";
}

// Counts by walking the whole grid on each call, skipping row 0.
size_t MarkedCount(const listing::ListingGrid& grid) {
    size_t count = 0;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        count += Marked(grid, row) ? 1 : 0;
    return count;
}

// The last element of the address; empty at the computer view.
std::string CurrentFolderName(TFormKivch& form) {
    if (form.browserView->IsComputerView()) return {};
    std::string address = Location(form);
    // "/home/docs/" loses its last slash and gives "docs". For "/" nothing is left, and the result
    // is empty. Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole
    // address is the name.
    if (!address.empty() && address.back() == '/') address.pop_back();
    return address.substr(address.find_last_of('/') + 1);
}

} // namespace

void WebSearch(TFormKivch& form, const std::string& text) {
    TFormWeb* web = form.windows.FormWeb;
    if (web == nullptr) return;
    web->EditInputQueryWeb->setText(QString::fromStdString(text));
    // Only the result 1 goes on to open addresses; closing the window in another way opens
    // nothing.
    if (web->exec() != 1) return;
    const std::string opener = MainShellContext(form).opener;
    // The query is read back from the edit because the user may have changed the text while the
    // window was open.
    for (const std::string& address : WebSearchAddresses(
             web->EditInputQueryWeb->text().toStdString(), web->CheckGroupWeb->Ticks()))
        platform::OpenWithApplication(address, opener);
}

// Marks only decide whether a row is used at all; the name comes from the focused row. With three
// rows marked and another one focused, the focused row's name is searched.
void WebSearchCurrentName(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    const size_t row = form.browserView->FocusedListingRow();
    if (MarkedCount(grid) == 0 || row == 0 || row >= grid.RowCount())
        WebSearch(form, CurrentFolderName(form));
    else
        WebSearch(form, std::string(grid.NamePart(row)));
}

bool SaveCopyAs(TFormKivch& form) {
    std::string source;
    if (!InFileBrowser(form)) {
        source = Location(form);
    } else {
        const listing::ListingGrid& grid = form.browserView->Grid();
        const size_t row = form.browserView->FocusedListingRow();
        // Exactly one row must be marked and it must also be the focused one, so that it is clear
        // which file is copied.
        if (MarkedCount(grid) != 1 || row == 0 || row >= grid.RowCount() || !Marked(grid, row))
            return false;
        if (grid.IsFolderRow(row)) return false;
        source = grid.Cell(row, col::kPath);
    }
    if (source.empty()) return false;
    const size_t slash = source.find_last_of('/');
    FileDialogRequest request;
    // "/a/b.zip" splits into the folder "/a/" and the name "b.zip". Without a slash the folder is
    // empty and npos + 1 wraps to 0, which keeps the whole source as the name.
    request.folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    request.fileName = source.substr(slash + 1);
    const std::string target = AskFileToSave(&form, request);
    // An empty target, or the source's own path, ends the command before any file operation
    // begins.
    if (target.empty() || target == source) return false;
    ShellOperationHooks hooks;
    hooks.askReplace = [&form](const std::string& message) {
        return form.windows.FormDlg->AskWarningYesNoCancel(message);
    };
    hooks.processEvents = [] { QApplication::processEvents(); };
    // Only the result 0 counts as a copy made; every other result is reported as false.
    return ShellFileOperationSingle(source, target, 2, 0, hooks) == 0;
}

std::string MarkedPathsText(TFormKivch& form) {
    // On the archive page: the marked inputs of its list.
    if (form.archive && !form.archive->PanelArchive->isHidden()) {
        // Here no marked row means an empty text; unlike in the browser, the location is not used
        // instead.
        const JobList& list = form.state.jobLists.add;
        std::string text;
        for (const JobListRow& row : list.Rows()) {
            if (!row.marked) continue;
            text += row.path;
            if (row.isFolder && (row.path.empty() || row.path.back() != '/')) text += '/';
            text += '\n';
        }
        // Each path was added with a line end, and the last one is dropped. A folder "/a/b" and a
        // file "/a/c" give "/a/b/" and "/a/c" on two lines.
        if (!text.empty()) text.pop_back();
        return text;
    }
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (MarkedCount(grid) == 0) return Location(form);
    std::string text;
    if (!InFileBrowser(form)) text = Location(form) + "\n\n";
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (!Marked(grid, row)) continue;
        std::string path = grid.Cell(row, col::kPath);
        // The check of the last character avoids a double slash for folder paths that already end
        // in one.
        if (grid.IsFolderRow(row) && (path.empty() || path.back() != '/')) path += '/';
        text += path + "\n";
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void CopyPathsToClipboard(TFormKivch& form) {
    TFormPaths* paths = form.windows.FormPaths;
    if (paths == nullptr) return;
    // The text has to be in the memo before exec, which returns only once the window is closed.
    paths->MemoPaths->setPlainText(QString::fromStdString(MarkedPathsText(form)));
    paths->setWindowTitle(QString::fromStdString(Text(form, kTextCopyPath)));
    paths->exec();
}

void BringMainWindowToFront(TFormKivch& form) {
    form.raise();
    form.activateWindow();
}

void ConnectBrowserItemCommands(TFormKivch& form) {
    for (const char* name : {"pmcpypath", "po_copypath", "pmCopyPath", "MenuItemCopypathsMenu"})
        OnAction(form, name, [&form] { CopyPathsToClipboard(form); });
    // The result is dropped, so a copy that was not made is not reported from here.
    OnAction(form, "MenuItemOpen_saveas", [&form] { SaveCopyAs(form); });
    OnAction(form, "mwebsearch", [&form] { WebSearchCurrentName(form); });
}
