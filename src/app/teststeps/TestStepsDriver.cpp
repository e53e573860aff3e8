#include "app/teststeps/TestStepsDriver.h"

#include "app/extract/ExtractAfterOpening.h"
#include "app/filetools/ImageToolCommands.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/teststeps/TestStepsActions.h"
#include "app/teststeps/TestStepsControls.h"
#include "app/teststeps/TestStepsDump.h"
#include "platform/FileSystem.h"
#include "tasks/UnitGwrap.h"
#include "util/ScriptedRun.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

using State = StepPlan::State;

StepPlan Ready(std::function<void()> act) {
    return {State::Ready, std::move(act), {}};
}

StepPlan Invalid(std::string reason) {
    return {State::Invalid, {}, std::move(reason)};
}

void EndProgramNow(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// Whether a control named name lies in the main window itself, not in a window it owns.
bool InMainWindowItself(QWidget* main, const QString& name) {
    bool found = false;
    ForEachNamedControl(main,
                        [&](QObject* control) { found = found || control->objectName() == name; });
    return found;
}

// "waitfor NAME" or "waitfor NAME=TEXT": ready once the dump shows it, the main window's
// controls once its start is done; "waitfor file PATH": once the file is there.
StepPlan PlanWaitFor(const std::string& argument) {
    if (argument.empty()) return Invalid("nothing to wait for");
    if (argument.starts_with("file ")) {
        const std::string path = argument.substr(5);
        if (platform::Exists(path)) return Ready([] {});
        return {State::NotYet, {}, "no file yet: " + path};
    }
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    // The main window and its controls count once its start is done; the windows it owns (a
    // question asked by the start itself) count while they are shown.
    QWidget* main = TestMainWindow();
    if (main && main->property("startPending").toBool()) {
        const QString bare = QString::fromStdString(name.substr(0, name.find('[')));
        if (main->objectName() == bare || InMainWindowItself(main, bare))
            return {State::NotYet, {}, "the main window is still starting"};
    }
    // The rows of an archive still being opened may be refilled under a click: they count once
    // its listing is over.
    auto* form = qobject_cast<TFormKivch*>(main);
    if (form && name.starts_with("ListViewBrowser") && OpeningUnderWay(*form))
        return {State::NotYet, {}, "the listing is still under way"};
    const std::string text = equals == std::string::npos ? "" : argument.substr(equals + 1);
    if (DumpShows(ComposeTestDump(), name, equals == std::string::npos ? nullptr : &text))
        return Ready([] {});
    return {State::NotYet, {}, "not shown yet: " + argument};
}

// The main window closed as a user closes it (its handler saves the state), from any page; the
// windows it leaves open (a task window showing its finished run) close with it, so the program
// ends and a test leaves no process behind. A question still open stays for the next steps.
void CloseProgram(QWidget* main) {
    if (!main->close()) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != main && window->isVisible() && !window->isModal()) window->close();
    QuitWhenNoWindowShows();
}

} // namespace

TestStepsDriver::TestStepsDriver(std::vector<TestStep> steps, std::function<void(int)> onFailure)
    : steps_(std::move(steps)), onFailure_(std::move(onFailure)) {
    if (!onFailure_) onFailure_ = EndProgramNow;
}

void TestStepsDriver::Start() {
    // The answers of the first steps are queued at once: a dialog that the start opens before
    // any event loop runs (the folder of "-ext2to") takes them.
    while (!Finished() && steps_[next_].word == "file")
        scripted_run::QueueFileAnswer(steps_[next_++].argument);
    QTimer::singleShot(0, this, [this] { RunNext(); });
}

void TestStepsDriver::Fail(const TestStep& step, const std::string& reason) {
    std::fprintf(stderr, "test step failed: %s\n", step.text.c_str());
    if (!reason.empty()) std::fprintf(stderr, "  (%s)\n", reason.c_str());
    std::fflush(stderr);
    next_ = steps_.size();
    onFailure_(kFailureExitCode);
}

