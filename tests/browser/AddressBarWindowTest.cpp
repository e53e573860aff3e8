/*
 * Runs the whole program window and works its address bar with simulated clicks and keys. A test
 * browses to a real folder or archive, then reads labels, arrows and menu entries back by their
 * designed names. Two numberings meet here: the folder labels run from left to right with the
 * deepest level on 8, while the menu entries pmbc1 to pmbc8 count from the deepest level up, so
 * entry n belongs to label 9 - n. Both are filled on browsing, so the location has to be set
 * before they are read.
 */
#include "app/places/AddressBarWindow.h"

#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/MouseClicks.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace address_bar_window_tests {

namespace {

// Members are destroyed in reverse order: the window closes first, while the folder and the
// scratch user it works with still exist. The helpers use the form without a check, which is why
// the tests assert it before anything else.
struct AddressWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    // Returns the path with its closing slash, the form in which the program reports locations, so
    // the two compare directly.
    std::string Folder(const std::string& name) {
        const std::string path = fx.path() + name + "/";
        std::filesystem::create_directories(path);
        return path;
    }
    // Reads the edit that holds the current location, not EditOpenInInteractive, in which the user
    // types.
    std::string Location() { return form->browser->EditOpenIn->text().toStdString(); }
    QWidget* Widget(const char* name) { return form->designed.Get<QWidget>(name); }
    QAction* Action(const QString& name) { return form->designed.Get<QAction>(name); }
    // Labels are looked up before menu entries. An unknown name gives "<missing>", so a comparison
    // fails with a readable text instead of a crash.
    std::string Text(const QString& name) {
        if (auto* label = form->designed.Get<QLabel>(name)) return label->text().toStdString();
        if (QAction* item = Action(name)) return item->text().toStdString();
        return "<missing>";
    }
    // isHidden reports the widget's own state, so one inside a hidden parent still counts as
    // shown. An unknown name counts as not shown, so an expected "false" does not prove that the
    // control exists.
    bool Shown(const QString& name) {
        if (QAction* item = Action(name)) return item->isVisible();
        auto* widget = form->designed.Get<QWidget>(name);
        return widget && !widget->isHidden();
    }
    // The folder labels that show, by number.
    std::vector<int> ShownLabels() {
        std::vector<int> shown;
        for (int k = 1; k <= 8; ++k)
            if (Shown(QString("PanelLCA%1").arg(k))) shown.push_back(k);
        return shown;
    }
    // Also closes the drop-down after reading it, and one test calls it for that alone. Entry 0,
    // the "..." for further folders, is not part of the result.
    std::vector<std::string> DropDownEntries() {
        std::vector<std::string> entries;
        for (int k = 1; k <= 19; ++k)
            if (Shown(QString("pmbcd%1").arg(k)))
                entries.push_back(Text(QString("pmbcd%1").arg(k)));
        if (auto* menu = form->designed.Get<QMenu>("pmbcdir")) menu->hide();
        return entries;
    }
    // The assertion leaves this helper but not the calling test. Pending events are handled before
    // returning, so the caller sees the effect of the click.
    void Click(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        auto* widget = form->designed.Get<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        testing_support::ClickWidget(widget, button);
        QApplication::processEvents();
    }
    // Sends press and release straight to the edit, whether or not it has the focus. sendEvent
    // returns after the event was handled, so the events can live on the stack.
    void Key(int key, const QString& text = QString()) {
        QLineEdit* edit = form->browser->EditOpenInInteractive;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
    // The edit inserts the text carried by the event; the key code is correct for a to z, and
    // other characters go out with the code of A.
    void Type(const std::string& text) {
        for (char c : text)
            Key(Qt::Key_A + (c >= 'a' && c <= 'z' ? c - 'a' : 0), QString(QChar(c)));
    }
    int ListRows() { return form->browser->ListViewBrowser->model()->rowCount(); }
    // Leaves out the grid's first row, so the number can be compared before and after a step.
    size_t HistoryRows() { return form->state.navigation.StringGridSessionHistory.RowCount() - 1; }
};

// Chain(base, 2) creates and returns base + "l1/l2/"; base has to end in a slash.
std::string Chain(const std::string& base, int levels) {
    std::string path = base;
    for (int k = 1; k <= levels; ++k)
        path += "l" + std::to_string(k) + "/";
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

TEST(AddressBarWindow, ElevenLevelsShowTheLastEightOrThreeByTheWindowsWidth) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string deep = Chain(w.Folder("FX"), 11);
    // A maximised window hides no level, so all eight labels are in use and l4 to l11 appear.
    w.form->showMaximized();
    QApplication::processEvents();
    w.form->browserView->BrowsePath(deep);
    EXPECT_EQ(w.ShownLabels(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(w.Text("LabelClickAddress1"), " l4 ");
    EXPECT_EQ(w.Text("LabelClickAddress8"), " l11 ");
    EXPECT_EQ(w.Text("pmbc8"), w.fx.path() + "FX/l1/l2/l3/l4/");
    EXPECT_EQ(w.Text("pmbc1"), deep);
    EXPECT_EQ(w.Text("pmnavbc8"), w.Text("pmbc8"));
    EXPECT_EQ(w.Text("mexttoc1"), deep); // the folder part of a folder is itself

    // The window must leave the maximised state first, or its width would not count. 880 is below
    // the limit of 900, so five labels are hidden and 6 to 8 remain.
    w.form->showNormal();
    w.form->resize(880, 600);
    QApplication::processEvents();
    w.form->browserView->BrowsePath(deep);
    EXPECT_EQ(w.ShownLabels(), (std::vector<int>{6, 7, 8}));
    EXPECT_TRUE(w.Action("pmbc8")->isVisible()); // left out of the bar, still in the menu

    // A level's click opens its path.
    w.Click("LabelClickAddress6");
    // The labels hold l4 to l11, so label 6 is l9.
    EXPECT_EQ(w.Location(), w.fx.path() + "FX/l1/l2/l3/l4/l5/l6/l7/l8/l9/");

    // "\" and ":" are name characters.
    const std::string odd = w.Folder("a\\b:c");
    w.form->browserView->BrowsePath(odd);
    EXPECT_EQ(w.Text("LabelClickAddress8"), " a\\b:c ");
    EXPECT_EQ(w.Text("pmbc1"), odd);
}

TEST(AddressBarWindow, ArrowListsNineteenSubfoldersThenMore) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string level = w.Folder("many");
    // Two hidden and 23 plain folders make 25. They are listed in name order, so the first 19 are
    // the hidden ones and d00 to d16.
    std::vector<std::string> names{".hidden1", ".hidden2"};
    for (int k = 0; k < 23; ++k)
        names.push_back((k < 10 ? "d0" : "d") + std::to_string(k));
    for (const std::string& name : names)
        std::filesystem::create_directories(level + name);
    // Opening a subfolder moves "many" to label 7, which is pmbc2, and the arrow after label 7
    // then lists what "many" contains.
    w.form->browserView->BrowsePath(level + "d00/");
    ASSERT_EQ(w.Text("pmbc2"), level);

    w.Click("ImageAddress7");
    const std::vector<std::string> first19(names.begin(), names.begin() + 19);
    EXPECT_EQ(w.DropDownEntries(), first19);
    EXPECT_TRUE(w.Shown("pmbcd0"));
    EXPECT_FALSE(w.Shown("pmquickhome"));
    w.Action("pmbcd0")->trigger(); // "..." opens the level itself
    EXPECT_EQ(w.Location(), level);
    // The entries filled by the last drop-down stay valid after it closes. The third, after the
    // two hidden folders, is d00.
    w.Action("pmbcd3")->trigger();
    EXPECT_EQ(w.Location(), level + "d00/");

    // Removes d17 to d22. Exactly 19 folders fit without "...", and the twentieth, "zz", brings it
    // back.
    for (int k = 19; k < 25; ++k) // 19 left
        std::filesystem::remove(level + names[size_t(k)]);
    w.Click("ImageAddress7");
    EXPECT_EQ(w.DropDownEntries().size(), 19u);
    EXPECT_FALSE(w.Shown("pmbcd0"));
    std::filesystem::create_directories(level + "zz");
    w.Click("ImageAddress7");
    EXPECT_TRUE(w.Shown("pmbcd0"));

    // The root level offers the quick places; the computer level the drives and "..." opens the
    // computer view.
    w.form->browserView->BrowsePath("/");
    w.Click("PanelAddress0");
    EXPECT_TRUE(w.Shown("pmquickhome"));
    // Called to close the menu; the entries depend on the machine and are not looked at.
    w.DropDownEntries();
    w.Action("pmbcd0")->trigger();
    EXPECT_EQ(w.Location(), w.form->browserView->Texts().computerRoot);
    // The computer view puts its caption on label 1, not on label 8 as a folder does, and offers
    // no level in the menu.
    EXPECT_EQ(w.Text("LabelClickAddress1"), " " + w.form->browserView->Texts().computerRoot + " ");
    EXPECT_FALSE(w.Action("pmbc1")->isVisible());
}

TEST(AddressBarWindow, TypedAddressFiltersTheListAndOpensFolders) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string folder = w.Folder("typed");
    // "labs" is a file here, despite having no extension. Six files and the folder "sub" make the
    // seven rows.
    for (const char* name : {"Abc.txt", "xaBy.txt", "other.txt", "labs", "zz[1].txt", "data.txt"})
        w.fx.Write(std::string("typed/") + name, "x");
    std::filesystem::create_directories(folder + "sub");
    w.form->browserView->BrowsePath(folder);
    ASSERT_EQ(w.ListRows(), 7);
    // Kept to show later that filtering adds nothing to the history, while opening a folder adds
    // one entry.
    const size_t history = w.HistoryRows();

    w.Click("PanelClickAddress");
    EXPECT_TRUE(w.form->browser->PanelClickAddress->isHidden());
    EXPECT_TRUE(w.form->browser->EditOpenInInteractive->isEnabled());
    EXPECT_EQ(w.form->browser->EditOpenInInteractive->selectedText().toStdString(), folder);
    w.Type("ab"); // replaces the selected path
    EXPECT_EQ(w.form->browser->EditOpenInInteractive->text(), "ab");
    EXPECT_EQ(w.ListRows(), 3); // Abc.txt, xaBy.txt, labs
    // The grid behind the view has a header row, so three matches make four rows.
    EXPECT_EQ(w.form->state.listing.StringGridList.RowCount(), 4u);
    w.Key(Qt::Key_Shift); // a key that changes nothing
    EXPECT_EQ(w.ListRows(), 3);
    w.Key(Qt::Key_Backspace);
    EXPECT_EQ(w.ListRows(), 4); // "a": data.txt too
    w.Key(Qt::Key_Backspace);
    EXPECT_EQ(w.ListRows(), 7);

    // A text that is no mask is looked for as it stands; a filter that removes every item leaves
    // the header and one empty row.
    w.form->browser->EditOpenInInteractive->setText("[1");
    // setText sends no key event. The Shift key changes no text but makes the window read the edit
    // again, and the steps below use it in the same way.
    w.Key(Qt::Key_Shift);
    EXPECT_EQ(w.ListRows(), 1);
    w.form->browser->EditOpenInInteractive->setText("qqq");
    w.Key(Qt::Key_Shift);
    EXPECT_EQ(w.ListRows(), 0);
    // An empty result keeps the header and one blank row in the grid, although the view shows no
    // rows. The row count therefore cannot tell an empty list from one with a single item.
    EXPECT_EQ(w.form->state.listing.StringGridList.RowCount(), 2u);
    EXPECT_FALSE(w.form->state.browserView.ShowingListing);
    // The path typed back restores the list.
    w.form->browser->EditOpenInInteractive->setText(QString::fromStdString(folder));
    w.Key(Qt::Key_Shift);
    EXPECT_EQ(w.ListRows(), 7);

    // Esc: the breadcrumb back, the filter "*", every item back.
    w.form->browser->EditOpenInInteractive->setText("ab");
    w.Key(Qt::Key_Shift);
    EXPECT_EQ(w.ListRows(), 3);
    w.Key(Qt::Key_Escape);
    EXPECT_FALSE(w.form->browser->PanelClickAddress->isHidden());
    EXPECT_FALSE(w.form->browser->EditOpenInInteractive->isEnabled());
    EXPECT_EQ(w.form->browserView->IncludeFilter(), "*");
    EXPECT_EQ(w.ListRows(), 7);
    EXPECT_EQ(w.form->browser->EditOpenInInteractive->text().toStdString(), folder);
    EXPECT_EQ(w.HistoryRows(), history);

    // Enter on a folder path lists it and records it once.
    w.Click("ImageBCtext");
    w.form->browser->EditOpenInInteractive->setText(QString::fromStdString(folder + "sub"));
    w.Key(Qt::Key_Return);
    // The path was typed without a closing slash and is reported with one.
    EXPECT_EQ(w.Location(), folder + "sub/");
    EXPECT_EQ(w.HistoryRows(), history + 1);
    EXPECT_EQ(w.Text("LabelClickAddress8"), " sub ");
    EXPECT_FALSE(w.form->browser->PanelClickAddress->isHidden());

    // An address naming nothing stays in the edit, to be corrected.
    w.Click("ImageBCtext");
    w.form->browser->EditOpenInInteractive->setText(QString::fromStdString(folder + "nothing"));
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.Location(), folder + "sub/");
    // The edit stays open after a failed Enter, so Esc is needed to bring the breadcrumb back
    // before going on.
    EXPECT_TRUE(w.form->browser->PanelClickAddress->isHidden());
    w.Key(Qt::Key_Escape);

