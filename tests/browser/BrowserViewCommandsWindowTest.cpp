/*
 * Drives the browser's view and item commands in a real program window and checks what they leave
 * behind: settings, ticked menu items, listed names, files on disk and messages. A test builds a
 * ShownBrowser, points it at a temporary folder and runs a command either by calling its function
 * or by triggering its named action. A modal dialog holds up the command that opens it, so its
 * answer is armed before the call; file dialogs take queued answers once scripted_run is active.
 * Archives are made with the real 7zz program, and a recording script stands in for the system's
 * opener.
 */
#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/ListingCommands.h"
#include "app/browser/ViewCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ProgramWindows.h"
#include "app/places/SidePanelWindow.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/SmallTmpfs.h"
#include "support/TreeSnapshot.h"
#include "util/ItemGroups.h"
#include "util/ScriptedRun.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"
#include "util/UnitWeb.h"
#include "util/WebSearchSites.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace browser_view_commands_window_tests {

namespace {

// The next modal window to open is closed with result; the answer of a question.
void AnswerNextModal(int result) {
    // The command under test waits inside its dialog, so this timer has to be armed first and
    // fires from the dialog's own event loop. With no dialog up yet it arms itself again, looking
    // every 50 ms. An answer that meets no dialog stays armed and closes a later one, so arm one
    // per expected dialog.
    QTimer::singleShot(50, [result] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(result);
        else
            AnswerNextModal(result);
    });
}

// The scratch user is declared before the form, so it exists when the program starts and goes
// after the window is destroyed. The helpers dereference form unchecked, which is why tests assert
// it before anything else.
struct ShownBrowser {
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    BrowserView& view() { return *form->browserView; }
    QAbstractItemModel& model() { return *form->browser->ListViewBrowser->model(); }
    // First-column texts in row order, so a comparison checks the sorting as well as the content.
    QStringList Names() {
        QStringList names;
        for (int row = 0; row < model().rowCount(); ++row)
            names << model().index(row, 0).data().toString();
        return names;
    }
    // A fatal assertion leaves this helper but not the calling test, which goes on with the
    // failure recorded.
    void Trigger(const char* name) {
        auto* action = form->designed.Get<QAction>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // Keeps the order of the names asked for, so expected lists must follow it. A name without an
    // action is passed over just like an unticked one.
    QStringList Ticked(const QStringList& names) {
        QStringList ticked;
        for (const QString& name : names)
            if (auto* action = form->designed.Get<QAction>(name))
                if (action->isChecked()) ticked << name;
        return ticked;
    }
};

} // namespace

TEST(BrowserViewCommands, FoldersFirstAndSortingTwiceReverses) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "zz");
    std::ofstream(fx.path() + "aa") << "a";
    std::ofstream(fx.path() + "mm") << "m";
    b.view().BrowsePath(fx.path());
    // The folder leads although its name sorts last; among the files the name decides.
    ASSERT_EQ(b.Names(), (QStringList{"zz", "aa", "mm"}));

    b.Trigger("mdirbeforefiles");
    EXPECT_EQ(b.form->state.settings.DirsBeforeFiles, 0);
    EXPECT_EQ(b.Names(), (QStringList{"aa", "mm", "zz"}));

    // The listing is already sorted by name, so the first click on that column turns the order
    // round and the second turns it back.
    b.view().ListViewBrowserColumnClick(0);
    EXPECT_EQ(b.Names(), (QStringList{"zz", "mm", "aa"}));
    b.view().ListViewBrowserColumnClick(0);
    EXPECT_EQ(b.Names(), (QStringList{"aa", "mm", "zz"}));

    b.Trigger("mdirbeforefiles");
    EXPECT_EQ(b.form->state.settings.DirsBeforeFiles, 1);
    EXPECT_EQ(b.Names().front(), "zz");
}

