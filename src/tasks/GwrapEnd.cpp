// The end of a task-window run: result texts, the quiet result of an information listing, the two
// endings, and the window's handlers (stop, pause, stop all, delete input, explore, save).
#include "config/ProgramFolders.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/OpenWithApplication.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ProcessControl.h"
#include "tasks/TaskModes.h"
#include "tasks/TaskReport.h"
#include "tasks/TaskReportModel.h"
#include "tasks/UnitGwrap.h"
#include "util/ChildEndWait.h"
#include "util/CommandLineSafety.h"
#include "util/FileDialogs.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"
#include "util/ToolErrorLines.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

namespace {

const QColor kFailedColor(224, 32, 32);
const QColor kRunningColor(16, 176, 32);
const QColor kPausedColor(240, 176, 0);
// English only: the language file's text groups have fixed counts that other files rely on.
constexpr const char* kNotExtracted = "Not extracted:";
constexpr const char* kItemsNotExtracted = "item(s) not extracted";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

std::string SizeText(uint64_t bytes, int byteUnit) {
    return FormatByteSize(std::to_string(bytes), byteUnit);
}

std::optional<uint64_t> OutputSizeOf(const std::string& path) {
    if (path.empty() || !platform::IsFile(path)) return std::nullopt;
    return MeasureOutputSize(path);
}

// What parse finds in the tool's lines (the entries it names as not extracted whole, the inputs
// it could not read), each once, in order: on its output, and on the tail of its error output
// (cabextract names a file it could not write there).
std::vector<std::string> FoundInLines(const TaskOutput& output, const std::string& errors,
                                      std::string (*parse)(std::string_view)) {
    std::vector<std::string> found;
    std::unordered_set<std::string> seen;
    const auto add = [&](std::string_view line) {
        std::string item = parse(line);
        if (!item.empty() && seen.insert(item).second) found.push_back(std::move(item));
    };
    for (size_t i = 0; i < output.LineCount(); ++i)
        add(output.Line(i));
    for (const std::string& line : SplitOutputLines(errors))
        add(line);
    return found;
}

// Why the disk failed the run's writes, in the system's words (DiskFailureReason): from the
// tool's lines, its error output, or what the check of what it wrote found.
std::string DiskFailureOfRun(const TaskOutput& output, const std::string& errors,
                             const std::vector<std::string>& found) {
    for (const std::string& row : found)
        if (std::string reason = DiskFailureReason(row); !reason.empty()) return reason;
    if (std::string reason = DiskFailureReason(errors); !reason.empty()) return reason;
    for (size_t i = 0; i < output.LineCount(); ++i)
        if (std::string reason = DiskFailureReason(output.Line(i)); !reason.empty()) return reason;
    return {};
}

} // namespace

TFormGwrap::~TFormGwrap() {
    if (ExitCodeSink) ExitCodeSink(Result().ExitCode);
}

