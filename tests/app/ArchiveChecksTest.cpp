#include "app/filetools/ArchiveChecks.h"

#include "AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/start/OneShotRuns.h"
#include "browser/BrowserListModel.h"
#include "config/ProgramFolders.h"
#include "listing/EncryptionProbe.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "tasks/UnitGwrap.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace archive_checks_tests {

namespace {

const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string Noise(size_t size) {
    std::string data(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return data;
}

void SevenZip(const std::vector<std::string>& words, const std::string& folder) {
    std::vector<std::string> command = {kSevenZip};
    command.insert(command.end(), words.begin(), words.end());
    ASSERT_EQ(platform::RunAndCapture(command, {}, folder).exitCode, 0);
}

// The archives of the checks, made with the real 7-Zip in a folder of their own.
class ArchiveChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        dir = user.root().path() + "arch/";
        std::filesystem::create_directories(dir + "src");
        WriteFile(dir + "src/a.txt", "hello");
        WriteFile(dir + "src/b.bin", Noise(40000));
        SevenZip({"a", "-bd", "t.7z", "src"}, dir);
        SevenZip({"a", "-bd", "-tzip", "-mx0", "t.zip", "src"}, dir);
        SevenZip({"a", "-bd", "-pSecret", "-mhe=on", "enc.7z", "src"}, dir);
        std::string zip;
        std::ifstream in(dir + "t.zip", std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), {});
        WriteFile(dir + "cut.zip", zip.substr(0, zip.size() / 2));
        form->state.settings.TaskWindowKeepOpenMode = 4;
        form->state.processOptions.logFlag = 1;
    }

    std::string OpenIn() const { return form->browser->EditOpenIn->text().toStdString(); }

    // Lists the folder in the browser and marks the rows named.
    void BrowseAndMark(const std::vector<std::string>& names) {
        form->browserView->BrowsePath(dir);
        listing::ListingGrid& grid = form->state.listing.StringGridList;
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            const std::string name = grid.Cell(row, 1);
            bool wanted = std::find(names.begin(), names.end(), name) != names.end();
            grid.SetCell(row, 16, wanted ? "1" : "0");
        }
    }

    std::string ResultOf(const std::string& name) {
        listing::ListingGrid& grid = form->state.listing.StringGridList;
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(row, 1) == name) {
                const QString shown =
                    form->browserView->Model()
                        .data(form->browserView->Model().index(int(row) - 1, 10), Qt::DisplayRole)
                        .toString();
                EXPECT_EQ(shown.toStdString(), grid.Cell(row, 11)) << name;
                return grid.Cell(row, 11);
            }
        return "(no row)";
    }

    bool Logged(const std::string& part) const {
        for (const std::string& line : form->state.processOptions.commandLog)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
};

