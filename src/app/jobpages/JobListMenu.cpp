// The job-list menu: one menu for both job lists. Every handler first looks which page is shown
// and works on that page's list.
#include "app/browser/BrowserItemCommands.h"
#include "app/extract/DirectExtraction.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/CustomAppCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListEngineInput.h"
#include "app/jobpages/JobListLayoutCommands.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskPageMenus.h"
#include "app/jobpages/TaskScriptPages.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SessionCommands.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/UserDataFiles.h"
#include "browser/BookmarkRules.h"
#include "config/SessionState.h"
#include "config/Startup.h"
#include "options/JobListOps.h"
#include "options/TaskMenuRules.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/MenuCaptions.h"
#include "util/ShellOpen.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>

namespace {

// These three are numbers of language texts, looked up through Text when a message or caption is
// built, so the words follow the language in use.
constexpr int kTextInvalidName = 683;
constexpr int kTextDangerous = 684;
constexpr int kTextTextViewer = 71;

// The page is looked up again at each call, so a handler works on the list that is shown when it
// runs. The result is a reference into form.state and not a copy. Whenever the archive page is
// hidden the extract list is taken, also if neither job page is up.
JobList& ShownList(TFormKivch& form) {
    return TaskArchivePageShown(form) ? form.state.jobLists.add : form.state.jobLists.extract;
}

// The current row of the shown list; 0 when the list has no data row or no current row.
size_t CurrentRow(TFormKivch& form) {
    const JobList& list = ShownList(form);
    // Rows are counted with the header as row 0, so RowCount is one more than the number of data
    // rows. With three data rows RowCount is 4 and the current row may be 1 to 3; a 4 left from a
    // longer list gives 0.
    if (list.Empty() || list.currentRow < 1 || size_t(list.currentRow) >= list.RowCount()) return 0;
    return size_t(list.currentRow);
}

std::string CurrentPath(TFormKivch& form) {
    const size_t row = CurrentRow(form);
    return row == 0 ? std::string() : ShownList(form).Cell(row, kJobColPath);
}

std::string CurrentFolder(TFormKivch& form) {
    const size_t row = CurrentRow(form);
    if (row == 0) return {};
    const JobList& list = ShownList(form);
    // Cell counts the header and Row does not: grid row 3 is Cell(3, ...) but Row(2). The early
    // return for 0 above keeps the subtraction from wrapping around.
    return JobListItemFolder(list.Cell(row, kJobColPath), list.Row(row - 1).isFolder);
}

// For places, which may be folders. An empty path, as an unused menu slot or a filtered caption
// gives, ends here, so the callers pass on what they read without a test.
void AddPath(TFormKivch& form, const std::string& path) {
    if (path.empty()) return;
    if (TaskArchivePageShown(form))
        AddPathToAddList(form, path);
    else
        AddPathToExtractList(form, path);
}

// For single files such as a recent archive. On the extract page this differs from AddPath:
// AddItemToExtractList ignores a name that ends in a slash, while AddPathToExtractList takes it as
// a folder to walk.
void AddItem(TFormKivch& form, const std::string& path) {
    if (path.empty()) return;
    if (TaskArchivePageShown(form))
        AddItemToAddList(form, path);
    else
        AddItemToExtractList(form, path);
}

// A missing action gives an empty text, which AddPath and OpenFolder both ignore, so a menu
// without the item does nothing.
std::string Caption(TFormKivch& form, const QString& name) {
    const QAction* item = form.designed.Get<QAction>(name);
    return item ? CaptionPath(item) : std::string();
}

std::string ComputerRoot(TFormKivch& form) {
    return form.browserView->Texts().computerRoot;
}

// A location item's caption that names a place to add: the computer-root label names none.
std::string LocationCaption(TFormKivch& form, const QString& name) {
    const std::string caption = Caption(form, name);
    return caption == ComputerRoot(form) ? std::string() : caption;
}

void OpenFolder(TFormKivch& form, const std::string& folder) {
    if (folder.empty()) return;
    ShellOpen(folder, MainShellContext(form), *form.windows.FormDlg);
}

// Bookmark k's own path (a label such as "Desktop" names nothing as a path).
std::string BookmarkPath(TFormKivch& form, int k) {
    const auto items = browser::BookmarkMenuItems(form.state.StringGridBookmarks);
    // The item names count from 1 and the vector from 0, so k = 1 reads items[0]. k must be at
    // least 1 and within the size of the vector, because the index is not checked here.
    const auto& item = items[size_t(k - 1)];
    return item.exists && item.path != ComputerRoot(form) ? item.path : std::string();
}

void ShowDangerous(TFormKivch& form, const std::string& text) {
    if (!text.empty())
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " + text);
}

void ExplorePathOfRow(TFormKivch& form) {
    const size_t row = CurrentRow(form);
    if (row == 0) return;
    const JobList& list = ShownList(form);
    const std::string path = list.Cell(row, kJobColPath);
    // A folder is opened itself; a file is shown selected in the folder that holds it.
    if (list.Row(row - 1).isFolder) {
        OpenFolder(form, path);
        return;
    }
    // A result other than 0 means the name cannot be passed on, so the path is shown in its
    // visible form in a warning and the file manager is not started.
    if (IsUncarriableName(path) != 0) {
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidName) + " " +
                                                 VisibleName(path));
        return;
    }
    ExploreSelect(path, MainShellContext(form));
}