TEST(BrowserViewCommands, ChecksumAlgorithmCaptionsTheColumnAndTicksOneItem) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().BrowsePath(fx.path());
    QStringList items;
    for (const char* name : {"pob_adler", "pob_crc32", "pob_sha256", "pob_whirlpool"})
        items << name;

    // The number selects the algorithm: 12 ticks pob_sha256 here, and triggering pob_crc32 below
    // stores 4.
    SetChecksumAlgorithm(*b.form, 12);
    EXPECT_EQ(b.Ticked(items), QStringList{"pob_sha256"});
    // The column is looked for by its caption, so the test does not depend on its position.
    bool captioned = false;
    for (int column = 0; column < b.model().columnCount(); ++column)
        captioned |= b.model().headerData(column, Qt::Horizontal).toString() == "SHA256";
    EXPECT_TRUE(captioned);

    // Zero selects no algorithm, so none of the four items may stay ticked.
    SetChecksumAlgorithm(*b.form, 0);
    EXPECT_TRUE(b.Ticked(items).isEmpty());

    b.Trigger("pob_crc32");
    EXPECT_EQ(b.form->state.settings.BrowserHashAlgorithm, 4);
    EXPECT_EQ(b.Ticked(items), QStringList{"pob_crc32"});
}

TEST(BrowserViewCommands, SearchSwitchesAndAddressStyleFollowTheirSettings) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    // Both switches are set outright first, because the action triggered below toggles and its
    // result depends on the starting value.
    SetSimpleSearch(*b.form, 0);
    SetRecursiveSearch(*b.form, 1);
    // The recursive switch has two menu items, and both must follow the one setting.
    EXPECT_EQ(b.Ticked({"msimplesearch", "mrecsearch", "pmsrec"}),
              (QStringList{"mrecsearch", "pmsrec"}));
    b.Trigger("msimplesearch");
    EXPECT_EQ(b.form->state.settings.SimpleSearch, 1);

    SetToolbarPreset(*b.form, 2);
    EXPECT_EQ(b.Ticked({"pmtool1", "pmtool2", "pmtool3"}), QStringList{"pmtool2"});
    // A preset of -1 does not replace the stored choice, which stays at 2.
    SetToolbarPreset(*b.form, -1);
    EXPECT_EQ(b.form->state.settings.ToolbarVisible, 2);

    // The clickable address panel and the editable address take turns: style 0 hides the panel and
    // enables the edit, style 3 does the reverse.
    SetStylePreset(*b.form, 0);
    EXPECT_TRUE(b.form->browser->PanelClickAddress->isHidden());
    EXPECT_TRUE(b.form->browser->EditOpenInInteractive->isEnabled());
    SetStylePreset(*b.form, 3);
    EXPECT_FALSE(b.form->browser->PanelClickAddress->isHidden());
    EXPECT_FALSE(b.form->browser->EditOpenInInteractive->isEnabled());
    EXPECT_EQ(b.Ticked({"mbtext", "mbkde", "mbgnome", "mbgnome4", "mbmac"}),
              QStringList{"mbgnome4"});
}

TEST(BrowserViewCommands, UpGoesToTheParentThenToTheComputerView) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "sub");
    // Locations are compared as text, and the closing slash belongs to them: going up from "sub/"
    // must give the parent with its slash, just as TempFolder spells it.
    b.view().BrowsePath(fx.path() + "sub/");
    b.view().GoUpFolder();
    EXPECT_EQ(b.view().Location(), fx.path());
    // The root has no parent folder, so going up from it leads to the computer view.
    b.view().BrowsePath("/");
    b.view().GoUpFolder();
    EXPECT_TRUE(b.view().IsComputerView());
}

namespace {

using testing_support::ReadWholeFile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end of the text gives no extra empty line, so the number of lines equals
    // the number of rows written.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(BrowserViewCommands, SavedListingKeepsItsColumnsWhateverTheNames) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    // The lists are saved to a second folder, so they do not turn up as entries of the folder
    // being listed.
    testing_support::TempFolder out;
    std::filesystem::create_directory(fx.path() + "zz");
    std::ofstream(fx.path() + "a;b.txt") << "abc";
    std::ofstream(fx.path() + "say \"hi\"") << "q";
    std::ofstream(fx.path() + "tab\there") << "t";
    b.view().BrowsePath(fx.path());
    scripted_run::Activate();