void TFormGwrap::ShowEndOfRun(int32_t exitCode, int64_t elapsedMs) {
    TaskRequest& request = Request();
    TaskResult& result = Result();
    const TaskWindowSettings& settings = WindowSettings();
    result.Mode = Mode;
    result.FailedEntries.clear();
    result.UnreadInputs.clear();
    if (exitCode != 0 && exitCode != platform::kExitStoppedByUser) {
        const std::string errors = errorTail_.Text();
        result.FailedEntries = FoundInLines(report_->output, errors, FailedEntryOfToolLine);
        result.UnreadInputs = FoundInLines(report_->output, errors, UnreadInputOfToolLine);
    }
    // What the extraction leaves out is known before the end is shown, so the report names it
    // (and a tool that ended with 0 after cutting a file short ends as failed).
    std::vector<std::string> leftOut;
    std::vector<std::string> found; // what the checks of what the run wrote found
    if (LeaveOut && exitCode != platform::kExitStoppedByUser) {
        std::vector<std::string> rows;
        leftOut = LeaveOut(exitCode, result.FailedEntries, rows);
        found = rows;
        for (const std::string& entry : leftOut)
            rows.push_back(std::string(kNotExtracted) + " " + entry);
        report_->AddRows(rows);
    }
    // What a creation made is whole under its name, or the report and the end say what it is.
    std::vector<std::string> made;
    if (CheckMade) {
        made = CheckMade(exitCode, result.FeederExitCode);
        report_->AddRows(made);
        found.insert(found.end(), made.begin(), made.end());
    }
    // A disk that failed the run's writes is what failed it, as an error, whatever the tool's
    // code says (brotli's, lzip's and zpaq's 1 is no 7-Zip warning) and whatever it said on the
    // way (7-Zip first tries a self-extracting archive as a program).
    const bool readsArchive = request.Operation == "test" || request.Operation == "list" ||
                              request.Operation == "extract";
    std::string diskFailure;
    if (exitCode != 0 && exitCode != platform::kExitStoppedByUser && !StopRequested) {
        diskFailure = DiskFailureOfRun(report_->output, errorTail_.Text(), found);
        if (!diskFailure.empty()) exitCode = ExitCodeOfDiskFailure(exitCode, readsArchive);
    }
    result.DiskFailure = diskFailure;
    result.ExitCode = exitCode;
    // A task from the command line that ended as it should hides at once: its finished look is
    // not drawn for no one to see.
    const bool drawEnd =
        !CommandLineFlag || TaskKeepsWindowOpen(request.ReportingLevel, exitCode, Mode);

    ShapeProgress->resize(std::max(width() - 3, 0), ShapeProgress->height());
    if (request.IsLastItem)
        ShapeGlobalProgress->resize(std::max(width() - 3, 0), ShapeGlobalProgress->height());
    if (drawEnd) QApplication::processEvents();
    // A clock that did not move counts as one millisecond and is shown as it is.
    const uint64_t divisorMs = static_cast<uint64_t>(std::max<int64_t>(elapsedMs, 1));

    // A creation that kept its archive with something to say (inputs that changed while they
    // were added) ended with a warning in its own words, not in 7-Zip's.
    const bool keptWithWarning = exitCode == 1 && !made.empty() && !StopRequested;
    keptWithWarning_ = keptWithWarning;
    const std::string exitText =
        keptWithWarning ? "1: " + texts.Text(LtWarning) + ": " + made.front()
                        : GetExitCodeText(exitCode, StopRequested, MaskedCommandLine(), texts);
    if (exitCode != 0) {
        // Damage is said with the tool's words, whatever its exit code would mean to 7-Zip.
        const bool saysDamage = readsArchive && !StopRequested && diskFailure.empty();
        const std::string damaged = saysDamage
                                        ? DamagedArchiveStatus(report_->output, errorTail_.Text(),
                                                               exitCode, request.InputPath)
                                        : "";
        // A wrong password is said where the user looks first, not only in the report.
        const std::string wrongPassword =
            damaged.empty() && diskFailure.empty()
                ? WrongPasswordStatus(report_->output, request.PasswordGiven && readsArchive, texts,
                                      errorTail_.Text())
                : "";
        // The tool's own words that the password is wrong are the reason: they stand in place of
        // the code's general words, as damage does.
        const bool toolSaysWrong =
            !wrongPassword.empty() && !StopRequested &&
            wrongPassword == WrongPasswordWords(report_->output, errorTail_.Text());
        // The engine names what it refused (an entry name, a link leading out of the target).
        const std::string engineStatus =
            damaged.empty() && !toolSaysWrong && !StopRequested
                ? EngineRefusalStatus(request.Backend, exitCode, errorTail_.Text())
                : "";
        std::string status = !damaged.empty() ? damaged
                             : toolSaysWrong  ? std::to_string(exitCode) + ": " + wrongPassword
                             : !engineStatus.empty() ? engineStatus
                                                     : exitText;
        // The reason once: where the line of what was made says it, the head does not.
        if (!diskFailure.empty() &&
            (made.empty() || made.front().find(diskFailure) == std::string::npos))
            status += ": " + diskFailure;
        if (!startFailure_.empty()) {
            status += " - " + startFailure_;
            report_->AddRows({startFailure_});
        }
        if (!leftOut.empty())
            status += " - " + std::to_string(leftOut.size()) + " " + kItemsNotExtracted;
        if (!made.empty() && !keptWithWarning) status += " - " + made.front();
        if (!wrongPassword.empty() && !toolSaysWrong) status += " - " + wrongPassword;
        l6->setText(Q(status));
        l6->show();
    } else {
        // The line said the run's state while it ran; a run that ended well has none to say.
        l6->clear();
    }
    if (Mode == kModeQuietListing) {
        if (exitCode != 0) ++JobErrorCount;
        ExtractCommentFromListing(exitCode, exitText);
        return;
    }

    const uint64_t outputSize = OutputSizeOf(runOutputPath_).value_or(0);
    LabelInfo3->setText("");
    if (outputSize == 0) {
        LabelInfo2->setText("--");
    } else {
        LabelInfo2->setText(Q(SizeText(outputSize, settings.ByteUnit)));
        if (InputSize != 0) {
            const uint64_t ratio = outputSize * 100 / InputSize;
            if (ratio >= 1 && ratio <= 100)
                LabelInfo3->setText(
                    "| " +
                    Q(settings.ShowRatio == 1
                          ? settings.Texts.CompressionRatio + " " + std::to_string(ratio)
                          : settings.Texts.Compression + " " + std::to_string(100 - ratio)) +
                    "% ");
        }
    }
    const uint64_t inputSpeed = ItemSize / divisorMs * 1000;
    const uint64_t outputSpeed = outputSize / divisorMs * 1000;
    const std::string elapsed = elapsedMs <= 0 ? std::to_string(elapsedMs) + " ms"
                                               : FormatDuration(std::to_string(elapsedMs));
    l5->setText(LabelInfo3->text() + "| " + Q(elapsed));
    ArrangeStatusSentence();
    // A tool that never started read nothing and wrote nothing: no speed is shown for it.
    if (inputSpeed >= 1 && startFailure_.empty())
        LabelInfo1->setText(LabelInfo1->text() + " @ " +
                            Q(SizeText(inputSpeed, settings.ByteUnit)) + "/s");
    if (outputSpeed >= 1 && startFailure_.empty())
        LabelInfo2->setText(LabelInfo2->text() + " @ " +
                            Q(SizeText(outputSpeed, settings.ByteUnit)) + "/s");
    if (Mode == kModeOwnConsole) {
        const QString started = QLocale::system().toString(
            QDateTime::currentDateTime().addMSecs(-elapsedMs), QLocale::ShortFormat);
        report_->SetRows({S(started) + " - " + exitText, "",
                          texts.Text(LtInput) + " " + S(LabelInfo1->text()),
                          texts.Text(LtOutput) + " " + S(LabelInfo2->text()),
                          S(l6->text()) + " " + S(l5->text())});
    }
    l7->setText(Q(texts.Text(LtInput) + " " + S(LabelInfo1->text()) + " " + texts.Text(LtOutput) +
                  " " + S(LabelInfo2->text())));
    if (exitCode != 0) SetBarColor(kFailedColor);
    // A step of a longer run: the run's end comes with its outcome (EndHeldRun).
    if (HoldEnd) {
        heldStep_ = true;
        return;
    }
    ShowRunEnd(exitCode);
}

