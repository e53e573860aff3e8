/*
 * Sets the archive page up to change the archive on show, and guides new files into the folder on
 * show although archivers add at the root. PrepareUpdateOpenArchive fills the page and raises the
 * update flag, without which the later steps do nothing. PrepareArchiveUpdate then runs before the
 * job and FinishArchiveUpdate after it, sharing one UpdateStaging that holds the lock, the known
 * paths and the record of moved entries. Root entries whose names the inputs would take are moved
 * aside first and put back last. Edited files being synced skip these steps, since they go in by
 * their paths from the root.
 */
#include "app/archive/OpenArchiveUpdate.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/RarDetection.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/jobpages/TaskOptions.h"
#include "create/ArchiveUpdate.h"
#include "create/PageNaming.h"
#include "options/FormatChoice.h"
#include "platform/FileSystem.h"
#include "tools/ArchiveDeletion.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr int kTextOverwrite = 313;
constexpr int kTextUpdating = 697;
constexpr int kTextPleaseWait = 1134;
constexpr int kTextSelfExtracting = 1184;
constexpr int kTextCustom = 883;

bool ForceEdit(const AppState& state) {
    return state.settings.NonCanonicalEdit == 1;
}

// The names the inputs get at the archive's root.
std::vector<std::string> InputNames(const AppState& state) {
    std::vector<std::string> names;
    for (const JobListRow& row : state.jobLists.add.Rows()) {
        std::string path = row.path;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "/*") == 0) continue;
        names.push_back(NameAfterDelimiter(path));
    }
    return names;
}

std::vector<std::string> ArchiveEntries(const AppState& state) {
    std::vector<std::string> entries;
    const auto& paths = state.listing.StringGridArchive;
    entries.reserve(paths.RowCount());
    // Row 0 is the grid's heading, so entries start at 1; a grid with no rows gives an empty list.
    for (size_t row = 1; row < paths.RowCount(); ++row)
        entries.emplace_back(paths.Path(row));
    return entries;
}

void SetCaption(TFormKivch& form, const std::string& step) {
    form.setWindowTitle(QString::fromStdString(Text(form, kTextUpdating) + " " + step + " " +
                                               Text(form, kTextPleaseWait)));
    // Lets the new title be painted before the next step, which may hold the window's thread for a
    // while.
    QApplication::processEvents();
}

bool RarUsable(const AppState& state) {
    return state.RarAvailable && state.options.controls.Checked("cbRAR");
}

} // namespace

std::string ShownArchiveFolder(TFormKivch& form) {
    // The flat view shows entries of many folders at once, so there is no one folder to add into
    // and the root is taken.
    if (FlatViewActive(form.state)) return "";
    return CurrentArchiveFolder(form.state);
}

int GetUpdatability(TFormKivch& form) {
    const AppState& state = form.state;
    return ::GetUpdatability(state.BackendKey, form.browserView->Location(), ForceEdit(state),
                             RarUsable(state));
}

bool CheckUpdatable(TFormKivch& form) {
    RarProgram(form);
    DeletionContext context = MakeDeletionContext(form);
    // The type is judged first; OpenArchiveTakesChanges is asked just for an archive that passed.
    return ::CheckUpdatable(context, form.state.BackendKey, form.browserView->Location(),
                            ForceEdit(form.state), RarUsable(form.state)) &&
           OpenArchiveTakesChanges(form);
}

void ShowUpdatedArchiveName(TFormKivch& form) {
    const std::string archive =
        listing::ShownLocation(form.state.listingState, form.browserView->Location());
    // Shown only: the run still writes what the page's name holds (the program's copy).
    for (QLineEdit* edit : {form.archive->EditAddName, form.archive->EditNameUpdate}) {
        // Signals stay blocked while the text changes, so handlers tied to the field do not take
        // the shown name for one the user typed.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromStdString(archive));
    }
}

