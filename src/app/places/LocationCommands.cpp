/*
 * Turns a stored location into an action: shown in the file manager, listed in the browser, or
 * used as the folder of a terminal. The commands first sort out an empty path and the computer
 * view, which is no folder on disk; BrowseLocationFolder shows that view, the other two do nothing
 * for it. What goes to an outside program passes the name check first.
 */
#include "app/places/LocationCommands.h"

#include "app/frame/MainWindowAccess.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/BrowserView.h"
#include "config/Bookmarks.h"
#include "platform/Environment.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

ShellOpenContext MainShellContext(TFormKivch& form) {
    ShellOpenContext context;
    const std::string opener = platform::GetEnvironmentValue("TESSARO_OPENER");
    if (!opener.empty()) context.opener = opener;
    context.metacharacterMode = form.state.settings.MetacharacterMode;
    context.refusedText = Text(form, 684);
    return context;
}

bool IsComputerRootName(TFormKivch& form, const std::string& path) {
    return path == form.browserView->Texts().computerRoot || path == kComputerRootPath;
}

bool PathPassesNameCheck(TFormKivch& form, const std::string& path) {
    if (IsUncarriableName(path) == 0) return true;
    form.windows.FormDlg->ShowWarningMessage(Text(form, 683) + " " + VisibleName(path));
    return false;
}

void ExploreLocation(TFormKivch& form, const std::string& path) {
    if (path.empty() || IsComputerRootName(form, path) || !PathPassesNameCheck(form, path)) return;
    ExploreSelect(path, MainShellContext(form));
}

namespace {

// A path that names no folder is cut to the folder holding it.
std::string FolderOfLocation(const std::string& path) {
    // Only the trailing slash tells a folder here, nothing is looked up on disk: "/a/b/" stays
    // whole, while "/a/b" is cut even if b is a folder.
    return !path.empty() && path.back() != '/' ? PathBeforeDelimiter(path) : path;
}

} // namespace

void BrowseLocationFolder(TFormKivch& form, const std::string& path) {
    if (path.empty()) return;
    if (IsComputerRootName(form, path)) {
        form.state.BackendKey = "FILEBROWSER";
        form.browserView->ShowComputerRoot();
        return;
    }
    const std::string folder = FolderOfLocation(path);
    if (!folder.empty()) BrowseFolder(form, folder);
}

void CommandPromptAtLocation(TFormKivch& form, const std::string& path) {
    if (path.empty() || IsComputerRootName(form, path)) return;
    const std::string folder = FolderOfLocation(path);
    // The check runs on the cut folder, the text handed on, so an odd file name at the end of the
    // path does not stop the terminal.
    if (!folder.empty() && PathPassesNameCheck(form, folder)) OpenCommandPromptAt(form, folder);
}
