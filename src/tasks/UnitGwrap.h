#pragma once

#include "appearance/InterfaceLook.h"
#include "appearance/SystemColors.h"
#include "tasks/LauncherTexts.h"
#include "tasks/TaskDescription.h"
#include "tasks/TaskOutput.h"
#include "tasks/TaskProgress.h"
#include "tasks/TaskReport.h"
#include "tasks/TaskValues.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTableView;
class QTimer;
class QToolButton;
class QEventLoop;
class TaskReportModel;
namespace platform {
class ChildProcess;
}

// The task window: runs a tool, shows its output and progress in four tabs (Status, Report,
// Console, Options), with a status sentence and the buttons of a running or finished task.
// One instance for the whole run, owned by the main window.
class TFormGwrap : public QDialog {
    Q_OBJECT

public:
    explicit TFormGwrap(QWidget* parent = nullptr);
    ~TFormGwrap() override;

    // The main window's tab style and colours, handed over when they change.
    TabLook tabLook;
    // How system colour names resolve, for the colour texts of the settings.
    SystemColors systemColors;

    // The request, result and settings the window works with; its own until the program's are
    // attached.
    void AttachValues(TaskWindowValues& values) { values_ = &values; }
    TaskWindowValues& Values() { return *values_; }
    TaskRequest& Request() { return values_->request; }
    TaskResult& Result() { return values_->result; }
    const TaskWindowSettings& WindowSettings() const { return values_->settings; }
    // The program's message dialog and process options; the window has its own until attached.
    void AttachDialogs(MessageDialogs& dialogs) { dialogs_ = &dialogs; }
    void AttachProcessOptions(ProcessOptions& options) { processOptions_ = &options; }
    MessageDialogs& Dialogs();
    // Told the last task's exit code when the window is destroyed (the program's exit code).
    std::function<void(int)> ExitCodeSink;
    // Set for one extraction run: leaves out what the tool did not write whole, given its exit
    // code and the entries it named, and returns the entries left out, with in reasons the lines
    // that say why where the tool did not; a run that ended with 0 yet cut a file short gets a
    // failing exit code. Called once the tool has ended and before the end is shown, so the
    // report names them and the end says the run failed.
    std::function<std::vector<std::string>(int32_t& exitCode, const std::vector<std::string>& named,
                                           std::vector<std::string>& reasons)>
        LeaveOut;
    // Set for one creation run: what the run made is looked at once the tool has ended and
    // before the end is shown, given its exit code and the pipe's first stage's (-1 without
    // one). It returns the lines that say what became of the archive when it is not whole under
    // its name, which the report and the status show, and may turn the exit code into a failing
    // one.
    std::function<std::vector<std::string>(int32_t& exitCode, int32_t feederCode)> CheckMade;

    // --- the run (returns when the run and its inspection are over; the result is in Result())
    void RunTaskInWindow();
    // Set by a caller whose run takes several steps (an archive's tool, its inner TAR stage, then
    // the move of what they wrote): each step's end waits for EndHeldRun, so the run's end is
    // said once, at its real end, with its real outcome.
    bool HoldEnd = false;
    // The end of a held run: exitCode for the whole run and the lines that say what became of
    // what its steps wrote, added to the report; the first one is the status of a run whose
    // steps ended well. Nothing is shown when no step ran in the window.
    void EndHeldRun(int32_t exitCode, const std::vector<std::string>& lines);
    // A job whose later items never reached the window (skipped, refused) ends here as after
    // its last item: the window that waits for the next one closes, or stays for the user when
    // the reporting level keeps it for the last result.
    void EndJobQueue();
    bool StopRequested = false;
    bool Finished = false;
    bool RunningFlag = false;
    bool TaskRunning = false;
    bool WaitingForUser = false;
    bool HiddenMark = false;
    bool CommandLineFlag = false;
    bool CommentQuery = false; // the current information listing reads the archive comment
    int JobErrorCount = 0;     // failed items of the current job; the job code resets it
    std::string InputName;     // the task's input; empty for "na"
    uint64_t InputSize = 0;
    uint64_t ItemSize = 0;

