#include "app/archive/ArchiveJobRun.h"

#include "app/archive/ConversionStage.h"
#include "app/archive/OpenArchiveAdd.h"
#include "app/archive/OpenArchiveUpdate.h"
#include "app/archive/RarDetection.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/jobpages/TaskOptions.h"
#include "app/jobpages/TypedOutputs.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionCommands.h"
#include "app/start/SecondStageStarts.h"
#include "create/ArchiveJob.h"
#include "create/CreateDispatch.h"
#include "create/CreateFolders.h"
#include "create/CreateNames.h"
#include "create/CreationHold.h"
#include "create/MadeArchive.h"
#include "create/PageNaming.h"
#include "create/SfxModule.h"
#include "create/TarPrepass.h"
#include "extract/ArchiveRewrite.h"
#include "extract/ExtractDispatch.h"
#include "listing/BackendChoice.h"
#include "listing/EncryptionProbe.h"
#include "options/FormatChoice.h"
#include "options/SevenZipLists.h"
#include "options/UnitPW.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/FileSystem.h"
#include "platform/RunJournal.h"
#include "platform/StartQuestion.h"
#include "tasks/TaskModes.h"
#include "tasks/TaskOutput.h"
#include "tasks/TaskReport.h"
#include "tasks/UnitGwrap.h"
#include "tools/Deletion.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/ChildEndWait.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/ListFile.h"
#include "util/ProcessLaunch.h"
#include "util/ToolResolver.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEventLoop>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTextAsciiPassword = 56;
constexpr int kTextSeemsEmpty = 133;
constexpr int kTextOriginalsKept = 328;
constexpr int kTextDangerous = 684;
constexpr int kTextFileNotFound = 34;
// How often an update that waits for the browser's listing looks whether it has ended.
constexpr int kListingWaitMs = 20;
// What is kept of a tool's output for its report: its end, where the errors are.
constexpr size_t kReportBytes = 16 * 1024;
constexpr const char* kRarNotFound =
    "rar cannot be found: RAR archives need a compatible rar program in ";
constexpr const char* kRarOptionOff =
    "the rar program is not used while \"RAR\" of the custom format is unchecked";

std::string S(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void ProcessEvents() {
    QApplication::processEvents();
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 128) return false;
    return true;
}

// The password must reach the tool unchanged: ZIP (and RAR in the task window) read it in the
// system's code page, so only ASCII is sure to work there.
bool IsPasswordUsable(TFormKivch& form) {
    const std::string& password = form.windows.FormPW->Password();
    if (password.empty()) return true;
    const OptionControls& c = form.state.options.controls;
    const std::string type = c.ItemText("cbType");
    const bool rarInWindow = type == Text(form, 883) + "/RAR" &&
                             form.state.settings.ConsoleInterfaceModeActive == 2 &&
                             form.state.settings.ConsolePassword != 1;
    if (type == "ZIP" || rarInWindow) return IsAscii(password);
    return true;
}

// The job's progress panel: a green bar of the scaled bar height, empty at first.
void StartJobProgressPanel(TFormKivch& form) {
    QWidget* bar = form.archive->PanelProgressAdd;
    if (!bar) return;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(16, 176, 32));
    bar->setPalette(palette);
    bar->setFixedSize(0, form.state.sizes.ProgressPanelHeight);
}

void SetJobProgress(TFormKivch& form, int percent) {
    QWidget* bar = form.archive->PanelProgressAdd;
    if (bar) bar->setFixedWidth(std::max(0, form.width() * percent / 100));
}

std::string StripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

namespace {

// Keeps the end of what the child writes, read as it comes so that a talkative tool never waits
// on a full pipe.
class ReportReader {
public:
    ReportReader(TFormKivch& form, platform::ChildProcess& child)
        : child_(child), readable_(child.OutputFd(), QSocketNotifier::Read) {
        QObject::connect(&readable_, &QSocketNotifier::activated, &form, [this] {
            std::string chunk;
            child_.ReadAvailable(chunk);
            tail_.Append(chunk);
            if (!child_.OutputOpen()) readable_.setEnabled(false);
        });
    }
    // After the end: the rest, and the whole tail kept.
    std::string Finish() {
        readable_.setEnabled(false);
        std::string rest;
        child_.WaitForExit(&rest);
        tail_.Append(rest);
        return tail_.Text();
    }

private:
    platform::ChildProcess& child_;
    QSocketNotifier readable_;
    OutputTail tail_{kReportBytes};
};

} // namespace

int RunProgramWithEvents(TFormKivch& form, const std::vector<std::string>& words,
                         std::string* report) {
    if (words.empty()) return platform::kExitCannotStart;
    platform::ChildProcess child;
    child.output = report ? platform::OutputMode::CaptureMerged : platform::OutputMode::Discard;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    if (LaunchPreparedProcess(child, form.state.processOptions) != 0) return child.ExitCode();
    std::optional<ReportReader> reader;
    if (report) reader.emplace(form, child);
    WaitForEndWithEvents(child, 15);
    if (reader) *report = reader->Finish();
    return child.ExitCode();
}

int ReadOutputWithEvents(TFormKivch& form, const std::vector<std::string>& words,
                         std::string& output, const std::string& input) {
    if (words.empty()) return platform::kExitCannotStart;
    platform::ChildProcess child;
    child.output = platform::OutputMode::CaptureSeparately;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.inputPipe = !input.empty();
    if (LaunchPreparedProcess(child, form.state.processOptions) != 0) return child.ExitCode();
    if (child.inputPipe) {
        child.WriteInput(input);
        child.CloseInput();
    }
    std::string errors;
    while (child.Running()) {
        child.WaitForOutput(20);
        child.ReadAvailable(output);
        // Read only so that the pipe never fills.
        child.ReadAvailableErrors(errors);
        errors.clear();
        ProcessEvents();
    }
    return child.WaitForExit(&output, &errors);
}