void SetUpdateModeLayout(TFormKivch& window, bool enable) {
    TFormKivch* form = &window;
    const AppState& state = window.state;
    // Widgets are looked up by object name; a missing one gives nullptr and is skipped, so a
    // renamed widget drops out of the layout without an error.
    auto find = [form](const char* name) { return form->findChild<QWidget*>(name); };
    if (QWidget* panel = find("PanelAddArchiveOut")) panel->setEnabled(enable);
    // The update box shows only while the open archive is updated (enable false).
    if (QWidget* panel = find("PanelAddUpdateOut")) {
        panel->setEnabled(enable);
        panel->setVisible(!enable);
    }
    // These stay disabled in both modes: the update box reports the target and the action, it does
    // not take input.
    for (const char* name :
         {"LabelUpdateAddress", "LabelPathUpdate", "LabelOutUpdate", "LabelActUpdate",
          "ButtonOutUpdate", "EditNameUpdate", "ButtonEditNameUpdate"})
        if (QWidget* widget = find(name)) widget->setEnabled(false);
    if (auto* label = form->findChild<QLabel*>("LabelUpdateAddress")) {
        const std::string folder = ShownArchiveFolder(*form);
        // The folder stands in angle brackets, "<docs/img>" for instance, and the root reads "<>".
        // A path mode is appended when its index is above 0.
        std::string text = "<" + folder + ">";
        const OptionControls& c = state.options.controls;
        if (c.Index("ComboBox7zPaths") > 0) text += " (" + c.ItemText("ComboBox7zPaths") + ")";
        label->setText(QString::fromStdString(text));
    }
    if (auto* edit = form->findChild<QLineEdit*>("EditNameUpdate"))
        edit->setText(form->archive->EditAddName->text());
    if (auto* combo = form->findChild<QComboBox*>("ComboBoxArchiveActUpdate"))
        combo->setCurrentIndex(state.options.controls.Index("cbAct"));
}

// The result is true even when the archive cannot be updated, so a caller learns of a refusal from
// jobLists.UpdatingOpenArchive, which is raised further down. Work that depends on the update must
// test that flag.
bool PrepareUpdateOpenArchive(TFormKivch& form, bool addOnly) {
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    // An update writes into one existing archive, so the choices that would make other or several
    // outputs are reset before the page is used.
    for (const char* box : {"CheckBoxSameArc", "CheckBoxSeparate", "CheckBoxConvert"})
        c.SetChecked(box, false);
    c.SetVisible("CheckBoxConvertPW", false);
    c.SetVisible("CheckBoxConvertVerbose", false);
    c.SetIndex("cbSplit", 0);
    c.RunHandler("cbSplit");

    // An archive reached through a link changes at its target; the link stays.
    const std::string path = platform::FileBehindLinks(form.browserView->Location());
    c.SetText("EditAddFilepath", PathBeforeDelimiter(path));
    if (!CheckUpdatable(form)) return true;
    // The page first: opening it chooses its own format, which the update then replaces.
    state.pages.KeepAddOptionsOnce = true;
    Verbs(form).SetMainPage("archive");
    // Set again because the page was opened in between, and the name composed below is built on
    // this field.
    c.SetText("EditAddFilepath", PathBeforeDelimiter(path));

    const std::string format =
        create::UpdateFormatOf(path, state.settings.NonCanonicalBaseFormat,
                               Text(form, kTextSelfExtracting), Text(form, kTextCustom));
    if (format == "*PAQ") {
        c.SetIndex("RadioGroupPaq", 2);
        c.RunHandler("RadioGroupPaq");
    }
    SetArchiveFormatUI(state, format);
    // Comes after SetArchiveFormatUI so that this word is the one that stays.
    if (format == "*PAQ") state.options.FormatWord = "zpaq";
    // The action boxes count from 0: index 1 is taken for adding, 2 for updating. ARC has a box of
    // its own, and "*PAQ" sets neither.
    const int action = addOnly ? 1 : 2;
    if (format == "ARC") {
        c.SetIndex("ComboBoxARCFun", action);
        c.RunHandler("ComboBoxARCFun");
    } else if (format != "*PAQ") {
        c.SetIndex("ComboBox7zFun", action);
        c.RunHandler("ComboBox7zFun");
        c.SetIndex("cbAct", action);
        c.RunHandler("cbAct");
    }
    OptionsContext options = OptionsOf(state);
    c.SetText("EditAddFilename", WithoutShortExtension(NameAfterDelimiter(path)));
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(options, c.Text("EditAddFilename")));

    // From here on the run counts as an update: PrepareArchiveUpdate, FinishArchiveUpdate and
    // OpenArchiveAdd::Begin all test this flag.
    state.jobLists.UpdatingOpenArchive = true;
    state.archiveJob.UpdateOpenArchive = true;
    UpdateAddListStatus(form, true);

    // The ways to another target are closed while the update is set up, since the run must write
    // to the archive whose entries were looked at.
    form.archive->SpeedButtonAdd->setEnabled(false);
    form.menus->SetItemEnabled("pmBrowser", false);
    form.menus->SetItemEnabled("mgobrowser", false);
    form.archive->ButtonOutAdd->setEnabled(false);
    form.archive->EditAddName->setEnabled(false);
    form.archive->ButtonEditNameAdd->setEnabled(false);
    SetUpdateModeLayout(form, false);
    form.archive->LabelStatusAddUpdate->setText(QString::fromStdString(Text(form, kTextUpdating)));
    // Replaces the name composed above with the archive's real path, so the run hits the existing
    // file even where its extension differs from the composed one. ShowUpdatedArchiveName must
    // follow, as it changes just what the fields display.
    c.SetText("EditAddName", path);
    form.archive->EditAddName->setText(QString::fromStdString(path));
    ShowUpdatedArchiveName(form);
    return true;
}