    // --- handlers
    void TogglePauseTask();
    void StopTask();
    void StopAllTasks();
    void CloseStep();
    void ClearStopAllMarker();
    std::string StopAllMarkerFile() const;
    void WipeTaskInput(WipeKind kind);
    void ShowErrorHints();
    void SaveJobLog();
    void SaveJobDefinition();
    void ExploreTaskOutput(const std::string& path = {});
    void ExploreTaskInput();
    void ToggleCompact();
    void ReduceToTray();
    void RestoreFromTray();
    TaskReportModel* Report() const { return report_; }
    // The running tool's process group; 0 when no tool runs.
    int ProcessGroup() const;

    // --- texts
    LauncherTexts texts = DefaultLauncherTexts();
    // Reads the window's own text group once (first show) and puts the captions on the controls.
    void LoadTaskWindowTexts();
    void ApplyLauncherTexts();
    // Captions, visibility, bounds and sizes from the handed-in settings.
    void ApplyTaskWindowSettings();

    // --- tabs and pages
    void SelectTab(int tab); // 1 Status, 2 Report, 3 Console, 4 Options
    void DrawTabHover(int tab);
    void DrawTabNormal(int tab);
    void ResetTabs();
    void ShowTaskPage(int page);
    int TabStripWidth() const;
    int CurrentTab = 1;

    // --- status sentence and buttons
    void DescribeTask();
    void ArrangeStatusSentence();
    void ShowRunningButtons();
    void ShowFinishedButtons();
    std::string TaskSummaryText; // the archive options' summary, used once
    std::string TitleText;
    bool OutputIsFile = false;

    // --- progress
    int Mode = 0;          // of the current run, 1000 removed
    bool Paused = false;   // the pause flag
    int QueueBarStart = 0; // job-wide bar width before the current item
    ProgressState progress;
    QElapsedTimer startTime;
    // Resets the values a run starts from and starts its clock.
    void StartProgress();
    // The newest percentage of a chunk of 7-Zip's progress output.
    void ParseProgressPercent(const std::string& chunk);
    // One tick of the estimate from the output file (the progress timer's step).
    void EstimateOutputProgress();
    void UpdateTaskStateLine();

    // --- controls, named as the window's design names them
    QWidget* PanelTitle = nullptr;
    QWidget* PanelTitlePLTabAlign = nullptr;
    std::array<QLabel*, 4> LabelTitle{};
    std::array<QFrame*, 4> ShapeTitleb{};
    std::array<QFrame*, 4> Shapelink{};
    QStackedWidget* NotebookTask = nullptr;
    QWidget* PageStatus1 = nullptr;
    QWidget* PageReport2 = nullptr;
    QWidget* PageConsole3 = nullptr;
    QWidget* PageOpt4 = nullptr;

    QLabel* ImageTask = nullptr;
    QWidget* PanelTask = nullptr;
    QLabel* LabelPerc = nullptr;
    QLabel* LabelAction = nullptr;
    QLabel* l1 = nullptr;
    QLabel* l2 = nullptr;
    QLabel* lspac1 = nullptr;
    QLabel* l3 = nullptr;
    QLabel* l4 = nullptr;
    QLabel* lspac2 = nullptr;
    QLabel* l5 = nullptr;
    QLabel* lspac3 = nullptr;
    QLabel* l6 = nullptr;
    QLabel* l7 = nullptr;
    QLabel* LabelInfo1 = nullptr;
    QLabel* LabelInfo2 = nullptr;
    QLabel* LabelInfo3 = nullptr;
    std::array<QLabel*, 4> LabelBench{};
    QWidget* PanelBars = nullptr;
    QFrame* ShapeProgress = nullptr;
    QFrame* ShapeGlobalProgress = nullptr;
    QWidget* PanelActivity = nullptr;
    std::array<QFrame*, 12> ShapeActivity{}; // ShapeProgress1 .. ShapeProgress12

    QTableView* StringGridReport = nullptr;
    QPlainTextEdit* MemoConsole = nullptr;
    QCheckBox* CheckBoxHalt = nullptr;
    QLabel* LabelDeleteInput = nullptr;

    QWidget* PanelAlignBottom = nullptr;
    QLabel* LabelWarning = nullptr;
    QLabel* LabelSpacer = nullptr;
    QLabel* LabelKeep = nullptr;
    QLabel* LabelSaveReport = nullptr;
    QLabel* LabelSavePJ = nullptr;
    QToolButton* ButtonOptions = nullptr;
    QPushButton* ButtonStopAll = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonPause = nullptr;
    QPushButton* ButtonOK = nullptr;