// Shows the folder of the current row in the browser. The backend key is set before the page
// switch and the browse call, so both already run with the file browser as backend. The history
// call gets no path and has to come after the browse call to find the new place.
void NavigateToRowFolder(TFormKivch& form) {
    std::string folder = CurrentFolder(form);
    if (folder.empty()) return;
    form.state.BackendKey = "FILEBROWSER";
    Verbs(form).SetMainPage("open");
    form.browserView->BrowsePath(folder);
    AddToSessionHistory(form);
}

void GoToFileBrowser(TFormKivch& form) {
    form.state.flags.InteractiveSession = true;
    // Read before the page switch, so the place to reopen is the one the browser had when the
    // command was chosen.
    const std::string location = form.browserView->Location();
    Verbs(form).SetMainPage("open");
    if (!location.empty()) OpenArchiveOrFolder(form.state, location);
}

// The new instance starts with the configuration and the bookmarks as they are now.
void SaveCurrentState(TFormKivch& form) {
    ConfigurationContext configuration = form.Configuration();
    SaveConf(configuration);
    SaveBookmarks(form);
}

// Starts a second instance on the current row's path. Configuration and bookmarks are written
// first, because the new process can read them only from disk. A refused command line still leaves
// them saved.
void OpenInNewInstance(TFormKivch& form) {
    const std::string path = CurrentPath(form);
    if (path.empty()) return;
    SaveCurrentState(form);
    // Handles waiting events, such as the repaint after the menu closed, before the start; with a
    // hidden window there is nothing to repaint.
    if (form.isVisible()) QApplication::processEvents();
    const std::string program = ProgramPathForRestart(form.state);
    // This line is built only to be checked and to be shown in the warning. The start below passes
    // the program and its arguments separately and does not use this text.
    const std::string line =
        QuoteForCommandLine(program) + " -ext2open " + QuoteForCommandLine(path);
    if (IsUnsafeCommandLine(line, form.state.processOptions.metacharacterMode) != 0) {
        ShowDangerous(form, line);
        return;
    }
    StartNewInstance(program, NewInstanceArguments(path));
}

// The path is checked alone, without a program in front, because the application is chosen only
// later in OpenWithApplication.
void OpenWithChosenApplication(TFormKivch& form) {
    const std::string path = CurrentPath(form);
    if (path.empty()) return;
    if (IsUnsafeCommandLine(path, form.state.processOptions.metacharacterMode) != 0) {
        ShowDangerous(form, path);
        return;
    }
    OpenWithApplication(form, path);
}

