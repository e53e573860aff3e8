// The browser list of the started program driven with key and mouse events: opening, type-ahead,
// the rename after a slow second click, the folder check on real folders, the hover description,
// the selection menus and drags received by a drop window of the test.
#include "app/input/BrowserListInput.h"

#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/window/MainPages.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/TempFolder.h"
#include "tools/UnitImgViewer.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace browser_list_input_tests {

namespace fs = std::filesystem;
namespace col = listing::column;

namespace {

// Keeps the event loop running while time passes. The program lives in this same thread, so a
// plain sleep would also stop its timers.
void Wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Runs the event loop until the condition holds or the time is up. The condition is tested before
// the clock, so one that already holds succeeds at once, and the result of the last events still
// counts.
template <class Done> bool WaitFor(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A fake opener: each start appends its process number and its argument to a log.
struct FakeOpener {
    testing_support::TempFolder folder;
    std::string log = folder.path() + "opened.log";
    // Uses the folder declared above it, so the order of these members matters. In the script, $$
    // is the process number and $1 the path.
    std::string program =
        folder.Write("opener", "#!/bin/sh\nprintf '%s %s\\n' \"$$\" \"$1\" >> \"" + folder.path() +
                                   "opened.log\"\n");
    // Makes the script executable and names it in the variable through which the program finds its
    // opener. Both must happen before a file is opened.
    FakeOpener() {
        ::chmod(program.c_str(), 0755);
        ::setenv("TESSARO_OPENER", program.c_str(), 1);
    }
    // Later tests in the same process must not be sent to a script that no longer exists.
    ~FakeOpener() { ::unsetenv("TESSARO_OPENER"); }
    // The opened paths in the order the openers were started.
    std::vector<std::string> Opened() const {
        // Before the first start there is no log; reading then fails at once and the list is
        // empty.
        std::ifstream in(log);
        // Openers run side by side and may write in any order. The map sorts by process number,
        // which normally rises from one start to the next.
        std::map<long, std::string> byProcess;
        long pid = 0;
        std::string path;
        // Skips the blank after the number, then takes the rest of the line, so a path with spaces
        // stays whole.
        while (in >> pid && std::getline(in >> std::ws, path))
            byProcess[pid] = path;
        std::vector<std::string> paths;
        for (auto& [number, opened] : byProcess)
            paths.push_back(opened);
        return paths;
    }
};

// The started program with its list and the helpers that act on it as a user would. Grid rows
// count from 1 and the list's model rows from 0, so each helper taking a grid row subtracts one.
struct ListWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    // The window is shown and active, and the events of that are done, before a test sends its
    // first input.
    ListWindow() {
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }
    QTableView* List() { return form->browser->ListViewBrowser; }
    BrowserListInput& Input() { return *form->listInput; }
    listing::ListingGrid& Grid() { return form->browserView->Grid(); }
    std::string Location() { return form->browser->EditOpenIn->text().toStdString(); }
    void Browse(const std::string& path) {
        form->browserView->BrowsePath(path);
        QApplication::processEvents();
    }
    // Gives 0 when the name is not listed; callers use this to ask whether a file is shown.
    size_t RowOf(const std::string& name) {
        for (size_t row = 1; row < Grid().RowCount(); ++row)
            if (Grid().NamePart(row) == name) return row;
        return 0;
    }
    // Row 0 stands for "none" and gives an empty name.
    std::string NameOf(size_t row) { return row ? std::string(Grid().NamePart(row)) : ""; }
    // Replaces the selection with the named rows through the selection model, so no mouse or key
    // handling takes part.
    void Select(const std::vector<std::string>& names) {
        QItemSelectionModel* selection = List()->selectionModel();
        selection->clearSelection();
        for (const std::string& name : names) {
            const size_t row = RowOf(name);
            // Leaves only this helper: the test that called it goes on, with the failure recorded.
            ASSERT_NE(row, 0u) << name;
            selection->select(List()->model()->index(int(row) - 1, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QApplication::processEvents();
    }
    // Sends press and release straight to the list, whichever widget has the focus, and returns
    // after the follow-up events are done. The text must be given for keys that type a character,
    // as type-ahead needs.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(List(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(List(), &release);
        QApplication::processEvents();
    }
    QPoint CellCenter(size_t row, int column = 0) {
        // A row outside the visible part has no rectangle within the viewport, so the list is
        // scrolled to it first.
        List()->scrollTo(List()->model()->index(int(row) - 1, column));
        return List()->visualRect(List()->model()->index(int(row) - 1, column)).center();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // An item view gets its mouse events on its viewport, and CellCenter gives points in the
        // viewport's coordinates.
        testing_support::SendMouse(List()->viewport(), type, at, button, buttons, modifiers);
    }
    void Click(size_t row) {
        const QPoint at = CellCenter(row);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // At a release the button is named as the cause but no longer counted among those held
        // down.
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // Follows Qt's order for a double click: press, release, double-click event, release. The
    // second press arrives as the double-click event.
    void DoubleClick(size_t row) {
        const QPoint at = CellCenter(row);
        Click(row);
        Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
};

TEST(BrowserListInput, EnterOpensTheMarkedFilesInRowOrderThenEntersTheFolder) {
    // Declared before the window, so the variable is set when the program starts and the script
    // outlives it.
    FakeOpener opener;
    ListWindow w;
    w.fx.Write("dir/a.txt", "a");
    w.fx.Write("dir/b.txt", "b");
    w.fx.Write("dir/c.txt", "c");
    w.fx.Write("dir/sub/inner.txt", "i");
    w.Browse(w.fx.path() + "dir/");
    // The names are given in another order than their rows, so the result shows that rows decide
    // the order. The unmarked c.txt must stay unopened.
    w.Select({"sub", "a.txt", "b.txt"});
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.Location(), w.fx.path() + "dir/sub/");
    // The openers are processes of their own, so their lines appear some time after the key was
    // handled. The folder change above is already done by then.
    ASSERT_TRUE(WaitFor([&] { return opener.Opened().size() >= 2; }, 5000));
    EXPECT_EQ(opener.Opened(),
              (std::vector<std::string>{w.fx.path() + "dir/a.txt", w.fx.path() + "dir/b.txt"}));
}

TEST(BrowserListInput, ShiftAndCtrlEnterPrepareTheExtractionOutsideTheComputerViewOnly) {
    ListWindow w;
    w.fx.Write("dir/a.zip", "PK");
    w.Browse(w.fx.path() + "dir/");
    auto* box = w.form->designed.Get<QCheckBox>("CheckBoxFolder");
    ASSERT_NE(box, nullptr);
    const struct {
        // Both combinations lead to the extract page; they differ in the "new folder" box, which
        // Shift sets and Ctrl clears.
        Qt::KeyboardModifiers modifiers;
        bool newFolder;
    } cases[] = {{Qt::ShiftModifier, true}, {Qt::ControlModifier, false}};
    for (const auto& c : cases) {
        // The pass before ended on the extract page, and the key only works on the browser's page.
        SetMainPage(*w.form, "open");
        w.Select({"a.zip"});
        w.Key(Qt::Key_Return, c.modifiers);
        // The extract page shows with the marked archive in its list.
        EXPECT_EQ(w.form->state.pages.CurrentPage, "extract");
        // Still one entry on the second pass: the list is filled anew and not added to.
        EXPECT_EQ(w.form->state.jobLists.extract.DataRowCount(), 1u);
        EXPECT_EQ(box->isChecked(), c.newFolder);
    }

    SetMainPage(*w.form, "open");
    w.form->browserView->ShowComputerRoot();
    QApplication::processEvents();
    const std::string computer = w.Location();
    // The heading and at least one entry, so that there is a row to select.
    ASSERT_GE(w.Grid().RowCount(), 2u);
    w.List()->selectRow(0);
    for (Qt::KeyboardModifiers modifiers : {Qt::ShiftModifier, Qt::ControlModifier}) {
        w.Key(Qt::Key_Return, modifiers);
        // In the computer view the keys must do nothing at all: neither enter the marked entry nor
        // leave the page.
        EXPECT_EQ(w.Location(), computer);
        EXPECT_EQ(w.form->state.pages.CurrentPage, "open");
    }
}

TEST(BrowserListInput, TypeAheadMovesToTheNextNameWithTheLetterAndWraps) {
    ListWindow w;
    for (const char* name : {"apple", "banana", "berry", "cherry"})
        w.fx.Write(std::string("dir/") + name, "x");
    w.Browse(w.fx.path() + "dir/");
    std::vector<std::string> visited;
    // Two names begin with b, so the third press has to start again from the top.
    for (int i = 0; i < 3; ++i) {
        w.Key(Qt::Key_B, Qt::NoModifier, "b");
        visited.push_back(w.NameOf(w.form->browserView->FocusedListingRow()));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"banana", "berry", "banana"}));
    // The row found is the selection.
    EXPECT_EQ(w.Grid().Cell(w.RowOf("banana"), col::kSelection), "1");
    // The mark moves with the search and does not pile up on the rows visited.
    EXPECT_EQ(w.Grid().Cell(w.RowOf("berry"), col::kSelection), "0");
}

TEST(BrowserListInput, SlowSecondClickRenamesAfterHalfASecondADoubleClickDoesNot) {
    FakeOpener opener;
    ListWindow w;
    w.fx.Write("dir/a.txt", "a");
    w.fx.Write("dir/b.txt", "b");
    w.Browse(w.fx.path() + "dir/");
    // The rename window opens with the item's name; each showing is counted and cancelled.
    int renameWindows = 0;
    std::string offered;
    // While the rename window is open its own event loop runs, and the test's code waits. A timer
    // still fires there and can close it.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* input = qobject_cast<TFormInput*>(modal);
        // Any other modal window, or one not yet on screen, is left for a later tick.
        if (input == nullptr || !input->isVisible()) return;
        ++renameWindows;
        offered = input->Editinputquery->currentText().toStdString();
        testing_support::PressEscape(modal);
    });
    watch.start();
    w.Click(w.RowOf("a.txt"));
    // Long enough for the next click to count as a second single click and not as half of a double
    // click.
    Wait(700);
    w.Click(w.RowOf("a.txt"));
    // Nothing may open directly on the click: the program first has to wait and see whether a
    // double click follows.
    EXPECT_EQ(renameWindows, 0);
    ASSERT_TRUE(WaitFor([&] { return renameWindows == 1; }, 2000));
    EXPECT_EQ(offered, "a.txt");

