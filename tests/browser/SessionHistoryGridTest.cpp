#include "app/places/SessionHistoryGrid.h"

#include "BrowserWindowFixture.h"
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/frame/BrowserView.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace session_history_grid_tests {

namespace {

struct GridWindow : BrowserWindowFixture {
    QTableView* Grid() { return form->designed.Get<QTableView>("StringGridSessionHistory"); }
    // Five data rows: folders r1..r5.
    void FiveRows() {
        history().SetRowCount(1);
        history().Row = 0;
        for (int k = 1; k <= 5; ++k)
            form->browserView->BrowsePath(Folder("r" + std::to_string(k)));
    }
};

} // namespace

TEST(SessionHistoryGrid, ShowsTheRowsAndADoubleClickOpensTheRowUnderIt) {
    GridWindow w;
    ASSERT_TRUE(w.form);
    ASSERT_NE(w.Grid(), nullptr);
    w.FiveRows();
    QTableView* grid = w.Grid();
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->index(2, 2).data().toString().toStdString(), w.fx.path() + "r3/");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Session history");

    emit grid->doubleClicked(grid->model()->index(2, 2));
    EXPECT_EQ(w.Location(), w.fx.path() + "r3/");
    EXPECT_EQ(w.history().Row, 3u);
    EXPECT_EQ(w.history().RowCount(), 6u); // opening a row adds none
    EXPECT_TRUE(w.form->browser->ctrlback->isEnabled());
    EXPECT_TRUE(w.form->browser->ctrlfwd->isEnabled());

    // Column 0 keeps the icon width.
    const int icon = grid->columnWidth(0);
    grid->setColumnWidth(0, icon + 50);
    EXPECT_EQ(grid->columnWidth(0), icon);
}

TEST(SessionHistoryGrid, MenuItemsActOnTheCurrentRow) {
    GridWindow w;
    ASSERT_TRUE(w.form);
    w.FiveRows();
    // An archive row: its folder is listed.
    const std::string archive = w.fx.path() + "r2/x.7z";
    w.history().Cell(2, 2) = archive;
    w.history().Row = 2;
    EXPECT_EQ(HistoryPopupPath(*w.form), archive);
    w.Trigger("mhkiv");
    EXPECT_EQ(w.Location(), w.fx.path() + "r2/");
    EXPECT_EQ(w.history().Row, w.history().RowCount() - 1); // recorded as the newest row

    // "*" in a folder's name is its own character: the name is not refused for it.
    w.history().Cell(2, w.history().Row) = w.fx.path() + "r*/";
    for (const char* item : {"mhexplore", "mhcl"}) {
        QString shown;
        testing_support::WhenModalOpens([&shown](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                shown += label->text();
            testing_support::ClickButton(modal, "bok");
        });
        w.Trigger(item);
        EXPECT_FALSE(shown.contains("invalid file name")) << item << " " << shown.toStdString();
    }
    // The computer view has no folder for them: nothing happens, no question.
    w.form->browserView->ShowComputerRoot();
    w.Trigger("mhexplore");
    w.Trigger("mhcl");
    w.Trigger("mhkiv");
    EXPECT_TRUE(w.form->browserView->IsComputerView());
}

} // namespace session_history_grid_tests
