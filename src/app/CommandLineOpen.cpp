#include "app/CommandLineOpen.h"

#include "app/InteractiveStarts.h"
#include "app/MainPages.h"
#include "app/SessionHistoryWindow.h"
#include "app/TabsWindow.h"
#include "app/UnitKivch.h"
#include "browser/BrowserView.h"
#include "util/PathTextHelpers.h"

bool OpenFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    if (state.arguments.size() < 3 || (word != "-ext2open" && word != "-ext2openasarchive"))
        return false;
    std::string path = state.Argument(2);
    if (path.empty()) return true;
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
        SetMainPage(form, "open");
        form.browserView->BrowsePath(path);
        AddToSessionHistory(form);
        return true;
    }
    // An archive or another file: the browser opens it, "-ext2openasarchive" as an archive
    // whatever its type.
    OpenPathAtStart(form, path, word == "-ext2openasarchive");
    return true;
}