    // An empty answer stands for a cancelled file dialog, and the save reports false.
    scripted_run::QueueFileAnswer("");
    EXPECT_FALSE(SaveListingAs(*b.form, "csv", ";"));

    scripted_run::QueueFileAnswer(out.path() + "list.csv");
    ASSERT_TRUE(SaveListingAs(*b.form, "csv", ";"));
    const std::string csv = ReadWholeFile(out.path() + "list.csv");
    // The file opens with the three-byte UTF-8 byte order mark, which has to be cut off before the
    // first row can be compared.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> rows = Lines(csv.substr(3));
    ASSERT_EQ(rows.size(), 4u); // no header
    EXPECT_EQ(rows[0].substr(0, 3), "zz;");
    int quoted = 0;
    // Each row closes with a separator too. A name holding the separator or a quote is wrapped in
    // quotes, with inner quotes doubled: say "hi" becomes "say ""hi""". Finding the text at
    // position 0 makes this a test of the row's start.
    for (const std::string& row : rows) {
        EXPECT_EQ(row.back(), ';') << row;
        if (row.rfind("\"a;b.txt\";", 0) == 0) ++quoted;
        if (row.rfind("\"say \"\"hi\"\"\";", 0) == 0) ++quoted;
    }
    EXPECT_EQ(quoted, 2) << csv;

    scripted_run::QueueFileAnswer(out.path() + "list.tsv");
    ASSERT_TRUE(SaveListingAs(*b.form, "tsv", ";"));
    // The tab kind separates by tabs even though ";" is passed. Eight per row is the fixed count,
    // so the tab inside the third file's name must not be written as it is, or that row would have
    // nine.
    for (const std::string& row : Lines(ReadWholeFile(out.path() + "list.tsv").substr(3))) {
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 8) << row;
        EXPECT_EQ(row.find("tab\there"), std::string::npos);
    }
}

