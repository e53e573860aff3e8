/*
 * Drives the small dialogs as a user would and checks their modal results, fields and texts. A
 * modal window blocks in exec(), so each test first hands WhenModalOpens an action that clicks or
 * presses a key once the window is up, and only then opens it. Other steps call the click and drop
 * handlers directly, with no modal loop. Every test calls EnsureQApplication before it builds a
 * widget, because Qt widgets need an application object.
 */
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/ItemGroups.h"
#include "util/SmallWindowParts.h"
#include "util/UnitAdvf.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"
#include "util/UnitSelect.h"
#include "util/UnitWeb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace small_windows_tests {

using testing_support::ClickWidgetAt;
using testing_support::EnsureQApplication;
using testing_support::WhenModalOpens;

namespace {

// The modal result of window when the named link label is clicked once it shows.
int ResultOfLabel(QDialog& window, const char* label) {
    // Set up before exec(), which does not return until the window closes; without the click the
    // test would hang there.
    WhenModalOpens([label](QWidget* modal) {
        ClickWidgetAt(modal->findChild<QWidget*>(label), QPointF(2, 2));
    });
    return window.exec();
}

// Walks the group by index, so the result is in ascending order whatever the order of the clicks.
std::vector<int> TickedSites(const TCheckGroup& group) {
    std::vector<int> ticked;
    for (int i = 0; i < group.Count(); ++i)
        if (group.Checked(i)) ticked.push_back(i);
    return ticked;
}

} // namespace

TEST(SmallWindows, InputMoveToCancelAndReset) {
    EnsureQApplication();
    TFormInput input;
    input.LabelMoveTo->show();
    EXPECT_EQ(ResultOfLabel(input, "LabelMoveTo"), 2);
    EXPECT_EQ(input.InputMoveToChosen, 1);

    // Cleared by hand so that the check after Escape shows that cancelling does not set it. Both
    // ways out return 2, so only this field tells a move from a cancel.
    input.InputMoveToChosen = 0;
    WhenModalOpens([](QWidget* modal) { testing_support::PressEscape(modal); });
    EXPECT_EQ(input.exec(), 2);
    EXPECT_EQ(input.InputMoveToChosen, 0);

    WhenModalOpens([](QWidget* modal) { testing_support::ClickButton(modal, "BitBtnReset"); });
    EXPECT_EQ(input.exec(), 3);
}

TEST(SmallWindows, InputLinksEditTheQueryText) {
    EnsureQApplication();
    testing_support::TempFolder folder;
    TFormInput input;
    // The name of the last folder, without its closing slash, is what the folder link puts before
    // the extension: "track01.mp3" becomes "track01 - Live 2019.mp3".
    input.InputBaseFolder = folder.path() + "Live 2019/";
    input.InputInitialText = "Track01.MP3";
    input.SetQueryText("Track01.MP3");
    input.LabelLowClick();
    EXPECT_EQ(input.QueryText(), "track01.mp3");
    input.LabelappdirnClick();
    EXPECT_EQ(input.QueryText(), "track01 - Live 2019.mp3");
    input.LabelUpClick();
    EXPECT_EQ(input.QueryText(), "TRACK01 - LIVE 2019.MP3");
    // Goes back to InputInitialText, dropping the case changes and the added folder name together.
    input.LabelrenameresetClick();
    EXPECT_EQ(input.QueryText(), "Track01.MP3");
    input.InputTimestampMode = 3;
    input.LabelTimestampClick();
    // Only the end is compared, since the timestamp in front is not a fixed text.
    EXPECT_TRUE(input.QueryText().endsWith(".Track01.MP3")) << input.QueryText().toStdString();
}

TEST(SmallWindows, WebSearchKeepsOneSiteUnlessMultiple) {
    EnsureQApplication();
    TFormWeb web;
    TCheckGroup& group = *web.CheckGroupWeb;
    // An assert, not an expect: the indexes used below, up to 15, must exist before their buttons
    // are clicked.
    ASSERT_EQ(group.Count(), 18);

    web.CheckBoxMultiWeb->click(); // multiple selection on
    // Clicked from the highest index to the lowest, so that the step back to one site shows which
    // is meant by first: site 3 stays, the lowest index, although it was clicked last.
    for (int site : {15, 7, 3})
        group.Button(site)->click();
    EXPECT_EQ(TickedSites(group), (std::vector<int>{3, 7, 15}));
    web.CheckBoxMultiWeb->click(); // back to one site: the first ticked stays
    EXPECT_EQ(TickedSites(group), std::vector<int>{3});

    web.CheckBoxMultiWeb->click();
    group.Button(3)->click(); // none ticked now
    EXPECT_TRUE(TickedSites(group).empty());
    // With nothing ticked there is no site to keep, so leaving multiple selection falls back to
    // site 10.
    web.CheckBoxMultiWeb->click();
    EXPECT_EQ(TickedSites(group), std::vector<int>{10});

    // One site at a time: a click moves the tick, a click on the ticked one keeps it.
    group.Button(12)->click();
    EXPECT_EQ(TickedSites(group), std::vector<int>{12});
    group.Button(12)->click();
    EXPECT_EQ(TickedSites(group), std::vector<int>{12});
}

