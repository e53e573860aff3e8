/*
 * Drives the recent lists through the started program: archives and folders are opened or added,
 * then the settings, the menu items and the grid are compared with the expected order. The lists
 * live in the program's settings, and the menus and the grid must follow them after an addition or
 * a removal. Tests empty the lists they look at first, so that their slot numbers can be worked
 * out from the calls alone. Archives are made with the real archiver, because opening them needs
 * valid files.
 */
#include "app/places/RecentListsWindow.h"

#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "util/RecentSlots.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <filesystem>
#include <gtest/gtest.h>

namespace recent_lists_window_tests {

namespace {

// Members are built in this order and destroyed in reverse, so the scratch user and the folder are
// there before the program starts and outlast it.
struct RecentWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    Settings& settings() { return form->state.settings; }
    // A real 7z archive holding one file.
    std::string Archive(const std::string& name) {
        fx.Write("src/" + name + ".txt", name);
        const std::string path = fx.path() + name + ".7z";
        // Running in src/ keeps the folder out of the stored entry name. The check is an EXPECT
        // because a googletest ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(platform::RunAndCapture({"7zz", "a", path, name + ".txt"}, {}, fx.path() + "src")
                      .exitCode,
                  0);
        return path;
    }
    // The path ends with "/", the form in which the folder lists hold their entries.
    std::string Folder(const std::string& name) {
        const std::string path = fx.path() + name + "/";
        std::filesystem::create_directories(path);
        return path;
    }
    QAction* Item(const QString& name) { return form->designed.Get<QAction>(name); }
    // A missing item gives a text that no path equals, so a comparison fails with a readable
    // message instead of using a null pointer.
    QString Caption(const QString& name) {
        QAction* item = Item(name);
        return item ? item->text() : QString("<missing>");
    }
    // False stands for a hidden item as well as for a name that has no item.
    bool Shown(const QString& name) {
        QAction* item = Item(name);
        return item != nullptr && item->isVisible();
    }
    StringGrid& grid() { return *RecentGrid(*form); }
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TEST(RecentListsWindow, OpeningArchivesMovesThemToTheTop) {
    RecentWindow w;
    ASSERT_TRUE(w.form);
    w.settings().RecentArchives = {};
    w.settings().RecentFolders = {};
    std::vector<std::string> archives;
    for (const char* name : {"a", "b", "c"})
        archives.push_back(w.Archive(name));
    for (auto it = archives.rbegin(); it != archives.rend(); ++it)
        OpenArchiveOrFolder(w.form->state, *it); // c, b, a: a is newest
    EXPECT_EQ(w.Caption("mRecent3"), Q(archives[2]));
    // The list was a, b, c; opening c again moves it up and shifts the other two, giving c, a, b
    // without a fourth entry.
    OpenArchiveOrFolder(w.form->state, archives[2]);
    EXPECT_EQ(w.Caption("mRecent1"), Q(archives[2]));
    EXPECT_EQ(w.Caption("mRecent2"), Q(archives[0]));
    EXPECT_EQ(w.Caption("mRecent3"), Q(archives[1]));
    EXPECT_FALSE(w.Shown("mRecent4"));
    // The copies follow, and the archives' folder is the newest recent folder.
    EXPECT_EQ(w.Caption("pmhr1"), Q(archives[2]));
    EXPECT_EQ(w.Caption("pmamr2"), Q(archives[0]));
    EXPECT_EQ(w.Caption("mRecent1f"), Q(w.fx.path()));
    for (const char* copy : {"pmhr1f", "pnr1", "pnra1", "pmemr1", "pmemrf1", "mexttoh1"}) {
        EXPECT_EQ(w.Caption(copy), Q(w.fx.path())) << copy;
        EXPECT_TRUE(w.Shown(copy)) << copy;
        // The names hold a single "1", so replacing it gives the item of slot 2. The three
        // archives share one folder, so that slot must be hidden.
        EXPECT_FALSE(w.Shown(QString(copy).replace('1', '2'))) << copy;
    }
    EXPECT_TRUE(w.Shown("MenuItem55"));
    EXPECT_TRUE(w.Shown("MenuItem59"));

    // A ninth archive drops slot 8.
    for (const char* name : {"d", "e", "f", "g", "h"})
        OpenArchiveOrFolder(w.form->state, w.Archive(name));
    // Five more archives fill the list: h, g, f, e, d, c, a, b. The next one, i, pushes b out, and
    // a becomes the last.
    EXPECT_EQ(w.Caption("mRecent8"), Q(archives[1]));
    OpenArchiveOrFolder(w.form->state, w.Archive("i"));
    EXPECT_EQ(w.Caption("mRecent1"), Q(w.fx.path() + "i.7z"));
    EXPECT_EQ(w.Caption("mRecent8"), Q(archives[0]));
    EXPECT_EQ(w.settings().RecentArchives[7], archives[0]);
}

TEST(RecentListsWindow, NothingIsRecordedWithTheHistoryOff) {
    RecentWindow w;
    ASSERT_TRUE(w.form);
    w.settings().RecentArchives = {};
    w.settings().RecentFolders = {};
    // Switched off after the program has started, so the setting must be read when an entry is
    // added and not just at the start.
    w.settings().KeepRecentHistory = 0;
    OpenArchiveOrFolder(w.form->state, w.Archive("a"));
    AddRecentFolder(*w.form, w.Folder("docs"));
    EXPECT_EQ(w.settings().RecentArchives, RecentSlots{});
    EXPECT_EQ(w.settings().RecentFolders, RecentSlots{});
    EXPECT_FALSE(w.Shown("mRecent1"));
}

TEST(RecentListsWindow, GridListsFoldersFirstAndRemoveUpdatesBothLists) {
    RecentWindow w;
    ASSERT_TRUE(w.form);
    w.settings().RecentArchives = {};
    w.settings().RecentFolders = {};
    std::vector<std::string> folders;
    // Nine folders go into eight slots, so f0 drops out and the list runs from f8 down to f1.
    // Adding the archive then puts its own folder on top and drops f1.
    for (int i = 0; i < 9; ++i) {
        folders.push_back(w.Folder("f" + std::to_string(i)));
        AddRecentFolder(*w.form, folders.back());
    }
    const std::string a = w.Archive("a");
    AddRecentArchive(*w.form, a); // also adds fx itself as the newest folder
    const StringGrid& grid = w.grid();
    ASSERT_EQ(grid.RowCount(), 10u);
    EXPECT_EQ(grid.Cell(1, 1), w.fx.path());
    EXPECT_EQ(grid.Cell(1, 2), folders[8]);
    EXPECT_EQ(grid.Cell(0, 9), " ");
    EXPECT_EQ(grid.Cell(1, 9), a);
    auto* view = w.form->designed.Get<QTableView>("StringGridRecent");
    ASSERT_NE(view, nullptr);
    // The view has one row fewer than the grid because the grid's header is not a row of the
    // model.
    EXPECT_EQ(view->model()->rowCount(), 9);
    EXPECT_EQ(view->columnWidth(3), 0);

    // Remove the archive's folder: gone from the folder list; a folder deleted meanwhile goes too.
    std::filesystem::remove(folders[7]);
    // Row 1 is the archive's folder. With it and the deleted f7 gone, f8, f6, f5, f4, f3 and f2
    // remain: six folders, so index 6 is empty and the archive moves up to row 7.
    w.grid().Row = 1;
    w.Item("mhremove")->trigger();
    EXPECT_EQ(w.settings().RecentFolders[0], folders[8]);
    EXPECT_EQ(w.settings().RecentFolders[1], folders[6]);
    EXPECT_EQ(w.settings().RecentFolders[6], "");
    EXPECT_EQ(w.settings().RecentArchives[0], a);
    EXPECT_EQ(w.Caption("pmhr1f"), Q(folders[8]));
    EXPECT_FALSE(w.Shown("mRecent7f"));
    ASSERT_EQ(grid.RowCount(), 8u);
    EXPECT_EQ(grid.Cell(1, 7), a);

    // A double click on a folder row lists it.
    w.grid().Row = 2;
    OpenRecentGridEntry(*w.form);
    EXPECT_EQ(w.form->browser->EditOpenIn->text(), Q(folders[6]));
    // A folder item of the History menu does the same.
    w.Item("mRecent1f")->trigger();
    EXPECT_EQ(w.form->browser->EditOpenIn->text(), Q(folders[8]));
}

TEST(RecentListsWindow, ALocationWithALineBreakIsNotRecorded) {
    RecentWindow w;
    ASSERT_TRUE(w.form);
    w.settings().RecentFolders = {};
    w.settings().RecentArchives = {};
    // Created on disk, so the refusal below comes from the line break and not from a missing
    // folder.
    const std::string odd = w.Folder("two\nlines");
    AddRecentFolder(*w.form, odd);
    AddRecentArchive(*w.form, odd + "a.7z");
    // Adding an archive normally adds its folder too; neither of the two may get in here.
    EXPECT_EQ(w.settings().RecentFolders, RecentSlots{});
    EXPECT_EQ(w.settings().RecentArchives[0], "");
}

} // namespace recent_lists_window_tests
