/*
 * Builds the options of an extraction job from the form's settings and folders, and supplies the
 * pair of functions that takes long work off the window's thread and brings calls back to it.
 */
#include "app/jobpages/ExtractJobSettings.h"

#include "app/frame/MainWindow.h"
#include "extract/ExtractStaging.h"
#include "tasks/TaskLauncher.h"
#include "util/GuiThreadWork.h"

namespace {

constexpr int kTextStop = 524;

} // namespace

extract::ExtractJobOptions ExtractJobOptionsFromForm(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    extract::ExtractJobOptions options;
    options.policy = extract::OverwritePolicyFromSetting(settings.SevenZipOverwritePolicy);
    options.newFolderPerArchive = settings.ExtractToNewFolder == 1;
    options.removeRedundantFolder = settings.RemoveLoneTopFolder == 1;
    options.innerTar = settings.ExtractInnerTar == 1;
    // These switches are compared with exactly 1, so another stored number counts as off.
    options.withoutPaths = settings.SevenZipAltAction == 1;
    options.zpaqAbsolutePaths = settings.ZpaqExtractOption[2] == 1;
    options.sameLayoutForEveryTool = true;
    options.tools.BinFolder = form.state.folders.BinFolder;
    options.tools.ProgramFolder = form.state.folders.ProgramFolder;
    options.tools.UseSystem7z = settings.UseSystem7z;
    options.tools.SevenZipAlias = settings.SevenZipAlias;
    options.workFolder = BulkWorkFolder(form.state.folders);
    return options;
}

// The first function holds the form by reference, so the returned pair must not be used after the
// form is gone. The Stop text is looked up when the work starts, in the language set by then.
extract::WorkAwayFromWindow LongWorkAwayFromWindow(TFormKivch& form) {
    const auto away = [&form](const std::string& doing, std::atomic<bool>& stop,
                              const std::function<void()>& work) {
        RunOffGuiThreadWithStop(&form, doing, LauncherText(form.state.language, kTextStop), stop,
                                work);
    };
    return {away, RunOnGuiThread};
}
