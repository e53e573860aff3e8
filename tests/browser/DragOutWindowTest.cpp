// Items dragged out of the started program's browser: archive entries extracted through the
// real archivers into the drag folder and offered as file URLs, the traversal corpus dragged
// out, and the program's own drag with its feedback window.
#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/OwnDrag.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/input/BrowserListInput.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "tasks/UnitGwrap.h"
#include "util/ScriptedRun.h"
#include "util/UnitDrop.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

namespace drag_out_window_tests {

namespace fs = std::filesystem;

namespace {

// A shown main window whose drags are recorded instead of run, so a test can start one without a
// mouse or a drop target. StartDragOut does all its work up to the drag itself; the replaced
// runDrag then keeps what was offered. The user and the temporary folder are declared before the
// form and so outlive it.
struct DragWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    QList<QUrl> dragged;
    QPixmap picture;
    // Tells a new drag from none at all, since dragged keeps the URLs of the last one until a test
    // clears it.
    int drags = 0;

    DragWindow() {
        form->show();
        QApplication::processEvents();
        // The URLs and the picture are copied out during the call, so nothing here depends on how
        // long the drag object lives. Returning the copy action reports a drop that was accepted.
        Input().runDrag = [this](QDrag* drag) {
            ++drags;
            dragged = drag->mimeData()->urls();
            picture = drag->pixmap();
            return Qt::CopyAction;
        };
    }
    BrowserListInput& Input() { return *form->listInput; }
    listing::ListingGrid& Grid() { return form->browserView->Grid(); }
    QTableView* List() { return form->browser->ListViewBrowser; }
    // The command runs inside the given folder, so names such as docs are stored in the archive
    // relative to it. A failed assertion leaves only this function, and the calling test goes on
    // with the failure recorded.
    void Run(const std::vector<std::string>& command, const std::string& folder) {
        const auto outcome = platform::RunAndCapture(command, {}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    }
    // Pending events are handled before returning, so the list has caught up when a test selects
    // rows.
    void Open(const std::string& path) {
        OpenArchiveOrFolder(form->state, path);
        QApplication::processEvents();
    }
    // Compares the bare name without its folder. The header at row 0 is skipped, so 0 means not
    // found.
    size_t RowOf(const std::string& name) {
        for (size_t row = 1; row < Grid().RowCount(); ++row)
            if (Grid().NamePart(row) == name) return row;
        return 0;
    }
    // Replaces the selection with the named rows. The model has no header row, so grid row 3 is
    // model row 2. At least one name is needed, because the first also becomes the current row.
    void Select(const std::vector<std::string>& names) {
        List()->clearSelection();
        for (const std::string& name : names) {
            const size_t row = RowOf(name);
            ASSERT_NE(row, 0u) << name;
            List()->selectionModel()->select(List()->model()->index(int(row) - 1, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
        }
        // Makes the first name current without touching the selection just built.
        List()->selectionModel()->setCurrentIndex(
            List()->model()->index(int(RowOf(names.front())) - 1, 0),
            QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
    }
    // Keeps the order in which the URLs were offered; the tests compare it with the order of the
    // rows.
    std::vector<std::string> DraggedFiles() {
        std::vector<std::string> files;
        for (const QUrl& url : dragged)
            files.push_back(url.toLocalFile().toStdString());
        return files;
    }
};

// The texts of the message dialogs, each closed as a user would, and the task window closed
// where a failed run keeps it open for the user.
struct MessageCatcher {
    // Gathers the labels of every dialog closed, one per line, and is not emptied in between.
    std::string text;
    QTimer timer;
    // A modal dialog runs its own event loop, in which this timer still fires; that is how a
    // dialog gets closed while the test is blocked in the call that opened it. The handler refers
    // to the form, so the form must outlive the catcher, as it does when the catcher is declared
    // after the window.
    explicit MessageCatcher(TFormKivch& form) {
        QObject::connect(&timer, &QTimer::timeout, [this, &form] {
            // This window is looked at before the modal check, because it may be waiting when no
            // dialog is open.
            if (form.windows.FormGwrap->WaitingForUser) form.windows.FormGwrap->close();
            QWidget* modal = QApplication::activeModalWidget();
            // One tick closes at most one dialog; a following one is left to the next tick, 5 ms
            // later.
            if (!modal || !modal->isVisible()) return;
            for (QLabel* label : modal->findChildren<QLabel*>())
                text += label->text().toStdString() + "\n";

            testing_support::PressEscape(modal);
        });
        timer.start(5);
    }
};

// Two of three entries in a folder are marked and dragged. The extraction is finished when
// StartDragOut returns, so the files can be read at once.
TEST(DragOutWindow, MarkedEntriesOfASevenZipFolderLeaveAsTheirExtractedCopies) {
    DragWindow w;
    w.fx.Write("in/docs/a.txt", "alpha");
    w.fx.Write("in/docs/b.txt", "bravo");
    w.fx.Write("in/docs/c.txt", "charlie");
    w.fx.Write("in/top.txt", "top");
    const std::string archive = w.fx.path() + "set.7z";
    w.Run({"7zz", "a", "-bd", archive, "docs", "top.txt"}, w.fx.path() + "in");
    w.Open(archive);
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    // Narrows the listing to the docs folder, so its files are rows that can be found by their
    // bare names.
    w.form->state.archiveBrowser.SetFilters("docs/*", "docs/*/*");
    w.form->state.archiveBrowser.ShowBrowseListing();
    QApplication::processEvents();
    w.Select({"a.txt", "c.txt"});

    w.Input().StartDragOut();
    // Copied, because each drag sets a new folder and this first one is looked for again at the
    // end.
    const std::string dragFolder = w.Input().DragOutFolder;
    // The archive's folder is not repeated: docs/a.txt arrives as source/a.txt, and the unmarked
    // b.txt is not extracted at all.
    ASSERT_EQ(w.DraggedFiles(),
              (std::vector<std::string>{dragFolder + "source/a.txt", dragFolder + "source/c.txt"}));
    EXPECT_EQ(testing_support::ReadWholeFile(dragFolder + "source/a.txt"), "alpha");
    EXPECT_EQ(testing_support::ReadWholeFile(dragFolder + "source/c.txt"), "charlie");
    EXPECT_FALSE(fs::exists(dragFolder + "source/b.txt"));

    // The next drag clears the folders of the one before.
    w.Select({"b.txt"});
    w.Input().StartDragOut();
    EXPECT_EQ(w.DraggedFiles(), std::vector<std::string>{w.Input().DragOutFolder + "source/b.txt"});
    // The first drag's folder is looked for after this third drag, when two later ones have had
    // their turn to clear it.
    w.Select({"a.txt"});
    w.Input().StartDragOut();
    EXPECT_FALSE(fs::exists(dragFolder));
}

// The drag carries the picture of the dragged rows as the list shows them, from a folder and from
// an archive alike.
TEST(DragOutWindow, TheDragCarriesThePictureOfTheMarkedRows) {
    // The folder and the archive hold the same two names, so one loop can make the same selection
    // in both.
    DragWindow w;
    w.fx.Write("in/a.txt", "alpha");
    w.fx.Write("in/b.txt", "bravo");
    w.Run({"7zz", "a", "-bd", w.fx.path() + "set.7z", "a.txt", "b.txt"}, w.fx.path() + "in");
    for (const std::string& place : {w.fx.path() + "in/", w.fx.path() + "set.7z"}) {
        w.Open(place);
        w.Select({"a.txt", "b.txt"});
        // Emptied so that the picture of the first round cannot pass for that of the second.
        w.picture = QPixmap();
        w.Input().StartDragOut();
        ASSERT_EQ(w.dragged.size(), 2) << place;
        ASSERT_FALSE(w.picture.isNull()) << place;
        // The list measures in logical pixels and the picture in device pixels: a column 200 wide
        // gives a picture 300 wide at a ratio of 1.5.
        const QRect first =
            w.List()->visualRect(w.List()->model()->index(int(w.RowOf("a.txt")) - 1, 0));
        EXPECT_EQ(w.picture.width(), qRound(first.width() * w.picture.devicePixelRatio())) << place;
        // Two rows are marked, so two row heights are the least; a larger pixel ratio only makes
        // the picture higher.
        EXPECT_GE(w.picture.height(), 2 * first.height()) << place;
    }
}

// The rows of a zpaq archive are dragged as picked: the marked entries alone, each extracted
// by itself, whether one row of several or every row.
TEST(DragOutWindow, ZpaqEntriesAreDraggedAsPicked) {
    // Each file holds the first letter of its own name, so its content shows which entry it came
    // from.
    DragWindow w;
    w.fx.Write("two/x.txt", "x");
    w.fx.Write("two/y.txt", "y");
    w.Run({"zpaq", "a", w.fx.path() + "two.zpaq", "x.txt", "y.txt"}, w.fx.path() + "two");

    w.Open(w.fx.path() + "two.zpaq");
    ASSERT_EQ(w.form->state.BackendKey, "UNZPAQ");
    // First one row of two, then both, on the same open archive.
    const struct { std::vector<std::string> picked; } cases[] = {{{"y.txt"}}, {{"x.txt", "y.txt"}}};
    for (const auto& c : cases) {
        w.Select(c.picked);
        // The count must rise by exactly one, or the URLs read below would be those of an earlier
        // round.
        const int before = w.drags;
        w.Input().StartDragOut();
        ASSERT_EQ(w.drags, before + 1);
        std::vector<std::string> names;
        for (const std::string& file : w.DraggedFiles()) {
            // Only the beginning of the path is fixed here; the file may lie deeper below source/.
            EXPECT_EQ(file.rfind(w.Input().DragOutFolder + "source/", 0), 0u) << file;
            const std::string name = fs::path(file).filename().string();
            EXPECT_EQ(testing_support::ReadWholeFile(file), name.substr(0, 1)) << file;
            names.push_back(name);
        }
        // The names must also come in the order of the rows.
        EXPECT_EQ(names, c.picked);
    }
}

// Holds the extraction at a gate file that only the window's own timer opens, which shows that
// events are handled during the run. The second half keeps the gate shut and stops the tool with
// the button.
TEST(DragOutWindow, TheWindowStaysLiveWhileTheDraggedItemsAreExtracted) {
    DragWindow w;
    std::string text;
    for (int line = 0; line < 6000; ++line)
        text += std::to_string(line * 7919 % 10007) + " lorem ipsum dolor sit amet " +
                std::to_string(line) + "\n";
    w.fx.Write("in/slow.txt", text);
    w.fx.Write("in/small.txt", "small");
    const std::string archive = w.fx.path() + "slow.7z";
    w.Run({"7zz", "a", "-bd", archive, "slow.txt", "small.txt"}, w.fx.path() + "in");
    // 7-Zip held at a gate whenever it extracts, until the test opens the gate (or a minute has
    // passed): the tool is running for certain when the window's timer looks at it, however
    // busy the machine.
    const std::string gate = w.fx.path() + "gate";
    // A program folder with just this one tool; the script inside it names the real tool by its
    // full path.
    const std::string bin = w.fx.path() + "bin/";
    fs::create_directories(bin + "7z");
    // For the commands x and e the script leaves a .held file as proof, then waits for the gate in
    // steps of 0.01 s, at most 6000 of them, which is the minute. Other commands, such as listing,
    // pass straight through. The exec turns the script's process into the real tool, so stopping
    // that process stops the tool. The real path is written in now, before BinFolder is changed.
    testing_support::WriteFakeProgram(
        bin + "7z/7z", "case \"$1\" in x|e) : > '" + gate + ".held'; i=0; while [ ! -e '" + gate +
                           "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done;; esac\n"
                           "exec '" +
                           w.form->state.folders.BinFolder + "7z/7z' \"$@\"\n");
    w.form->state.folders.BinFolder = bin;
    w.Open(archive);
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    TFormGwrap& task = *w.form->windows.FormGwrap;

    // First a whole run: the window's timer keeps ticking while the tool runs; the gate opens
    // once it has.
    int ticksWhileRunning = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A process group of 0 means that no tool is running, so ticks before and after the run
        // are not counted.
        if (task.ProcessGroup() == 0) return;
        // The gate opens on the first tick that finds the tool running; without such a tick the
        // tool would wait out its minute and the count would stay 0.
        if (++ticksWhileRunning == 1) testing_support::WriteScratchFile(gate, "");
    });
    watch.start(5);
    w.Select({"slow.txt"});
    // Returns only after the tool has ended, yet the timer above must fire during the call.
    w.Input().StartDragOut();
    ASSERT_EQ(w.DraggedFiles().size(), 1u);
    EXPECT_EQ(testing_support::ReadWholeFile(w.DraggedFiles()[0]), text);
    EXPECT_GT(ticksWhileRunning, 0) << "the window handled no event while the tool ran";
    EXPECT_TRUE(fs::exists(gate + ".held")) << "the tool never waited at its gate";

    // Then a stop while the tool waits at its closed gate: the tool ends and nothing is offered.
    fs::remove(gate);
    // With the gate file gone, the next extraction is held again.
    bool stopped = false;
    // Takes the first handler off; the timer itself keeps running and gets a new one.
    QObject::disconnect(&watch, nullptr, nullptr, nullptr);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A stopped run can leave the task window waiting for the user, and here nobody else would
        // close it.
        if (task.WaitingForUser) task.close();
        // The flag lets the button be clicked once only, though the tool may still be running for
        // some ticks after the click.
        if (!stopped && task.ProcessGroup() != 0) {
            stopped = true;
            task.ButtonStop->click();
        }
    });
    MessageCatcher messages(*w.form);
    w.dragged.clear();
    const int dragsBefore = w.drags;
    w.Select({"slow.txt"});
    EXPECT_EQ(w.Input().StartDragOut(), Qt::IgnoreAction);
    EXPECT_TRUE(stopped);
    // The count shows that no drag was offered; an empty list alone could also come from a drag
    // without files.
    EXPECT_EQ(w.drags, dragsBefore);
    EXPECT_FALSE(fs::exists(w.Input().DragOutFolder + "source/slow.txt"));
    EXPECT_EQ(task.ProcessGroup(), 0) << "the tool was left running";
}

// Drags everything out of each archive of a generated corpus and compares the whole temporary
// folder before and after. The sentinel file and the archives lie in that folder, while the drag
// folders are made in the work folder, so extraction must leave the snapshot unchanged.
TEST(DragOutWindow, TheTraversalCorpusWritesNothingOutsideTheDragFolder) {
    DragWindow w;
    const std::string outside = w.fx.Write("sentinel/s.txt", "secret");
    // The script gets the folder for its archives and the path of the sentinel file.
    const auto made = platform::RunAndCapture(
        {"python3", std::string(TESSARO_TEST_FIXTURES) + "/extract/traversal_corpus.py",
         w.fx.path() + "corpus", outside},
        {}, "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(w.fx.path() + "corpus"))
        if (entry.path().extension() == ".zip" || entry.path().extension() == ".tar")
            archives.push_back(entry.path().string());
    // Without this check an empty corpus would pass the loop below unseen.
    ASSERT_FALSE(archives.empty());
    // Taken after the corpus is written, so that only what the drags write could make a
    // difference.
    const auto before = testing_support::TreeSnapshot(w.fx.path());
    const std::string work = w.form->state.folders.WorkFolder;
    MessageCatcher messages(*w.form); // refusals are reported and closed
    for (const std::string& archive : archives) {
        w.Open(archive);
        // The header alone means that nothing was listed, so there is nothing to drag.
        if (w.Grid().RowCount() < 2) continue;
        w.List()->selectAll();
        QApplication::processEvents();
        // A refused archive offers no drag, and the URLs of the previous one would then be
        // compared with the new folder.
        w.dragged.clear();
        w.Input().StartDragOut();
        for (const std::string& file : w.DraggedFiles())
            EXPECT_EQ(file.rfind(w.Input().DragOutFolder, 0), 0u) << archive << ": " << file;
        // Compared after every archive, so a failure names the one that caused it.
        EXPECT_EQ(testing_support::TreeSnapshot(w.fx.path()), before) << archive;
        // In the work folder only drag folders were made.
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_TRUE(entry.path().filename().string().rfind(".qdtmp", 0) == 0 ||
                        !entry.is_directory())
                << entry.path();
        // Links count as well: one inside the drag folder that leads out of it would let a later
        // write or copy leave the folder.
        EXPECT_EQ(testing_support::LinksLeadingOut(w.Input().DragOutFolder),
                  std::vector<std::string>{})
            << archive;
    }
}

// With the setting at 0 the program runs its own drag instead of the desktop's. The tests call its
// begin, timer and end steps themselves with made-up pointer positions, so no mouse is needed.
struct OwnDragWindow : DragWindow {
    OwnDragWindow() { form->state.settings.NativeDragDrop = 0; }
    TFormDrop& Feedback() { return *form->windows.FormDrop; }
    std::string Label(QLabel* label) { return label->text().toStdString(); }
    QPoint Inside() { return form->frameGeometry().center(); }
    // Screen coordinates 100 pixels to the right of and below the window's lower right corner.
    QPoint Outside() { return form->frameGeometry().bottomRight() + QPoint(100, 100); }
};

// Up to three names are listed and a fourth becomes three dots: four folders end in "charlie,
// ...", while two are listed without dots.
TEST(OwnDrag, TheFeedbackWindowSummarisesTheDraggedFolders) {
    OwnDragWindow w;
    for (const char* name : {"alpha", "bravo", "charlie", "delta"})
        fs::create_directories(w.fx.path() + "four/" + name);
    w.Open(w.fx.path() + "four/");
    w.Select({"alpha", "bravo", "charlie", "delta"});
    BeginOwnDrag(*w.form, false);
    EXPECT_EQ(w.Label(w.Feedback().LabelDragFolder), "4 dir(s), alpha, bravo, charlie, ...");
    EXPECT_EQ(w.Label(w.Feedback().LabelDragTitle), "Copy from four");
    EXPECT_TRUE(w.form->findChild<QTimer*>("Timerdrag")->isActive());

    // Called directly instead of waiting for the timer, so the pointer's position is known. The
    // feedback window follows it 24 pixels to the right and below.
    TimerdragTimer(*w.form, w.Inside());
    EXPECT_TRUE(w.Feedback().isVisible());
    // 96 of 255 is about 0.376; the tolerance allows for rounding when the opacity is stored.
    EXPECT_NEAR(w.Feedback().windowOpacity(), 96.0 / 255.0, 0.01);
    EXPECT_EQ(w.Feedback().pos(), w.Inside() + QPoint(24, 24));
    // No folder can be read under the pointer outside: the bare title stays.
    TimerdragTimer(*w.form, w.Outside());
    EXPECT_EQ(w.Label(w.Feedback().LabelDragTitle), "Copy from four");

    // Released over the window away from a navigation target: nothing happens.
    EndOwnDrag(*w.form, w.Inside(), Qt::NoModifier, false);
    EXPECT_FALSE(w.Feedback().isVisible());
    EXPECT_FALSE(w.form->findChild<QTimer*>("Timerdrag")->isActive());

    w.Select({"alpha", "bravo"});
    BeginOwnDrag(*w.form, false);
    EXPECT_EQ(w.Label(w.Feedback().LabelDragFolder), "2 dir(s), alpha, bravo");
    EXPECT_EQ(w.Label(w.Feedback().LabelDragFile), "0 file(s), 0 B");
    // Ended as if Esc were held, so the second drag is not left running when the window is
    // destroyed.
    EndOwnDrag(*w.form, w.Inside(), Qt::NoModifier, true);
}

TEST(OwnDrag, ReleasedOutsideTheFilesAreCopiedIntoTheChosenFolder) {
    OwnDragWindow w;
    w.fx.Write("from/a.txt", "a");
    w.fx.Write("from/b.txt", "b");
    const std::string target = w.fx.path() + "target/";
    fs::create_directories(target);
    w.Open(w.fx.path() + "from/");
    w.Select({"a.txt"});
    // From here on the folder question is answered from a queue instead of by a dialog.
    scripted_run::Activate();

    // A cancelled folder choice does nothing.
    scripted_run::QueueFileAnswer("");
    BeginOwnDrag(*w.form, false);
    EndOwnDrag(*w.form, w.Outside(), Qt::NoModifier, false);
    EXPECT_TRUE(fs::is_empty(target));

    // Queued before the release, because the question is asked inside EndOwnDrag.
    scripted_run::QueueFileAnswer(target);
    BeginOwnDrag(*w.form, false);
    EndOwnDrag(*w.form, w.Outside(), Qt::NoModifier, false);
    EXPECT_EQ(testing_support::ReadWholeFile(target + "a.txt"), "a");
    // Without a modifier key the drop is a copy, so the source file must still be there.
    EXPECT_TRUE(fs::exists(w.fx.path() + "from/a.txt"));

    // Esc held at the release: nothing.
    w.Select({"b.txt"});
    // No answer is queued for this drop: Esc has to end it before a folder is asked for.
    BeginOwnDrag(*w.form, false);
    EndOwnDrag(*w.form, w.Outside(), Qt::NoModifier, true);
    EXPECT_FALSE(fs::exists(target + "b.txt"));
}

// The same release outside the window as for plain files, but here the marked entry has to be
// extracted. The unmarked docs folder must not come along.
TEST(OwnDrag, ArchiveItemsAreExtractedIntoTheChosenFolder) {
    OwnDragWindow w;
    w.fx.Write("in/docs/a.txt", "alpha");
    w.fx.Write("in/b.txt", "bravo");
    const std::string archive = w.fx.path() + "set.zip";
    w.Run({"7zz", "a", "-bd", archive, "docs", "b.txt"}, w.fx.path() + "in");
    const std::string target = w.fx.path() + "target/";
    fs::create_directories(target);
    w.Open(archive);
    w.Select({"b.txt"});
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(target);
    BeginOwnDrag(*w.form, false);
    // Only the count is compared; the size after it is left open.
    EXPECT_EQ(w.Label(w.Feedback().LabelDragFile).rfind("1 file(s), ", 0), 0u);
    EndOwnDrag(*w.form, w.Outside(), Qt::NoModifier, false);
    EXPECT_EQ(testing_support::ReadWholeFile(target + "b.txt"), "bravo");
    EXPECT_FALSE(fs::exists(target + "docs"));
}

} // namespace

} // namespace drag_out_window_tests
