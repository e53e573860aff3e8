/*
 * Carries out on the live window what loading the configuration and saving the state ask for. Many
 * methods pass straight on to a free function of the same name; the leading :: is needed there,
 * since a plain call would find the member first. The theme's colouring, the screens, the window's
 * placement and the archive page's list indexes are worked out here. Parts that belong to the main
 * window alone are skipped when MainWindowNeverShown is set, which FormCreate settles before the
 * configuration is read.
 */
#include "app/window/MainWindowHooks.h"

#include "app/archive/RarDetection.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/TitleTabLook.h"
#include "app/frame/WindowLook.h"
#include "app/input/CodePageMenus.h"
#include "app/jobpages/JobListLayoutCommands.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/TabsWindow.h"
#include "app/places/UserDataFiles.h"
#include "app/settings/GeneralOptions.h"
#include "app/settings/OptionControlsFill.h"
#include "app/settings/ThemePageControls.h"
#include "app/window/MainWindowTexts.h"
#include "app/window/WindowColours.h"
#include "appearance/ThemeColorPlan.h"
#include "browser/RecentLists.h"
#include "i18n/LanguageFile.h"
#include "util/ByteTexts.h"
#include "util/PathTextHelpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

void MainWindowHooks::LoadLanguage(const std::string& languageName) {
    AppState& state = form_.state;
    LanguageLoadContext context;
    context.shareFolder = state.folders.ShareFolder;
    context.osBuildText = state.system.osBuildText;
    // The loader is given no form, so the main window's texts are applied through this callback,
    // which ignores the LanguageState passed in.
    context.applyTextsMain = [this](const LanguageState&) { ::ApplyTextsMain(form_); };
    ::LoadLanguage(state.language, context, languageName);
}

// The tool bar and the list's columns are the main window's own: a run that never shows it
// leaves them until it is shown (the window's layout applies the columns before any show).
void MainWindowHooks::ApplyToolbarStyle() {
    if (!form_.state.flags.MainWindowNeverShown) ::ApplyToolbarStyle(form_);
}

void MainWindowHooks::SetOptionsControls() {
    LoadOptionControls(form_.state);
    ::SetOptionsControls(form_, true);
}

void MainWindowHooks::ApplyBrowserColumns() {
    if (!form_.state.flags.MainWindowNeverShown) form_.browserView->ApplyBrowserColumns();
}

// Turns the current theme into one colour plan and stores its palette before anything is
// repainted, so that calls given only the form find the new colours in its state.
void MainWindowHooks::ApplyThemeColors() {
    AppState& state = form_.state;
    ThemeColorPlan plan = ComputeThemeColors(state.theme.current, state.systemColors,
                                             state.browserView.AddressBarShape,
                                             state.addressBar.AddressBarCompact == 1);
    state.palette = plan.palette;
    // Must follow the line above: assigning the plan's whole palette would overwrite a form colour
    // set earlier.
    state.palette.paletteFormColor = FormColorOf(state.theme.current);
    RecolourWindows(form_, plan);
    // The main window's own parts are left as they are in a run that never shows it.
    const bool mainWindowShows = !state.flags.MainWindowNeverShown;
    if (mainWindowShows) DecorateBreadcrumb(form_);
    AlignTitleTabRows(form_);
    // The theme page shows the values just applied.
    if (mainWindowShows) ShowThemeValues(form_);
    ApplyGridAltColor(form_);
    ApplyTabColors(form_);
    RepaintTitleTabs(form_);
    // The address bar takes the new colours.
    if (mainWindowShows && form_.browserView) form_.browserView->UpdateCaptionAndBars();
    ::LoadThemeGraphics(form_);
    // The settings title in view takes the new highlight colours.
    if (mainWindowShows && state.pages.CurrentPage == "open") SelectOptionsPage(form_, 6);
}

void MainWindowHooks::ShowConfFolder(const std::string& folder) {
    // The settings page's configuration link opens what this label holds.
    if (auto* label = form_.designed.Get<QLabel>(QStringLiteral("LabelConf")))
        label->setText(QString::fromStdString(folder));
}