    w.Click(w.RowOf("b.txt"));
    Wait(700);
    // Begins just like the slow second click above, but the double click that follows must call
    // off the pending rename.
    w.DoubleClick(w.RowOf("b.txt"));
    // Longer than the half second after which a rename would have opened.
    Wait(800);
    // The one window counted is still that of a.txt.
    EXPECT_EQ(renameWindows, 1);
    ASSERT_TRUE(WaitFor([&] { return opener.Opened().size() == 1; }, 5000));
    EXPECT_EQ(opener.Opened()[0], w.fx.path() + "dir/b.txt");
}

TEST(BrowserListInput, KeysAndButtonsByExactModifiers) {
    ListWindow w;
    w.fx.Write("dir/a.txt", "a");
    w.fx.Write("dir/sub/b.txt", "b");
    w.Browse(w.fx.path() + "dir/sub/");
    // ">" goes up; the back button goes back, the forward button forward.
    w.Key(Qt::Key_Greater, Qt::ShiftModifier, ">");
    EXPECT_EQ(w.Location(), w.fx.path() + "dir/");
    const QPoint at = w.CellCenter(1);
    // The side buttons act on the press, so no release is needed.
    w.Mouse(QEvent::MouseButtonPress, at, Qt::BackButton, Qt::BackButton);
    EXPECT_EQ(w.Location(), w.fx.path() + "dir/sub/");
    w.Mouse(QEvent::MouseButtonPress, at, Qt::ForwardButton, Qt::ForwardButton);
    EXPECT_EQ(w.Location(), w.fx.path() + "dir/");
    // The middle button follows its setting: 0 up.
    w.form->state.settings.MiddleClickAction = 0;
    w.Browse(w.fx.path() + "dir/sub/");
    w.Mouse(QEvent::MouseButtonPress, w.CellCenter(1), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(w.Location(), w.fx.path() + "dir/");

    // Right presses choose the context menu by their modifiers.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int kind;
    };
    // The whole set of modifiers must match: Shift with Ctrl is kind 3 and neither kind 1 nor kind
    // 2.
    const Case cases[] = {{Qt::NoModifier, 0},
                          {Qt::ControlModifier, 1},
                          {Qt::ShiftModifier, 2},
                          {Qt::ShiftModifier | Qt::ControlModifier, 3},
                          {Qt::ControlModifier | Qt::AltModifier, 4},
                          {Qt::ShiftModifier | Qt::AltModifier, 5}};
    for (const Case& c : cases) {
        w.Mouse(QEvent::MouseButtonPress, w.CellCenter(1), Qt::RightButton, Qt::RightButton,
                c.modifiers);
        EXPECT_EQ(w.Input().ContextMenuKind, c.kind);
        // Ends the press, so the next pass starts with no button held.
        w.Mouse(QEvent::MouseButtonRelease, w.CellCenter(1), Qt::RightButton, Qt::NoButton,
                c.modifiers);
    }
    // Esc ends a drag's drop and the forced thumbnails.
    w.form->state.browserView.ForcedThumbnailsRunning = true;
    w.Key(Qt::Key_Escape);
    EXPECT_TRUE(w.Input().DragCancelled);
    EXPECT_FALSE(w.form->state.browserView.ForcedThumbnailsRunning);
}