create::CreateInputs CreateInputsOf(TFormKivch& form) {
    AppState& state = form.state;
    create::CreateInputs in(state.options.controls, state.settings, state.jobLists.add);
    in.formatWord = state.options.FormatWord;
    in.sevenZipMethodWord = state.options.SevenZipMethodWord;
    in.selfExtracting = state.options.SelfExtractingFormat;
    in.tools.BinFolder = state.folders.BinFolder;
    in.tools.ProgramFolder = state.folders.ProgramFolder;
    in.tools.UseSystem7z = state.settings.UseSystem7z;
    in.tools.SevenZipAlias = state.settings.SevenZipAlias;
    in.consoleInterface = state.settings.ConsoleInterfaceModeActive;
    in.password = form.windows.FormPW->Password();
    in.keyfile = form.windows.FormPW->Keyfile();
    in.encryptNames = form.windows.FormPW->CheckBoxEncFn->isChecked();
    in.updatingOpenArchive = state.jobLists.UpdatingOpenArchive;
    in.openArchive = TextBytes(form.browser->EditOpenIn);
    in.rarProgram = RarProgram(form);
    in.rarAvailable = state.RarAvailable;
    // An update of the open RAR archive keeps its name as it is.
    in.keepCustomArchiveName =
        in.updatingOpenArchive && AsciiLowerCase(LowerCaseExtension(in.openArchive)) == ".rar";
    in.scriptPageShown = state.pages.ScriptPageShown;
    in.passwordRequired = state.archiveJob.EncryptionRequested;
    QCheckBox* pipe = form.archive->cbtarpipe;
    in.tarPipeOffered = pipe != nullptr && pipe->isEnabledTo(pipe->parentWidget());
    in.tarArchiveBase = state.jobLists.TarArchiveBase;
    in.tarStagePath = state.jobLists.TarStagePath;
    in.tarStreamWords = state.jobLists.TarStreamWords;
    in.tarStreamSwitchText = state.jobLists.TarStreamSwitchText;
    in.filters = CreationFilters(form);
    in.commandLimit =
        size_t(state.processOptions.commandLengthLimit > 0 ? state.processOptions.commandLengthLimit
                                                           : 32768);
    MessageDialogs* dialogs = form.windows.FormDlg;
    in.hooks.showWarning = [dialogs](const std::string& text) {
        dialogs->ShowWarningMessage(text);
    };
    in.hooks.showError = [dialogs](const std::string& text) { dialogs->ShowErrorMessage(text); };
    const LanguageState* language = &state.language;
    in.hooks.text = [language](int number) { return LauncherText(*language, number); };
    in.hooks.processEvents = ProcessEvents;
    return in;
}

namespace {

std::string TarStageFailureText(const std::string& archive, int stageCode,
                                const std::vector<std::string>& unread) {
    std::string text = archive + " was not made: packing the inputs into a TAR ";
    if (unread.empty()) return text + "failed with exit code " + std::to_string(stageCode);
    text += "left out what could not be read:";
    for (const std::string& input : unread)
        text += "\r\n" + input;
    return text;
}

} // namespace