TEST_F(ArchiveChecksTest, DetectEncryptionOfRealArchives) {
    WriteFile(dir + "x32.7z", Noise(32));
    WriteFile(dir + "x33.7z", Noise(33));
    struct Case {
        const char* name;
        int expected;
    };
    // 33 bytes of noise are tested: 7-Zip cannot open them as an archive and says so, which is
    // damage, not encryption.
    const Case cases[] = {{"enc.7z", 1},  {"t.7z", 0},    {"t.zip", 0},
                          {"cut.zip", 0}, {"x32.7z", -1}, {"x33.7z", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(DetectEncryption(*form, dir + c.name, "open"), c.expected) << c.name;
    // Forced typing: nothing is tested and nothing asks.
    form->state.settings.ConsolePassword = 1;
    EXPECT_EQ(DetectEncryption(*form, dir + "enc.7z", "closed"), 0);
    form->state.settings.ConsolePassword = 0;
    // The password never reaches a command line.
    for (const std::string& line : form->state.processOptions.commandLog)
        EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
}

TEST_F(ArchiveChecksTest, ClosedArchivePromptsOnceAndCancelSkips) {
    TFormPW& pw = *form->windows.FormPW;
    testing_support::WhenModalOpens([&pw](QWidget* window) {
        EXPECT_EQ(window, &pw);
        EXPECT_NE(pw.windowTitle().toStdString().find("enc.7z | "), std::string::npos);
        EXPECT_TRUE(pw.EditPWconfirm->isHidden()); // open mode
        pw.EditPWpass->setText("Secret");
        pw.ButtonPanelPWOK->click();
    });
    EXPECT_EQ(DetectEncryption(*form, dir + "enc.7z", "closed"), 1);
    EXPECT_EQ(pw.Password(), "Secret");
    // Closed, the window keeps no password in its fields.
    EXPECT_TRUE(pw.EditPWpass->text().isEmpty());
    EXPECT_FALSE(pw.CheckBoxEncFn->isHidden()); // back in create mode
    // With the password set the probe asks nothing more.
    EXPECT_EQ(DetectEncryption(*form, dir + "enc.7z", "closed"), 1);

    pw.ClearEntries();
    testing_support::WhenModalOpens([&pw](QWidget*) {
        pw.EditPWpass->setText("typed");
        pw.ButtonPanelPWCancel->click();
    });
    EXPECT_EQ(DetectEncryption(*form, dir + "enc.7z", "closed"), 2);
    EXPECT_TRUE(pw.Password().empty()); // the earlier entry stays
    EXPECT_TRUE(pw.EditPWpass->text().isEmpty());
}

// Calls act with the window each time one of the windows is shown, once it is on screen.
class OnEveryShow : public QObject {
public:
    OnEveryShow(std::vector<QWidget*> windows, std::function<void(QWidget*)> act)
        : act_(std::move(act)) {
        for (QWidget* window : windows)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            testing_support::WhenTrue(
                [window] {
                    return QApplication::activeModalWidget() == window && window->isVisible();
                },
                [this, window] { act_(window); });
        }
        return false;
    }

private:
    std::function<void(QWidget*)> act_;
};

TEST_F(ArchiveChecksTest, PasswordManagerItemOpensTheManagerThenThePasswordWindowAgain) {
    TFormPW& pw = *form->windows.FormPW;
    QWidget* pm = form->windows.FormPM;
    // The first password window asks for the manager, the manager is closed, a password window
    // after that is cancelled.
    std::vector<QWidget*> shown;
    OnEveryShow answer({&pw, pm}, [&](QWidget* window) {
        shown.push_back(window);
        if (window == pm)
            testing_support::PressEscape(pm);
        else if (shown.size() == 1)
            pw.findChild<QAction*>("mpwman")->trigger();
        else
            pw.ButtonPanelPWCancel->click();
    });
    EXPECT_EQ(BtnPasswordArchiveClick(*form), 1);
    EXPECT_EQ(shown, (std::vector<QWidget*>{&pw, pm, &pw}));
}

TEST_F(ArchiveChecksTest, ProbeSurvivesAToolFloodingItsErrors) {
    const std::string script = dir + "flood.sh";
    WriteFile(script, "#!/bin/sh\nhead -c 4000000 /dev/zero >&2\necho listed\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    listing::ProbeOutcome outcome =
        listing::RunProbeListing("\"" + script + "\"", "x\n", 0, form->state.processOptions, {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.Lines(), std::vector<std::string_view>{"listed"});
}

TEST_F(ArchiveChecksTest, BatchTestWritesResults) {
    form->state.settings.TaskWindowKeepOpenMode = 0; // the batch closes the window anyway
    BrowseAndMark({"t.7z", "cut.zip", "t.zip"});
    const std::string location = OpenIn();
    BatchListOrTest(*form, "batchtest");
    EXPECT_EQ(ResultOf("t.7z"), "OK");
    EXPECT_EQ(ResultOf("cut.zip"), "Error");
    EXPECT_EQ(ResultOf("t.zip"), "OK");
    EXPECT_FALSE(form->windows.FormGwrap->isVisible());
    EXPECT_EQ(OpenIn(), location);
    EXPECT_EQ(form->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(form->state.launcher.ReportingLevelOverride, -1);
}

// A marked folder is no archive: a test runs on the archives it holds and never on the folder.
TEST_F(ArchiveChecksTest, AMarkedFolderIsTestedThroughItsArchivesOnly) {
    form->state.settings.TaskWindowKeepOpenMode = 0;
    std::filesystem::create_directories(dir + "box/deep");
    std::filesystem::copy_file(dir + "t.zip", dir + "box/deep/inner.zip");
    BrowseAndMark({"src", "box", "t.7z"});
    // The folder without archives is said as not tested.
    std::string said;
    testing_support::WhenModalOpens([&said](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg")) said = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    BatchListOrTest(*form, "batchtest");
    EXPECT_EQ(said, "Not tested, no archive that the program can test:\r\n" + dir + "src");
    EXPECT_EQ(ResultOf("src"), "");
    EXPECT_EQ(ResultOf("box"), "OK");
    EXPECT_EQ(ResultOf("t.7z"), "OK");
    EXPECT_TRUE(Logged(dir + "box/deep/inner.zip"));
    EXPECT_TRUE(Logged(dir + "t.7z"));
    for (const std::string& line : form->state.processOptions.commandLog) {
        EXPECT_EQ(line.find(dir + "src"), std::string::npos) << line;
        EXPECT_EQ(line.find(dir + "box\""), std::string::npos) << line;
    }
    EXPECT_EQ(form->state.BackendKey, "FILEBROWSER");
}

TEST_F(ArchiveChecksTest, StopAllLeavesTheRestEmpty) {
    BrowseAndMark({"t.7z", "cut.zip", "t.zip"});
    // The task window's "Cancel all" during the first run: its marker appears while it runs.
    const std::string marker = StopAllMarkerPath(form->state.folders);
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (form->windows.FormGwrap->TaskRunning) WriteFile(marker, "");
    });
    writer.start(1);
    BatchListOrTest(*form, "batchtest");
    writer.stop();
    std::filesystem::remove(marker);
    // Rows run in list order: cut.zip first, then the marker ends the batch.
    EXPECT_EQ(ResultOf("cut.zip"), "Error");
    EXPECT_EQ(ResultOf("t.7z"), "");
    EXPECT_EQ(ResultOf("t.zip"), "");
}

TEST_F(ArchiveChecksTest, TaskWindowStaysUsableWhileTheShownMainWindowWaits) {
    BrowseAndMark({"t.7z"});
    // Sampled while the tool runs: the main window's body waits, its child task window does not.
    bool sampled = false, bodyEnabled = true, taskWindowEnabled = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!form->windows.FormGwrap->TaskRunning || sampled) return;
        sampled = true;
        bodyEnabled = form->centralWidget()->isEnabled();
        taskWindowEnabled = form->windows.FormGwrap->isEnabled();
    });
    sampler.start(1);
    BatchListOrTest(*form, "batchtest");
    sampler.stop();
    ASSERT_TRUE(sampled);
    EXPECT_FALSE(bodyEnabled);
    EXPECT_TRUE(taskWindowEnabled);
    EXPECT_TRUE(form->centralWidget()->isEnabled());
}

TEST_F(ArchiveChecksTest, DetailsOfAFileNoBackendLists) {
    WriteFile(dir + "notes.txt", "plain");
    BrowseAndMark({"notes.txt"});
    BatchListOrTest(*form, "details");
    EXPECT_TRUE(Logged(" list info \"" + dir + "notes.txt\"")) << dir;
}

// A list or test in a plain folder that finds nothing to run on says so, and runs nothing.
TEST_F(ArchiveChecksTest, ListsAndTestsWithNothingToRunOnSaySo) {
    WriteFile(dir + "notes.txt", "plain");
    const struct {
        const char* what;
        std::vector<std::string> marked;
        const char* mode;
        std::string message;
    } cases[] = {
        {"test, nothing selected", {}, "test", "Nothing to test: select the archives first."},
        {"list, nothing selected", {}, "list", "Nothing to list: select the archives first."},
        {"details, nothing selected", {}, "details", "Nothing to list: select the archives first."},
        {"batch test, nothing selected",
         {},
         "batchtest",
         "Nothing to test: select the archives first."},
        {"test of a text file",
         {"notes.txt"},
         "test",
         "Not tested, no archive that the program can test:\r\n" + dir + "notes.txt"},
        {"test of a folder without archives",
         {"src"},
         "test",
         "Not tested, no archive that the program can test:\r\n" + dir + "src"},
        {"list of a folder and a text file",
         {"notes.txt", "src"},
         "list",
         "Not listed, no archive that the program can list:\r\n" + dir + "src\r\n" + dir +
             "notes.txt"},
    };
    for (const auto& c : cases) {
        BrowseAndMark(c.marked);
        form->state.processOptions.commandLog.clear();
        std::string said;
        testing_support::WhenModalOpens([&said](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                said = label->text().toStdString();
            testing_support::ClickButton(modal, "bok");
        });
        BatchListOrTest(*form, c.mode);
        EXPECT_EQ(said, c.message) << c.what;
        EXPECT_TRUE(form->state.processOptions.commandLog.empty()) << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
    }
}

TEST_F(ArchiveChecksTest, RepairCommands) {
    WriteFile(dir + "x.rar", Noise(100));
    WriteFile(dir + "y.Rar", Noise(100));
    WriteFile(dir + "z.arc", Noise(100));
    for (const char* name : {"x.rar", "y.Rar"}) {
        BrowseAndMark({});
        const std::string location = OpenIn();
        listing::ListingGrid& grid = form->state.listing.StringGridList;
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(row, 1) == name)
                form->browser->ListViewBrowser->setCurrentIndex(
                    form->browserView->Model().index(int(row) - 1, 0));
        std::string message;
        testing_support::WhenModalOpens([&message](QWidget* window) {
            if (auto* label = window->findChild<QLabel*>("LabelDlg"))
                message = label->text().toStdString();
            testing_support::ClickButton(window, "bok");
        });
        RepairArchive(*form, "rr");
        EXPECT_NE(message.find("rar/rar"), std::string::npos) << name << ": " << message;
        EXPECT_EQ(OpenIn(), location);
        EXPECT_TRUE(form->state.processOptions.commandLog.empty());
    }
    // "c" on an ARC archive does nothing at all.
    form->browserView->BrowsePath(dir);
    form->state.BackendKey = "UNARC";
    form->browser->EditOpenIn->setText(QString::fromStdString(dir + "z.arc"));
    RepairArchive(*form, "c");
    EXPECT_TRUE(form->state.processOptions.commandLog.empty());
    EXPECT_EQ(form->state.BackendKey, "UNARC");
}

} // namespace

