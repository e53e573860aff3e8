// Opening items on the started program: a double click inside a zip extracts first and hands the
// copy on, the run question, the user's applications (fake programs that record their
// arguments) and their menus, and the hostile archives of the traversal corpus.
#include "app/browser/OpenItems.h"

#include "AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/filetools/CustomAppCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/places/NavigationEntryPoints.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace open_items_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

const std::string kRunQuestion = "Do you want to run this file?";

void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << arguments[0] << ": " << made.output;
}

// A script that appends each argument as a line to log, and the content of a file it names.
std::string FakeProgram(const testing_support::TempFolder& temp, const std::string& name,
                        const std::string& log) {
    const std::string path =
        temp.Write(name, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log +
                             "'; if [ -f \"$a\" ]; then cat \"$a\" >> '" + log + "'; echo >> '" +
                             log + "'; fi; done\n: > '" + log + ".done'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string WaitForFile(const std::string& path, const std::string& holding, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string content;
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        content = testing_support::ReadWholeFile(path);
        if (!content.empty() && content.find(holding) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return content;
}

// Waits until the fake program writing log has ended (its ".done" mark is there).
void WaitForEnd(const std::string& log) {
    EXPECT_TRUE(testing_support::WaitUntil([&] {
        QApplication::processEvents();
        return fs::exists(log + ".done");
    })) << log;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Answers every message box with one button until it ends, and keeps their texts.
class Answers {
public:
    explicit Answers(const char* button) : button_(button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                texts.push_back(label->text().toStdString());
            for (const char* name : {button_, "bok"})
                if (auto* button = modal->findChild<QPushButton*>(name)) {
                    button->click();
                    return;
                }
        });
        timer_.start();
    }
    std::vector<std::string> texts;

private:
    const char* button_;
    QTimer timer_;
};

class OpenItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = logs / "opener.log";
        ::setenv("TESSARO_OPENER", FakeProgram(logs, "opener", log).c_str(), 1);
        form = ShownProgram();
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        ::unsetenv("TESSARO_OPENER");
        if (form) form->close();
    }

    // A zip of the files under src (relative names), made by 7zz.
    std::string Zip(const std::string& name, const std::vector<std::string>& files) {
        std::vector<std::string> command = {"7zz", "a", "-tzip", "-bd", temp / name};
        command.insert(command.end(), files.begin(), files.end());
        Tool(command, temp / "src");
        return temp / name;
    }

    void Open(const std::string& path) {
        OpenArchiveOrFolder(form->state, path);
        QApplication::processEvents();
    }

    // Focuses and selects the row of that name; false when the list has none.
    // (The list may still be filling: it is looked for again for a while.)
    bool Focus(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            QAbstractItemView* list = form->browserView->ActiveList();
            if (!form->browserView->ListViewFilling())
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    if (form->browserView->Grid().Cell(size_t(row) + 1, col::kName) == name) {
                        list->setCurrentIndex(list->model()->index(row, 0));
                        QApplication::processEvents();
                        return true;
                    }
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Browses a folder of the file system and waits for its listing.
    void Browse(const std::string& folder) {
        form->browserView->BrowsePath(folder);
        for (int i = 0; i < 500 && form->state.BackendKey != "FILEBROWSER"; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void SelectAll() {
        form->browserView->ActiveList()->selectAll();
        QApplication::processEvents();
    }

    QAction* Item(const char* name) { return form->designed.Get<QAction>(name); }

    ScratchUser user;
    testing_support::TempFolder temp;
    testing_support::TempFolder logs;
    std::string log;
    std::unique_ptr<TFormKivch> form;
};

} // namespace

TEST_F(OpenItemsTest, AProgramInsideAZipAsksFirstThenItsLevelIsExtractedAndOpened) {
    temp.Write("src/setup.exe", "MZ setup program");
    temp.Write("src/setup.dat", "companion data");
    temp.Write("src/run.sh", "#!/bin/sh\necho hi\n");
    Open(Zip("a.zip", {"setup.exe", "setup.dat", "run.sh"}));
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    ASSERT_TRUE(Focus("setup.exe"));
    {
        Answers yes("byes");
        OpenItem(*form);
        ASSERT_EQ(yes.texts.size(), 1u) << yes.texts.back();
        EXPECT_EQ(yes.texts[0], "setup.exe\n\n" + kRunQuestion);
    }
    // The opener has ended once the line after the content is written.
    const std::vector<std::string> lines = Lines(WaitForFile(log, "MZ setup program\n"));
    ASSERT_GE(lines.size(), 2u);
    const std::string copy = lines[0];
    EXPECT_EQ(copy.rfind(user.WorkFolder(), 0), 0u) << copy;
    EXPECT_EQ(fs::path(copy).filename(), "setup.exe");
    EXPECT_EQ(lines[1], "MZ setup program");
    // The whole level came along: the program finds its companion.
    EXPECT_EQ(testing_support::ReadWholeFile(fs::path(copy).parent_path() / "setup.dat"),
              "companion data");

    // A script is asked about after its extraction; No hands nothing on.
    fs::remove(log);
    ASSERT_TRUE(Focus("run.sh"));
    {
        Answers no("bno");
        OpenItem(*form);
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_EQ(no.texts[0], "run.sh\n\n" + kRunQuestion);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(log));

    // The same program in the file browser opens without a question.
    Browse(temp / "src/");
    ASSERT_TRUE(Focus("setup.exe"));
    {
        Answers none("bno");
        OpenItem(*form);
        EXPECT_TRUE(none.texts.empty());
    }
    EXPECT_EQ(Lines(WaitForFile(log, "MZ setup program"))[0], temp / "src/setup.exe");
}

// The opener gets the path as one argument: a line break in a file's name is part of the name.
TEST_F(OpenItemsTest, EnterOnAFileWhoseNameHoldsALineBreakOpensIt) {
    const std::string name = "two\nlines.txt";
    temp.Write("src/" + name, "broken name");
    Browse(temp / "src/");
    ASSERT_TRUE(Focus(name));
    Answers none("bok");
    OpenItem(*form);
    EXPECT_EQ(WaitForFile(log, "broken name\n"), temp / ("src/" + name) + "\nbroken name\n");
    EXPECT_TRUE(none.texts.empty()) << none.texts.front();
}

// "*" and "?" are an entry's own characters: 7z reaches exactly that entry, never ab.txt.
TEST_F(OpenItemsTest, AnEntryNamedWithWildcardsIsOpenedRenamedAndDeletedAlone) {
    temp.Write("src/a*.txt", "star");
    temp.Write("src/ab.txt", "plain");
    const std::string archive = temp / "w.7z";
    Tool({"7zz", "a", "-bd", archive, "a*.txt", "ab.txt"}, temp / "src");
    const auto content = [&archive](const std::string& entry) {
        const platform::ProcessOutcome read =
            platform::RunAndCapture({"7zz", "x", "-so", "-spd", archive, entry});
        return read.exitCode == 0 ? read.output : std::string("(missing)");
    };
    const auto entries = [&archive] {
        std::set<std::string> names;
        const std::string listed = platform::RunAndCapture({"7zz", "l", "-slt", archive}).output;
        for (size_t at = listed.find("\nPath = "); at != std::string::npos;
             at = listed.find("\nPath = ", at + 1))
            names.insert(listed.substr(at + 8, listed.find('\n', at + 1) - at - 8));
        names.erase(archive);
        return names;
    };
    Open(archive);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    Answers answers("byes");

    ASSERT_TRUE(Focus("a*.txt"));
    OpenItem(*form);
    const std::vector<std::string> lines = Lines(WaitForFile(log, "star\n"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(fs::path(lines[0]).filename(), "a*.txt");
    EXPECT_EQ(lines[1], "star");

    EXPECT_EQ(RenameInArchive(*form, archive, "a*.txt", "b?.txt", false), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"b?.txt", "ab.txt"}));

    Open(archive);
    ASSERT_TRUE(Focus("b?.txt"));
    form->designed.Get<QAction>("po_delete")->trigger();
    EXPECT_EQ(entries(), std::set<std::string>{"ab.txt"});
    EXPECT_EQ(content("ab.txt"), "plain");
    EXPECT_TRUE(answers.texts.size() <= 1u) << answers.texts.back(); // the deletion question
}

TEST_F(OpenItemsTest, RunConfirmationBySettings) {
    Settings& settings = form->state.settings;
    form->state.BackendKey = "UN7Z";
    const struct {
        int32_t scope;
        const char* extensions;
        const char* name;
        int result;
        size_t questions;
    } cases[] = {
        {0, "exe js", "name.", -1, 0},      // a name ending in a dot: refused unasked
        {0, "exe js", "setup.exe ", -1, 0}, // so is one that hides its type
        {0, "exe js", "SETUP.EXE", -1, 1},  // case ignored: asked, No
        {0, "exe js", "notes.txt", 0, 0},
        {3, "exe js", "setup.exe", 0, 0}, // "Never"
        {3, "exe js", "name.", 0, 0},
        {0, "", "setup.exe", 0, 0}, // an empty list
        {0, "", "name.", 0, 0},
    };
    for (const auto& c : cases) {
        settings.RunConfirmMode = c.scope;
        settings.RunConfirmExtensions = c.extensions;
        Answers no("bno");
        EXPECT_EQ(ConfirmRunByExtension(*form, c.name, ""), c.result) << c.name;
        EXPECT_EQ(no.texts.size(), c.questions) << c.name;
    }
    form->state.BackendKey = "FILEBROWSER";
}

TEST_F(OpenItemsTest, AdvancedApplicationsGetTheNameAsOneArgument) {
    const std::string appLog = logs / "app.log";
    FakeProgram(logs, "bin/fake-app", appLog);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (logs / "bin:" + path).c_str(), 1);
    const std::string file = temp.Write("files/$(touch pwned).txt", "x");
    form->state.customApps.apps.before[1] = "fake-app --x ";
    RunAdvancedApp(*form, 1, file);
    // The application has ended once its last line is written: every argument is in the log.
    WaitForEnd(appLog);
    const std::vector<std::string> lines = Lines(testing_support::ReadWholeFile(appLog));
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "--x");
    EXPECT_EQ(lines[1], file);
    EXPECT_FALSE(fs::exists(temp / "files/pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(logs / "pwned"));

    // A name holding double quotes reaches the application whole, without a question.
    const std::string quoted = temp.Write("files/say \"hi\".txt", "x");
    std::filesystem::remove(appLog);
    std::filesystem::remove(appLog + ".done");
    Answers ok("bok");
    ::setenv("PATH", (logs / "bin:" + path).c_str(), 1);
    RunAdvancedApp(*form, 1, quoted);
    WaitForEnd(appLog);
    const std::vector<std::string> quotedLines = Lines(testing_support::ReadWholeFile(appLog));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(ok.texts.empty());
    ASSERT_GE(quotedLines.size(), 2u);
    EXPECT_EQ(quotedLines[1], quoted);
}

TEST_F(OpenItemsTest, AWebApplicationGetsTheEncodedName) {
    form->state.customApps.apps.commands[2] = "https://search.example/?q=";
    RunCustomApp(*form, 2, temp.Write("docs/report&1.pdf", "pdf"));
    EXPECT_EQ(Lines(WaitForFile(log, "report"))[0], "https://search.example/?q=report%261.pdf");
}

TEST_F(OpenItemsTest, ApplicationItemsFollowTheApplications) {
    CustomAppsState& apps = form->state.customApps;
    apps.apps.commands[1] = logs / "tools/viewer";
    apps.StringGridCustEdit.Cell(1, 1).clear(); // no name of its own
    UpdateOpenWithMenus(*form);
    PreparePopupOpen(*form);
    const char* simple[] = {"owcustom1",  "owcustom1t", "pmapp1",
                            "eowcustom1", "powcustom1", "aowcustom1"};
    for (const char* name : simple) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_EQ(Item(name)->text().toStdString(), "viewer") << name;
        EXPECT_TRUE(Item(name)->isVisible()) << name;
    }
    EXPECT_FALSE(Item("owcustom_9")->isVisible());
    EXPECT_FALSE(Item("aowseparator2")->isVisible());

    apps.apps.commands[1].clear();
    apps.apps.before[2] = "scan --file ";
    UpdateOpenWithMenus(*form);
    PreparePopupOpen(*form);
    for (const char* name : simple)
        EXPECT_FALSE(Item(name)->isVisible()) << name;
    for (const char* name : {"owcustom10", "owcustom10t", "pmappadv2", "eowcustom10", "powcustom10",
                             "aowcustom10", "pmmore2"}) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_EQ(Item(name)->text().toStdString(), "scan --file \"%f\"") << name;
        EXPECT_TRUE(Item(name)->isVisible()) << name;
    }
    EXPECT_TRUE(Item("aowseparator2")->isVisible());
}