// A listing saved over a file on a full disk leaves that file whole, and the message names the file
// and the system's reason once.
TEST(BrowserViewCommands, ListingSavedOnAFullDiskKeepsTheOldFile) {
    testing_support::SmallTmpfs disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << testing_support::SmallTmpfs::WhyNotMounted();
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    // The names are at least 50 bytes long, so 300 rows need over 15000 bytes, well above the 8192
    // left free below. The write must therefore run out of space.
    for (int n = 0; n < 300; ++n)
        std::ofstream(fx.path() + "a file whose long name makes the listing big " +
                      std::to_string(n) + ".txt")
            << n;
    b.view().BrowsePath(fx.path());
    const std::string target = disk / "list.csv";
    const std::string old(10000, 'o');
    std::ofstream(target, std::ios::binary) << old;
    // Filling comes after the old file is written, since that file needs 10000 bytes of the small
    // disk itself.
    disk.FillLeaving(8 * 1024);
    scripted_run::Activate();

    scripted_run::QueueFileAnswer(target);
    std::string shown;
    // Armed before the save, which does not return until its message is closed. The string is
    // captured by reference and read after the call.
    testing_support::WhenModalOpens([&shown](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            shown = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    EXPECT_FALSE(SaveListingAs(*b.form, "csv", ","));
    EXPECT_EQ(ReadWholeFile(target), old);
    // The whole message is compared, so a repeated file name or reason would fail here.
    EXPECT_EQ(shown, "Cannot save " + target + ": " + std::strerror(ENOSPC));
    // Besides the filler and the old file nothing may remain, so a half-written temporary file
    // would be noticed.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".filler", "list.csv"}));
}

namespace {

// A 7z holding the folders a/b and c, made with the real archiver.
std::string Make7z(const std::string& folder) {
    std::filesystem::create_directories(folder + "src/a/b");
    std::filesystem::create_directories(folder + "src/c");
    const std::string archive = folder + "t.7z";
    // Running in src/ stores the paths as "a" and "c" without the folder above them, which the
    // level names used by the tests rely on. The check is a non-fatal one because fatal assertions
    // cannot be used in a function that returns a value.
    EXPECT_EQ(
        platform::RunAndCapture({"7zz", "a", archive, "a", "c"}, {}, folder + "src/").exitCode, 0);
    return archive;
}

} // namespace

TEST(BrowserViewCommands, NewFolderInTheFolderShownAndInsideA7zLevel) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().BrowsePath(fx.path());
    // A refused name brings up a message, so an answer is armed before "a/b" and again before the
    // second "fresh". Names that succeed get none.
    AnswerNextModal(1);
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "a/b"), NewFolderOutcome::InvalidName);
    EXPECT_NE(InvalidFolderNameMessage(*b.form, "a/b").find("is not a valid name."),
              std::string::npos);
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "fresh"), NewFolderOutcome::Created);
    EXPECT_TRUE(std::filesystem::is_directory(fx.path() + "fresh"));
    EXPECT_TRUE(b.Names().contains("fresh"));
    AnswerNextModal(1);
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "fresh"), NewFolderOutcome::Exists);

    const std::string archive = Make7z(fx.path());
    OpenArchiveOrFolder(b.form->state, archive);
    ASSERT_EQ(b.form->state.BackendKey, "UN7Z");
    // The new folder goes to the level being shown, so it must be stored as "a/new one". The
    // archiver's own listing confirms this independently of the browser.
    b.form->state.archiveBrowser.BrowseArchiveLevel("a/");
    EXPECT_EQ(CreateNewFolderNamed(*b.form, "new one"), NewFolderOutcome::Created);
    const std::string listed = platform::RunAndCapture({"7zz", "l", archive}).output;
    EXPECT_NE(listed.find("a/new one"), std::string::npos) << listed;
}

// "New folder" as the user gives it a name: each refusal says why, and nothing is made.
TEST(BrowserViewCommands, NewFolderSaysWhyNoneWasMade) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "taken");
    std::filesystem::create_directory(fx.path() + ".hidden");
    b.view().BrowsePath(fx.path());
    // File names on Linux file systems are commonly limited to 255 bytes, so the system itself
    // refuses 300, and its reason has to reach the message.
    const std::string tooLong(300, 'n');
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"taken", "\"taken\" already exists, please provide a different path"},
        {".hidden", "\".hidden\" already exists, please provide a different path"},
        {tooLong, "File name too long"},
    };
    for (const Case& c : cases) {
        std::string message;
        // Two dialogs follow one another: the name input and then the refusal. The second handler
        // is armed inside the first, before OK is clicked, because the click leads on to the
        // refusal message.
        testing_support::WhenModalOpens([&c, &message](QWidget* input) {
            static_cast<TFormInput*>(input)->SetQueryText(QString::fromStdString(c.name));
            testing_support::WhenModalOpens([&message](QWidget* box) {
                if (auto* label = box->findChild<QLabel*>("LabelDlg"))
                    message = label->text().toStdString();
                testing_support::ClickButton(box, "bok");
            });
            testing_support::ClickButton(input, "ButtonPanelInputOK");
        });
        b.Trigger("po_newfolder");
        EXPECT_NE(message.find(c.message), std::string::npos)
            << c.name.substr(0, 20) << ": " << message;
    }
    // The overload with an error code is needed: looking up a name that is too long is itself an
    // error, and the plain overload would throw.
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(fx.path() + tooLong, error));
}