namespace {

// 7z lists the archive once: the pre-scan, the top level and the encryption check read that run.
TEST_F(ArchiveChecksTest, OpeningListsA7zArchiveOnceAndJudgesItsEncryptionFromThatListing) {
    SevenZip({"a", "-bd", "-pSecret", "files.7z", "src"}, dir);
    const struct {
        const char* archive;
        bool encrypted;
    } cases[] = {{"t.7z", false}, {"files.7z", true}, {"t.7z", false}};
    for (const auto& c : cases) {
        form->state.processOptions.commandLog.clear();
        OpenArchiveOrFolder(form->state, dir + c.archive);
        std::vector<std::string> listings;
        for (const std::string& command : form->state.processOptions.commandLog)
            if (command.find(" WIPE ") == std::string::npos) listings.push_back(command);
        ASSERT_EQ(listings.size(), 1u) << c.archive;
        EXPECT_NE(listings[0].find(" -slt"), std::string::npos);
        EXPECT_EQ(form->state.listingState.encrypted, c.encrypted) << c.archive;
        const listing::ListingGrid& grid = form->state.listing.StringGridList;
        ASSERT_EQ(grid.RowCount(), 2u) << c.archive;
        EXPECT_EQ(grid.Cell(1, 1), "src");
        EXPECT_EQ(form->state.listingState.modeLabel, "Browsing");
        EXPECT_EQ(form->state.listing.StringGridAddressAllFolders.RowCount(), 2u);
        // The verdict served once: it never stands for a later check.
        EXPECT_EQ(form->state.listingState.OpeningProbeVerdict, -1);
    }
}

TEST_F(ArchiveChecksTest, OpeningAHeaderEncryptedArchiveAsksOnceAndRelists) {
    TFormPW& pw = *form->windows.FormPW;
    int prompts = 0;
    testing_support::WhenModalOpens([&](QWidget*) {
        ++prompts;
        pw.EditPWpass->setText("Secret");
        pw.ButtonPanelPWOK->click();
    });
    OpenArchiveOrFolder(form->state, dir + "enc.7z");
    EXPECT_EQ(prompts, 1);
    const listing::ListingGrid& grid = form->state.listing.StringGridList;
    // The relist follows once the opening that asked has ended.
    for (int wait = 0; wait < 500 && (grid.RowCount() < 2 || grid.Cell(1, 1).empty()); ++wait) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(prompts, 1);
    ASSERT_GE(grid.RowCount(), 2u);
    EXPECT_EQ(grid.Cell(1, 1), "src");
}

} // namespace

