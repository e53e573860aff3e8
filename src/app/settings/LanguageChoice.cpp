/*
 * Fills the language list, takes a new choice from it or from a file dialog, and carries the
 * change through. Both routes end in SetLanguage followed by RestartProgram, because the running
 * window keeps its old texts until the next start. The stored name in the settings is the shared
 * state: a choice is compared with it, and SetLanguage replaces it. The list is filled when the
 * controls are connected and again whenever ShowLanguageChoice runs.
 */
#include "app/settings/LanguageChoice.h"

#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/WindowVerbs.h"
#include "app/places/SessionCommands.h"
#include "app/settings/AboutPage.h"
#include "config/CustomWorkFolder.h"
#include "config/Startup.h"
#include "i18n/LanguageFile.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "util/FileDialogs.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <filesystem>

namespace {

constexpr int kTextFileNotFound = 34;

// ShareFolder has to end in a slash, since nothing is put between it and the folder name.
std::string LanguageFolder(const AppState& state) {
    return state.folders.ShareFolder + kLanguageFolderName + "/";
}

// The language files installed in the languages folder, by name, with the built-in English one
// whether or not its file is there.
QStringList InstalledLanguageFiles(const AppState& state) {
    // Starting with the built-in name keeps the list from ever being empty; a folder that cannot
    // be opened sets error and leaves just this item.
    QStringList names{QString::fromLatin1(kDefaultLanguageName)};
    std::error_code error;
    for (std::filesystem::directory_iterator it(LanguageFolder(state), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // "de.txt" has 6 characters and is compared from position 2, while a bare ".txt" fails the
        // length test. An entry whose type cannot be read is skipped: the increment that follows
        // sets error anew, so the loop goes on.
        if (it->is_regular_file(error) && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".txt") == 0 && IsPlainLanguageFileName(name))
            names << QString::fromStdString(name);
    }
    // The built-in name is there twice when its file is installed too.
    names.removeDuplicates();
    names.sort();
    return names;
}

QComboBox* LanguageList(TFormKivch& form) {
    return form.designed.Get<QComboBox>(QStringLiteral("ComboBoxLanguage"));
}

void ComboBoxLanguageCloseUp(TFormKivch& form) {
    QComboBox* list = LanguageList(form);
    AppState& state = form.state;
    if (list == nullptr || !state.flags.MainWindowReady) return;
    const std::string chosen = list->currentText().toStdString();
    if (chosen == state.settings.LanguageName || !IsPlainLanguageFileName(chosen)) return;
    if (!platform::IsFile(LanguageFolder(state) + chosen) && chosen != kDefaultLanguageName) {
        // Listed when the page showed, gone since: say so rather than keep the old language.
        form.windows.FormDlg->ShowWarningMessage(state.language.Text(kTextFileNotFound) + ": " +
                                                 LanguageFolder(state) + chosen);
        return;
    }
    // The name has to be stored and the window closed before the restart, or the new start would
    // read the old language.
    SetLanguage(form, chosen);
    RestartProgram(form);
}

void mLangClick(TFormKivch& form) {
    Verbs(form).SetMainPage("defaults");
    if (form.options != nullptr) form.options->ShowPage(1);
}

} // namespace

void ConnectLanguageControls(TFormKivch& form) {
    if (QComboBox* list = LanguageList(form)) {
        list->setEditable(false);
        list->setMaxVisibleItems(16);
        list->clear();
        list->addItems(InstalledLanguageFiles(form.state));
        // The built-in name stands here until ShowLanguageChoice selects the stored one; it is
        // certain to be among the items.
        list->setCurrentText(QString::fromLatin1(kDefaultLanguageName));
        QObject::connect(list, QOverload<int>::of(&QComboBox::activated), &form,
                         [&form](int) { ComboBoxLanguageCloseUp(form); });
    }
    for (const char* name : {"LabelLang", "Labelspac4", "Labelspac5", "Labelspac6"})
        if (auto* label = form.designed.Get<QWidget>(QString::fromLatin1(name)))
            OnLabelClick(label, [&form] { BrowseLanguageFile(form); });
    for (const char* name : {"Labelspac4", "Labelspac5", "Labelspac6"})
        if (auto* label = form.designed.Get<QLabel>(QString::fromLatin1(name)))
            label->setText(QStringLiteral("|"));
    if (QAction* item = form.menus->Item("mLang"))
        QObject::connect(item, &QAction::triggered, &form, [&form] { mLangClick(form); });
    if (QAction* item = form.menus->Item("mtranslationsfaq"))
        QObject::connect(item, &QAction::triggered, &form, [&form] { OpenTranslationsPage(form); });
}

void ShowLanguageChoice(TFormKivch& form) {
    QComboBox* list = LanguageList(form);
    if (list == nullptr) return;
    const QSignalBlocker blocker(list);
    // The folder as it is now: files come and go while the program runs.
    list->clear();
    list->addItems(InstalledLanguageFiles(form.state));
    // findText gives -1 when the stored file is no longer in the folder, and the list then shows
    // no choice instead of a wrong one.
    const int index = list->findText(QString::fromStdString(form.state.settings.LanguageName));
    list->setCurrentIndex(index);
}

namespace {

// The desktop knows this program through the file-manager actions configure-tessaro wrote.
bool SystemIntegrationInstalled(const AppState& state) {
    std::string data = platform::GetEnvironmentValue("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME gives way to the default under the home folder, so data
    // is not empty when back() reads it. "/srv/data" leads to
    // "/srv/data/applications/tessaro.desktop".
    if (data.empty() || data.front() != '/') data = platform::HomeFolder() + ".local/share";
    if (data.back() != '/') data += '/';
    const auto desktop = platform::ReadRegularFile(data + "applications/tessaro.desktop");
    // The entry has to name this program folder; one written for a copy elsewhere does not count.
    return desktop && desktop->find(state.folders.ProgramFolder + "tessaro") != std::string::npos;
}

} // namespace

void SetLanguage(TFormKivch& form, const std::string& name) {
    AppState& state = form.state;
    Settings& settings = state.settings;
    settings.LanguageName = SelectLanguageFile(name, settings.LanguageName);
    // The flag must be up before close(), which saves the settings. The form and its dialogs are
    // still used after that call, so closing must not destroy them.
    state.flags.SaveStateOnClose = true;
    form.close();
    // Once conf.txt holds the new name, the file-manager actions are written in its words.
    if (!platform::IsFile(state.folders.ResFolder + kPortableMarkerName) &&
        SystemIntegrationInstalled(state))
        RunConfigureTool(state.folders, state.system.desktopKind, state.processOptions,
                         *form.windows.FormDlg, state.language.Text(684), true);
}

void BrowseLanguageFile(TFormKivch& form) {
    AppState& state = form.state;
    FileDialogRequest request;
    const std::string& title = state.language.Text(1092);
    request.title = title.empty() ? std::string(DefaultEnglishText(1092)) : title;
    request.folder = LanguageFolder(state);
    request.filter = "TXT (*.txt)";
    const std::string chosen = AskFileToOpen(&form, request);
    if (chosen.empty()) return;
    // The settings hold a bare file name: "/a/b/de.txt" is passed on as "de.txt".
    const size_t slash = chosen.rfind('/');
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (name.empty()) return;
    SetLanguage(form, name);
    RestartProgram(form);
}
