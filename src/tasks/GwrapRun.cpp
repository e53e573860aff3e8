// The task window's run: the tool runs as a child process while the window keeps handling its
// events; output is read as it arrives, without ever blocking the GUI thread.
#include "config/ProgramFolders.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/FileSystem.h"
#include "platform/ProcessControl.h"
#include "tasks/TaskModes.h"
#include "tasks/TaskReport.h"
#include "tasks/TaskReportModel.h"
#include "tasks/UnitGwrap.h"
#include "util/CommandLineSafety.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {

// Bar colours, red in the low byte as the theme stores them.
const QColor kRunningColor(16, 176, 32);
const QColor kFailedColor(224, 32, 32);

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string SizeText(uint64_t bytes, int byteUnit) {
    return FormatByteSize(std::to_string(bytes), byteUnit);
}

// Reads what a pipe holds, for at most a few milliseconds, so a fast tool never stalls on a full
// pipe and the window never stalls on a fast tool. False once the pipe is closed.
bool DrainPipe(int fd, const std::function<void(const char*, size_t)>& take) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(4);
    static thread_local char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            take(buffer, static_cast<size_t>(got));
            if (Clock::now() >= deadline) return true;
            continue;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        return true; // EAGAIN: nothing more for now
    }
}

} // namespace

MessageDialogs& TFormGwrap::Dialogs() {
    if (dialogs_ == nullptr) dialogs_ = new TFormDlg(this);
    return *dialogs_;
}

int TFormGwrap::ProcessGroup() const {
    return process_ ? process_->Pid() : 0;
}

std::string TFormGwrap::MaskedCommandLine() const {
    return MaskPasswordArgs(runCommandLine_);
}

void TFormGwrap::SetBarColor(const QColor& color) {
    for (QFrame* bar : {ShapeProgress, ShapeGlobalProgress}) {
        QPalette look = bar->palette();
        look.setColor(QPalette::Window, color);
        bar->setPalette(look);
    }
}

void TFormGwrap::SetRunCaption(const std::string& percentText) {
    const TaskRequest& request = Request();
    std::string caption;
    if (request.QueuePosition.empty()) {
        caption = percentText + TitleText;
    } else {
        if (width() >= 1 && !ShapeGlobalProgress->isHidden())
            caption = std::to_string(ShapeGlobalProgress->width() * 100 / width()) + "% ";
        caption += request.QueuePosition + " | " + percentText + TitleText;
    }
    setWindowTitle(Q(caption));
    TrayIconTask->setToolTip(Q(caption));
    pm2restore->setText(Q(caption));
}

