#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/window/MainPages.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/FakePrograms.h"
#include "tasks/TaskScripts.h"
#include "util/ItemGroups.h"
#include "util/ScriptedRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace script_sub_pages_window_tests {

using namespace app_test;

namespace {

// Unticks every box of a check group, as a user would.
void UntickAll(TCheckGroup* group) {
    // A click toggles, so a box that is already clear must be left alone or it would be ticked.
    // Using setChecked instead would not emit the clicked signal that a user's click sends.
    for (int i = 0; i < group->Count(); ++i)
        if (group->Checked(i)) group->Button(i)->click();
}

// Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal is
// sent by hand. A failed ASSERT here leaves only this helper; the calling test goes on.
void Choose(TFormKivch& form, const char* name, int index) {
    auto* combo = form.designed.Get<QComboBox>(name);
    ASSERT_NE(combo, nullptr) << name;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A name that is not in the form counts as hidden, so a false result also proves that the widget
// exists. isHidden reads the widget's own flag: one that merely sits on a page not shown at the
// moment is not hidden.
bool Hidden(TFormKivch& form, const char* name) {
    auto* widget = form.designed.Get<QWidget>(name);
    return widget == nullptr || widget->isHidden();
}

// The name must exist in the form. A widget also counts as disabled when one of its parents is.
bool Enabled(TFormKivch& form, const char* name) {
    return form.designed.Get<QWidget>(name)->isEnabled();
}

} // namespace

TEST(ScriptSubPagesWindow, ScheduleKindsLayOutThePage) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "archive");
    ShowArchiveSubPage(*form, 4);
    // The archive page's OK button is off while the schedule sub-page is shown; the end of the
    // test goes back to sub-page 1 and expects it on again.
    EXPECT_FALSE(form->archive->ButtonArchiveOK->isEnabled());

    auto* repeat = form->designed.Get<QSpinBox>("scheduleNN");
    ASSERT_NE(repeat, nullptr);
    Choose(*form, "schedaddschedule", 0);
    EXPECT_EQ(repeat->maximum(), 24);
    // Moves the count away from 1, so that the next choice can be seen to reset it as well as to
    // raise the limit from 24 to 365.
    repeat->setValue(5);
    Choose(*form, "schedaddschedule", 1);
    EXPECT_EQ(repeat->value(), 1);
    EXPECT_EQ(repeat->maximum(), 365);
    EXPECT_EQ(form->designed.Get<QLabel>("LabelEveryUnit")->text(), "Days");
    EXPECT_TRUE(Hidden(*form, "PanelWeekly"));

    Choose(*form, "schedaddschedule", 2);
    EXPECT_FALSE(Hidden(*form, "PanelWeekly"));
    auto* days = form->designed.Get<TCheckGroup>("CheckGroupW");
    ASSERT_NE(days, nullptr);
    ASSERT_EQ(days->Count(), 7);
    // A weekly schedule needs at least one day. From an empty group, ticking box 5 enables the
    // button, and clicking it again empties the group and disables the button.
    UntickAll(days);
    EXPECT_FALSE(Enabled(*form, "BSchedule"));
    days->Button(5)->click();
    EXPECT_TRUE(Enabled(*form, "BSchedule"));
    days->Button(5)->click();
    EXPECT_FALSE(Enabled(*form, "BSchedule"));

    Choose(*form, "schedaddschedule", 3);
    EXPECT_FALSE(Hidden(*form, "PanelMonthly"));
    auto* dayList = form->designed.Get<QComboBox>("ComboBoxM2");
    // Thirty-one entries come before "Last", which puts it at index 31 when counting from 0.
    ASSERT_EQ(dayList->count(), 32);
    EXPECT_EQ(dayList->itemText(31), "Last");

    // These two kinds run on an event, at boot or at login, so they have no hour or minute to set.
    for (int kind : {5, 6}) {
        Choose(*form, "schedaddschedule", kind);
        EXPECT_TRUE(Hidden(*form, "schedulehh")) << kind;
        EXPECT_TRUE(Hidden(*form, "schedulemm")) << kind;
    }
    // Chosen after the kinds without a time, to show that the hour comes back. The weekday group
    // is still empty from the weekly check, yet the button is enabled: the days count only for the
    // weekly kind.
    Choose(*form, "schedaddschedule", 4);
    EXPECT_FALSE(Hidden(*form, "schedulehh"));
    EXPECT_TRUE(Enabled(*form, "BSchedule"));

    for (const char* name : {"scheduleuser", "EditScheduleUser", "EditSchedulePassword",
                             "scheduleuserext", "EditSchedulePasswordExt"})
        EXPECT_TRUE(Hidden(*form, name)) << name;

    auto* start = form->designed.Get<QDateEdit>("DateEdit1");
    auto* end = form->designed.Get<QDateEdit>("DateEdit2");
    // The end is set first, so that the later start overtakes it: with the end on 1 February, a
    // start of 1 March must pull the end along to 1 March.
    end->setDate(QDate(2027, 2, 1));
    start->setDate(QDate(2027, 3, 1));
    EXPECT_EQ(end->date(), QDate(2027, 3, 1));

    // Each hidden check box enables exactly its fields.
    const std::pair<const char*, std::vector<const char*>> switches[] = {
        {"schedulestart", {"DateEdit1"}},
        {"scheduleendext", {"DateEditExt2"}},
        {"scheduleuser", {"EditScheduleUser", "EditSchedulePassword"}}};
    for (const auto& [boxName, fields] : switches) {
        auto* box = form->designed.Get<QCheckBox>(boxName);
        ASSERT_NE(box, nullptr) << boxName;
        EXPECT_TRUE(box->isHidden()) << boxName;
        // Off, on and off again checks both directions, whatever state the box started in.
        for (bool on : {false, true, false}) {
            box->setChecked(on);
            for (const char* field : fields)
                EXPECT_EQ(Enabled(*form, field), on) << boxName << " " << field;
        }
    }

    ShowArchiveSubPage(*form, 1);
    EXPECT_TRUE(form->archive->ButtonArchiveOK->isEnabled());
}

