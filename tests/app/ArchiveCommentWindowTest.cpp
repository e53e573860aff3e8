// The comment of the open archive and of the archives selected in a folder: the browser's marker,
// the comment window and the quiet listing, on real ZIP archives read back with Python's zipfile
// and tested with 7-Zip.
#include "app/filetools/ArchiveCommentWindow.h"

#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/PythonZip.h"
#include "tasks/UnitGwrap.h"
#include "util/SmallWindowParts.h"
#include "util/UnitComment.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace archive_comment_window_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

void MakeZip(const std::string& path, const std::string& comment) {
    testing_support::MakePythonZip(path, comment);
}

// The result is Python's printed form of the bytes, line end included, so a comment of single
// comes back as b'single' plus a newline and an empty one as b'' plus a newline. Escapes such as
// \r and \xe9 stay visible in it.
std::string PythonComment(const std::string& path) {
    return testing_support::PythonZipComment(path);
}

// Exit code 0 means 7-Zip read the archive through and found it intact.
int SevenZipTest(const std::string& path) {
    return platform::RunAndCapture({"7zz", "t", path}).exitCode;
}

// Answers the comment window: the memo gets text (unless null) and the button is clicked.
void WhenCommentWindowOpens(std::string& caption, std::string& shown, const char* text,
                            const char* button) {
    // Call this before the action that opens the window, since that action doesn't return until
    // the window is answered. The handler fills caption and shown through references, so both
    // strings must outlive it.
    testing_support::WhenModalOpens([&caption, &shown, text, button](QWidget* window) {
        auto* comment = qobject_cast<TFormComment*>(window);
        ASSERT_NE(comment, nullptr);
        caption = comment->windowTitle().toStdString();
        shown = comment->MemoComment->toPlainText().toStdString();
        // Null and "" differ: null leaves the memo as the program filled it, while "" empties it.
        if (text != nullptr) comment->MemoComment->setPlainText(QString::fromUtf8(text));
        testing_support::ClickButton(window, button);
    });
}

// Each test gets its own user folder and a shown main form, with the archives under c/ in that
// folder.
class ArchiveCommentWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = ShownProgram();
        ASSERT_TRUE(form);
        dir = user.root().path() + "c/";
        fs::create_directories(dir);
        form->state.settings.TaskWindowKeepOpenMode = 4;
    }

    std::string Marker() const { return form->browser->LabelComment->text().toStdString(); }
    std::string MarkerHint() const { return form->browser->LabelComment->toolTip().toStdString(); }

    ScratchUser user;
    // Declared after user, so it is destroyed first: the form goes while the user's scratch folder
    // still exists.
    std::unique_ptr<TFormKivch> form;
    std::string dir;
};

// Follows one archive through cancel, save and emptying, checking both the stored bytes and the
// browser's marker after the changes.
TEST_F(ArchiveCommentWindow, OpenArchiveShowsAndSavesItsComment) {
    MakeZip(dir + "c1.zip", "single");
    MakeZip(dir + "none.zip", "");
    OpenArchiveOrFolder(form->state, dir + "c1.zip");
    EXPECT_EQ(Marker(), "COMMENT");
    EXPECT_EQ(MarkerHint(), "single");

    // Cancel changes nothing, whatever the memo holds. (The status menu's item opens it.)
    std::string caption, shown;
    WhenCommentWindowOpens(caption, shown, "dropped", "ButtonCancelComment");
    auto* statusItem = form->designed.Get<QAction>("pmscomment");
    ASSERT_NE(statusItem, nullptr);
    statusItem->trigger();
    EXPECT_EQ(caption, "Comment | c1.zip");
    EXPECT_EQ(shown, "single");
    EXPECT_EQ(PythonComment(dir + "c1.zip"), "b'single'\n");

    WhenCommentWindowOpens(caption, shown, "new", "ButtonSaveComment");
    // The archive isn't reopened after the save, so the new hint checked below shows that the
    // command itself refreshes the marker.
    EditArchiveComment(*form);
    EXPECT_EQ(PythonComment(dir + "c1.zip"), "b'new'\n");
    EXPECT_EQ(SevenZipTest(dir + "c1.zip"), 0);
    EXPECT_EQ(MarkerHint(), "new");

    // An emptied comment leaves no marker; another archive without one shows none either.
    WhenCommentWindowOpens(caption, shown, "", "ButtonSaveComment");
    EditArchiveComment(*form);
    EXPECT_EQ(PythonComment(dir + "c1.zip"), "b''\n");
    EXPECT_EQ(Marker(), "");
    // The file is replaced behind the program's back and opened again to bring the marker back.
    // Without that, the empty marker expected for none.zip could just be left over from the
    // emptied comment.
    MakeZip(dir + "c1.zip", "again");
    OpenArchiveOrFolder(form->state, dir + "c1.zip");
    EXPECT_EQ(Marker(), "COMMENT");
    OpenArchiveOrFolder(form->state, dir + "none.zip");
    EXPECT_EQ(Marker(), "");
    EXPECT_EQ(MarkerHint(), "");
}