void TFormGwrap::WaitMs(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

void TFormGwrap::RunTaskInWindow() {
    TaskRequest& request = Request();
    Finished = false;
    CommandLineFlag = false;
    RunningFlag = false;
    TaskRunning = true;
    ShowRunningButtons();
    LabelKeep->hide();
    LabelKeep->setText("");
    LabelKeep->setToolTip("");
    LabelWarning->hide();
    LabelSpacer->hide();
    TitleText.clear();
    LabelPerc->setText("");

    const TaskWindowSettings& settings = WindowSettings();
    const bool job = !request.QueuePosition.empty();
    ShapeGlobalProgress->setVisible(job);
    const int barHeight = job ? settings.JobBarHeight : settings.ProgressBarHeight;
    ShapeProgress->resize(ShapeProgress->width(), barHeight);
    ShapeGlobalProgress->setGeometry(0, barHeight, ShapeGlobalProgress->width(), barHeight);
    progress.ProgressPercent = 1;

    if (!request.RunInBackground && (request.IsFirstItem || !job || HiddenMark)) show();
    HiddenMark = false;

    ParsedTaskMode parsed = ParseTaskMode(request.ModeText);
    Mode = parsed.mode;
    CommandLineFlag = parsed.fromCommandLine;
    if (Mode == kModeBenchmark) request.InputSizeText = "0";
    InputName = request.InputPath == "na" ? "" : request.InputPath;
    auto input = ParseUnsigned64(request.InputSizeText);
    auto item = ParseUnsigned64(request.ItemSizeText);
    InputSize = input && item ? *input : 0;
    ItemSize = input && item ? (job ? *item : *input) : 0;

    LabelInfo1->setText("--");
    LabelInfo2->setText("--");
    runOutputPath_ = request.OutputPath;
    runCommandLine_ = request.CommandLine;
    runWords_ = std::move(request.CommandWords);
    request.CommandWords.clear();
    runFeeder_ = std::move(request.FeederWords);
    request.FeederWords.clear();
    runOutputFile_ = std::move(request.OutputFile);
    request.OutputFile.clear();
    runCopyFile_ = std::move(request.FeederCopyFile);
    request.FeederCopyFile.clear();
    runCopyRoomKept_ = request.FeederCopyRoomKept;
    runCopyCheck_ = std::move(request.FeederCopyCheckWords);
    request.FeederCopyCheckWords.clear();
    runWatch_ = std::move(request.FeederWatch);
    request.FeederWatch = {};
    runCopyLeadTaken_ = request.FeederCopyLeadTaken;
    // A stop asked for between the steps of a held run stops its next step.
    if (!heldStep_) {
        ClearStopAllMarker();
        StopRequested = false;
    }
    RunTaskLoop();
}

void TFormGwrap::RunTaskLoop() {
    TaskRequest& request = Request();
    const TaskWindowSettings& settings = WindowSettings();
    RunningFlag = true;
    PanelTask->show();
    l6->hide();
    ImageTask->setToolTip("");
    for (QLabel* bench : LabelBench)
        bench->hide();
    ShapeProgress->show();
    ShapeProgress->resize(3, ShapeProgress->height());
    ResetProgress(progress);
    MemoConsole->setPlainText(Q(MaskedCommandLine()));
    LabelDeleteInput->hide();
    progress.ProgressPercent = 0;
    PrepareActivity();
    if (request.IsFirstItem || request.QueuePosition.empty()) {
        Paused = false;
        ButtonPause->setText("   " + Q(texts.Text(LtPause)) + "   ");
        ShapeGlobalProgress->resize(0, ShapeGlobalProgress->height());
    }
    if (!Paused) SetBarColor(kRunningColor);
    LabelTitle[0]->setText("      " + Q(texts.Text(LtRunningDots)) + "      ");
    PanelTitlePLTabAlign->setFixedWidth(TabStripWidth());
    SelectTab(1);

    if (InputSize != 0)
        LabelInfo1->setText(Q(ItemSize != InputSize && ItemSize != 0
                                  ? SizeText(ItemSize, settings.ByteUnit) + " / " +
                                        SizeText(InputSize, settings.ByteUnit)
                                  : SizeText(InputSize, settings.ByteUnit)));
    else
        LabelInfo1->setText("--");
    DescribeTask();
    ArrangeStatusSentence();

    // Own-console mode needs a terminal emulator; without one the tool runs as in mode 0.
    std::vector<std::string> terminal;
    // A tool in a terminal of its own would read the terminal, not the pipe that feeds it.
    // Nor would it write the file its output goes into.
    if (Mode == kModeOwnConsole && (!runFeeder_.empty() || !runOutputFile_.empty()))
        Mode = kModeFullReport;
    if (Mode == kModeOwnConsole) {
        terminal = platform::TerminalCommandPrefix();
        if (terminal.empty()) Mode = kModeFullReport;
    }
    const bool capture = Mode != kModeOwnConsole;
    const bool sevenZip = IsSevenZipFamily(request.Backend);
    // 7-Zip's error stream is its progress line, unless its output goes into a file: then it
    // carries only its errors (the staged TAR's "-bse2 -bsp0").
    const bool progressOnErrors = sevenZip && runOutputFile_.empty();

    report_->Reset();
    errorTail_.Clear();
    Result().OutputTail.clear();
    std::string lastErrorChunk;
    StartProgress();
    LabelPerc->setText(Mode == kModeBenchmark ? "" : "0% ");
    SetRunCaption("0% ");
    TimerProgress->start();

    platform::ChildProcess process;
    process.output =
        capture ? platform::OutputMode::CaptureSeparately : platform::OutputMode::Discard;
    const std::string stdinText = request.StdinText;
    request.PasswordGiven = !stdinText.empty() && stdinText != kNoPasswordWord;
    process.inputPipe = capture && !stdinText.empty();
    process.workingFolder = request.WorkingFolder;
    if (!runFeeder_.empty()) process.feeder = runFeeder_;
    process.outputFile = runOutputFile_;
    process.feederCopyFile = runCopyFile_;
    process.feederCopyRoomKept = runCopyRoomKept_;
    process.feederCopyCheck = runCopyCheck_;
    process.feederWatch = runWatch_.see;
    process.feederCopyLeadTaken = runCopyLeadTaken_;
    int started;
    if (capture && runWords_.empty()) {
        started = LaunchProcess(process, runCommandLine_, *processOptions_);
    } else if (capture) {
        process.executable = runWords_.front();
        process.parameters.assign(runWords_.begin() + 1, runWords_.end());
        started = LaunchPreparedProcess(process, *processOptions_);
    } else {
        process.executable = terminal[0];
        process.parameters.assign(terminal.begin() + 1, terminal.end());
        for (const std::string& word :
             runWords_.empty() ? platform::SplitCommandWords(runCommandLine_, false) : runWords_)
            process.parameters.push_back(word);
        started = LaunchPreparedProcess(process, *processOptions_);
    }
    int32_t exitCode = platform::kExitCannotStart;
    startFailure_.clear();
    if (started != 0 && process.ExitCode() == platform::kExitCannotStart) {
        const std::vector<std::string> words =
            runWords_.empty() ? platform::SplitCommandWords(runCommandLine_, false) : runWords_;
        startFailure_ =
            CannotStartText(words.empty() ? std::string() : words.front(), process.StartError());
    }
    if (started == 0) {
        process_ = &process;
        if (StopRequested) StopTask();
        platform::SetProcessGroupPriority(process.Pid(), request.Priority);
        if (process.inputPipe) {
            // The password ends with LF only: 7-Zip on Linux would keep a CR as part of it.
            const std::string line = stdinText + "\n";
            process.WriteInput(line);
            if (!request.StdinOnce) process.WriteInput(line);
            process.CloseInput();
        }
        request.StdinText.clear();
        request.StdinOnce = false;

        QEventLoop loop;
        runLoop_ = &loop;
        bool outputOpen = capture && process.OutputFd() >= 0;
        bool errorsOpen = capture && process.ErrorFd() >= 0;
        std::unique_ptr<QSocketNotifier> outputNotifier, errorNotifier;
        auto endIfDone = [&] {
            if (!process.Running()) loop.quit();
        };
        if (outputOpen) {
            outputNotifier =
                std::make_unique<QSocketNotifier>(process.OutputFd(), QSocketNotifier::Read);
            QObject::connect(outputNotifier.get(), &QSocketNotifier::activated, [&] {
                outputOpen = DrainPipe(process.OutputFd(), [&](const char* data, size_t size) {
                    report_->output.Append(std::string_view(data, size));
                });
                if (!outputOpen) {
                    outputNotifier->setEnabled(false);
                    if (!errorsOpen) endIfDone();
                }
            });
        }
        if (errorsOpen) {
            errorNotifier =
                std::make_unique<QSocketNotifier>(process.ErrorFd(), QSocketNotifier::Read);
            QObject::connect(errorNotifier.get(), &QSocketNotifier::activated, [&] {
                std::string chunk;
                errorsOpen = DrainPipe(process.ErrorFd(), [&](const char* data, size_t size) {
                    chunk.append(data, size);
                });
                if (progressOnErrors) {
                    // 7-Zip's error stream is its progress line; only a changed chunk is read.
                    if (!chunk.empty() && chunk != lastErrorChunk) {
                        lastErrorChunk = chunk;
                        ParseProgressPercent(chunk);
                    }
                } else {
                    errorTail_.Append(chunk);
                }
                if (!errorsOpen) {
                    errorNotifier->setEnabled(false);
                    if (!outputOpen) endIfDone();
                }
            });
        }
        // The end of the tool is noticed as it happens, even while it keeps its pipes open
        // through a program it started; the clock serves where the system gives no notice.
        std::unique_ptr<QSocketNotifier> exitNotifier;
        if (process.ExitFd() >= 0) {
            exitNotifier =
                std::make_unique<QSocketNotifier>(process.ExitFd(), QSocketNotifier::Read);
            QObject::connect(exitNotifier.get(), &QSocketNotifier::activated, [&] {
                exitNotifier->setEnabled(false);
                endIfDone();
            });
        }
        QTimer exitCheck;
        exitCheck.setInterval(capture ? 10 : 100);
        QObject::connect(&exitCheck, &QTimer::timeout, endIfDone);
        exitCheck.start();
        if (process.Running()) loop.exec();
        exitCheck.stop();
        // The loop ends early only when the program quits: no tool outlives it.
        if (process.Running()) process.Terminate();
        runLoop_ = nullptr;
        process_ = nullptr;

        if (capture) {
            std::string rest;
            process.ReadAvailable(rest);
            report_->output.Append(rest);
            std::string errors;
            process.ReadAvailableErrors(errors);
            if (!progressOnErrors) errorTail_.Append(errors);
        }
        exitCode = process.ExitCode();
    }
    Result().FeederExitCode = process.FeederExitCode();
    Result().FeederCopy = process.FeederCopyResult();
    // A first stage that failed fed the tool an input cut short: the pipe failed, whatever a
    // warning of that stage (7-Zip's 1) would say of it alone.
    if (exitCode == 1 && process.FeederExitCode() == 1) exitCode = 2;

    TimerProgress->stop();
    LabelPerc->setText("100% ");
    progress.ProgressPercent = 100;
    RunningFlag = false;
    const int64_t elapsedMs = startTime.elapsed();
    ShapeProgress->resize(std::max(width() - 6, 0), ShapeProgress->height());
    if (request.IsLastItem)
        ShapeGlobalProgress->resize(std::max(width() - 6, 0), ShapeGlobalProgress->height());
    SetRunCaption("100% ");

    if (capture && runWatch_.judge) {
        // The stream's watch judges the run as its tool would have judged the same bytes in a
        // file: its words join the tool's.
        if (const auto verdict = runWatch_.judge(exitCode, OutputTailOf(report_->output))) {
            report_->output.Append(verdict->lines);
            // The tool wrote its entries whole before the stream's verdict: what it wrote is
            // judged as the tool ended.
            if (LeaveOut)
                LeaveOut = [check = std::move(LeaveOut),
                            toolCode = exitCode](int32_t&, const std::vector<std::string>& named,
                                                 std::vector<std::string>& reasons) {
                    int32_t asTool = toolCode;
                    return check(asTool, named, reasons);
                };
            exitCode = verdict->exitCode;
        }
    }
    runWatch_ = {};
    if (capture) {
        // The error output of tools other than 7-Zip follows their output lines.
        report_->Finish(progressOnErrors ? std::vector<std::string>{}
                                         : SplitOutputLines(errorTail_.Text()));
        Result().OutputTail = OutputTailOf(report_->output);
        StringGridReport->scrollToBottom();
        exitCode =
            ExitCodeAfterDamageWords(exitCode, request.Backend, report_->output, errorTail_.Text());
    }
    ShowEndOfRun(exitCode, elapsedMs);
}
