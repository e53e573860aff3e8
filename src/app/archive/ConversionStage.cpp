/*
 * Turns the archives in the job's input list into extracted folders, so that the creation job can
 * pack their contents anew. The stage walks the rows in order, makes and records a work folder for
 * each convertible archive, extracts into it and puts the converted path in the archive's row. It
 * then asks whether to go on, and for a new password if wanted. When the job ends here the folders
 * are removed at once; otherwise their record goes back to the caller, who needs them until the
 * new archive is made.
 */
#include "app/archive/ConversionStage.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/extract/DirectExtraction.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/TaskLaunch.h"
#include "create/CreateCommon.h"
#include "create/CreateDispatch.h"
#include "options/JobListOps.h"
#include "tools/Deletion.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <sys/stat.h>

namespace {

constexpr int kTextLockedWorkFiles = 186;
constexpr int kTextErrors = 202;
constexpr int kTextChangePassword = 337;
constexpr int kTextCannotConvert = 649;
constexpr int kTextContinueCompression = 650;
constexpr int kTextConvertExisting = 652;
constexpr int kTextDeleteTemporary = 653;
constexpr int kTextOriginalsUntouched = 656;
constexpr int kTextObjects = 1082;

// Lets the window repaint the caption and row mark during the loop. Other pending events are
// handled too, so list and form state may be touched across this call.
void ProcessEvents() {
    QApplication::processEvents();
}

void ShowMain(TFormKivch& form) {
    SetMainWindowBodyEnabled(form, true);
    // The same two flags decide the hiding in RunConversionStage, so the window is shown again
    // exactly where it could have been hidden.
    if (form.state.flags.MainWindowActive && form.state.flags.InteractiveSession) form.show();
}

// The row of data index made anew from a converted path (a folder, its content or one file).
void ReplaceRow(JobList& list, size_t index, const create::ConvertedRow& converted) {
    // The new row is built in a scratch list by the ordinary adding functions, which fill in its
    // cells, and is then taken over as row 0.
    JobList made(JobListKind::Add);
    EventPump pump;
    // A path ending in '*' stands for a folder's content and is added as a single entry; the
    // folder flag is then set by hand below.
    if (converted.isFolder && converted.path.back() != '*')
        AddFolderToJobList(made, converted.path, true, pump);
    else
        AddFileToJobList(made, converted.path);
    std::vector<JobListRow> rows = list.Rows();
    rows[index] = made.Row(0);
    if (converted.isFolder) rows[index].isFolder = true;
    rows[index].path = converted.path;
    list.SetRows(std::move(rows));
    // The mark is written after SetRows, which would otherwise replace it. SetCell counts data
    // rows from 1, while Row and SetMark count from 0.
    list.SetCell(index + 1, 7, converted.mark);
}

bool AskYes(TFormKivch& form, const std::string& question) {
    return form.windows.FormDlg->AskWarningYesNo(question) == mrYes;
}

} // namespace

int CleanConversionFoldersOnForm(TFormKivch& form, create::ConversionRecord& record) {
    if (record.createdFolders.empty()) return 0;
    SetMainWindowBodyEnabled(form, true);
    if (form.state.options.controls.Checked("CheckBoxConvertVerbose")) {
        const std::string question =
            Text(form, kTextDeleteTemporary) + "\r\n" + Text(form, kTextOriginalsUntouched) +
            "\r\n\r\n" + std::to_string(record.createdFolders.size()) + " " +
            Text(form, kTextObjects) + ":\r\n" + create::ConversionFolderList(record);
        if (!AskYes(form, question)) {
            // A refusal empties the job's claim on the folders, so a later cleanup does not ask
            // about them or remove them.
            create::ForgetConversionFolders(record);
            return 0;
        }
    }
    DeletionContext deletion = MakeDeletionContext(form);
    // A second record, filled with the folders that resisted deletion, lets the warning use the
    // same list formatting as the question.
    create::ConversionRecord stayed;
    create::CleanConversionFolders(record, [&deletion, &stayed](const std::string& folder) {
        std::string path = folder;
        const int result = DeleteWorkFolder(deletion, path, false, false);
        if (result != 0) stayed.createdFolders.push_back(VisibleName(folder));
        return result;
    });
    // What the job made and could not take away is the user's to see, never left unsaid.
    if (!stayed.createdFolders.empty())
        form.windows.FormDlg->ShowWarningMessage(Text(form, kTextLockedWorkFiles) + ":\r\n\r\n" +
                                                 create::ConversionFolderList(stayed));
    return int(stayed.createdFolders.size());
}

