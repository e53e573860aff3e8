/*
 * Prepares the main window for command lines that name something to extract or open. The extract
 * starts and start-up actions 2 to 5 take one path: the output field gets the desktop path,
 * PrepareExtraction runs, the items are gathered, the panel is refreshed, and a task starts when a
 * destination was chosen. Starts that open a path put the browser at its start place first and
 * open the path after that. The two Run functions return false before they touch the form when the
 * command line is not theirs, so a caller can try another start.
 */
#include "app/start/InteractiveStarts.h"

#include "app/browser/ArchiveOpening.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/extract/ExtractStartOptions.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "app/places/TabsWindow.h"
#include "app/start/SecondStageStarts.h"
#include "options/UnitPW.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/FileSignatures.h"

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

namespace {

// The extraction starts that fill the extract page: the page alone, or a destination.
bool IsExtractPageStart(const std::string& word) {
    if (word == "-ext2main" || word == "-ext2full" || word == "-ext2downloads" ||
        word == "-ext2desktop" || word == "-ext2documents")
        return true;
    // The whole word is compared, so "-ext2bookmark9" and "-ext2bookmark12" are no extract starts.
    for (int n = 1; n <= 8; ++n)
        if (word == "-ext2bookmark" + std::to_string(n)) return true;
    return false;
}

// Keeps the setting and its check box in step. The box is looked up by object name, and without
// one only the setting changes.
void SetDeleteInput(TFormKivch& form, int on) {
    form.state.settings.DeleteAfterExtraction = on;
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxDeleteInputExt")) box->setChecked(on != 0);
}

} // namespace

void OpenAtStart(TFormKivch& form) {
    // Restored tabs stand in for the start place, unless they opened nothing.
    Verbs(form).SetMainPage("open");
    if (!OpenRestoredTab(form)) form.browserView->OpenStartupPath();
}

bool RunExtractPageStart(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    if (!IsExtractPageStart(word)) return false;
    const bool pageOnly = word == "-ext2main" || word == "-ext2full";
    // A destination start needs an item: program, switch and item make three arguments. The two
    // page-only switches go on without one.
    if (!pageOnly && state.arguments.size() < 3) return false;
    SetTextKeepingBytes(form.extract->EditOutExtract, state.settings.DesktopPath);
    PrepareExtraction(form, "none", "full");
    // Put back as the last step, also when gathering stopped, so keepArchives changes the setting
    // for this start only.
    const int savedDeleteInput = state.settings.DeleteAfterExtraction;

    const ExtractStartOptions given = ReadExtractStartOptions(state.arguments);
    if (given.keepArchives) SetDeleteInput(form, 0);
    if (!given.password.empty()) form.windows.FormPW->SetEntries(given.password);
    const std::string& output = given.output;
    const ExtractGathering gathered =
        GatherExtractionItems(form, FullPathsFrom(state.arguments, given.firstItem));
    if (!gathered.stopped) {
        SetTextKeepingBytes(form.extract->EditOutExtract, gathered.output);
        RefreshExtractPanel(form);
    }
    state.flags.InteractiveSession = false;
    // Written after the gathered output, so a folder given on the command line replaces it.
    if (!output.empty()) SetTextKeepingBytes(form.extract->EditOutExtract, output);
    if (!pageOnly && !gathered.stopped) {
        // Dropping the five characters of "-ext2" leaves the destination word: "-ext2bookmark3"
        // gives "bookmark3".
        ApplyExtractDestination(form, word.substr(5));
        std::string folder = TextBytes(form.extract->EditOutExtract);
        // An empty field stays empty, since adding a slash to it would name the root folder.
        if (!folder.empty() && folder.back() != '/')
            SetTextKeepingBytes(form.extract->EditOutExtract, folder + "/");
        StartExtractTask(form);
    }
    // The shell's change notification has no counterpart here.
    SetDeleteInput(form, savedDeleteInput);
    return true;
}

bool RunSingleArgumentStart(TFormKivch& form) {
    AppState& state = form.state;
    // The program's own name counts, so two means exactly one argument.
    if (state.arguments.size() != 2) return false;
    const std::string argument = state.Argument(1);
    if (argument == "-ext2openasarchive") {
        OpenAtStart(form);
        return true;
    }
    // A file whose name begins with "-" is taken for a switch here; written as "./-a.zip" it is
    // opened.
    if (argument.empty() || argument[0] == '-') return false;
    OpenStartupPath(form, argument);
    return true;
}

void OpenPathAtStart(TFormKivch& form, const std::string& path, bool asArchive) {
    AppState& state = form.state;
    OpenAtStart(form);
    // The path gets a tab of its own: the restored tabs keep their places.
    if (state.settings.SaveTabsOnExit == 1) NewTab(form);
    form.browserView->ClearListingGrids();
    form.show();
    form.RestoreSideViews();
    std::error_code ignored;
    // With an error code, absolute() reports failure by an empty path instead of throwing, and the
    // path is then used as it was given.
    const std::string full = std::filesystem::absolute(path, ignored).string();
    const std::string opened = full.empty() ? path : full;
    // Any file is listed as an archive, whatever its extension says; a RAR file is one, whatever
    // its name.
    if (asArchive || (GetArchiveClass(opened, true) == kClassNone &&
                      ArchiveClassOfFile(opened, true) != kClassNone))
        state.archiveBrowser.backendState.forcedAsArchive = true;
    OpenArchiveOrFolder(state, opened);
}

void OpenStartupPath(TFormKivch& form, const std::string& path) {
    AppState& state = form.state;
    const int action = state.settings.SingleInputAction;
    if (action == 0 || action == 1) {
        OpenPathAtStart(form, path, action == 1);
        return;
    }
    // A value outside 0 to 5 leaves the form untouched.
    if (action < 2 || action > 5) return;
    SetTextKeepingBytes(form.extract->EditOutExtract, state.settings.DesktopPath);
    PrepareExtraction(form, "none", "full");
    // The items are read from the command line from argument 1 on, not from the path parameter;
    // for RunSingleArgumentStart both are the same.
    const ExtractGathering gathered =
        GatherExtractionItems(form, FullPathsFrom(state.arguments, 1));
    if (gathered.stopped) return;
    SetTextKeepingBytes(form.extract->EditOutExtract, gathered.output);
    RefreshExtractPanel(form);
    state.flags.InteractiveSession = false;
    if (action == 2) return;
    const bool savedNewFolder = state.settings.ExtractToNewFolder == 1;
    const bool savedSmart = state.settings.RemoveLoneTopFolder == 1;
    // The job ends the program, which saves its settings: these two stay as they were.
    KeepExtractFolderOptionsOutOfConf(state);
    // Only 3, 4 and 5 get this far, so the last case stands for 5.
    ApplyExtractDestination(form, action == 3 ? "here" : action == 4 ? "smart" : "newfolder");
    StartExtractTask(form);
    SetNewFolderOption(form, savedNewFolder);
    SetSmartOption(form, savedSmart);
}