namespace {

// Answers every modal window while it lives: the password window with Cancel, a message with
// its first button; it counts both.
class ModalAnswers {
public:
    explicit ModalAnswers(TFormPW& pw) : pw_(pw) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(5);
    }
    int prompts = 0;
    std::vector<std::string> messages;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (modal == &pw_) {
            ++prompts;
            pw_.ButtonPanelPWCancel->click();
            return;
        }
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            messages.push_back(label->text().toStdString());
        for (const char* name : {"bok", "bno", "bcancel"})
            if (auto* button = modal->findChild<QPushButton*>(name);
                button && button->isVisible()) {
                button->click();
                return;
            }
    }
    TFormPW& pw_;
    QTimer timer_;
};

TEST_F(ArchiveChecksTest, CommandLineTestSkipsAnArchiveWhosePromptWasCancelled) {
    form->state.arguments = {"tessaro", "-ext2test", dir + "enc.7z", dir + "t.7z"};
    ModalAnswers answers(*form->windows.FormPW);
    ListOrTestFromCommandLine(*form, "t");
    EXPECT_EQ(answers.prompts, 1);
    // No test of the skipped archive; the one behind it is tested.
    bool encTested = false, plainTested = false;
    for (const std::string& line : form->state.processOptions.commandLog) {
        const bool test = line.find(" t -bb") != std::string::npos;
        encTested = encTested || (test && line.find("enc.7z") != std::string::npos);
        plainTested = plainTested || (test && line.find(dir + "t.7z") != std::string::npos);
    }
    EXPECT_FALSE(encTested);
    EXPECT_TRUE(plainTested);
    EXPECT_TRUE(answers.messages.empty());
    // A skipped archive was not tested: the run does not end with 0.
    EXPECT_EQ(form->state.exitCode, 2);
}