TEST(BrowserListInput, FolderCheckFollowsTheFolderOnDisk) {
    ListWindow w;
    const std::string dir = w.fx.path() + "dir/";
    w.fx.Write("dir/one.txt", "1");
    w.fx.Write("dir/two.txt", "22");
    w.Browse(dir);
    ASSERT_TRUE(w.Input().TimerBrowser->isActive());

    // A file made from outside shows within two seconds.
    w.fx.Write("dir/new.txt", "n");
    EXPECT_TRUE(WaitFor([&] { return w.RowOf("new.txt") != 0; }, 2000));

    w.Input().TimerBrowserTimer(); // the folder as it is now is the last one checked
    // The number changes with each new listing, so comparing it tells whether the folder was read
    // again, even when the rows look the same.
    uint32_t generation = w.form->state.browserView.ListingGeneration;
    fs::rename(dir + "one.txt", dir + "uno.txt"); // same length, size and count
    // Both names have seven characters, so the quick check sees no difference and the list stays
    // as it is.
    w.Input().TimerBrowserTimer();
    EXPECT_EQ(w.form->state.browserView.ListingGeneration, generation);
    fs::rename(dir + "uno.txt", dir + "eins.txt"); // another length
    // "eins.txt" has eight characters, and that alone is enough for a new listing.
    w.Input().TimerBrowserTimer();
    EXPECT_NE(w.form->state.browserView.ListingGeneration, generation);
    EXPECT_NE(w.RowOf("eins.txt"), 0u);

    // While the user types another address nothing is reloaded.
    generation = w.form->state.browserView.ListingGeneration;
    // The text now differs from the folder shown, as it does while an address is being typed.
    w.form->browser->EditOpenInInteractive->setText("/somewhere/else");
    // A change the check would otherwise act on, so an unchanged number means that it held back.
    w.fx.Write("dir/typing.txt", "t");
    w.Input().TimerBrowserTimer();
    EXPECT_EQ(w.form->state.browserView.ListingGeneration, generation);
}

