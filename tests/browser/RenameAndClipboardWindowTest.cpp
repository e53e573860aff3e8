// Renaming, batch renaming, moving inside archives and the file clipboard on the started program:
// real files in scratch folders, real 7z and zip archives checked with the archiver's listing.
#include "app/AppTestSupport.h"
#include "app/browser/SelectionCommands.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/frame/BrowserView.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/SevenZipEntries.h"
#include "support/TreeSnapshot.h"
#include "util/UnitInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace rename_and_clipboard_window_tests {

using namespace app_test;
namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// The archiver of the build tree, so the archives made and listed here do not depend on what is
// installed on the machine.
const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";

// Answers the modal windows that open one after another, one step each.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    // repeatLast: the last step answers every further window too.
    explicit ModalScript(std::vector<Step> steps, bool repeatLast = false)
        : steps_(steps.begin(), steps.end()), repeatLast_(repeatLast) {
        // An action that opens a modal window does not return until the window closes, so the
        // answers cannot follow it in the test. The timer still fires inside the window's own
        // event loop and answers from there. A script must therefore exist before the action is
        // triggered.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start();
    }
    // True once the steps are used up, which shows that the expected windows really came. With
    // repeatLast the last step stays in the queue, so this remains false.
    bool Done() const { return steps_.empty(); }
    std::vector<std::string> messages; // texts of the message dialogs answered

protected:
    // A window object can be shown more than once. Forgetting it when it hides lets the next step
    // answer it again, as when two texts are asked for in a row.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == acted_ && event->type() == QEvent::Hide) acted_ = nullptr;
        return QObject::eventFilter(watched, event);
    }

private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        // A window already answered is skipped until it hides; otherwise the next tick would spend
        // a second step on it while it is still closing.
        if (modal == nullptr || !modal->isVisible() || modal == acted_ || steps_.empty()) return;
        acted_ = modal;
        modal->installEventFilter(this);
        // The text is taken before the step runs, since the step may close the window. Windows
        // without this label, such as those asking for a name, add no message.
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            messages.push_back(label->text().toStdString());
        // The step is copied and taken off the queue before it runs: it may open another window
        // and wait in it, and the tick that answers that window must find the following step in
        // front.
        Step step = steps_.front();
        if (!repeatLast_ || steps_.size() > 1) steps_.pop_front();
        step(modal);
    }

    std::deque<Step> steps_;
    bool repeatLast_ = false;
    QWidget* acted_ = nullptr;
    QTimer timer_;
};

// The cast is not checked, so this step must stand where the input window is the one that opens.
// The text is captured by value because the step runs long after this function has returned.
ModalScript::Step Type(const std::string& text) {
    return [text](QWidget* modal) {
        static_cast<TFormInput*>(modal)->SetQueryText(QString::fromStdString(text));
        testing_support::ClickButton(modal, "ButtonPanelInputOK");
    };
}

// Escape is the way out where the window has no such button, so that an unexpected window closes
// and the test goes on to its checks instead of hanging. The button name is kept as a pointer;
// string literals live long enough.
ModalScript::Step Press(const char* button) {
    return [button](QWidget* modal) {
        if (modal->findChild<QPushButton*>(button))
            testing_support::ClickButton(modal, button);
        else
            testing_support::PressEscape(modal);
    };
}

// Returns only when the command and its modal windows are finished. The ASSERT leaves this helper
// alone, not the test that called it.
void Trigger(TFormKivch& form, const char* action) {
    QAction* item = form.designed.Get<QAction>(action);
    ASSERT_NE(item, nullptr) << action;
    item->trigger();
}

// Lists one level, with files and folders alike; what lies in a subfolder is not seen.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Marks only the rows whose names are given.
void MarkOnly(TFormKivch& form, const std::set<std::string>& names) {
    listing::ListingGrid& grid = form.browserView->Grid();
    // Row 0 is the header. The other rows are written either way, so marks left from an earlier
    // step are cleared. A name that is not listed is passed over silently, which is why some tests
    // check RowOf first.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, col::kSelection,
                     names.count(std::string(grid.NamePart(row))) ? "1" : "0");
    form.browserView->RefreshClipboardMarks(); // the list shows the marks as its selection
}

// Returns 0 when the name is not listed; that value is free because row 0 is the header.
size_t RowOf(TFormKivch& form, const std::string& name) {
    listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.NamePart(row) == name) return row;
    return 0;
}