TEST(BrowserViewCommands, UpInsideA7zWalksItsLevelsThenLeavesIt) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    const std::string archive = Make7z(fx.path());
    OpenArchiveOrFolder(b.form->state, archive);
    ASSERT_EQ(b.form->state.BackendKey, "UN7Z");
    // Starts two levels deep, so the steps up are "a/b/" to "a/", then to the empty level, which
    // is the archive's top, and then out to the folder holding the archive file.
    b.form->state.archiveBrowser.BrowseArchiveLevel("a/b/");
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.listingState.currentLevel, "a/");
    EXPECT_EQ(b.Names(), QStringList{"b"});
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.listingState.currentLevel, "");
    b.view().GoUpFolder();
    EXPECT_EQ(b.form->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(b.view().Location(), fx.path());
}

namespace {

// The text of the next message the program shows; the message is closed with OK.
void CaptureNextMessage(std::string& text) {
    // Polls like AnswerNextModal, but a modal window of another type is left open and the wait
    // goes on. The text is held by reference, so the caller's string must outlive the wait; it is
    // filled by the time the command that showed the message returns.
    QTimer::singleShot(50, [&text] {
        if (auto* dialog = qobject_cast<TFormDlg*>(QApplication::activeModalWidget())) {
            text = dialog->LabelDlg->text().toStdString();
            dialog->done(1);
        } else {
            CaptureNextMessage(text);
        }
    });
}

// An opener that appends its argument to a file, named for the program's opener; the file
// manager's bus is out of reach, so every shown place reaches it.
struct RecordingOpener {
    // Declared before log, whose initial value is built from this folder's path.
    testing_support::TempFolder folder;
    std::string log = folder.path() + "opened.txt";
    // Changes the environment of the whole process, so tests create this before the browser
    // window.
    RecordingOpener() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-tessaro-bus", 1);
        const std::string program = folder.path() + "opener.sh";
        // The script appends, so several openers can add their lines to one log, and printf writes
        // the argument unchanged.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n";
        ::chmod(program.c_str(), 0755);
        ::setenv("TESSARO_OPENER", program.c_str(), 1);
    }
    // The script vanishes with its folder, so the variable is turned to the command true, which
    // does nothing and succeeds.
    ~RecordingOpener() { ::setenv("TESSARO_OPENER", "true", 1); }
    // Waits for the count-th line and gives every line so far.
    std::vector<std::string> Opened(size_t count) {
        // Looks up to 100 times at 50 ms, about five seconds. After that the lines found so far
        // are returned, even if too few, and the caller's comparison fails.
        for (int i = 0; i < 100 && Lines(ReadWholeFile(log)).size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Lines(ReadWholeFile(log));
    }
};

// Focus on row focus; only the rows of marked are selected.
void MarkRows(ShownBrowser& b, int focus, const std::vector<int>& marked) {
    auto* list = b.form->browser->ListViewBrowser;
    list->clearSelection();
    // The focus is moved through the selection model with NoUpdate, since setting the current
    // index on the view would select the row too. That keeps focus and marks independent.
    list->selectionModel()->setCurrentIndex(b.model().index(focus, 0),
                                            QItemSelectionModel::NoUpdate);
    for (int row : marked)
        list->selectionModel()->select(b.model().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

TEST(BrowserViewCommands, WebSearchHandsTheOpenerAnEncodedQuery) {
    // Unencoded, the "&" would end the query parameter in the address, so it becomes %26, and the
    // blank becomes "+".
    EXPECT_EQ(WebSearchQuery("a&b c"), "a%26b+c");
    EXPECT_EQ(WebSearchQuery("#?%/"), "%23%3F%25%2F");
    std::vector<bool> ticks(kWebSearchSiteCount, false);
    ticks[2] = true;
    // Without a query the site's start page is opened instead of a search.
    EXPECT_EQ(WebSearchAddresses("", ticks), std::vector<std::string>{"https://www.bing.com/"});

    RecordingOpener opener;
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    TFormWeb& web = *b.form->windows.FormWeb;
    ticks.assign(kWebSearchSiteCount, false);
    ticks[6] = ticks[15] = true;
    web.CheckGroupWeb->SetTicks(ticks);
    // Closing the dialog with 2 cancels, so no address with "cancelled" may reach the log; closing
    // it with 1 starts the search on both ticked sites.
    AnswerNextModal(2);
    WebSearch(*b.form, "cancelled");
    AnswerNextModal(1);
    WebSearch(*b.form, "a&b c");
    std::vector<std::string> opened = opener.Opened(2);
    // The openers finish in no fixed order, so the lines are sorted before comparing.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://en.wikipedia.org/w/index.php?search=a%26b+c",
                                        "https://www.google.com/search?q=a%26b+c"}));
}

