// The browser list's columns at their first show: an archive's dates with fractions of seconds,
// its attributes with Unix modes and every column caption show whole, and a width the user gives
// a column later is kept by the next listing.
#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>
#include <string>

namespace browser_columns_fit_window_tests {

namespace {

// The scratch user comes before the form, so the program starts with that user's settings and not
// with those of whoever runs the test.
struct ArchiveWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    ArchiveWindow() {
        fx.Write("src/notes.txt", "some notes\n");
        fx.Write("src/sub/inner.txt", "inner\n");
        // Run inside src/, so the entries get relative names and the archive lands one level up,
        // outside what is being packed.
        const auto made = platform::RunAndCapture({"7zz", "a", "../t.7z", "notes.txt", "sub"}, {},
                                                  fx.path() + "src");
        // A constructor cannot use ASSERT, which returns from the function; a failure is recorded
        // here and the test goes on.
        EXPECT_EQ(made.exitCode, 0) << made.output;
        form->show();
        QApplication::processEvents();
    }
    QTableView* List() { return form->browser->ListViewBrowser; }
};

TEST(BrowserColumnsFit, AnArchivesColumnsShowTheirTextsWholeAtTheFirstShow) {
    ArchiveWindow w;
    OpenArchiveOrFolder(w.form->state, w.fx.path() + "t.7z");
    QApplication::processEvents();
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    QTableView* list = w.List();
    QAbstractItemModel* model = list->model();
    // The top level of the archive holds notes.txt and sub.
    ASSERT_GE(model->rowCount(), 2);
    QHeaderView* header = list->horizontalHeader();
    const QFontMetrics metrics(list->font());
    // The space an item view keeps free on both sides of a cell's text.
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    int checked = 0;
    for (int column = 1; column < header->count() && column < 11; ++column) {
        // A hidden section has size 0 and would fail every comparison.
        if (header->isSectionHidden(column)) continue;
        const std::string caption =
            model->headerData(column, Qt::Horizontal).toString().toStdString();
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << "caption \"" << caption << "\" is cut";
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text) + margins)
                << caption << " \"" << text.toStdString() << "\" is cut";
            ++checked;
        }
    }
    // Guards against a loop that checked nothing: two rows in four shown columns give 8.
    EXPECT_GE(checked, 8);
}

TEST(BrowserColumnsFit, AWidthTheUserGivesIsKeptByTheNextListing) {
    ArchiveWindow w;
    OpenArchiveOrFolder(w.form->state, w.fx.path() + "t.7z");
    QApplication::processEvents();
    QHeaderView* header = w.List()->horizontalHeader();
    const int modified = 4;
    ASSERT_FALSE(header->isSectionHidden(modified));
    // Far narrower than a date needs, so a listing that fitted the column again would be noticed.
    header->resizeSection(modified, 50);
    // Puts the new width into the settings, as the next listing may set the columns anew.
    w.form->browserView->SaveColumnWidths();
    OpenArchiveOrFolder(w.form->state, w.fx.path() + "t.7z");
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(modified), 50);
}

} // namespace

} // namespace browser_columns_fit_window_tests
