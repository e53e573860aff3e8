// The links of the archive and extract pages do what their captions say: "Extract all" takes the
// whole open archive in place of some of its items, "Settings > Working directory" opens the
// settings at the work folder, "Set archive manager options" opens the archive manager's page.
#include "AppTestSupport.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/OptionsPages.h"
#include "app/window/MainPages.h"
#include "options/JobListOps.h"
#include "platform/ChildProcess.h"
#include "support/MouseClicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace task_page_links_window_tests {

using namespace app_test;
using testing_support::ClickWidget;

namespace {

// These tests click the page links of a shown main window and check where each one leads. Named
// fetches a widget by its object name and records a failure when there is none, and
// ExpectSettingsPage checks that a single settings page is showing. The first test packs a real
// 7z, opens it with one item chosen and then widens the job to the whole archive. The other two
// start on a task page, follow a link into the settings, and check the page reached or its scroll
// position.
QWidget* Named(TFormKivch& form, const char* name) {
    auto* widget = form.findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The settings pages show page n, and only it.
void ExpectSettingsPage(TFormKivch& form, int n) {
    // Pages are numbered from 1 but PageOpt is indexed from 0, so page 3 is PageOpt[2]. The loop
    // visits all eight, so a second page left visible fails as well as a wrong one.
    EXPECT_TRUE(form.options->PanelOptions->isVisible());
    EXPECT_EQ(form.options->SelectedTitle, n);
    for (int page = 1; page <= 8; ++page)
        EXPECT_EQ(form.options->PageOpt[size_t(page - 1)]->isVisible(), page == n) << page;
}

} // namespace

TEST(TaskPageLinks, ExtractAllTakesTheWholeArchiveInPlaceOfTheChosenItems) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    temp.Write("src/b.txt", "b");
    // 7zz runs inside src and packs ".", so the items are listed as a.txt and b.txt with no src
    // folder above them, which is what the name test on column 1 relies on.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", temp / "set.7z", "."}, {}, temp / "src")
                  .exitCode,
              0);
    auto form = ShownProgram({"tessaro", "-ext2open", temp / "set.7z"});
    ASSERT_TRUE(form);
    // The loop starts at row 1, where the data rows begin. Column 16 is the selection mark: a.txt
    // gets "1" and every other row "0", so "selected" below has exactly one item to take.
    listing::ListingGrid& grid = form->browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, 16, grid.Cell(row, 1) == "a.txt" ? "1" : "0");
    ASSERT_EQ(PrepareExtraction(*form, "selected", "full"), 0);
    auto* link = form->findChild<QLabel*>("LabelGoExtract");
    auto* deleteAfter = form->findChild<QCheckBox*>("CheckBoxDeleteInputExt");
    ASSERT_TRUE(link && deleteAfter);
    EXPECT_EQ(link->text().toStdString(), "Extract all");
    // With only some items chosen, deleting the archive afterwards would also lose the items that
    // were not extracted, so the box stays off until the scope is the whole archive.
    EXPECT_FALSE(deleteAfter->isEnabled());
    EXPECT_EQ(deleteAfter->toolTip().toStdString(), "Click \"Extract all\" to enable");
    const QString caption = form->windowTitle();

    ClickWidget(link);
    EXPECT_EQ(form->extract->listScope.ExtractScope, "all");
    EXPECT_TRUE(form->extract->listScope.ArchiveItems);
    EXPECT_EQ(JobListPaths(form->state.jobLists.extract, false), std::vector<std::string>{"(all)"});
    EXPECT_TRUE(link->text().isEmpty());
    EXPECT_TRUE(deleteAfter->isEnabled());
    EXPECT_TRUE(deleteAfter->toolTip().isEmpty());
    EXPECT_TRUE(form->extract->PanelExtract->isVisible());
    EXPECT_EQ(form->windowTitle(), caption);
    form->close();
}

TEST(TaskPageLinks, WorkingDirectoryOpensTheSettingsAtTheWorkFolder) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // The window is kept low so that the settings page is taller than its viewport. Without a
    // scroll range the check for a value above 0 could not hold.
    form->resize(900, 400);
    SetMainPage(*form, "extract");
    QWidget* link = Named(*form, "Labelsetwork");
    auto* twoStep = form->findChild<QCheckBox*>("CheckBoxrelative");
    ASSERT_TRUE(link && twoStep);
    // The link serves the two-step extraction only.
    if (twoStep->isChecked()) twoStep->click();
    EXPECT_FALSE(link->isEnabled());
    twoStep->click();
    ASSERT_TRUE(link->isEnabled());

    ClickWidget(link);
    ExpectSettingsPage(*form, 1);
    // Scrolled down to the heading of the work folder settings, which shows.
    QScrollArea* page = form->options->PageOpt[0];
    QWidget* heading = Named(*form, "Labelogreset");
    ASSERT_NE(heading, nullptr);
    EXPECT_GT(page->verticalScrollBar()->value(), 0);
    // The heading's top edge is converted to viewport coordinates: 0 is the first visible pixel
    // row, and a value of the viewport's height or more would be below the visible part.
    const int top = heading->mapTo(page->viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top, page->viewport()->height());
    form->close();
}

TEST(TaskPageLinks, ArchiveManagerOptionsOpenFromBothPages) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const struct {
        const char* page;
        const char* link;
    } pages[] = {{"archive", "LabelmoreoptAdd"}, {"extract", "LabelmoreoptExt"}};
    for (const auto& c : pages) {
        SetMainPage(*form, c.page);
        QWidget* link = Named(*form, c.link);
        ASSERT_NE(link, nullptr);
        ClickWidget(link);
        ExpectSettingsPage(*form, 3);
        // Cancel hides the settings again, so the second round starts from its task page and its
        // link has to open the panel by itself.
        form->options->ButtonOptCancel->click();
        EXPECT_FALSE(form->options->PanelOptions->isVisible()) << c.link;
    }
    form->close();
}

} // namespace task_page_links_window_tests
