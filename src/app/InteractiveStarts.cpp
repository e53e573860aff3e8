/*
 * Turns command-line arguments into a first action of the window: showing the browser, opening one
 * path, or filling the extract page and perhaps starting the extraction. RunExtractPageStart and
 * RunSingleArgumentStart return false when the arguments are not theirs, so another start can be
 * tried. Both extraction routes go the same way: the desktop as first output folder,
 * PrepareExtraction, gathering the items, then the gathered output and a refreshed panel. Options
 * changed for a single start are put back after StartExtractTask.
 */
#include "app/InteractiveStarts.h"

#include "app/ArchiveOpening.h"
#include "app/ExtractEntryPoints.h"
#include "app/ExtractPage.h"
#include "app/JobListPages.h"
#include "app/MainPages.h"
#include "app/MainWindowAccess.h"
#include "app/SecondStageStarts.h"
#include "app/TabsWindow.h"
#include "app/UnitKivch.h"
#include "browser/BrowserView.h"
#include "options/UnitPW.h"

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

namespace {

// The extraction starts that fill the extract page: the page alone, or a destination.
bool IsExtractPageStart(const std::string& word) {
    if (word == "-ext2main" || word == "-ext2full" || word == "-ext2downloads" ||
        word == "-ext2desktop" || word == "-ext2documents")
        return true;
    // Matches "-ext2bookmark1" to "-ext2bookmark8" only; "-ext2bookmark9" is not an extraction
    // start.
    for (int n = 1; n <= 8; ++n)
        if (word == "-ext2bookmark" + std::to_string(n)) return true;
    return false;
}

// Changes the setting and its check box together so that they cannot disagree. The setting is
// stored even when the box is not found.
void SetDeleteInput(TFormKivch& form, int on) {
    form.state.settings.DeleteAfterExtraction = on;
    if (auto* box = form.findChild<QCheckBox*>("CheckBoxDeleteInputExt")) box->setChecked(on != 0);
}

// The items of the command line, from its first argument on, as full paths.
std::vector<std::string> FullPaths(const AppState& state, size_t first) {
    std::vector<std::string> paths;
    for (size_t n = first; n < state.arguments.size(); ++n) {
        std::error_code ignored;
        // The overload with an error code does not throw. On failure it returns an empty path, and
        // the argument is then used as it was typed.
        const std::filesystem::path full = std::filesystem::absolute(state.arguments[n], ignored);
        paths.push_back(full.empty() ? state.arguments[n] : full.string());
    }
    return paths;
}

} // namespace

void OpenAtStart(TFormKivch& form) {
    // Restored tabs stand in for the start place, unless they opened nothing.
    SetMainPage(form, "open");
    if (!OpenRestoredTab(form)) form.browserView->OpenStartupPath();
}