    // An address naming nothing opens nothing.
    NavigateToAddress(*w.form, folder + "missing/");
    EXPECT_EQ(w.Location(), folder + "sub/");
    EXPECT_EQ(w.HistoryRows(), history + 1);
}

TEST(AddressBarWindow, ArchiveLevelsFollowTheFolderInsideA7z) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string src = w.Folder("src");
    w.fx.Write("src/a/b/c/d/e/f/file.txt", "deep\n");
    w.fx.Write("src/a/top.txt", "top\n");
    // Packs from inside src, so the archive's top holds "a" alone. This comes before the odd
    // folders are written, and they are kept for the second archive.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "../deep.7z", "a"}, {}, src).exitCode, 0);
    w.fx.Write("src/x[1]/one.txt", "1\n");
    w.fx.Write("src/y*z/two.txt", "2\n");
    w.fx.Write("src/x[1]/inner/three.txt", "3\n");
    // "-spd" switches off wildcard matching, so 7z takes "x[1]" and "y*z" as plain names.
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-spd", "../odd.7z", "a", "x[1]", "y*z"}, {}, src)
            .exitCode,
        0);

    const std::string archive = w.fx.path() + "deep.7z";
    OpenArchiveOrFolder(w.form->state, archive);
    // Makes sure the file was opened as an archive; the labels checked below mean something else
    // for a folder.
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    // The archive itself takes label 8 of the folder bar. The levels inside it have their own
    // labels, which are hidden at the top.
    EXPECT_EQ(w.Text("LabelClickAddress8"), " deep.7z ");
    EXPECT_EQ(w.Text("abc0"), "deep.7z");
    EXPECT_FALSE(w.Shown("abc1"));
    EXPECT_FALSE(w.Shown("PanelLCAa1"));
    w.Click("ImageAdArchive0");
    EXPECT_EQ(w.DropDownEntries(), (std::vector<std::string>{"a"}));

    w.form->state.archiveBrowser.BrowseArchiveLevel("a/b/c/d/e/f/");
    const char* captions[] = {" c ", " d ", " e ", " f "};
    // Six levels on four labels: a and b are left out of the bar, yet the menu still reaches them,
    // a as abc6.
    const std::string targets[] = {"a/b/c/", "a/b/c/d/", "a/b/c/d/e/", "a/b/c/d/e/f/"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(w.Text(QString("LabelClickAdArchive%1").arg(k)), captions[k - 1]);
        EXPECT_TRUE(w.Shown(QString("PanelLCAa%1").arg(k)));
        EXPECT_EQ(w.form->state.addressBar.ArchiveLevelTargets[size_t(k - 1)], targets[k - 1]);
    }
    EXPECT_EQ(w.Text("abc1"), "a/b/c/d/e/f/*");
    EXPECT_EQ(w.Text("abc6"), "a/*");
    EXPECT_FALSE(w.Shown("abc7"));
    EXPECT_EQ(w.Text("aabc6"), "a/*");
    EXPECT_EQ(DeepestArchiveFolderLevel(w.form->state), "a/b/c/d/e/f/");

    // The arrow after label c offers d; label c opens its level; abc2 the level above.
    w.Click("ImageAdArchive1");
    EXPECT_EQ(w.DropDownEntries(), (std::vector<std::string>{"d"}));
    w.Action("pmbcd1")->trigger();
    EXPECT_EQ(w.form->state.archiveBrowser.browse.includeFilter, "a/b/c/d/*");
    EXPECT_EQ(w.Text("LabelClickAdArchive1"), " a "); // four levels: a, b, c, d
    // After the step to "a/b/c/d/" the labels start at a again, so label 3 is now c. The numbers
    // follow the current level and are not tied to a folder.
    w.Click("LabelClickAdArchive3");
    EXPECT_EQ(w.form->state.archiveBrowser.browse.includeFilter, "a/b/c/*");
    // abc1 is the current level, so from "a/b/c/" abc2 leads to "a/b/".
    w.Action("abc2")->trigger();
    EXPECT_EQ(w.form->state.archiveBrowser.browse.includeFilter, "a/b/*");
    EXPECT_EQ(w.Text("LabelClickAdArchive1"), " a ");
    EXPECT_EQ(w.Text("LabelClickAdArchive2"), " b ");
    EXPECT_FALSE(w.Shown("PanelLCAa3"));

    // Folders named like masks are offered once each, without their own sub-folders.
    OpenArchiveOrFolder(w.form->state, w.fx.path() + "odd.7z");
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    w.Click("ImageAdArchive0");
    // The order in which the archive lists its folders is not part of this check, so the names are
    // sorted. A folder offered twice would still fail it.
    std::vector<std::string> top = w.DropDownEntries();
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"a", "x[1]", "y*z"}));

    // The deepest label returns to the archive's top.
    w.form->state.archiveBrowser.BrowseArchiveLevel("x[1]/");
    w.Click("LabelClickAddress8");
    EXPECT_EQ(w.form->state.archiveBrowser.browse.includeFilter, "*");

    // "Expand / collapse archive tree" opens the archive's node with all its folders, then
    // closes them again.
    auto* tree = w.form->designed.Get<QTreeWidget>("TreeViewNav");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* node = tree->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->text(0), "odd.7z");
    // Without children the check below would pass for an open and a closed tree alike.
    ASSERT_GT(node->childCount(), 0);
    EXPECT_TRUE(w.Shown("pmbcexpand"));
    // Walks the tree with a list of items still to visit and stops at the first mismatch. Items
    // without children are passed over, as they have nothing to open or close.
    auto allOpen = [](QTreeWidgetItem* top, bool open) {
        std::vector<QTreeWidgetItem*> items{top};
        while (!items.empty()) {
            QTreeWidgetItem* item = items.back();
            items.pop_back();
            if (item->childCount() > 0 && item->isExpanded() != open) return false;
            for (int i = 0; i < item->childCount(); ++i)
                items.push_back(item->child(i));
        }
        return true;
    };
    w.Action("pmbcexpand")->trigger();
    EXPECT_TRUE(allOpen(node, true));
    EXPECT_TRUE(w.form->state.addressBar.ArchiveTreeExpanded);
    // The entry of the second menu works on the same state: it closes what the first one opened.
    w.Action("apmbcexpand")->trigger();
    EXPECT_TRUE(allOpen(node, false));
    EXPECT_FALSE(w.form->state.addressBar.ArchiveTreeExpanded);
}

