// Files dropped onto the started program's main window, as a file manager would drop them:
// archives made here with 7zz, synthesised drop events, the lists, pages and files checked.
#include "app/window/WindowDrops.h"

#include "app/AppTestSupport.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/window/MainPages.h"
#include "options/JobListOps.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

namespace window_drops_tests {

namespace fs = std::filesystem;

namespace {

// Test bed for one started program window with its own scratch user and temporary folder. Each
// test makes archives or files under `fx`, browses a folder or opens an archive, then sends a drop
// and checks the pages, lists and files that result. Members are initialised in the order declared
// and destroyed in reverse, so the form goes away before the folders it works on.
struct DropWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    // The form has to be shown before any test asks `isVisible()` of a page, since a Qt child
    // counts as visible only when its parents are. Pending events are run so that layout is done
    // before `Drop` computes positions.
    DropWindow() {
        form->show();
        QApplication::processEvents();
    }
    // Puts the text file into `src/` and the archive beside that folder: `Zip("one")` writes
    // `src/one.txt` and returns the path of `one.zip`. Browsing `fx.path()` thus lists the
    // archives without their sources.
    std::string Zip(const std::string& name) {
        const std::string file = fx.Write("src/" + name + ".txt", "content of " + name);
        const std::string zip = fx.path() + name + ".zip";
        platform::RunAndCapture({"7zz", "a", "-bd", zip, file});
        return zip;
    }
    void Browse(const std::string& folder) {
        form->browserView->BrowsePath(folder);
        QApplication::processEvents();
    }
    // A drop of names at a point of widget (its centre by default) with the keys held.
    void Drop(const std::vector<std::string>& names, Qt::KeyboardModifiers keys = Qt::NoModifier,
              QWidget* over = nullptr) {
        // As another program offers them: a URI list, each path's bytes percent-encoded.
        QByteArray uris;
        // Only "/" is exempt from encoding besides the unreserved characters, so the path keeps
        // its separators while a byte such as 0xff travels as "%FF". CRLF ends each entry, as the
        // URI list format wants.
        for (const std::string& name : names)
            uris += "file://" + QByteArray::fromStdString(name).toPercentEncoding("/") + "\r\n";
        QMimeData data;
        data.setData("text/uri-list", uris);
        QWidget* target = over ? over : form->browser->ListViewBrowser;
        // The events go to the form itself, so the target's centre is taken to global coordinates
        // and back into the form's. The form can tell the target only from this point.
        const QPoint at = form->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(form.get(), &enter);
        // A failed assertion here returns from `Drop` alone; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(form.get(), &drop);
        QApplication::processEvents();
    }
    QMenu* DropMenu() { return form->designed.Get<QMenu>("pmsystoapp"); }
    size_t AddRows() { return form->state.jobLists.add.DataRowCount(); }
};

TEST(WindowDrops, OneArchiveOnAFolderOpensItOrAsksWithShiftOrCtrlAlone) {
    DropWindow w;
    const std::string zip = w.Zip("one");
    w.Browse(w.fx.path());

    // With one modifier held the drop is only remembered: the menu comes up, the names wait in
    // `DroppedNames` and the folder stays browsed.
    w.Drop({zip}, Qt::ControlModifier);
    EXPECT_TRUE(w.DropMenu()->isVisible());
    EXPECT_EQ(w.form->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(w.form->state.dragDrop.DroppedNames, std::vector<std::string>{zip});
    // Closed by hand, so that the next visibility check speaks of the next drop and not of this
    // one.
    w.DropMenu()->hide();

    w.Drop({zip}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.DropMenu()->isVisible());
    EXPECT_EQ(w.form->state.BackendKey, "UN7Z");
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), zip);

    // The previous drop left the archive open. Without going back to the folder, the plain drop
    // would land on an open archive, which is a different case, and the key would be "UN7Z"
    // beforehand.
    w.Browse(w.fx.path());
    w.Drop({zip});
    EXPECT_EQ(w.form->state.BackendKey, "UN7Z");
}