TEST_F(ArchiveChecksTest, AProbeWhoseToolCannotStartAsksNothing) {
    // No compatible arc is installed: its probe cannot start, which says nothing about the archive.
    WriteFile(dir + "x.arc", Noise(500));
    ModalAnswers answers(*form->windows.FormPW);
    EXPECT_EQ(DetectEncryption(*form, dir + "x.arc", "closed"), 3);
    EXPECT_EQ(answers.prompts, 0);
    for (const char* mode : {"l", "t"}) {
        form->state.arguments = {"tessaro", mode == std::string("l") ? "-ext2list" : "-ext2test",
                                 dir + "x.arc"};
        ListOrTestFromCommandLine(*form, mode);
        EXPECT_EQ(form->state.exitCode, 127) << mode;
    }
    // Nothing was asked or shown: the run waits for no one.
    EXPECT_EQ(answers.prompts, 0);
    EXPECT_TRUE(answers.messages.empty());
}

// A probe started while the program readies itself answers the question about its archive with
// no second listing; a question about another archive drops it and lists its own.
TEST_F(ArchiveChecksTest, AProbeStartedAheadAnswersItsOwnArchiveOnce) {
    const auto listings = [this](const std::string& name) {
        int count = 0;
        for (const std::string& line : form->state.processOptions.commandLog)
            if (line.find(" l ") != std::string::npos && line.find(dir + name) != std::string::npos)
                ++count;
        return count;
    };
    StartEncryptionProbeAhead(*form, dir + "enc.7z");
    EXPECT_EQ(DetectEncryption(*form, dir + "t.7z", "open"), 0);
    EXPECT_EQ(listings("t.7z"), 1);
    EXPECT_EQ(DetectEncryption(*form, dir + "enc.7z", "open"), 1);
    EXPECT_EQ(listings("enc.7z"), 2);

    // A one-shot extraction: the probe runs before the run reaches the archive, and its answer
    // brings the prompt; cancelled, nothing is extracted and the run ends with 2.
    form->state.arguments = {"tessaro", "-ext2here_", dir + "enc.7z"};
    StartProbeAheadOfExtraction(*form);
    EXPECT_EQ(listings("enc.7z"), 3);
    ModalAnswers answers(*form->windows.FormPW);
    ExtractFromCommandLine(*form, "", "", "ignore");
    EXPECT_EQ(answers.prompts, 1);
    EXPECT_EQ(listings("enc.7z"), 3);
    for (const std::string& line : form->state.processOptions.commandLog)
        EXPECT_EQ(line.find(" x "), std::string::npos) << line;
    EXPECT_EQ(form->state.exitCode, 2);
}

