/*
 * Connects the links, check boxes, lists and buttons of the settings, archive and extract pages to
 * their actions. ConnectSettingsPageLinks is the way in; controls are found by their design names,
 * and one that is missing merely goes without its handler. Simple ticks go straight into
 * state.settings, folder links open the shell, and other links lead to settings pages, messages or
 * commands. Changing the working folder mode or the archive history ends in SaveAndRestart, so
 * both wait for MainWindowReady to keep early changes from restarting the program.
 */
#include "app/settings/SettingsPageLinks.h"

#include "app/archive/SelectionToArchive.h"
#include "app/browser/SelectionCommands.h"
#include "app/extract/DefaultOutputFolders.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/ProgramWindows.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/places/LocationCommands.h"
#include "app/places/SessionCommands.h"
#include "app/settings/AboutPage.h"
#include "app/settings/OptionsNavigation.h"
#include "tools/Deletion.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/MessageDialog.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Looks the name up as a plain QWidget, so images can serve as links as well as labels.
void OnLink(TFormKivch& form, const char* name, std::function<void()> handler) {
    if (auto* label = form.designed.Get<QWidget>(name)) OnLabelClick(label, std::move(handler));
}

void OpenFolder(TFormKivch& form, const std::string& path) {
    // Callers may pass an empty path; nothing is opened then.
    if (path.empty()) return;
    ShellOpen(path, MainShellContext(form), *form.windows.FormDlg);
}

void CleanTempFoldersReporting(TFormKivch& form) {
    // Serves both the reset link and a change of the working folder mode. The callback lets the
    // cleaning open a folder it hands over.
    DeletionContext context = MakeDeletionContext(form);
    CleanTempFolders(context, 1, [&form](const std::string& folder) { OpenFolder(form, folder); });
}

void SetWorkingFolderCaption(TFormKivch& form, const std::string& folder) {
    if (auto* label = form.designed.Get<QLabel>("LabelCustomWorkPath")) label->setText(Q(folder));
}

void ShowWorkingMode(TFormKivch& form, int mode) {
    if (auto* list = form.designed.Get<QComboBox>("ComboBoxWD")) {
        // Keeps the list's index signals from presenting a change made by code as one by the user.
        // ComboBoxWDChange is connected to activated, which Qt sends only for a user's choice.
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(mode);
    }
}

// A check box that stores 1 when ticked, else 0.
template <class Value>
void StoreTick(TFormKivch& form, const char* name, Value Settings::*setting) {
    // The toggled signal also fires when code changes the tick, so filling the box writes the
    // setting too. The member pointer is captured by value and stays valid after this call.
    if (auto* box = form.designed.Get<QCheckBox>(name))
        QObject::connect(box, &QCheckBox::toggled, &form,
                         [&form, setting](bool on) { form.state.settings.*setting = on ? 1 : 0; });
}

void ComboBoxBrowserCloseUp(TFormKivch& form, int item) {
    // Entries 0 to 3 pass silently; from 4 on the message appears, and only while the window is
    // ready and visible.
    if (form.state.flags.MainWindowReady && form.isVisible() && item > 3)
        form.windows.FormDlg->ShowInfoMessage(Text(form, 11));
}

void CheckBoxArchiveHistoryClick(TFormKivch& form) {
    // The toggled signal also comes when code sets the tick. Without the FillingOptionControls
    // check, merely showing the stored value would save and restart the program.
    if (!form.state.FillingOptionControls && form.state.flags.MainWindowReady) SaveAndRestart(form);
}

void ButtonEditDeskClick(TFormKivch& form) {
    Settings& settings = form.state.settings;
    const std::string folder = AskFolder(&form, {Text(form, 1181), settings.DesktopPath, {}, {}});
    // A cancelled dialog keeps the old path, which still gets its slash and is shown again.
    if (!folder.empty()) settings.DesktopPath = folder;
    // A non-empty path ends in a slash: "/data/out" becomes "/data/out/", while an empty path
    // stays empty.
    if (!settings.DesktopPath.empty() && settings.DesktopPath.back() != '/')
        settings.DesktopPath += '/';
    if (auto* edit = form.designed.Get<QLineEdit>("EditDesk"))
        SetTextKeepingBytes(edit, settings.DesktopPath);
}