TEST(SmallWindows, SelectionLinksCloseWithTheirResults) {
    EnsureQApplication();
    TFormSelect select;
    // One window is run four times, so a result left over from an earlier run would show up as a
    // wrong number here.
    EXPECT_EQ(ResultOfLabel(select, "LabelSelectAll"), 8);
    EXPECT_EQ(ResultOfLabel(select, "LabelSelectInvert"), 7);
    EXPECT_EQ(ResultOfLabel(select, "LabelSelectSort"), 9);
    WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "ButtonPanelSelectOK"); });
    EXPECT_EQ(select.exec(), 1);
}

TEST(SmallWindows, FilterSwitchAndDroppedFiles) {
    EnsureQApplication();
    TFormAdvf filters;
    filters.MemoAdvInclude->setPlainText("*.txt");
    // Turned on before it is turned off, so that the second call is a real change whatever the
    // starting state; Qt sends no toggled signal when the state stays the same.
    filters.CheckBoxAdvFilters->setChecked(true);
    filters.CheckBoxAdvFilters->setChecked(false);
    // Switched off while hidden: the nine filter controls go grey, nothing else changes.
    for (QWidget* control : std::initializer_list<QWidget*>{
             filters.MemoAdvExclude, filters.MemoAdvInclude, filters.MemoAdvIncludeAlso,
             filters.LabelAdvExclude, filters.LabelAdvInclude, filters.LabelAdvIncludeAlso,
             filters.CheckBoxAdvRecurse1, filters.CheckBoxAdvRecurse,
             filters.CheckBoxAdvRecurseAlso})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(filters.ButtonClearFilters->isEnabled());
    EXPECT_EQ(filters.MemoAdvInclude->toPlainText(), "*.txt");
    EXPECT_TRUE(filters.CheckBoxAdvRecurse->isChecked());
    // Back on before the drop checks, because a disabled memo cannot take the focus.
    filters.CheckBoxAdvFilters->setChecked(true);

    const QStringList dropped{"/a/one", "/a/two", "/a/three"};
    // Dropped paths go to the memo that has the focus; with none focused they are ignored.
    filters.FormDropFiles(dropped); // no memo focused
    EXPECT_EQ(filters.MemoAdvExclude->toPlainText(), "");
    // The window must be visible for a memo in it to get the focus.
    filters.show();
    filters.MemoAdvExclude->setFocus();
    filters.FormDropFiles(dropped);
    // One path per line, with no line break after the last.
    EXPECT_EQ(filters.MemoAdvExclude->toPlainText(), "/a/one\n/a/two\n/a/three");
    EXPECT_EQ(filters.MemoAdvInclude->toPlainText(), "*.txt");

    filters.ButtonClearFilters->click();
    EXPECT_EQ(filters.MemoAdvExclude->toPlainText(), "");
    EXPECT_EQ(filters.MemoAdvInclude->toPlainText(), "");
    filters.hide();
}

TEST(SmallWindows, CommentEditorLoadsResetsAndReportsFailedSaves) {
    EnsureQApplication();
    testing_support::TempFolder folder;
    // Declared before comment, which keeps its address, so it is destroyed after it.
    TFormDlg dialogs;
    TFormComment comment;
    comment.messageDialogs = &dialogs;
    comment.CommentInitialText = "original";

    comment.LoadCommentFile(folder.Write("big.txt", std::string(100000, 'q')));
    // The text is cut at 65520 characters, and the rest of the 100000 is dropped.
    EXPECT_EQ(comment.MemoComment->toPlainText().size(), 65520);
    comment.LoadCommentFile(folder.Write("break.txt", "\r\n"));
    // The pair \r\n counts as one line break, not two.
    EXPECT_EQ(comment.MemoComment->toPlainText(), "\n");
    // A folder first among dropped files changes nothing.
    std::filesystem::create_directory(folder / "dir");
    // The file behind the folder is not loaded either: only the first dropped item decides.
    comment.FormDropFiles({folder / "dir", folder.Write("other.txt", "other")});
    EXPECT_EQ(comment.MemoComment->toPlainText(), "\n");
    comment.LabelResetCommentClick();
    EXPECT_EQ(comment.MemoComment->toPlainText(), "original");

    std::string shownTitle;
    // The failed save opens a message that waits for its button, so the click is arranged before
    // the call. The title is read first, while the window still exists.
    WhenModalOpens([&](QWidget* modal) {
        shownTitle = modal->windowTitle().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    // No file can be created in /proc/self, even by root, so this save fails whatever rights the
    // test runs with.
    EXPECT_FALSE(comment.SaveCommentFile("/proc/self/comment.txt"));
    EXPECT_EQ(shownTitle, "Error");
    EXPECT_FALSE(std::filesystem::exists("/proc/self/comment.txt"));

    EXPECT_TRUE(comment.SaveCommentFile(folder / "saved.txt"));
    // "original" has 8 characters; the saved file is one byte longer.
    EXPECT_EQ(std::filesystem::file_size(folder / "saved.txt"), 9u);
}

} // namespace small_windows_tests