// The watcher takes paths as text; a folder whose name is not UTF-8 is watched all the same.
TEST(BrowserListInput, FolderNamedWithBytesThatAreNoTextIsWatched) {
    ListWindow w;
    // The byte FE never occurs in UTF-8, so no text can hold this name exactly.
    const std::string dir = w.fx.path() + "tgt\xfe/";
    w.fx.Write("tgt\xfe/one.txt", "1");
    w.Browse(dir);
    // The address shows U+FFFD, which is EF BF BD in UTF-8, in place of the byte. Used as a path,
    // that text would name another folder.
    ASSERT_EQ(w.Location(), w.fx.path() + "tgt\xEF\xBF\xBD/");
    auto* watcher = w.Input().findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    ASSERT_EQ(watcher->directories().size(), 1);
    bool changed = false;
    // The signal arrives through the event loop, so the wait below must keep that loop running.
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, [&] { changed = true; });
    // Written under the name's real bytes, thus into the folder that is shown.
    w.fx.Write("tgt\xfe/new.txt", "n");
    EXPECT_TRUE(WaitFor([&] { return changed; }, 10000));
}

TEST(BrowserListInput, FolderCheckIntervalFollowsTheRowCount) {
    ListWindow w;
    // Creates empty files f0, f1 and so on; only their number matters here.
    auto fill = [&](const std::string& dir, int count) {
        fs::create_directories(dir);
        for (int i = 0; i < count; ++i)
            std::ofstream(dir + "f" + std::to_string(i));
    };
    fill(w.fx.path() + "five/", 5000);
    fill(w.fx.path() + "twenty/", 20000);
    w.Browse(w.fx.path() + "five/");
    // Called directly, because the interval is chosen at a check and the test need not wait for
    // one.
    w.Input().TimerBrowserTimer();
    EXPECT_TRUE(w.Input().TimerBrowser->isActive());
    // Five thousand rows are checked every two seconds, twice the interval of a small folder.
    EXPECT_EQ(w.Input().TimerBrowser->interval(), 2000);
    w.Browse(w.fx.path() + "twenty/");
    w.Input().TimerBrowserTimer();
    // With twenty thousand rows the checks stop altogether.
    EXPECT_FALSE(w.Input().TimerBrowser->isActive());
    // A small folder brings the checks back every second.
    fill(w.fx.path() + "small/", 3);
    w.Browse(w.fx.path() + "small/");
    w.Input().TimerBrowserTimer();
    EXPECT_TRUE(w.Input().TimerBrowser->isActive());
    EXPECT_EQ(w.Input().TimerBrowser->interval(), 1000);
}

