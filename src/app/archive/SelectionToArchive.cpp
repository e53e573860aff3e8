/*
 * Carries the marked browser rows into the archive page's add list and sets that page up for a
 * plain add, separate archives, a conversion or a split. The commands set the convert boxes first
 * and then share one adding routine, which fills the list in slices while the window keeps
 * handling events. A press on an add or convert button leaves its choice in ConversionRequested,
 * which the preset menu's title and AddSelectionToNewArchive read later. While an archive is open,
 * adding prepares an update of that archive instead, and converting switches the browser back to
 * the file system.
 */
#include "app/archive/SelectionToArchive.h"

#include "app/archive/OpenArchiveUpdate.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "options/JobListOps.h"
#include "tasks/TaskLauncher.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace {

constexpr int kTextAdd = 790;
constexpr int kTextAdding = 726;
constexpr int kTextConvert = 651;
constexpr int kTextSplit = 1206;

std::string Text(TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

// A lone "/" is kept, so the root still shows as a path: "/data/a//" becomes "/data/a", but "/"
// stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The three boxes of a plain add (false) or a conversion (true).
void SetConvertBoxes(TFormKivch& form, bool convert) {
    // CheckBoxSameArc is cleared in both cases, and CheckBoxSeparate follows convert. A caller
    // that wants separate archives without converting has to tick that box after this call.
    OptionControls& c = form.state.options.controls;
    c.SetChecked("CheckBoxSameArc", false);
    c.SetChecked("CheckBoxSeparate", convert);
    c.SetChecked("CheckBoxConvert", convert);
    c.SetVisible("CheckBoxConvertPW", convert);
    c.SetVisible("CheckBoxConvertVerbose", convert);
}

} // namespace

void AddMarkedToAddList(TFormKivch& form) {
    AppState& state = form.state;
    // The window stays live while many rows are added and counted; scripted steps wait for the
    // end.
    const bool wasRunning = std::exchange(state.ListToolRunning, true);
    // The running flag is already set here, so whatever these events start sees the tool as busy.
    QApplication::processEvents();
    JobList& list = state.jobLists.add;
    const listing::ListingGrid& grid = BrowserGrid(form);
    // The paths are copied out of the grid before any is added. Events are handled during the
    // adding, and the slices must not depend on rows or marks that may change meanwhile.
    std::vector<std::string> marked;
    // Row 0 is not an item, so the walk starts at 1. Marked rows without a path are left out.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (IsRowMarked(form, row)) {
            std::string path = RowPath(form, row);
            if (!path.empty()) marked.push_back(std::move(path));
        }
    // One pass of the list's own adder (its index skips listed paths, one look at each item),
    // in slices so that the caption can name the item being added.
    const QString caption = form.windowTitle();
    QElapsedTimer shown;
    shown.start();
    EventPump pump([] { QApplication::processEvents(); });
    AddReport report;
    constexpr size_t kSlice = 256;
    list.Reserve(list.DataRowCount() + marked.size());
    // With 600 marked paths the slices cover 0 to 255, 256 to 511 and 512 to 599; std::min cuts
    // the last one short. With nothing marked the loop does not run, and the steps below still
    // open the archive page.
    for (size_t first = 0; first < marked.size(); first += kSlice) {
        // The clock is looked at only between slices, so a short job usually ends without touching
        // the caption.
        if (shown.elapsed() >= 100) {
            form.setWindowTitle(QString::fromStdString(Text(form, kTextAdding) + " " +
                                                       WithoutTrailingSlash(marked[first])));
            QApplication::processEvents();
            shown.restart();
        }
        const std::vector<std::string> slice(marked.begin() + long(first),
                                             marked.begin() +
                                                 long(std::min(first + kSlice, marked.size())));
        // Each slice brings its own report. Merging them lets the refused names be shown once at
        // the end rather than once per slice.
        MergeAddReport(report, AddPathsToAddList(list, slice, false, pump));
    }
    form.setWindowTitle(caption);
    Verbs(form).SetMainPage("archive");
    UpdateAddListStatus(form, true);
    OptionControls& c = state.options.controls;
    // cbAct takes over the index of ComboBox7zFun, and its handler runs after the index is set so
    // that it works on the new choice.
    c.SetIndex("cbAct", c.Index("ComboBox7zFun"));
    c.RunHandler("cbAct");
    c.SetIndex("ComboBoxARCFun", 0);
    c.RunHandler("ComboBoxARCFun");
    QApplication::processEvents();
    // The content of the folders is counted now; file rows were read as they were added.
    bool folders = false;
    // One folder not yet counted is enough to ask for a refresh; folders counted earlier do not
    // cause another.
    for (const JobListRow& row : list.Rows())
        folders = folders || (row.isFolder && !row.counted);
    if (state.settings.EnumerateInputFolders == 1 && folders) RefreshTaskList(form, "enum");
    // The earlier value is put back rather than false, so a call made while another list tool runs
    // does not end that tool's busy state.
    state.ListToolRunning = wasRunning;
    ShowRefusedNames(form, report);
}