void OpenWithAssociated(TFormKivch& form) {
    const std::string path = CurrentPath(form);
    if (path.empty()) return;
    // Searching for the last dot or slash keeps a dot in a folder name from counting.
    // "/a/b.tar.gz" gives ".gz", while "/a/v1.2/readme" finds the slash first and gives no
    // extension.
    const size_t dot = path.find_last_of("./");
    const std::string extension =
        dot != std::string::npos && path[dot] == '.' ? path.substr(dot) : std::string();
    // Any answer but 0 ends the command before the file is opened. An empty extension is passed on
    // too, so files without one are also put to this check.
    if (ConfirmRunByExtension(form, path, extension) != 0) return;
    ShellOpen(path, MainShellContext(form), *form.windows.FormDlg);
}

void SetPassword(TFormKivch& form) {
    // A negative result asks again, so the dialog comes back until it returns 0 or more; the work
    // is all in the condition.
    while (ShowPasswordDialog(form) < 0) {
    }
}

std::vector<std::string> MarkedPaths(TFormKivch& form) {
    return JobListPaths(ShownList(form), true);
}

// The marked rows of the list shown, as the path words of a kiv command.
std::string MarkedRowsOfShownList(TFormKivch& form) {
    DeletionContext context = MakeDeletionContext(form);
    return MarkedRowsForEngine(form, context, ShownList(form));
}

// Searches for the name column and not for the path. Without a current row an empty text is
// passed, so the call is still made.
void WebSearchSelected(TFormKivch& form) {
    const size_t row = CurrentRow(form);
    WebSearch(form, row == 0 ? std::string() : ShownList(form).Cell(row, kJobColName));
}

// Works on the marked rows, unlike the commands that take CurrentPath, so one call can cover
// several items.
void ShowJobListProperties(TFormKivch& form) {
    ShowItemProperties(form, MarkedPaths(form));
}

void PreviewTaskListItem(TFormKivch& form, const std::string& kind) {
    const std::string path = CurrentPath(form);
    if (!path.empty()) BuildPreviewCommand(form, kind, path);
}

// The shortcuts of the menu act while a job list has the focus.
void BindShortcut(TFormKivch& form, const char* name, const char* keys) {
    QAction* item = form.designed.Get<QAction>(name);
    if (item == nullptr) return;
    item->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
    // With this context a shortcut acts only while a widget that holds the action, or a child of
    // it, has the focus. That is why the action is also added to the views below; being in the
    // menu alone would not make the keys work in the lists.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (QTableView* view : {form.archive->StringGridAdd, form.extract->StringGridExtract})
        view->addAction(item);
}

// Makes the item a heading: it stays visible in the menu but cannot be chosen.
void Title(TFormKivch& form, const char* name) {
    if (QAction* item = form.designed.Get<QAction>(name)) item->setEnabled(false);
}

