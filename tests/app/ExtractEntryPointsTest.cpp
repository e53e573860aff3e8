// The doors into an extraction on the started program: extract here and to a folder from the
// browser, the scopes of the extraction list, direct extraction, joins and previews, each with
// real archivers, the real kiv engine and real files.
#include "app/extract/ExtractEntryPoints.h"

#include "AppTestSupport.h"
#include "app/extract/DirectExtraction.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/jobpages/JobListPages.h"
#include "app/window/MainPages.h"
#include "options/JobListOps.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"
#include "util/ScriptedRun.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace extract_entry_points_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// Runs one command in folder and records a failure with the tool's output unless it exits with 0.
// The ASSERT returns from this helper alone, so the calling test carries on after a failed tool
// and its later checks fail too; look at the first message. arguments must not be empty, since its
// first word names the tool in that message.
void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << arguments[0] << ": " << made.output;
}

// Writes "1" or "0" into the selection cell of each data row, so marks left by an earlier call go
// away and an empty set unmarks everything. A name the list does not show is passed over silently;
// use MarkListedByName when the list may still be filling.
void MarkByName(TFormKivch& form, const std::set<std::string>& names) {
    listing::ListingGrid& grid = form.browserView->Grid();
    // Row 0 is not an entry, so data rows run from 1 to RowCount() - 1.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection, names.count(grid.Cell(row, col::kName)) ? "1" : "0");
    form.browserView->RefreshClipboardMarks();
}

// Marks the rows of names once the list shows them all (a reload lists the folder in its own
// time).
void MarkListedByName(TFormKivch& form, const std::set<std::string>& names) {
    // The test runs on the GUI thread, so the list can only fill if this loop hands out events
    // itself. The grid is fetched and counted afresh on each try.
    const bool listed = testing_support::WaitUntil([&] {
        QApplication::processEvents();
        listing::ListingGrid& grid = form.browserView->Grid();
        size_t found = 0;
        for (size_t row = 1; row < grid.RowCount(); ++row)
            found += names.count(grid.Cell(row, col::kName));
        // Rows with other names do not count, so the list may show more than was asked for; with
        // three names, three matching rows end the wait.
        return found == names.size();
    });
    // A timeout is recorded but does not stop the helper: the names that did appear are still
    // marked.
    EXPECT_TRUE(listed) << "the names are never listed";
    MarkByName(form, names);
}

// Marks each data row whatever its kind, folders and files that are no archive included; sorting
// those out is left to the code under test.
void MarkAll(TFormKivch& form) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection, "1");
    form.browserView->RefreshClipboardMarks();
}

