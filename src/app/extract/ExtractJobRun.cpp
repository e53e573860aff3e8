/*
 * Runs a list of archives through the shared extraction job, with this program's windows, settings
 * and password dialog plugged in as hooks. The extract page and the command line each gather
 * archives, an output folder and options, then call RunExtractJob; the job calls back to build a
 * command per archive, and RunBuiltExtraction turns that command into launcher state and a task.
 * Results come back as per-archive outcomes, from which exit codes and the deletion of sources
 * follow. The launcher, settings and task result in the form's state are shared by the runs, so
 * they are filled before a task and put back after it.
 */
#include "app/extract/ExtractJobRun.h"

#include "app/extract/ExtractStartOptions.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/jobpages/TypedOutputs.h"
#include "extract/ExtractDispatch.h"
#include "extract/UnfinishedEntries.h"
#include "options/JobListOps.h"
#include "options/OptionControls.h"
#include "options/UnitPW.h"
#include "platform/CommandWords.h"
#include "platform/StartQuestion.h"
#include "tasks/UnitGwrap.h"
#include "tools/Deletion.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>

namespace {

constexpr int kTextConfirmDeletion = 424;
constexpr int kTextObjects = 1082;
constexpr int kTextExistsOverwrite = 932;
constexpr int kTextWritesOutside = 1278;
constexpr int kTextInvalidName = 683;
const char* const kCrLf = "\r\n";

std::string TextOf(TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

// Blocks the caller in a nested event loop until the timer quits it. Events go on being handled
// meanwhile, so slots of the form can run while a caller is still waiting here.
void WaitWithEvents(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// The inputs of a builder for one archive of the job, writing into folder.
extract::ExtractInputs JobInputs(TFormKivch& form, const std::string& archive,
                                 const std::string& folder,
                                 const extract::ExtractJobOptions& options,
                                 const ExtractJobScope& scope) {
    extract::ExtractInputs in = ExtractPageInputs(form, archive);
    // Named entries replace the listing taken from the page, and the focused row goes with it
    // because its index belonged to the old rows. The second field marks a folder by its trailing
    // slash: "docs/" is one, "docs" is not, and neither is a lone "/". Without entries the page's
    // listing stays and the scope word alone decides.
    if (!scope.entries.empty()) {
        in.listing.clear();
        in.focusedRow = -1;
        for (const std::string& entry : scope.entries)
            in.listing.push_back({entry, entry.size() > 1 && entry.back() == '/', true});
    }
    // The password of an encrypted Kiv archive was asked for before the run: the engine reads
    // it on its standard input, on this road as on the others.
    if (scope.direct && GetArchiveClass(archive, false) == 1) in.kivRestoreAttributes = true;
    // 7-Zip reads a TAR read as a stream, whatever its compression.
    in.backendKey = in.readsTarStream ? "UN7Z" : "FILEBROWSER";
    in.forExtractionList = true;
    in.errorsNamed = true;
    in.linksJudgedByStaging = true;
    in.outputFolder = folder;
    in.newFolderPerArchive = options.newFolderPerArchive;
    in.extractAction = options.withoutPaths ? 1 : 0;
    in.readsInnerTar = options.innerTar;
    in.zpaqAbsolutePaths = options.zpaqAbsolutePaths;
    // The tool writes into an empty staging folder: the mover applies the policy, also "ask".
    int policy = form.state.settings.SevenZipOverwritePolicy;
    // Policy 4 is handed on as 3; the other values pass unchanged.
    in.overwritePolicy = policy == 4 ? 3 : policy;
    // Mode 0 is replaced by 2 for jobs built here; a mode the page already set to something else
    // is kept.
    if (in.consoleInterface == 0) in.consoleInterface = 2;
    return in;
}

void ShowOriginalsKept(TFormKivch& form, const extract::ExtractJobResult& result) {
    const LanguageState* language = &form.state.language;
    form.windows.FormDlg->ShowErrorMessage(extract::OriginalsKeptText(
        result, [language](int number) { return LauncherText(*language, number); }));
}

// The run of the page's Function when it lists or tests: "list", "info" (list with details) or
// "test"; empty for the two extractions.
std::string ListOrTestModeOf(int action) {
    // The caller takes an empty string as the sign to extract, so an action without a case here
    // ends in an extraction.
    switch (action) {
    case 2:
        return "list";
    case 3:
        return "info";
    case 4:
        return "test";
    default:
        return {};
    }
}

// Names for the deletion question: five, then "...".
std::string SummaryOf(const std::vector<std::string>& files) {
    // The loop stops after six rounds, and the sixth adds "..." with no line break. Seven files
    // give five names and "..."; three files give three names, whose last line break is cut off
    // below. No files give an empty text.
    std::string text;
    for (size_t i = 0; i < files.size() && i < 6; ++i)
        text += i == 5 ? std::string("...") : NameAfterDelimiter(files[i]) + kCrLf;
    if (text.size() > 2 && text.back() == '\n') text.resize(text.size() - 2);
    return text;
}

} // namespace

// Hands one built command to the launcher, waits for its task and collects what the task left in
// the shared result. The backend key and console mode are swapped for the duration of the run and
// restored afterwards, so the rest of the program sees its own values again.
extract::ToolRun RunBuiltExtraction(TFormKivch& form, const extract::ExtractResult& built,
                                    const extract::ToolRunView& view) {
    AppState& app = form.state;
    LauncherState& launcher = app.launcher;
    launcher.OperationWord = built.OperationWord;
    launcher.ArchiverStdinText = built.ArchiverStdinText;
    launcher.StdinOnce = false;
    launcher.OutputFile = built.OutputFile;
    // The feeder is a second command beside the main one. Its results are read after the run under
    // this same condition, so the two blocks have to stay in step.
    if (!built.FeederCmd.empty()) {
        launcher.FeederWords = platform::SplitCommandWords(built.FeederCmd, false);
        launcher.FeederCheckText = built.FeederCmd;
        launcher.FeederCopyFile = built.FeederCopyFile;
        launcher.FeederCopyRoomKept = built.FeederCopyRoomKept;
        launcher.FeederCopyCheckWords = built.FeederCopyCheckWords;
        launcher.FeederWatch = built.FeederWatch;
        launcher.FeederCopyLeadTaken = built.FeederCopyLeadTaken;
    }
    // The task names the archive and the folder the items go to, not the staging folder.
    launcher.CallerTitle = view.archive;
    launcher.WorkingFolder = built.WorkingFolder;
    // Saved here and restored after RunTask, because the built command may need another backend
    // than the one the form is using.
    const std::string backend = app.BackendKey;
    app.BackendKey = built.backendKey;
    const uint8_t console = app.settings.ConsoleInterfaceModeActive;
    app.settings.ConsoleInterfaceModeActive = uint8_t(built.consoleInterface);
    // Emptied before the start, so that a failure reported by the previous archive's task is not
    // counted against this one.
    app.tasks.result.FailedEntries.clear();
    app.tasks.result.DiskFailure.clear();
    LauncherContext launch = MakeLauncherContext(form);
    // What the run did not write whole is left out before the task window shows its end, so its
    // report names it; a run without that window is checked right after.
    const extract::LeaveOutCheck leaveOut = extract::MakeLeaveOutCheck(
        built, view.archive, ExtractJobOptionsFromForm(form).tools, LongWorkAwayFromWindow(form));
    TFormGwrap* window = form.windows.FormGwrap;
    // The check is captured by value, so the window holds its own copy. It returns the entries
    // left out and passes the reasons back through the last parameter.
    if (window)
        window->LeaveOut = [leaveOut](int32_t& exitCode, const std::vector<std::string>& named,
                                      std::vector<std::string>& reasons) {
            extract::LeftOutEntries leftOut = leaveOut(exitCode, named);
            reasons = std::move(leftOut.reasons);
            return std::move(leftOut.entries);
        };
    // The run's end waits for the archive's outcome (archiveEnded of FormExtractHooks).
    if (window) window->HoldEnd = true;
    extract::ToolRun run;
    run.exitCode =
        RunTask(launch, built.Cmd, built.JobId, view.output.empty() ? built.OutDir : view.output);
    // The check belongs to this archive's command; left in place, it would be applied to the next
    // task the window shows.
    if (window) window->LeaveOut = nullptr;
    // Swapping with the new, empty list takes the entries out of the shared result and leaves that
    // one empty.
    run.failedEntries.swap(app.tasks.result.FailedEntries);
    // Runs whether or not a task window exists. The entries the check returns replace the list the
    // task reported, so run.failedEntries holds the checked result.
    run.failedEntries = leaveOut(run.exitCode, run.failedEntries).entries;
    run.diskFailure = app.tasks.result.DiskFailure;
    if (!built.FeederCmd.empty()) {
        run.feederExitCode = app.tasks.result.FeederExitCode;
        run.feederCopy = app.tasks.result.FeederCopy;
        run.outputTail = app.tasks.result.OutputTail;
    }
    // The title and the text for standard input were meant for this task alone; they are emptied
    // so that a later task does not inherit them.
    launcher.CallerTitle.clear();
    app.settings.ConsoleInterfaceModeActive = console;
    launcher.ArchiverStdinText.clear();
    app.BackendKey = backend;
    // The list file can go only now that the command naming it has ended. A failure to remove it
    // is ignored and leaves the result of the run as it is.
    if (!built.ListFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(built.ListFile, ignored);
    }
    return run;
}

// Gives the job its dialogs, texts and task window. The lambdas keep a reference to the form or
// pointers to its parts, so the hooks must not outlive it. The task window's pointer is read once,
// here: a window assigned to the form later would not receive the end of a run.
extract::ExtractJobHooks FormExtractHooks(TFormKivch& form) {
    MessageDialogs* dialogs = form.windows.FormDlg;
    extract::ExtractJobHooks hooks;
    hooks.run = [&form](const extract::ExtractResult& built, const extract::ToolRunView& view) {
        return RunBuiltExtraction(form, built, view);
    };
    hooks.waitEvents = WaitWithEvents;
    hooks.warn = [dialogs](const std::string& text) { dialogs->ShowWarningMessage(text); };
    hooks.ask = [&form, dialogs](const std::string& relative) {
        const std::string question = relative + " " + TextOf(form, kTextExistsOverwrite);
        // Anything but a clear Yes skips the file, so a dismissed question leaves the existing
        // file alone.
        return dialogs->AskWarningYesNo(question) == mrYes ? extract::OverwritePolicy::Overwrite
                                                           : extract::OverwritePolicy::Skip;
    };
    hooks.confirmAbsolute = [&form, dialogs](const std::vector<std::string>& folders) {
        std::string question = TextOf(form, kTextWritesOutside) + kCrLf;
        for (const std::string& folder : folders)
            question += kCrLf + folder;
        // Yes writes to the folders named in the question, No keeps the items inside the output
        // folder, and any other answer, such as closing the dialog, cancels.
        switch (dialogs->AskWarningYesNoCancel(question)) {
        case mrYes:
            return extract::AbsoluteAnswer::WriteThere;
        case mrNo:
            return extract::AbsoluteAnswer::KeepInside;
        default:
            return extract::AbsoluteAnswer::Cancel;
        }
    };
    const LanguageState* language = &form.state.language;
    hooks.text = [language](int number) { return LauncherText(*language, number); };
    TFormGwrap* window = form.windows.FormGwrap;
    // Counterpart of HoldEnd in RunBuiltExtraction: the window keeps the run open until this call
    // hands it the final code and the delivery lines. Dropping the call would leave the window
    // waiting.
    hooks.archiveEnded = [window](const extract::ArchiveOutcome& outcome) {
        if (window)
            window->EndHeldRun(extract::RunEndCode(outcome), extract::DeliveryLines(outcome));
    };
    AddLongWorkHooks(form, hooks);
    return hooks;
}

void AddLongWorkHooks(TFormKivch& form, extract::ExtractJobHooks& hooks) {
    const extract::WorkAwayFromWindow longWork = LongWorkAwayFromWindow(form);
    hooks.awayFromWindow = longWork.away;
    hooks.onWindow = longWork.onWindow;
}

// Starts from the form's general hooks, replaces the run hook and adds those that depend on this
// job's options and scope. These are captured by reference, which holds because the hooks are
// local and the job ends before this method returns. The outcome is also copied into the form's
// state for later readers.
extract::ExtractJobResult RunExtractJob(TFormKivch& form, const std::vector<std::string>& archives,
                                        const std::string& outputFolder,
                                        const extract::ExtractJobOptions& options,
                                        const ExtractJobScope& scope) {
    AppState& state = form.state;
    // A marker left over from an earlier stop would otherwise end this job at its first check.
    DeleteStopAllMarker(state.folders);
    state.extractJob = {};
    // Read before the progress hook adds its counter, so that the plain title can be put back at
    // the end.
    const std::string caption = form.windowTitle().toStdString();

    extract::ExtractJobHooks hooks = FormExtractHooks(form);
    // Wraps the general run hook: RunBuiltExtraction restores the key that was set before it, and
    // this sets the file browser's key on top, so the archives that follow start from the same
    // one.
    hooks.run = [&form](const extract::ExtractResult& built, const extract::ToolRunView& view) {
        extract::ToolRun run = RunBuiltExtraction(form, built, view);
        form.state.BackendKey = "FILEBROWSER";
        return run;
    };
    hooks.detectEncryption = [&form](const std::string& archive) {
        // A damaged archive, said already, is skipped as a refused password is.
        const int encryption = DetectEncryption(form, archive, "closed");
        return encryption == 4 ? 2 : encryption;
    };
    // The inputs are gathered anew for each archive and folder, so nothing set for one archive
    // carries over to the next.
    hooks.build = [&form, &options, &scope](const std::string& archive, const std::string& folder,
                                            extract::ExtractResult& built) {
        return extract::BuildExtractCommand(JobInputs(form, archive, folder, options, scope),
                                            "neutral", scope.word, true, built);
    };
    // This hook receives no output folder, so the archive's own folder stands in for it.
    hooks.checkInputs = [&form, &options, &scope](const std::string& archive) {
        return JobInputs(form, archive, PathBeforeDelimiter(archive), options, scope);
    };
    // Reading the marker uses it up: the first call after a stop returns true, the next one false.
    // The job therefore has to act on the first true answer.
    hooks.stopRequested = [&state] {
        if (!StopAllMarkerExists(state.folders)) return false;
        DeleteStopAllMarker(state.folders);
        return true;
    };
    // The index counts from zero. At index 0 of 3 the title ends in "1/3" and the queue holds 1
    // and 3. When the index reaches the count, the queue count becomes 0 and the plain title
    // returns.
    hooks.progress = [&form, caption](size_t index, size_t count) {
        form.state.extractJob.QueueIndex = index + 1;
        form.state.extractJob.QueueCount = index < count ? count : 0;
        if (index < count)
            form.setWindowTitle(QString::fromStdString(caption + " " + std::to_string(index + 1) +
                                                       "/" + std::to_string(count)));
        else
            form.setWindowTitle(QString::fromStdString(caption));
        if (form.isVisible()) QApplication::processEvents();
    };

    extract::ExtractJobResult result =
        extract::RunExtractJobItems(archives, outputFolder, options, hooks);
    // The last archives may never have reached the task window (skipped, refused): the window
    // that waited for them ends the job.
    if (form.windows.FormGwrap) form.windows.FormGwrap->EndJobQueue();
    state.extractJob.TaskFailed = result.TaskFailed;
    state.extractJob.TaskErrorCount = result.TaskErrorCount;
    state.extractJob.OutputRoot = outputFolder;
    state.settings.LastOutputPath = outputFolder;
    // The last output folder is remembered after every job, but the last extraction folder only
    // when no archive failed.
    if (result.AllSucceeded()) state.settings.LastExtractPath = outputFolder;
    return result;
}

// Deletes the files that SourcesToDelete picks from the outcomes. Callers check the setting that
// asks for deletion before calling, which is why an empty pick is reported to the user instead of
// passing in silence.
void DeleteSourcesAfterExtraction(TFormKivch& form, const extract::ExtractJobResult& result) {
    AppState& state = form.state;
    MessageDialogs& dialogs = *form.windows.FormDlg;
    const std::vector<std::string> files = extract::SourcesToDelete(result);
    if (files.empty()) {
        // Said only where a deletion was asked: the task window said what failed.
        ShowOriginalsKept(form, result);
        return;
    }
    DeletionContext context(state.folders, state.processOptions, dialogs, state.language);
    context.wipeLevel = state.settings.EraseLevel;
    context.desktopKind = state.system.desktopKind;
    const int mode = DeleteChoiceToMode(state.settings.DeletionMode);
    // Only the value 1 turns the question off. The number in it counts the archives of the job,
    // while the names below it are taken from the files to be deleted.
    if (state.settings.NoDeleteConfirmation != 1) {
        const std::string question =
            TextOf(form, kTextConfirmDeletion) + kCrLf + kCrLf +
            WipeModeWord(mode, context.wipeLevel) + " " + std::to_string(result.archives.size()) +
            " " + TextOf(form, kTextObjects) + ":" + kCrLf + kCrLf + SummaryOf(files);
        if (dialogs.AskWarningYesNo(question) != mrYes) return;
    }
    // The command line is completed before anything is deleted: if one path is refused, the method
    // returns and no file of the list is touched.
    std::string list;
    for (const std::string& file : files)
        if (!AppendEnginePath(context, file, list)) return;
    RunEngineCommand(context,
                     EngineCommand(context) + " WIPE " + WipeModeWord(mode, context.wipeLevel) +
                         " " + list,
                     true);
}

// Returns false when nothing was run, because there is no archive or the output was not accepted,
// and the caller then leaves the page as it is. True means that a run took place, even if archives
// failed in it; failures show in the exit code and in the task window.
bool RunExtractionOfPage(TFormKivch& form) {
    AppState& state = form.state;
    DeleteStopAllMarker(state.folders);
    // Copied, not referenced, because events are handled during the run and the page's own value
    // could change before the deletion check at the end.
    const ExtractPage::ListScope listScope = form.extract->listScope;
    ExtractJobScope scope;
    std::vector<std::string> archives;
    if (listScope.ArchiveItems) {
        // The list stands for items of the open archive: the archive is extracted, at its scope.
        const std::string archive = TextBytes(form.browser->EditOpenIn);
        if (archive.empty()) return false;
        archives.push_back(archive);
        scope.word = listScope.ExtractScope;
        // Entries are read only for "selected". With another scope word they stay empty, and
        // JobInputs then keeps the listing of the page.
        if (scope.word == "selected") scope.entries = JobListPaths(state.jobLists.extract, false);
    } else {
        archives = JobListPaths(state.jobLists.extract, false);
    }
    if (archives.empty()) return false;
    const std::string listOrTest = ListOrTestModeOf(state.settings.SevenZipAltAction);
    if (!listOrTest.empty()) {
        // Nothing is written: each archive of the page is listed or tested in the task window.
        if (listScope.ArchiveItems) {
            ListOrTestOpenArchive(form, listOrTest, scope.word, scope.entries);
        } else {
            // A run started for the page ends with the code of the last archive that failed.
            for (const int code : ListOrTestArchiveFiles(form, listOrTest, archives))
                if (code != 0 && !state.flags.InteractiveSession)
                    state.exitCode = code > 0 ? code : 2;
        }
        return true;
    }
    QLineEdit* edit = form.extract->EditOutExtract;
    const std::optional<std::string> typed = TakeTypedOutput(form, edit, PathBytes(edit));
    // No value means that the typed text was not accepted; the user is back on the page with the
    // list intact.
    if (!typed) return false;
    std::string output = *typed;
    if (output.empty()) {
        // Beside the archive the user opened, or beside each archive file of the list.
        output = listScope.ArchiveItems ? form.browserView->HereFolder()
                                        : PathBeforeDelimiter(archives.front());
        // Written back so that the page shows the folder that is really used.
        SetTextKeepingBytes(edit, output);
    }
    // An Output that cannot be made or written is said before anything runs; the user may
    // choose another, or stays on the page to mend it.
    const std::string typedOutput = output;
    // The output is passed so that it can be changed: the comparison with the typed folder below
    // shows whether another one was chosen.
    if (!EnsureWritableOutput(form, output, true)) return false;
    if (output != typedOutput) {
        AddTrailingBackslash(output);
        SetTextKeepingBytes(edit, output);
    }
    // Hidden while the tools run, as the task window shows the progress.
    const bool wasVisible = form.isVisible();
    form.setVisible(false);
    const extract::ExtractJobResult result =
        RunExtractJob(form, archives, output, ExtractJobOptionsFromForm(form), scope);
    if (wasVisible && state.flags.InteractiveSession) ShowMainWindowAfterRun(form);
    // Matters only for a run without an interactive session. Later failures overwrite earlier
    // ones, and a failure without a positive code counts as 2: codes 3 and then 0 end as 2. When
    // no archive failed, the exit code is left as it was.
    for (const extract::ArchiveOutcome& outcome : result.archives)
        if (!outcome.succeeded && !state.flags.InteractiveSession)
            state.exitCode = outcome.FailureCode() > 0 ? outcome.FailureCode() : 2;
    // A part of an open archive never deletes the archive.
    if (state.settings.DeleteAfterExtraction == 1 && !listScope.ArchiveItems)
        DeleteSourcesAfterExtraction(form, result);
    return true;
}

// Sets the control and then runs its handler explicitly, so that whatever the handler derives from
// the choice follows. It has to come after the run, which reads the chosen action from the
// settings.
void ResetExtractAction(TFormKivch& form) {
    OptionControls& controls = form.state.options.controls;
    controls.SetIndex("ComboBoxActionExtract", 0);
    controls.RunHandler("ComboBoxActionExtract");
}

void RunExtractJobFromPage(TFormKivch& form) {
    // The extraction and the listing of the open archive that follows it are one task: a
    // question their starts raise (zpaq's key) is asked once.
    const platform::StartQuestionTask task;
    // On false the chosen action and the list stay, so the user can correct the output and start
    // again.
    if (!RunExtractionOfPage(form)) return;
    ResetExtractAction(form);
    AppState& state = form.state;
    // A run without an interactive session has no page to return to, so it closes the program just
    // as the auto-close setting does.
    if (!state.flags.InteractiveSession || state.settings.AutoCloseWhenDone == 1)
        Verbs(form).SaveAndClose();
    else
        Verbs(form).ClearExtractPageAndReopen();
}

// Returns false, with nothing changed, when the arguments are not one of its start words plus at
// least one more argument. Once it has taken them on it returns true even on failure, and the exit
// code tells the outcome.
bool ExtractFromCommandLine(TFormKivch& form,
                            const std::function<void(const std::string&)>& notExtracted) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    static const char* const kStarts[] = {"-ext2here", "-ext2newfolder", "-ext2smart",
                                          "-ext2folder", "-ext2neutral"};
    // Argument 0 counts too, so the shortest accepted form has three: the program, "-ext2here" and
    // one item.
    if (state.arguments.size() < 3 ||
        std::find(std::begin(kStarts), std::end(kStarts), word) == std::end(kStarts))
        return false;

    // The session flags are cleared before the items are gathered and the job starts, so that code
    // asking for an interactive session finds none from the first step on.
    form.setWindowState(form.windowState() | Qt::WindowMinimized);
    form.setVisible(false);
    state.flags.InteractiveSession = false;
    state.flags.MainWindowActive = false;
    state.flags.SaveStateOnClose = false;

    ExtractStartOptions given = ReadExtractStartOptions(state.arguments);
    if (GatherExtractionItems(form, FullPathsFrom(state.arguments, given.firstItem)).stopped) {
        state.exitCode = 2;
        return true;
    }
    const bool keepArchives = given.keepArchives;
    std::string output = given.output;
    // A reference, not a copy, so that overwriting it after the run reaches the characters held by
    // the parsed options.
    std::string& password = given.password;
    const std::vector<std::string> archives = JobListPaths(state.jobLists.extract, false);
    if (archives.empty()) {
        state.exitCode = 2;
        return true;
    }
    if (output.empty()) output = PathBeforeDelimiter(archives.front());

    // The form's options are the base and the start word overrides them. "-ext2here" turns the new
    // folder off; "-ext2newfolder" turns it on and keeps a redundant folder; "-ext2smart" and
    // "-ext2folder" turn it on and remove a redundant one. "-ext2neutral" changes nothing.
    extract::ExtractJobOptions options = ExtractJobOptionsFromForm(form);
    if (word == "-ext2here") options.newFolderPerArchive = false;
    if (word == "-ext2newfolder" || word == "-ext2smart" || word == "-ext2folder") {
        options.newFolderPerArchive = true;
        options.removeRedundantFolder = word != "-ext2newfolder";
    }
    // Must happen before the job, which asks about encryption as it reaches the archives. Without
    // a password on the command line the dialog's entries are left as they are.
    if (!password.empty()) form.windows.FormPW->SetEntries(password);
    state.launcher.FromCommandLine = true;
    const extract::ExtractJobResult result = RunExtractJob(form, archives, output, options);
    state.launcher.FromCommandLine = false;
    ForgetPassword(form);
    // Writes zeros over the same length; emptying the string alone would leave its characters in
    // memory.
    password.assign(password.size(), '\0');

    // Options that ask to keep the archives win over the stored setting.
    if (state.settings.DeleteAfterExtraction == 1 && !keepArchives)
        DeleteSourcesAfterExtraction(form, result);
    // Starts from success and lets the last failed archive decide. A positive code such as 3 is
    // passed on as it is; a code of 0 or less becomes 2, and the callback, if given, is told the
    // archive's name in that case alone.
    state.exitCode = 0;
    for (const extract::ArchiveOutcome& outcome : result.archives) {
        if (outcome.succeeded) continue;
        state.exitCode = outcome.FailureCode() > 0 ? outcome.FailureCode() : 2;
        if (outcome.FailureCode() <= 0 && notExtracted) notExtracted(outcome.archive);
    }
    return true;
}
