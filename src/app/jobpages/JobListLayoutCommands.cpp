/*
 * Saves a job list together with the advanced filter masks as a text layout, and loads such a file
 * back. The visible page decides the grid: the archiving list, the extraction list, or none, in
 * which case only the filter masks take part. Loading sorts each line into a mask, which goes to
 * the filters, or a path, which is checked and added to the list. A layout that could be read is
 * also remembered in the settings as the one for the next start, and a label shows its path.
 */
#include "app/jobpages/JobListLayoutCommands.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/JobListPages.h"
#include "options/JobListLayouts.h"
#include "platform/FileSystem.h"
#include "util/BoundedLines.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/UnitAdvf.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr int kTextError = 327;
constexpr int kTextSaveLayout = 1169;
constexpr const char* kLayoutNotWritten = "The layout could not be saved:";

std::string S(const QString& text) {
    return text.toStdString();
}

// Creates only the last folder of the path, open to its owner alone; the configuration folder must
// exist already.
std::string LayoutsFolder(TFormKivch& form) {
    const std::string folder = LayoutFolder(form.state.folders.ConfFolder);
    ::mkdir(folder.c_str(), 0700); // an existing folder stays as it is
    return folder;
}

std::vector<std::string> ListPaths(TFormKivch& form, LayoutGrid grid) {
    std::vector<std::string> paths;
    if (grid == LayoutGrid::None) return paths;
    const JobList& list =
        grid == LayoutGrid::Add ? form.state.jobLists.add : form.state.jobLists.extract;
    for (const JobListRow& row : list.Rows())
        paths.push_back(row.path);
    return paths;
}

// A folder path as the list keeps folder rows: without its trailing "/".
std::string WithoutTrailingSlash(std::string path) {
    // The length test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Adds one path line of a layout to the list; false when it was skipped.
bool AddLayoutPath(JobList& list, LayoutGrid grid, const std::string& line, EventPump& pump) {
    // Only full paths: a relative one would name whatever the current folder holds.
    if (line.empty() || line.front() != '/') return false;
    // A path already listed is skipped, so loading the same layout twice adds no second row.
    if (IsInJobList(line, list) != 0) return false;
    const bool folder = platform::IsFolder(line);
    if (!folder && !platform::IsFile(line)) return false;
    if (folder) {
        // The extraction list takes files only.
        if (grid == LayoutGrid::Extract) return false;
        const std::string plain = WithoutTrailingSlash(line);
        // A folder may be listed with or without its slash: for "/data/" both "/data" and "/data/"
        // are looked up.
        if (IsInJobList(plain, list) != 0 || IsInJobList(plain + "/", list) != 0) return false;
        AddFolderToJobList(list, plain, false, pump);
        return true;
    }
    AddFileToJobList(list, line);
    return true;
}

void ShowForceLayoutPath(TFormKivch& form) {
    if (auto* label = form.designed.Get<QLabel>("LabelForceLayout"))
        label->setText(QString::fromStdString(form.state.settings.LayoutFileAtStart));
}

// Ticking the box with no layout remembered opens the file dialog through LoadLayout. With grid
// None the chosen file brings in its masks, but its paths are not added to a list.
void CheckBoxForceLayoutClick(TFormKivch& form, bool on) {
    Settings& s = form.state.settings;
    s.LoadLayoutAtStart = on ? 1 : 0;
    if (!on || !s.LayoutFileAtStart.empty()) return;
    s.LayoutFileAtStart.clear();
    LoadLayout(form, LayoutGrid::None, "");
    ShowForceLayoutPath(form);
}

// The label that names the layout loaded at start, beside its box where the page has none.
void MakeForceLayoutLabel(TFormKivch& form, QCheckBox* box) {
    if (form.designed.Find(QStringLiteral("LabelForceLayout")) != nullptr) return;
    QWidget* parent = box->parentWidget();
    if (parent == nullptr) return;
    auto* label = new QLabel(parent);
    label->setObjectName("LabelForceLayout");
    if (QLayout* layout = parent->layout()) {
        const int at = layout->indexOf(box);
        // Only a box layout can take the label right behind the check box; another layout gets it
        // at the end.
        if (auto* box_layout = qobject_cast<QBoxLayout*>(layout); box_layout && at >= 0)
            box_layout->insertWidget(at + 1, label);
        else
            layout->addWidget(label);
    }
    // Registered by name so that ShowForceLayoutPath finds it and a second call does not make
    // another.
    form.designed.byName.insert(QStringLiteral("LabelForceLayout"), label);
}

} // namespace

LayoutGrid LayoutGridForPage(const TFormKivch& form) {
    // isHidden looks at the panel's own state, so the page is also found while the main window is
    // not shown.
    if (form.archive && !form.archive->PanelArchive->isHidden()) return LayoutGrid::Add;
    if (form.extract && !form.extract->PanelExtract->isHidden()) return LayoutGrid::Extract;
    return LayoutGrid::None;
}

