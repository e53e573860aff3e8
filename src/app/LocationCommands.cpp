/*
 * Checks a location and shows it in the system's file manager. ExploreLocation turns away empty
 * paths, the computer root and badly formed names, then hands the path to ExploreSelect with a
 * context built from the environment and the current settings.
 */
#include "app/LocationCommands.h"

#include "app/MainWindowAccess.h"
#include "app/UnitKivch.h"
#include "browser/BrowserView.h"
#include "config/Bookmarks.h"
#include "platform/Environment.h"
#include "util/FileNameRules.h"
#include "util/UnitDlg.h"

ShellOpenContext MainShellContext(TFormKivch& form) {
    ShellOpenContext context;
    const std::string opener = platform::GetEnvironmentValue("TESSARO_OPENER");
    // An unset or empty variable keeps the opener that the context starts with.
    if (!opener.empty()) context.opener = opener;
    context.metacharacterMode = form.state.settings.MetacharacterMode;
    context.refusedText = Text(form, 684);
    return context;
}

bool IsComputerRootName(TFormKivch& form, const std::string& path) {
    // The root may arrive under its displayed, translated name or under the fixed internal one, so
    // both are compared.
    return path == form.browserView->Texts().computerRoot || path == kComputerRootPath;
}

bool PathPassesNameCheck(TFormKivch& form, const std::string& path) {
    if (IsBadOrWildcardName(path) == 0) return true;
    form.windows.FormDlg->ShowWarningMessage(Text(form, 683) + " " + path);
    return false;
}

void ExploreLocation(TFormKivch& form, const std::string& path) {
    // The order matters: an empty path and the root return silently before the name check, which
    // would otherwise be able to show a warning.
    if (path.empty() || IsComputerRootName(form, path) || !PathPassesNameCheck(form, path)) return;
    ExploreSelect(path, MainShellContext(form));
}