TEST(BrowserListInput, HoverDescriptionOverTheNameColumnOnly) {
    ListWindow w;
    w.fx.Write("dir/notes.txt", std::string(2000, 'n'));
    w.fx.Write("dir/other.bin", "o");
    w.Browse(w.fx.path() + "dir/");
    QApplication::setActiveWindow(w.form.get());
    const size_t row = w.RowOf("notes.txt");
    const QPoint name = w.CellCenter(row, 0);
    // Five pixels from the left edge lies in the first column, at the height of the row.
    w.Mouse(QEvent::MouseMove, QPoint(5, name.y()), Qt::NoButton, Qt::NoButton);
    // A reference, so the last check sees the text as it is after the pointer has moved on.
    const std::string& text = w.Input().HoverText;
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with the name.
    EXPECT_EQ(text.rfind("notes.txt\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Type - .txt"), std::string::npos) << text;
    EXPECT_NE(text.find("Size - "), std::string::npos) << text;
    // Runs the handler of the delay timer at once; the hint window shows without a wait.
    w.Input().TimerHintStartTimer();
    ASSERT_NE(w.form->ItemHintWindow, nullptr);
    EXPECT_TRUE(w.form->ItemHintWindow->isVisible());
    EXPECT_LE(w.form->ItemHintWindow->width(), 320);
    EXPECT_TRUE(w.form->ItemHintWindow->text().contains("Type - .txt"));

    // Into the Type column: withdrawn at once.
    const int nameWidth = w.form->state.settings.BrowserColumnWidths[0];
    // The first column ends at its stored width, so three pixels further lies in the next one.
    w.Mouse(QEvent::MouseMove, QPoint(nameWidth + 3, name.y()), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.Input().HoverText, "");
    EXPECT_FALSE(w.form->ItemHintWindow->isVisible());
}

