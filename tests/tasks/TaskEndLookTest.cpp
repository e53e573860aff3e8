// The task window once its task has ended reads as ended: no "Running..." tab, no Cancel or
// Pause button, whether it waits for the user or shows its result a moment before it hides.
#include "platform/ChildProcess.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tasks/UnitGwrap.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace task_end_look_tests {

namespace {

// The tests run this real 7z, so it must already lie in the build folder.
const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";

// What the window shows at one moment.
struct Seen {
    // Tells a look that never happened from one that found everything hidden, as all the other
    // flags start out false too.
    bool taken = false;
    bool visible = false;
    std::string firstTab;
    bool stopShown = false;
    bool pauseShown = false;
    bool okShown = false;
};

class TaskEndLookTest : public ::testing::Test {
protected:
    // The application object must exist before the first widget is made. The archive that both
    // tests work on is then packed by the real tool, and a failure there ends the test before its
    // body runs.
    void SetUp() override {
        testing_support::EnsureQApplication();
        form = std::make_unique<TFormGwrap>();
        dialog = new TFormDlg(form.get());
        form->AttachDialogs(*dialog);
        TaskWindowSettings& settings = form->Values().settings;
        settings.StopAllMarkerPath = folder / ".qstopalltmp";
        settings.ProgramFolder = folder.path();
        folder.Write("data/one.txt", "first file\n");
        auto made = platform::RunAndCapture({kSevenZip, "a", folder / "t.7z", folder / "data"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    void Prepare(const std::string& operation, int mode, const std::string& commandLine,
                 int reportingLevel) {
        TaskRequest& request = form->Request();
        // Starts from an empty request, so that only the fields set below count.
        request = TaskRequest{};
        request.Operation = operation;
        request.Backend = "UN7Z";
        request.ModeText = std::to_string(mode);
        request.CommandLine = commandLine;
        request.InputPath = folder / "t.7z";
        request.OutputPath = folder / "out/";
        request.ReportingLevel = reportingLevel;
        request.IsFirstItem = true;
    }

    Seen Look() const {
        Seen seen;
        seen.taken = true;
        seen.visible = form->isVisible();
        seen.firstTab = form->LabelTitle[0]->text().trimmed().toStdString();
        // isHidden gives the button's own state, where isVisible would also be false whenever the
        // window around it is not shown.
        seen.stopShown = !form->ButtonStop->isHidden();
        seen.pauseShown = !form->ButtonPause->isHidden();
        seen.okShown = !form->ButtonOK->isHidden();
        return seen;
    }

    static void ExpectEnded(const Seen& seen) {
        // Must come first: a look never taken has stopShown and pauseShown false and would pass
        // those two checks.
        ASSERT_TRUE(seen.taken);
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.firstTab, "Status");
        EXPECT_FALSE(seen.stopShown) << "Cancel still offered";
        EXPECT_FALSE(seen.pauseShown) << "Pause still offered";
        EXPECT_TRUE(seen.okShown);
    }

    testing_support::TempFolder folder;
    std::unique_ptr<TFormGwrap> form;
    TFormDlg* dialog = nullptr;
};

TEST_F(TaskEndLookTest, WhileItWaitsForTheUser) {
    Prepare("test", 1, "\"" + kSevenZip + "\" t \"" + (folder / "t.7z") + "\"", 2);
    Seen running, ended;
    QTimer poll;
    poll.setInterval(5);
    // The timer fires while RunTaskInWindow handles events, so this is the only place from which
    // the running window can be watched.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form->RunningFlag && !running.taken) running = Look();
        if (!form->WaitingForUser) return;
        // Stopped before the click, so that no later tick replaces what was seen.
        poll.stop();
        ended = Look();
        // Plays the user's part and lets RunTaskInWindow return.
        form->ButtonOK->click();
    });
    poll.start();
    form->RunTaskInWindow();
    EXPECT_EQ(form->Result().ExitCode, 0);
    // While it ran it said so.
    if (running.taken) {
        EXPECT_EQ(running.firstTab, "Running...");
        EXPECT_TRUE(running.stopShown);
    }
    ExpectEnded(ended);
}

TEST_F(TaskEndLookTest, WhileItShowsItsResultBeforeItHides) {
    Prepare("extract", 0,
            "\"" + kSevenZip + "\" x \"" + (folder / "t.7z") + "\" -o\"" + (folder / "out") +
                "\" -y",
            1);
    Seen ended;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The moment wanted is short: the task has finished but the window is still up. Only the
        // first look at it is kept.
        if (!form->Finished || !form->isVisible() || ended.taken) return;
        ended = Look();
    });
    poll.start();
    form->RunTaskInWindow();
    poll.stop();
    EXPECT_EQ(form->Result().ExitCode, 0);
    EXPECT_FALSE(form->isVisible());
    ExpectEnded(ended);
}

} // namespace

} // namespace task_end_look_tests
