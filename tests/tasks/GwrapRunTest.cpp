/*
 * Runs real command lines through the task window and checks what it reports: exit code, status
 * sentence, title, report rows and files left on disk. The fixture gives each test a new window
 * and temporary folder, and Prepare fills the request that RunTaskInWindow carries out. That call
 * returns only when the run is over, so clicks and dialog answers are arranged before it, through
 * timers or the WhenTrue and WhenModalOpens helpers, and what they see is kept in locals for
 * checking afterwards. Some tests also call window actions directly, such as wiping the input or
 * saving the log.
 */
#include "platform/ChildProcess.h"
#include "platform/ProcessControl.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "tasks/TaskReportModel.h"
#include "tasks/UnitGwrap.h"
#include "util/ScriptedRun.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace gwrap_run_tests {

namespace {

// The 7-Zip program from the build folder, so the tests do not depend on one installed on the
// system.
const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";

using testing_support::ReadWholeFile;

// Bitwise CRC-32 in the reflected form that zip uses: started from all ones and inverted at the
// end, so empty data gives 0.
uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        // The term 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise,
        // so the polynomial is mixed in only for a 1, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low 16 bits, low byte first as zip fields are stored; higher bits are dropped.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x04034b50 is written as the bytes 50 4b 03 04, the "PK" that opens a zip
// record.
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A zip of one stored file with an archive comment.
std::string ZipWithComment(const std::string& comment) {
    const std::string name = "a.txt", data = "hello";
    const uint32_t crc = Crc32(data);
    std::string zip;
    Put32(zip, 0x04034b50);
    // Version needed, flags, method 0 (stored), time and date. In the date 0x21 the low five bits
    // are day 1 and the next four are month 1, because a zero day or month would be no valid date.
    Put16(zip, 10), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0x21);
    // Packed and plain size are equal because the entry is stored. The 5 is the length of "hello"
    // and has to change with data, here and in the central directory.
    Put32(zip, crc), Put32(zip, 5), Put32(zip, 5);
    Put16(zip, static_cast<uint32_t>(name.size())), Put16(zip, 0);
    zip += name + data;
    // Offset of the central directory: 30 header bytes, 5 of name and 5 of data make 40. The end
    // record repeats it so that a reader can find the directory.
    const uint32_t central = static_cast<uint32_t>(zip.size());
    Put32(zip, 0x02014b50);
    Put16(zip, 20), Put16(zip, 10), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0x21);
    Put32(zip, crc), Put32(zip, 5), Put32(zip, 5);
    Put16(zip, static_cast<uint32_t>(name.size())), Put16(zip, 0), Put16(zip, 0);
    // The last field is the offset of the local header, 0 because the archive starts with it.
    Put16(zip, 0), Put16(zip, 0), Put32(zip, 0), Put32(zip, 0);
    zip += name;
    // Taken before the end record is appended, so it covers the directory alone: 46 fixed bytes
    // and the name, 51 here.
    const uint32_t centralSize = static_cast<uint32_t>(zip.size()) - central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0), Put16(zip, 0), Put16(zip, 1), Put16(zip, 1);
    Put32(zip, centralSize), Put32(zip, central);
    // The length field has 16 bits, so a comment may be at most 65535 bytes long; with an empty
    // one the archive simply ends after this field.
    Put16(zip, static_cast<uint32_t>(comment.size()));
    return zip + comment;
}

class GwrapRunTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget is built, or Qt aborts. The
    // marker and program paths point into the temporary folder, so tests running at once do not
    // see each other's files.
    void SetUp() override {
        testing_support::EnsureQApplication();
        form = std::make_unique<TFormGwrap>();
        dialog = new TFormDlg(form.get());
        form->AttachDialogs(*dialog);
        TaskWindowSettings& settings = form->Values().settings;
        settings.StopAllMarkerPath = folder / ".qstopalltmp";
        settings.ProgramFolder = folder.path();
    }

    // Replaces the whole request, so nothing set for an earlier run in the same test carries over.
    // Fields without a parameter here, such as QueuePosition or StdinText, must therefore be set
    // after this call. The tests that keep reporting level 4 have nobody to press OK; those that
    // need the window to wait set 2 instead.
    void Prepare(const std::string& operation, const std::string& backend, int mode,
                 const std::string& commandLine, const std::string& input = "na",
                 const std::string& output = "") {
        TaskRequest& request = form->Request();
        request = TaskRequest{};
        request.Operation = operation;
        request.Backend = backend;
        request.ModeText = std::to_string(mode);
        request.CommandLine = commandLine;
        request.InputPath = input;
        request.OutputPath = output;
        request.ReportingLevel = 4;
        request.IsFirstItem = true;
    }

    // Packs a folder with two small files; 7-Zip picks the format from the extension of name. A
    // failure is only an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string MakeArchive(const std::string& name) {
        folder.Write("data/one.txt", "first file\n");
        folder.Write("data/two.txt", std::string(5000, 'x'));
        auto made = platform::RunAndCapture({kSevenZip, "a", folder / name, folder / "data"});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return folder / name;
    }

    std::vector<std::string> Rows() { return form->Report()->AllRows(); }

    // Declared before the window, so it is destroyed after it and the folder still exists while
    // the window is taken down.
    testing_support::TempFolder folder;
    std::unique_ptr<TFormGwrap> form;
    TFormDlg* dialog = nullptr;
};

TEST_F(GwrapRunTest, TestOfAnArchiveKeepsTheReportOpenUntilClosed) {
    std::string archive = MakeArchive("t.7z");
    // The switches send errors to standard output and progress to standard error, which keeps
    // percentages out of the lines the report is searched for.
    Prepare("test", "7Z", 1, "\"" + kSevenZip + "\" t \"" + archive + "\" -bb1 -bse1 -bsp2",
            archive);
    form->Request().ReportingLevel = 2;
    bool waited = false, visible = false;
    std::string caption;
    int tab = 0;
    // Acts once the window waits for the user, however long the test takes.
    QTimer poll;
    poll.setInterval(20);
    // Fires inside the event loop of RunTaskInWindow. The state is read before OK is clicked,
    // since the click closes the window and ends the wait, and the timer is stopped first so that
    // OK is pressed once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form->WaitingForUser) return;
        poll.stop();
        waited = true;
        visible = form->isVisible();
        caption = form->windowTitle().toStdString();
        tab = form->CurrentTab;
        form->ButtonOK->click();
    });
    poll.start();
    form->RunTaskInWindow();
    EXPECT_EQ(form->Result().ExitCode, 0);
    EXPECT_EQ(form->Result().Mode, 1);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(visible);
    EXPECT_EQ(caption, "Done: Test t.7z");
    EXPECT_EQ(tab, 2);
    auto rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Everything is Ok"), rows.end());
    EXPECT_EQ(rows.back(), "");
    EXPECT_FALSE(form->isVisible());
    // Asks isHidden, the label's own flag: isVisible would be false for every child now that the
    // window is closed.
    EXPECT_FALSE(form->LabelDeleteInput->isHidden());
    EXPECT_EQ(form->LabelDeleteInput->text().toStdString(), "Delete t.7z");
}

// OK pressed the moment it appears, while the window is still being shown: the window closes
// and the run ends, instead of waiting for the user on a hidden window.
TEST_F(GwrapRunTest, AnOkPressedAsSoonAsItShowsEndsTheWait) {
    std::string archive = MakeArchive("t.7z");
    Prepare("test", "7Z", 1, "\"" + kSevenZip + "\" t \"" + archive + "\" -bb1 -bse1 -bsp2",
            archive);
    form->Request().ReportingLevel = 2;
    // The click is queued rather than made inside the filter, so it arrives after the show event
    // has been handled but as early as the event loop allows. Returning false lets the button
    // receive its event as usual.
    struct ClickOnShow : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                QMetaObject::invokeMethod(
                    watched, [watched] { static_cast<QAbstractButton*>(watched)->click(); },
                    Qt::QueuedConnection);
            return false;
        }
    } clickOnShow;
    form->ButtonOK->installEventFilter(&clickOnShow);
    // Ends a wait on a hidden window, so that the fault fails the test instead of hanging it.
    bool hung = false;
    QTimer watchdog;
    watchdog.setInterval(200);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        // Waiting on a visible window is normal and left alone; only waiting while hidden counts
        // as hung.
        if (!form->WaitingForUser || form->isVisible()) return;
        hung = true;
        form->show(); // a hidden window takes no close
        form->close();
    });
    watchdog.start();
    form->RunTaskInWindow();
    watchdog.stop();
    EXPECT_FALSE(hung);
    EXPECT_EQ(form->Result().ExitCode, 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->WaitingForUser);
}

