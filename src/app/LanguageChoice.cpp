/*
 * Changes the program's language, either from a list of language file names or through a file
 * dialog. Both ways go through SetLanguage, which stores the name and closes the window, and then
 * RestartProgram, so the change takes effect in a new instance. ConnectLanguageControls fills the
 * list and connects the labels and menu items; ShowLanguageChoice later brings the list in line
 * with the settings without setting off a change.
 */
#include "app/LanguageChoice.h"

#include "app/AboutPage.h"
#include "app/MainMenu.h"
#include "app/MainPages.h"
#include "app/OptionsPages.h"
#include "app/SessionCommands.h"
#include "app/StandIns.h"
#include "app/UnitKivch.h"
#include "i18n/LanguageFile.h"
#include "platform/FileSystem.h"
#include "util/FileDialogs.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// The language files the list offers, whether or not they are installed.
const char* const kLanguageFiles[] = {
    "ar.txt",      "az.txt",     "bg.txt",     "by-cr.txt", "by-lt.txt", "ca.txt",    "cz.txt",
    "default.txt", "de-uml.txt", "en.txt",     "en-gb.txt", "es-es.txt", "es-la.txt", "et.txt",
    "eu.txt",      "fa.txt",     "fi.txt",     "fr.txt",    "gl.txt",    "gr.txt",    "he.txt",
    "hi.txt",      "hu.txt",     "hy.txt",     "id.txt",    "is.txt",    "it.txt",    "ja.txt",
    "ko.txt",      "lv.txt",     "nl.txt",     "no.txt",    "pl.txt",    "pt-br.txt", "pt-pt.txt",
    "ro.txt",      "ru.txt",     "si.txt",     "sk.txt",    "sl.txt",    "sv.txt",    "sw.txt",
    "th.txt",      "tj.txt",     "tr.txt",     "tt.txt",    "uk.txt",    "ur.txt",    "uz.txt",
    "vn.txt",      "zh-cn.txt",  "zh-hant.txt"};

// Ends in a slash, so callers can append a bare file name directly.
std::string LanguageFolder(const AppState& state) {
    return state.folders.ShareFolder + kLanguageFolderName + "/";
}

QComboBox* LanguageList(TFormKivch& form) {
    return form.designed.Get<QComboBox>(QStringLiteral("ComboBoxLanguage"));
}

void ComboBoxLanguageCloseUp(TFormKivch& form) {
    QComboBox* list = LanguageList(form);
    AppState& state = form.state;
    // A pick made before the main window is ready is ignored, since it would close and restart a
    // program that is still starting.
    if (list == nullptr || !state.flags.MainWindowReady) return;
    const std::string chosen = list->currentText().toStdString();
    // Only a real change goes on to the restart. The list also offers files that may not be
    // installed, so the name must be a plain file name and the file must exist in the language
    // folder.
    if (chosen == state.settings.LanguageName || !IsPlainLanguageFileName(chosen) ||
        !platform::IsFile(LanguageFolder(state) + chosen))
        return;
    SetLanguage(form, chosen);
    RestartProgram(form);
}

void mLangClick(TFormKivch& form) {
    SetMainPage(form, "defaults");
    if (form.options != nullptr) form.options->ShowPage(1);
}

} // namespace

void ConnectLanguageControls(TFormKivch& form) {
    if (QComboBox* list = LanguageList(form)) {
        list->setEditable(false);
        list->setMaxVisibleItems(16);
        // Compares only the number of entries, not their names: a list that already holds 52
        // entries is kept, any other count is cleared and refilled from the table.
        if (list->count() != static_cast<int>(std::size(kLanguageFiles))) {
            list->clear();
            for (const char* name : kLanguageFiles)
                list->addItem(QString::fromLatin1(name));
        }
        // Setting the default cannot restart the program: activated is sent for a pick by the
        // user, not for a change made in code.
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
    // Keeps slots on the list's other signals from running while the stored setting is merely
    // being displayed.
    const QSignalBlocker blocker(list);
    const int index = list->findText(QString::fromStdString(form.state.settings.LanguageName));
    // A stored name that is not in the list gives index -1, which leaves the list with nothing
    // selected.
    list->setCurrentIndex(index);
}

void SetLanguage(TFormKivch& form, const std::string& name) {
    Settings& settings = form.state.settings;
    settings.LanguageName = SelectLanguageFile(name, settings.LanguageName);
    // Must be set before close(), so that the closing window already finds the request to save its
    // state.
    form.state.flags.SaveStateOnClose = true;
    form.close();
}

void BrowseLanguageFile(TFormKivch& form) {
    AppState& state = form.state;
    FileDialogRequest request;
    const std::string& title = state.language.Text(1092);
    // A language file without this text gives an empty string, and the built-in English title is
    // used instead.
    request.title = title.empty() ? std::string(DefaultEnglishText(1092)) : title;
    request.folder = LanguageFolder(state);
    request.filter = "TXT (*.txt)";
    const std::string chosen = AskFileToOpen(&form, request);
    if (chosen.empty()) return;
    // Only the part after the last slash is kept, as the setting holds a name and not a path:
    // "/home/u/xx.txt" becomes "xx.txt". A path that ends in a slash leaves an empty name and
    // changes nothing.
    const size_t slash = chosen.rfind('/');
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (name.empty()) return;
    SetLanguage(form, name);
    RestartProgram(form);
}
