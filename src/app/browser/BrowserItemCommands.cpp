/*
 * Runs the browser's item commands: copying paths, saving a copy, web search, properties and
 * opening places in the system's file manager. Each command first settles what it acts on: the
 * open archive as a whole, the marked or current rows, or the shown folder when nothing is marked.
 * Marks are read from the listing grid, whose items start at row 1. Errors and questions go
 * through the window's shared dialog, and ConnectBrowserItemCommands ties several menu entries to
 * the same function.
 */
#include "app/browser/BrowserItemCommands.h"

#include "app/browser/SelectionCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/places/LocationCommands.h"
#include "listing/ListingGrid.h"
#include "listing/ListingState.h"
#include "platform/OpenWithApplication.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/ItemGroups.h"
#include "util/ShellOperations.h"
#include "util/UnitDlg.h"
#include "util/UnitPaths.h"
#include "util/UnitWeb.h"
#include "util/WebSearchSites.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

namespace col = listing::column;

constexpr int kTextCopyPath = 386;
// Labels of the properties message.
constexpr int kTextName = 1062, kTextPath = 1119, kTextType = 1247, kTextSize = 1193,
              kTextFiles = 962, kTextFolders = 970, kTextModified = 194, kTextCreated = 192,
              kTextAccessed = 191, kTextAttributes = 829;

// A mark is kept as the text "1" in the selection column; any other content counts as unmarked.
bool Marked(const listing::ListingGrid& grid, size_t row) {
    return grid.Cell(row, col::kSelection) == "1";
}

size_t MarkedCount(const listing::ListingGrid& grid) {
    size_t count = 0;
    // Row 0 holds no item and is passed over, here and in the other walks over the grid.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        count += Marked(grid, row) ? 1 : 0;
    return count;
}

// The archive the browser shows, as the user opened it: never the program's copy it lists.
std::string OpenArchive(TFormKivch& form) {
    return listing::ShownLocation(form.state.listingState, form.browserView->Location());
}

} // namespace

std::string GetCurrentFolderName(TFormKivch& form) {
    if (form.browserView->IsComputerView()) return {};
    std::string address = form.browserView->Location();
    // The closing slash goes first, or the name after the last slash would be empty:
    // "/data/music/" gives "music". For "/" nothing is left, the search finds no slash, npos + 1
    // wraps to 0 and the result is an empty name.
    if (!address.empty() && address.back() == '/') address.pop_back();
    return address.substr(address.find_last_of('/') + 1);
}

void WebSearch(TFormKivch& form, const std::string& text) {
    TFormWeb* web = form.windows.FormWeb;
    if (web == nullptr) return;
    web->EditInputQueryWeb->setText(QString::fromStdString(text));
    // The dialog lets the user change the text and tick sites, so both are read again after it
    // closes. Any result but 1, which is Qt's accepted, opens nothing.
    if (web->exec() != 1) return;
    const std::string opener = MainShellContext(form).opener;
    for (const std::string& address : WebSearchAddresses(
             web->EditInputQueryWeb->text().toStdString(), web->CheckGroupWeb->Ticks()))
        platform::OpenWithApplication(address, opener);
}

void WebSearchCurrentName(TFormKivch& form) {
    // A result of 0 from NoMarkedItem means something is marked, and then the current row's name
    // is searched for. Otherwise the folder's name is used, which is empty in the computer view.
    if (NoMarkedItem(form) != 0)
        WebSearch(form, GetCurrentFolderName(form));
    else
        WebSearch(form, std::string(form.browserView->Grid().NamePart(ListingCurrentRow(form))));
}