// Runs in the given folder, so relative names in the words become the entry paths, and "../t.7z"
// puts the archive beside that folder. A failed start or a nonzero exit code fails the test.
void SevenZip(const std::vector<std::string>& words, const std::string& folder) {
    std::vector<std::string> command = {kSevenZip};
    command.insert(command.end(), words.begin(), words.end());
    platform::ChildProcess tool;
    tool.executable = command.front();
    tool.parameters.assign(command.begin() + 1, command.end());
    tool.workingFolder = folder;
    tool.output = platform::OutputMode::Discard;
    ASSERT_TRUE(tool.Start());
    ASSERT_EQ(tool.WaitForExit(nullptr, nullptr), 0);
}

// The entry paths `7zz l -slt` lists.
std::set<std::string> Entries(const std::string& archive, const std::string& password = "") {
    return testing_support::SevenZipEntries(kSevenZip, archive, password);
}

// Counts the hide events of the watched window.
struct HideCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++count;
        // False lets the event go on to the window, so counting does not change its behaviour.
        return false;
    }
};

// Runs the built program as a separate process, with the steps handed over in the environment,
// which a child inherits. The steps variable is removed afterwards so that programs started later
// do not inherit it; the platform variable stays set.
platform::ProcessOutcome RunProgram(const std::string& steps, std::vector<std::string> arguments) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    arguments.insert(arguments.begin(), BuildProgramFolder() + "tessaro");
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

} // namespace

TEST(RenameWindow, TypedNameNumbersTheSelectedItems) {
    ScratchUser user;
    testing_support::TempFolder temp;
    for (const char* name : {"a.png", "b.png", "c.txt"})
        temp.Write(std::string("three/") + name, name);
    // The files are f10.txt to f21.txt: numbers of equal length, and twelve of them so that the
    // new numbers need two digits.
    for (int k = 0; k < 12; ++k)
        temp.Write("twelve/f" + std::to_string(k + 10) + ".txt", "x");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "three/"});
    ASSERT_TRUE(form);
    Trigger(*form, "po_selectall");
    // Two windows follow each other: the name is typed, then the renaming of several items is
    // confirmed.
    ModalScript script({Type("photo.png"), Press("byes")});
    Trigger(*form, "po_rename");
    EXPECT_TRUE(script.Done());
    // The extension typed is not used for all: c.txt becomes "photo - 3.txt" and stays a text
    // file, while the two images keep ".png".
    EXPECT_EQ(Names(temp.path() + "three/"),
              (std::set<std::string>{"photo - 1.png", "photo - 2.png", "photo - 3.txt"}));
    EXPECT_EQ(form->browserView->Grid().RowCount(), 4u) << "the folder is listed again";

    form->browserView->BrowsePath(temp.path() + "twelve/");
    Trigger(*form, "po_selectall");
    ModalScript twelve({Type("n.txt"), Press("byes")});
    // The same renaming is reached through another menu item here.
    Trigger(*form, "pmr_ren");
    std::set<std::string> expected;
    // With twelve items the numbers are padded to two digits, "n - 01.txt" to "n - 12.txt"; the
    // three items above needed no zero.
    for (int k = 1; k <= 12; ++k)
        expected.insert("n - " + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".txt");
    EXPECT_EQ(Names(temp.path() + "twelve/"), expected);

    // No at the confirmation changes nothing.
    Trigger(*form, "po_selectall");
    ModalScript declined({Type("m.txt"), Press("bno")});
    Trigger(*form, "po_rename");
    EXPECT_EQ(Names(temp.path() + "twelve/"), expected);
    form->close();
}