// Builds the menu from items that exist already, looked up by name. The calls append, so their
// order is the order on screen. Submenus are filled after their parent item has been placed.
void ArrangeJobListMenu(TFormKivch& form) {
    QMenu* menu = form.menus->PopupLayout;
    ArrangeMenu(form, menu,
                {"pmAddFile", "pmAddFolder", "pmFoldersmenu", "-Separator19", "pmSearchAdd",
                 "pmExploremenu", "-Separator18", "marchname", "pmtextenc"});
    // The default-folder items stay in the main menu too.
    for (const char* name : {"mdefaultarchive", "mdefaultextract"})
        if (QAction* item = form.menus->Item(name)) menu->addAction(item);
    // Has to follow the loop above: these entries belong below the two default-folder items.
    ArrangeMenu(form, menu,
                {"pmAdvanced", "MenuItem3", "MenuItem1", "-MenuItem93", "MenuItemPW", "-MenuItem27",
                 "MenuItem5b", "MenuItemTools", "mMisc", "mwebs", "pmExplorepath", "mProperties"});
    if (QAction* name = form.designed.Get<QAction>("marchname")) {
        name->setEnabled(false);
        name->setVisible(false);
    }

    // The submenu for adding a place: bookmarks first, then a history submenu with recent folders,
    // recent archives and two further families, each of these under its own title item. The open
    // submenu below has the same shape but no recent archives.
    QMenu* folders = SubmenuOf(form, "pmFoldersmenu");
    ArrangeFamily(form, folders, "pmembf", 1, 8);
    ArrangeMenu(form, folders, {"-", "pmemrf0"});
    QMenu* history = SubmenuOf(form, "pmemrf0");
    ArrangeFamily(form, history, "pmemrf", 1, 8);
    ArrangeFamily(form, history, "pmamr", 1, 8);
    ArrangeMenu(form, history, {"-", "pnhf0"});
    ArrangeFamily(form, history, "pnhf", 1, 8);
    ArrangeMenu(form, history, {"-", "pnbcf0"});
    ArrangeFamily(form, history, "pnbcf", 1, 8);

    QMenu* open = SubmenuOf(form, "pmExploremenu");
    ArrangeFamily(form, open, "pmemb", 1, 8);
    ArrangeMenu(form, open, {"-", "pmemr0"});
    QMenu* openHistory = SubmenuOf(form, "pmemr0");
    ArrangeFamily(form, openHistory, "pmemr", 1, 8);
    ArrangeMenu(form, openHistory, {"-", "pnhe0"});
    ArrangeFamily(form, openHistory, "pnhe", 1, 8);
    ArrangeMenu(form, openHistory, {"-", "pnbce0"});
    ArrangeFamily(form, openHistory, "pnbce", 1, 8);
    for (const char* title : {"pnhf0", "pnbcf0", "pnhe0", "pnbce0"})
        Title(form, title);

    ArrangeMenu(form, SubmenuOf(form, "pmAdvanced"),
                {"pmBrowser", "MenuItemEnumerate", "pmLoadList", "pmSaveList", "mJob", "pmadvf"});
    QMenu* openWith = SubmenuOf(form, "MenuItem5b");
    // The custom applications come in three runs: 1 to 8, then 9 to 16 of the family with the
    // underscore, then the separator and 9 to 16 of the plain family. The numbers overlap, so only
    // the family name tells the last two runs apart.
    ArrangeMenu(form, openWith, {"openwithtessaro", "openwithassociated", "openwithcustom", "-"});
    ArrangeFamily(form, openWith, "aowcustom", 1, 8);
    ArrangeFamily(form, openWith, "aowcustom_", 9, 16);
    // Shown only while an advanced application is offered.
    ArrangeMenu(form, openWith, {"aowseparator2"});
    ArrangeFamily(form, openWith, "aowcustom", 9, 16);
    ArrangeMenu(form, SubmenuOf(form, "MenuItemTools"),
                {"layoutmotw", "layoutmotwfull", "MenuItemToolCompare", "-", "MenuItemToolAnalyze",
                 "MenuItemToolCheck", "MenuItemToolCrc32", "MenuItemToolMD5", "MenuItemToolSHA1",
                 "MenuItemToolSHA256", "MenuItemToolBlake2s", "-", "MenuItemToolsg",
                 "MenuItemToolsj", "MenuItemToolsv", "-", "MenuItemToolhexp", "MenuItemTooltextp"});
    // The caption is filled in only when the design left it empty, so a text that is already there
    // is kept.
    if (QAction* text = form.designed.Get<QAction>("MenuItemTooltextp"))
        if (text->text().isEmpty())
            text->setText(QString::fromStdString(Text(form, kTextTextViewer)));
    ArrangeMenu(
        form, SubmenuOf(form, "mMisc"),
        {"MenuItemBookmarks", "pmCopyPath", "MenuItemNavigate", "mcp", "MenuItemPowerShell"});

    BindShortcut(form, "pmAddFile", "Shift+Ctrl+F");
    BindShortcut(form, "pmAddFolder", "Ctrl+Alt+F");
    BindShortcut(form, "MenuItem1", "Ctrl+R");
    BindShortcut(form, "pmLoadList", "Ctrl+L");
    BindShortcut(form, "pmSaveList", "Ctrl+S");
    BindShortcut(form, "openwithtessaro", "Ctrl+Z");
}