// Reduces each path of the extraction list to what follows its last slash, so
// "/t/dir/box/inner.zip" gives "inner.zip". A path without a slash stays whole, because npos + 1
// wraps to 0. Sorting makes comparisons independent of the order in which the list was filled;
// duplicates are kept.
std::vector<std::string> ExtractListNames(TFormKivch& form) {
    std::vector<std::string> names;
    for (const std::string& path : JobListPaths(form.state.jobLists.extract, false))
        names.push_back(path.substr(path.find_last_of('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

// Every message box answered OK (or Yes) until the guard ends, and no task window waits for OK.
class AnswerEveryDialog {
public:
    // The timer fires inside the event loop a modal box runs, which is how a box gets answered
    // while the test is blocked in the call that opened it. The guard must therefore exist before
    // that call. The connection ends with timer_, so the captured this cannot outlive the guard.
    explicit AnswerEveryDialog(TFormKivch& form) : form_(form) {
        form.state.launcher.ReportingLevelOverride = 4;
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            // The text is taken before the click, since the click may close the box and take its
            // label with it. A box without a LabelDlg is answered but leaves no entry in messages.
            if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
                messages.push_back(label->text().toStdString());
            // "bok" is tried before "byes", and the return after the click keeps the loop from
            // touching a box that may be gone. A box that follows is answered on a later tick.
            for (const char* name : {"bok", "byes"})
                if (auto* button = modal->findChild<QPushButton*>(name)) {
                    button->click();
                    return;
                }
        });
        timer_.start();
    }
    // Sets -1 rather than the value found at construction, so guards must not be nested: the inner
    // one would end the override for the outer one.
    ~AnswerEveryDialog() { form_.state.launcher.ReportingLevelOverride = -1; }
    std::vector<std::string> messages;

private:
    // Used again in the destructor, so the form must outlive the guard.
    TFormKivch& form_;
    QTimer timer_;
};

// A script that appends each of its arguments as a line to log (and, for a report file, the
// report's content).
std::string FakeProgram(const testing_support::TempFolder& temp, const std::string& name,
                        const std::string& log) {
    // The script quotes "$@" and "$a", so an argument holding blanks stays one line. It appends,
    // so several runs share one log until a test removes it. The log path stands between single
    // quotes in the script and must not contain one. Without the chmod the file could not be
    // started as a program.
    const std::string path =
        temp.Write(name, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log +
                             "'; if [ -f \"$a\" ]; then cat \"$a\" >> '" + log + "'; fi; done\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Reads the file every 20 ms for up to 20 seconds and returns the last content read, whether or
// not it holds the text, so the caller must still check it. It handles no Qt events and thus suits
// files written by another process, not work that needs this thread's event loop.
std::string WaitForFile(const std::string& path, const std::string& holding) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string content;
    while (std::chrono::steady_clock::now() < deadline) {
        content = testing_support::ReadWholeFile(path);
        // The test for empty content matters when holding is "": find would succeed at once on a
        // file that is missing or not yet written.
        if (!content.empty() && content.find(holding) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return content;
}

// The log once it holds every one of parts, or after a minute, what it holds then.
std::string WaitForLogHolding(const std::string& path, const std::vector<std::string>& parts) {
    std::string content;
    testing_support::WaitUntil(
        [&] {
            // content lives outside the lambda, so after a timeout the caller can print what had
            // arrived by the last read.
            content = testing_support::ReadWholeFile(path);
            // All parts must be present in the same read. As the log only grows between removals,
            // parts written by separate opener runs add up in any order.
            for (const std::string& part : parts)
                if (content.find(part) == std::string::npos) return false;
            return true;
        },
        std::chrono::seconds(60));
    return content;
}

// A file of size bytes split into folder/data.bin.001, .002 ... of chunk bytes; its content.
std::string MakeSplitVolumes(const testing_support::TempFolder& temp, const std::string& folder,
                             int size, int chunk) {
    // Bytes follow a pattern that repeats every 251 bytes. With chunks of 100000 the second volume
    // starts 102 bytes into the pattern and the third 204, so volumes joined in the wrong order
    // give different content. i * 7919 fits a 32-bit int for sizes up to 271182.
    std::string data;
    for (int i = 0; i < size; ++i)
        data += char((i * 7919) % 251);
    // The whole file stays outside folder, so folder holds nothing but volumes and a "select all"
    // there marks just those.
    temp.Write("orig.bin", data);
    fs::create_directories(temp / folder);
    // split does not create folders, hence the line before. Three-digit suffixes counted from 1
    // give .001, .002 and so on; size 250000 with chunk 100000 makes three volumes, the last of
    // 50000 bytes.
    Tool({"split", "-b", std::to_string(chunk), "-d", "-a", "3", "--numeric-suffixes=1",
          temp / "orig.bin", temp / (folder + "/data.bin.")},
         temp.path());
    return data;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". part must not be empty.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Both folder options are switched on first, so the entries landing directly beside the archive
// show that "*here" overrides them, and the later checks show that they come back as 1 afterwards.
TEST(ExtractToFolder, HereWritesTheTwoMarkedEntriesBesideTheArchiveAndRestoresTheOptions) {
    ScratchUser user;
    testing_support::TempFolder temp;
    for (const char* name : {"one.txt", "two.txt", "three.txt", "sub/four.txt"})
        temp.Write(std::string("src/") + name, std::string("content of ") + name);
    Tool({"7zz", "a", "-bd", temp / "set.7z", "."}, temp / "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "set.7z"});
    ASSERT_TRUE(form);
    // Makes sure the archive itself is open; otherwise the names marked below would not be rows of
    // it.
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    Settings& settings = form->state.settings;
    settings.ExtractToNewFolder = 1;
    settings.RemoveLoneTopFolder = 1;
    settings.LastOutputPath = "/earlier/";
    auto* newFolder = form->findChild<QCheckBox*>("CheckBoxFolder");
    ASSERT_NE(newFolder, nullptr);
    newFolder->setChecked(true);
    // Kept to show that extracting here leaves the output folder typed on the extraction page as
    // it was.
    const QString output = form->extract->EditOutExtract->text();

    MarkByName(*form, {"one.txt", "three.txt"});
    ExtractToFolder(*form, "", "*here", "selected");

    // The snapshot covers the whole temp folder. Once the sources and the archive are taken out,
    // exactly the two marked files may remain, so an unmarked "two.txt", a "sub" folder or a
    // leftover work folder would fail the comparison.
    auto tree = testing_support::TreeSnapshot(temp.path());
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.rfind("src", 0) == 0 ? tree.erase(it) : std::next(it);
    tree.erase("set.7z");
    EXPECT_EQ(tree,
              (std::map<std::string, std::string>{{"one.txt", "file:content of one.txt"},
                                                  {"three.txt", "file:content of three.txt"}}));
    EXPECT_EQ(settings.ExtractToNewFolder, 1);
    EXPECT_EQ(settings.RemoveLoneTopFolder, 1);
    EXPECT_TRUE(newFolder->isChecked());
    // Extracting here does not keep the earlier "/earlier/" and does not store the archive's
    // folder either: the last output path ends up empty.
    EXPECT_EQ(settings.LastOutputPath, "");
    EXPECT_EQ(form->extract->EditOutExtract->text(), output);
    form->close();
}

// The two options of the quick-extract menu: the setting the job reads and every mirror follow
// each toggle, whichever door changed them.
TEST(ExtractOptions, ToggledFromTheMenuKeepEveryMirrorInStep) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    const OptionControls& controls = form->state.options.controls;
    auto* smart = form->designed.Get<QAction>("pmqnointdir");
    auto* newFolder = form->designed.Get<QAction>("pmqenewfolder");
    ASSERT_NE(smart, nullptr);
    ASSERT_NE(newFolder, nullptr);
    ASSERT_TRUE(smart->isCheckable());
    // Two rounds take each option through both directions, on and off, whatever value it started
    // with.
    for (int round = 0; round < 2; ++round) {
        // Read before the trigger, so the checks compare against the opposite of the old state
        // instead of assuming a default.
        const bool wasSmart = settings.RemoveLoneTopFolder == 1;
        smart->trigger();
        EXPECT_EQ(settings.RemoveLoneTopFolder == 1, !wasSmart) << round;
        // One setting has three mirrors here, two check boxes and the menu action; the new-folder
        // option below has one box and its action.
        for (const char* name : {"CheckBoxSmartFolder", "CheckBoxIntDir", "pmqnointdir"})
            EXPECT_EQ(controls.Checked(name), !wasSmart) << name << " " << round;
        EXPECT_EQ(smart->isChecked(), !wasSmart) << round;

        const bool wasNew = settings.ExtractToNewFolder == 1;
        newFolder->trigger();
        EXPECT_EQ(settings.ExtractToNewFolder == 1, !wasNew) << round;
        EXPECT_EQ(controls.Checked("CheckBoxFolder"), !wasNew) << round;
        EXPECT_EQ(newFolder->isChecked(), !wasNew) << round;
    }
    form->close();
}

// The start button with nothing to extract leaves the page, and the page's action goes back to
// plain extraction.
TEST(StartExtractTask, AnEmptyListLeavesThePageWithThePlainAction) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // The scope "none" succeeds and still opens the extraction page, which gives the test its
    // starting point.
    ASSERT_EQ(PrepareExtraction(*form, "none", "full"), 0);
    ASSERT_EQ(form->state.pages.CurrentPage, "extract");
    // Any index other than 0 would do: it makes the return to 0 checked below a real change.
    form->state.options.controls.SetIndex("ComboBoxActionExtract", 2);
    ClearExtractList(*form);
    {
        // The guard must be in place before StartExtractTask, which puts up a message box, and
        // messages must be read before the block ends, as it goes away with the guard.
        AnswerEveryDialog answers(*form);
        StartExtractTask(*form);
        // OK on an empty page is answered.
        EXPECT_EQ(answers.messages,
                  std::vector<std::string>{"Nothing to extract: the list holds no archive."});
    }
    EXPECT_EQ(form->state.options.controls.Index("ComboBoxActionExtract"), 0);
    EXPECT_EQ(form->state.pages.CurrentPage, "open");
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    form->close();
}

TEST(ExtractToFolder, ChosenFolderTakesTheMarkedArchivesOfTheFileBrowser) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/deep/b.txt", "beta");
    Tool({"7zz", "a", "-bd", temp / "dir/one.7z", "."}, temp / "src");
    Tool({"tar", "cf", temp / "dir/two.tar", "."}, temp / "src");
    temp.Write("dir/notes.txt", "not an archive");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    MarkAll(*form);
    form->state.settings.ExtractToNewFolder = 1;
    // The folder question is answered from the queue, so the answer has to be queued before
    // ExtractToChosenFolder asks.
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(temp / "out/");
    fs::create_directories(temp / "out");
    ExtractToChosenFolder(*form, "selected");
    for (const char* name : {"one", "two"}) {
        EXPECT_EQ(testing_support::ReadWholeFile(temp / "out/" + name + "/a.txt"), "alpha");
        EXPECT_EQ(testing_support::ReadWholeFile(temp / "out/" + name + "/deep/b.txt"), "beta");
    }
    EXPECT_FALSE(fs::exists(temp / "out/notes"));
    // Unlike extracting here, a folder the user chose is remembered, with its trailing slash.
    EXPECT_EQ(form->state.settings.LastOutputPath, temp / "out/");
    form->close();
}

TEST(PrepareExtraction, ScopeRules) {
    ScratchUser user;
    testing_support::TempFolder temp;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        temp.Write(std::string("src/") + name, name);
    Tool({"7zz", "a", "-bd", temp / "set.7z", "."}, temp / "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "set.7z"});
    ASSERT_TRUE(form);
    QLineEdit* search = form->browser->EditUn7zaFilterInteractive;
    QLineEdit* typed = form->browser->EditOpenInInteractive;
    // The address as the program set it; the cases that do not type another one put it back.
    const QString address = typed->text();
    struct Case {
        const char* what;
        std::set<std::string> marked;
        const char* search;
        bool otherAddress;
        const char* scope;
        const char* expected;
    };
    // Three rows are listed. Marking all three turns "selected" into "displayed", but with another
    // address typed the same marks stay "selected". A search of "*" widens "displayed" to "all".
    const Case cases[] = {
        {"two rows selected", {"a.txt", "b.txt"}, "", false, "selected", "selected"},
        {"every row selected", {"a.txt", "b.txt", "c.txt"}, "", false, "selected", "displayed"},
        {"search box *", {"a.txt"}, "*", false, "displayed", "all"},
        {"another address typed", {"a.txt", "b.txt", "c.txt"}, "", true, "selected", "selected"},
    };
    for (const Case& c : cases) {
        MarkByName(*form, c.marked);
        // Blocking signals on both boxes changes their text without running what the program does
        // on an edit; PrepareExtraction then sees the new text over an unchanged listing.
        search->blockSignals(true);
        search->setText(c.search);
        search->blockSignals(false);
        typed->blockSignals(true);
        typed->setText(c.otherAddress ? QString("/elsewhere/") : address);
        typed->blockSignals(false);
        ASSERT_EQ(PrepareExtraction(*form, c.scope, "quick"), 0) << c.what;
        EXPECT_EQ(form->extract->listScope.ExtractScope, c.expected) << c.what;
        EXPECT_TRUE(form->extract->listScope.ArchiveItems) << c.what;
    }
    // "selected" with nothing marked while the address differs: abandoned.
    MarkByName(*form, {});
    // Relies on the last case above having left "/elsewhere/" in the address box. A case added
    // after it must do the same, or this check no longer meets its condition.
    EXPECT_EQ(PrepareExtraction(*form, "selected", "quick"), -1);
    form->close();
}

// The list menu follows the page: the archive page offers its own list items again after an
// extraction of the open archive hid them, and no archive name.
TEST(PrepareExtraction, TheArchivePageGetsItsListMenuBackAfterExtractAll) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    Tool({"7zz", "a", "-bd", temp / "set.7z", "."}, temp / "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "set.7z"});
    ASSERT_TRUE(form);
    const auto item = [&form](const char* name) {
        return form->designed.Get<QAction>(QString::fromLatin1(name));
    };
    // Extracting all of the open archive swaps the list menu: the archive's name appears and the
    // add items go. These checks establish that state, so the return to the archive page below has
    // something to undo.
    ASSERT_EQ(PrepareExtraction(*form, "all", "quick"), 0);
    ASSERT_NE(item("marchname"), nullptr);
    EXPECT_TRUE(item("marchname")->isVisible());
    EXPECT_EQ(item("marchname")->text().toStdString(), "set.7z");
    EXPECT_FALSE(item("pmAddFile")->isVisible());

    SetMainPage(*form, "archive");
    for (const char* name :
         {"pmAddFile", "pmAddFolder", "pmLoadList", "pmSaveList", "pmSearchAdd"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(item(name)->isVisible()) << name;
    }
    EXPECT_FALSE(item("marchname")->isVisible());
    EXPECT_TRUE(item("marchname")->text().isEmpty());
    form->close();
}

TEST(PrepareExtraction, MultiAddsEveryArchiveBelowAMarkedFolderAndNoFolder) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    Tool({"7zz", "a", "-bd", temp / "dir/top.7z", "."}, temp / "src");
    Tool({"7zz", "a", "-bd", temp / "dir/box/inner.zip", "."}, temp / "src");
    temp.Write("dir/box/deeper/readme.txt", "text");
    Tool({"tar", "cf", temp / "dir/box/deeper/x.tar", "."}, temp / "src");
    temp.Write("dir/box/empty/.keep", "");
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    MarkByName(*form, {"box", "top.7z"});
    ASSERT_EQ(PrepareExtraction(*form, "multi", "quick"), 0);
    EXPECT_EQ(ExtractListNames(*form), (std::vector<std::string>{"inner.zip", "top.7z", "x.tar"}));
    // False because the list holds archives picked in the file browser; when entries of an open
    // archive are to be extracted, as in ScopeRules, it is true.
    EXPECT_FALSE(form->extract->listScope.ArchiveItems);

    // 20,000 archives in a tree: one pass.
    for (int folder = 0; folder < 20; ++folder) {
        // Twenty folders of 1000 files each. The files are empty, so they have to be taken for
        // archives by their name alone.
        fs::create_directories(temp / ("many/f" + std::to_string(folder)));
        for (int file = 0; file < 1000; ++file)
            std::ofstream(
                temp / ("many/f" + std::to_string(folder) + "/a" + std::to_string(file) + ".7z"));
    }
    form->browserView->BrowsePath(temp.path());
    MarkByName(*form, {"many"});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PrepareExtraction(*form, "multi", "quick"), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Exactly 20000 also shows that preparing anew replaces the list: the three archives from the
    // first call are no longer in it.
    EXPECT_EQ(form->state.jobLists.extract.DataRowCount(), 20000u);
    // The time is printed for the reader and not checked, so a slow machine cannot fail the test
    // here.
    std::printf("20,000 archives prepared in %.2f s\n", seconds);
    form->close();
}

class DirectExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        temp.Write("src/a.txt", "alpha");
        temp.Write("src/sub/b.bin", std::string(5000, '\x01'));
        form = ShownProgram();
        ASSERT_TRUE(form);
    }
    // TearDown runs even when SetUp stopped at its ASSERT, and form may then be null.
    void TearDown() override {
        if (form) form->close();
    }
    // folder must end in a slash, as the names are simply appended. The second file checks both a
    // subfolder and binary content.
    void ExpectSource(const std::string& folder) {
        EXPECT_EQ(testing_support::ReadWholeFile(folder + "a.txt"), "alpha") << folder;
        EXPECT_EQ(testing_support::ReadWholeFile(folder + "sub/b.bin"), std::string(5000, '\x01'))
            << folder;
    }

    // Members are destroyed in reverse order, so the form goes first while the scratch user and
    // the temp folder still exist.
    ScratchUser user;
    testing_support::TempFolder temp;
    std::unique_ptr<TFormKivch> form;
};

// The archive has two layers. Direct extraction has to unpack both, so OUT holds the files
// themselves and the TAR in between is not left there.
TEST_F(DirectExtraction, TarZstLeavesTheTarsContent) {
    Tool({"tar", "cf", temp / "archive.tar", "."}, temp / "src");
    Tool({"zstd", "-q", "--rm", temp / "archive.tar", "-o", temp / "archive.tar.zst"}, temp.path());
    EXPECT_EQ(ExtractArchiveDirect(*form, temp / "archive.tar.zst", temp / "OUT/", "extract"), 0);
    ExpectSource(temp / "OUT/");
    EXPECT_FALSE(fs::exists(temp / "OUT/archive.tar"));
}

TEST_F(DirectExtraction, AFileThatIsNoArchiveOpensInANewInstance) {
    const std::string log = temp / "started.log";
    // The new instance is started from programPath, so pointing it at the script records the start
    // instead of opening a second window.
    form->state.programPath = FakeProgram(temp, "fake-tessaro", log);
    const std::string notes = temp.Write("notes.txt", "just text");
    EXPECT_EQ(ExtractArchiveDirect(*form, notes, temp / "OUT/", "extract"), 1);
    // The script logs the switch, then the path, and as that path is a file, its content without a
    // final newline. "just text" comes last, so the log is complete once it is found.
    EXPECT_EQ(WaitForFile(log, "just text"), "-ext2open\n" + notes + "\njust text");
    EXPECT_FALSE(fs::exists(temp / "OUT"));
}

TEST_F(DirectExtraction, PasswordWithABlankAndAnUnreadableKeyfile) {
    // The words go to the tool as a list, so "-pmy pass" is one argument and the password includes
    // the blank.
    Tool({"7zz", "a", "-bd", "-pmy pass", temp / "pw.7z", "."}, temp / "src");
    TFormPW& pw = *form->windows.FormPW;
    pw.SetEntries("my pass");
    EXPECT_EQ(ExtractArchiveDirect(*form, temp / "pw.7z", temp / "OUT/", "extract"), 0);
    ExpectSource(temp / "OUT/");

    pw.SetEntries("my pass", temp / "no-such-key");
    std::string error;
    // Set up before the call, because ExtractArchiveDirect does not return until its error box is
    // answered.
    testing_support::WhenModalOpens([&error](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            error = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    // The results differ by outcome: 0 for extracted, 1 for a file handed to a new instance, and
    // -1 here, where the keyfile stops the job before OUT2 is created.
    EXPECT_EQ(ExtractArchiveDirect(*form, temp / "pw.7z", temp / "OUT2/", "extract"), -1);
    EXPECT_EQ(error, temp / "no-such-key" +
                         " Keyfile cannot be found or read. Please chose a different Keyfile.");
    EXPECT_FALSE(fs::exists(temp / "OUT2"));
    pw.ClearEntries();
}

TEST_F(DirectExtraction, JoinWritesTheFileBesideTheVolumes) {
    const std::string data = MakeSplitVolumes(temp, "parts", 250000, 100000);
    ASSERT_TRUE(fs::exists(temp / "parts/data.bin.003"));
    // Only the first volume is named; the others are found from it, and the result takes its name
    // without ".001".
    EXPECT_EQ(RunJoinCommand(*form, temp / "parts/data.bin.001"), 0);
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "parts/data.bin"), data);
}

TEST(PreviewFile, EveryMarkedFileStartsOneEngineRun) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/a.txt", "alpha");
    temp.Write("dir/b.txt", "bravo");
    const std::string log = temp / "opener.log";
    ::setenv("TESSARO_OPENER", FakeProgram(temp, "opener", log).c_str(), 1);
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "dir"});
    ASSERT_TRUE(form);
    MarkListedByName(*form, {"a.txt", "b.txt"});
    PreviewFile(*form, "HEXPREVIEW");
    std::string reports = WaitForLogHolding(log, {"62 72 61 76 6f", "61 6c 70 68 61"});
    // The opener's log contains the reports themselves, so one hit for each text means that
    // neither file was reported twice.
    EXPECT_EQ(Count(reports, "61 6c 70 68 61"), 1u) << reports; // alpha
    EXPECT_EQ(Count(reports, "62 72 61 76 6f"), 1u) << reports; // bravo

    // A marked path holding "?" is previewed like the others: the name is its own.
    fs::remove(log);
    temp.Write("dir/c?.txt", "charlie");
    temp.Write("dir/d.txt", "delta");
    // The new files are on disk but not yet in the list, so the reload must come before marking,
    // and MarkListedByName waits for it. It also unmarks a.txt.
    form->browserView->ReloadLocation();
    MarkListedByName(*form, {"b.txt", "c?.txt", "d.txt"});
    PreviewFile(*form, "TEXTPREVIEW");
    reports = WaitForLogHolding(log, {"bravo", "charlie", "delta"});
    EXPECT_NE(reports.find("bravo"), std::string::npos) << reports;
    EXPECT_NE(reports.find("charlie"), std::string::npos) << reports;
    EXPECT_NE(reports.find("delta"), std::string::npos) << reports;

    // Inside a Kiv archive the archive file itself is previewed.
    fs::remove(log);
    const std::string kivArchive = temp.Write("dir/pack.kiv", "kiv archive bytes");
    // The state of an open Kiv archive is set by hand while the list still shows the folder. The
    // marked a.txt is thus a row of that folder, yet the previewed file must be the one named in
    // EditOpenIn.
    form->state.BackendKey = "UNKIV";
    form->browser->EditOpenIn->setText(QString::fromStdString(kivArchive));
    MarkByName(*form, {"a.txt"});
    PreviewFile(*form, "TEXTPREVIEW");
    EXPECT_NE(WaitForFile(log, "kiv archive bytes").find("kiv archive bytes"), std::string::npos);
    // Puts back the key that fits the folder listing the form still shows before it closes.
    form->state.BackendKey = "FILEBROWSER";
    ::unsetenv("TESSARO_OPENER");
    form->close();
}