TEST(RenameWindow, BatchKindsAndTheirInvalidInput) {
    ScratchUser user;
    testing_support::TempFolder temp;
    struct Case {
        const char* item;
        const char* start;
        std::vector<std::string> typed;
        const char* expected;
    };
    // The typed texts answer the input windows in order. "z" as a position means the end of the
    // name before its extension: adding X gives "reportX", and deleting 2 there gives "repo".
    // Deleting 2 at position 1 takes the first two letters and gives "port". Replace ignores
    // letter case, so "REP" matches "rep".
    const Case cases[] = {
        {"po_rename_add", "report.txt", {"X", "z"}, "reportX.txt"},
        {"pmr_delete", "report.txt", {"2", "1"}, "port.txt"},
        {"po_rename_delete", "report.txt", {"2", "z"}, "repo.txt"},
        {"po_rename_cutlen", "report.txt", {"3"}, "repo.txt"},
        {"po_rename_ascii", "\xc3\xa9\xc3\xa8", {""}, "1"},
        {"po_rename_replace", "report.txt", {"REP", "x"}, "xort.txt"},
        {"po_rename_ext", "report.txt", {".md"}, "report.md"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder and a program start of its own for each case keep the result of one from
        // becoming the input of the next.
        const std::string dir = "case" + std::to_string(n++) + "/";
        temp.Write(dir + c.start, "content");
        auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + dir});
        ASSERT_TRUE(form);
        Trigger(*form, "po_selectall");
        std::vector<ModalScript::Step> steps;
        for (const std::string& text : c.typed)
            steps.push_back(Type(text));
        ModalScript script(steps);
        Trigger(*form, c.item);
        // A window that did not open would leave steps behind, so this also checks how many texts
        // the command asks for.
        EXPECT_TRUE(script.Done()) << c.item;
        EXPECT_EQ(Names(temp.path() + dir), std::set<std::string>{c.expected}) << c.item;
        form->close();
    }

    // A position or count that is no whole number warns and changes nothing.
    temp.Write("bad/report.txt", "content");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "bad/"});
    ASSERT_TRUE(form);
    Trigger(*form, "po_selectall");
    // The faulty text is the last one typed in each entry: for adding, the text "X" is fine and
    // the position "abc" is not. The three share one program and one file, which works because
    // nothing may be renamed.
    for (const auto& [item, typed] :
         {std::pair<const char*, std::vector<std::string>>{"po_rename_add", {"X", "abc"}},
          {"po_rename_delete", {"two"}},
          {"po_rename_cutlen", {"4.5"}}}) {
        std::vector<ModalScript::Step> steps;
        for (const std::string& text : typed)
            steps.push_back(Type(text));
        steps.push_back(Press("bok"));
        ModalScript script(steps);
        Trigger(*form, item);
        EXPECT_TRUE(script.Done()) << item;
        ASSERT_EQ(script.messages.size(), 1u) << item;
        // rfind with start 0 matches at the beginning only, so this asks whether the warning
        // starts with the rejected text in quotes.
        EXPECT_EQ(script.messages[0].rfind("\"" + typed.back() + "\" ", 0), 0u) << item;
        EXPECT_EQ(Names(temp.path() + "bad/"), std::set<std::string>{"report.txt"}) << item;
    }
    form->close();
}