// The address-bar styles: "Text" is the typed address alone; "KDE, Windows" draws arrows and
// fills the field; "Cinnamon, Mate" and "Gnome" draw no arrows and a bar as wide as its levels;
// "Mac" shows the current level only.
TEST(AddressBarWindow, StylesGiveTheTypedAddressArrowsOrABarAsWideAsItsLevels) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string dir = Chain(w.Folder("FX"), 3);
    // Above the 1300 limit, so at the normal scale the width hides no level and the differences
    // below come from the style.
    w.form->resize(1400, 700);
    QApplication::processEvents();
    w.form->browserView->BrowsePath(dir);
    QWidget* panel = w.form->browser->PanelClickAddress;
    QWidget* field = w.form->browser->ShapeListBar;
    QLineEdit* typed = w.form->browser->EditOpenInInteractive;

    SetStylePreset(*w.form, 1);
    QApplication::processEvents();
    EXPECT_TRUE(w.Shown("ImageAddress1"));
    // With style 1 the bar fills the field; three quarters leaves room for the controls beside it.
    EXPECT_GT(panel->width(), field->width() * 3 / 4);
    EXPECT_EQ(w.ShownLabels().back(), 8);
    EXPECT_GE(w.ShownLabels().size(), 4u);

    // Both styles fit the bar to its levels: less than half the field, but more than 40 wide, so a
    // bar shrunk to nothing fails too.
    for (int style : {2, 3}) {
        SetStylePreset(*w.form, style);
        QApplication::processEvents();
        EXPECT_FALSE(w.Shown("ImageAddress1")) << style;
        EXPECT_FALSE(w.Shown("ImageAddress0")) << style;
        EXPECT_LT(panel->width(), field->width() / 2) << style;
        EXPECT_GT(panel->width(), 40) << style;
        EXPECT_GE(w.ShownLabels().size(), 4u) << style;
    }

    SetStylePreset(*w.form, 4);
    QApplication::processEvents();
    // The folder is opened again so that the labels are worked out under the compact style.
    w.form->browserView->BrowsePath(dir);
    EXPECT_EQ(w.ShownLabels(), (std::vector<int>{8}));

    SetStylePreset(*w.form, 0);
    QApplication::processEvents();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(typed->isHidden());
    EXPECT_TRUE(typed->isEnabled());
    EndAddressEdit(*w.form, 0); // leaving the typed address changes nothing here
    // In the other styles ending the edit brings the breadcrumb back. Here the typed address is
    // the whole bar, so neither way of ending may do so.
    EndAddressEdit(*w.form, 1);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(typed->isHidden());

    SetStylePreset(*w.form, 1);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(typed->isHidden());
}