namespace {

// The returned steps point into job and hold references to job and form, so both must outlive
// them. The archive path is copied into the rename step.
create::StagingSteps StepsOf(TFormKivch& form, const std::string& archive, UpdateStaging& job) {
    create::StagingSteps steps;
    steps.paths = &job.paths;
    steps.rename = [&form, archive](const std::string& from, const std::string& to, bool replace) {
        // RenameInArchive reports success as 0, while the steps expect true. Events are handled
        // after each rename so the window keeps responding through a long series.
        const bool done = RenameInArchive(form, archive, from, to, replace) == 0;
        QApplication::processEvents();
        return done;
    };
    // Without staged entries nothing of the user's is away: no record is kept.
    steps.write = [&job](const create::StagingRecord& progress) {
        return !job.record.Active() || job.record.Update(create::kArchiveUpdateRecord,
                                                         create::StagingRecordFields(progress));
    };
    steps.phaseStarted = [&form](const std::string& phase) {
        // The way back has its own caption, which also appears when PrepareArchiveUpdate undoes
        // moves before any run.
        if (phase == create::kPhaseBack) SetCaption(form, "4/4");
    };
    return steps;
}

std::string CannotRecord(const std::string& reason) {
    return "cannot record the update: " + reason;
}

// A record that could not be written mid-way stays as it was: the next start takes it over
// and puts back what this run cannot.
void LeaveForNextStart(TFormKivch& form, UpdateStaging& job) {
    const std::string reason = job.record.Reason();
    job.record.Leave();
    form.windows.FormDlg->ShowErrorMessage(
        job.progress.archive + "\r\n\r\n" + CannotRecord(reason) +
        ".\r\nThe entries moved aside stay in " + job.progress.stagingName +
        "/ inside the archive until the next start of the program puts them back.");
}

// The entries that could not come back, named.
void TellLeft(TFormKivch& form, const std::string& archive, const std::string& left) {
    // Nothing left behind means no message, so callers pass the list on without testing it.
    if (left.empty()) return;
    form.windows.FormDlg->ShowWarningMessage(
        archive +
        "\r\n\r\nThese entries stay where they are, since their places are taken "
        "or moving them failed:\r\n" +
        left);
}

void Refuse(TFormKivch& form, const std::string& caption) {
    // An exit code set earlier is more exact and stays.
    if (form.state.exitCode == 0) form.state.exitCode = 2;
    form.setWindowTitle(QString::fromStdString(caption));
}

} // namespace