// Items of the computer root name nothing to add: hidden while the menu is open.
void HideComputerRootItems(TFormKivch& form) {
    const std::string root = ComputerRoot(form);
    for (int k = 1; k <= 8; ++k)
        if (QAction* item = form.designed.Get<QAction>(Numbered("pnhf", k)))
            if (item->text().toStdString() == root) item->setVisible(false);
}

// A name without an action is skipped silently. The form is the context object of the connection,
// so Qt drops it when the form is destroyed and the handler's reference to the form is not used
// after that.
template <class Handler> void OnItem(TFormKivch& form, const QString& name, Handler handler) {
    if (QAction* item = form.designed.Get<QAction>(name))
        QObject::connect(item, &QAction::triggered, &form, handler);
}

template <class Handler>
void OnFamily(TFormKivch& form, const char* family, int count, Handler handler) {
    // Each item gets its own closure with k copied in; a reference to k would dangle after the
    // loop. The item number reaches the handler counted from 1.
    for (int k = 1; k <= count; ++k)
        OnItem(form, Numbered(family, k), [&form, handler, k] { handler(form, k); });
}

// Handlers that do nothing while the shown list has no data row.
template <class Handler> void OnRow(TFormKivch& form, const QString& name, Handler handler) {
    OnItem(form, name, [&form, handler] {
        // Tested at the click and not when connecting, because the page shown and its rows change
        // while the window lives.
        if (CurrentRow(form) != 0) handler(form);
    });
}

// Connects the numbered places. The families that add go through AddPath or AddItem to the shown
// list, the families that open go to the file manager. Captions and settings are read at the
// click, so a menu refilled later needs no new connection.
void ConnectLocationItems(TFormKivch& form) {
    OnFamily(form, "pmembf", 8, [](TFormKivch& f, int k) { AddPath(f, BookmarkPath(f, k)); });
    OnFamily(form, "pmemrf", 8, [](TFormKivch& f, int k) {
        // Item 1 is entry 0 of the settings list; an empty entry is dropped by AddPath.
        AddPath(f, f.state.settings.RecentFolders[size_t(k - 1)]);
    });
    OnFamily(form, "pmamr", 8, [](TFormKivch& f, int k) {
        AddItem(f, f.state.settings.RecentArchives[size_t(k - 1)]);
    });
    OnFamily(form, "pnhf", 8,
             [](TFormKivch& f, int k) { AddPath(f, LocationCaption(f, Numbered("pnhf", k))); });
    OnFamily(form, "pnbcf", 8,
             [](TFormKivch& f, int k) { AddPath(f, LocationCaption(f, Numbered("pnbcf", k))); });
    // The opening items carry no path of their own here: item k takes the caption of another
    // menu's item with the same number, such as pnb3 for pmemb3.
    OnFamily(form, "pmemb", 8,
             [](TFormKivch& f, int k) { OpenFolder(f, Caption(f, Numbered("pnb", k))); });
    OnFamily(form, "pmemr", 8,
             [](TFormKivch& f, int k) { OpenFolder(f, Caption(f, Numbered("pnr", k))); });
    OnFamily(form, "pnhe", 8,
             [](TFormKivch& f, int k) { OpenFolder(f, Caption(f, Numbered("pnh", k))); });
    OnFamily(form, "pnbce", 8,
             [](TFormKivch& f, int k) { OpenFolder(f, Caption(f, Numbered("pnbce", k))); });
}

