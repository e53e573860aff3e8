#include "app/jobpages/TaskScriptPages.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/window/MainPages.h"
#include "options/UnitPW.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/DialogDriver.h"
#include "support/TreeSnapshot.h"
#include "tasks/TaskScripts.h"
#include "util/FileDigests.h"
#include "util/ScriptedRun.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace task_script_pages_tests {

namespace {

namespace fs = std::filesystem;

// The lines of a script; the console shows CR LF as plain line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The console pages of the real window, rendered by the real builders; the scripts run with
// /bin/sh and the real 7-Zip.
class TaskScriptPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        dir = user.root().path() + "scripts/";
        fs::create_directories(dir);
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            std::ofstream(dir + name) << name;
        SetMainPage(*form, "archive");
    }

    std::string Console() const {
        return form->archive->mConsoleCreate->toPlainText().toStdString();
    }

    // Closes the next message box and keeps its texts.
    void CatchMessage() {
        testing_support::WhenModalOpens([this](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                message += label->text().toStdString() + "\n";
            testing_support::ClickButton(modal, "bok");
        });
    }

    int RunScript(const std::string& text) {
        const std::string path = dir + "job.sh";
        EXPECT_TRUE(WriteShellScript(path, text));
        return platform::RunAndCapture({"/bin/sh", path}, {}, dir).exitCode;
    }

    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
    std::string message;
};

TEST_F(TaskScriptPagesTest, SeparateArchivesGiveOneRunnableLinePerInput) {
    AddPathsToAddList(*form, {dir + "one.txt", dir + "two.txt", dir + "three.txt"});
    SetArchiveFormatUI(form->state, "7Z");
    form->state.options.controls.SetChecked("CheckBoxSeparate", true);
    ShowArchiveSubPage(*form, 3); // the console page renders the task
    const std::vector<std::string> lines = Lines(Console());
    ASSERT_EQ(lines.size(), 3u) << Console();
    // Each archive is made by the program's own step, which names it when the script runs.
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(" -add2deliver "), std::string::npos) << line;
        EXPECT_NE(line.find("7z"), std::string::npos) << line;
        EXPECT_NE(line.find(" \"a\" "), std::string::npos) << line;
    }
    for (const char* name : {"one", "two", "three"})
        EXPECT_NE(Console().find(std::string("/") + name + ".7z\""), std::string::npos) << name;
    EXPECT_FALSE(form->designed.Get<QLabel>("lConsoleCreate_jobcode")->text().isEmpty());
    // Nothing ran while rendering; the saved script makes the three archives.
    EXPECT_FALSE(fs::exists(dir + "one.7z"));
    EXPECT_EQ(RunScript(Console()), 0);
    for (const char* name : {"one.7z", "two.7z", "three.7z"})
        EXPECT_TRUE(fs::exists(dir + name)) << name;
}

// A name that is not UTF-8 shows with U+FFFD in the console. The task imported as it is saves
// and launches with the exact name; once the user edits the text, the name cannot be carried,
// and one message names it instead of a script that would name another file.
TEST_F(TaskScriptPagesTest, EditedConsoleCannotCarryANameThatIsNotUtf8) {
    const std::string bad = dir + "bad\xff.txt";
    std::ofstream(bad) << "bad";
    AddPathsToAddList(*form, {bad, dir + "one.txt"});
    SetArchiveFormatUI(form->state, "7Z");
    ShowArchiveSubPage(*form, 3);
    QPlainTextEdit* memo = form->archive->mConsoleCreate;
    ASSERT_NE(Console().find("bad\xEF\xBF\xBD.txt"), std::string::npos) << Console();

    const std::string saved = dir + "saved.sh";
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(saved);
    form->designed.Get<QPushButton>("BtnPjSaveAdd")->click();
    const std::string script = platform::ReadRegularFile(saved).value_or("");
    EXPECT_NE(script.find("bad\xff.txt"), std::string::npos) << script;
    EXPECT_EQ(script.find("\xEF\xBF\xBD"), std::string::npos) << script;

    fs::remove(saved);
    memo->setPlainText(memo->toPlainText() + " ");
    scripted_run::QueueFileAnswer(saved);
    CatchMessage();
    form->designed.Get<QPushButton>("BtnPjSaveAdd")->click();
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_NE(message.find("bad\xEF\xBF\xBD.txt"), std::string::npos) << message;

    message.clear();
    CatchMessage();
    form->designed.Get<QPushButton>("BtnPjLaunchAdd")->click();
    EXPECT_NE(message.find("bad\xEF\xBF\xBD.txt"), std::string::npos) << message;
    for (const auto& [name, content] : testing_support::TreeSnapshot(dir))
        EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
}