// True only when the copy ended with 0. Wrong selections, a cancelled dialog and failures all give
// false. With an archive open the archive file itself is copied, whatever is marked inside it.
bool SaveCopyAs(TFormKivch& form) {
    std::string source;
    if (!InFileBrowser(form)) {
        source = OpenArchive(form);
    } else {
        const listing::ListingGrid& grid = form.browserView->Grid();
        const size_t row = form.browserView->FocusedListingRow();
        // Exactly one row may be marked, and it has to be the focused one, so the file copied is
        // the one the user sees highlighted. The row checks come before Marked reads the cell.
        if (MarkedCount(grid) != 1 || row == 0 || row >= grid.RowCount() || !Marked(grid, row))
            return false;
        if (grid.IsFolderRow(row)) return false;
        source = grid.Cell(row, col::kPath);
    }
    if (source.empty()) return false;
    const size_t slash = source.find_last_of('/');
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SaveDialogAS");
    // For "/data/a.7z" the dialog starts in "/data/" with the name "a.7z". Without a slash the
    // folder stays empty, and npos + 1 wraps to 0 so the whole text becomes the name.
    request.folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    request.fileName = source.substr(slash + 1);
    const std::string target = AskFileToSave(&form, request);
    // An empty target means the dialog was cancelled. Choosing the source itself is turned away
    // too, as the file would be copied onto itself.
    if (target.empty() || target == source) return false;
    // The hooks also collect the failures, so they have to outlive the operation for the message
    // below to list them.
    ShellOperationHooks hooks;
    hooks.askReplace = [&form](const std::string& message) {
        return form.windows.FormDlg->AskWarningYesNoCancel(message);
    };
    hooks.processEvents = [] { QApplication::processEvents(); };
    const int result = ShellFileOperationSingle(source, target, 2, 0, hooks);
    // A copy that could not be saved says where and why.
    if (result == kShellItemsFailed) {
        std::string message = "The copy was not saved as " + VisibleName(target) + ":";
        for (const FileOperationFailure& failure : hooks.failures)
            message += "\n" + VisibleName(failure.item) + ": " + failure.reason;
        if (hooks.failures.empty()) message += "\nit could not be written there.";
        form.windows.FormDlg->ShowErrorMessage(message);
    }
    return result == 0;
}

// Gives one path per line without a closing line break, with folders ending in a slash so they can
// be told from files. The source is the add list while the archive page shows, else the browser's
// rows.
std::string MarkedPathsText(TFormKivch& form) {
    // On the archive page: the marked inputs of its list.
    if (form.archive && !form.archive->PanelArchive->isHidden()) {
        const JobList& list = form.state.jobLists.add;
        std::string text;
        for (const JobListRow& row : list.Rows()) {
            if (!row.marked) continue;
            text += row.path;
            if (row.isFolder && (row.path.empty() || row.path.back() != '/')) text += '/';
            text += '\n';
        }
        // With no marked input the text is empty and stays so; there is no fallback to a location
        // on the archive page.
        if (!text.empty()) text.pop_back();
        return text;
    }
    const listing::ListingGrid& grid = form.browserView->Grid();
    // With nothing marked, the location itself is the text.
    if (MarkedCount(grid) == 0) return OpenArchive(form);
    std::string text;
    // Paths inside an archive mean little alone, so the archive's own path and an empty line come
    // first: "/data/a.7z", a blank line, then "docs/" and "docs/b.txt".
    if (!InFileBrowser(form)) text = OpenArchive(form) + "\n\n";
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (!Marked(grid, row)) continue;
        std::string path = grid.Cell(row, col::kPath);
        if (grid.IsFolderRow(row) && (path.empty() || path.back() != '/')) path += '/';
        text += path + "\n";
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void CopyPathsToClipboard(TFormKivch& form) {
    TFormPaths* paths = form.windows.FormPaths;
    if (paths == nullptr) return;
    // The text is put together before the dialog opens, so it reflects the marks at the moment of
    // the command. exec then waits until the dialog is closed.
    paths->MemoPaths->setPlainText(QString::fromStdString(MarkedPathsText(form)));
    paths->setWindowTitle(QString::fromStdString(Text(form, kTextCopyPath)));
    paths->exec();
}

PropertiesLabels PropertiesLabelsOf(TFormKivch& form) {
    PropertiesLabels labels;
    labels.name = Text(form, kTextName);
    labels.path = Text(form, kTextPath);
    labels.type = Text(form, kTextType);
    labels.size = Text(form, kTextSize);
    labels.fileCount = Text(form, kTextFiles);
    labels.folderCount = Text(form, kTextFolders);
    labels.modified = Text(form, kTextModified);
    labels.created = Text(form, kTextCreated);
    labels.accessed = Text(form, kTextAccessed);
    labels.attributes = Text(form, kTextAttributes);
    return labels;
}

void ShowItemProperties(TFormKivch& form, const std::vector<std::string>& paths) {
    ShowShellProperties(paths, PropertiesLabelsOf(form), *form.windows.FormDlg,
                        FolderScanSettings{uint8_t(form.state.settings.ShowHiddenItems)});
}

void ShowProperties(TFormKivch& form) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    // True when at least one item is marked, which is what a 0 from NoMarkedItem says; the row
    // used with it is the listing's current one.
    const bool focusedMarked = NoMarkedItem(form) == 0;
    std::vector<std::string> paths;
    if (!InFileBrowser(form)) {
        paths.push_back(OpenArchive(form));
    } else if (form.browserView->IsComputerView()) {
        // Nothing marked: the computer itself.
        if (!focusedMarked) {
            form.windows.FormDlg->ShowInfoMessage(
                DescribeComputerProperties(PropertiesLabelsOf(form)));
            return;
        }
        // In the computer view just the current row is described, even if several are marked; in a
        // folder all the marked rows are.
        paths.push_back(grid.Cell(ListingCurrentRow(form), col::kPath));
    } else {
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (Marked(grid, row)) paths.push_back(grid.Cell(row, col::kPath));
        // With nothing marked the loop has added no path, so the shown folder is described
        // instead.
        if (!focusedMarked) paths.push_back(form.browserView->Location());
    }
    ShowItemProperties(form, paths);
}