void AddSelectionToArchive(TFormKivch& form) {
    AppState& state = form.state;
    if (InFileBrowser(form)) {
        SetConvertBoxes(form, false);
        AddMarkedToAddList(form);
        return;
    }
    // An archive view with neither a named listing nor a row beyond row 0 has nothing to update.
    // Past this check, backends other than the three named below are left alone.
    if (!HasNamedListing(form) && BrowserGrid(form).RowCount() <= 1) return;
    const std::string& key = state.BackendKey;
    if (key == "UN7Z" || key == "UNARC" || key == "UNZPAQ") PrepareUpdateOpenArchive(form, true);
}

void AddMarkedToSeparateArchives(TFormKivch& form) {
    if (!InFileBrowser(form)) return;
    SetConvertBoxes(form, false);
    // This tick must follow SetConvertBoxes, which has just cleared the same box.
    form.state.options.controls.SetChecked("CheckBoxSeparate", true);
    AddMarkedToAddList(form);
    if (form.state.optionServices) form.state.optionServices->UpdateSeparateArchiveControls();
}

void AddSelectionToNewArchive(TFormKivch& form) {
    AppState& state = form.state;
    // A pending request wins over a plain add. Without one, nothing is added while an archive is
    // open. The request is cleared on each path, so it serves one command only.
    if (state.options.ConversionRequested != 0) {
        ConvertSelection(form);
    } else if (InFileBrowser(form)) {
        SetConvertBoxes(form, false);
        AddMarkedToAddList(form);
    }
    state.options.ConversionRequested = 0;
}

void ConvertSelection(TFormKivch& form) {
    AppState& state = form.state;
    if (InFileBrowser(form)) {
        SetConvertBoxes(form, true);
        AddMarkedToAddList(form);
    } else {
        // The conversion works on archive files: the browser goes back to the file system.
        state.BackendKey = "FILEBROWSER";
        state.archiveBrowser.browse.includeFilter = "*";
        SetConvertBoxes(form, true);
    }
    if (state.optionServices) state.optionServices->UpdateSeparateArchiveControls();
}

void SplitSelection(TFormKivch& form) {
    AddSelectionToNewArchive(form);
    OptionControls& c = form.state.options.controls;
    // The split format is chosen after the adding, which runs the handlers of cbAct and
    // ComboBoxARCFun. A pending convert request still applies, because the adding goes through
    // AddSelectionToNewArchive.
    c.SetIndex("cbType", 10);
    SetArchiveFormatUI(form.state, Text(form, kTextSplit));
}

namespace {

// The title item of the preset menu says what its presets will do.
void TitlePresetMenu(TFormKivch& form, bool convert) {
    if (QAction* title = form.designed.Get<QAction>("pmttitle"))
        title->setText(QString::fromStdString(Text(form, convert ? kTextConvert : kTextAdd)));
}

// A press (not yet a click) on an add or convert button says which the next new archive is.
class ConvertRequestTracker : public QObject {
public:
    // The form is the parent and deletes the tracker with itself, so the stored reference does not
    // outlive the form.
    ConvertRequestTracker(TFormKivch& form, bool convert, bool titled)
        : QObject(&form), form_(form), convert_(convert), titled_(titled) {}

    // The press is only noted and then passed to the base class, so the button still reacts. A
    // press comes before its click, so the click's handler already finds the new request.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            form_.state.options.ConversionRequested = convert_ ? 1 : 0;
            if (titled_) TitlePresetMenu(form_, convert_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormKivch& form_;
    bool convert_;
    bool titled_;
};

void TrackConvertRequests(TFormKivch& form) {
    struct Watched {
        const char* name;
        bool convert;
        bool titled;
    };
    // Entries marked as titled also rename the preset menu's title at the press. Widgets the
    // design does not hold are skipped.
    static const Watched watched[] = {
        {"ButtonUn7zaAdd", false, false},  {"ImageFlatadd", false, true},
        {"ButtonAddActions", false, true}, {"ButtonUn7zaConvert", true, false},
        {"ImageFlatconvert", true, true},  {"ButtonConvertActions", true, true},
    };
    for (const Watched& entry : watched)
        if (auto* widget = form.designed.Get<QWidget>(entry.name))
            widget->installEventFilter(
                new ConvertRequestTracker(form, entry.convert, entry.titled));
}

// The preset menu under the archive page's add button, titled for what its presets will do.
void SpeedButtonAddClick(TFormKivch& form) {
    QToolButton* button = form.archive->SpeedButtonAdd;
    auto* menu = form.designed.Get<QMenu>("PopupMenuType");
    if (!button || !menu) return;
    TitlePresetMenu(form, form.state.options.ConversionRequested != 0);
    // The menu opens with its corner at the button's lower left. popup returns at once, so the
    // title has to be set before this call.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace

void ConnectSelectionToArchive(TFormKivch& form) {
    TrackConvertRequests(form);
    if (QToolButton* add = form.archive->SpeedButtonAdd)
        QObject::connect(add, &QToolButton::clicked, &form, [&form] { SpeedButtonAddClick(form); });
    const std::vector<DesignedCommand> commands = {
        {"ButtonUn7zaAdd", AddSelectionToArchive},
        {"ButtonUn7zaConvert", ConvertSelection},
        {"po_convertarchive", ConvertSelection},
        {"maddconvert", ConvertSelection},
        {"po_split", SplitSelection},
    };
    ConnectDesignedCommands(form, commands);
}