TEST(ScriptSubPagesWindow, ExtractPageMonthsDriveItsOwnButton) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    // Both pages are set to the monthly kind and both month groups are emptied, so both buttons
    // depend on their months. Ticking one month on the extract page must then enable that page's
    // button alone; a handler wired to the wrong group would show on the other.
    Choose(*form, "schedaddschedule", 3);
    Choose(*form, "SchedAddscheduleExt", 3);
    auto* months = form->designed.Get<TCheckGroup>("CheckGroupMExt");
    ASSERT_NE(months, nullptr);
    UntickAll(months);
    UntickAll(form->designed.Get<TCheckGroup>("CheckGroupM1"));
    months->Button(0)->click();
    EXPECT_TRUE(Enabled(*form, "BScheduleExt"));
    EXPECT_FALSE(Enabled(*form, "BSchedule"));
    months->Button(0)->click();
    EXPECT_FALSE(Enabled(*form, "BScheduleExt"));
}

TEST(ScriptSubPagesWindow, ConsoleSavesTheEditedMemoAndThePipeLocksLaunch) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    SetMainPage(*form, "archive");
    ShowArchiveSubPage(*form, 3);
    const std::string script = "7z a /tmp/edited.7z /tmp/input";
    form->archive->mConsoleCreate->setPlainText(QString::fromStdString(script));
    const std::string saved = user.root().path() + "task.sh";
    scripted_run::Activate();
    // The answer must be queued before the click, because the save asks for its file name while
    // the click is being handled.
    scripted_run::QueueFileAnswer(saved);
    form->designed.Get<QPushButton>("BtnPjSaveAdd")->click();
    // The expected text is built from the memo's edited line, so a script made afresh from the
    // page's settings would not match. A file that was not written reads as empty and fails too.
    EXPECT_EQ(platform::ReadRegularFile(saved).value_or(""), ShellScriptFromText(script));

    QCheckBox* pipe = form->archive->cbtarpipe;
    ASSERT_TRUE(pipe->isEnabled());
    // Brings the box to a known off state first, so that the next click turns the pipe on and the
    // one after it turns it off.
    if (pipe->isChecked()) pipe->click();
    EXPECT_TRUE(Enabled(*form, "BtnPjLaunchAdd"));
    pipe->click();
    EXPECT_EQ(form->state.settings.TarPipe, 1);
    EXPECT_FALSE(Enabled(*form, "BtnPjLaunchAdd"));
    pipe->click();
    EXPECT_TRUE(Enabled(*form, "BtnPjLaunchAdd"));
}