TEST_F(TaskScriptPagesTest, ConversionAndUpxAndThePipe) {
    AddPathsToAddList(*form, {dir + "one.txt"});
    OptionControls& c = form->state.options.controls;

    c.SetChecked("CheckBoxConvert", true);
    form->state.settings.ConversionInteractive = 0;
    RenderedScript out = BuildArchiveScript(*form);
    EXPECT_EQ(out.result, 1);
    EXPECT_NE(out.script.find(" -add2convimm "), std::string::npos) << out.script;
    EXPECT_EQ(out.script.back(), ' ');
    c.SetChecked("CheckBoxConvert", false);

    SetArchiveFormatUI(form->state, "UPX");
    CatchMessage();
    out = BuildArchiveScript(*form);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(Console().empty());
    EXPECT_NE(message.find("UPX"), std::string::npos) << message;
    EXPECT_NE(message.find("cannot export task definition"), std::string::npos) << message;

    SetArchiveFormatUI(form->state, "7Z");
    c.SetChecked("CheckBoxTarBefore", true);
    form->state.settings.TarPipe = 1;
    ShowArchiveSubPage(*form, 3);
    const std::vector<std::string> lines = Lines(Console());
    ASSERT_EQ(lines.size(), 1u) << Console();
    EXPECT_NE(lines[0].find("| "), std::string::npos) << lines[0];
    // The page's own list comes back when the console page is left.
    ShowArchiveSubPage(*form, 1);
    ASSERT_EQ(form->state.jobLists.add.DataRowCount(), 1u);
    EXPECT_EQ(form->state.jobLists.add.Rows()[0].path, dir + "one.txt");
}

// The piped script packs the inputs into the compressed archive through standard input: the
// second 7z never reads a TAR file from the disk, not even a stale one of the same name.
TEST_F(TaskScriptPagesTest, TarPipeScriptCompressesTheStreamOfTheInputs) {
    AddPathsToAddList(*form, {dir + "one.txt", dir + "two.txt"});
    SetArchiveFormatUI(form->state, "XZ");
    OptionControls& c = form->state.options.controls;
    c.SetChecked("CheckBoxTarBefore", true);
    ShowArchiveSubPage(*form, 3);
    QCheckBox* pipe = form->archive->cbtarpipe;
    ASSERT_TRUE(pipe->isEnabled());
    ASSERT_FALSE(pipe->isChecked());
    const std::string unpiped = Console();
    pipe->click(); // the console follows the box at once
    const std::vector<std::string> lines = Lines(Console());
    ASSERT_EQ(lines.size(), 1u) << Console();
    const std::string& line = lines[0];
    const size_t bar = line.find(" | ");
    ASSERT_NE(bar, std::string::npos) << line;
    EXPECT_NE(line.find("dummy -so"), std::string::npos) << line;
    const std::string second = line.substr(bar + 3);
    EXPECT_NE(second.find(" -add2deliver "), std::string::npos) << second;
    EXPECT_EQ(second.substr(second.size() - 6), " \"-si\"") << second;
    EXPECT_EQ(second.find(".tar\""), std::string::npos) << second;
    EXPECT_NE(Console(), unpiped);

    const std::string archive =
        form->designed.Get<QLabel>("lConsoleCreate_outname")->text().toStdString();
    ASSERT_EQ(archive.substr(archive.size() - 7), ".tar.xz") << archive;
    // A stale TAR of the planned name must not end up in the archive.
    const std::string stale = archive.substr(0, archive.size() - 3);
    std::ofstream(stale) << "stale tar";
    ASSERT_EQ(RunScript(Console()), 0);
    const std::string out = dir + "unpacked/";
    fs::create_directories(out);
    const platform::ProcessOutcome tar = platform::RunAndCapture(
        {"/bin/sh", "-c", "7zz x -bd -so \"$1\" | tar -x -C \"$2\"", "sh", archive, out}, {}, dir);
    ASSERT_EQ(tar.exitCode, 0) << tar.output;
    for (const char* name : {"one.txt", "two.txt"}) {
        std::ifstream in(out + name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name) << name;
    }

    // Off again: the TAR made in the script's stage, then compressed, and the stage removed.
    pipe->click();
    EXPECT_EQ(Lines(Console()).size(), 4u) << Console();
    EXPECT_EQ(Console().find(" | "), std::string::npos) << Console();
    ShowArchiveSubPage(*form, 1);
    EXPECT_EQ(form->state.jobLists.add.DataRowCount(), 2u);

    // A scheduled script has no pipe, whatever the option: the TAR is made, then compressed.
    for (const std::string& made : {archive, stale, out})
        fs::remove_all(made);
    form->state.settings.TarPipe = 1;
    ShowArchiveSubPage(*form, 4);
    const RenderedScript scheduled = BuildArchiveScript(*form);
    ASSERT_EQ(scheduled.result, 1);
    EXPECT_EQ(scheduled.script.find(" | "), std::string::npos) << scheduled.script;
    EXPECT_EQ(scheduled.script.find("-si"), std::string::npos) << scheduled.script;
    ASSERT_EQ(RunScript(scheduled.script), 0);
    fs::create_directories(out);
    const platform::ProcessOutcome untar = platform::RunAndCapture(
        {"/bin/sh", "-c", "7zz x -bd -so \"$1\" | tar -x -C \"$2\"", "sh", scheduled.output, out},
        {}, dir);
    ASSERT_EQ(untar.exitCode, 0) << untar.output;
    for (const char* name : {"one.txt", "two.txt"}) {
        std::ifstream in(out + name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name) << name;
    }
}