TEST_F(OpenItemsTest, PreviewWithAnApplicationRunsItOnEachCopy) {
    const std::string appLog = logs / "app.log";
    form->state.customApps.apps.commands[3] = FakeProgram(logs, "bin/viewer", appLog);
    UpdateOpenWithMenus(*form);
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/docs/b.txt", "bravo");
    Open(Zip("two.zip", {"a.txt", "docs"}));
    ASSERT_TRUE(Focus("docs"));
    OpenItem(*form);
    QApplication::processEvents();
    ASSERT_TRUE(Focus("b.txt"));
    Item("powcustom3")->trigger();
    std::vector<std::string> lines = Lines(WaitForFile(appLog, "bravo\n"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(user.WorkFolder(), 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].size() > 10 && lines[0].substr(lines[0].size() - 10) == "docs/b.txt");
    EXPECT_EQ(lines[1], "bravo");

    // In the file browser the marked files themselves.
    fs::remove(appLog);
    Browse(temp / "src/");
    ASSERT_TRUE(Focus("a.txt"));
    Item("owcustom3t")->trigger();
    EXPECT_EQ(Lines(WaitForFile(appLog, "alpha"))[0], temp / "src/a.txt");
}

// An application of the "Open with..." menu on an entry of an archive gets the entry's extracted
// copy, never a path named like the entry.
TEST_F(OpenItemsTest, OpenWithAnApplicationInsideAnArchiveHandsTheCopy) {
    const std::string appLog = logs / "app.log";
    form->state.customApps.apps.commands[3] = FakeProgram(logs, "bin/viewer", appLog);
    UpdateOpenWithMenus(*form);
    temp.Write("src/a.txt", "alpha");
    Open(Zip("one.zip", {"a.txt"}));
    ASSERT_TRUE(Focus("a.txt"));
    Item("owcustom3")->trigger();
    const std::vector<std::string> lines = Lines(WaitForFile(appLog, "alpha"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(user.WorkFolder(), 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "alpha");
}

// The hostile archives through every extract-first road: nothing outside the program's private
// folder is written or changed, and no copy from outside it reaches an application.
TEST_F(OpenItemsTest, TraversalCorpusWritesNothingOutsideThePreviewFolder) {
    const std::string outside = temp.Write("sentinel/s.txt", "secret");
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"python3", std::string(TESSARO_TEST_FIXTURES) + "/extract/traversal_corpus.py",
         temp / "corpus", outside},
        {}, "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string appLog = logs / "app.log";
    form->state.customApps.apps.commands[3] = FakeProgram(logs, "bin/viewer", appLog);
    const auto before = testing_support::TreeSnapshot(temp.path());
    size_t archives = 0;
    {
        Answers yes("byes");
        // The cases that try a way out (the name and clash cases have their own tests).
        const std::set<std::string> escapes = {
            "dotdot",           "dotdot_inner",      "absolute",
            "backslash_dotdot", "link_then_file",    "relative_link_then_file",
            "link_chain",       "link_to_parent",    "folder_then_link",
            "absolute_link",    "hard_link_outside", "hard_link_dotdot"};
        for (const auto& entry : fs::directory_iterator(temp / "corpus")) {
            if (!escapes.count(entry.path().stem().string())) continue;
            Open(entry.path().string());
            if (form->state.BackendKey != "UN7Z") continue;
            ++archives;
            SelectAll();
            ExtractSelectionAndRun(*form, "preview", "cust", 3);
            OpenArchiveItemsWith(*form, "preview", "associated");
            if (entry.path().extension() == ".zip") {
                // Nothing selected: the displayed level.
                form->browserView->ActiveList()->clearSelection();
                QApplication::processEvents();
                ExtractSelectionAndRun(*form, "preview", "cust", 3);
            }
        }
    }
    EXPECT_EQ(archives, 24u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(testing_support::TreeSnapshot(temp.path()), before);
    for (const std::string& file : {appLog, log}) {
        const std::string text = testing_support::ReadWholeFile(file);
        for (const std::string& line : Lines(text)) {
            if (!line.empty() && line.front() == '/') {
                EXPECT_EQ(line.rfind(user.WorkFolder(), 0), 0u) << line;
            }
        }
    }
    EXPECT_FALSE(fs::exists(temp / "x"));
    EXPECT_FALSE(fs::exists(temp / "corpus/x"));
}

// The started program: "Preview with" > "associated application" on a zip hands the opener a copy
// in the private work folder. The copy is old, so the close does not take it for an edited one.
TEST(OpenItemsFromOutside, PreviewWithTheAssociatedApplication) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/only.txt", "the archived text");
    // An old file: a copy newer than the opening would count as edited at the close.
    fs::last_write_time(temp / "src/only.txt",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    Tool({"7zz", "a", "-tzip", "-bd", temp / "a.zip", "only.txt"}, temp / "src");
    const std::string log = temp / "opener.log";
    fs::create_directories(temp / "bin");
    FakeProgram(temp, "bin/xdg-open", log);
    std::vector<std::pair<std::string, std::string>> environment = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"PATH", temp / "bin:" + std::getenv("PATH")},
        // The close clears the preview copies: it waits until the opener has read its copy.
        {"TESSARO_TEST_STEPS",
         "click po_selectall; click MenuItemPreAssociated; waitfor file " + log + ".done; close"}};
    EXPECT_EQ(RunBuiltProgram({"-ext2open", temp / "a.zip"}, "", environment), 0);
    const std::vector<std::string> lines = Lines(WaitForFile(log, "the archived text"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(user.WorkFolder(), 0), 0u) << lines[0];
    EXPECT_EQ(fs::path(lines[0]).filename(), "only.txt");
    EXPECT_EQ(lines[1], "the archived text");
}

} // namespace open_items_tests
