/*
 * Connects the archive browser, which opens paths and lists archives, to the window's controls,
 * dialogs and listing view. The browser reaches the window through the hooks filled in here, and
 * reports location, backend, filters and progress back the same way. The commands below go in the
 * other direction: they copy the current folders, language texts or backend key from the
 * application state into the browser, then call it. ConnectArchiveBrowser therefore has to run
 * before anything is opened through these commands.
 */
#include "app/browser/ArchiveOpening.h"

#include "app/browser/OpenItems.h"
#include "app/browser/ToolbarWindow.h"
#include "app/filetools/ArchiveCommentWindow.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionCommands.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/BrowserListModel.h"
#include "options/UnitPW.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/PathTextHelpers.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <filesystem>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void ConnectArchiveBrowser(TFormKivch& form) {
    AppState& state = form.state;
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    listing::ArchiveBrowserHooks& h = browser.hooks;
    // The hooks capture this pointer and look up the window's parts at each call. They must not be
    // called once the form is gone, and a part has to exist by the time its hook runs, not yet
    // when it is connected.
    TFormKivch* window = &form;
    h.processEvents = [] { QCoreApplication::processEvents(); };
    h.beginBusy = [window] { window->browserView->BeginBusy(); };
    h.endBusy = [window] { window->browserView->EndBusy(); };
    h.showListing = [window] { window->browserView->ShowListing(); };
    // Until the new listing shows, the list keeps what it showed and reads nothing of the grid
    // the worker fills.
    h.listingGridTaken = [window] { window->browserView->Model().SetFrozen(true); };
    h.selectPreviousItem = [window] { window->browserView->SelectPreviousItem(); };
    h.revealFocusItem = [window] { window->browserView->RevealFocusItem(); };
    h.showInfo = [window](const std::string& text) {
        window->windows.FormDlg->ShowInfoMessage(text);
    };
    h.showWarning = [window](const std::string& text) {
        window->windows.FormDlg->ShowWarningMessage(text);
    };
    h.showError = [window](const std::string& text) {
        window->windows.FormDlg->ShowErrorMessage(text);
    };
    h.askYesNo = [window](const std::string& text) {
        // Only a result of 6 counts as yes; closing the dialog with any other result is taken as
        // no.
        return window->windows.FormDlg->AskInfoYesNo(text) == 6;
    };
    h.browsePath = [window](const std::string& path) { window->browserView->BrowsePath(path); };
    h.showComputerRoot = [window] { window->browserView->ShowComputerRoot(); };
    h.setMainPage = [window](const std::string& word) { Verbs(*window).SetMainPage(word); };
    h.showExtractSubPage = [window](int page) { Verbs(*window).ShowExtractSubPage(page); };
    h.setExtractOutput = [window](const std::string& folder) {
        SetTextKeepingBytes(window->extract->EditOutExtract, folder);
    };
    h.addListFolder = [window]() -> std::string {
        const JobList& add = window->state.jobLists.add;
        // Without a current row above 0 there is no folder to offer, and the caller gets an empty
        // text.
        if (add.currentRow <= 0) return {};
        return PathBeforeDelimiter(add.Cell(size_t(add.currentRow), 8));
    };
    h.addRecentArchive = [window](const std::string& path) { AddRecentArchive(*window, path); };
    h.addToSessionHistory = [window] { AddToSessionHistory(*window); };
    h.rebuildNavTree = [window] { RebuildNavTree(*window); };
    // The flag passed by the browser is ignored: the item is opened as an archive either way.
    h.openItem = [window](bool) { OpenItemAsArchive(*window); };
    h.openInnerTar = [window] { OpenInnerTar(*window); };
    h.checkEncryptionOnOpen = [window] { CheckEncryptionOnOpen(*window); };
    h.loadArchiveComment = [window] { LoadArchiveComment(*window); };
    h.hideMainWindow = [window] { window->hide(); };
    h.saveAndRestart = [window] { SaveAndRestart(*window); };
    h.clearPasswordFields = [window] { ForgetPassword(*window); };
    h.readPassword = [window](std::string& password, std::string& keyfile) {
        password = window->windows.FormPW->Password();
        keyfile = window->windows.FormPW->Keyfile();
    };
    h.filtersChanged = [window](const std::string& include, const std::string& exclude) {
        // Either filter field may be missing from the design; the other is still updated.
        if (auto* edit = window->designed.Get<QLineEdit>("EditUn7zaFilter"))
            edit->setText(Q(include));
        if (auto* edit = window->designed.Get<QLineEdit>("EditUn7zaFilterExclude"))
            edit->setText(Q(exclude));
    };
    h.locationChanged = [window](const std::string& location) {
        // The location is written with SetTextKeepingBytes and read back by locationText with
        // TextBytes. The two belong together: changing one side alone could give the browser a
        // different path from the one it set.
        SetTextKeepingBytes(window->browser->EditOpenIn, location);
        // A new location shows no comment until its own is read.
        window->browser->LabelComment->clear();
        window->browser->LabelComment->setToolTip(QString());
    };
    h.locationText = [window] { return TextBytes(window->browser->EditOpenIn); };
    h.backendChanged = [window](const std::string& key) {
        // The window keeps its own copy of the key, which other commands test to tell the file
        // browser from an open archive. It is updated before the controls that depend on it.
        window->state.BackendKey = key;
        // The flat view items show for UN7Z and the file browser only, although
        // ToggleArchiveFlatView acts on UN7Z alone.
        const bool flatOffered = key == "UN7Z" || key == "FILEBROWSER";
        for (const char* name : {"mFlat", "pmflat"})
            if (auto* action = window->designed.Get<QAction>(name)) action->setVisible(flatOffered);
        if (auto* label = window->designed.Get<QWidget>("LabelExtHere"))
            label->setVisible(key != "FILEBROWSER");
    };
    h.openingDone = [window] {
        window->browserView->UpdateCaptionAndBars();
        window->browserView->ShowListingErrorControls();
        // The free space is worked out from the address field, so this relies on locationChanged
        // having written the new location by then.
        window->browserView->UpdateFreeSpaceTexts(TextBytes(window->browser->EditOpenIn));
    };
    h.showProgress = [window](int percent) {
        window->state.ProgressPercent = percent;
        window->browser->PanelProgress->show();
        // The bar is a panel whose width is the percentage of the window's width: 25 percent of
        // 800 pixels gives 200. At 0 percent the lower bound keeps one pixel, so the bar is still
        // there.
        window->browser->PanelProgress->setFixedWidth(std::max(1, window->width() * percent / 100));
    };
    h.hideProgress = [window] { window->browser->PanelProgress->hide(); };
    h.setCaption = [window](const std::string& caption) { window->setWindowTitle(Q(caption)); };

    for (const char* name : {"mopenasarchive", "po_openunitasarchivelin"})
        if (auto* action = form.designed.Get<QAction>(name))
            QObject::connect(action, &QAction::triggered, &form,
                             [window] { OpenFocusedItemAsArchive(*window); });
}