TEST(BrowserViewCommands, SaveACopyWritesTheSameBytesAndAsksBeforeReplacing) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    testing_support::TempFolder out;
    // The length is spelled out because the text holds a zero byte: 6 + 1 + 4 + 2 gives 13.
    // Without it the string would end after "binary".
    const std::string bytes("binary\0data\r\n", 13);
    std::ofstream(fx.path() + "one.bin", std::ios::binary) << bytes;
    std::ofstream(fx.path() + "two.bin") << "2";
    b.view().BrowsePath(fx.path());
    scripted_run::Activate();
    auto* list = b.form->browser->ListViewBrowser;
    const int one = int(b.Names().indexOf("one.bin"));
    ASSERT_GE(one, 0);
    list->selectAll();
    EXPECT_FALSE(SaveCopyAs(*b.form)); // two marked: no source
    list->clearSelection();
    list->setCurrentIndex(b.model().index(one, 0));
    list->selectionModel()->select(b.model().index(one, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    scripted_run::QueueFileAnswer(out.path() + "copy.bin");
    ASSERT_TRUE(SaveCopyAs(*b.form));
    EXPECT_EQ(ReadWholeFile(out.path() + "copy.bin"), bytes);

    // Different content makes it visible whether the copy replaced the file or left it alone.
    std::ofstream(out.path() + "copy.bin") << "keep me";
    scripted_run::QueueFileAnswer(out.path() + "copy.bin");
    AnswerNextModal(7); // No: the file stays
    SaveCopyAs(*b.form);
    EXPECT_EQ(ReadWholeFile(out.path() + "copy.bin"), "keep me");
    scripted_run::QueueFileAnswer(out.path() + "copy.bin");
    // Answering 6 means Yes, and the source's bytes must replace "keep me".
    AnswerNextModal(6);
    EXPECT_TRUE(SaveCopyAs(*b.form));
    EXPECT_EQ(ReadWholeFile(out.path() + "copy.bin"), bytes);
}

TEST(BrowserViewCommands, ViewPresetsSetStyleSizeAndThumbnails) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().BrowsePath(fx.path());
    // A reference to the live settings, so the checks below see what each command changed.
    const Settings& settings = b.form->state.settings;
    struct Case {
        int style, size;
        int viewStyle, thumbnails;
    };
    // Thumbnails depend on the size as well as the style: style 1 has them at size 3 but not at
    // size 1. The last case leaves view style 0 and size 1, the state the checks after the loop
    // start from.
    for (const Case& c : {Case{1, 3, 0, 1}, Case{2, 2, 1, 0}, Case{3, 0, 2, 1}, Case{1, 1, 0, 0}}) {
        SetViewPreset(*b.form, c.style, c.size);
        EXPECT_EQ(settings.BrowserViewStyle, c.viewStyle) << c.style << "/" << c.size;
        EXPECT_EQ(settings.ShowThumbnails, c.thumbnails) << c.style << "/" << c.size;
        EXPECT_EQ(settings.BrowserIconSize, c.size);
        EXPECT_EQ(settings.LastBrowserPreset, c.style);
    }
    // An unknown style changes no view but is remembered.
    SetViewPreset(*b.form, 7, 5);
    // The size 5 passed with the unknown style is dropped as well; the 1 from the last case stays.
    EXPECT_EQ(settings.BrowserViewStyle, 0);
    EXPECT_EQ(settings.BrowserIconSize, 1);
    EXPECT_EQ(settings.LastBrowserPreset, 7);

    // The style menu's view items keep the icon size; the size items keep the last style.
    b.Trigger("pmstyle5");
    EXPECT_EQ(settings.BrowserViewStyle, 2);
    EXPECT_EQ(settings.BrowserIconSize, 1);
    b.Trigger("pmsizelarge");
    EXPECT_EQ(settings.BrowserViewStyle, 2);
    EXPECT_EQ(settings.BrowserIconSize, 2);
    // The style item stored 3 as the last preset, and choosing a size must not overwrite it.
    EXPECT_EQ(settings.LastBrowserPreset, 3);
}