int RunCreateCommand(TFormKivch& form, const create::CreateCommand& command,
                     const std::function<void()>& inputsDone,
                     const std::function<std::string(int32_t& exitCode)>& afterMade) {
    AppState& state = form.state;
    LauncherContext ctx = MakeLauncherContext(form);
    ctx.backendKey = command.BackendKey;
    ctx.archiveType = state.options.controls.ItemText("cbType");
    state.launcher.OperationWord = command.OperationWord;
    state.launcher.ArchiverStdinText = command.StdinText;
    state.launcher.FeederWords = command.FeederWords;
    state.launcher.FeederCheckText = command.FeederSwitchText;
    // 7z asks for the password and its confirmation; rar reads it once.
    state.launcher.StdinOnce = command.StdinOnce;
    state.launcher.ForceConsole = command.InteractivePassword;
    if (!command.CustomOptionsField.empty())
        state.options.controls.SetText("EditOPcustom", command.CustomOptionsField);
    state.launcher.TotalBytes = int64_t(state.archiveJob.Bytes);
    state.launcher.TotalFiles = int64_t(state.archiveJob.Files);
    state.launcher.TotalFolders = int64_t(state.archiveJob.Folders);
    state.launcher.FromCommandLine = !state.flags.InteractiveSession;
    std::vector<std::string> words = command.Words;
    // Asked before anything is set up, as an extraction asks: a start the user declines (zpaq's
    // key on its command line) makes no archive, and the task window has nothing to run.
    if (!platform::StartAllowed(words.empty() ? platform::SplitCommandWords(command.Cmd, false)
                                              : words)) {
        form.windows.FormDlg->ShowWarningMessage(command.OutPath + " was not made: no key given");
        return 2;
    }
    // The archive's name, its writer lock and its temporaries, as every road takes them.
    create::CreationHold hold(command, words, ResolveSevenZip(ToolLocationsOf(form)).path,
                              *form.windows.FormDlg);
    if (hold.Refused()) return 2;
    create::MadeArchive& made = hold.Made();
    platform::ArchiverTemporary& temporary = hold.Temporary();
    // 7-Zip's own temporary is settled before what was made is looked at: 7-Zip killed at its
    // rename left the archive whole under that temporary alone.
    std::optional<platform::TemporaryEnd> replaced;
    const auto settle = [&temporary, &replaced, &inputsDone](int32_t& exitCode) {
        if (replaced) return;
        if (inputsDone) inputsDone();
        replaced = temporary.End(exitCode);
        // The archive holds the whole of what the run wrote: its work is done.
        if (replaced->outcome == platform::TemporaryOutcome::NamedBack) exitCode = 0;
    };
    if (made.Written() != command.OutPath) state.launcher.WrittenPath = made.Written();
    const create::ProgramRunner list = [&form](const std::vector<std::string>& listWords,
                                               const std::string& input, std::string& output) {
        return ReadOutputWithEvents(form, listWords, output, input);
    };
    TFormGwrap* window = form.windows.FormGwrap;
    // The exit code the tool ended with, before what it made was looked at.
    std::optional<int> toolCode;
    // The task window's end said what became of the archive.
    bool toldInWindow = false;
    // What afterMade said, once it ran: empty when the archive holds what the run made.
    std::optional<std::string> notFinished;
    const auto finish = [&afterMade, &notFinished](int32_t& exitCode) {
        if (!afterMade || notFinished) return;
        notFinished = afterMade(exitCode);
        if (!notFinished->empty()) exitCode = 2;
    };
    if (window)
        window->CheckMade = [&made, &list, &toolCode, &settle, &toldInWindow, &finish,
                             &notFinished](int32_t& exitCode, int32_t feederCode) {
            settle(exitCode);
            toolCode = exitCode;
            toldInWindow = true;
            const create::MadeArchive::Outcome& outcome = made.End(exitCode, feederCode, list);
            exitCode = outcome.exitCode;
            std::vector<std::string> lines = outcome.lines;
            finish(exitCode);
            if (notFinished && !notFinished->empty()) lines.push_back(*notFinished);
            return lines;
        };
    state.tasks.result.FeederExitCode = -1;
    int code =
        RunTask(ctx, command.Cmd, words, command.SwitchText(), command.JobId, command.OutPath);
    if (window) window->CheckMade = nullptr;
    settle(code);
    if (!toolCode) toolCode = code;
    if (const std::string told = extract::ReplacedArchiveText(*replaced); !told.empty())
        form.windows.FormDlg->ShowWarningMessage(told);
    const int feeder = state.tasks.result.FeederExitCode;
    const create::MadeArchive::Outcome& outcome = made.End(code, feeder, list);
    code = outcome.exitCode;
    finish(code);
    if (notFinished && !notFinished->empty()) {
        code = 2;
        // Said once: by the task window's end where that window stays to be read.
        if (!toldInWindow ||
            !TaskKeepsWindowOpen(window->Request().ReportingLevel, code, window->Mode))
            form.windows.FormDlg->ShowErrorMessage(*notFinished);
    }
    // The words of a full disk give the code, whatever code the tool gave it.
    if (code != 0 && !state.tasks.result.DiskFailure.empty())
        code = ExitCodeOfDiskFailure(code, false);
    // A TAR stage ended by its closed pipe only followed the compressor's own failure.
    if (!command.FeederWords.empty() && code != 0 && feeder != 0 &&
        code != platform::kExitStoppedByUser && feeder != 128 + SIGPIPE) {
        // The stage's own words say why no archive was made.
        form.windows.FormDlg->ShowErrorMessage(
            TarStageFailureText(command.OutPath, feeder, state.tasks.result.UnreadInputs));
    } else if (!outcome.lines.empty() && *toolCode == 0) {
        // The tool said it succeeded: that its archive is not whole (or not under its name) is
        // said where the user looks after the run. A failure of its own was shown as such.
        std::string text;
        for (const std::string& line : outcome.lines)
            text += (text.empty() ? "" : "\r\n") + line;
        // An archive kept under its name with something to say is a warning. A failure is said
        // once: by the task window's end where that window stays to be read.
        const bool failureShown =
            toldInWindow &&
            TaskKeepsWindowOpen(window->Request().ReportingLevel, code, window->Mode);
        if (code == 1)
            form.windows.FormDlg->ShowWarningMessage(text);
        else if (!failureShown)
            form.windows.FormDlg->ShowErrorMessage(text);
    }
    return code;
}

int TestCreatedArchive(TFormKivch& form, const std::string& archive) {
    if (archive.empty()) return -1;
    AppState& state = form.state;
    std::string backend;
    listing::BackendChoiceState choice;
    listing::GetBackendForPath(archive, backend, choice);
    if (backend != "UN7Z" && backend != "UNARC" && backend != "UNZPAQ" &&
        !listing::IsStreamToolKey(backend))
        return -1;
    if (listing::IsEmptyArchiveFile(archive))
        form.windows.FormDlg->ShowWarningMessage(archive + "\r\n\r\n" +
                                                 Text(form, kTextSeemsEmpty));
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.backendKey = backend;
    in.openArchive = archive;
    in.archive = archive;
    extract::ExtractResult out;
    if (extract::BuildExtractCommand(in, "test", "all", false, out) != 0) return -1;
    LauncherContext ctx = MakeLauncherContext(form);
    ctx.backendKey = backend;
    state.launcher.OperationWord = "test";
    // The task names the archive just made, not what the browser shows meanwhile.
    state.launcher.CallerTitle = archive;
    state.launcher.ArchiverStdinText = out.ArchiverStdinText;
    state.launcher.StdinOnce = false;
    std::error_code ignored;
    const auto size = std::filesystem::file_size(archive, ignored);
    state.launcher.TotalBytes = ignored ? 0 : int64_t(size);
    const int code = RunTask(ctx, out.Cmd, out.JobId, out.OutDir);
    if (!out.ListFile.empty()) std::filesystem::remove(out.ListFile, ignored);
    return code;
}