TEST(WindowDrops, TwoArchivesOrAPlainFilePrepareOneNewArchive) {
    DropWindow w;
    const std::string a = w.Zip("a");
    const std::string b = w.Zip("b");
    w.Browse(w.fx.path());
    auto* separate = w.form->designed.Get<QCheckBox>("CheckBoxSeparate");
    ASSERT_NE(separate, nullptr);
    // Ticked beforehand so that the check after the drop shows the drop itself clearing it.
    separate->setChecked(true);

    w.Drop({a, b});
    EXPECT_TRUE(w.form->archive->PanelArchive->isVisible());
    EXPECT_EQ(w.AddRows(), 2u);
    EXPECT_FALSE(separate->isChecked());
    // Neither archive was opened.
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), w.fx.path());
    EXPECT_FALSE(w.form->archive->EditAddName->text().isEmpty());

    // On the archive page a further drop only adds to its list; a name listed already is not
    // added twice.
    const std::string plain = w.fx.Write("plain.txt", "x");
    // Two rows are there from the first drop and `plain.txt` makes three; a second row for `a`
    // would make four.
    w.Drop({plain, a}, Qt::NoModifier, w.form->archive->PanelArchive);
    EXPECT_EQ(w.AddRows(), 3u);
}

// A name that is not UTF-8 arrives as its bytes: the file itself is listed, and the archive made
// of it holds it.
TEST(WindowDrops, AFileNamedWithBytesThatAreNoTextIsTakenAsItIsNamed) {
    DropWindow w;
    // The byte 0xff occurs in no valid UTF-8 text. The dot after it ends the hex escape, as it is
    // no hex digit.
    const std::string bad = w.fx.Write("srcdir/bad\xff.txt", "bad");
    const std::string ok = w.fx.Write("srcdir/ok.txt", "ok");
    w.Browse(w.fx.path());
    w.Drop({bad, ok});
    EXPECT_TRUE(w.form->archive->PanelArchive->isVisible());
    // Compared byte for byte, so a name that had passed through a text conversion and lost its
    // 0xff would not match.
    EXPECT_EQ(JobListPaths(w.form->state.jobLists.add, false), (std::vector<std::string>{bad, ok}));
}

TEST(WindowDrops, AFolderOnTheExtractPageAddsEveryArchiveBelowItAndNoFolders) {
    DropWindow w;
    w.Zip("top");
    fs::create_directories(w.fx.path() + "deep/deeper");
    const std::string inner = w.Zip("inner");
    // `Zip` creates its archives at the top, so this one is moved two levels down to show that the
    // search goes deeper than the first folder.
    fs::rename(inner, w.fx.path() + "deep/deeper/inner.zip");
    w.fx.Write("deep/notes.txt", "not an archive");
    w.Browse(w.fx.path());
    // The extract page must be in front before the drop, because the same folder dropped elsewhere
    // is treated differently.
    ASSERT_EQ(PrepareExtraction(*w.form, "none", "full"), 0);
    ASSERT_TRUE(w.form->extract->PanelExtract->isVisible());

    w.Drop({w.fx.path()}, Qt::NoModifier, w.form->extract->PanelExtract);
    const JobList& list = w.form->state.jobLists.extract;
    std::vector<std::string> names;
    for (size_t i = 0; i < list.DataRowCount(); ++i)
        names.push_back(fs::path(list.Row(i).path).filename().string());
    // Sorted because the order in which the folders are walked is not part of what is checked. Of
    // the five files below the folder, the three text files must be absent.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"inner.zip", "top.zip"}));
}