TEST(ScriptSubPagesWindow, ScheduleSubPageProposesTheTaskName) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_NE(form, nullptr);
    auto* name = form->designed.Get<QLineEdit>("schedaddname");
    auto* extractName = form->designed.Get<QLineEdit>("SchedAddnameExt");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(extractName, nullptr);
    struct Case {
        const char* archive;
        const char* task;
    };
    // The proposal is "Archive_" and the file name without its folder and last extension only, so
    // logs.tar.gz keeps ".tar". With no archive name it falls back to "Archive_1".
    for (const Case& c :
         {Case{"/data/out/backup.7z", "Archive_backup"},
          Case{"/data/out/logs.tar.gz", "Archive_logs.tar"}, Case{"", "Archive_1"}}) {
        SetMainPage(*form, "archive");
        form->archive->EditAddName->setText(QString::fromUtf8(c.archive));
        ShowArchiveSubPage(*form, 4);
        EXPECT_EQ(name->text().toStdString(), c.task) << c.archive;
        // Leaves the schedule sub-page, so that the next case enters it anew with its own archive
        // name already set.
        ShowArchiveSubPage(*form, 1);
    }
    SetMainPage(*form, "extract");
    ShowExtractSubPage(*form, 4);
    EXPECT_EQ(extractName->text().toStdString(), "Extract_1");
}

namespace {

// The started program with a stand-in crontab first on PATH, which keeps the table in a file.
platform::ProcessOutcome RunWithCrontab(const std::string& steps, const std::string& bin) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    // Copied into a string because the pointer from getenv may not outlive the setenv below. The
    // copy also restores PATH afterwards, so that a second run does not stack another folder in
    // front.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    auto outcome = platform::RunAndCapture({BuildProgramFolder() + "tessaro"});
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

} // namespace