// The traversal corpus through extract-to-folder and direct extraction: nothing outside the
// output folders is written or changed, and no link that leads out comes in.
TEST(ExtractionDoors, TraversalCorpusWritesNothingOutsideTheOutputFolder) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string outside = temp.Write("sentinel/s.txt", "secret");
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"python3", std::string(TESSARO_TEST_FIXTURES) + "/extract/traversal_corpus.py",
         temp / "corpus", outside},
        {}, "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "corpus"});
    ASSERT_TRUE(form);
    form->state.settings.ExtractToNewFolder = 0;
    // Taken after the corpus is made and the program is up, so a difference found later comes from
    // the extractions.
    const auto before = testing_support::TreeSnapshot(temp.path());
    {
        // The extractions may stop at message boxes, and with nobody to answer one the test would
        // hang. The results of the calls are not checked, since an archive may be refused; what
        // counts is the disk afterwards.
        AnswerEveryDialog answers(*form);
        for (const auto& entry : fs::directory_iterator(temp / "corpus"))
            ExtractArchiveDirect(*form, entry.path().string(), temp / "runs/direct/", "extract");
        // Each ExtractToFolder call gets fresh marks, so the second does not depend on what the
        // first left in the list.
        MarkAll(*form);
        ExtractToFolder(*form, temp / "runs/here/", "*neutral", "all");
        MarkAll(*form);
        ExtractToFolder(*form, temp / "runs/new/", "*new", "all");
    }
    auto after = testing_support::TreeSnapshot(temp.path());
    size_t written = 0;
    // Removes what lies under runs and counts the regular files there. The rest must equal the
    // earlier snapshot in both directions: nothing added, changed or missing, the sentinel's
    // content included.
    for (auto it = after.begin(); it != after.end();) {
        if (it->first.rfind("runs", 0) != 0) {
            ++it;
            continue;
        }
        written += it->second.rfind("file:", 0) == 0 ? 1 : 0;
        it = after.erase(it);
    }
    EXPECT_EQ(after, before);
    // A link that comes in (to a name the archive did not deliver) leads nowhere outside.
    EXPECT_EQ(testing_support::LinksLeadingOut(temp / "runs"), std::vector<std::string>{});
    EXPECT_GT(written, 0u); // the harmless entries did come in
    EXPECT_FALSE(fs::exists(temp / "x"));
    form->close();
}

} // namespace