namespace {

// The TAR stage of "TAR before": 7z packs the inputs, and the list then holds the TAR alone (the
// inputs are deleted, when asked, only after the archive made of it is whole).
int RunTarPrepassOnForm(TFormKivch& form, const create::ArchiveJobOptions& job,
                        std::string& tarPath, platform::TemporaryFolderBeside& tarFolder) {
    AppState& state = form.state;
    MessageDialogs& dialogs = *form.windows.FormDlg;
    state.jobLists.TarPrepassDone = true;
    create::CreateInputs in = CreateInputsOf(form);
    // zstd and brotli read the TAR from a pipe: no TAR file, no second pass over the data. The
    // inputs' deletion keeps the road through a TAR file, so it follows a whole TAR only.
    const std::string backend =
        create::FindCreateBuilder(in, state.options.controls.ItemText("cbType")).backendKey;
    if (!job.deleteInputs && (backend == "ZSTD" || backend == "BROTLI")) {
        in.streamTar = true;
        create::CreateCommand command;
        if (create::BuildTarPrepassCommand(in, "all", command) != 0) return -1;
        state.jobLists.TarStreamWords = command.Words;
        state.jobLists.TarStreamSwitchText = command.SwitchText();
        state.jobLists.TarStreamListFile = command.ListFile;
        state.jobLists.TarArchiveBase = create::TarPrepassPlannedName(in);
        tarPath.clear();
        return 0;
    }
    create::TarPrepassHooks hooks;
    hooks.run = [&form](const create::CreateCommand& command, std::string& report) {
        AppState& state = form.state;
        if (IsUnsafeCommandLine(command.SwitchText(), state.processOptions.metacharacterMode) !=
            0) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " +
                                                     command.Cmd);
            return -1;
        }
        // The TAR stage has no measure of its own: a counter runs the bar while 7z works.
        int counter = 0;
        QTimer tick;
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, &form, [&form, &counter] {
            counter = counter % 100 + 1;
            SetJobProgress(form, counter);
        });
        tick.start();
        return RunProgramWithEvents(form, command.Words, &report);
    };
    hooks.replaceInputs = [&form](const std::string& tar) {
        form.state.jobLists.add.Clear();
        AddPathsToAddList(form, {tar});
        UpdateAddListStatus(form, true);
    };
    hooks.showError = [&dialogs](const std::string& text) { dialogs.ShowErrorMessage(text); };
    create::TarPrepassResult result =
        create::RunTarBeforeCompression(in, "all", job.deleteInputs, hooks);
    tarPath = result.tarPath;
    tarFolder = std::move(result.tarFolder);
    state.jobLists.TarArchiveBase = result.plannedName;
    state.jobLists.TarStagePath = result.exitCode == 0 ? result.tarPath : std::string();
    return result.exitCode;
}

// A converted row keeps the name of the archive it came from.
void NameAfterConvertedArchive(AppState& state, const ConversionStageResult& conversion,
                               size_t index) {
    const auto found = conversion.convertedRows.find(state.jobLists.add.Row(index).path);
    if (found == conversion.convertedRows.end()) return;
    OptionsContext options = OptionsOf(state);
    OptionControls& c = state.options.controls;
    const std::string& base = found->second.archiveBase;
    c.SetText("EditAddFilename", base.substr(base.find_last_of('/') + 1));
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(options, c.Text("EditAddFilename")));
}

// A name the user typed for the archive is taken as the extract page takes its Output
// (TakeTypedOutput), then split again into folder and name; a folder typed alone ("~", "/",
// "dir/") keeps the default name inside it. False, once the reason was said, for a name that
// cannot be used.
bool TakeTypedArchiveName(TFormKivch& form, OptionsContext& options) {
    OptionControls& c = form.state.options.controls;
    const std::string typed = c.Text("EditAddName");
    if (typed.empty() ||
        typed == c.Text("EditAddFilepath") + ComposeArchiveName(options, c.Text("EditAddFilename")))
        return true;
    // Bytes the program set (a folder whose name is not UTF-8) are the path as they are; a text
    // typed is read back to the items on disk it shows.
    const std::optional<std::string> bytes =
        IsUtf8Text(typed) ? PathShownAs(typed) : std::optional<std::string>(typed);
    const std::optional<std::string> taken =
        TakeTypedOutput(form, form.archive->EditAddName, bytes);
    if (!taken) return false;
    if (*taken != typed) c.SetText("EditAddName", *taken);
    return true;
}

} // namespace

bool TakeArchivePageOutput(TFormKivch& form) {
    OptionsContext options = OptionsOf(form.state);
    if (!TakeTypedArchiveName(form, options)) return false;
    // A folder without a name keeps the folder: the default name goes inside it.
    OptionControls& c = form.state.options.controls;
    if (!form.state.jobLists.add.Empty() &&
        (c.Text("EditAddFilepath").empty() || c.Text("EditAddFilename").empty()))
        create::SetDefaultArchiveName(options, form.state.settings.DesktopPath, true,
                                      c.Text("EditAddFilepath"));
    return true;
}