// A name typed for a file or folder on disk follows this system's rules; inside an archive the
// Windows rules keep the archive portable.
TEST(RenameWindow, TypedNamesFollowTheRulesOfWhereTheItemIs) {
    ScratchUser user;
    testing_support::TempFolder temp;
    const std::string diskRules =
        "A name cannot be empty, \".\" or \"..\", nor hold \"/\" or a NUL character";
    const std::string windowsRules = "characters are not allowed in file names";
    // These names break Windows rules: reserved characters, a device name or a dot at the end.
    // This system forbids only "/" and NUL in a name, and the program must not add to that on
    // disk.
    const std::string accepted[] = {"a: b.txt",          "con.txt",          "trailing.",
                                    "10:30 meeting.txt", "John's notes.txt", "q?*<>|\"\\.txt"};
    int n = 0;
    for (const std::string& name : accepted) {
        const std::string folder = "ok" + std::to_string(n++) + "/";
        const std::string dir = temp.path() + folder;
        temp.Write(folder + "start.txt", "content");
        // The new folder gets the same name as the renamed file, so it needs a parent folder of
        // its own to avoid a clash.
        fs::create_directories(dir + "made/");
        auto form = ShownProgram({"tessaro", "-ext2open", dir});
        ASSERT_TRUE(form);
        MarkOnly(*form, {"start.txt"});
        {
            // The second step is there for a refusal that should not come; it closes the message
            // so that the test can fail instead of waiting. The block ends the script before the
            // next one starts, as a leftover step would answer the next script's window.
            ModalScript renamed({Type(name), Press("bok")});
            Trigger(*form, "po_rename");
            // The streamed part is evaluated only when the check fails, and then there is a first
            // message to read.
            EXPECT_TRUE(renamed.messages.empty()) << name << ": " << renamed.messages.front();
        }
        form->browserView->BrowsePath(dir + "made/");
        {
            ModalScript made({Type(name), Press("bok")});
            Trigger(*form, "po_newfolder");
            EXPECT_TRUE(made.messages.empty()) << name << ": " << made.messages.front();
        }
        EXPECT_EQ(Names(dir), (std::set<std::string>{name, "made"})) << name;
        EXPECT_TRUE(fs::is_directory(dir + "made/" + name)) << name;
        form->close();
    }

    temp.Write("refused/start.txt", "content");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "refused/"});
    ASSERT_TRUE(form);
    for (const char* name : {".", "..", "a/b"}) {
        // The same names are tried for renaming and for creating a folder, so both commands must
        // apply the same rule.
        for (const char* item : {"po_rename", "po_newfolder"}) {
            MarkOnly(*form, {"start.txt"});
            ModalScript script({Type(name), Press("bok")});
            Trigger(*form, item);
            // Exactly one message: the refusal ends the command, and nothing else is reported
            // after it.
            ASSERT_EQ(script.messages.size(), 1u) << name << " " << item;
            EXPECT_NE(script.messages[0].find(diskRules), std::string::npos) << script.messages[0];
            EXPECT_EQ(Names(temp.path() + "refused/"), std::set<std::string>{"start.txt"});
        }
    }

    // Bulk Replace searches the names there are, ":" included.
    temp.Write("replace/10:30 meeting.txt", "content");
    form->browserView->BrowsePath(temp.path() + "replace/");
    MarkOnly(*form, {"10:30 meeting.txt"});
    {
        // The first text is what to search for and the second what to put in its place: "10:30"
        // becomes "10h30". A colon must be accepted as a search text although it is no valid
        // character on Windows.
        ModalScript replaced({Type(":"), Type("h"), Press("bok")});
        Trigger(*form, "po_rename_replace");
        EXPECT_TRUE(replaced.messages.empty()) << replaced.messages.front();
    }
    EXPECT_EQ(Names(temp.path() + "replace/"), std::set<std::string>{"10h30 meeting.txt"});

    // Inside an archive the Windows rules still hold, for a renamed entry and a new folder.
    temp.Write("src/start.txt", "content");
    SevenZip({"a", "-bd", "../t.7z", "start.txt"}, temp.path() + "src");
    const std::string archive = temp.path() + "t.7z";
    form->close();
    form = ShownProgram({"tessaro", "-ext2open", archive});
    ASSERT_TRUE(form);
    // Makes sure that the archive is really open for changes by the 7z backend; otherwise the
    // refusals below could have another cause.
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    // Three names that were accepted on disk above are refused here, so the difference lies in the
    // place and not in the name.
    for (const char* name : {"a: b.txt", "con.txt", "trailing."}) {
        for (const char* item : {"po_rename", "po_newfolder"}) {
            MarkOnly(*form, {"start.txt"});
            ModalScript script({Type(name), Press("bok")});
            Trigger(*form, item);
            ASSERT_EQ(script.messages.size(), 1u) << name << " " << item;
            EXPECT_NE(script.messages[0].find(windowsRules), std::string::npos)
                << script.messages[0];
            // Listed with the archiver itself, so the check covers the file on disk and not just
            // what the window shows.
            EXPECT_EQ(Entries(archive), std::set<std::string>{"start.txt"});
        }
    }
    form->close();
}

TEST(RenameWindow, NamesThatAreTakenAreNeverReplaced) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/a.txt", "first");
    temp.Write("dir/b.txt", "second");
    // Two names that differ in letter case alone can exist side by side only on a file system that
    // tells case apart, so this part needs one.
    temp.Write("case/A.TXT", "upper");
    temp.Write("case/a.txt", "lower");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "dir/"});
    ASSERT_TRUE(form);
    MarkOnly(*form, {"a.txt"});
    // The refusal is said, naming the item and the system's reason.
    ModalScript script({Type("b.txt"), Press("bok")});
    Trigger(*form, "po_rename");
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find("a.txt -> b.txt: File exists"), std::string::npos)
        << script.messages[0];
    EXPECT_EQ(Names(temp.path() + "dir/"), (std::set<std::string>{"a.txt", "b.txt"}));
    // The contents are compared as well as the names, since a replaced b.txt would hold "first".
    EXPECT_EQ(testing_support::TreeSnapshot(temp.path() + "dir/").at("b.txt"), "file:second");

    form->browserView->BrowsePath(temp.path() + "case/");
    MarkOnly(*form, {"A.TXT"});
    // Changing the case of a single item asks for no name and no confirmation; the first window to
    // open is the refusal.
    ModalScript refused({Press("bok")});
    Trigger(*form, "po_rename_lowercase");
    EXPECT_TRUE(refused.Done());
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_NE(refused.messages[0].find("A.TXT -> a.txt: File exists"), std::string::npos)
        << refused.messages[0];
    EXPECT_EQ(Names(temp.path() + "case/"), (std::set<std::string>{"A.TXT", "a.txt"}));
    EXPECT_EQ(form->browserView->Grid().RowCount(), 3u) << "the listing shows both";
    form->close();
}