// A kind of 1 shows the current place or item and 2 opens the trash; other values do nothing. The
// trash is handled first because it does not depend on what the browser shows.
void ExploreInSystem(TFormKivch& form, int kind) {
    const ShellOpenContext shell = MainShellContext(form);
    if (kind == 2) {
        platform::OpenWithApplication("trash:///", shell.opener);
        return;
    }
    if (kind != 1) return;
    if (!InFileBrowser(form)) {
        ExploreLocation(form, OpenArchive(form)); // the archive file, selected in its folder
        return;
    }
    const listing::ListingGrid& grid = form.browserView->Grid();
    const size_t row = ListingCurrentRow(form);
    const bool focusedMarked = NoMarkedItem(form) == 0;
    if (form.browserView->IsComputerView()) {
        if (focusedMarked)
            ShellOpen(grid.Cell(row, col::kPath), shell, *form.windows.FormDlg);
        else
            ExploreSelect("/", shell);
        return;
    }
    if (!focusedMarked) {
        ShellOpen(form.browserView->Location(), shell, *form.windows.FormDlg);
    } else if (grid.IsFolderRow(row)) {
        // A folder is opened itself, while a file is handed to ExploreLocation below so that its
        // folder is shown.
        ShellOpen(grid.Cell(row, col::kPath), shell, *form.windows.FormDlg);
    } else {
        const std::string path = grid.Cell(row, col::kPath);
        // A row without a path falls back to the shown folder.
        ExploreLocation(form, path.empty() ? form.browserView->Location() : path);
    }
}

void BringMainWindowToFront(TFormKivch& form) {
    form.raise();
    form.activateWindow();
}

// The same command sits in several menus under different names, so each name is connected to one
// shared function. The form is the context object of the button's connection, which ends with it.
void ConnectBrowserItemCommands(TFormKivch& form) {
    for (const char* name :
         {"pmcpypath", "po_copypath", "pmCopyPath", "MenuItemCopypathsMenu", "pmhcopypath"})
        OnAction(form, name, [&form] { CopyPathsToClipboard(form); });
    for (const char* name : {"munsavecopy", "po_savecopy"})
        OnAction(form, name, [&form] { SaveCopyAs(form); });
    OnAction(form, "mwebsearch", [&form] { WebSearchCurrentName(form); });
    for (const char* name : {"MenuItemProperties", "pmproperties", "pmmorefun_properties"})
        OnAction(form, name, [&form] { ShowProperties(form); });
    for (const char* name : {"MenuItemOpen_explore", "pmexplore"})
        OnAction(form, name, [&form] { ExploreInSystem(form, 1); });
    OnAction(form, "mexploretrash", [&form] { ExploreInSystem(form, 2); });
    if (auto* button = form.designed.Get<QAbstractButton>("ButtonProperties"))
        QObject::connect(button, &QAbstractButton::clicked, &form,
                         [&form] { ShowProperties(form); });
}