void LabelCustomDesktopClick(TFormKivch& form) {
    auto* edit = form.designed.Get<QWidget>("EditDesk");
    if (edit == nullptr) return;
    // The check uses isHidden, the field's own state, because isVisible is also false when only a
    // parent is hidden. The button then follows the state the field has just taken.
    edit->setVisible(edit->isHidden());
    if (auto* button = form.designed.Get<QWidget>("ButtonEditDesk"))
        button->setVisible(!edit->isHidden());
}

// The archiving or extraction options of the browser's folder: out of an open archive first.
void OpenTaskOptions(TFormKivch& form, void (*openPage)(TFormKivch&)) {
    if (form.state.BackendKey != "FILEBROWSER" && form.browserView) form.browserView->GoUpFolder();
    // The marks are cleared before the page opens, so that it starts without items marked earlier.
    ClearAllMarks(form);
    openPage(form);
}

// Page numbers as OpenSettingsAt takes them, counted from 1.
constexpr int kGeneralPage = 1;
constexpr int kArchiveManagerPage = 3;

// "Extract all" of an extraction of some items of an open archive: the page takes the whole
// archive instead, under the window's caption as it was.
void LabelGoExtractClick(TFormKivch& form) {
    auto* link = form.designed.Get<QLabel>("LabelGoExtract");
    // An empty text means the link is not on offer, and a click on it does nothing.
    if (link == nullptr || link->text().isEmpty()) return;
    // Kept because preparing the extraction may set a caption of its own.
    const QString caption = form.windowTitle();
    PrepareExtraction(form, "all", "full");
    form.setWindowTitle(caption);
}

// The links of the archive and extract pages into the settings.
void ConnectTaskPageLinks(TFormKivch& form) {
    OnLink(form, "LabelGoExtract", [&form] { LabelGoExtractClick(form); });
    // The work folder matters to a two-step extraction only: the link is enabled with it.
    OnLink(form, "Labelsetwork", [&form] {
        // Looked up at the click rather than when connecting, so the enabled state tested is the
        // current one.
        auto* link = form.designed.Get<QWidget>("Labelsetwork");
        if (link != nullptr && link->isEnabled())
            OpenSettingsAt(form, kGeneralPage, "Labelogreset");
    });
    // No heading is given, so the page keeps whatever scroll position it had.
    for (const char* link : {"LabelmoreoptAdd", "LabelmoreoptExt"})
        OnLink(form, link, [&form] { OpenSettingsAt(form, kArchiveManagerPage); });
}

void ConnectLinks(TFormKivch& form) {
    OnLink(form, "LabelWD", [&form] {
        auto* list = form.designed.Get<QComboBox>("ComboBoxWD");
        // The first entry opens nothing; the others open the current temporary folder.
        if (list != nullptr && list->currentIndex() != 0)
            OpenFolder(form, form.state.folders.TempFolder);
    });
    OnLink(form, "LabelResetQtmp", [&form] { CleanTempFoldersReporting(form); });
    OnLink(form, "LabelConfigureTessaro", [&form] { RunSystemIntegration(form); });
    OnLink(form, "babouttranslations", [&form] { OpenTranslationsPage(form); });
    OnLink(form, "ImageInfoEncoding",
           [&form] { form.windows.FormDlg->ShowInfoMessage(Text(form, 713)); });
    OnLink(form, "ImageInfoBinaries",
           [&form] { form.windows.FormDlg->ShowInfoMessage(Text(form, 1250)); });
    OnLink(form, "ImageInfoCustomExt",
           [&form] { form.windows.FormDlg->ShowInfoMessage(Text(form, 1271)); });
    // Opens the folder as the field shows it now, which can differ from the stored DesktopPath. A
    // text that gives no usable path opens nothing.
    const auto openDesktop = [&form] {
        if (auto* edit = form.designed.Get<QLineEdit>("EditDesk"))
            if (const std::optional<std::string> folder = UsablePathOf(form.windows, edit))
                OpenFolder(form, *folder);
    };
    OnLink(form, "LabelOpenDesktop", openDesktop);
    OnLink(form, "Labelcb18", openDesktop);
    OnLink(form, "LabelCustomDesktop", [&form] { LabelCustomDesktopClick(form); });
    OnLink(form, "LabelAppPath", [&form] { OpenFolder(form, form.state.folders.ProgramFolder); });
    OnLink(form, "LabelOpenConf", [&form] { OpenFolder(form, form.state.folders.ConfFolder); });
    OnLink(form, "LabelConfigurePw", [&form] { AskPasswordAndRelist(form); });
    // One handler for each task, shared by the link on the page and the menu item.
    const auto archiving = [&form] { OpenTaskOptions(form, AddSelectionToArchive); };
    const auto extraction = [&form] { OpenTaskOptions(form, OpenExtractLayout); };
    OnLink(form, "LabelConfigurearc", archiving);
    OnLink(form, "LabelConfigureext", extraction);
    if (auto* item = form.designed.Get<QAction>("marcopt"))
        QObject::connect(item, &QAction::triggered, &form, archiving);
    if (auto* item = form.designed.Get<QAction>("mextopt"))
        QObject::connect(item, &QAction::triggered, &form, extraction);
    // There is no SendTo folder on this system.
    if (auto* link = form.designed.Get<QWidget>("LabelConfigureSendTo")) link->hide();
    if (auto* button = form.designed.Get<QAbstractButton>("ButtonEditDesk"))
        QObject::connect(button, &QAbstractButton::clicked, &form,
                         [&form] { ButtonEditDeskClick(form); });
}

} // namespace