namespace {

// The started program with its switches and test steps, a fake xdg-open first on PATH.
int RunProgram(const std::vector<std::string>& arguments, const std::string& steps,
               const std::string& fakeBin) {
    // The folder of the fake goes in front of the inherited PATH, so xdg-open resolves to the
    // script while the real archivers are still found. PATH must be set in the test's own
    // environment.
    std::vector<std::pair<std::string, std::string>> environment = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"PATH", fakeBin + ":" + std::getenv("PATH")}};
    // Without steps the variable is left out, and the program must end by itself when its job is
    // done.
    if (!steps.empty()) environment.push_back({"TESSARO_TEST_STEPS", steps});
    return RunBuiltProgram(arguments, "", environment);
}

TEST(ExtractionDoors, FromOutside) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "alpha");
    temp.Write("src/sub/b.txt", "beta");
    const std::string log = temp / "opener.log";
    fs::create_directories(temp / "bin");
    const std::string opener = FakeProgram(temp, "bin/xdg-open", log);
    ASSERT_FALSE(opener.empty());

    // -ext2here_: the content beside the archive.
    Tool({"7zz", "a", "-bd", temp / "here/a.7z", "."}, temp / "src");
    EXPECT_EQ(RunProgram({"-ext2here_", temp / "here/a.7z"}, "", temp / "bin"), 0);
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "here/a.txt"), "alpha");
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "here/sub/b.txt"), "beta");

    // -ext2simple OUT archive.tar.zst: the tar's content in OUT.
    Tool({"tar", "cf", temp / "archive.tar", "."}, temp / "src");
    Tool({"zstd", "-q", "--rm", temp / "archive.tar", "-o", temp / "archive.tar.zst"}, temp.path());
    EXPECT_EQ(RunProgram({"-ext2simple", temp / "OUT", temp / "archive.tar.zst"}, "", temp / "bin"),
              0);
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "OUT/a.txt"), "alpha");
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "OUT/sub/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(temp / "OUT/archive.tar"));

    // -ext2open DIR, select all, hex preview: the opener gets the report with the hex.
    temp.Write("DIR/only.txt", "hello");
    EXPECT_EQ(RunProgram({"-ext2open", temp / "DIR"}, "click po_selectall; click po_hexp; close",
                         temp / "bin"),
              0);
    // The bytes are "hello" in hex. The opener is a process of its own and may still be writing
    // after the program has ended, so the log is waited for.
    EXPECT_NE(WaitForFile(log, "68 65 6c 6c 6f").find("68 65 6c 6c 6f"), std::string::npos);

    // Volumes of a split file: select all, join.
    const std::string data = MakeSplitVolumes(temp, "VOL", 120000, 50000);
    // 120000 bytes in chunks of 50000 make three volumes, all of them marked. Waiting for data.bin
    // before "close" keeps the program from being closed before the join has produced its file.
    EXPECT_EQ(RunProgram({"-ext2open", temp / "VOL"},
                         "click po_selectall; click po_join; waitfor file " +
                             temp / "VOL/data.bin" + "; close",
                         temp / "bin"),
              0);
    EXPECT_EQ(testing_support::ReadWholeFile(temp / "VOL/data.bin"), data);
}

} // namespace

} // namespace extract_entry_points_tests
