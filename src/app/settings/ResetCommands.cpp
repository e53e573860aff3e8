/*
 * Throws away the bookmarks, the histories, the password list or the whole configuration.
 * Bookmarks and passwords follow one pattern: ask, delete the file, restart. The full reset is a
 * chain: ResetAllSettings leaves a marker, removes files and reloads, ResetSystemIntegration
 * follows, and then the main form closes, with or without a new instance started first. A false
 * from ResetAllSettings breaks the chain and leaves the program open. Clearing the histories asks
 * nothing and changes only the lists in memory and their menus.
 */
#include "app/settings/ResetCommands.h"

#include "app/browser/ArchiveOpening.h"
#include "app/browser/SearchCommands.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionCommands.h"
#include "app/places/UserDataFiles.h"
#include "appearance/WindowAppearance.h"
#include "config/CustomWorkFolder.h"
#include "config/ProgramFolders.h"
#include "config/SessionState.h"
#include "config/Startup.h"
#include "i18n/LanguageFile.h"
#include "platform/FileSystem.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <cerrno>

namespace {

// Names relative to the configuration folder, deleted after the first question of the full reset.
// The bookmarks and custom editors are left out because a second question covers them; the
// password list has its own command.
const char* const kConfigurationFiles[] = {"conf.txt", "conf-lastgood.txt", "textpreview.txt",
                                           "tabs.txt"};

MessageDialogs& Dialogs(TFormKivch& form) {
    return *form.windows.FormDlg;
}

bool AskedYes(int answer) {
    return answer == mrYes;
}

std::string InConf(const TFormKivch& form, const char* name) {
    // The name is appended directly, so ConfFolder must end in a separator.
    return form.state.folders.ConfFolder + name;
}

void ShowWindowDefaults(TFormKivch& form) {
    // Back to the unzoomed sizes, then the built-in window bounds, so the reloaded configuration
    // starts from them.
    const int zoom = form.state.theme.current.zoom;
    if (zoom > 0) ScaleWindowBy(&form, 100, zoom);
    // The window leaves a maximised or full-screen state first, so that the bounds apply to a
    // normal window.
    form.showNormal();
    form.setGeometry(64, 64, 1024, 600);
}

// Leaves the reset marker and removes conf.txt and its companions, then reloads the
// configuration, which writes the defaults. False when the marker could not be written.
bool RemoveConfiguration(TFormKivch& form) {
    // The marker goes first: when it cannot be written, nothing has been deleted yet.
    const std::string marker = InConf(form, kResetMarkerName);
    if (!platform::WriteFileAtomically(marker, " \n")) {
        // Read straight after the failed write, before building the message or showing the dialog
        // can change it.
        const int reason = errno;
        Dialogs(form).ShowErrorMessage(CannotSaveMessage(marker, reason));
        return false;
    }
    // The lists in memory are emptied too; otherwise a later save could write the old entries into
    // the new configuration.
    ClearHistoryMenus(form);
    for (const char* name : kConfigurationFiles)
        ForceDeleteFile(InConf(form, name));
    ShowWindowDefaults(form);
    ConfigurationContext configuration = form.Configuration();
    LoadConfiguration(configuration, "");
    return true;
}

void RemoveCustomisationFiles(TFormKivch& form) {
    // The default bookmarks are written again at once, while custedit.txt stays absent until the
    // next start.
    ForceDeleteFile(InConf(form, "bookmarks.txt"));
    WriteDefaultBookmarks(form);
    // The default applications are written by the next start.
    ForceDeleteFile(InConf(form, "custedit.txt"));
}

bool IsPortable(const AppState& state) {
    return platform::IsFile(state.folders.ResFolder + kPortableMarkerName);
}

// The default language and the question about the system integration, for an installed copy.
void ResetSystemIntegration(TFormKivch& form) {
    AppState& state = form.state;
    // A portable copy skips both the choice of language and the question.
    if (IsPortable(state)) return;
    state.settings.LanguageName =
        SelectLanguageFile(kDefaultLanguageName, state.settings.LanguageName);
    if (AskedYes(Dialogs(form).AskInfoYesNo(Text(form, 440))))
        RunConfigureTool(state.folders, state.system.desktopKind, state.processOptions,
                         Dialogs(form), Text(form, 684), true);
}

} // namespace