namespace {

// The job's exit code: its last tool's, 2 when it could not build or was refused, -1 when the
// user stopped it before any run.
int RunArchiveJobOnForm(TFormKivch& form) {
    // The job is one task: its creations and their tests ask a question their starts raise once.
    const platform::StartQuestionTask task;
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    MessageDialogs& dialogs = *form.windows.FormDlg;
    if (!IsPasswordUsable(form)) {
        dialogs.ShowWarningMessage(Text(form, kTextAsciiPassword));
        state.exitCode = 2;
        return 2;
    }
    DeleteStopAllMarker(state.folders);
    JobList& list = state.jobLists.add;
    OptionsContext options = OptionsOf(state);
    // The lists show the standard method in place of one this 7-Zip lacks; the task makes no
    // archive with another method than the one asked for.
    if (const std::string method = UnrunnableSevenZipMethod(options); !method.empty()) {
        dialogs.ShowWarningMessage("The 7-Zip of this system has no " + method +
                                   " method, so the archive cannot be made with it: choose "
                                   "another method in the advanced options.");
        state.exitCode = 2;
        return 2;
    }
    if (!TakeArchivePageOutput(form)) {
        state.exitCode = 2;
        return 2;
    }

    // The output folder check of the archive name; the user may pick another folder.
    const std::function<bool()> ensureWritable = [&form, &c] {
        // The program's copy of a TAR is updated where it lies, and its compressed archive is
        // written where that lies: no other folder is taken for either.
        if (form.state.jobLists.UpdatingOpenArchive &&
            !CompressedTarOfStage(form.state, form.browserView->Location()).empty())
            return true;
        std::string folder = c.Text("EditAddFilepath");
        if (folder.empty()) {
            const std::string name = c.Text("EditAddName");
            folder = name.substr(0, name.find_last_of('/') + 1);
        }
        create::FolderCheckHooks check;
        // A folder that is not there yet is made, as the extract page makes its Output.
        check.makeMissing = true;
        check.askYesNo = [&form](const std::string& question) {
            return form.windows.FormDlg->AskWarningYesNo(question) == mrYes;
        };
        check.chooseFolder = [&form](std::string& chosen) {
            FileDialogRequest request;
            request.title = DesignedDialogTitle(form, "SelectDirectoryDialog1");
            request.folder = chosen;
            const std::string picked = AskFolder(&form, request);
            if (picked.empty()) return false;
            chosen = picked;
            AddTrailingBackslash(chosen);
            return true;
        };
        const std::string before = folder;
        if (create::EnsureWritableFolder(folder, check) != 0) return false;
        if (folder != before) {
            OptionsContext options = OptionsOf(form.state);
            SetArchiveOutputFolder(options, folder);
        }
        return true;
    };

    StartJobProgressPanel(form);
    ProcessEvents();
    ConversionStageResult conversion;
    if (c.Checked("CheckBoxConvert")) {
        conversion = RunConversionStage(form, ensureWritable);
        if (!conversion.goOn) {
            if (state.exitCode == 0) state.exitCode = 2;
            ReadAddOptions(state);
            if (!conversion.leavePage) return 2;
            if (!state.flags.InteractiveSession || state.settings.AutoCloseWhenDone == 1)
                Verbs(form).SaveAndClose();
            else
                Verbs(form).ClearAddPageAndReopen();
            return 2;
        }
    }

    // One archive made of one converted row is named after that archive too.
    if (!c.Checked("CheckBoxSeparate") && list.DataRowCount() == 1)
        NameAfterConvertedArchive(state, conversion, 0);

    create::ArchiveJobOptions job;
    job.separate = c.Checked("CheckBoxSeparate");
    job.tarBefore = c.Checked("CheckBoxTarBefore");
    job.deleteInputs = c.Checked("CheckBoxDeleteInputAdd");
    job.deleteMode = DeleteChoiceToMode(c.Index("cbDeleteInputModeAdd"));
    job.deleteModeText = c.ItemText("cbDeleteInputModeAdd");
    job.autoTest = c.Checked("CheckBoxAutoTest");
    job.parallel = c.Checked("CheckBoxParallelArchiving");
    job.noConfirm = c.Checked("CheckBoxNoConf");
    job.halt = c.Checked("CheckBoxAutoHaltA");
    job.updatingExisting = state.jobLists.UpdatingOpenArchive;
    job.isUpx = c.ItemText("cbType") == "UPX";
    job.dataRows = int(list.DataRowCount());

    const std::string formatText = c.ItemText("cbType");
    const std::string savedCaption = S(form.windowTitle());
    create::ArchiveJobHooks hooks;
    hooks.processEvents = ProcessEvents;
    hooks.text = [&form](int number) { return Text(form, number); };
    hooks.ensureWritableOutput = ensureWritable;
    hooks.nameForRow = [&state, &conversion](int row) {
        OptionsContext options = OptionsOf(state);
        state.jobLists.add.currentRow = row;
        create::NameSeparateArchive(options, row);
        NameAfterConvertedArchive(state, conversion, size_t(row - 1));
    };
    // The TAR of "TAR before" lives as long as its compression: it goes once the tool that
    // reads it has ended, before the end is shown, and in any case with the job.
    platform::TemporaryFolderBeside tarFolder;
    // An update of the open archive: its steps, and where the archive shown is a staged TAR,
    // the change of the compressed archive it stands for.
    UpdateStaging staging;
    OpenArchiveChange change(form);
    OpenArchiveAdd add(form);
    hooks.buildAndRun = [&form, formatText, &conversion, &tarFolder, &staging, &change,
                         &add](const std::string& scope, std::string& outPath, int& exitCode) {
        // A TAR takes the files from the program itself, after its last member.
        if (add.WritesItself()) {
            outPath = add.Archive();
            exitCode = add.AddToTar(change.WriteThrough());
            if (exitCode == 0 && !change.Finish()) exitCode = 2;
            return 0;
        }
        create::CreateInputs in = CreateInputsOf(form);
        in.converted = conversion.convertedRows;
        create::DispatchHooks dispatch;
        dispatch.run = [&form, &tarFolder, &staging,
                        &change](const create::CreateCommand& command) {
            std::function<std::string(int32_t&)> afterMade;
            // The staged TAR's change reaches the compressed archive before the end is told.
            if (change.Staged())
                afterMade = [&form, &staging, &change](int32_t& code) {
                    FinishArchiveUpdate(form, staging, 0, code);
                    return change.WriteBack();
                };
            return RunCreateCommand(
                form, command, [&tarFolder] { tarFolder.Remove(); }, afterMade);
        };
        dispatch.addRecentArchive = [&form](const std::string& path) {
            AddRecentArchive(form, path);
        };
        dispatch.showError = [&form](const std::string& text) {
            form.windows.FormDlg->ShowErrorMessage(text);
        };
        dispatch.runProgram = [&form](const std::vector<std::string>& words) {
            return RunProgramWithEvents(form, words);
        };
        dispatch.askYesNo = [&form](const std::string& question) {
            return form.windows.FormDlg->AskWarningYesNo(question) == mrYes;
        };
        return create::BuildAndRunArchiveCommand(in, formatText, scope, outPath, exitCode,
                                                 dispatch);
    };
    hooks.testArchive = [&form](const std::string& archive) {
        return TestCreatedArchive(form, archive);
    };
    hooks.runTarPrepass = [&form, &job, &tarFolder](std::string& tarPath) {
        return RunTarPrepassOnForm(form, job, tarPath, tarFolder);
    };
    hooks.removeFile = [&tarFolder](const std::string&) { tarFolder.Remove(); };
    hooks.showError = [&dialogs](const std::string& text) { dialogs.ShowErrorMessage(text); };
    hooks.takeStopAllMarker = [&state] {
        if (!StopAllMarkerExists(state.folders)) return false;
        DeleteStopAllMarker(state.folders);
        return true;
    };
    hooks.itemStarted = [&form, savedCaption](int row, int rows) {
        form.setWindowTitle(QString::fromStdString(savedCaption + " (" + std::to_string(row) + "/" +
                                                   std::to_string(rows) + ")"));
    };
    hooks.progress = [&form](int percent) { SetJobProgress(form, percent); };
    hooks.setMainVisible = [&form](bool on) {
        if (form.state.flags.MainWindowActive && form.state.flags.InteractiveSession)
            form.setVisible(on);
    };
    hooks.pause = [](int ms) {
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        wait.exec();
    };
    // The inputs as the user gave them, for their deletion at the end: "TAR before" puts its
    // TAR in their place in the list.
    JobList inputs(JobListKind::Add);
    if (job.deleteInputs) {
        inputs.SetRows(list.Rows());
        inputs.currentRow = list.currentRow;
    }
    hooks.inputSummary = [&inputs](int& count) {
        std::string text;
        count = 0;
        create::GetAddListSummary(inputs, count, text);
        return text;
    };
    hooks.askYesNo = [&dialogs](const std::string& question) {
        return dialogs.AskWarningYesNo(question) == mrYes;
    };
    hooks.showOriginalsKept = [&form, &dialogs] {
        dialogs.ShowErrorMessage(Text(form, kTextOriginalsKept));
    };
    hooks.wipeInputs = [&form, &inputs](int mode) {
        DeletionContext deletion = MakeDeletionContext(form);
        std::string cmd;
        WipeInputsOfAddList(deletion, inputs, false, mode, 1, cmd);
    };

    if ((state.jobLists.UpdatingOpenArchive && (!change.Begin() || !add.Begin())) ||
        !PrepareArchiveUpdate(form, staging, add.WritesItself())) {
        CleanConversionFoldersOnForm(form, conversion.record);
        ReadAddOptions(state);
        Verbs(form).ClearAddPageAndReopen();
        return -1;
    }
    create::ArchiveJobResult result = create::RunArchiveJob(job, hooks);
    FinishArchiveUpdate(form, staging, result.CreationBuildResult, result.lastExitCode);
    // Whatever the archiver said: the archive holds the files, or what it held.
    if (add.Settle(result.CreationBuildResult != 0 ? 2 : result.lastExitCode) != 0 &&
        result.lastExitCode == 0)
        result.lastExitCode = 2;
    const bool conversionLeftovers = CleanConversionFoldersOnForm(form, conversion.record) > 0;
    state.jobLists.TarPrepassDone = false;
    state.jobLists.TarArchiveBase.clear();
    state.jobLists.TarStagePath.clear();
    state.jobLists.TarStreamWords.clear();
    state.jobLists.TarStreamSwitchText.clear();
    if (!state.jobLists.TarStreamListFile.empty()) {
        RemoveListFile(state.jobLists.TarStreamListFile);
        state.jobLists.TarStreamListFile.clear();
    }
    form.setWindowTitle(QString::fromStdString(savedCaption));
    // A refused build, or an output folder the user gave up on, made nothing: the run failed.
    const bool refused = result.CreationBuildResult != 0 || result.ended;
    if (result.lastExitCode != 0)
        state.exitCode = result.lastExitCode;
    else if ((refused || conversionLeftovers) && state.exitCode == 0)
        state.exitCode = 2;
    if (state.flags.InteractiveSession && form.state.flags.MainWindowActive) form.show();
    ReadAddOptions(state);
    const int jobCode =
        result.lastExitCode != 0 ? result.lastExitCode : (refused || conversionLeftovers ? 2 : 0);
    if (result.ended) return jobCode;
    if (result.CreationBuildResult != 0) return jobCode; // the page stays as it is
    if (!state.flags.InteractiveSession || state.settings.AutoCloseWhenDone == 1)
        Verbs(form).SaveAndClose();
    else
        Verbs(form).ClearAddPageAndReopen();
    return jobCode;
}

// The inputs' size against the free space where the archive goes (and of the work path): true
// when the user was warned and did not go on.
bool FreeSpaceDeclined(TFormKivch& form) {
    if (!form.browserView) return false;
    browser::BrowserViewState& view = form.state.browserView;
    view.RequiredBytes = int64_t(form.state.archiveJob.Bytes);
    form.browserView->UpdateFreeSpaceTexts(form.state.options.controls.Text("EditAddName"));
    const bool declined = form.browserView->FreeSpaceWarning();
    view.RequiredBytes = 0;
    return declined;
}

// The browser lists a folder of the open archive on a worker while the window stays live: an
// update started meanwhile waits for that listing, so it acts on the folder the user entered and
// never runs inside it. The task counts as running while it waits.
bool WaitsForTheListing(TFormKivch& form) {
    AppState& state = form.state;
    if (!state.jobLists.UpdatingOpenArchive || !state.browserView.InBusyState) return false;
    state.pages.ArchiveTaskRunning = true;
    auto* waiting = new QTimer(&form);
    waiting->setInterval(kListingWaitMs);
    QObject::connect(waiting, &QTimer::timeout, &form, [&form, waiting] {
        if (form.state.browserView.InBusyState) return;
        waiting->deleteLater();
        form.state.pages.ArchiveTaskRunning = false;
        // The page names the folder the update goes to.
        if (form.state.jobLists.UpdatingOpenArchive) SetUpdateModeLayout(form, false);
        StartArchiveTask(form);
    });
    waiting->start();
    return true;
}

} // namespace

