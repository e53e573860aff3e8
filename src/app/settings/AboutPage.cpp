/*
 * Fills the About page from the program's state and connects its buttons, and the related menu
 * items, to their commands. Most commands open a project page on the web, some after switching the
 * window to a matching settings page; the others open local files, remove a plugin or check the
 * program's files. Everything that is opened passes through OpenPath. UpdateAboutPage can run
 * again whenever the plugins change, as it does after a removal.
 */
#include "app/settings/AboutPage.h"

#include "app/filetools/DeletionCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/WindowVerbs.h"
#include "app/places/LocationCommands.h"
#include "app/settings/AboutText.h"
#include "app/settings/BinaryVerification.h"
#include "app/settings/OptionsNavigation.h"
#include "app/settings/ShippedDigests.h"
#include "appearance/Scaling.h"
#include "core/BuildInfo.h"
#include "tools/Deletion.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <filesystem>

namespace {

// These three are page numbers for ShowOptionsPage and must follow its numbering.
constexpr int kPageAbout = 8;
constexpr int kPageTheme = 6;
constexpr int kPageGeneral = 1;
constexpr int kTextFileNotFound = 34;

// For example "a\r\nb" becomes "a\nb"; a CR or LF standing alone is left as it is.
QString ShownText(const std::string& text) {
    // Qt breaks lines at LF; the text keeps its CR LF elsewhere.
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Takes web addresses, files and folders alike. The dialog is dereferenced here, so it must exist
// before any command runs.
void OpenPath(TFormKivch& form, const std::string& path) {
    ShellOpen(path, MainShellContext(form), *form.windows.FormDlg);
}

// The window is switched before the web page is opened, so the user comes back to the settings
// page that belongs to it.
void ShowSettingsAndOpen(TFormKivch& form, int page, const std::string& webPage) {
    Verbs(form).SetMainPage("defaults");
    ShowOptionsPage(form, page);
    OpenProjectPage(form, webPage);
}

void RemovePlugin(TFormKivch& form, const std::string& folder) {
    // The tree goes without following links out of it: a linked system program stays.
    DeletionContext context = MakeDeletionContext(form);
    RemoveFolder(context, folder);
    // Reads the plugin states again whatever came of the removal, so the button and the text
    // follow what is there now.
    UpdateAboutPage(form);
}

} // namespace

// Controls are looked up by name and one that is missing is skipped, so the rest of the page is
// still filled.
void UpdateAboutPage(TFormKivch& form) {
    const AppState& state = form.state;
    // Read once for both the remove buttons and the text, so the two cannot disagree.
    const PluginStates plugins = ReadPluginStates(state.folders.BinFolder);
    if (auto* button = form.designed.Get<QAbstractButton>("baboutremoveunrar"))
        button->setVisible(plugins.unrar);
    if (auto* button = form.designed.Get<QAbstractButton>("baboutremoveunace"))
        button->setVisible(plugins.unace);
    AboutTexts texts;
    texts.version = tessaro::ProgramVersion();
    texts.osBuild = state.system.osBuildText;
    texts.languageInfo = state.language.languageInfo;
    texts.usingWord = Text(form, 1262);
    texts.installed = Text(form, 371);
    texts.missing = Text(form, 372);
    if (auto* label = form.designed.Get<QLabel>("LabelAbout")) {
        // Long tool lines wrap: the page keeps the window's width.
        label->setWordWrap(true);
        // A wrapping label may shrink to a narrow column, so it gets a least width that follows
        // the interface size.
        label->setMinimumWidth(ScaleByPercent(480, form.state.sizes.UiSizeBase));
        label->setText(ShownText(ComposeAboutText(texts, plugins)));
    }
    if (auto* memo = form.designed.Get<QLabel>("MemoAbout")) {
        std::string lines;
        // The break goes before a line, and only once there is some text: "a", "", "b" gives
        // "a\n\nb", while empty lines at the start leave no trace.
        for (const std::string& line : state.language.aboutMemo)
            lines += (lines.empty() ? "" : "\n") + line;
        memo->setText(QString::fromStdString(lines));
    }
}

// Passes the translated wording to the three-argument overload, which returns the finished
// message; allMatch only decides whether it is shown as information or as a warning.
void VerifyBinaries(TFormKivch& form) {
    const AppState& state = form.state;
    VerificationTexts texts;
    texts.tested = Text(form, 156);
    texts.allMatch = Text(form, 158);
    texts.someDiffer = Text(form, 163);
    const VerificationOutcome outcome =
        ::VerifyBinaries(ShippedFilePaths(state.folders.ProgramFolder, state.folders.BinFolder,
                                          state.settings.SevenZipAlias),
                         ExpectedDigests(), texts);
    if (outcome.allMatch)
        form.windows.FormDlg->ShowInfoMessage(outcome.message);
    else
        form.windows.FormDlg->ShowWarningMessage(outcome.message);
}

// Callers give just the page's name, such as "changelog.html"; the full address is built here.
void OpenProjectPage(TFormKivch& form, const std::string& page) {
    OpenPath(form, ProjectPageAddress(page));
}

void OpenUpdatesPage(TFormKivch& form) {
    ShowSettingsAndOpen(form, kPageAbout, kReleasesPage);
}

void OpenPluginsPage(TFormKivch& form) {
    ShowSettingsAndOpen(form, kPageAbout, "tessaro-add-ons.html");
}

void OpenThemesPage(TFormKivch& form) {
    ShowSettingsAndOpen(form, kPageTheme, "tessaro-themes.html");
}

void OpenTranslationsPage(TFormKivch& form) {
    ShowSettingsAndOpen(form, kPageGeneral, "tessaro-translations.html");
}

void OpenLocalHelp(TFormKivch& form) {
    const std::string path = form.state.folders.ShareFolder + "tessaro_help.pdf";
    std::error_code error;
    // The overload with an error code does not throw: a missing file, a folder or a path that
    // cannot be examined all count as not found. The file name is joined without a separator, so
    // ShareFolder has to end in one.
    if (!std::filesystem::is_regular_file(path, error)) {
        form.windows.FormDlg->ShowWarningMessage(form.state.language.Text(kTextFileNotFound) +
                                                 ": " + path);
        return;
    }
    OpenPath(form, path);
}

void ConnectAboutPage(TFormKivch& form) {
    auto page = [](const char* name) {
        // Captures the pointer, not the characters, so page() may only be given string literals or
        // other text that lives as long as the connection.
        return [name](TFormKivch& f) { OpenProjectPage(f, name); };
    };
    // Pairs control names with handlers; a button and a menu item for the same task share one. The
    // handlers read folders from the form when they run, so a later change of BinFolder is
    // respected.
    ConnectDesignedCommands(
        form,
        {
            {"baboutsupport", page("tessaro-help.html")},
            {"baboutfaq", page("tessaro-help-faq.html")},
            {"babouttracker", page("tessaro-more.html")},
            {"baboutlocalhelp", OpenLocalHelp},
            {"baboutweb", page("index.html")},
            {"baboutchangelog", page("changelog.html")},
            {"babouttos", page("tessaro-tos-privacy.html")},
            {"baboutup", OpenUpdatesPage},
            {"baboutplugins", OpenPluginsPage},
            {"baboutplugindir", [](TFormKivch& f) { OpenPath(f, f.state.folders.BinFolder); }},
            {"baboutremoveunace",
             [](TFormKivch& f) { RemovePlugin(f, UnacePluginFolder(f.state.folders.BinFolder)); }},
            {"baboutremoveunrar",
             [](TFormKivch& f) { RemovePlugin(f, UnrarPluginFolder(f.state.folders.BinFolder)); }},
            {"baboutbin", [](TFormKivch& f) { VerifyBinaries(f); }},
            {"mupdate", OpenUpdatesPage},
            {"mplugins", OpenPluginsPage},
            {"mdownloadthemes", OpenThemesPage},
            {"mKivSiteMirror", page("index.html")},
            {"mKivTracker", page("tessaro-more.html")},
            {"mkivchangelog", page("changelog.html")},
            {"mkivtos", page("tessaro-tos-privacy.html")},
            {"MenuItemDonations", page("donations.html")},
            {"mAbout",
             [](TFormKivch& f) {
                 // The same switch as in ShowSettingsAndOpen, but no web page is opened.
                 Verbs(f).SetMainPage("defaults");
                 ShowOptionsPage(f, kPageAbout);
             }},
            {"mverifyself", [](TFormKivch& f) { VerifyBinaries(f); }},
        });
}
