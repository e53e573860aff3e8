// The hover description over the browser list of the shown window: it goes with every move to
// another folder and every page change, never takes a click meant for the rows below it, and is
// never drawn as an empty box.
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/input/BrowserListInput.h"
#include "app/window/MainPages.h"
#include "support/MouseClicks.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace hover_description_window_tests {

namespace {

// Runs the shown program on a small folder tree and drives its list with synthetic mouse events.
// Browse opens a folder, RestOn brings up a description, and Gone checks that it has left and
// stays away.
struct ListWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    // Declared last, so the form is built after the user and the folder and destroyed before them.
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    ListWindow() {
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        fx.Write("dir/notes.txt", std::string(2000, 'n'));
        fx.Write("dir/sub/inner.txt", "i");
        fx.Write("other/else.txt", "e");
    }
    QTableView* List() { return form->browser->ListViewBrowser; }
    BrowserListInput& Input() { return *form->listInput; }
    QLabel* Hint() { return form->ItemHintWindow; }
    void Browse(const std::string& path) {
        form->browserView->BrowsePath(path);
        // Lets queued work finish, so a test reads the list as it stands after the move.
        QApplication::processEvents();
    }
    // Gives the grid row, with 0 for a missing name because row 0 is the header.
    size_t RowOf(const std::string& name) {
        listing::ListingGrid& grid = form->browserView->Grid();
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (grid.NamePart(row) == name) return row;
        return 0;
    }
    QPoint NameAt(const std::string& name) {
        // The model has no header row, so grid row 1 is model row 0. The name must be listed: a
        // result of 0 would become row -1, an invalid index without a rectangle.
        const QModelIndex index = List()->model()->index(int(RowOf(name)) - 1, 0);
        // Scrolling comes first because visualRect is relative to the viewport, and a point taken
        // earlier could lie outside the visible part.
        List()->scrollTo(index);
        return QPoint(5, List()->visualRect(index).center().y());
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Item views receive their mouse events on the viewport, not on the view itself, and
        // NameAt gives its points in viewport coordinates.
        testing_support::SendMouse(List()->viewport(), type, at, button, buttons);
    }
    // The pointer rests on an item until the hint timer shows its description.
    void RestOn(const std::string& name) {
        QApplication::setActiveWindow(form.get());
        Mouse(QEvent::MouseMove, NameAt(name), Qt::NoButton, Qt::NoButton);
        // The timer's handler is called directly, so the test does not wait for the real delay.
        Input().TimerHintStartTimer();
        QApplication::processEvents();
    }
    // Checks twice: first that the text and window are gone, then that a further tick does not
    // bring them back, as it would if the stored text or position were still in use.
    void Gone(const std::string& after) {
        EXPECT_EQ(Input().HoverText, "") << after;
        EXPECT_FALSE(Hint()->isVisible()) << after;
        // The next tick of the hint timer brings nothing back.
        Input().TimerHintStartTimer();
        QApplication::processEvents();
        EXPECT_FALSE(Hint()->isVisible()) << after;
    }
};

TEST(HoverDescription, GoesWithEveryMoveToAnotherFolder) {
    ListWindow w;
    const struct {
        const char* what;
        std::function<void(ListWindow&)> move;
    } moves[] = {
        {"another folder typed", [](ListWindow& l) { l.Browse(l.fx.path() + "other/"); }},
        {"a sub-folder opened",
         [](ListWindow& l) {
             // The point is taken once, before the first press. The four events follow the order
             // Qt delivers for a double click: press, release, double click, release.
             const QPoint at = l.NameAt("sub");
             l.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             l.Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             l.Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
             l.Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             QApplication::processEvents();
         }},
        {"the same folder listed again", [](ListWindow& l) { l.Browse(l.fx.path() + "dir/"); }},
        {"the extract page and back",
         [](ListWindow& l) {
             // The folder stays the same here; only the page changes, and that alone must drop the
             // description.
             SetMainPage(*l.form, "extract");
             SetMainPage(*l.form, "open");
             QApplication::processEvents();
         }},
    };
    for (const auto& m : moves) {
        w.Browse(w.fx.path() + "dir/");
        w.RestOn("notes.txt");
        // Without a visible description beforehand, Gone would pass even if the move did nothing.
        ASSERT_TRUE(w.Hint()->isVisible()) << m.what;
        ASSERT_FALSE(w.Input().HoverText.empty()) << m.what;
        m.move(w);
        w.Gone(m.what);
    }
}

TEST(HoverDescription, LetsClicksThroughToTheRowsBelow) {
    ListWindow w;
    w.Browse(w.fx.path() + "dir/");
    w.RestOn("notes.txt");
    ASSERT_TRUE(w.Hint()->isVisible());
    // The attribute makes Qt pass mouse events by this widget, while the window flag asks the
    // window system to do so for a separate top-level window. The test checks both settings rather
    // than sending a click.
    EXPECT_TRUE(w.Hint()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(w.Hint()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

TEST(HoverDescription, AnEmptyTextShowsNoBox) {
    ListWindow w;
    w.Browse(w.fx.path() + "dir/");
    for (const char* text : {"", "   ", "\r\n"}) {
        w.Input().HoverText = text;
        // Makes the two texts differ, so the window does not stay hidden merely because the text
        // counts as shown already.
        w.Input().ShownHoverText = "something else";
        w.Input().TimerHintStartTimer();
        QApplication::processEvents();
        EXPECT_FALSE(w.Hint()->isVisible()) << '"' << text << '"';
        // Whoever shows the window with nothing in it: it goes again.
        w.Hint()->setText(text);
        w.Hint()->show();
        QApplication::processEvents();
        // The second pass gives a turn to work that was queued while the first one ran, such as a
        // delayed hide.
        QApplication::processEvents();
        EXPECT_FALSE(w.Hint()->isVisible()) << '"' << text << '"';
    }
}

} // namespace

} // namespace hover_description_window_tests