int StartArchiveTask(TFormKivch& form) {
    AppState& state = form.state;
    if (state.pages.ArchiveTaskRunning || WaitsForTheListing(form)) return -1;
    state.pages.ArchiveTaskRunning = true;
    SetMainWindowBodyEnabled(form, false);
    CancelPendingWorkFolder(state);
    int code = -1;
    if (!state.jobLists.add.Empty() && FreeSpaceDeclined(form)) {
        ClearAddList(form);
        if (state.exitCode == 0) state.exitCode = 2;
    }
    if (state.jobLists.add.Empty()) {
        if (state.pages.KeepAddOptionsOnce) {
            state.pages.KeepAddOptionsOnce = false;
            ApplyAddOptionsToGui(state);
        } else {
            ReadAddOptions(state);
        }
        if (state.flags.InteractiveSession)
            Verbs(form).ClearAddPageAndReopen();
        else
            Verbs(form).SaveAndClose();
    } else {
        // Read before the job: the page is reset when the job leaves it.
        const bool halt = state.options.controls.Checked("CheckBoxAutoHaltA");
        code = RunArchiveJobOnForm(form);
        ShutdownAfterTask(form, halt);
    }
    SetMainWindowBodyEnabled(form, true);
    state.pages.ArchiveTaskRunning = false;
    return code;
}