void ResetBookmarks(TFormKivch& form, const std::string& mode) {
    // Any mode other than "reset" takes the delete path, with its own question.
    const bool reset = mode == "reset";
    if (!AskedYes(Dialogs(form).AskInfoYesNo(Text(form, reset ? 492 : 733)))) return;
    AppState& state = form.state;
    ForceDeleteFile(InConf(form, "bookmarks.txt"));
    // One row stands for an empty list.
    state.StringGridBookmarks.SetRowCount(1);
    if (reset) {
        WriteDefaultBookmarks(form);
    } else {
        // Runs before the session is saved, so that the save finds the restored extract options.
        // Only the delete path saves the session here.
        RestoreCommandLineExtractOptions(state);
        ConfigurationContext configuration = form.Configuration();
        SaveSessionState(configuration, WindowStateOf(form), form.hooks);
    }
    RestartProgram(form);
}

// Asks nothing, because loading a profile and the full reset call it as part of their own work.
// The arrays keep their length and each slot becomes empty; each menu update must follow the
// clearing of its list to show it.
void ClearHistoryMenus(TFormKivch& form) {
    Settings& settings = form.state.settings;
    settings.RecentArchives.fill({});
    settings.RecentFolders.fill({});
    UpdateRecentArchiveMenus(form);
    UpdateRecentPathMenus(form);
    settings.SearchHistory.fill({});
    UpdateSearchHistoryMenus(form);
}

void ResetPasswordManager(TFormKivch& form) {
    if (!AskedYes(Dialogs(form).AskWarningYesNo(Text(form, 485)))) return;
    // Only the file is deleted here. A list already in memory is not emptied, so the restart has
    // to follow.
    ForceDeleteFile(InConf(form, "pm"));
    RestartProgram(form);
}

bool ResetAllSettings(TFormKivch& form) {
    AppState& state = form.state;
    // These changes are made before the first question and stay after a No. Two No answers still
    // return true, and the callers go on to restart or close.
    state.settings.ArchiveCreationAction = 0;
    state.options.controls.SetIndex("ComboBox7zFun", 0);
    SetArchiveFormatUI(state, "7Z");
    SetArchiveFormatUI(state, "ZIP");
    form.setWindowTitle(QStringLiteral("Tessaro"));
    // Nothing of the user's is removed before the answer.
    if (AskedYes(Dialogs(form).AskInfoYesNo(Text(form, 552)))) {
        DeleteOpenArchiveTempFolders(state);
        form.hooks.CleanTempFolders();
        DeleteStopAllMarker(state.folders);
        // Leaves before the second question, so a failed marker also spares the bookmarks and
        // custom editors.
        if (!RemoveConfiguration(form)) return false;
    }
    form.setWindowTitle(QStringLiteral("Tessaro"));
    // Asked whatever the answer to the first question was: the customisation files can go while
    // the configuration stays.
    if (AskedYes(Dialogs(form).AskInfoYesNo(Text(form, 551)))) RemoveCustomisationFiles(form);
    return true;
}

void RestoreDefaultsAndRestart(TFormKivch& form) {
    if (!ResetAllSettings(form)) return;
    // Comes after the reload in ResetAllSettings, so that the reload cannot overwrite the language
    // chosen here.
    ResetSystemIntegration(form);
    // The new instance is started while this one is still running, and only then does the main
    // form close.
    StartNewInstance(ProgramPathForRestart(form.state));
    Verbs(form).CloseMainForm();
}

void RestoreDefaultsAndClose(TFormKivch& form) {
    if (!ResetAllSettings(form)) return;
    ResetSystemIntegration(form);
    Verbs(form).CloseMainForm();
}

void ConnectResetCommands(TFormKivch& form) {
    // A label that is not found is skipped, so its command merely has no link.
    const auto onLabel = [&form](const char* name, std::function<void()> action) {
        if (auto* label = form.designed.Get<QLabel>(QString::fromLatin1(name)))
            OnLabelClick(label, std::move(action));
    };
    onLabel("LabelResetBookmarks", [&form] { ResetBookmarks(form, "reset"); });
    onLabel("LabelResetPM", [&form] { ResetPasswordManager(form); });
    // Without the options pages, the labels above and the menu item below are still connected.
    if (form.options != nullptr) {
        OnLabelClick(form.options->LabelResetHistory, [&form] { ClearHistoryMenus(form); });
        QObject::connect(form.options->ButtonOptReset, &QPushButton::clicked, &form,
                         [&form] { RestoreDefaultsAndRestart(form); });
    }
    if (QAction* item = form.menus->Item(QStringLiteral("mbreset")))
        QObject::connect(item, &QAction::triggered, &form,
                         [&form] { ResetBookmarks(form, "delete"); });
}
