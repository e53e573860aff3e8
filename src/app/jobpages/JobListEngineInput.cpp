#include "app/jobpages/JobListEngineInput.h"

#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindow.h"
#include "options/JobListOps.h"
#include "tools/Deletion.h"
#include "util/FileNameRules.h"
#include "util/ListFile.h"
#include "util/MessageDialog.h"

#include <QTimer>
#include <vector>

namespace {

constexpr int kTextInvalidName = 683;
// The engine reads its list as it starts; the file is kept a while for a slow start.
constexpr int kListFileLifetimeMs = 60000;

// The engine runs on its own, so the list file cannot go when it ends: it goes a minute later,
// or with the window when that closes first.
void RemoveAfterRead(TFormKivch& form, const std::string& path) {
    const auto remove = [path] { RemoveListFile(path); };
    QTimer::singleShot(kListFileLifetimeMs, &form, remove);
    QObject::connect(&form, &QObject::destroyed, remove);
}

} // namespace

std::string MarkedRowsForEngine(TFormKivch& form, DeletionContext& context, const JobList& list) {
    const std::vector<std::string> paths = JobListPaths(list, true);
    std::string words;
    for (const std::string& path : paths)
        words += QuoteForCommandLine(GuardFileName(path, context.desktopKind)) + " ";
    if (words.size() <= kCommandLineListFileThreshold) return words;
    const ListFileResult file = WriteListFile(paths, "joblist-");
    if (file.status != ListFileStatus::Written) {
        context.dialogs.ShowWarningMessage(
            file.status == ListFileStatus::LineBreakInPath
                ? Text(form, kTextInvalidName) + " " + VisibleName(file.badPath)
                : std::string("The list of names could not be written."));
        return {};
    }
    RemoveAfterRead(form, file.path);
    return "FROMLIST " + QuoteForCommandLine(file.path) + " ";
}