TEST(RenameInArchive, RenamesAndReportsAFailure) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/docs/a.txt", "a");
    temp.Write("src/docs/b.txt", "b");
    temp.Write("src/top.txt", "t");
    SevenZip({"a", "-bd", "../t.7z", "docs", "top.txt"}, temp.path() + "src");
    // -mhe=on encrypts the entry names too, so without the right password not even the list of
    // this archive can be read.
    SevenZip({"a", "-bd", "-psecret", "-mhe=on", "../enc.7z", "docs", "top.txt"},
             temp.path() + "src");
    const std::string archive = temp.path() + "t.7z";
    auto form = ShownProgram({"tessaro", "-ext2open", archive});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    // docs/b.txt exists already and the last argument is true: the old entry gives way, and four
    // entries become three.
    EXPECT_EQ(RenameInArchive(*form, archive, "docs/a.txt", "docs/b.txt", true), 0);
    EXPECT_EQ(Entries(archive), (std::set<std::string>{"docs", "docs/b.txt", "top.txt"}));

    // A wrong password: the archive cannot be read; that is said and no entry is gone.
    const std::string encrypted = temp.path() + "enc.7z";
    // The password is set beforehand, so the program has one to try and does not stop to ask; the
    // one window to answer is the failure message.
    form->windows.FormPW->SetEntries("wrong");
    ModalScript script({Press("bok")});
    EXPECT_NE(RenameInArchive(*form, encrypted, "top.txt", "docs/b.txt", true), 0);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find("top.txt was not renamed: it could not be read"),
              std::string::npos)
        << script.messages[0];
    // Listed with the right password. docs/b.txt must still be there: the target of a renaming may
    // not be removed before its source has been read.
    EXPECT_EQ(Entries(encrypted, "secret"),
              (std::set<std::string>{"docs", "docs/a.txt", "docs/b.txt", "top.txt"}));
    form->close();
}

TEST(RenameInArchive, BatchKindsAndTypedNamesKeepOtherEntries) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    temp.Write("src/A.TXT", "A");
    temp.Write("src/x/in.txt", "in");
    temp.Write("src/y", "y");
    SevenZip({"a", "-bd", "../t.7z", "a.txt", "A.TXT", "x", "y"}, temp.path() + "src");
    const std::string archive = temp.path() + "t.7z";
    auto form = ShownProgram({"tessaro", "-ext2open", archive});
    ASSERT_TRUE(form);
    ASSERT_NE(RowOf(*form, "a.txt"), 0u);
    MarkOnly(*form, {"a.txt"});
    Trigger(*form, "po_rename_uppercase");
    // "a.txt" in capitals is "A.TXT", which is another entry's name. The renamed entry gets a
    // number before its extension, and the existing one keeps its name.
    EXPECT_EQ(Entries(archive),
              (std::set<std::string>{"A - 1.TXT", "A.TXT", "x", "x/in.txt", "y"}));

    // The typed name of a folder: the overwrite question, then a free name, never a deletion.
    ASSERT_NE(RowOf(*form, "y"), 0u);
    MarkOnly(*form, {"y"});
    ModalScript script({Type("x"), Press("byes")});
    Trigger(*form, "po_rename");
    EXPECT_TRUE(script.Done());
    // "x" is a folder with an entry in it. Although the question was answered with Yes, x and
    // x/in.txt stay, and y becomes "x - 1".
    EXPECT_EQ(Entries(archive),
              (std::set<std::string>{"A - 1.TXT", "A.TXT", "x", "x/in.txt", "x - 1"}));
    form->close();
}

TEST(ArchiveMoveTo, MovesIntoANormalisedFolderAndRefusesToLeaveTheArchive) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    temp.Write("src/docs/sub/keep.txt", "k");
    SevenZip({"a", "-bd", "../t.7z", "a.txt", "docs"}, temp.path() + "src");
    const std::string archive = temp.path() + "t.7z";
    auto form = ShownProgram({"tessaro", "-ext2open", archive});
    ASSERT_TRUE(form);
    MarkOnly(*form, {"a.txt"});
    ModalScript refused({Type("../x"), Press("bok")});
    // With an empty destination the target folder is asked for in the input window, which the
    // first step of the script answers.
    MoveItemsTo(*form, "");
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].rfind("Operation stopped, invalid file name detected:", 0), 0u);
    EXPECT_TRUE(Entries(archive).count("a.txt"));

    // Marked again, because the refused attempt may have changed the marks.
    MarkOnly(*form, {"a.txt"});
    // The doubled slash and the one at the end are dropped, so the file lands in the existing
    // docs/sub and no second folder with an odd name appears.
    ModalScript script({Type("docs//sub/")});
    MoveItemsTo(*form, "");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Entries(archive),
              (std::set<std::string>{"docs", "docs/sub", "docs/sub/a.txt", "docs/sub/keep.txt"}));
    form->close();
}