void SaveLayout(TFormKivch& form, LayoutGrid grid) {
    if (grid == LayoutGrid::Add && IsAddListEmpty(form) == -1) return;
    if (grid == LayoutGrid::Extract && IsExtractListEmpty(form) == -1) return;
    FileDialogRequest request;
    // The save dialog is shared with the task definition: its own title would name that.
    request.title = form.state.language.Text(kTextSaveLayout);
    request.folder = LayoutsFolder(form);
    request.filter = "Text files (*.txt);;All files (*)";
    std::string path = AskFileToSave(&form, request);
    if (path.empty()) return;
    // Only the file name is searched for a dot: "/home/a.b/list" becomes "/home/a.b/list.txt",
    // while "list.cfg" keeps its ending. Without a slash, npos + 1 wraps to 0 and the whole text
    // is searched.
    if (path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".txt";
    TFormAdvf& filters = *form.windows.FormAdvf;
    const std::vector<std::string> paths = ListPaths(form, grid);
    const std::string content =
        FormatLayout(paths, MemoLines(S(filters.MemoAdvExclude->toPlainText())),
                     MemoLines(S(filters.MemoAdvInclude->toPlainText())));
    // Cleared first, so that a failed write is not explained with the error of an earlier call.
    errno = 0;
    if (WriteLayoutFile(path, content)) {
        std::string left;
        for (const std::string& item : ValuesLayoutLeavesOut(paths))
            left += "\n" + VisibleName(item);
        if (!left.empty())
            form.windows.FormDlg->ShowWarningMessage(
                "A layout has one item a line, so these items holding a line break were left "
                "out of " +
                path + ":" + left);
        return;
    }
    const std::string reason = errno != 0 ? platform::ReasonText(errno) : "";
    form.windows.FormDlg->ShowErrorMessage(std::string(kLayoutNotWritten) + " " + path +
                                           (reason.empty() ? "" : "\n" + reason));
}

// An empty fileName asks the user for a file; a given one that is no file ends the call without a
// message.
void LoadLayout(TFormKivch& form, LayoutGrid grid, const std::string& fileName) {
    std::string path = fileName;
    if (!path.empty()) {
        if (!platform::IsFile(path)) return;
    } else {
        FileDialogRequest request;
        request.title = DesignedDialogTitle(form, "OpenDialogLayout");
        request.folder = LayoutsFolder(form);
        request.filter = "All files (*);;Text files (*.txt)";
        path = AskFileToOpen(&form, request);
        if (path.empty()) return;
    }
    size_t dropped = 0;
    const std::optional<std::vector<std::string>> lines = ReadLayoutLines(path, &dropped);
    if (!lines) {
        form.windows.FormDlg->ShowErrorMessage(Text(form, kTextError) + ": " + path);
        return;
    }
    if (dropped > 0)
        form.windows.FormDlg->ShowWarningMessage(
            LinesLeftOutMessage(path, dropped, LongestKeptLine()));
    // Set before the lines are handled, so a layout that adds no row is remembered as well.
    form.state.settings.LayoutFileAtStart = path;
    JobListState& lists = form.state.jobLists;
    // For None this names the archiving list, but the loop skips path lines then and leaves it
    // unchanged.
    JobList& list = grid == LayoutGrid::Extract ? lists.extract : lists.add;
    // User input is held back while events are processed, so a click or key cannot change the list
    // halfway through the load.
    EventPump pump([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // A long list keeps the window live while it loads; scripted steps wait for its end.
    const bool wasRunning = std::exchange(form.state.ListToolRunning, true);
    bool uncountedFolders = false;
    for (const std::string& line : *lines) {
        const LayoutLine entry = ClassifyLayoutLine(line);
        if (entry.kind != LayoutLine::Kind::Path) {
            AppendAdvancedFilterMask(form, entry.kind == LayoutLine::Kind::Exclude, entry.text);
            continue;
        }
        if (grid == LayoutGrid::None) continue;
        // The last row is looked at only after a successful add; a skipped path would leave an
        // older row, or none, at the end.
        if (AddLayoutPath(list, grid, entry.text, pump) && grid == LayoutGrid::Add &&
            list.Rows().back().isFolder)
            uncountedFolders = true;
        pump.Tick();
    }
    form.state.ListToolRunning = wasRunning;
    if (grid == LayoutGrid::Add) {
        UpdateAddListStatus(form, true);
        // One refresh after the loop serves all the added folders, instead of one for each.
        if (uncountedFolders) RefreshTaskList(form, "");
    } else if (grid == LayoutGrid::Extract) {
        RefreshExtractPanel(form);
    }
}

void SetUpJobListLayouts(TFormKivch& form) {
    // The page is determined when the action is triggered, not when it is connected.
    OnAction(form, "msavelayout", [&form] { SaveLayout(form, LayoutGridForPage(form)); });
    OnAction(form, "mloadlayout", [&form] { LoadLayout(form, LayoutGridForPage(form), ""); });
    if (auto* box = form.designed.Get<QCheckBox>("CheckBoxForceLayout")) {
        MakeForceLayoutLabel(form, box);
        QObject::connect(box, &QCheckBox::clicked, &form,
                         [&form](bool on) { CheckBoxForceLayoutClick(form, on); });
    }
    ShowForceLayoutPath(form);
}