    QMenu* PopupMenuTask = nullptr;
    QAction* pmei = nullptr;
    QAction* pmet = nullptr;
    QAction* pmeo = nullptr;
    QAction* pmexplore = nullptr;
    QAction* pmsearch = nullptr;
    QAction* pmwintm = nullptr;
    QAction* pmmactm = nullptr;
    QAction* pmgnometm = nullptr;
    QAction* pmkdetm = nullptr;
    QAction* pmtop = nullptr;
    QAction* pmCompact = nullptr;
    QAction* pmbackground = nullptr;
    QMenu* PopupMenuTray = nullptr;
    QAction* pm2restore = nullptr;
    QAction* pm2pause = nullptr;
    QAction* pm2cancel = nullptr;
    QAction* pm2cancelall = nullptr;
    QAction* pm2ei = nullptr;
    QAction* pm2et = nullptr;
    QAction* pm2eo = nullptr;
    QAction* pm2explore = nullptr;
    QAction* pm2search = nullptr;
    QMenu* PopupMenuDelete = nullptr;
    QAction* MenuItemRecycle = nullptr;
    QAction* MenuItemQuickdelete = nullptr;
    QAction* MenuItemZerodelete = nullptr;
    QAction* MenuItemSecuredelete = nullptr;

    QTimer* TimerProgress = nullptr;
    QSystemTrayIcon* TrayIconTask = nullptr;
    QString SaveDialogTaskTitle = "Save as"; // the save dialog's title; default extension ".txt"

    bool FirstShowDone = false;

signals:
    // A click on a link label or a tab label, by the label's name.
    void LabelClicked(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RunTaskLoop();
    void ConnectHandlers();
    void OnLabelClicked(const QString& name);
    void OnProgressTick();
    void SetBarColor(const QColor& color);
    void SetRunCaption(const std::string& percentText);
    void ShowEndOfRun(int32_t exitCode, int64_t elapsedMs);
    void ShowRunEnd(int32_t exitCode);
    void ExtractCommentFromListing(int32_t code, const std::string& exitText);
    void CloseTaskWindowWhenDone();
    void KeepTaskWindowOpen();
    void RememberTaskWindowBounds();
    void PrepareActivity();
    void AnimateTaskActivity();
    void WaitMs(int ms);
    std::string MaskedCommandLine() const;
    void SaveTextFile(const std::string& proposedName, const std::string& content);

    TaskReportModel* report_ = nullptr;
    OutputTail errorTail_;
    platform::ChildProcess* process_ = nullptr;
    QEventLoop* runLoop_ = nullptr;
    QEventLoop* waitLoop_ = nullptr;
    std::string runOutputPath_;
    std::string runCommandLine_;
    std::vector<std::string> runWords_;  // the words that run; empty: the line split
    std::vector<std::string> runFeeder_; // the first stage of a pipe into the tool; empty: none
    std::string runOutputFile_;          // the file the run's standard output goes into
    std::string runCopyFile_;            // the copy of what the pipe's first stage gives
    uint64_t runCopyRoomKept_ = 0;       // the free room the copy's disk keeps
    // run on the copy once it is whole
    std::vector<std::string> runCopyCheck_;
    platform::StreamWatch runWatch_; // sees the stream read without a whole copy
    bool runCopyLeadTaken_ = false;  // the tool writes onto the copy's disk
    std::string startFailure_;       // why the tool never started; empty: it ran
    bool heldStep_ = false;          // a step ended while its end was held
    // The run kept the archive it made with a warning in its own words (inputs that changed).
    bool keptWithWarning_ = false;
    int tickCounter_ = 0;
    int activityLastPercent_ = 0;
    std::unique_ptr<MessageDialogs> ownDialogs_;
    MessageDialogs* dialogs_ = nullptr;
    ProcessOptions ownProcessOptions_;
    ProcessOptions* processOptions_ = &ownProcessOptions_;
    void BuildTitle();
    void BuildStatusPage();
    void BuildOtherPages();
    void BuildBottomRow();
    void BuildMenus();
    QFrame* TabMark(int tab) const;
    QColor ResolvedText(const std::string& colorText, const QColor& fallback) const;
    void ApplyDescription(const TaskDescription& description);

    TaskWindowValues ownValues_;
    TaskWindowValues* values_ = &ownValues_;
};
