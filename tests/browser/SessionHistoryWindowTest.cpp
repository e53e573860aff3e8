/*
 * Drives a browser window through its buttons, menu actions and folder visits, and checks that the
 * history grid, the listed location and the controls agree. Most tests clear the grid, browse to a
 * few folders through browserView, and then go back, forward or to a menu item. Browsing may add a
 * row and drop the rows ahead, while going through the history moves the current row of the same
 * grid. The menus number the rows from the newest, starting at 1.
 */
#include "app/places/SessionHistoryWindow.h"

#include "BrowserWindowFixture.h"
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace session_history_window_tests {

namespace {

// Adds to the shared window fixture what these tests need to read the menus and to start from an
// empty history.
struct HistoryWindow : BrowserWindowFixture {
    QString Caption(const char* name) {
        auto* item = form->designed.Get<QAction>(name);
        // The marker keeps an action that doesn't exist apart from one whose caption is empty,
        // since empty captions are an expected result below.
        return item ? item->text() : QString("<missing>");
    }
    // Forgets what the start place recorded.
    void ClearHistory() {
        // One row is left because row 0 is the header. Row goes back to 0 with it, so that the
        // next visit becomes row 1.
        history().SetRowCount(1);
        history().Row = 0;
    }
};

} // namespace

TEST(SessionHistoryWindow, BackAndForwardReturnToTheFoldersVisited) {
    HistoryWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("A"), b = w.Folder("B"), c = w.Folder("C");
    w.ClearHistory();
    // The second visit to A gets its own row, as the newest row at that moment is B.
    for (const std::string& path : {a, b, a})
        w.form->browserView->BrowsePath(path);
    EXPECT_EQ(w.history().RowCount() - 1, 3u);
    EXPECT_TRUE(w.form->browser->ctrlback->isEnabled());
    EXPECT_FALSE(w.form->browser->ctrlfwd->isEnabled());

    w.form->browser->ctrlback->click();
    EXPECT_EQ(w.Location(), b);
    w.form->browser->ctrlback->click();
    EXPECT_EQ(w.Location(), a);
    EXPECT_EQ(w.history().Row, 1u);
    EXPECT_FALSE(w.form->browser->ctrlback->isEnabled());
    EXPECT_TRUE(w.form->browser->ctrlfwd->isEnabled());
    // Both clicks opened folders through the ordinary view, yet the grid still has its three rows.
    EXPECT_EQ(w.history().RowCount() - 1, 3u); // stepping records nothing

    // Goes forward to row 2 and back to row 1, so two rows lie ahead when C is opened.
    w.form->browser->ctrlfwd->click();
    EXPECT_EQ(w.Location(), b);
    w.form->browser->ctrlback->click();

    w.form->browserView->BrowsePath(c);
    // C replaces rows 2 and 3, which leaves A and C.
    EXPECT_EQ(w.history().RowCount() - 1, 2u);
    EXPECT_EQ(w.Caption("pmh1"), QString::fromStdString(c + " *"));
    EXPECT_EQ(w.Caption("mhistory1"), QString::fromStdString(c + " *"));
    EXPECT_EQ(w.Caption("pmh2"), QString::fromStdString(a + " *"));
    // With two rows the third item has nothing to show and is hidden.
    EXPECT_FALSE(w.form->designed.Get<QAction>("pmh3")->isVisible());
    EXPECT_FALSE(w.form->browser->ctrlfwd->isEnabled());

    // A history item opens its row without adding one.
    w.form->designed.Get<QAction>("mhistory2")->trigger();
    EXPECT_EQ(w.Location(), a);
    // Item 2 is the second newest of two rows, hence row 1.
    EXPECT_EQ(w.history().Row, 1u);
    EXPECT_EQ(w.history().RowCount() - 1, 2u);
}

TEST(SessionHistoryWindow, ARowWhoseFolderIsGoneOpensNothing) {
    HistoryWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("A"), b = w.Folder("B");
    w.ClearHistory();
    w.form->browserView->BrowsePath(a);
    w.form->browserView->BrowsePath(b);
    // Deletes the folder behind the window's back, while row 1 still points to it. This works
    // because the folder is empty.
    std::filesystem::remove(a);
    w.form->browser->ctrlback->click();
    // The failed step leaves the view on B, so the location and the current row keep matching.
    EXPECT_EQ(w.Location(), b);
    EXPECT_EQ(w.history().RowCount() - 1, 2u);
    // The current row stays the one on screen, and the status line names what is gone.
    EXPECT_EQ(w.history().Row, 2u);
    EXPECT_FALSE(w.form->browser->ctrlfwd->isEnabled());
    EXPECT_EQ(w.form->browser->LabelStatusdisplayed->text().toStdString(), "File not found: " + a);
}

TEST(SessionHistoryWindow, ShowingTheRowAgainDropsForwardAndItsButton) {
    HistoryWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("A"), b = w.Folder("B");
    w.ClearHistory();
    w.form->browserView->BrowsePath(a);
    w.form->browserView->BrowsePath(b);
    w.form->browser->ctrlback->click();
    ASSERT_TRUE(w.form->browser->ctrlfwd->isEnabled());
    // The same folder listed again: no new row, and the forward part is gone.
    w.form->browserView->BrowsePath(a);
    // A is already the row at the current position, so no row is added, but B ahead of it goes.
    EXPECT_EQ(w.history().RowCount() - 1, 1u);
    EXPECT_FALSE(w.form->browser->ctrlfwd->isEnabled());
    EXPECT_FALSE(w.form->designed.Get<QAction>("mhistory2")->isVisible());
}

TEST(SessionHistoryWindow, FlatViewAsksFirstAndARowIsRecordedEitherWay) {
    HistoryWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("A");
    // Gives A a subfolder, so that a flat view has a level below it.
    w.Folder("A/inner");
    w.ClearHistory();
    w.form->browserView->BrowsePath(a);
    ASSERT_EQ(w.form->state.listingState.modeLabel, "Browsing");

    std::string asked;
    // The handler must be set up before the toggle, because the question opens and is answered
    // inside that call. It stores the text before it clicks, as the label may be gone once the
    // dialog closes.
    testing_support::WhenModalOpens([&asked](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>("LabelDlg"))
            asked = label->text().toStdString();
        testing_support::ClickButton(dialog, "bno");
    });
    ToggleFolderFlatView(*w.form);
    EXPECT_EQ(asked, "Listing flat view of path's content may take long time, continue anyway?");
    EXPECT_EQ(w.form->state.listingState.modeLabel, "Browsing");
    // After No, the listing stays as it was and the history still has one row.
    EXPECT_EQ(w.history().RowCount() - 1, 1u);

    testing_support::WhenModalOpens(
        [](QWidget* dialog) { testing_support::ClickButton(dialog, "byes"); });
    ToggleFolderFlatView(*w.form);
    EXPECT_EQ(w.form->state.listingState.modeLabel, "Flat view");
    // The path is the same as in row 1. The view mode differs, and that is enough for a new row.
    EXPECT_EQ(w.history().RowCount() - 1, 2u);
    EXPECT_EQ(w.history().Cell(browser::kModeColumn, 2), "Flat view");

    // Back to the plain listing, then back in history to the flat row: listed flat again.
    ToggleFolderFlatView(*w.form);
    // No answer is prepared for this toggle or for the step back, so neither is expected to ask
    // anything.
    EXPECT_EQ(w.form->state.listingState.modeLabel, "Browsing");
    GoBack(*w.form);
    // The mode is taken from the history row, not just its path; otherwise going back would list A
    // plainly.
    EXPECT_EQ(w.form->state.listingState.modeLabel, "Flat view");
}