void TFormGwrap::EndHeldRun(int32_t exitCode, const std::vector<std::string>& lines) {
    HoldEnd = false;
    if (!heldStep_) return;
    heldStep_ = false;
    report_->AddRows(lines);
    StringGridReport->scrollToBottom();
    if (exitCode != 0) {
        SetBarColor(kFailedColor);
        // The step ended well, what came after it did not: its words, not the tool's code.
        if (l6->isHidden()) {
            l6->setText(Q(lines.empty()
                              ? GetExitCodeText(exitCode, StopRequested, MaskedCommandLine(), texts)
                              : lines.front()));
            l6->show();
        }
    } else {
        // A step that failed was not the end: what came after it made the run whole.
        l6->clear();
        l6->hide();
        SetBarColor(kRunningColor);
    }
    ShowRunEnd(exitCode);
}

void TFormGwrap::ShowRunEnd(int32_t exitCode) {
    TaskRequest& request = Request();
    const TaskWindowSettings& settings = WindowSettings();
    Result().ExitCode = exitCode;
    const bool job = !request.QueuePosition.empty();
    const bool drawEnd =
        !CommandLineFlag || TaskKeepsWindowOpen(request.ReportingLevel, exitCode, Mode);
    // Once the task (or the job's last item) has ended, nothing reads as still running: the
    // first tab is "Status" again and the buttons are the finished set, also while the window
    // shows its result a moment before it hides.
    if (!job || request.IsLastItem) {
        LabelTitle[0]->setText("      " + Q(texts.Text(LtStatus)) + "      ");
        PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
        if (job && exitCode != 0) SelectTab(1);
        ShowFinishedButtons();
    }
    if (exitCode != 0) ++JobErrorCount;
    for (QFrame* bar : ShapeActivity) {
        bar->resize(bar->width(), 0);
        bar->hide();
    }

    std::string prefix = exitCode == 0                              ? texts.Text(LtDone)
                         : exitCode == platform::kExitStoppedByUser ? texts.Text(LtHalted)
                         : keptWithWarning_ && exitCode == 1        ? texts.Text(LtWarning) + ":"
                                                                    : texts.Text(LtErrorPrefix);
    std::string caption = prefix + " " + TitleText;
    if (job) caption = request.QueuePosition + " " + caption;
    if (exitCode != 0 && exitCode != platform::kExitStoppedByUser && Mode != kModeBenchmark) {
        LabelWarning->show();
        LabelSpacer->show();
    }
    setWindowTitle(Q(caption));
    TrayIconTask->setToolTip(Q(caption));
    pm2restore->setText(Q(caption));

    if (Mode == kModeBenchmark) {
        PanelTask->hide();
        std::vector<std::string> bench = BenchmarkLines(report_->AllRows());
        for (size_t i = 0; i < LabelBench.size(); ++i) {
            LabelBench[i]->setText(Q(bench[i]));
            LabelBench[i]->show();
        }
    } else if ((Mode == kModeTest || Mode == kModeListing) && request.Backend != "UNBROTLI" &&
               request.Backend != "UNZSTD" && request.Backend != "UNLZIP") {
        SelectTab(2);
    }

    ShapeProgress->resize(width(), ShapeProgress->height());
    if (!ShapeGlobalProgress->isHidden())
        ShapeGlobalProgress->resize(request.IsLastItem ? width() : request.QueueBarWidth,
                                    ShapeGlobalProgress->height());
    Finished = true;
    if (drawEnd) QApplication::processEvents();
    if (CurrentTab == 1) LabelSpacer->hide();

    if (exitCode != 0 && request.TwoStepExtraction && request.Backend == "UN7Z") {
        LabelKeep->setText(Q(settings.Texts.KeepFiles));
        LabelKeep->setToolTip(Q(settings.Texts.KeepFilesHint));
        if (CurrentTab == 1) LabelKeep->show();
        if (!LabelWarning->isHidden() && CurrentTab == 1) LabelSpacer->show();
    }
    if (request.IsLastItem || !job) {
        if (request.OpenOutputWhenDone == 1 && Mode != kModeTest && Mode != kModeBenchmark &&
            Mode != kModeListing && request.Operation != "extract" &&
            request.Operation != "convert")
            ExploreTaskOutput();
        LabelDeleteInput->setText(Q(settings.Texts.Delete + " " + NameAfterDelimiter(InputName)));
        LabelDeleteInput->setVisible(!InputName.empty());
        PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
    }

    if (TaskKeepsWindowOpen(request.ReportingLevel, exitCode, Mode))
        KeepTaskWindowOpen();
    else
        CloseTaskWindowWhenDone();
}