TEST(AddressBarWindow, RootAndVeryDeepFolders) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    // The root is one level and goes to label 8 alone.
    w.form->browserView->BrowsePath("/");
    EXPECT_EQ(w.Text("LabelClickAddress8"), " / ");
    EXPECT_EQ(w.ShownLabels(), (std::vector<int>{8}));
    EXPECT_EQ(w.form->windowTitle().toStdString(), "/");

    // Far more levels than labels: the bar shows the end of the path, while the location and the
    // first menu entry keep it whole.
    const std::string deep = Chain(w.Folder("D"), 40);
    w.form->browserView->BrowsePath(deep);
    EXPECT_EQ(w.Location(), deep);
    EXPECT_EQ(w.Text("LabelClickAddress8"), " l40 ");
    EXPECT_EQ(w.Text("pmbc1"), deep);
}

TEST(AddressBarWindow, HoverAndTheSegmentMenusOpenTheLevelUnderTheMouse) {
    AddressWindow w;
    ASSERT_TRUE(w.form);
    const std::string deep = Chain(w.Folder("H"), 3);
    w.form->showMaximized();
    QApplication::processEvents();
    w.form->browserView->BrowsePath(deep);
    // The folders after H are l1, l2 and l3 on labels 6, 7 and 8, so entry 3 belongs to label 6 by
    // 9 - 3.
    const std::string level6 = w.Text("pmbc3"); // label 6
    ASSERT_EQ(level6, w.fx.path() + "H/l1/");

    QWidget* label = w.Widget("LabelClickAddress6");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(w.form->state.addressBar.HoverSegment, 6);
    // The filled background of the panel around the label is what marks the level under the mouse.
    EXPECT_TRUE(w.Widget("PanelLCA6")->autoFillBackground());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_FALSE(w.Widget("PanelLCA6")->autoFillBackground());

    // A right click on the label opens the breadcrumb menu for it; a new tab opens the level and
    // becomes the active one.
    w.Click("LabelClickAddress6", Qt::RightButton);
    auto* menu = w.form->designed.Get<QMenu>("pmbreadcrumb");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // Closing the menu must not forget the level: the command that follows carries no path and
    // acts on this number.
    EXPECT_EQ(w.form->state.addressBar.HoverSegment, 6);
    w.Action("pmhnewtab")->trigger();
    EXPECT_EQ(w.Location(), level6);
    EXPECT_TRUE(w.Shown("PanelTabBar"));

    // A new window is the program again with the folder as one argument.
    const std::string record = w.fx.path() + "arguments.txt";
    // A small shell script takes the program's place and writes its arguments with "|" after each.
    // It writes to a ".part" file and then renames it, so once the record exists it is complete.
    const std::string program =
        w.fx.Write("fake-tessaro", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record + ".part'\nmv '" +
                                       record + ".part' '" + record + "'\n");
    // The script must be executable, or it could not be started as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    w.form->state.programPath = program;
    w.form->browserView->BrowsePath(deep);
    QEvent enterDeepest(QEvent::Enter);
    // Label 7 is H/l1/l2, one level above the current folder, so the result shows that the hovered
    // level is opened and not the current one.
    QApplication::sendEvent(w.Widget("LabelClickAddress7"), &enterDeepest);
    w.Action("pmbcnw")->trigger();
    // The new process runs on its own, so the test polls for the record, up to 200 times 20 ms or
    // 4 seconds. If none appears, the comparison below fails on an empty line.
    for (int wait = 0; wait < 200 && !std::filesystem::exists(record); ++wait)
        QThread::msleep(20);
    std::ifstream in(record);
    std::string arguments;
    std::getline(in, arguments);
    // Exactly two arguments, the switch and the folder. A folder split into several arguments
    // would show additional "|" signs.
    EXPECT_EQ(arguments, "-ext2openasarchive|" + w.fx.path() + "H/l1/l2/|");
}

} // namespace address_bar_window_tests