void ToggleArchiveFlatView(TFormKivch& form) {
    AppState& state = form.state;
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    if (state.BackendKey != "UN7Z") return;
    ApplyLanguageTexts(state);
    // The browser works from its own key and texts, so both are brought up to date before it lists
    // anything.
    browser.backendKey = state.BackendKey;
    if (browser.FlatViewActive())
        browser.BrowseArchiveLevel(browser.browse.flatLeftLevel);
    else {
        // The level is saved before the flat listing replaces the view. The next toggle passes it
        // to BrowseArchiveLevel, and without it there would be no way back to where the user was.
        browser.browse.flatLeftLevel = state.listingState.currentLevel;
        browser.ShowFlatListing();
    }
    // The tick is read from the browser after the switch instead of being flipped, so it matches
    // the view even if the listing did not change.
    if (auto* flat = form.designed.Get<QAction>("mFlat"))
        flat->setChecked(browser.FlatViewActive());
}

void OpenFocusedItemAsArchive(TFormKivch& form) {
    AppState& state = form.state;
    const QModelIndex current = form.browser->ListViewBrowser->currentIndex();
    const listing::ListingGrid& grid = state.listing.StringGridList;
    // The view counts items from 0 while the grid's items start at row 1. With a RowCount of 4,
    // view row 2 is grid row 3 and is accepted, while view row 3 is refused. This also covers a
    // current index left over from a longer list.
    if (!current.isValid() || size_t(current.row()) + 1 >= grid.RowCount()) return;
    const size_t row = size_t(current.row()) + 1;
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    // Folders, texts and key are copied on each call, so a change in the settings since the last
    // opening takes effect.
    browser.tools.BinFolder = state.folders.BinFolder;
    browser.tools.ProgramFolder = state.folders.ProgramFolder;
    browser.workFolder = state.folders.WorkFolder;
    ApplyLanguageTexts(state);
    browser.backendKey = state.BackendKey;
    // The path is passed as a string of its own, because opening an archive can refill the grid it
    // was read from.
    browser.OpenSelectedAsArchive(std::string(grid.Path(row)), grid.IsFolderRow(row));
}

int OpenArchiveDialog(TFormKivch& form) {
    AppState& state = form.state;
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    browser.tools.BinFolder = state.folders.BinFolder;
    browser.tools.ProgramFolder = state.folders.ProgramFolder;
    browser.workFolder = state.folders.WorkFolder;
    ApplyLanguageTexts(state);
    FileDialogRequest request;
    request.title = LanguageText(state, 1092, "Open file");
    // Entries are separated by ";;" as Qt's file dialogs expect, and the patterns in parentheses
    // are what is matched. The first entry is the one offered at the start.
    request.filter = "All files (*);;7Z/XZ (*.7z *.lzma* *.xz);;ARC (*.arc *.wrc);;"
                     "ISO/UDF (*.iso *.udf);;PAQ (*.paq* *.lpaq* *.zpaq);;KIV (*.kiv);;"
                     "RAR (*.rar);;TAR/GZ/BZ2 (*.tar *.taz *.tbz *.tgz *.bz2 *.gz);;"
                     "ZIP/ZIPX (*.zip *.zipx)";
    // The browser gets a function rather than a path, so it decides when to ask. The request is
    // captured by reference and lives until this call returns.
    return browser.OpenArchiveDialog([&] { return AskFileToOpen(&form, request); });
}