TEST_F(ArchiveChecksTest, LaunchJobButtonRunsTheConsoleText) {
    form->archive->mConsoleCreate->setPlainText(QString::fromStdString(
        "/bin/touch \"" + dir + "ok1\"\n/bin/false\n/bin/touch \"" + dir + "ok2\"\n"));
    testing_support::WhenModalOpens([](QWidget* window) {
        testing_support::ClickButton(window, "bok"); // the line that stopped the job
    });
    form->designed.Get<QAbstractButton>("BtnPjLaunchAdd")->click();
    EXPECT_TRUE(std::filesystem::exists(dir + "ok1"));
    EXPECT_FALSE(std::filesystem::exists(dir + "ok2"));
}

} // namespace

namespace {

// The task window works with the program's folders, settings and texts, not its own defaults.
TEST_F(ArchiveChecksTest, TaskWindowSettingsComeFromTheProgram) {
    const TaskWindowSettings& settings = form->state.tasks.settings;
    EXPECT_EQ(settings.ProgramFolder, form->state.folders.ProgramFolder);
    EXPECT_EQ(settings.BinFolder, form->state.folders.BinFolder);
    EXPECT_EQ(settings.StopAllMarkerPath, StopAllMarkerPath(form->state.folders));
    EXPECT_EQ(settings.WindowWidth, form->state.settings.LauncherWidth);
    EXPECT_EQ(settings.Texts.MoveToTrash, form->state.language.Text(530));
    EXPECT_EQ(settings.Texts.DeleteConfirm, form->state.language.Text(906));
    EXPECT_FALSE(form->state.tasks.request.FromDropInstance);
}

} // namespace

} // namespace archive_checks_tests