void TestStepsDriver::RunNext() {
    if (Finished()) return;
    // A checksum or duplicate run, a folder scan or a batch of image edits keeps the window live
    // while it reads; the next step waits for its end unless a question of it is open, or unless
    // it is a "during" step, which acts while the run goes on (a user's click on the stop button).
    auto* mainForm = qobject_cast<TFormKivch*>(TestMainWindow());
    const bool running = mainForm && (mainForm->state.ListToolRunning ||
                                      mainForm->state.browserView.ListingInProgress ||
                                      mainForm->property(kImageBatchRunning).toBool());
    TestStep step = steps_[next_];
    const bool during = step.word == "during";
    if (during) {
        const size_t blank = step.argument.find(' ');
        step.word = step.argument.substr(0, blank);
        step.argument = blank == std::string::npos ? "" : step.argument.substr(blank + 1);
    }
    // The busy window of a long walk is no question: steps wait for the walk, or act "during" it.
    QWidget* modal = QApplication::activeModalWidget();
    const bool questionOpen = modal && modal->objectName() != QLatin1String("FormBusy");
    if (running && !during && !questionOpen) {
        QTimer::singleShot(kRetryMs, this, [this] { RunNext(); });
        return;
    }
    int delayMs = 0;
    int patienceMs = kPatienceMs;
    StepPlan plan;
    if (during && !running) {
        plan = StepPlan{State::NotYet, {}, "no folder scan or list run under way"};
    } else if (step.word == "click") {
        // "NAME[R] right" and "NAME[R] ctrl" click a row as that button or key would.
        const size_t blank = step.argument.rfind(' ');
        const std::string how = blank == std::string::npos ? "" : step.argument.substr(blank + 1);
        if (how == "right" || how == "ctrl") {
            auto path = ParseControlPath(step.argument.substr(0, blank));
            plan = path ? PlanRowClick(*path, how) : Invalid("not a control name");
        } else {
            auto path = ParseControlPath(step.argument);
            plan = path ? PlanClick(*path) : Invalid("not a control name");
        }
    } else if (step.word == "header") {
        const size_t blank = step.argument.rfind(' ');
        auto path = blank == std::string::npos ? std::nullopt
                                               : ParseControlPath(step.argument.substr(0, blank));
        auto column = blank == std::string::npos
                          ? std::nullopt
                          : ParseWholeNumber(step.argument.substr(blank + 1));
        plan = path && column ? PlanHeaderClick(*path, static_cast<int>(*column))
                              : Invalid("NAME COLUMN expected");
    } else if (step.word == "page") {
        auto* form = qobject_cast<TFormKivch*>(TestMainWindow());
        const std::string word = step.argument;
        plan = form ? Ready([form, word] { Verbs(*form).SetMainPage(word); })
                    : StepPlan{State::NotYet, {}, "no main window"};
    } else if (step.word == "set") {
        auto assignment = ParseAssignment(step.argument);
        plan = assignment ? PlanSet(*assignment) : Invalid("not NAME=VALUE");
    } else if (step.word == "key") {
        plan = PlanKey(step.argument);
    } else if (step.word == "file") {
        plan = Ready([path = step.argument] { scripted_run::QueueFileAnswer(path); });
    } else if (step.word == "wait") {
        auto ms = ParseWholeNumber(step.argument);
        plan = ms && *ms >= 0 && *ms <= 0x7fffffff ? Ready([] {}) : Invalid("not milliseconds");
        if (ms) delayMs = static_cast<int>(*ms);
    } else if (step.word == "waitfor") {
        plan = PlanWaitFor(step.argument);
        patienceMs = waitForMs_;
    } else if (step.word == "patience") {
        // A run known to take long (a gigabyte compressed at a high level) waits longer.
        auto ms = ParseWholeNumber(step.argument);
        plan = ms && *ms > 0 && *ms <= 0x7fffffff ? Ready([] {}) : Invalid("not milliseconds");
        if (ms && *ms > 0 && *ms <= 0x7fffffff) waitForMs_ = static_cast<int>(*ms);
    } else if (step.word == "dump") {
        plan = step.argument.empty() ? Invalid("no file") : Ready([this, step] {
            if (!AppendTestDump(step.argument)) Fail(step, "the file cannot be written");
        });
    } else if (step.word == "screenshot") {
        plan = step.argument.empty() ? Invalid("no file") : Ready([this, step] {
            QWidget* window = ShownActiveWindow();
            if (!window ||
                !window->grab().toImage().save(QString::fromStdString(step.argument), "PNG"))
                Fail(step, "no picture written");
        });
    } else if (step.word == "close") {
        QWidget* main = TestMainWindow();
        // As for a user: the window cannot be closed while a task it started still runs, nor
        // while an archive job prepares or ends its runs. The step waits for the end however long
        // the tool takes; a task window kept open for the user, or a question, lets it act.
        auto* form = qobject_cast<TFormKivch*>(main);
        const TFormGwrap* task = form ? form->windows.FormGwrap : nullptr;
        const bool busy =
            form && !QApplication::activeModalWidget() &&
            ((task && task->isVisible() && task->TaskRunning) ||
             (form->state.pages.ArchiveTaskRunning && !(task && task->WaitingForUser)));
        if (busy) {
            waiting_.invalidate();
            QTimer::singleShot(kRetryMs, this, [this] { RunNext(); });
            return;
        }
        plan =
            main ? Ready([main] { CloseProgram(main); }) : StepPlan{State::NotYet, {}, "no window"};
    } else {
        plan = Invalid("unknown step");
    }

    if (plan.state == State::Invalid) return Fail(step, plan.reason);
    if (plan.state == State::NotYet) {
        if (!waiting_.isValid()) waiting_.start();
        if (waiting_.elapsed() >= patienceMs) return Fail(step, plan.reason);
        QTimer::singleShot(kRetryMs, this, [this] { RunNext(); });
        return;
    }
    waiting_.invalidate();
    ++next_;
    // The next step is queued before this one acts: an act that opens a modal window returns only
    // when it closes, and the next steps are what answers it.
    QTimer::singleShot(delayMs, this, [this] { RunNext(); });
    plan.act();
}

void StartTestSteps(const std::string& stepsText) {
    std::vector<TestStep> steps = ParseTestSteps(stepsText);
    if (steps.empty()) return;
    scripted_run::Activate();
    auto* driver = new TestStepsDriver(std::move(steps));
    driver->setParent(QApplication::instance());
    driver->Start();
}