TEST_F(TaskScriptPagesTest, TarBeforeScriptKeepsTheOriginalsWhenCompressionFails) {
    AddPathsToAddList(*form, {dir + "one.txt", dir + "two.txt"});
    SetArchiveFormatUI(form->state, "7Z");
    OptionControls& c = form->state.options.controls;
    c.SetChecked("CheckBoxTarBefore", true);
    c.SetChecked("CheckBoxDeleteInputAdd", true);
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    const RenderedScript out = BuildArchiveScript(*form);
    ASSERT_EQ(out.result, 1);
    const std::vector<std::string> lines = Lines(out.script);
    ASSERT_GE(lines.size(), 4u) << out.script;
    EXPECT_NE(lines[1].find("-ttar"), std::string::npos) << lines[1];
    // The compression fails: another run writes the archive meanwhile.
    {
        const platform::ArchiveWriter other(out.output);
        ASSERT_EQ(other.Result(), platform::ArchiveWriter::State::Held);
        EXPECT_EQ(RunScript(out.script), 2);
    }
    EXPECT_TRUE(fs::exists(dir + "one.txt"));
    EXPECT_TRUE(fs::exists(dir + "two.txt"));
    EXPECT_FALSE(fs::exists(out.output));
    // No TAR and no stage is left beside the archive.
    for (const auto& [name, item] : testing_support::TreeSnapshot(dir))
        EXPECT_TRUE(name.find(".tar") == std::string::npos &&
                    name.find("stage") == std::string::npos)
            << name;
}

TEST_F(TaskScriptPagesTest, ExtractionListGivesOneLinePerArchive) {
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "a.7z", "one.txt"}, {}, dir).exitCode, 0);
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "b.zip", "two.txt"}, {}, dir).exitCode,
              0);
    SetMainPage(*form, "extract");
    AddPathsToExtractList(*form, {dir + "a.7z", dir + "b.zip"});
    form->extract->EditOutExtract->setText(QString::fromStdString(dir + "out/"));
    ShowExtractSubPage(*form, 3);
    const std::string text = form->extract->mConsoleCreateExt->toPlainText().toStdString();
    // Each archive's command follows the comment that names it.
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "# \"" + dir + "a.7z\"") << text;
    EXPECT_NE(lines[1].find("a.7z"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "# \"" + dir + "b.zip\"") << text;
    EXPECT_NE(lines[3].find("b.zip"), std::string::npos) << lines[3];
    EXPECT_EQ(RunScript(text), 0) << text;
    EXPECT_TRUE(fs::exists(dir + "out/one.txt"));
    EXPECT_TRUE(fs::exists(dir + "out/two.txt"));
}

// 7z reads "*" in its output switch as the archive's name, and a script line carries no working
// folder: such an output folder is refused with one message naming it. "?" is read as itself.
TEST_F(TaskScriptPagesTest, ExtractionScriptIntoAFolderNamedWithAStar) {
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "a.7z", "one.txt"}, {}, dir).exitCode, 0);
    SetMainPage(*form, "extract");
    AddPathsToExtractList(*form, {dir + "a.7z"});
    form->extract->EditOutExtract->setText(QString::fromStdString(dir + "o*t/"));
    CatchMessage();
    ShowExtractSubPage(*form, 3);
    EXPECT_TRUE(form->extract->mConsoleCreateExt->toPlainText().isEmpty());
    EXPECT_NE(message.find(dir + "o*t"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir + "o*t"));

    ShowExtractSubPage(*form, 0);
    form->extract->EditOutExtract->setText(QString::fromStdString(dir + "o?t/"));
    ShowExtractSubPage(*form, 3);
    const std::string text = form->extract->mConsoleCreateExt->toPlainText().toStdString();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(RunScript(text), 0) << text;
    EXPECT_EQ(testing_support::ReadWholeFile(dir + "o?t/one.txt"), "one.txt");
}