namespace {

struct FormatSwitch {
    const char* word;
    const char* format; // cbType text; "sfx7z", "sfxarc" and "rar" stand for language texts
    bool keepInputs;
    bool mail;
    bool separate;
    bool encrypt = false; // the Kiv cascade's first stream, then the password window
};

const FormatSwitch kFormatSwitches[] = {
    {"-add27z", "7Z", false, false, false},
    {"-add27zmail", "7Z", false, true, false},
    {"-add27zi", "7Z", true, false, false},
    {"-add27zmaili", "7Z", true, true, false},
    {"-add2separate7z", "7Z", false, false, true},
    {"-add2separate7zi", "7Z", true, false, true},
    {"-add2zip", "ZIP", false, false, false},
    {"-add2zipmail", "ZIP", false, true, false},
    {"-add2zipi", "ZIP", true, false, false},
    {"-add2zipmaili", "ZIP", true, true, false},
    {"-add2separatezip", "ZIP", false, false, true},
    {"-add2separatezipi", "ZIP", true, false, true},
    {"-add2sfx7z", "sfx7z", false, false, false},
    {"-add2sfx7zmail", "sfx7z", false, true, false},
    {"-add2sfx7zi", "sfx7z", true, false, false},
    {"-add2sfx7zmaili", "sfx7z", true, true, false},
    {"-add2bzip2", "BZip2", false, false, false},
    {"-add2gzip", "GZip", false, false, false},
    {"-add2tar", "TAR", false, false, false},
    {"-add2wim", "WIM", false, false, false},
    {"-add2xz", "XZ", false, false, false},
    {"-add2brotli", "Brotli", false, false, false},
    {"-add2zstd", "Zstd", false, false, false},
    {"-add2zpaq", "*PAQ", false, false, false},
    {"-add2kiv", "KIV", false, false, false},
    {"-add2kivi", "KIV", true, false, false},
    {"-add2crypt", "KIV", false, false, false, true},
    {"-add2crypti", "KIV", true, false, false, true},
    {"-add2arc", "ARC", false, false, false},
    {"-add2sfxarc", "sfxarc", false, false, false},
    {"-add2rar", "rar", false, false, false},
};

const FormatSwitch* FindFormatSwitch(const std::string& word) {
    for (const FormatSwitch& entry : kFormatSwitches)
        if (word == entry.word) return &entry;
    return nullptr;
}

// The switches of the archive start that are no items.
bool IsArchiveSwitch(const std::string& word) {
    static const char* kOthers[] = {
        "-add2archive",        "-add2arc",     "-add2split",  "-add2archive-add",
        "-add2archive-update", "-add2convert", "-add2brotli", "-add2convimm",
        "-add2crypt",          "-add2crypti",  "-add2kiv",    "-add2kivi",
        "-add2sfxarc",         "-add2rar",     "-add2zstd",   "-add2zpaq"};
    for (const char* other : kOthers)
        if (word == other) return true;
    return FindFormatSwitch(word) != nullptr;
}

} // namespace

bool RarFormatOffered(TFormKivch& form, const std::string& format) {
    AppState& state = form.state;
    // The list offers "Custom/RAR" only with a rar to run: without it the page would show the
    // custom panel over another format.
    if (state.options.controls.IndexOf("cbType", format) >= 0) return true;
    form.windows.FormDlg->ShowErrorMessage(
        state.RarAvailable ? format + ": " + kRarOptionOff
                           : std::string(kRarNotFound) + state.folders.BinFolder + "rar/");
    return false;
}

namespace {

// Self-extracting 7Z from the command line: without the module the run is refused before it
// starts, with the reason.
bool SfxModuleOffered(TFormKivch& form) {
    AppState& state = form.state;
    const int index = state.options.controls.Index("RadioGroup7zSFX");
    if (index < 0 || index > 2) return true;
    ToolLocations tools;
    tools.BinFolder = state.folders.BinFolder;
    tools.ProgramFolder = state.folders.ProgramFolder;
    const create::SfxModule module = create::FindSfxModule(tools, index);
    if (!module.path.empty()) return true;
    form.windows.FormDlg->ShowErrorMessage(create::SfxModuleMissingText(module));
    return false;
}

} // namespace

bool IsAddToFormatSwitch(const std::string& word) {
    return FindFormatSwitch(word) != nullptr;
}