void ComboBoxWDChange(TFormKivch& form) {
    AppState& state = form.state;
    // Ignores changes that come before the main window is ready, so they neither ask nor restart.
    if (!state.flags.MainWindowReady) return;
    Settings& settings = state.settings;
    auto* list = form.designed.Get<QComboBox>("ComboBoxWD");
    // Without the list, the mode already stored counts as the choice.
    const int chosen = list != nullptr ? list->currentIndex() : settings.WorkingDirectoryMode;
    if (form.windows.FormDlg->AskWarningYesNo(Text(form, 178)) != mrYes) {
        // Back to what the pages opened with, however often it was changed since.
        const auto& numbers = state.general.snapshot.numbers;
        // If the pages opened with mode 1 and the list now shows 2, a refusal sets both the
        // setting and the list to 1. Without an entry in the snapshot, the stored mode is used.
        const auto opened = numbers.find("ComboBoxWD");
        const int mode = opened != numbers.end() ? static_cast<int>(opened->second)
                                                 : settings.WorkingDirectoryMode;
        settings.WorkingDirectoryMode = mode;
        ShowWorkingMode(form, mode);
        return;
    }
    // Done before the new mode is stored, so the cleaning still works from the old settings.
    CleanTempFoldersReporting(form);
    settings.WorkingDirectoryMode = chosen;
    // Mode 3 needs a folder. A cancelled dialog keeps the earlier custom folder if there is one;
    // otherwise the mode falls back to 2, in the setting and in the list.
    if (chosen == 3) {
        const std::string folder = AskFolder(&form, {Text(form, 1181), {}, {}, {}});
        if (!folder.empty()) {
            settings.CustomWorkFolder = folder;
            SetWorkingFolderCaption(form, folder);
        } else if (settings.CustomWorkFolder.empty()) {
            settings.WorkingDirectoryMode = 2;
            ShowWorkingMode(form, 2);
            SetWorkingFolderCaption(form, "");
        }
    } else {
        // The other modes drop the custom folder, so a later choice of mode 3 that is cancelled
        // falls back to 2.
        settings.CustomWorkFolder.clear();
        SetWorkingFolderCaption(form, "");
    }
    // Every accepted change ends here, including one that fell back to mode 2.
    SaveAndRestart(form);
}

// Runs after the design has made the controls, since most are looked up by name while connecting.
// A second call would connect the handlers twice, and one choice in the working folder list would
// then ask twice.
void ConnectSettingsPageLinks(TFormKivch& form) {
    ConnectDefaultOutputFolders(form);
    ConnectTaskPageLinks(form);
    StoreTick(form, "CheckBoxWindowStatus", &Settings::SaveWindowState);
    StoreTick(form, "CheckBoxnetworkinfo", &Settings::RemoteVolumeInfo);
    if (auto* list = form.designed.Get<QComboBox>("ComboBoxWD"))
        QObject::connect(list, QOverload<int>::of(&QComboBox::activated), &form,
                         [&form] { ComboBoxWDChange(form); });
    if (auto* list = form.designed.Get<QComboBox>("ComboBoxBrowser"))
        QObject::connect(list, QOverload<int>::of(&QComboBox::activated), &form,
                         [&form](int item) { ComboBoxBrowserCloseUp(form, item); });
    if (auto* box = form.designed.Get<QCheckBox>("CheckBoxArchiveHistory"))
        QObject::connect(box, &QCheckBox::toggled, &form,
                         [&form] { CheckBoxArchiveHistoryClick(form); });
    ConnectLinks(form);
}