TEST(BrowserViewCommands, PropertiesOfMarkedItemsTheFolderAndTheComputer) {
    // Its constructor points the session bus at a path that does not exist, so no file manager
    // answers during this test and the properties come as a message.
    RecordingOpener noFileManager;
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx.path() + "box/inner");
    std::ofstream(fx.path() + "box/inner/x.bin") << std::string(3000, 'x');
    std::ofstream(fx.path() + "box/y.bin") << "yy";
    std::ofstream(fx.path() + "note.txt") << "12345";
    b.view().BrowsePath(fx.path());
    const int box = int(b.Names().indexOf("box")), note = int(b.Names().indexOf("note.txt"));
    ASSERT_GE(box, 0);
    ASSERT_GE(note, 0);

    // The marked folder with its totals; the focused row is not marked: the folder shown too.
    MarkRows(b, note, {box});
    std::string text;
    CaptureNextMessage(text);
    ShowProperties(*b.form);
    // The totals go through the whole tree: 3000 + 2 bytes are 2.9 KB in two files, and the one
    // folder counted is inner, not box itself.
    EXPECT_NE(text.find("Name: box\nPath: " + fx.path() +
                        "box/\nType: Folder\nSize: 2.9 KB\n"
                        "Files: 2\nFolders: 1\nModified: "),
              std::string::npos)
        << text;
    // A blank line separates the items. The temporary path ends in a slash, so its last component
    // is empty and the folder's name has to be taken from the parent path.
    EXPECT_NE(text.find("\n\nName: " +
                        std::filesystem::path(fx.path()).parent_path().filename().string()),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("note.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("File system: "), std::string::npos) << text;

    // Focused and marked: that item alone.
    MarkRows(b, note, {note});
    CaptureNextMessage(text);
    ShowProperties(*b.form);
    // The text must begin with this item, and without a blank line there can be no second one.
    EXPECT_EQ(text.rfind("Name: note.txt\n", 0), 0u) << text;
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;

    // The computer view with nothing marked: the computer itself.
    b.view().ShowComputerRoot();
    b.form->browser->ListViewBrowser->clearSelection();
    CaptureNextMessage(text);
    ShowProperties(*b.form);
    // The zeroed buffer and the length reduced by one keep a closing zero byte, even if the host
    // name is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(text.rfind(std::string("Host name: ") + host + "\nSystem: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nKernel: Linux "), std::string::npos) << text;
}

TEST(BrowserViewCommands, ExploreShowsTheRightPlaceAndTheTrash) {
    RecordingOpener opener;
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx.path() + "sub");
    std::ofstream(fx.path() + "file.txt") << "f";
    b.view().BrowsePath(fx.path());
    const int sub = int(b.Names().indexOf("sub")), file = int(b.Names().indexOf("file.txt"));

    b.form->browser->ListViewBrowser->clearSelection();
    ExploreInSystem(*b.form, 1); // nothing marked: the folder shown
    MarkRows(b, sub, {sub});
    ExploreInSystem(*b.form, 1); // a marked folder: opened
    MarkRows(b, file, {file});
    ExploreInSystem(*b.form, 1); // a marked file: its folder, where the file manager selects it
    b.Trigger("mexploretrash");
    // The unknown kind must open nothing; the list compared below has room for just the four calls
    // before it.
    ExploreInSystem(*b.form, 3); // no such kind
    // The openers run side by side: their order is not kept.
    std::vector<std::string> opened = opener.Opened(4);
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened,
              (std::vector<std::string>{fx.path(), fx.path(), fx.path() + "sub", "trash:///"}));

    // Inside an archive: the folder holding the archive file.
    const std::string archive = Make7z(fx.path() + "sub/");
    OpenArchiveOrFolder(b.form->state, archive);
    ASSERT_EQ(b.form->state.BackendKey, "UN7Z");
    ExploreInSystem(*b.form, 1);
    // The archive's folder is the one place opened since the last check, so it must be the fifth
    // line.
    EXPECT_EQ(opener.Opened(5).back(), fx.path() + "sub/");
}