void ConnectToolItems(TFormKivch& form) {
    // Both variants pass the marked rows as one text and differ only in the mode word. Nothing
    // here tests for an empty selection, unlike the row commands.
    OnItem(form, "layoutmotw",
           [&form] { CheckMarkOfTheWebOf(form, "", MarkedRowsOfShownList(form)); });
    OnItem(form, "layoutmotwfull",
           [&form] { CheckMarkOfTheWebOf(form, "full", MarkedRowsOfShownList(form)); });
    // The hash tools of the list are wired with the browser's in the checksum commands.
    OnItem(form, "MenuItemToolhexp", [&form] { PreviewTaskListItem(form, "HEXPREVIEW"); });
    OnItem(form, "MenuItemTooltextp", [&form] { PreviewTaskListItem(form, "TEXTPREVIEW"); });
}

// These commands need a current row, so OnRow guards them. The two command windows still test the
// folder, since a row can exist whose path yields none.
void ConnectRowItems(TFormKivch& form) {
    OnRow(form, "mcp", [](TFormKivch& f) {
        const std::string folder = CurrentFolder(f);
        if (!folder.empty()) OpenCommandPromptAt(f, folder);
    });
    OnRow(form, "MenuItemPowerShell", [](TFormKivch& f) {
        const std::string folder = CurrentFolder(f);
        if (!folder.empty()) OpenPowerShellAt(f, folder);
    });
    OnRow(form, "MenuItemNavigate", NavigateToRowFolder);
    OnRow(form, "pmExplorepath", ExplorePathOfRow);
    OnRow(form, "MenuItemBookmarks", [](TFormKivch& f) { AddBookmark(f, "*layout"); });
    OnRow(form, "openwithtessaro", OpenInNewInstance);
    OnRow(form, "openwithassociated", OpenWithAssociated);
    OnRow(form, "openwithcustom", OpenWithChosenApplication);
    // The applications' items (aowcustom...) are wired with their families in CustomAppCommands.
}

} // namespace

bool TaskArchivePageShown(TFormKivch& form) {
    // isHidden tells whether the panel itself was hidden, not whether it can be seen now, so the
    // answer also holds while the main window is not yet on screen.
    return !form.archive->PanelArchive->isHidden();
}

// To be called once, since a second call would connect every handler again and each click would
// then act twice.
void ConnectJobListMenu(TFormKivch& form) {
    ArrangeJobListMenu(form);
    ConnectLocationItems(form);
    ConnectToolItems(form);
    ConnectRowItems(form);
    // The system search of this system is the program's own search prompt (Alt+F3).
    OnItem(form, "pmSearchAdd", [&form] {
        if (auto* search = form.findChild<QAction*>("altF3")) search->trigger();
    });
    OnItem(form, "pmBrowser", [&form] { GoToFileBrowser(form); });
    OnItem(form, "pmLoadList", [&form] { LoadLayout(form, LayoutGridForPage(form), ""); });
    OnItem(form, "pmSaveList", [&form] { SaveLayout(form, LayoutGridForPage(form)); });
    // The flag passed is true for the extract page, hence the negation.
    OnItem(form, "mJob", [&form] { SaveCurrentTaskScript(form, !TaskArchivePageShown(form)); });
    OnItem(form, "pmadvf", [&form] {
        // The filters belong to an action of the window that is found by its object name.
        // Triggering it runs the same code as its own shortcut, and if it is missing nothing
        // happens.
        if (auto* filters = form.findChild<QAction*>("shiftctrlF9")) filters->trigger();
    });
    OnItem(form, "MenuItemPW", [&form] { SetPassword(form); });
    OnItem(form, "mwebs", [&form] { WebSearchSelected(form); });
    OnItem(form, "mProperties", [&form] { ShowJobListProperties(form); });
    QObject::connect(form.menus->PopupLayout, &QMenu::aboutToShow, &form, [&form] {
        UpdateJobListOpenWithAppMenu(form);
        HideComputerRootItems(form);
    });
    // Also run once now, so that the application items are right before the menu is opened for the
    // first time.
    UpdateJobListOpenWithAppMenu(form);
}