ConversionStageResult RunConversionStage(TFormKivch& form,
                                         const std::function<bool()>& ensureWritable) {
    ConversionStageResult result;
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    JobList& list = state.jobLists.add;
    // Taken once, before the rows are replaced, so the format and the separate-archives choice are
    // judged on the list as the user left it.
    const create::CreateInputs in = CreateInputsOf(form);
    const std::string formatKey = create::NormaliseFormatText(in, c.ItemText("cbType"));
    // True when an archive is made per row or when there is just one row: three rows without
    // separate archives give false.
    const bool contentCase = create::SeparateArchivesOn(in) || list.DataRowCount() == 1;
    const create::ConvertedInput kind =
        create::ConvertedInputOf(formatKey, c.Index("RadioGroupPaq"), contentCase);
    const bool innerTar = state.settings.ConvertInnerTar == 1;
    // Restored near the end. The loop is left by break and not by return, so that this and the
    // cleanup are reached on each way out.
    const std::string savedCaption = form.windowTitle().toStdString();
    state.launcher.OperationWord = "convert";
    // Only the window's body: a disabled window disables the windows it owns, and the password
    // and task windows of the extraction must stay usable.
    SetMainWindowBodyEnabled(form, false);
    // Hidden only when it is shown again afterwards: a page started from the command line ends
    // the program with its job, and closing a hidden window would leave the program running.
    if (state.flags.MainWindowActive && state.flags.InteractiveSession) form.hide();

    // The count can be fixed here because ReplaceRow swaps one row for one and leaves the other
    // indexes in place.
    const size_t rows = list.DataRowCount();
    for (size_t i = 0; i < rows; ++i) {
        if (StopAllMarkerExists(state.folders)) {
            // The marker is used up here, so that it does not stop a later run as well.
            DeleteStopAllMarker(state.folders);
            break;
        }
        form.setWindowTitle(QString::fromStdString(Text(form, kTextConvertExisting) + "... (" +
                                                   std::to_string(i + 1) + "/" +
                                                   std::to_string(rows) + ")"));
        list.SetMark(i, true);
        ProcessEvents();
        // Checked anew before each row, as the output folder may become unwritable during a long
        // run. An empty function skips the check; a failure ends the job but leaves the page open.
        if (ensureWritable && !ensureWritable()) {
            result.goOn = false;
            break;
        }
        const std::string archive = list.Row(i).path;
        // Folders and files that are not convertible archives stay in the list as ordinary inputs,
        // with any old conversion mark cleared.
        if (list.Row(i).isFolder ||
            !create::IsConvertibleArchive(archive, state.settings.ConvertNonCanonical == 1)) {
            list.SetCell(i + 1, 7, "");
            list.SetMark(i, false);
            continue;
        }
        std::string folder;
        if (create::MakeConversionFolder(archive, innerTar, folder) != 0) {
            // Nothing is extracted anywhere but into a folder this job made.
            ShowMain(form);
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextCannotConvert));
            result.goOn = false;
            result.leavePage = true;
            break;
        }
        // Recorded before the extraction, so that the folder is cleaned up even when the
        // extraction fails.
        create::RecordConversionFolder(result.record, archive, folder);
        // The conversion folder is the job's own; the entries go below it, into a folder named
        // after the archive.
        const std::string entries = create::ConvertedEntriesFolder(folder, archive, innerTar);
        // If the folder cannot be made, the extraction is not tried and the row counts as one
        // failed run. A failure does not end the loop; the user is asked about the total
        // afterwards.
        if (::mkdir(entries.c_str(), 0777) != 0 ||
            ExtractArchiveDirect(form, archive, entries + "/", "convert") != 0)
            ++result.failedRuns;
        // Set again because the extraction goes through its own operation in between.
        state.launcher.OperationWord = "convert";
        create::ConvertedRow converted;
        if (!create::MakeConvertedRow(kind, entries, converted)) {
            ShowMain(form);
            create::WarnSingleInput(in, in.formatWord);
            result.goOn = false;
            result.leavePage = true;
            break;
        }
        ReplaceRow(list, i, converted);
        // Keyed by the new path, which is what the row now holds, so later steps can find the
        // archive's base name from the row alone.
        result.convertedRows[converted.path] = {create::ConversionFolderBase(archive, innerTar),
                                                converted.entriesAreInputs};
        list.SetMark(i, false);
    }
    // The window has to be back and usable before the questions below, whichever way the loop
    // ended.
    ShowMain(form);
    if (result.goOn && result.failedRuns > 0) {
        std::string question =
            Text(form, kTextErrors) + "\r\n" + Text(form, kTextContinueCompression);
        if (result.failedRuns > 0) question = std::to_string(result.failedRuns) + " " + question;
        if (!AskYes(form, question)) {
            result.goOn = false;
            result.leavePage = true;
        }
    }
    // A separate question from the one about errors: with Verbose on, a run with failures asks
    // twice.
    if (result.goOn && c.Checked("CheckBoxConvertVerbose") &&
        !AskYes(form, Text(form, kTextContinueCompression))) {
        result.goOn = false;
        result.leavePage = true;
    }
    if (result.goOn && c.Checked("CheckBoxConvertPW")) {
        form.windows.FormDlg->ShowInfoMessage(Text(form, kTextChangePassword));
        // A negative result brings the password window up again, so the job goes on only after a
        // result of 0 or more.
        while (ShowPasswordDialog(form) < 0) {
        }
    }
    form.setWindowTitle(QString::fromStdString(savedCaption));
    state.launcher.OperationWord = "archive";
    // On success the folders must stay, since the rows now point into them; the caller removes
    // them through result.record once the archive is made.
    if (!result.goOn) CleanConversionFoldersOnForm(form, result.record);
    return result;
}