TEST(BrowserListInput, AllObjectsOfThisTypeMarksOnlyThatType) {
    ListWindow w;
    for (const char* name : {"a.txt", "b.txt", "c.log", "d.bin"})
        w.fx.Write(std::string("dir/") + name, "x");
    w.fx.Write("dir/sub/e.txt", "x");
    w.Browse(w.fx.path() + "dir/");
    // Makes a.txt the current row and the only one marked; the action takes the type from there.
    w.List()->selectionModel()->setCurrentIndex(
        w.List()->model()->index(int(w.RowOf("a.txt")) - 1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.form->designed.Get<QAction>("mType")->trigger();
    for (size_t row = 1; row < w.Grid().RowCount(); ++row) {
        // The folder "sub" and the other types must stay unmarked, so every row is checked and not
        // just the two text files.
        const bool txt = w.Grid().Cell(row, col::kType) == ".txt";
        EXPECT_EQ(w.Grid().Cell(row, col::kSelection), txt ? "1" : "0") << w.NameOf(row);
    }
}

// "Row select" decides whether a marked row is drawn selected across its cells or in its name
// cell only; the marks stay the same, and choosing it twice gives the former painting back.
TEST(BrowserListInput, RowSelectPaintsTheWholeRowOrTheNameCellOnly) {
    ListWindow w;
    w.fx.Write("dir/a.txt", "x");
    w.fx.Write("dir/b.txt", "y");
    w.Browse(w.fx.path() + "dir/");
    // A fixed size leaves room for the columns whose pixels are compared.
    w.form->resize(900, 600);
    w.Select({"a.txt"});
    // A cell of a.txt (marked) looks unlike the same cell of b.txt (not marked) when it is
    // drawn selected: compared at the cell's background, left of any text.
    auto highlightedIn = [&w](int column) {
        const QImage shot = w.List()->viewport()->grab().toImage();
        auto background = [&](const char* name) {
            const QModelIndex index = w.List()->model()->index(int(w.RowOf(name)) - 1, column);
            const QRect cell = w.List()->visualRect(index);
            return shot.pixelColor(cell.right() - 2, cell.top() + 2);
        };
        return background("a.txt") != background("b.txt");
    };
    QAction* rowSelect = w.form->designed.Get<QAction>("mrowselect");
    ASSERT_NE(rowSelect, nullptr);
    const bool before = w.form->state.settings.BrowserFullRowSelect;
    // Two passes cover both settings, whichever one the program starts with.
    for (int pass = 0; pass < 2; ++pass) {
        const bool rows = w.form->state.settings.BrowserFullRowSelect;
        EXPECT_EQ(rowSelect->isChecked(), rows);
        EXPECT_TRUE(highlightedIn(0));
        // Column 2 stands for the cells after the name: it is drawn selected only when the whole
        // row is.
        EXPECT_EQ(highlightedIn(2), rows) << pass;
        // The mark in the grid does not depend on how it is painted.
        EXPECT_EQ(w.Grid().Cell(w.RowOf("a.txt"), col::kSelection), "1");
        rowSelect->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(w.form->state.settings.BrowserFullRowSelect, before);
}

// Space belongs to "View image", not to the type-ahead: the marked picture opens in the viewer.
TEST(BrowserListInput, SpaceViewsTheMarkedPicture) {
    ListWindow w;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    w.fx.Write("dir/a.txt", "x");
    // Saved after a.txt was written, because saving a picture does not create the folder.
    ASSERT_TRUE(picture.save(QString::fromStdString(w.fx.path() + "dir/b.png")));
    w.Browse(w.fx.path() + "dir/");
    w.Select({"b.png"});
    // The viewer runs its own event loop: a polling timer closes it once that loop runs (a
    // reject before it would only hide the window that the loop then shows again).
    bool shown = false;
    QTimer poll;
    // The loop level outside the viewer. A higher one later means that the viewer's own loop is
    // running.
    const int baseLoopLevel = QThread::currentThread()->loopLevel();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = w.form->windows.FormImgViewer;
        if (!viewer || !viewer->isVisible() ||
            QThread::currentThread()->loopLevel() <= baseLoopLevel)
            return;
        shown = true;
        // Stopped before the viewer closes, so the handler cannot run again during the closing.
        poll.stop();
        viewer->reject();
    });
    poll.start(20);
    // Returns only after the viewer has closed, so the timer had to be started before.
    w.Key(Qt::Key_Space, Qt::NoModifier, " ");
    poll.stop();
    EXPECT_TRUE(shown);
    // Type-ahead on the space could have moved the mark to another row.
    EXPECT_EQ(w.Grid().Cell(w.RowOf("b.png"), col::kSelection), "1");
}

// A window of the test that takes dropped items.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    QList<QUrl> dropped;
    QString uriList;
    // Hands the data over as a drag system would, first the enter event and then the drop, without
    // a real drag on the desktop.
    void Take(const QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &drop);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        // The lists are copied because the data belongs to the drag and need not outlive it.
        dropped = event->mimeData()->urls();
        uriList = QString::fromUtf8(event->mimeData()->data("text/uri-list"));
        event->acceptProposedAction();
    }
};