TEST(FileClipboard, PasteExtractsWithoutArchiveFoldersCopiesAndMoves) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/sub/a.txt", "a");
    temp.Write("src/sub/b.txt", "b");
    temp.Write("src/top.txt", "t");
    SevenZip({"a", "-bd", "-tzip", "../t.zip", "sub", "top.txt"}, temp.path() + "src");
    temp.Write("dir/c.txt", "c");
    temp.Write("dir/d.txt", "d");
    temp.Write("out/keep.txt", "k");
    const std::string zip = temp.path() + "t.zip";
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "dir/"});
    ASSERT_TRUE(form);
    // The words that tell the kinds of record apart are taken from the running program, so the
    // records built here match what its own commands would write.
    const browser::ClipWords words = ClipboardWords(*form);
    browser::TClipContent records = {{words.extract, "a.txt", ".txt", "sub/a.txt", zip, "", ""},
                                     {words.extract, "b.txt", ".txt", "sub/b.txt", zip, "", ""}};
    EXPECT_EQ(ExecuteClipRecords(*form, records, temp.path() + "out/"), 0);
    // The entries lie in sub/ inside the archive but arrive directly in out/: pasting keeps the
    // file name and drops the folder. keep.txt shows that the destination is not emptied.
    EXPECT_EQ(Names(temp.path() + "out/"), (std::set<std::string>{"a.txt", "b.txt", "keep.txt"}));

    // Cut and paste moves; the clipboard is consumed.
    MarkOnly(*form, {"c.txt"});
    Trigger(*form, "po_cut");
    ASSERT_EQ(form->state.browserView.ClipboardRecords.size(), 1u);
    // The mark is checked before leaving the folder, because the grid is filled anew when another
    // one is listed.
    EXPECT_EQ(form->browserView->Grid().Cell(RowOf(*form, "c.txt"), col::kClipboardMark), " ");
    form->browserView->BrowsePath(temp.path() + "out/");
    Trigger(*form, "po_paste");
    EXPECT_TRUE(fs::exists(temp.path() + "out/c.txt"));
    EXPECT_FALSE(fs::exists(temp.path() + "dir/c.txt"));
    // A second paste of cut files would look for sources that are no longer there, so the records
    // must be gone after a move.
    EXPECT_TRUE(form->state.browserView.ClipboardRecords.empty());
    EXPECT_NE(RowOf(*form, "c.txt"), 0u) << "the destination is listed again";

    // Copies into their own folder get new names; the copied set stays for another paste.
    form->browserView->BrowsePath(temp.path() + "dir/");
    MarkOnly(*form, {"d.txt"});
    Trigger(*form, "po_copy");
    Trigger(*form, "po_paste");
    // c.txt was moved away above, so two names are the original and its copy. The copy's exact
    // name is left open.
    EXPECT_EQ(Names(temp.path() + "dir/").size(), 2u);
    EXPECT_TRUE(fs::exists(temp.path() + "dir/d.txt"));
    EXPECT_EQ(form->state.browserView.ClipboardRecords.size(), 1u);
    form->close();
}

TEST(FileClipboard, ExtractionsComeBeforeTheCopiesOfOnePaste) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/x.txt", "archive");
    SevenZip({"a", "-bd", "-tzip", "../x.zip", "x.txt"}, temp.path() + "src");
    // Same file name as the archive entry but different content, so the file found in out/
    // afterwards tells which of the two was written.
    const std::string copied = temp.Write("other/x.txt", "file");
    temp.Write("out/keep.txt", "k");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "out/"});
    ASSERT_TRUE(form);
    const browser::ClipWords words = ClipboardWords(*form);
    // The copy stands first in the queue; the extraction still runs first, so the copy meets the
    // extracted file and asks (answered No: skipped).
    browser::TClipContent records = {
        {words.copy, "x.txt", ".txt", copied, words.filesystem, "", ""},
        {words.extract, "x.txt", ".txt", "x.txt", temp.path() + "x.zip", "", ""}};
    ModalScript answers({Press("bno")});
    // Watches the main window for the time of the paste only; it is removed before the window is
    // closed, so the hiding at the end is not counted.
    HideCounter hides;
    form->installEventFilter(&hides);
    EXPECT_EQ(ExecuteClipRecords(*form, records, temp.path() + "out/"), 0);
    form->removeEventFilter(&hides);
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(hides.count, 1) << "the window steps aside for the extraction";
    EXPECT_TRUE(form->isVisible());
    // "archive" proves both halves: the extraction wrote the file, and the copy that came after it
    // was skipped. Had the copy run first, its own content would have been there when the question
    // came.
    EXPECT_EQ(testing_support::ReadWholeFile(temp.path() + "out/x.txt"), "archive");
    EXPECT_EQ(Names(temp.path() + "out/"), (std::set<std::string>{"keep.txt", "x.txt"}));
    EXPECT_EQ(testing_support::ReadWholeFile(copied), "file");
    form->close();
}

