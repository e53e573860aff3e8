// Renaming from the browser list itself: F2 and the slow second click, on files and on the
// entries of an open archive (checked with the archiver's own listing), and the word of a format
// whose entries cannot be renamed.
#include "app/AppTestSupport.h"
#include "app/ProgramRunSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/MouseClicks.h"
#include "support/SevenZipEntries.h"
#include "support/TempFolder.h"
#include "util/UnitInput.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace rename_from_the_list_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";

void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(made.exitCode, 0) << arguments[0] << ": " << made.output;
}

// The entry paths `7zz l -slt` lists.
std::set<std::string> Entries(const std::string& archive) {
    return testing_support::SevenZipEntries(kSevenZip, archive);
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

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

void Wait(int ms) {
    WaitFor([] { return false; }, ms);
}

} // namespace

// F2 on the first row of a folder and of a zip: the rename window, then the item has its new name
// on disk and in the archive (the other entry is left as it was).
TEST(RenameFromTheList, F2RenamesAFileAndAnEntryInsideAZip) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/one.txt", "1");
    temp.Write("dir/two.txt", "2");
    temp.Write("src/one.txt", "1");
    temp.Write("src/two.txt", "2");
    Tool({kSevenZip, "a", "-bd", "-tzip", "../a.zip", "one.txt", "two.txt"}, temp.path() + "src");
    const std::string steps = "click ListViewBrowser[0]; key F2; set Editinputquery=zz.txt; "
                              "click ButtonPanelInputOK; waitfor ListViewBrowser[1]=zz.txt; close";

    const auto inFolder = RunProgramWith(steps, {"-ext2open", temp.path() + "dir/"});
    ASSERT_EQ(inFolder.exitCode, 0) << inFolder.output;
    EXPECT_EQ(Names(temp.path() + "dir/"), (std::set<std::string>{"two.txt", "zz.txt"}));

    const auto inZip = RunProgramWith(steps, {"-ext2open", temp.path() + "a.zip"});
    ASSERT_EQ(inZip.exitCode, 0) << inZip.output;
    EXPECT_EQ(Entries(temp.path() + "a.zip"), (std::set<std::string>{"two.txt", "zz.txt"}));
}

// Entries of a format the archivers here cannot rename in: F2 says so and nothing changes.
TEST(RenameFromTheList, AFormatThatCannotRenameSaysSo) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("note.txt", "a note");
    Tool({"zstd", "-q", "note.txt"}, temp.path());
    const auto outcome =
        RunProgramWith("click ListViewBrowser[0]; key F2; waitfor FormDlg/bok; click bok; close",
                       {"-ext2open", temp.path() + "note.txt.zst"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("dialog: Info: Operation not supported for current archive type"),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"note.txt", "note.txt.zst"}));
}

// A second click on the entry that is already the only selection, after the double-click time,
// renames it inside the archive.
TEST(RenameFromTheList, ASlowSecondClickRenamesAnEntryInsideAnArchive) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("src/a.txt", "a");
    temp.Write("src/b.txt", "b");
    Tool({kSevenZip, "a", "-bd", "../t.7z", "a.txt", "b.txt"}, temp.path() + "src");
    auto form = ShownProgram({"tessaro", "-ext2open", temp.path() + "t.7z"});
    ASSERT_TRUE(form);
    form->show();
    form->activateWindow();
    ASSERT_EQ(form->state.BackendKey, "UN7Z");
    QTableView* list = form->browser->ListViewBrowser;
    ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == 2; }, 5000));

    int renameWindows = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* input = qobject_cast<TFormInput*>(QApplication::activeModalWidget());
        if (input == nullptr || !input->isVisible()) return;
        ++renameWindows;
        EXPECT_EQ(input->Editinputquery->currentText().toStdString(), "a.txt");
        input->SetQueryText("c.txt");
        input->ButtonPanelInputOK->click();
    });
    answer.start();
    const auto click = [&] {
        const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
        testing_support::ClickWidgetAt(list->viewport(), at);
        QApplication::processEvents();
    };
    click();
    Wait(QApplication::doubleClickInterval() + 100);
    click();
    ASSERT_TRUE(WaitFor([&] { return renameWindows == 1; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return Entries(temp.path() + "t.7z").count("c.txt") == 1; }, 20000));
    EXPECT_EQ(Entries(temp.path() + "t.7z"), (std::set<std::string>{"b.txt", "c.txt"}));
    form->close();
}

} // namespace rename_from_the_list_tests