FormatModeResult RunAddToFormatMode(TFormKivch& form, const std::string& switchWord) {
    AppState& state = form.state;
    OptionControls& c = state.options.controls;
    const FormatSwitch* entry = FindFormatSwitch(switchWord);
    std::string format = c.ItemText("cbType");
    if (entry) {
        const std::string word = entry->format;
        format = word == "sfx7z"    ? Text(form, 1184) + " 7Z"
                 : word == "sfxarc" ? Text(form, 1184) + " ARC"
                 : word == "rar"    ? Text(form, 883) + "/RAR"
                                    : word;
    }
    if (entry && std::string(entry->format) == "rar" && !RarFormatOffered(form, format))
        return FormatModeResult::Refused;
    SetArchiveFormatUI(state, format);
    if (!entry) return FormatModeResult::Ready;
    if (std::string(entry->format) == "sfx7z" && !SfxModuleOffered(form))
        return FormatModeResult::Refused;
    if (entry->keepInputs) c.SetChecked("CheckBoxDeleteInputAdd", false);
    if (entry->encrypt) {
        c.SetIndex("ComboBoxKIVStream", 0);
        c.RunHandler("ComboBoxKIVStream");
        state.archiveJob.EncryptionRequested = true;
        if (BtnPasswordArchiveClick(form) != 0) return FormatModeResult::PasswordCancelled;
    }
    if (entry->mail) c.SetChecked("CheckBoxMailAdd", true);
    if (entry->separate) {
        c.SetChecked("CheckBoxSeparate", true);
        state.optionServices->UpdateSeparateArchiveControls();
    }
    return FormatModeResult::Ready;
}

namespace {

// Items of the command line that do not exist: named on standard error for a run that starts at
// once (it has no window), in the message window for a page left to the user.
void ReportMissingItems(TFormKivch& form, const std::vector<std::string>& missing, bool oneShot) {
    if (missing.empty()) return;
    if (oneShot) {
        for (const std::string& path : missing)
            std::fprintf(stderr, "%s: %s\n", Text(form, kTextFileNotFound).c_str(), path.c_str());
        std::fflush(stderr);
        return;
    }
    std::string names;
    for (const std::string& path : missing)
        names += "\r\n" + path;
    form.windows.FormDlg->ShowWarningMessage(Text(form, kTextFileNotFound) + ":" + names);
}

// A start refused before its job: nothing ran, the program ends with 2.
void RefuseStart(TFormKivch& form) {
    form.state.exitCode = 2;
    form.state.flags.InteractiveSession = false;
    Verbs(form).CloseMainForm();
}

} // namespace

bool RunArchiveStartFromCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    const std::string first = state.Argument(1);
    const bool split = first == "-add2split";
    // Two or more arguments that no other start took: every one is an item.
    const bool plainItems = state.arguments.size() > 2 && !IsArchiveSwitch(first);
    const bool convertAtOnce = first == "-add2convimm";
    const bool convert = first == "-add2convert" || convertAtOnce;
    const bool pageOnly = first == "-add2archive" || first == "-add2archive-add" ||
                          first == "-add2archive-update" || split || plainItems ||
                          first == "-add2convert";
    if (!IsAddToFormatSwitch(first) && !pageOnly && !convertAtOnce) return false;
    OptionControls& c = state.options.controls;
    Verbs(form).SetMainPage("archive");
    const bool itemsGiven = state.arguments.size() > 2;
    if (itemsGiven) {
        std::vector<std::string> paths;
        std::vector<std::string> missing;
        for (size_t i = 1; i < state.arguments.size(); ++i) {
            const std::string& argument = state.arguments[i];
            if (IsArchiveSwitch(argument)) continue;
            std::error_code ignored;
            std::string full = std::filesystem::absolute(argument, ignored).lexically_normal();
            full = StripSlashes(full);
            struct stat info {};
            if (::lstat(full.c_str(), &info) != 0) {
                missing.push_back(full);
                continue;
            }
            if (S_ISDIR(info.st_mode)) full += "/";
            paths.push_back(full);
        }
        AddPathsToAddList(form, paths);
        ReportMissingItems(form, missing, !pageOnly);
    }
    if (convert) {
        c.SetChecked("CheckBoxConvert", true);
        c.SetChecked("CheckBoxSeparate", true);
        state.optionServices->UpdateSeparateArchiveControls();
    }
    if (convertAtOnce) {
        // No recount here: it would undo the conversion boxes of a one-stream format.
        state.flags.InteractiveSession = false;
        const bool nothingToDo = state.jobLists.add.Empty();
        StartArchiveTask(form);
        if (nothingToDo) state.exitCode = 2;
        Verbs(form).CloseMainForm();
        return true;
    }
    if (pageOnly) {
        // The page is filled and left to the user.
        const int action = first == "-add2archive-add"      ? 1
                           : first == "-add2archive-update" ? 2
                                                            : -1;
        if (action > 0) {
            c.SetIndex("ComboBox7zFun", action);
            c.RunHandler("ComboBox7zFun");
            c.SetIndex("cbAct", action);
            c.RunHandler("cbAct");
        }
        if (split) {
            SetArchiveFormatUI(state, Text(form, 1206));
        }
        UpdateAddListStatus(form, true);
        state.flags.InteractiveSession = false;
        state.flags.RememberFormatChoice = true;
        return true;
    }
    const FormatModeResult mode = RunAddToFormatMode(form, first);
    if (mode == FormatModeResult::Refused ||
        (mode == FormatModeResult::PasswordCancelled && itemsGiven)) {
        RefuseStart(form);
        return true;
    }
    // The items given were counted as they were added: their status is redone for the chosen
    // format (a single-stream one takes "TAR before") without a second walk of their trees.
    if (!itemsGiven)
        RefreshTaskList(form, "");
    else if (!state.jobLists.add.Empty())
        UpdateAddListStatus(form, true);
    c.SetIndex("cbSplit", 0);
    c.RunHandler("cbSplit");
    state.flags.InteractiveSession = false;
    if (!itemsGiven) {
        state.flags.RememberFormatChoice = false;
        return true;
    }
    const bool nothingToDo = state.jobLists.add.Empty();
    StartArchiveTask(form);
    if (nothingToDo) state.exitCode = 2;
    Verbs(form).CloseMainForm();
    return true;
}

void ConnectArchiveJob(TFormKivch& form) {
    QObject::connect(form.archive->ButtonArchiveOK, &QPushButton::clicked, &form,
                     [&form] { StartArchiveTask(form); });
}