void TFormGwrap::EndJobQueue() {
    TaskRequest& request = Request();
    // Between a job's items the window waits as a running task; its last run has ended.
    if (!Finished || isHidden() || request.QueuePosition.empty() || request.IsLastItem) return;
    TaskRunning = false;
    request.IsLastItem = true;
    LabelTitle[0]->setText("      " + Q(texts.Text(LtStatus)) + "      ");
    PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
    ShowFinishedButtons();
    if (!ShapeGlobalProgress->isHidden())
        ShapeGlobalProgress->resize(std::max(width() - 3, 0), ShapeGlobalProgress->height());
    if (TaskKeepsWindowOpen(request.ReportingLevel, Result().ExitCode, Mode))
        KeepTaskWindowOpen();
    else
        CloseTaskWindowWhenDone();
}

void TFormGwrap::ExtractCommentFromListing(int32_t code, const std::string& exitText) {
    hide();
    TaskResult& result = Result();
    if (code != 0) {
        if (CommentQuery)
            result.CommentResult.clear();
        else
            Dialogs().ShowInfoMessage(exitText);
    } else {
        // The copy listed in place of the user's archive (a compressed TAR's TAR) has sizes of
        // its own: the packed size is that of the archive the user holds.
        const std::string& copy = Request().InputCopy;
        QuietListingResult quiet =
            ReadQuietListing(report_->AllRows(), InputName, CommentQuery, WindowSettings().ByteUnit,
                             texts, copy, copy.empty() ? std::nullopt : OutputSizeOf(InputName));
        result.CommentResult = quiet.comment;
        if (!CommentQuery) Dialogs().ShowInfoMessage(quiet.message);
    }
    TaskRunning = false;
    close();
}

