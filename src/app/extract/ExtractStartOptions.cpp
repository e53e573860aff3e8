/*
 * Prepares an extraction start: it splits the command line into options and items, fills the
 * extract list and settles on a folder to write into. The options carry the index of the first
 * item, from which FullPathsFrom builds full paths for a gathering. GatherExtractionItems works on
 * the extract list shared through the form's state and derives the output from what that list
 * holds afterwards. EnsureWritableOutput leaves the check itself to create::EnsureWritableFolder
 * and supplies the window's question, folder dialog and texts.
 */
#include "app/extract/ExtractStartOptions.h"

#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/JobListPages.h"
#include "create/CreateFolders.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <algorithm>
#include <filesystem>

ExtractStartOptions ReadExtractStartOptions(const std::vector<std::string>& arguments) {
    ExtractStartOptions options;
    size_t count = 0;
    for (size_t n = 2; n < arguments.size(); ++n) {
        const std::string& argument = arguments[n];
        if (argument == "-i") {
            options.keepArchives = true;
            count += 1;
        } else if (argument == "-o" || argument == "-p") {
            // The value's word is counted even when the option stands last: firstItem then lies
            // past the end, and FullPathsFrom gives no paths.
            count += 2;
            if (n + 1 < arguments.size()) {
                (argument == "-o" ? options.output : options.password) = arguments[n + 1];
                ++n;
            }
        }
    }
    // Holds while the options stand before the items: with "-i -o /tmp a.zip" from argument 2 on,
    // the count is 3 and the first item is argument 5.
    options.firstItem = 2 + count;
    return options;
}

std::vector<std::string> FullPathsFrom(const std::vector<std::string>& arguments, size_t first) {
    std::vector<std::string> paths;
    for (size_t n = first; n < arguments.size(); ++n) {
        std::error_code ignored;
        const std::filesystem::path full = std::filesystem::absolute(arguments[n], ignored);
        // A failed absolute() gives an empty path instead of throwing; the argument is then kept
        // as it was typed.
        paths.push_back(full.empty() ? arguments[n] : full.string());
    }
    return paths;
}

ExtractGathering GatherExtractionItems(TFormKivch& form, const std::vector<std::string>& paths) {
    ExtractGathering gathered;
    JobList& list = form.state.jobLists.extract;
    std::vector<std::string> accepted;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        const bool folder = DirExistsLoose(path);
        if (folder) {
            gathered.folderSeen = true;
            // "dir" gives its parent, "dir/" the folder itself.
            gathered.lastFolderParent = path.substr(0, path.rfind('/') + 1);
        }
        // A bad name stops the whole gathering; what was taken so far stays.
        if (!folder && IsUncarriableName(path) != 0) {
            AddPathsToExtractList(form, accepted);
            form.windows.FormDlg->ShowWarningMessage(Text(form, 683) + " " + VisibleName(path));
            gathered.stopped = true;
            return gathered;
        }
        accepted.push_back(folder && path.back() != '/' ? path + "/" : path);
    }
    AddPathsToExtractList(form, accepted);
    if (list.Empty()) {
        gathered.output = form.state.settings.DesktopPath;
    } else if (gathered.folderSeen) {
        gathered.output = gathered.lastFolderParent;
    } else {
        // currentRow counts from 1, so 3 means index 2, and zero or less means the first row. The
        // Empty() test above keeps DataRowCount() - 1 from wrapping; a row past the end is held to
        // the last.
        const size_t row = list.currentRow > 0 ? static_cast<size_t>(list.currentRow - 1) : 0;
        const std::string& full = list.Row(std::min(row, list.DataRowCount() - 1)).path;
        gathered.output = full.substr(0, full.rfind('/') + 1);
    }
    return gathered;
}

bool EnsureWritableOutput(TFormKivch& form, std::string& folder, bool makeMissing) {
    create::FolderCheckHooks check;
    check.makeMissing = makeMissing;
    check.askYesNo = [&form](const std::string& question) {
        return form.windows.FormDlg->AskWarningYesNo(question) == mrYes;
    };
    check.chooseFolder = [&form](std::string& chosen) {
        FileDialogRequest request;
        request.title = DesignedDialogTitle(form, "SelectDirectoryDialog1");
        request.folder = chosen;
        chosen = AskFolder(&form, request);
        return !chosen.empty();
    };
    check.text = [&form](int number) { return Text(form, number); };
    return create::EnsureWritableFolder(folder, check) == 0;
}