// The console, the saved script and the schedule of both pages, with a password and with a
// keyfile: no form of the secret is ever written, and a scheduled task that would need it is
// refused.
TEST_F(TaskScriptPagesTest, ScriptsNeverHoldThePasswordOrTheKeyfileDigest) {
    const std::string password = "SECRETPW123";
    const std::string keyfile = dir + "key.bin";
    std::ofstream(keyfile) << "keyfile bytes";
    std::string digest;
    ASSERT_EQ(HashFileBase64(digest, keyfile, false), 0);
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "-p" + password, "locked.7z", "one.txt"},
                                      {}, dir)
                  .exitCode,
              0);
    struct Case {
        bool extractPage;
        const char* format; // archive page: the format; extract page: the archive
        bool withKeyfile;
        const char* ask; // the switch alone: the tool asks on the terminal
    };
    const Case cases[] = {
        {false, "7Z", false, " \"-p\" "},  {false, "7Z", true, " \"-p\" "},
        {false, "ZIP", false, " \"-p\" "}, {true, "locked.7z", false, " -p "},
        {true, "locked.7z", true, " -p "},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.extractPage ? "extract " : "archive ") + c.format +
                                  (c.withKeyfile ? " keyfile" : " password");
        form->windows.FormPW->SetEntries(password, c.withKeyfile ? keyfile : std::string());
        QPlainTextEdit* memo = nullptr;
        if (c.extractPage) {
            SetMainPage(*form, "extract");
            form->state.jobLists.extract.SetRows({});
            AddPathsToExtractList(*form, {dir + c.format});
            form->extract->EditOutExtract->setText(QString::fromStdString(dir + "out/"));
            // The encrypted archive is left out of the script, named before anything runs.
            message.clear();
            CatchMessage();
            ShowExtractSubPage(*form, 3);
            EXPECT_NE(message.find(dir + c.format + ": it is encrypted"), std::string::npos)
                << label << ": " << message;
            memo = form->extract->mConsoleCreateExt;
        } else {
            SetMainPage(*form, "archive");
            form->state.jobLists.add.SetRows({});
            AddPathsToAddList(*form, {dir + "one.txt"});
            SetArchiveFormatUI(form->state, c.format);
            ShowArchiveSubPage(*form, 3);
            memo = form->archive->mConsoleCreate;
        }
        const std::string console = memo->toPlainText().toStdString();
        if (!c.extractPage) {
            EXPECT_NE(console.find(c.ask), std::string::npos) << label << ": " << console;
        }
        EXPECT_EQ(console.find(password), std::string::npos) << label << ": " << console;
        EXPECT_EQ(console.find(digest), std::string::npos) << label << ": " << console;

        const std::string saved = dir + "saved.sh";
        fs::remove(saved);
        scripted_run::Activate();
        scripted_run::QueueFileAnswer(saved);
        message.clear();
        if (c.extractPage) CatchMessage();
        form->designed.Get<QPushButton>(c.extractPage ? "BtnPjSaveExt" : "BtnPjSaveAdd")->click();
        const std::string script = platform::ReadRegularFile(saved).value_or("");
        if (c.extractPage) {
            // Nothing left to save: the page says so once more.
            EXPECT_TRUE(script.empty()) << label << ": " << script;
            EXPECT_NE(message.find("it is encrypted"), std::string::npos)
                << label << ": " << message;
        } else {
            EXPECT_FALSE(script.empty()) << label;
            EXPECT_EQ(script.find(password), std::string::npos) << label << ": " << script;
            EXPECT_EQ(script.find(digest), std::string::npos) << label << ": " << script;
            struct stat info {};
            ASSERT_EQ(::stat(saved.c_str(), &info), 0) << label;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << label;
        }

        // Nobody types the password for a scheduled run: refused, with the reason.
        message.clear();
        CatchMessage();
        ScheduleScript(*form, c.extractPage);
        EXPECT_NE(message.find("password"), std::string::npos) << label << ": " << message;
        EXPECT_FALSE(fs::exists(form->state.folders.ConfFolder + "Scheduled scripts/" +
                                (c.extractPage ? "Extract_1.sh" : "Archive_one.sh")))
            << label;
        const std::string scheduledFolder = form->state.folders.ConfFolder + "Scheduled scripts/";
        if (fs::exists(scheduledFolder)) {
            EXPECT_TRUE(fs::is_empty(scheduledFolder)) << label;
        }
    }
}

} // namespace

} // namespace task_script_pages_tests