TEST(WindowDrops, NamesFromADragFolderMoveIntoTheExtractionOutputFolder) {
    DropWindow w;
    // What sets this case apart is the path: the file lies below a folder named `.qdtmpabc123`.
    // Ordinary files dropped on a browsed folder lead to the archive page instead.
    const std::string dragFolder = w.fx.path() + ".qdtmpabc123/source/";
    const std::string dragged = w.fx.Write(".qdtmpabc123/source/item.txt", "dragged");
    const std::string output = w.fx.path() + "output/";
    fs::create_directories(output);
    const std::string browsed = w.fx.path() + "browsed/";
    fs::create_directories(browsed);
    // The output folder differs from the browsed one, so the checks at the end can tell which of
    // the two received the file.
    w.form->extract->EditOutExtract->setText(QString::fromStdString(output));
    w.Browse(browsed);

    // Shift alone asks first.
    w.Drop({dragged}, Qt::ShiftModifier);
    EXPECT_TRUE(w.DropMenu()->isVisible());
    EXPECT_TRUE(fs::exists(dragged));
    w.DropMenu()->hide();

    // Without keys the file is moved at once: gone from its source, whole in the output folder,
    // and not in the folder on view.
    w.Drop({dragged});
    EXPECT_FALSE(fs::exists(dragged));
    EXPECT_EQ(testing_support::ReadWholeFile(output + "item.txt"), "dragged");
    EXPECT_FALSE(fs::exists(browsed + "item.txt"));
}

TEST(WindowDrops, TheBookmarksPanelTakesDropsAlsoWithAnArchiveOpen) {
    DropWindow w;
    const std::string zip = w.Zip("open");
    const std::string folder = w.fx.path() + "marked/";
    fs::create_directories(folder);
    OpenArchiveOrFolder(w.form->state, zip);
    QApplication::processEvents();
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    auto* view = w.form->designed.Get<QTableView>("StringGridBookmarks");
    ASSERT_NE(view, nullptr);
    // Shows the view and each parent below the form, since one hidden parent would keep it hidden.
    // The events run afterwards let the layout give it a place, from which `Drop` takes its point.
    for (QWidget* widget = view; widget && widget != w.form.get(); widget = widget->parentWidget())
        widget->show();
    QApplication::processEvents();
    // Counted first, so the check does not depend on how many bookmarks the program starts with.
    const size_t before = w.form->state.StringGridBookmarks.RowCount();

    w.Drop({folder}, Qt::NoModifier, view);
    EXPECT_EQ(w.form->state.StringGridBookmarks.RowCount(), before + 1);
    // An empty add list shows that the folder was not also taken as input for the open archive.
    EXPECT_EQ(w.AddRows(), 0u);
}

TEST(WindowDrops, AFolderDroppedOnAnOpenArchiveIsAddedToItWithoutAQuestion) {
    DropWindow w;
    const std::string archive = w.Zip("open");
    const std::string folder = w.fx.path() + "more/";
    w.fx.Write("more/new.txt", "new");
    OpenArchiveOrFolder(w.form->state, archive);
    QApplication::processEvents();
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");

    w.Drop({folder});
    EXPECT_TRUE(w.form->archive->PanelArchive->isVisible());
    // Asserted rather than expected, as the next line reads row 0. The folder was dropped as
    // `more/` and is listed without its closing slash.
    ASSERT_EQ(w.AddRows(), 1u);
    EXPECT_EQ(w.form->state.jobLists.add.Row(0).path, w.fx.path() + "more");
}

TEST(WindowDrops, TheDropMenuItemsActOnTheLastDrop) {
    DropWindow w;
    const std::string zip = w.Zip("menu");
    const std::string output = w.fx.path() + "copies/";
    fs::create_directories(output);
    w.form->extract->EditOutExtract->setText(QString::fromStdString(output));
    w.Browse(w.fx.path());
    w.Drop({zip}, Qt::ControlModifier);
    // The actions are triggered directly below, so this also shows that the dropped names outlast
    // the closing of the menu.
    w.DropMenu()->hide();

    w.form->designed.Get<QAction>("pms2a_copy")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(output + "menu.zip"));
    EXPECT_TRUE(fs::exists(zip));

    // No new drop comes before this: copying must leave the remembered names in place for a second
    // action.
    w.form->designed.Get<QAction>("pms2a_add")->trigger();
    EXPECT_TRUE(w.form->archive->PanelArchive->isVisible());
    EXPECT_EQ(w.AddRows(), 1u);
}

} // namespace

} // namespace window_drops_tests
