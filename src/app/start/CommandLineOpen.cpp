#include "app/start/CommandLineOpen.h"

#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/TabsWindow.h"
#include "app/start/InteractiveStarts.h"
#include "config/NewWindowNote.h"
#include "util/PathTextHelpers.h"

#include <QScreen>

namespace {

constexpr int kCascadeStep = 32;

// A window started by another one stands one step beside it, where it is seen; a copy from the
// work folder is shown as the archive it came from.
void FollowNewWindowNote(TFormKivch& form, const std::string& path, const NewWindowNote& note) {
    const ProgramFolders& folders = form.state.folders;
    if (!note.shownPath.empty() &&
        (PathInsideFolder(path, folders.WorkFolder) ||
         PathInsideFolder(path, folders.TempFolder)) &&
        !PathInsideFolder(note.shownPath, folders.TempFolder))
        listing::SetNestedArchive(form.state.listingState, path, note.shownPath);
    if (note.maximized || form.isMaximized() || form.screen() == nullptr) return;
    const QRect area = form.screen()->availableGeometry();
    const WindowBox box = CascadedWindowBox(
        note.window, {area.x(), area.y(), area.width(), area.height()}, kCascadeStep);
    form.setGeometry(box.x, box.y, box.width, box.height);
}

} // namespace

bool OpenFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    if (state.arguments.size() < 3 || (word != "-ext2open" && word != "-ext2openasarchive"))
        return false;
    std::string path = state.Argument(2);
    if (path.empty()) return true;
    if (const auto note = TakeNewWindowNote(state.folders, path))
        FollowNewWindowNote(form, path, *note);
    const bool computerRoot = word == "-ext2open" && path == form.browserView->Texts().computerRoot;
    // A folder that is gone lists its nearest existing parent, as a folder deleted from under
    // the browser does.
    const bool missingFolder = word == "-ext2open" && path[0] == '/' && !PathExists(path);
    if (DirExistsLoose(path) || computerRoot || missingFolder) {
        // The folder gets a tab of its own: the restored tabs keep their places.
        if (state.settings.SaveTabsOnExit == 1) {
            OpenAtStart(form);
            NewTab(form);
        }
        state.BackendKey = "FILEBROWSER";
        if (!computerRoot && path.back() != '/') path += '/';
        Verbs(form).SetMainPage("open");
        form.browserView->BrowsePath(path);
        AddToSessionHistory(form);
        return true;
    }
    // An archive or another file: the browser opens it, "-ext2openasarchive" as an archive
    // whatever its type.
    OpenPathAtStart(form, path, word == "-ext2openasarchive");
    return true;
}