TEST_F(GwrapRunTest, FailedTestShowsFatalErrorAndHints) {
    // Called for the data folder it leaves behind, which is packed again below as cut.zip.
    std::string archive = MakeArchive("full.zip");
    {
        auto zipped =
            platform::RunAndCapture({kSevenZip, "a", "-tzip", folder / "cut.zip", folder / "data"});
        ASSERT_EQ(zipped.exitCode, 0);
        // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it whole
        // and the last 8 bytes of the central directory too.
        std::filesystem::resize_file(folder / "cut.zip",
                                     std::filesystem::file_size(folder / "cut.zip") - 30);
    }
    Prepare("test", "7Z", 1, "\"" + kSevenZip + "\" t \"" + folder / "cut.zip" + "\" -bb1",
            folder / "cut.zip");
    form->RunTaskInWindow();
    EXPECT_EQ(form->Result().ExitCode, 2);
    // A cut archive is said as damaged, with 7-Zip's own words.
    EXPECT_EQ(form->l6->text().toStdString(),
              "2: The archive is damaged or incomplete: Unexpected end of archive");
    EXPECT_FALSE(form->LabelWarning->isHidden());
    EXPECT_EQ(form->JobErrorCount, 1);

    std::string hint;
    // Arranged before ShowErrorHints, because that call shows the dialog and the answer has to
    // come while it is open.
    testing_support::WhenModalOpens([&](QWidget* modal) {
        hint = static_cast<TFormDlg*>(modal)->LabelDlg->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    form->ShowErrorHints();
    EXPECT_NE(hint.find("Possible causes of the error"), std::string::npos) << hint;
    EXPECT_NE(hint.find("different password"), std::string::npos) << hint;
    EXPECT_EQ(form->CurrentTab, 2);
}

TEST_F(GwrapRunTest, UnknownCodeAndProgramThatCannotStart) {
    Prepare("extract", "UNZSTD", 0, "/bin/sh -c \"exit 3\"");
    form->RunTaskInWindow();
    EXPECT_EQ(form->Result().ExitCode, 3);
    EXPECT_EQ(form->l6->text().toStdString(), "3: Unknown error encountered");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(form->windowTitle().toStdString().rfind("Error:", 0), 0u);

    // A tool that never started says which and why, in the status and the report, and shows no
    // speed of a run that read nothing.
    const std::string arc = folder / "program/res/bin/arc/arc";
    // The two commands differ in their reason: a path that does not exist is named as it is, while
    // one inside res/bin/arc/ gets the advice to place a program there. In these sums "/" binds
    // tighter than "+", so folder / "a.arc" is a finished path before the quotes are added.
    const struct {
        std::string command;
        std::string why;
    } missing[] = {
        {"/no/such/tool x", "tool cannot be started: program not found: /no/such/tool"},
        {"\"" + arc + "\" x -o+ \"" + folder / "a.arc" + "\"",
         "arc cannot be started until a compatible program is placed in its res/bin/arc/ folder (" +
             folder / "program/res/bin/arc/" + ")"},
    };
    for (const auto& run : missing) {
        Prepare("extract", "UNARC", 0, run.command);
        // Known sizes would let a speed be worked out, so the missing "@" below is not just due to
        // missing sizes.
        form->Request().InputSizeText = "6";
        form->Request().ItemSizeText = "6";
        form->RunTaskInWindow();
        // 127 is also the code a shell gives for a command it cannot find.
        EXPECT_EQ(form->Result().ExitCode, 127);
        EXPECT_EQ(form->l6->text().toStdString(),
                  "127: Cannot execute requested operation - " + run.why);
        const std::vector<std::string> rows = Rows();
        EXPECT_NE(std::find(rows.begin(), rows.end(), run.why), rows.end()) << run.why;
        EXPECT_EQ(form->LabelInfo1->text().indexOf("@"), -1)
            << form->LabelInfo1->text().toStdString();
        EXPECT_EQ(form->LabelInfo2->text().indexOf("@"), -1);
    }
}

TEST_F(GwrapRunTest, PauseStopsTheGroupAndStopEndsIt) {
    // 24 MiB of noise barely compress, which keeps 7-Zip at level 9 busy while the timers below do
    // their work. The fixed seed gives the same bytes on each run; it must not be 0, as this
    // shift-and-xor generator would then produce zeros only.
    folder.Write("random.bin", [] {
        std::string data(24 << 20, '\0');
        uint64_t x = 88172645463325252ull;
        for (char& c : data) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            c = static_cast<char>(x);
        }
        return data;
    }());
    Prepare("archive", "7Z", 0,
            "\"" + kSevenZip + "\" a -mx9 \"" + folder / "r.7z" + "\" \"" + folder / "random.bin" +
                "\" -bsp2");
    pid_t group = 0;
    bool allStopped = false, allRunning = false;
    testing_support::WhenTrue(
        [&] { return form->ProcessGroup() > 0; },
        [&] {
            group = form->ProcessGroup();
            form->ButtonPause->click();
            // Signals take effect a little later than the click, so the process states are read
            // after 200 ms.
            QTimer::singleShot(200, [&] {
                // Starts from "the group has processes", because the loop over an empty list would
                // otherwise pass without having seen a stopped one. "T" is the state letter of a
                // stopped process.
                allStopped = !platform::ProcessesOfGroup(group).empty();
                for (pid_t pid : platform::ProcessesOfGroup(group))
                    allStopped = allStopped && platform::ProcessStateLetter(pid) == "T";
                form->ButtonPause->click();
                QTimer::singleShot(200, [&] {
                    allRunning = true;
                    for (pid_t pid : platform::ProcessesOfGroup(group))
                        allRunning = allRunning && platform::ProcessStateLetter(pid) != "T";
                    form->ButtonPause->click(); // paused again, then stopped
                    form->ButtonStop->click();
                });
            });
        });
    form->RunTaskInWindow();
    EXPECT_GT(group, 0);
    EXPECT_TRUE(allStopped);
    EXPECT_TRUE(allRunning);
    // The stop came while the group was paused. A stopped process does not act on an ordinary
    // termination signal until it is continued, so this order checks more than stopping a running
    // one.
    EXPECT_EQ(form->Result().ExitCode, 255);
    EXPECT_FALSE(form->Paused);
    EXPECT_EQ(form->windowTitle().toStdString().rfind("Halted:", 0), 0u);
    EXPECT_EQ(form->l6->text().toStdString(), "Task halted by the user");
    EXPECT_EQ(form->ShapeProgress->palette().color(QPalette::Window), QColor(224, 32, 32));
    // The processes may vanish from the system slightly after the run has returned, hence a
    // bounded wait instead of a single look.
    EXPECT_TRUE(
        testing_support::WaitUntil([&] { return platform::ProcessesOfGroup(group).empty(); }));
}

TEST_F(GwrapRunTest, QuietListingReadsTheComment) {
    struct Case {
        const char* name;
        std::string comment;
        std::string expected;
    };
    // A line break of CR and LF in the archive is expected back as CR alone. The last case has no
    // comment at all.
    const Case cases[] = {{"c2.zip", "line1\r\nline2", "line1\rline2"},
                          {"c1.zip", "single", "single"},
                          {"t.zip", "", ""}};
    form->CommentQuery = true;
    for (const Case& c : cases) {
        std::string zip = folder.Write(c.name, ZipWithComment(c.comment));
        Prepare("list", "7Z", 4, "\"" + kSevenZip + "\" l \"" + zip + "\"", zip);
        // A leftover value, so the archive without a comment passes only if the run really clears
        // the result.
        form->Result().CommentResult = "old";
        form->RunTaskInWindow();
        EXPECT_EQ(form->Result().ExitCode, 0) << c.name;
        EXPECT_EQ(form->Result().CommentResult, c.expected) << c.name;
    }

    // Without the query flag the listing goes to a dialog instead, which has to be answered for
    // the run to finish. It reads c1.zip, still there from the loop.
    form->CommentQuery = false;
    std::string message;
    testing_support::WhenModalOpens([&](QWidget* modal) {
        message = static_cast<TFormDlg*>(modal)->LabelDlg->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    std::string zip = folder / "c1.zip";
    Prepare("list", "7Z", 4, "\"" + kSevenZip + "\" l \"" + zip + "\"", zip);
    form->RunTaskInWindow();
    for (const char* part : {"Original size", "Packed size", "files", "c1.zip"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
}

TEST_F(GwrapRunTest, CancelAllLeavesTheMarkerForTheJobAndTheNextRunRemovesIt) {
    const std::string marker = form->Values().settings.StopAllMarkerPath;
    // A tool that would run far longer than any test, stopped once it runs.
    Prepare("extract", "UNZSTD", 0, "/bin/sleep 300");
    // Marks the task as the first of two in a job, the situation in which the button for
    // cancelling all is offered.
    form->Request().QueuePosition = "1/2";
    testing_support::WhenTrue([&] { return form->ProcessGroup() > 0; },
                              [&] { form->ButtonStopAll->click(); });
    form->RunTaskInWindow();
    EXPECT_EQ(form->Result().ExitCode, 255);
    EXPECT_TRUE(std::filesystem::exists(marker));

    // Prepare also clears the queue position, so this is an ordinary single run, and it has to
    // remove the marker that the cancelled one left.
    Prepare("extract", "UNZSTD", 0, "/bin/true");
    form->RunTaskInWindow();
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(GwrapRunTest, ClosingDuringARunAsksAndNoKeepsItRunning) {
    // The tool ends by itself once the test lets it, after the question was answered.
    const std::string go = folder / "go";
    // The loop is bounded: 1200 rounds of 0.05 s make about 60 s, so the tool ends even if the
    // file never appears.
    Prepare("extract", "UNZSTD", 0,
            "/bin/sh -c \"i=0; while [ ! -e '" + go +
                "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; exit 0\"");
    bool asked = false, stillRunning = false;
    testing_support::WhenTrue(
        [&] { return form->ProcessGroup() > 0; },
        [&] {
            testing_support::WhenModalOpens([&](QWidget* modal) {
                // A question the user can answer, not the bare caption of the button.
                asked = static_cast<TFormDlg*>(modal)->LabelDlg->text().toStdString() ==
                        "A task is still running. Stop it and every task after it, and close "
                        "this window?";
                testing_support::ClickButton(modal, "bno");
            });
            form->close();
            // Read after the question was answered but before the file is created, so the tool
            // cannot yet have ended by itself through it.
            stillRunning = form->RunningFlag && form->isVisible();
            std::ofstream(go) << "";
        });
    form->RunTaskInWindow();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(form->Result().ExitCode, 0);
    EXPECT_FALSE(form->StopRequested);
}

TEST_F(GwrapRunTest, DeleteInputRunsTheEngine) {
    // The engine here records its arguments.
    std::string engine = folder.Write("kiv", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n");
    // A newly written file is not executable, and the window has to start this one as a program.
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    std::string input = folder.Write("in.7z", "x");
    form->InputName = input;
    // Moving to the trash is asked about, as every trash command is: no moves nothing.
    std::string question;
    testing_support::WhenModalOpens([&question](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            question = label->text().toStdString();
        testing_support::ClickButton(modal, "bno");
    });
    form->WipeTaskInput(WipeKind::Recycle);
    EXPECT_EQ(question, "Move to Trash\n\n" + input);
    // The script writes its arguments to a file beside itself, so no file means that the engine
    // was not started.
    EXPECT_FALSE(std::filesystem::exists(engine + ".args"));
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    form->WipeTaskInput(WipeKind::Recycle);
    // The shell's printf repeats its format for each argument, so three arguments give three
    // fields, each closed by "|". The file is read right after the call, which therefore has to
    // wait for the engine.
    EXPECT_EQ(ReadWholeFile(engine + ".args"), "WIPE|RECYCLE|" + input + "|");

    form->Request().WipeLevel = 2;
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    form->WipeTaskInput(WipeKind::Secure);
    EXPECT_EQ(ReadWholeFile(engine + ".args"), "WIPE|MEDIUM|" + input + "|");

    // Removed so that its absence below proves that no further engine run took place.
    std::filesystem::remove(engine + ".args");
    form->InputName = folder.path(); // ends with "/": never deleted
    form->WipeTaskInput(WipeKind::Recycle);
    EXPECT_FALSE(std::filesystem::exists(engine + ".args"));
}

TEST_F(GwrapRunTest, UntrustedOutputIsShownAndLoggedSafely) {
    // The doubled backslashes leave the escapes for the printf program to turn into raw bytes:
    // escape, backspace, zero and 0xFF.
    Prepare("extract", "UNZSTD", 1, "/usr/bin/printf \"ok\\033[31mred\\bX\\000Y\\377Z\\nnext\\n\"");
    form->RunTaskInWindow();
    auto rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    QString shown = form->Report()->data(form->Report()->index(0, 0), Qt::DisplayRole).toString();
    // Control characters are shown as the symbols starting at U+2400, so escape (0x1B) becomes
    // U+241B and backspace (0x08) U+2408. 0xFF is not valid UTF-8 and becomes U+FFFD.
    EXPECT_EQ(shown, QString::fromUtf8("ok\u241B[31mred\u2408X\u2400Y\uFFFDZ"));
    EXPECT_EQ(rows[1], "next");

    scripted_run::Activate();
    // Queued before SaveJobLog asks for a file name, so the log is written here without anyone
    // choosing a file.
    scripted_run::QueueFileAnswer(folder / "log.txt");
    form->SaveJobLog();
    std::string log = ReadWholeFile(folder / "log.txt");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
    const std::string body = log.substr(3); // valid UTF-8: decoding and encoding give it back
    EXPECT_TRUE(QString::fromUtf8(body.data(), static_cast<int>(body.size())).toUtf8() ==
                QByteArray(body.data(), static_cast<int>(body.size())));
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\r'), std::string::npos);
    // The state line ends the log.
    const std::string last = "\nOutput: --\n" + form->l6->text().toStdString() + "\n";
    EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
}

TEST_F(GwrapRunTest, ErrorOutputOfOtherToolsFollowsTheReport) {
    Prepare("extract", "UNZSTD", 1, "/bin/sh -c \"echo out; echo problem >&2; exit 1\"");
    form->RunTaskInWindow();
    auto rows = Rows();
    // Compares the whole list, so the order is checked too: standard output first, then standard
    // error, then the closing empty row.
    EXPECT_EQ(rows, (std::vector<std::string>{"out", "problem", ""}));
    EXPECT_EQ(form->Result().ExitCode, 1);
}

TEST_F(GwrapRunTest, PasswordReachesTheToolWithLineFeedOnly) {
    // od prints each byte in a column of four, so "pw" and a line feed appear as "p   w  \n", and
    // a carriage return would show up as a visible \r. It ends only at the end of its input, so
    // the run also depends on that input being closed.
    Prepare("extract", "UNZSTD", 1, "/bin/sh -c \"od -c\"");
    form->Request().StdinText = "pw";
    form->Request().StdinOnce = true;
    form->RunTaskInWindow();
    auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find("p   w  \\n"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].find("\\r"), std::string::npos);
    // The password must not stay in the request once it has been sent.
    EXPECT_TRUE(form->Request().StdinText.empty());
}

} // namespace

} // namespace gwrap_run_tests