// True means that the word was recognised and dealt with, even if gathering stopped and nothing
// was extracted.
bool RunExtractPageStart(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    if (!IsExtractPageStart(word)) return false;
    const bool pageOnly = word == "-ext2main" || word == "-ext2full";
    // A start with a destination needs at least one argument after the word; the page alone may
    // open without items.
    if (!pageOnly && state.arguments.size() < 3) return false;
    form.extract->EditOutExtract->setText(QString::fromStdString(state.settings.DesktopPath));
    PrepareExtraction(form, "none", "full");
    // Read after PrepareExtraction, so what is put back at the end is the value that call left,
    // not an earlier one.
    const int savedDeleteInput = state.settings.DeleteAfterExtraction;

    // Options come before the items; the last "-o" names the output folder.
    size_t count = 0;
    std::string output;
    TFormPW& pw = *form.windows.FormPW;
    // count is the number of arguments before the first item. For "-ext2main -i -o /tmp a.zip" it
    // becomes 1 at "-i" and 3 at "-o", so the items start at argument 2 + 3 = 5, which is "a.zip".
    for (size_t n = 2; n < state.arguments.size(); ++n) {
        const std::string& argument = state.arguments[n];
        if (argument == "-i") {
            SetDeleteInput(form, 0);
            count += 1;
        } else if (argument == "-o" || argument == "-p") {
            count += 2;
            const std::string value = state.Argument(n + 1);
            if (argument == "-o") output = value;
            if (argument == "-p") {
                // Both fields get the same value, so the password and its confirmation agree
                // without the user typing.
                pw.EditPWpass->setText(QString::fromStdString(value));
                pw.EditPWconfirm->setText(QString::fromStdString(value));
            }
        }
    }
    const ExtractGathering gathered = GatherExtractionItems(form, FullPaths(state, 2 + count));
    if (!gathered.stopped) {
        form.extract->EditOutExtract->setText(QString::fromStdString(gathered.output));
        RefreshExtractPanel(form);
    }
    state.flags.InteractiveSession = false;
    // Has to follow the gathered output above, which would otherwise overwrite the folder given
    // with "-o".
    if (!output.empty()) form.extract->EditOutExtract->setText(QString::fromStdString(output));
    if (!pageOnly && !gathered.stopped) {
        // Cuts off the five characters "-ext2": "-ext2desktop" gives "desktop" and
        // "-ext2bookmark3" gives "bookmark3".
        ApplyExtractDestination(form, word.substr(5));
        // Read back because the destination may have changed the field. A slash is added only
        // where it is missing, and an empty field stays empty.
        std::string folder = form.extract->EditOutExtract->text().toStdString();
        if (!folder.empty() && folder.back() != '/')
            form.extract->EditOutExtract->setText(QString::fromStdString(folder + "/"));
        StartExtractTask(form);
    }
    // The shell's change notification has no counterpart here.
    SetDeleteInput(form, savedDeleteInput);
    return true;
}

bool RunSingleArgumentStart(TFormKivch& form) {
    AppState& state = form.state;
    // Two arguments are the program itself and one more.
    if (state.arguments.size() != 2) return false;
    const std::string argument = state.Argument(1);
    if (argument == "-ext2openasarchive") {
        OpenAtStart(form);
        return true;
    }
    // Other words with a leading "-" are left to the other starts, so a path is taken here only if
    // it does not begin with a dash.
    if (argument.empty() || argument[0] == '-') return false;
    OpenStartupPath(form, argument);
    return true;
}

void OpenStartupPath(TFormKivch& form, const std::string& path) {
    AppState& state = form.state;
    const int action = state.settings.SingleInputAction;
    // 0 and 1 open the path in the browser, 2 to 5 lead to the extract page, and any other value
    // does nothing.
    if (action == 0 || action == 1) {
        OpenAtStart(form);
        form.browserView->ClearListingGrids();
        form.show();
        form.RestoreSideViews();
        std::error_code ignored;
        const std::string full = std::filesystem::absolute(path, ignored).string();
        OpenArchiveOrFolder(state, full.empty() ? path : full);
        return;
    }
    if (action < 2 || action > 5) return;
    form.extract->EditOutExtract->setText(QString::fromStdString(state.settings.DesktopPath));
    PrepareExtraction(form, "none", "full");
    // The items are taken from the command line, from argument 1 on; the path parameter is used
    // only by the browser branch above.
    const ExtractGathering gathered = GatherExtractionItems(form, FullPaths(state, 1));
    if (gathered.stopped) return;
    form.extract->EditOutExtract->setText(QString::fromStdString(gathered.output));
    RefreshExtractPanel(form);
    state.flags.InteractiveSession = false;
    // Action 2 stops with the page filled in and leaves the start to the user.
    if (action == 2) return;
    // Both options are remembered before the destination is applied and put back once the task was
    // started, so the choice made for this start does not stay as the user's setting.
    const bool savedNewFolder = state.settings.ExtractToNewFolder == 1;
    const bool savedSmart = state.settings.RemoveLoneTopFolder == 1;
    // 3 gives "here", 4 gives "smart", and 5, the only value left at this point, gives
    // "newfolder".
    ApplyExtractDestination(form, action == 3 ? "here" : action == 4 ? "smart" : "newfolder");
    StartExtractTask(form);
    SetNewFolderOption(form, savedNewFolder);
    SetSmartOption(form, savedSmart);
}