// The order matters: the lock is taken first, the user is asked before anything moves, the record
// is written before the first move, and the moves come last. A false result means the run must not
// start.
bool PrepareArchiveUpdate(TFormKivch& form, UpdateStaging& job, bool programWrites) {
    AppState& state = form.state;
    job = {};
    if (!state.jobLists.UpdatingOpenArchive || state.jobLists.SyncingEditedFiles) return true;
    const std::string caption = form.windowTitle().toStdString();
    const std::string archive = platform::FileBehindLinks(form.browserView->Location());
    job.writer = std::make_unique<platform::ArchiveWriter>(archive);
    if (!MayRewriteArchive(*job.writer, *form.windows.FormDlg, true)) return false;
    SetCaption(form, "1/4");
    const std::string folder = ShownArchiveFolder(form);
    const bool asks = create::TakesStaging(archive, ForceEdit(state));
    // The overwrite question depends on the type alone, while moving entries also needs an
    // archiver that adds at the root. A program writing straight into the folder still asks but
    // moves nothing.
    const bool staging = asks && !programWrites;
    const std::vector<std::string> names = InputNames(state);
    const std::vector<std::string> entries = ArchiveEntries(state);
    bool sameName = asks && create::SameNameInFolder(entries, folder, names);
    const auto& list = state.listing.StringGridList;
    // A heading and one blank row mean that the view shows nothing, so there is nothing there to
    // overwrite.
    if (list.RowCount() == 2 && list.Cell(1, 1).empty()) sameName = false;
    // Any answer but yes stops here. Nothing has moved yet, so restoring the title is enough and
    // the exit code is left alone.
    if (sameName && form.windows.FormDlg->AskWarningYesNo(Text(form, kTextOverwrite)) != mrYes) {
        form.setWindowTitle(QString::fromStdString(caption));
        return false;
    }
    SetCaption(form, "2/4");
    if (!folder.empty()) {
        job.name = create::MakeStagingName();
        job.folder = folder;
    }
    // At the root the archiver already adds in the right place, so no entry has to move.
    if (!folder.empty() && staging) {
        job.steps = true;
        for (std::string entry : entries) {
            // Folders may be listed with a trailing separator; the steps name them without.
            while (entry.size() > 1 && entry.back() == '/')
                entry.pop_back();
            job.paths.insert(std::move(entry));
        }
        job.progress.archive = archive;
        job.progress.stagingName = job.name;
        job.progress.folder = folder;
        job.progress.inputs = names;
        // With "docs" shown and "a.txt" added, a root "a.txt" would be replaced by the add. It
        // waits in the staging folder, the new file moves to "docs/a.txt", and then the old one
        // returns to the root.
        job.progress.staged = create::RootEntriesNamed(entries, names);
        if (!job.progress.staged.empty()) {
            // Nothing of the user's is moved aside unless the way back is recorded first, where
            // a reboot keeps it.
            job.progress.stamp = create::StampOf(archive);
            job.record = platform::JournalEntry(create::kArchiveUpdateRecord,
                                                create::StagingRecordFields(job.progress),
                                                platform::JournalEntry::Place::Lasting);
            // No entry has moved at this point, so refusing needs no way back.
            if (!job.record.Active()) {
                form.windows.FormDlg->ShowErrorMessage("The files were not added to " + archive +
                                                       ": " + CannotRecord(job.record.Reason()));
                Refuse(form, caption);
                return false;
            }
        }
        const create::StagingSteps steps = StepsOf(form, archive, job);
        const create::StepsOutcome aside = create::MoveEntriesAside(job.progress, steps);
        if (aside.end != create::StepsEnd::Done) {
            // A root entry that cannot be moved aside would be replaced by the add.
            const create::StepsOutcome back =
                aside.end == create::StepsEnd::Failed
                    ? create::PutEntriesBack(job.progress, steps, false)
                    : aside;
            // A failed move is undone at once, with false because no input has been added yet. If
            // the record could not be written, no undo is tried: back is then the outcome of the
            // moves themselves, and the entries wait for the next start.
            if (back.end == create::StepsEnd::NotRecorded)
                LeaveForNextStart(form, job);
            else
                TellLeft(form, archive, back.left);
            job.record.Done();
            Refuse(form, caption);
            return false;
        }
    }
    // The run begins under the old title; the lock and the record stay in job until
    // FinishArchiveUpdate.
    form.setWindowTitle(QString::fromStdString(caption));
    return true;
}

void FinishArchiveUpdate(TFormKivch& form, UpdateStaging& job, int buildResult, int exitCode) {
    AppState& state = form.state;
    if (!state.jobLists.UpdatingOpenArchive || state.jobLists.SyncingEditedFiles) return;
    // A second call for the same job returns here, so entries are not moved twice.
    if (job.finished) return;
    job.finished = true;
    const std::string caption = form.windowTitle().toStdString();
    SetCaption(form, "3/4");
    if (job.steps) {
        // Both results must be 0: a run that could not be built or that ended with a code has not
        // surely added every input.
        const bool added = buildResult == 0 && exitCode == 0;
        // The run added its inputs at the root.
        if (added) {
            // The paths were read before the run, so the inputs now at the root are added to them;
            // the moves rely on this set to know which names are taken.
            job.paths.insert(job.progress.inputs.begin(), job.progress.inputs.end());
        } else if (create::StampOf(job.progress.archive) != job.progress.stamp) {
            // A run that failed may still have added some inputs (7-Zip's warnings): what the
            // archive holds is read, so no entry comes back onto a name the run took.
            const auto listed = create::ArchiveEntryPaths(
                ResolveSevenZip(ToolLocationsOf(form)).path, job.progress.archive);
            // If the archive cannot be listed, the paths known so far stay in use.
            if (listed) job.paths = *listed;
        }
        // The root entries come back whether or not the run succeeded.
        const create::StepsOutcome back =
            create::PutEntriesBack(job.progress, StepsOf(form, job.progress.archive, job), added);
        // NotRecorded leaves the record for the next start; any other end names the entries that
        // could not return, if there are some.
        if (back.end == create::StepsEnd::NotRecorded)
            LeaveForNextStart(form, job);
        else
            TellLeft(form, job.progress.archive, back.left);
    }
    // The record is closed while the lock is still held, so another run cannot start rewriting the
    // archive between the two.
    job.record.Done();
    job.writer.reset();
    form.setWindowTitle(QString::fromStdString(caption));
}