TEST(BrowserViewCommands, BookmarksPanelTogglesBackToWhatItShowedBefore) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    const Settings& settings = b.form->state.settings;
    // The recent panel has the value 3 in StatusBarView and the bookmarks have 2, so toggling must
    // go from 3 to 2 and back to 3, not to a fixed default.
    ShowSidePanel(*b.form, "recent");
    ToggleBookmarksPanel(*b.form);
    EXPECT_EQ(settings.StatusBarView, 2);
    EXPECT_TRUE(b.form->designed.Get<QWidget>("StringGridBookmarks")->isVisible());
    b.Trigger("MenuItemOpen_organizebookmarks");
    EXPECT_EQ(settings.StatusBarView, 3);
    EXPECT_FALSE(b.form->designed.Get<QWidget>("StringGridBookmarks")->isVisible());
}

TEST(BrowserViewCommands, FlatArchivesSettingAndToolbarSet) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    const Settings& settings = b.form->state.settings;
    // A known start, because both actions toggle. Either menu item changes the one setting, and
    // the ticks of both have to follow.
    SetFlatArchives(*b.form, 0);
    b.Trigger("mFlatArchives");
    EXPECT_EQ(settings.ArchiveBrowserStyle, 1);
    EXPECT_EQ(b.Ticked({"mFlatArchives", "pmflatarchives"}),
              (QStringList{"mFlatArchives", "pmflatarchives"}));
    b.Trigger("pmflatarchives");
    EXPECT_EQ(settings.ArchiveBrowserStyle, 0);
    EXPECT_TRUE(b.Ticked({"mFlatArchives", "pmflatarchives"}).isEmpty());

    // Going from 2 to 3 to 1 makes the later rounds hide one bar and show another.
    for (int preset : {2, 3, 1}) {
        SetToolbarPreset(*b.form, preset);
        for (int group = 1; group <= 3; ++group) {
            QWidget* bar = b.form->designed.Get<QWidget>(QString("PanelBarOpen%1").arg(group));
            ASSERT_NE(bar, nullptr);
            // The bar's own hidden flag is read, which does not depend on whether its parent is
            // visible.
            EXPECT_EQ(!bar->isHidden(), group == preset) << preset << " " << group;
        }
        EXPECT_EQ(b.Ticked({"pmtool1", "pmtool2", "pmtool3"}),
                  QStringList{QString("pmtool%1").arg(preset)});
    }
}

TEST(BrowserViewCommands, UpFromTheComputerViewAsksForAFolder) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    b.view().ShowComputerRoot();
    scripted_run::Activate();
    // File answers are queued one at a time, just before the step up that uses them.
    scripted_run::QueueFileAnswer(""); // cancelled: the computer view stays
    b.view().GoUpFolder();
    EXPECT_TRUE(b.view().IsComputerView());
    scripted_run::QueueFileAnswer(fx.path());
    b.view().GoUpFolder();
    EXPECT_EQ(b.view().Location(), fx.path());
    // The folder name comes without path or closing slash, unlike the location above.
    EXPECT_EQ(GetCurrentFolderName(*b.form),
              std::filesystem::path(fx.path()).parent_path().filename().string());
}

} // namespace browser_view_commands_window_tests