// The four runs share one task name and one crontab table, and the later ones check that the entry
// left by the run before is gone or replaced, so their order matters.
TEST(ScriptSubPagesProgram, AddScheduleWritesTheScriptAndTheCrontabEntry) {
    ScratchUser user;
    const std::string root = user.root().path();
    std::filesystem::create_directories(root + "bin");
    const std::string table = root + "crontab.txt";
    testing_support::WriteFakeProgram(
        root + "bin/crontab",
        "t='" + table +
            "'\n"
            "if [ \"$1\" = -l ]; then [ -f \"$t\" ] && exec cat \"$t\"; "
            "echo \"no crontab for $USER\" >&2; exit 1; fi\n"
            "if [ \"$1\" = - ]; then cat > \"$t.part\" && mv \"$t.part\" \"$t\"; exit 0; fi\n"
            "exit 2\n");
    user.root().Write("in/notes.txt", "notes");
    // Weekly on Sunday and Friday at 07:05 (the page starts with Monday to Friday ticked).
    const std::string weekly =
        "page archive; file " + root + "in/notes.txt; click pmAddFile; click LabelTitleAdd4; " +
        "set schedaddname=nightly; set schedaddschedule=2; set CheckGroupW[0]=1; " +
        "set CheckGroupW[1]=0; set CheckGroupW[2]=0; set CheckGroupW[3]=0; " +
        "set CheckGroupW[4]=0; set CheckGroupW[5]=1; set schedulehh=7; set schedulemm=5; " +
        "click BSchedule; waitfor FormDlg/bok; click bok; close";
    auto outcome = RunWithCrontab(weekly, root + "bin");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string script = user.ConfFolder() + "Scheduled scripts/nightly.sh";
    const std::string text = testing_support::WaitForFileText(script);
    EXPECT_EQ(text.rfind("#!/bin/sh\nset -e\n", 0), 0u) << text;
    std::string crontab = testing_support::WaitForFileText(table);
    // The fields are minute 5, hour 7, any day of the month, any month, and weekdays 0 and 5, the
    // same numbers as the ticked boxes. The quotes are needed because the script's folder has a
    // space in its name.
    EXPECT_NE(crontab.find("5 7 * * 0,5 '" + script + "'"), std::string::npos) << crontab;

    // The same name again replaces the entry: daily at 07:05 now.
    outcome = RunWithCrontab(
        "page archive; file " + root +
            "in/notes.txt; click pmAddFile; click LabelTitleAdd4; "
            "set schedaddname=nightly; set schedaddschedule=1; "
            "set schedulehh=7; set schedulemm=5; click BSchedule; waitfor FormDlg/bok; click bok; "
            "close",
        root + "bin");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    crontab = testing_support::WaitForFileText(table);
    EXPECT_EQ(crontab.find("5 7 * * 0,5"), std::string::npos) << crontab;
    EXPECT_NE(crontab.find("5 7 */1 * * '" + script + "'"), std::string::npos) << crontab;

    // "On start" runs at every boot; "On login" is an autostart entry, not a crontab line.
    const std::string kinds = "page archive; file " + root +
                              "in/notes.txt; click pmAddFile; click LabelTitleAdd4; "
                              "set schedaddname=nightly; set schedaddschedule=";
    // The shared steps end right after "schedaddschedule=", so each run only adds the number of
    // its kind.
    outcome = RunWithCrontab(kinds + "5; click BSchedule; waitfor FormDlg/bok; click bok; close",
                             root + "bin");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    crontab = testing_support::WaitForFileText(table);
    EXPECT_EQ(crontab.find("5 7 */1"), std::string::npos) << crontab;
    EXPECT_NE(crontab.find("@reboot '" + script + "'"), std::string::npos) << crontab;

    outcome = RunWithCrontab(kinds + "6; click BSchedule; waitfor FormDlg/bok; click bok; close",
                             root + "bin");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string autostart =
        testing_support::WaitForFileText(root + "config/autostart/tessaro-nightly.desktop");
    // The path is quoted here too, since a space would otherwise split the command in the desktop
    // entry.
    EXPECT_NE(autostart.find("Exec=\"" + script + "\""), std::string::npos) << autostart;
}

// The scheduler's link lists the program's crontab entries; with none it says there is none.
TEST(ScriptSubPagesProgram, TheSchedulerLinkWithNoTaskSaysThereIsNone) {
    ScratchUser user;
    const std::string root = user.root().path();
    std::filesystem::create_directories(root + "bin");
    testing_support::WriteFakeProgram(
        root + "bin/crontab", "[ \"$1\" = -l ] && { echo \"no crontab for $USER\" >&2; exit 1; }\n"
                              "exit 2\n");
    const auto outcome = RunWithCrontab("page archive; click LabelTitleAdd4; click "
                                        "Lmanageschedule2; waitfor FormDlg/bok; click bok; close",
                                        root + "bin");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    // The failed listing must come out as an Info dialog saying that nothing is scheduled, not as
    // an error.
    EXPECT_NE(outcome.output.find("dialog: Info: No task of Tessaro is scheduled in your crontab."),
              std::string::npos)
        << outcome.output;
}

} // namespace script_sub_pages_window_tests