TEST(SessionHistoryWindow, OutputFolderMenusAndTheButtonsMenuFollowTheRows) {
    HistoryWindow w;
    ASSERT_TRUE(w.form);
    // The rows become A, the computer root and B, so counted from the newest, item 1 is B, item 2
    // the root and item 3 A.
    const std::string a = w.Folder("A"), b = w.Folder("B");
    w.ClearHistory();
    w.form->browserView->BrowsePath(a);
    w.form->browserView->ShowComputerRoot();
    w.form->browserView->BrowsePath(b);
    // The same check runs over four groups of actions, whose names are the group name and the item
    // number.
    for (const char* family : {"pnha", "pnh", "pnhe", "mexttos"}) {
        const QString name = QString::fromLatin1(family);
        EXPECT_EQ(w.Caption((name + "1").toLatin1()), QString::fromStdString(b)) << family;
        // The computer view offers no folder: the item is hidden.
        EXPECT_EQ(w.Caption((name + "2").toLatin1()), QString()) << family;
        EXPECT_FALSE(w.form->designed.Get<QAction>(name + "2")->isVisible()) << family;
        // Hiding item 2 does not move the others up: item 3 still stands for the third newest row,
        // so the numbers match across the menus.
        EXPECT_EQ(w.Caption((name + "3").toLatin1()), QString::fromStdString(a)) << family;
        EXPECT_FALSE(w.form->designed.Get<QAction>(name + "4")->isVisible()) << family;
    }
    // This menu shows the path itself and not a folder, so the computer root has a caption here
    // and stays visible.
    EXPECT_EQ(w.Caption("pnhf2"),
              QString::fromStdString(w.form->browserView->Texts().computerRoot));
    EXPECT_TRUE(w.form->designed.Get<QAction>("pnhf2")->isVisible());

    // The buttons' menu holds copies of the history items; a copy opens its row.
    auto* menu = w.form->designed.Get<QMenu>("pmnavhistory");
    ASSERT_NE(menu, nullptr);
    // The copies are separate actions in this menu, so the right one is found by its caption. A
    // was visited once, so one row has this text.
    QAction* copy = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == QString::fromStdString(a + " *")) copy = item;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(w.Location(), a);
    EXPECT_EQ(w.history().Row, 1u);
}

} // namespace session_history_window_tests