TEST(FileClipboard, PasteButtonFirstGivesTheListARowPerRecord) {
    ScratchUser user;
    testing_support::TempFolder temp;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        temp.Write(std::string("src/") + name, name);
    // This older file is what makes the copy stop and ask, which gives the test a moment to look
    // at the list during the paste.
    temp.Write("dest/a.txt", "older");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "src/"});
    ASSERT_TRUE(form);
    MarkOnly(*form, {"a.txt", "b.txt", "c.txt"});
    Trigger(*form, "po_copy");
    form->browserView->BrowsePath(temp.path() + "dest/");
    // Header and one file. The four rows counted during the paste can therefore not be left over
    // from the listing.
    ASSERT_EQ(form->browserView->Grid().RowCount(), 2u);

    // The question about the file already there comes while the copy runs.
    size_t rowsDuringPaste = 0;
    // Runs inside the open question, while the paste waits for the answer; the variables are
    // captured by reference because they outlive the script.
    ModalScript script({[&](QWidget* modal) {
        rowsDuringPaste = form->browserView->Grid().RowCount();
        Press("bno")(modal);
    }});
    auto* paste = form->designed.Get<QAbstractButton>("ButtonPaste");
    ASSERT_NE(paste, nullptr);
    // A click on a disabled button does nothing in Qt, so the button is enabled first.
    paste->setEnabled(true);
    paste->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(rowsDuringPaste, 4u) << "three records: three rows and the header";
    // No was the answer for a.txt alone; the other two files are still copied.
    EXPECT_EQ(Names(temp.path() + "dest/"), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(form->browserView->Grid().RowCount(), 4u);
    EXPECT_NE(RowOf(*form, "b.txt"), 0u);
    form->close();
}

TEST(FileClipboard, TraversalArchivesPastedWriteNothingOutside) {
    ScratchUser user;
    testing_support::TempFolder temp;
    // A file beside the destination whose path is handed to the script that makes the archives. If
    // an entry reaches it, the snapshots taken before and after differ.
    const std::string outside = temp.Write("sentinel/s.txt", "secret");
    platform::ProcessOutcome made = platform::RunAndCapture(
        {"python3", std::string(TESSARO_TEST_FIXTURES) + "/extract/traversal_corpus.py",
         temp.path() + "corpus", outside},
        {}, "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(temp.path() + "corpus"))
        if (entry.path().extension() == ".zip" || entry.path().extension() == ".tar")
            archives.push_back(entry.path().string());
    // Without this check an empty folder would let the loops below pass without having tried
    // anything.
    ASSERT_FALSE(archives.empty());
    temp.Write("out/f.txt", "user f");
    // Taken after the archives and the user's file are in place, so what differs later comes from
    // pasting.
    const auto before = testing_support::TreeSnapshot(temp.path());
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "out/"});
    ASSERT_TRUE(form);
    const browser::ClipWords words = ClipboardWords(*form);
    // Refusals are answered as a user would; failed runs close their task window.
    ModalScript answers({Press("bok")}, true);
    form->state.launcher.ReportingLevelOverride = 4;
    int pasted = 0;
    for (const std::string& archive : archives) {
        // Every entry the archiver lists becomes an extraction record of its own run.
        for (const std::string& entry : Entries(archive)) {
            // The entry path serves as the item's name as well, unchanged, so whatever the archive
            // holds in its names reaches the paste code.
            browser::TClipContent records = {{words.extract, entry, "", entry, archive, "", ""}};
            // The return value is not checked: an entry may be refused or extracted, and what
            // counts is where files end up.
            ExecuteClipRecords(*form, records, temp.path() + "out/");
            ++pasted;
        }
    }
    EXPECT_GT(pasted, 0);
    auto after = testing_support::TreeSnapshot(temp.path());
    // Paths below out/ are taken out of both snapshots, since extracting there is allowed; the
    // rest must match. erase returns the next element, so the loop moves on either by it or by
    // std::next, not by both.
    for (auto it = after.begin(); it != after.end();)
        it = it->first.rfind("out/", 0) == 0 ? after.erase(it) : std::next(it);
    auto expected = before;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.rfind("out/", 0) == 0 ? expected.erase(it) : std::next(it);
    EXPECT_EQ(after, expected);
    // A file the user already had in the destination must not be replaced by an entry of the same
    // name.
    EXPECT_EQ(testing_support::TreeSnapshot(temp.path() + "out/").at("f.txt"), "file:user f");
    form->close();
}