TEST(BrowserListInput, DraggedFilesReachADropWindowAsUriListEscDropsNothing) {
    ListWindow w;
    w.fx.Write("dir/a b.txt", "a");
    w.fx.Write("dir/c.txt", "c");
    w.fx.Write("dir/d.txt", "d");
    w.Browse(w.fx.path() + "dir/");
    w.Select({"a b.txt", "c.txt"});
    DropTarget target;
    // A file in the work folder that exists only while a drag is running.
    const std::string marker = w.form->state.folders.WorkFolder + ".qdd";
    bool markerDuringDrag = false;
    // Takes the place of the real drag, which would hold the test until a user let go. It runs in
    // the middle of StartDragOut, so the marker can be looked at here.
    w.Input().runDrag = [&](QDrag* drag) {
        markerDuringDrag = fs::exists(marker);
        target.Take(drag->mimeData());
        return Qt::CopyAction;
    };
    // The drag starts once the pointer has moved far enough with the button held.
    const QPoint at = w.CellCenter(w.RowOf("c.txt"));
    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // Forty pixels are well beyond Qt's usual start distance of ten, and the left button still
    // counts as held.
    w.Mouse(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(markerDuringDrag);
    // The marker goes as soon as the drag is over.
    EXPECT_FALSE(fs::exists(marker));
    ASSERT_EQ(target.dropped.size(), 2);
    EXPECT_EQ(target.dropped[0].toLocalFile().toStdString(), w.fx.path() + "dir/a b.txt");
    EXPECT_EQ(target.dropped[1].toLocalFile().toStdString(), w.fx.path() + "dir/c.txt");
    // A space is not allowed in an address, so the list must carry it as %20.
    EXPECT_TRUE(target.uriList.contains("a%20b.txt"));
    // Pulling the pointer across the list must start a drag and not mark further rows.
    EXPECT_EQ(w.Grid().Cell(w.RowOf("d.txt"), col::kSelection), "0");

    // A name that is not UTF-8 goes out as its bytes, never as U+FFFD.
    w.fx.Write("dir/caf\xe9.txt", "e");
    w.Browse(w.fx.path() + "dir/");
    // The single byte E9 is a letter in Latin-1 but not valid UTF-8.
    const size_t latin = w.RowOf("caf\xe9.txt");
    ASSERT_NE(latin, 0u);
    target.dropped.clear();
    w.Input().runDrag = [&](QDrag* drag) {
        target.Take(drag->mimeData());
        return Qt::CopyAction;
    };
    w.List()->selectionModel()->clearSelection();
    // The row is selected by its number, found above from the name's bytes.
    w.List()->selectionModel()->select(w.List()->model()->index(int(latin) - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    // Called directly, since the mouse gesture that leads here was covered above.
    EXPECT_EQ(w.Input().StartDragOut(), Qt::CopyAction);
    EXPECT_TRUE(target.uriList.contains("caf%E9.txt")) << target.uriList.toStdString();
    // %EF%BF%BD is U+FFFD in encoded form; a receiver would look for a file of that name and find
    // none.
    EXPECT_FALSE(target.uriList.contains("%EF%BF%BD")) << target.uriList.toStdString();

    // Esc during the drag: the drag system drops nothing and the program reports no drop.
    target.dropped.clear();
    w.Input().runDrag = [&](QDrag* drag) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the drop window and not to the list, and the program must notice it all
        // the same.
        QApplication::sendEvent(&target, &esc);
        if (!w.Input().DragCancelled) target.Take(drag->mimeData());
        return Qt::CopyAction;
    };
    // The replaced drag reports a copy, but the cancel outweighs its answer.
    EXPECT_EQ(w.Input().StartDragOut(), Qt::IgnoreAction);
    EXPECT_TRUE(target.dropped.isEmpty());
    EXPECT_FALSE(fs::exists(marker));
}

// A zip whose entries try to leave the folder they are extracted into.
std::string CraftedZip(const std::string& folder) {
    const std::string zip = folder + "crafted.zip";
    // Four entries: a plain file, one that climbs out with "..", one with an absolute path, and a
    // link to the given folder. The upper 16 bits of external_attr hold the Unix mode, and
    // 0o120777 there makes the entry a symbolic link.
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                               "z.writestr('good.txt','good')\n"
                               "z.writestr('../escape.txt','bad')\n"
                               "z.writestr('/tmp-abs-" +
                               std::to_string(::getpid()) +
                               ".txt','bad')\n"
                               "i=zipfile.ZipInfo('link')\n"
                               "i.external_attr=(0o120777<<16)\n"
                               "z.writestr(i,'" +
                               folder +
                               "')\n"
                               "z.close()\n";
    // The outcome is not looked at here; the caller checks that the zip exists.
    platform::RunAndCapture({"python3", "-c", script, zip});
    return zip;
}

TEST(BrowserListInput, DraggedArchiveItemsAreExtractedInsideTheDragFolderOnly) {
    ListWindow w;
    // Holds nothing but the zip, so any further entry found here later was put there by the
    // extraction.
    const std::string outside = w.fx.path() + "outside/";
    fs::create_directories(outside);
    const std::string zip = CraftedZip(outside);
    ASSERT_TRUE(fs::exists(zip));
    // Must be built just like the name in the script. The process number keeps test runs at the
    // same time apart.
    const std::string absolute = "/tmp-abs-" + std::to_string(::getpid()) + ".txt";
    OpenArchiveOrFolder(w.form->state, zip);
    QApplication::processEvents();
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    ASSERT_GE(w.Grid().RowCount(), 2u);
    w.List()->selectAll();
    QApplication::processEvents();

    QList<QUrl> dragged;
    // Only notes what would be dragged; nothing is dropped anywhere.
    w.Input().runDrag = [&](QDrag* drag) {
        dragged = drag->mimeData()->urls();
        return Qt::CopyAction;
    };
    // Every message the extraction shows (the refused ".." entry) is closed as a user would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) testing_support::PressEscape(modal);
    });
    closer.start(5);
    w.Input().StartDragOut();
    // A copy, because a later drag can change the member.
    std::string dragFolder = w.Input().DragOutFolder;
    ASSERT_FALSE(dragFolder.empty());
    EXPECT_EQ(dragFolder.rfind(w.form->state.folders.WorkFolder + ".qdtmp", 0), 0u);
    // How many entries come through is left open here; each one that does must lie below source/.
    for (const QUrl& url : dragged)
        EXPECT_EQ(url.toLocalFile().toStdString().rfind(dragFolder + "source/", 0), 0u)
            << url.toLocalFile().toStdString();
    // Reads dragFolder by reference, so the second call looks into the folder of the second drag.
    auto nothingOutside = [&] {
        std::vector<std::string> besides;
        for (const auto& entry : fs::directory_iterator(outside))
            besides.push_back(entry.path().filename().string());
        EXPECT_EQ(besides, std::vector<std::string>{"crafted.zip"});
        // "../escape.txt" would land here if taken from the drag folder, and in the drag folder
        // itself if taken from source/, so both places are checked.
        EXPECT_FALSE(fs::exists(w.form->state.folders.WorkFolder + "escape.txt"));
        EXPECT_FALSE(fs::exists(dragFolder + "escape.txt"));
        EXPECT_FALSE(fs::exists(absolute));
    };
    nothingOutside();

    // The sound entry alone is extracted and dragged.
    dragged.clear();
    // Clears the selection of all rows first, or the other entries would be dragged again.
    w.List()->clearSelection();
    w.List()->selectRow(int(w.RowOf("good.txt")) - 1);
    QApplication::processEvents();
    w.Input().StartDragOut();
    // Read again, since this drag may use another folder than the first.
    dragFolder = w.Input().DragOutFolder;
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged[0].toLocalFile().toStdString(), dragFolder + "source/good.txt");
    EXPECT_TRUE(fs::exists(dragFolder + "source/good.txt"));
    nothingOutside();

    // The extracted files outlast the drag, so that a receiver can still copy them; this call is
    // what removes them.
    w.Input().ClearDragOutFolders();
    EXPECT_FALSE(fs::exists(dragFolder));
}

} // namespace

} // namespace browser_list_input_tests