void TFormGwrap::RememberTaskWindowBounds() {
    if (!isVisible() || isMinimized() || isMaximized()) return;
    TaskResult& result = Result();
    result.WindowLeft = x();
    result.WindowTop = y();
    result.WindowWidth = width();
    result.WindowHeight = height();
}

void TFormGwrap::CloseTaskWindowWhenDone() {
    WaitingForUser = false;
    const bool stays = !ShapeGlobalProgress->isHidden() && !Request().IsLastItem;
    // A task from the command line hides at once: nothing is drawn for no one to see.
    if (stays || !CommandLineFlag) QApplication::processEvents();
    RememberTaskWindowBounds();
    if (stays) return;
    // The short look at the finished window; a task started from the command line ends the
    // program right after, where the pause would only hold up the script that started it.
    if (Request().ReportingLevel != 4 && !CommandLineFlag) WaitMs(500);
    RememberTaskWindowBounds();
    hide();
    Request().RunInBackground = false;
    TrayIconTask->hide();
}

void TFormGwrap::KeepTaskWindowOpen() {
    // A run from the command line that showed no window to anyone ends with its exit code
    // instead of waiting for ever.
    TaskRunning = false;
    if (CommandLineFlag && NobodyCanAnswer()) {
        // What the window would have shown goes where the caller can read it.
        if (Result().ExitCode != 0) {
            const std::string line = "tessaro: " + S(windowTitle()) + ": " + S(l6->text()) + "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
        CloseTaskWindowWhenDone();
        return;
    }
    // Waiting before OK can be seen: an OK handled while the window is shown ends the wait
    // (closeEvent clears it) instead of leaving a wait on a hidden window.
    WaitingForUser = true;
    ShowFinishedButtons();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    QApplication::processEvents();
    Request().RunInBackground = false;
    TrayIconTask->hide();
    QEventLoop wait;
    waitLoop_ = &wait;
    QTimer remember;
    remember.setInterval(100);
    QObject::connect(&remember, &QTimer::timeout, [&] {
        RememberTaskWindowBounds();
        if (!WaitingForUser) wait.quit();
    });
    remember.start();
    if (WaitingForUser) wait.exec();
    waitLoop_ = nullptr;
}

void TFormGwrap::closeEvent(QCloseEvent* event) {
    WaitingForUser = false;
    if (waitLoop_) waitLoop_->quit();
    if (TaskRunning) {
        if (Dialogs().AskWarningYesNoCopy(WindowSettings().Texts.StopAllQuestion) == mrYes) {
            StopAllTasks();
        } else {
            event->ignore();
            return;
        }
    }
    RememberTaskWindowBounds();
    event->accept();
}

void TFormGwrap::reject() {
    close();
}

void TFormGwrap::CloseStep() {
    TaskRunning = false;
    HiddenMark = true;
    close();
}

void TFormGwrap::StopTask() {
    StopRequested = true;
    if (process_ && process_->Running()) {
        process_->Terminate();
        SetBarColor(kFailedColor);
        Paused = false;
        if (runLoop_) runLoop_->quit();
    }
}

void TFormGwrap::TogglePauseTask() {
    Paused = !Paused;
    if (process_ && process_->Running()) {
        if (Paused)
            platform::SuspendProcessGroup(process_->Pid());
        else
            platform::ResumeProcessGroup(process_->Pid());
    }
    const std::string& caption = texts.Text(Paused ? LtResume : LtPause);
    ButtonPause->setText("   " + Q(caption) + "   ");
    pm2pause->setText(Q(caption));
    LabelTitle[0]->setText("      " + Q(texts.Text(Paused ? LtStatus : LtRunningDots)) + "      ");
    PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
    SetBarColor(Paused ? kPausedColor : kRunningColor);
    UpdateTaskStateLine();
}

std::string TFormGwrap::StopAllMarkerFile() const {
    const std::string& configured = WindowSettings().StopAllMarkerPath;
    if (!configured.empty()) return configured;
    ProgramFolders folders;
    InitTempFolders(folders);
    return StopAllMarkerPath(folders);
}

void TFormGwrap::StopAllTasks() {
    ButtonStopAll->hide();
    ButtonPause->hide();
    ButtonStop->hide();
    ButtonOK->show();
    platform::WriteFileAtomically(StopAllMarkerFile(), "");
    StopTask();
    if (Finished) CloseStep();
}

void TFormGwrap::ClearStopAllMarker() {
    ::unlink(StopAllMarkerFile().c_str());
}

void TFormGwrap::WipeTaskInput(WipeKind kind) {
    if (InputName.empty()) return;
    const TaskWindowSettings& settings = WindowSettings();
    std::vector<std::string> command =
        WipeCommand(settings.ProgramFolder, InputName, kind, Request().WipeLevel);
    if (command.empty()) return;
    // The trash is asked about too, as every other trash command of the program asks.
    const std::string& question =
        kind == WipeKind::Recycle ? settings.Texts.MoveToTrash : settings.Texts.DeleteConfirm;
    if (Dialogs().AskWarningYesNo(question + "\n\n" + InputName) != mrYes) return;
    const std::string commandText = QuoteForCommandLine(command[0]) + " WIPE " + command[2] + " " +
                                    QuoteForCommandLine(command[3]);
    if (IsUnsafeCommandLine(commandText, processOptions_->metacharacterMode) != 0) {
        Dialogs().ShowWarningMessage(texts.Text(LtDangerousCommand) + " " + commandText);
        return;
    }
    platform::ChildProcess wipe;
    wipe.executable = command[0];
    wipe.parameters.assign(command.begin() + 1, command.end());
    wipe.output = platform::OutputMode::Discard;
    if (LaunchPreparedProcess(wipe, *processOptions_) != 0) return;
    // Waits for the engine while the window keeps answering.
    WaitForEndWithEvents(wipe, 10);
}

void TFormGwrap::ShowErrorHints() {
    SelectTab(2);
    const bool hasFileName = !runOutputPath_.empty() && runOutputPath_.back() != '/';
    Dialogs().ShowWarningMessage(ErrorHintsText(Mode, hasFileName, StopRequested, texts));
}

void TFormGwrap::SaveTextFile(const std::string& proposedName, const std::string& content) {
    FileDialogRequest ask;
    ask.title = S(SaveDialogTaskTitle);
    ask.fileName = proposedName;
    ask.filter = "Text files (*.txt);;All files (*)";
    if (!runOutputPath_.empty())
        ask.folder =
            DirExistsLoose(runOutputPath_) ? runOutputPath_ : PathBeforeDelimiter(runOutputPath_);
    std::string chosen = AskFileToSave(this, ask);
    if (chosen.empty()) return;
    if (NameAfterDelimiter(chosen).find('.') == std::string::npos) chosen += ".txt";
    // A file that cannot be written leaves no half-written one behind.
    if (!platform::WriteFileAtomically(chosen, content)) {
        const int reason = errno;
        Dialogs().ShowErrorMessage(CannotSaveMessage(chosen, reason));
    }
}

void TFormGwrap::SaveJobLog() {
    JobLogCaptions captions;
    captions.action = S(LabelAction->text());
    captions.sentence = S(l1->text() + l2->text() + " " + l3->text() + l4->text() + l5->text());
    captions.input = S(LabelInfo1->text());
    captions.output = S(LabelInfo2->text());
    captions.state = S(l6->text());
    captions.benchmark = Mode == kModeBenchmark;
    for (QLabel* bench : LabelBench)
        captions.benchLines.push_back(S(bench->text()));
    SaveTextFile(ProposedJobLogName(std::time(nullptr)),
                 ComposeJobLog(report_->AllRows(), captions, texts));
}

void TFormGwrap::SaveJobDefinition() {
    SaveTextFile(ProposedJobDefinitionName(std::time(nullptr)),
                 ComposeJobDefinition(MaskedCommandLine()));
}

void TFormGwrap::ExploreTaskOutput(const std::string& path) {
    std::string item = path.empty() ? runOutputPath_ : path;
    if (Mode == kModeTest || Mode == kModeQuietListing || Mode == kModeListing) item = InputName;
    if (Mode == kModeFullReport && OutputIsFile && platform::IsFile(item + ".tmp")) item += ".tmp";
    if (item.empty() || item == "na") return;
    // The opener shows the item's folder.
    const std::string folder = platform::IsFolder(item) ? item : PathBeforeDelimiter(item);
    platform::OpenWithApplication(folder.empty() ? item : folder, WindowSettings().Opener);
}

void TFormGwrap::ExploreTaskInput() {
    if (OutputIsFile) {
        ExploreTaskOutput();
        return;
    }
    if (InputName.empty()) return;
    platform::OpenWithApplication(PathBeforeDelimiter(InputName), WindowSettings().Opener);
}

void TFormGwrap::ToggleCompact() {
    const bool compact = !ImageTask->isHidden();
    pmCompact->setChecked(compact);
    if (compact) {
        ImageTask->hide();
        resize(minimumSize());
    } else {
        ImageTask->show();
        if (size() == minimumSize()) resize(640, 320);
    }
}

void TFormGwrap::ReduceToTray() {
    Request().RunInBackground = true;
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIconTask->show();
    hide();
}

void TFormGwrap::RestoreFromTray() {
    Request().RunInBackground = false;
    TrayIconTask->hide();
    show();
}

void TFormGwrap::PrepareActivity() {
    const int q = std::max(WindowSettings().JobBarHeight, 1);
    for (size_t i = 0; i < ShapeActivity.size(); ++i) {
        const int height = i == 0 ? 2 + static_cast<int>(std::rand() % (3 * q)) : 2;
        ShapeActivity[i]->setGeometry(ShapeActivity[i]->x(), PanelActivity->height() - height,
                                      ShapeActivity[i]->width(), height);
        ShapeActivity[i]->show();
    }
    activityLastPercent_ = 0;
    tickCounter_ = 0;
}

void TFormGwrap::AnimateTaskActivity() {
    const int q = std::max(WindowSettings().JobBarHeight, 1);
    const int bottom = PanelActivity->height();
    for (size_t i = ShapeActivity.size() - 1; i > 0; --i) {
        const int height = ShapeActivity[i - 1]->height();
        ShapeActivity[i]->setGeometry(ShapeActivity[i]->x(), bottom - height,
                                      ShapeActivity[i]->width(), height);
    }
    const int step = progress.ProgressPercent - activityLastPercent_;
    activityLastPercent_ = progress.ProgressPercent;
    const int second = ShapeActivity[1]->height();
    const int target = step == 0   ? (second < 3 ? 4 : 0)
                       : step == 1 ? 2 * q
                                   : (second == 4 * q ? 3 * q : 4 * q);
    int height = (second + target) / 2;
    if (height % 2 == 1) ++height;
    ShapeActivity[0]->setGeometry(ShapeActivity[0]->x(), bottom - height, ShapeActivity[0]->width(),
                                  height);
}

void TFormGwrap::OnProgressTick() {
    if (RunningFlag) report_->Refresh();
    if (StopRequested || Paused || Finished || !RunningFlag) return;
    if (Mode < kModeOwnConsole) EstimateOutputProgress();
    UpdateTaskStateLine();
    tickCounter_ = tickCounter_ >= 9 ? 1 : tickCounter_ + 1;
    if (tickCounter_ % 4 == 0) AnimateTaskActivity();
}

void TFormGwrap::OnLabelClicked(const QString& name) {
    if (name == "LabelWarning")
        ShowErrorHints();
    else if (name == "LabelSaveReport")
        SaveJobLog();
    else if (name == "LabelSavePJ")
        SaveJobDefinition();
    else if (name == "LabelKeep") {
        if (Request().TwoStepExtraction) Result().KeepFilesRequested = true;
        CloseStep();
    } else if (name == "l2")
        ExploreTaskInput();
    else if (name == "l4")
        ExploreTaskOutput();
    else if (name == "LabelDeleteInput")
        PopupMenuDelete->popup(
            LabelDeleteInput->mapToGlobal(QPoint(0, LabelDeleteInput->height())));
}

void TFormGwrap::ConnectHandlers() {
    connect(this, &TFormGwrap::LabelClicked, this, &TFormGwrap::OnLabelClicked);
    connect(TimerProgress, &QTimer::timeout, this, &TFormGwrap::OnProgressTick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormGwrap::CloseStep);
    connect(ButtonStop, &QPushButton::clicked, this, &TFormGwrap::StopTask);
    connect(ButtonPause, &QPushButton::clicked, this, &TFormGwrap::TogglePauseTask);
    connect(pm2pause, &QAction::triggered, this, &TFormGwrap::TogglePauseTask);
    connect(ButtonStopAll, &QPushButton::clicked, this, &TFormGwrap::StopAllTasks);
    connect(pm2cancelall, &QAction::triggered, this, [this] {
        Request().RunInBackground = false;
        TrayIconTask->hide();
        StopAllTasks();
    });
    connect(pm2cancel, &QAction::triggered, this, [this] {
        Request().RunInBackground = false;
        TrayIconTask->hide();
        StopTask();
    });
    connect(ButtonOptions, &QToolButton::clicked, this, [this] {
        PopupMenuTask->popup(ButtonOptions->mapToGlobal(QPoint(0, ButtonOptions->height())));
    });
    connect(MenuItemRecycle, &QAction::triggered, this,
            [this] { WipeTaskInput(WipeKind::Recycle); });
    connect(MenuItemQuickdelete, &QAction::triggered, this,
            [this] { WipeTaskInput(WipeKind::Quick); });
    connect(MenuItemZerodelete, &QAction::triggered, this,
            [this] { WipeTaskInput(WipeKind::Zero); });
    connect(MenuItemSecuredelete, &QAction::triggered, this,
            [this] { WipeTaskInput(WipeKind::Secure); });
    for (QAction* item : {pmei, pm2ei})
        connect(item, &QAction::triggered, this, &TFormGwrap::ExploreTaskInput);
    for (QAction* item : {pmeo, pm2eo})
        connect(item, &QAction::triggered, this, [this] { ExploreTaskOutput(); });
    for (QAction* item : {pmet, pm2et})
        connect(item, &QAction::triggered, this, [this] { ExploreTaskOutput(Request().TempPath); });
    for (QAction* item : {pmexplore, pm2explore})
        connect(item, &QAction::triggered, this,
                [this] { platform::OpenWithApplication("/", WindowSettings().Opener); });
    connect(pmwintm, &QAction::triggered, this, [] {
        const std::string monitor = platform::FindSystemMonitor();
        if (monitor.empty()) return;
        auto* started = new platform::ChildProcess;
        started->executable = monitor;
        started->output = platform::OutputMode::Discard;
        started->outlivesProgram = true;
        started->Start();
        delete started; // left running; its end is collected by the process class
    });
    connect(pmCompact, &QAction::triggered, this, &TFormGwrap::ToggleCompact);
    connect(pmbackground, &QAction::triggered, this, &TFormGwrap::ReduceToTray);
    connect(pm2restore, &QAction::triggered, this, &TFormGwrap::RestoreFromTray);
    connect(TrayIconTask, &QSystemTrayIcon::activated, this, &TFormGwrap::RestoreFromTray);
}