TEST(RenameAndClipboardFromOutside, UppercaseAndPasteFromAZip) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/a.txt", "a");
    temp.Write("dir/b.txt", "b");
    // A multi-item change is confirmed with Yes here too; the steps run in the separate program,
    // so its exit code and the files on disk are what can be checked.
    auto renamed = RunProgram("click po_selectall; click po_rename_uppercase; click byes; close",
                              {"-ext2open", temp.path() + "dir/"});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output;
    EXPECT_EQ(Names(temp.path() + "dir/"), (std::set<std::string>{"A.TXT", "B.TXT"}));

    temp.Write("src/one.txt", "1");
    temp.Write("src/two.txt", "2");
    // Writing and removing a file leaves the empty folder behind, which the archiver needs as the
    // place for a.zip.
    temp.Write("zipdir/x", "");
    fs::remove(temp.path() + "zipdir/x");
    SevenZip({"a", "-bd", "-tzip", "../zipdir/a.zip", "one.txt", "two.txt"}, temp.path() + "src");
    // Inside an archive the context menu has no copy item: the list's Ctrl+C copies.
    auto pasted = RunProgram("click po_selectall; key Ctrl+C; click ctrlup; click po_paste; close",
                             {"-ext2open", temp.path() + "zipdir/a.zip"});
    ASSERT_EQ(pasted.exitCode, 0) << pasted.output;
    // The folder listed when pasting is the one that holds the archive, reached by leaving the
    // archive after copying; the copied records have to survive that move.
    EXPECT_EQ(Names(temp.path() + "zipdir/"),
              (std::set<std::string>{"a.zip", "one.txt", "two.txt"}));
}

// A name typed for several entries numbers them; where a numbered name is an entry's already,
// the question about replacing it comes before anything changes, as for one entry: No keeps
// every entry, Yes renames them all.
TEST(RenameAndClipboardFromOutside, NumberedNamesOfEntriesAskBeforeReplacing) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    temp.Write("src/b.txt", "b");
    temp.Write("src/new - 2.txt", "kept");
    const std::string archive = temp.path() + "t.7z";
    const std::string question =
        "dialog: Info: Overwrite file(s) with same name already existing inside the archive?";
    for (const char* answer : {"bno", "byes"}) {
        SCOPED_TRACE(answer);
        // The archive is built anew for each answer, because Yes changes it and the archiver would
        // otherwise add to the old file.
        fs::remove(archive);
        SevenZip({"a", "-bd", "../t.7z", "a.txt", "b.txt"}, temp.path() + "src");
        // Added in a run of its own, which updates the existing archive. This is the entry whose
        // name the second numbered file will want.
        SevenZip({"a", "-bd", "../t.7z", "new - 2.txt"}, temp.path() + "src");
        // a.txt and b.txt are renamed: b.txt's new name is "new - 2.txt".
        const std::string steps =
            "waitfor ListViewBrowser[2]; click ListViewBrowser[0]; "
            "click ListViewBrowser[1] ctrl; click po_rename; "
            "set FormInput/Editinputquery=new.txt; "
            "click FormInput/ButtonPanelInputOK; waitfor FormDlg/byes; click byes; "
            "waitfor FormDlg/" +
            std::string(answer) + "; click " + std::string(answer) + "; close";
        // Two questions come one after the other: the first Yes confirms the renaming, and the
        // tested answer goes to the question about replacing.
        const auto renamed = RunProgram(steps, {"-ext2open", archive});
        EXPECT_EQ(renamed.exitCode, 0) << renamed.output;
        // The question must be printed in both runs. For No, unchanged entries alone would not
        // show that it was asked.
        EXPECT_NE(renamed.output.find(question), std::string::npos) << renamed.output;
        // After No the three entries keep their names. After Yes a.txt is "new - 1.txt" and b.txt
        // takes over "new - 2.txt", whose former entry is replaced, so two entries remain.
        if (std::string(answer) == "bno")
            EXPECT_EQ(Entries(archive), (std::set<std::string>{"a.txt", "b.txt", "new - 2.txt"}));
        else
            EXPECT_EQ(Entries(archive), (std::set<std::string>{"new - 1.txt", "new - 2.txt"}));
    }
}

} // namespace rename_and_clipboard_window_tests