std::vector<ScreenRect> MainWindowHooks::Screens() {
    std::vector<ScreenRect> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Qt gives null when there is no screen; the list is then used as it stands. Otherwise the
    // primary screen moves to the front and the rest keep their order: A, B, C with B primary
    // becomes B, A, C.
    if (primary != nullptr) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (QScreen* screen : all) {
        // The full screen area, desktop panels included, in Qt's device-independent pixels, not
        // the smaller available area.
        const QRect area = screen->geometry();
        screens.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    return screens;
}

std::optional<MainWindowPlacement> MainWindowHooks::MainWindowPlacementNow() {
    // A hidden window has no placement to give, so this must be asked before HideMainWindow. A
    // minimized window still counts as visible to Qt and passes.
    if (!form_.isVisible()) return std::nullopt;
    MainWindowPlacement placement;
    placement.normalState =
        !(form_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // While maximized, the normal geometry is the size the window returns to: a 1000 by 700 window
    // maximized on a 1920 by 1080 screen gives 1000 by 700 with normalState false. The current
    // geometry stands in when that one is not valid.
    const QRect bounds =
        form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
    placement.left = bounds.left();
    placement.top = bounds.top();
    placement.width = bounds.width();
    placement.height = bounds.height();
    return placement;
}

void MainWindowHooks::HideMainWindow() {
    // Hiding is not closing: no close event comes from here, and the form's state stays available
    // to hooks called afterwards.
    form_.hide();
}

void MainWindowHooks::AddRecentFolder() {
    ::AddRecentFolder(form_, browser::StorableLastLocation(form_.browserView->Location()));
}

// Edits the caller's array in place and refreshes no menu. The archive menus are refreshed at the
// end of PurgeMissingRecentFolders, so this purge has to come first for them to show its result.
void MainWindowHooks::PurgeMissingRecentArchives(std::array<std::string, 8>& recentArchives) {
    browser::PurgeMissingRecentArchives(recentArchives);
}

void MainWindowHooks::PurgeMissingRecentFolders(std::array<std::string, 8>& recentFolders) {
    browser::PurgeMissingRecentFolders(recentFolders);
    // The address bar's copies take the purged captions.
    ::UpdateRecentArchiveMenus(form_);
}

void MainWindowHooks::UpdateRecentPathMenus() {
    ::UpdateRecentPathMenus(form_);
}

void MainWindowHooks::FillRecentGrid() {
    ::FillRecentGrid(form_);
}

void MainWindowHooks::LoadLayout(const std::string& path) {
    ::LoadLayout(form_, LayoutGrid::None, path);
}

void MainWindowHooks::DetectRar() {
    ::DetectRar(form_);
}

void MainWindowHooks::SetFlatArchives(uint8_t archiveBrowserStyle) {
    ::SetFlatArchives(form_, archiveBrowserStyle);
}

bool MainWindowHooks::FlatViewActive() {
    return ::FlatViewActive(form_.state);
}

bool MainWindowHooks::SaveBookmarks() {
    return ::SaveBookmarks(form_);
}

void MainWindowHooks::ReportSaveFailure(const std::string& path) {
    ::ReportSaveFailure(form_, path);
}

bool MainWindowHooks::SaveTabs() {
    return ::SaveTabs(form_);
}

void MainWindowHooks::DeleteOpenArchiveTempFolders() {
    ::DeleteOpenArchiveTempFolders(form_.state);
}

std::optional<std::array<int32_t, 4>> MainWindowHooks::SevenZipAdvancedIndexes() {
    const OptionControls& controls = form_.state.options.controls;
    std::array<int32_t, 4> indexes{};
    // This is also the order of the result, and the loop runs over the four result slots, so names
    // and slots must stay equal in number.
    const char* const lists[] = {"ComboBox7zDictionary", "ComboBox7zWord", "ComboBox7zPasses",
                                 "ComboBox7zSolid"};
    // All or nothing: indexes of 3, 2, 0 and -1 give no value at all, so a caller never gets a mix
    // of real choices and unfilled lists.
    for (size_t i = 0; i < indexes.size(); ++i) {
        indexes[i] = controls.Index(lists[i]);
        // Lists not filled yet keep the stored choices.
        if (indexes[i] < 0) return std::nullopt;
    }
    return indexes;
}

std::optional<int32_t> MainWindowHooks::ArchiveCreationActionIndex() {
    // The update layout shows the open archive's action, not the user's.
    if (form_.state.archiveJob.UpdateOpenArchive) return std::nullopt;
    // A negative index is passed on here, where SevenZipAdvancedIndexes gives no value.
    return form_.state.options.controls.Index("ComboBox7zFun");
}

void MainWindowHooks::UpdateSearchHistoryMenus() {
    ::UpdateSearchHistoryMenus(form_);
}

void MainWindowHooks::CleanTempFolders() {
    DeletionContext context = MakeDeletionContext(form_);
    ::CleanTempFolders(context, 0);
}

// The configuration reader calls these after it stored the value; they work on the settings.
void MainWindowHooks::ApplyBrowserLevel(uint8_t browserSpeedLevel) {
    GeneralRuntime& runtime = form_.state.general.runtime;
    runtime.ArchiveTreeRowLimit =
        BrowserLevelRowLimit(browserSpeedLevel, runtime.ArchiveTreeRowLimit);
}

// The argument goes unused: the free function has only the form to work from, so a value not yet
// stored there would have no effect.
void MainWindowHooks::MarkVolatileOptions(int32_t) {
    ::MarkVolatileOptions(form_);
}

void MainWindowHooks::ParseEvaluateExtensions(const std::string& extensions) {
    // Each call replaces the whole list, so extensions from an earlier call do not linger.
    form_.state.general.runtime.ExtractAllExtensions = ParseExtensionList(extensions);
}

void MainWindowHooks::ParseEvaluateExtensionsSecondary(const std::string& extensions) {
    form_.state.general.runtime.RunConfirmExtensions = ParseExtensionList(extensions);
}

void MainWindowHooks::SetCodePageMenus() {
    ::SetCodePageMenus(form_);
}

void MainWindowHooks::SetVirtualModeDefaultCaption() {
    ::SetVirtualModeDefaultCaption(form_);
}

void MainWindowHooks::ApplyLogMenuState(uint8_t) {
    ::ApplyLogMenuState(form_);
}

void MainWindowHooks::ApplyTarPipeOption() {
    ::ApplyTarPipeOption(form_);
}

void MainWindowHooks::ApplyUntarPipeOption() {
    ::ApplyUntarPipeOption(form_);
}

// Only raises flags and returns at once; running work ends when it next tests them. Nothing here
// lowers them again.
void MainWindowHooks::RequestCancel() {
    // The one flag that scans, sorts, list tools and child processes test between items.
    form_.state.browserView.CancelScan = true;
    form_.state.CancelJobListWalk = true;
}