TEST_F(ArchiveCommentWindow, UnchangedTextKeepsTheStoredBytes) {
    // CR LF line ends and a byte that is no UTF-8 survive a save without edits.
    const std::string zip = dir + "dos.zip";
    MakeZip(zip, "first\r\nsecond");
    // The doubled backslashes reach Python as escapes, so Python writes a real CR LF and the
    // single byte E9. That byte starts a multi-byte UTF-8 sequence that never continues, so
    // decoding and encoding the text again would not give it back.
    const char* patch = "import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1], 'a')\n"
                        "z.comment = b'first\\r\\nsecond \\xe9'\n"
                        "z.close()\n";
    ASSERT_EQ(platform::RunAndCapture({"python3", "-c", patch, zip}).exitCode, 0);
    OpenArchiveOrFolder(form->state, zip);
    // Taken after opening and before the save, so an equal time later shows that the file was not
    // written at all, not merely rewritten with equal bytes.
    const auto before = fs::last_write_time(zip);
    std::string caption, shown;
    WhenCommentWindowOpens(caption, shown, nullptr, "ButtonSaveComment");
    EditArchiveComment(*form);
    EXPECT_EQ(PythonComment(zip), "b'first\\r\\nsecond \\xe9'\n");
    EXPECT_EQ(fs::last_write_time(zip), before);

    // An edit of a CR LF comment keeps CR LF line ends.
    WhenCommentWindowOpens(caption, shown, "one\ntwo", "ButtonSaveComment");
    // The memo holds one, LF, two; the comment stored until now has CR LF, so the save writes one,
    // CR LF, two.
    EditArchiveComment(*form);
    EXPECT_EQ(PythonComment(zip), "b'one\\r\\ntwo'\n");
}

TEST_F(ArchiveCommentWindow, QuietListingReadsTheCommentWithoutATaskWindow) {
    MakeZip(dir + "lines.zip", "line1\r\nline2");
    MakeZip(dir + "plain.zip", "");
    const std::string backend = form->state.BackendKey;
    // The stored CR LF comes back as a plain LF.
    EXPECT_EQ(ReadCommentWithListing(*form, dir + "lines.zip"), "line1\nline2");
    EXPECT_EQ(ReadCommentWithListing(*form, dir + "plain.zip"), "");
    // A missing archive gives an empty text, like one without a comment. Being the last call, it
    // also makes the state checks below cover the failing case.
    EXPECT_EQ(ReadCommentWithListing(*form, dir + "missing.zip"), "");
    EXPECT_FALSE(form->windows.FormGwrap->isVisible());
    EXPECT_FALSE(form->windows.FormGwrap->CommentQuery);
    EXPECT_FALSE(form->state.launcher.RunInBackground);
    EXPECT_TRUE(form->state.launcher.DetailedListing);
    // The listing must leave the user's chosen backend as it was before the three calls.
    EXPECT_EQ(form->state.BackendKey, backend);
}

TEST_F(ArchiveCommentWindow, SelectedArchivesGetTheTextOfTheFirst) {
    MakeZip(dir + "c1.zip", "single");
    MakeZip(dir + "c2.zip", "other");
    std::ofstream(dir + "notes.txt") << "not an archive\n";
    form->browserView->BrowsePath(dir);
    listing::ListingGrid& grid = form->state.listing.StringGridList;
    // Row 0 is the header; the other three are c1.zip, c2.zip and notes.txt.
    ASSERT_EQ(grid.RowCount(), 4u);
    for (size_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(row, 16, "1");

    // Cancel on the first archive changes none of them.
    std::string caption, shown;
    WhenCommentWindowOpens(caption, shown, "hello", "ButtonCancelComment");
    EditArchiveComment(*form);
    // The count includes notes.txt, though it is no archive; the name and the shown text come from
    // the first selected archive.
    EXPECT_EQ(caption, "Comment | 3 selected | c1.zip");
    EXPECT_EQ(shown, "single");
    EXPECT_EQ(PythonComment(dir + "c2.zip"), "b'other'\n");

    WhenCommentWindowOpens(caption, shown, "hello", "ButtonSaveComment");
    EditArchiveComment(*form);
    EXPECT_EQ(PythonComment(dir + "c1.zip"), "b'hello'\n");
    EXPECT_EQ(PythonComment(dir + "c2.zip"), "b'hello'\n");
    EXPECT_EQ(SevenZipTest(dir + "c2.zip"), 0);
    // The text file was selected too, so its content shows that the save passed it over.
    std::ifstream notes(dir + "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "not an archive\n");
}

// The started program, as a user drives it: the comment command of the menu on an open archive.
TEST(ArchiveCommentProgram, MenuCommandSavesTheCommentOfTheOpenArchive) {
    ScratchUser user;
    const std::string zip = user.root().path() + "c1.zip";
    MakeZip(zip, "single");
    const std::string dump = user.root().path() + "dump.txt";
    // The dump is taken before the menu command, so it holds the marker as set by opening the
    // archive: its hint is still single, not the text saved later.
    auto outcome = RunProgramWith("click ListViewBrowser; dump " + dump +
                                      "; click mcomment; set MemoComment=from the menu; "
                                      "click ButtonSaveComment; close",
                                  {"-ext2open", zip});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto marker = DumpLine(ReadText(dump), "LabelComment");
    ASSERT_EQ(marker.size(), 11u);
    // Field 8 holds the label's text and field 9 its hint, the same pair that the fixture reads
    // directly from the form.
    EXPECT_EQ(marker[8], "COMMENT");
    EXPECT_EQ(marker[9], "single");
    EXPECT_EQ(PythonComment(zip), "b'from the menu'\n");
    EXPECT_EQ(SevenZipTest(zip), 0);
}

} // namespace

} // namespace archive_comment_window_tests
