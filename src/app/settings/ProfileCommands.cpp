/*
 * Packs the configuration into a 7z profile and loads one back, each as a straight run of dialogs,
 * one 7z job and a closing message or restart. Both commands start from the same ToolContext, take
 * the password from the password window and judge the ProfileStatus that comes back, with the
 * refused command line read from the context. Saving writes the current settings to disk before
 * packing. Loading must not be followed by a save of this instance, which would overwrite the
 * files just put in place.
 */
#include "app/settings/ProfileCommands.h"

#include "app/browser/ArchiveOpening.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/places/SessionCommands.h"
#include "app/settings/ResetCommands.h"
#include "config/ProgramFolders.h"
#include "config/SessionState.h"
#include "config/Startup.h"
#include "create/CreateNames.h"
#include "options/UnitPW.h"
#include "platform/FileSystem.h"
#include "tools/ConfigProfiles.h"
#include "util/FileDialogs.h"
#include "util/FileDigests.h"
#include "util/MessageDialog.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

namespace {

const char* const kProfileFilter = "Profile (*.profile.7z);;All files (*)";

std::string ProfilesFolder(const TFormKivch& form) {
    // The name is appended directly, so ConfFolder must end in a separator; the result ends in one
    // too.
    return form.state.folders.ConfFolder + kProfilesFolderName + "/";
}

// Fills what both commands share. The password, the encryption of names and the work folder switch
// are left for the callers to set.
ProfileToolContext ToolContext(TFormKivch& form) {
    const AppState& state = form.state;
    ProfileToolContext context;
    context.confFolder = state.folders.ConfFolder;
    context.tools.BinFolder = state.folders.BinFolder;
    context.tools.ProgramFolder = state.folders.ProgramFolder;
    context.tools.UseSystem7z = state.settings.UseSystem7z;
    context.tools.SevenZipAlias = state.settings.SevenZipAlias;
    context.metacharacterMode = state.processOptions.metacharacterMode;
    // The window repaints while 7z runs; the user's input waits, so no second command starts
    // in the middle of this one.
    context.whileWaiting = [&form] {
        // Other queued events, timers among them, are still handled here, so their handlers can
        // run in the middle of a save or load.
        if (form.isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return context;
}

// The password of the password window, the keyfile's digest in front. False after the error
// when the keyfile cannot be read.
bool PasswordFromWindow(TFormKivch& form, std::string& password) {
    const TFormPW& pw = *form.windows.FormPW;
    // The string is input and result at once: it must hold the typed password before the keyfile
    // is hashed into it.
    password = pw.Password();
    const std::string& keyfile = pw.Keyfile();
    if (keyfile.empty()) return true;
    // Zero means success. The last argument is true only when KeyfileSizeLimit is exactly 1.
    if (HashFileBase64(password, keyfile, form.state.settings.KeyfileSizeLimit == 1) == 0)
        return true;
    form.windows.FormDlg->ShowErrorMessage(keyfile + " " + Text(form, 1027));
    return false;
}

// True tells the caller to stop without a message of its own. That holds for an empty line as
// well, where no warning is shown.
bool ShowRefusedCommand(TFormKivch& form, ProfileStatus status, const std::string& line) {
    if (status != ProfileStatus::UnsafeCommand) return false;
    if (!line.empty()) form.windows.FormDlg->ShowWarningMessage(Text(form, 684) + " " + line);
    return true;
}

} // namespace

void SaveProfile(TFormKivch& form) {
    AppState& state = form.state;
    MessageDialogs& dialogs = *form.windows.FormDlg;
    ConfigurationContext configuration = form.Configuration();
    // Runs before the dialog, so the settings are written to disk even when the user then cancels.
    SaveConf(configuration);
    std::error_code error;
    std::filesystem::create_directories(ProfilesFolder(form), error);

    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SaveDialogAS");
    request.folder = ProfilesFolder(form);
    request.fileName = "profile";
    request.filter = kProfileFilter;
    const std::string name = ProfileNameFromChoice(AskFileToSave(&form, request));
    if (name.empty()) return;
    // Whatever folder the dialog ended in, profiles live in one place.
    const std::string target = ProfilePath(state.folders.ConfFolder, name);
    // The question is asked about the final target rather than the path picked in the dialog,
    // because the two can differ.
    if (platform::Exists(target) && dialogs.AskWarningYesNo(Text(form, 85)) != mrYes) return;

    ProfileToolContext context = ToolContext(form);
    if (dialogs.AskInfoYesNo(Text(form, 84)) == mrYes) {
        // The create mode is set before the window opens. A No to the question skips the window,
        // and the context keeps its empty password.
        SetPasswordDialogCreateMode(form);
        AskPasswordAndRelist(form);
        const TFormPW& pw = *form.windows.FormPW;
        // A window left without entries gives a profile without a password, even after the Yes.
        if (pw.HasEntries()) {
            // An unreadable keyfile ends the command before packing, so no profile is made with
            // only part of its password.
            if (!PasswordFromWindow(form, context.password)) return;
            context.encryptNames = pw.CheckBoxEncFn->isChecked();
        }
    }
    // Worked out only now because it depends on the target's path.
    context.workSwitch = create::GetWorkDirSwitch(state.settings.WorkingDirectoryMode, target,
                                                  state.settings.CustomWorkFolder)
                             .word;
    const ProfileStatus status = SaveProfileArchive(context, target);
    // Checked before the other results, so that a refused command does not get the general error
    // message on top of its warning.
    if (ShowRefusedCommand(form, status, context.commandLine)) return;
    if (status == ProfileStatus::Done)
        dialogs.ShowInfoMessage(Text(form, 908) + " " + target);
    else
        dialogs.ShowErrorMessage(Text(form, 327) + " " + target);
}

void LoadProfile(TFormKivch& form) {
    AppState& state = form.state;
    MessageDialogs& dialogs = *form.windows.FormDlg;
    std::error_code error;
    std::filesystem::create_directories(ProfilesFolder(form), error);

    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "OpenDialogProfile");
    request.folder = ProfilesFolder(form);
    request.filter = kProfileFilter;
    const std::string path = AskFileToOpen(&form, request);
    // A cancelled dialog, or a choice that is not a regular file, ends the command silently.
    if (path.empty() || !platform::IsFile(path)) return;
    const std::string shownName = std::filesystem::path(path).filename().string();
    if (dialogs.AskWarningYesNo(shownName + "\r\n" + Text(form, 82)) != mrYes) return;
    const int encryption = DetectEncryption(form, path, "closed");
    // The results 2 and 4 end the load before 7z is started, with the configuration untouched.
    if (encryption == 2 || encryption == 4) return;

    ProfileToolContext context = ToolContext(form);
    // Read after DetectEncryption, so a password entered up to that point counts.
    if (!PasswordFromWindow(form, context.password)) return;
    const ProfileStatus status = LoadProfileArchive(context, path);
    if (ShowRefusedCommand(form, status, context.commandLine)) return;
    // Any result but Done returns before the clean-up and the restart, and the program keeps
    // running.
    if (status != ProfileStatus::Done) {
        dialogs.ShowErrorMessage(Text(form, 327) + " " + path);
        return;
    }
    // The loaded files are in place: nothing of this instance may be saved over them.
    DeleteOpenArchiveTempFolders(state);
    form.hooks.CleanTempFolders();
    DeleteStopAllMarker(state.folders);
    // This empties the lists in memory and their menus. They would reach the disk only with a
    // save, which must not happen before the restart.
    ClearHistoryMenus(form);
    RestartProgram(form);
}

// A menu item that is not found is skipped, and the other one still gets its handler.
void ConnectProfileCommands(TFormKivch& form) {
    if (QAction* item = form.menus->Item(QStringLiteral("msaveprofile")))
        QObject::connect(item, &QAction::triggered, &form, [&form] { SaveProfile(form); });
    if (QAction* item = form.menus->Item(QStringLiteral("mloadprofile")))
        QObject::connect(item, &QAction::triggered, &form, [&form] { LoadProfile(form); });
}
