// The main window's key table: the actions with their keys, the cycles of the view keys, the
// window placements, the page tests, and the rules behind them.
#include "app/input/KeyboardActions.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/input/KeyActionRules.h"
#include "app/window/MainPages.h"
#include "app/window/MainWindowLifeCycle.h"
#include "app/frame/BrowserView.h"
#include "support/DialogDriver.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QScreen>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace keyboard_actions_tests {

using namespace app_test;

namespace {

std::string ConfValue(const std::string& confFile, const std::string& header) {
    std::ifstream in(confFile);
    std::string line;
    while (std::getline(in, line))
        if (line == header && std::getline(in, line)) return line;
    return "<none>";
}

} // namespace

// The toolbar style cycle runs over 2 to 5: style 1 leads into it, but 5 wraps to 2 and not to 1.
// The view preset wraps from 3 to 1 and the icon size from 6 to 0. The toolbar preset has a next
// value inside 1 to 3 only, so 0 and 4 give an empty result.
TEST(KeyActionRules, CyclesWrapAsTheKeysDo) {
    EXPECT_EQ(NextToolbarStyle(5), 2);
    EXPECT_EQ(NextToolbarStyle(1), 2);
    EXPECT_EQ(NextToolbarStyle(4), 5);
    EXPECT_EQ(NextViewPreset(3), 1);
    EXPECT_EQ(NextViewPreset(1), 2);
    EXPECT_EQ(NextIconSize(6), 0);
    EXPECT_EQ(NextIconSize(0), 1);
    EXPECT_EQ(NextToolbarPreset(3), 1);
    EXPECT_EQ(NextToolbarPreset(1), 2);
    EXPECT_FALSE(NextToolbarPreset(0));
    EXPECT_FALSE(NextToolbarPreset(4));
}

TEST(KeyActionRules, NextSortKeyRunsRoundTheColumns) {
    // From the name column Alt+5 runs to attributes and back to name.
    std::vector<int> visited;
    int key = 13;
    // Nine steps close the ring: the last one comes back to 13, where the walk began. Columns 9
    // and 11 are not on it, so a column added to the ring changes both this count and the list
    // below.
    for (int i = 0; i < 9; ++i) {
        key = *NextSortKey(key);
        visited.push_back(key);
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 14, 15, 5, 6, 7, 8, 10, 13}));
    // A header click leaves the 1-based column: the comment column goes to CRC.
    EXPECT_EQ(NextSortKey(9), 11);
    // Column 11 is a dead end, not a wrap. As digit 9 maps to column 11 below, a sort chosen with
    // that digit cannot be moved on by the cycle.
    EXPECT_FALSE(NextSortKey(11)) << "after CRC nothing";
    EXPECT_FALSE(NextSortKey(12));
    EXPECT_FALSE(NextSortKey(16));
    EXPECT_EQ(SortKeyOfDigit(0), 13);
    EXPECT_EQ(SortKeyOfDigit(9), 11);
    EXPECT_EQ(*NextSortKey(SortKeyOfDigit(0)), 2) << "after Ctrl+Alt+0 Alt+5 sorts by type";
}

TEST(KeyActionRules, PlacementsOfTheKeypad) {
    PlacementInputs in;
    // Outer minus client size is what the frame takes: 6 across and 30 down. Sizes are given for
    // the client area, so a full width is 1920 - 6 = 1914 and a full height, less the taskbar,
    // 1080 - 30 - 40 = 1010. Positions use the outer size: the right column starts at 1920 - 1030
    // = 890 and the bottom row at 1080 - 630 - 40 = 410.
    in.outerWidth = 1030, in.outerHeight = 630;
    in.clientWidth = 1024, in.clientHeight = 600;
    in.screenWidth = 1920, in.screenHeight = 1080;
    in.taskbarHeight = 40;
    struct Case {
        int digit, top, left, width, height; // -1: unchanged
    };
    // Corner digits only move the window. 8 and 2 also stretch it across, 4 and 6 also stretch it
    // down, and 5 moves it to a fixed point without giving a size.
    for (const Case& c : std::initializer_list<Case>{
             {7, 0, 0, -1, -1},
             {8, 0, 0, 1920 - 1030 + 1024, -1},
             {9, 0, 1920 - 1030, -1, -1},
             {4, 0, 0, -1, 1080 - 630 + 600 - 40},
             {5, 64, 64, -1, -1},
             {6, 0, 1920 - 1030, -1, 1080 - 630 + 600 - 40},
             {1, 1080 - 630 - 40, 0, -1, -1},
             {2, 1080 - 630 - 40, 0, 1920 - 1030 + 1024, -1},
             {3, 1080 - 630 - 40, 1920 - 1030, -1, -1},
         }) {
        const auto placed = PlaceWindow(c.digit, in);
        ASSERT_TRUE(placed) << c.digit;
        EXPECT_EQ(placed->top, c.top) << c.digit;
        EXPECT_EQ(placed->left, c.left) << c.digit;
        // An empty optional means the size is left alone; value_or turns it into the -1 of the
        // table.
        EXPECT_EQ(placed->width.value_or(-1), c.width) << c.digit;
        EXPECT_EQ(placed->height.value_or(-1), c.height) << c.digit;
    }
    EXPECT_FALSE(PlaceWindow(0, in));
}

// The user name with a space must stay a single element, or the part after the space would become
// a word of its own in the command. An empty name and names that begin with a dash give no command
// at all, so a name cannot reach pkexec as an option.
TEST(KeyActionRules, RunAsKeepsTheNameOneArgumentAndRefusesOptions) {
    const auto args = RunAsUserArguments("john doe", "/opt/tessaro/tessaro");
    ASSERT_TRUE(args);
    EXPECT_EQ(*args,
              (std::vector<std::string>{"pkexec", "--user", "john doe", "/opt/tessaro/tessaro"}));
    EXPECT_FALSE(RunAsUserArguments("", "/p"));
    EXPECT_FALSE(RunAsUserArguments("--help", "/p"));
    EXPECT_FALSE(RunAsUserArguments("-u root", "/p"));
}

// The two labels passed in become part of the word: "Custom" gives "Custom/RAR" and
// "Self-extracting" gives "Self-extracting 7Z". The index is found with empty labels too, and an
// action that stands for no format gives an empty result.
TEST(KeyActionRules, FormatKeys) {
    EXPECT_EQ(ArchiveFormatOfAction("shiftctrlR", "Custom", "Self-extracting")->word, "Custom/RAR");
    EXPECT_EQ(ArchiveFormatOfAction("shiftctrlS", "Custom", "Self-extracting")->word,
              "Self-extracting 7Z");
    EXPECT_EQ(ArchiveFormatOfAction("shiftctrlZ", "", "")->index, 15);
    EXPECT_FALSE(ArchiveFormatOfAction("ctrlA", "", ""));
}

TEST(KeyboardActions, EveryActionOfTheTableHasItsKey) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const auto& table = KeyActionTable();
    // The exact size makes a row added or dropped by accident fail here; change it together with
    // the table.
    EXPECT_EQ(table.size(), 83u);
    std::set<std::string> names, keys;
    for (const KeyAction& row : table) {
        // insert reports false for a value already in the set, so a repeated name or a key given
        // to two actions fails at the second row.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        QAction* action = KeyActionNamed(*form, row.name);
        ASSERT_NE(action, nullptr) << row.name;
        const QKeySequence key = action->shortcut();
        // The count comes first because two empty sequences compare equal: a row whose key parsed
        // to nothing would otherwise pass the comparison below.
        ASSERT_EQ(key.count(), 1) << row.name;
        EXPECT_EQ(key, QKeySequence::fromString(row.key, QKeySequence::PortableText)) << row.name;
    }
    // The loop compares the actions with the table itself, so these two checks pin keys from
    // outside it. The keypad modifier is what tells the 8 of the keypad from the 8 of the main
    // row.
    EXPECT_TRUE(KeyActionNamed(*form, "ctrlaltN8")
                    ->shortcut()[0]
                    .keyboardModifiers()
                    .testFlag(Qt::KeypadModifier));
    EXPECT_EQ(KeyActionNamed(*form, "F1")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(KeyboardActions, ViewCyclesActOnTheBrowserOnlyAndAreSaved) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    Settings& settings = form->state.settings;
    // Each setting starts at the last value of its cycle, so one trigger has to wrap it: 5 to 2, 3
    // to 1 and 6 to 0.
    settings.ToolbarStyle = 5;
    settings.LastBrowserPreset = 3;
    settings.BrowserIconSize = 6;
    SetMainPage(*form, "archive");
    for (const char* name : {"alt2", "alt6", "alt7"})
        KeyActionNamed(*form, name)->trigger();
    EXPECT_EQ(settings.ToolbarStyle, 5) << "off the browser the keys do nothing";
    SetMainPage(*form, "open");
    for (const char* name : {"alt2", "alt6", "alt7"})
        KeyActionNamed(*form, name)->trigger();
    EXPECT_EQ(settings.ToolbarStyle, 2);
    EXPECT_EQ(settings.LastBrowserPreset, 1);
    EXPECT_EQ(settings.BrowserIconSize, 0);
    form->close();
    EXPECT_EQ(ConfValue(user.ConfFile(), "[toolbar style]"), "2");
    EXPECT_EQ(ConfValue(user.ConfFile(), "[browser icons size]"), "0");
    EXPECT_EQ(
        ConfValue(user.ConfFile(), "[last browser preset (overridden by style/size settings)]"),
        "1");
}

TEST(KeyboardActions, NextSortColumnGoesOnFromTheSortTheListStartsWith) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    SetMainPage(*form, "open");
    Settings& settings = form->state.settings;
    // The two steps below are the start of the ring, 13 to 2 to 14, and hold only from this
    // column.
    ASSERT_EQ(settings.BrowserSortColumn, 13) << "the list starts sorted by name";
    KeyActionNamed(*form, "alt5")->trigger();
    EXPECT_EQ(settings.BrowserSortColumn, 2) << "from name to type";
    KeyActionNamed(*form, "alt5")->trigger();
    EXPECT_EQ(settings.BrowserSortColumn, 14) << "from type to size";
}

TEST(KeyboardActions, KeypadPlacesTheWindow) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    KeyActionNamed(*form, "ctrlaltN8")->trigger();
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(0, 0));
    // The frame is measured here, not the client area, since it is the outer width that has to
    // fill the screen.
    EXPECT_EQ(form->frameGeometry().width(), screen->geometry().width());
    KeyActionNamed(*form, "ctrlaltN5")->trigger();
    EXPECT_EQ(form->pos(), QPoint(64, 64));
    // The placement rule gives no size for digit 5, so this size, after the widening by 8, has to
    // come from the action.
    EXPECT_EQ(form->size(), QSize(1024, 600));
}

TEST(KeyboardActions, EscapeCancelsTheTaskPagesOnly) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    QAction* cancel = form->designed.Get<QAction>("mcancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->shortcut(), QKeySequence(Qt::Key_Escape));
    // Triggered twice on purpose: on the browser page it must change nothing, and on the archive
    // page it must lead back to the browser.
    cancel->trigger();
    EXPECT_TRUE(form->browser->PanelOpen->isVisible()) << "the browser stays";
    SetMainPage(*form, "archive");
    cancel->trigger();
    EXPECT_FALSE(form->archive->PanelArchive->isVisible());
    EXPECT_TRUE(form->browser->PanelOpen->isVisible());
}

TEST(KeyboardActions, DefaultColumnWidthsFollowTheLocationAndAreStored) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const std::string folder = user.root().path() + "columns/";
    std::filesystem::create_directories(folder + "sub");
    std::ofstream(folder + "a.txt") << "a";
    form->browserView->BrowsePath(folder);
    ASSERT_EQ(form->state.settings.BrowserViewStyle, 0) << "the report view has columns";
    QHeaderView* header = form->browser->ListViewBrowser->horizontalHeader();
    // Widths unlike the defaults are set first, so that the action has something to put back.
    header->resizeSection(0, 333);
    header->resizeSection(1, 45);
    header->resizeSection(9, 47);
    // A base of zero or less counts as 100. The product is taken before the division, which drops
    // the fraction: at 125, 240 becomes 30000 / 100 = 300, while dividing first would leave it at
    // 240.
    const int scale = form->state.sizes.UiSizeBase > 0 ? form->state.sizes.UiSizeBase : 100;
    auto scaled = [scale](int width) { return width * scale / 100; };

    KeyActionNamed(*form, "ctrlaltA")->trigger();
    EXPECT_EQ(header->sectionSize(0), scaled(240));
    EXPECT_EQ(header->sectionSize(1), scaled(80));
    EXPECT_EQ(header->sectionSize(4), scaled(160));
    EXPECT_EQ(header->sectionSize(9), scaled(60));
    EXPECT_TRUE(header->isSectionHidden(11)) << "no full names while browsing";
    EXPECT_EQ(form->state.settings.BrowserColumnWidths[0], scaled(240));
    EXPECT_EQ(form->state.settings.BrowserColumnWidths[1], scaled(80));

    // The flat view shows the full names at their fixed width; its question is answered yes.
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    // The answer has to be arranged before this trigger, because the question comes up in the
    // course of it.
    KeyActionNamed(*form, "f6flat")->trigger();
    KeyActionNamed(*form, "ctrlaltA")->trigger();
    EXPECT_FALSE(header->isSectionHidden(11));
    // This width is compared unscaled, unlike the other columns.
    EXPECT_EQ(header->sectionSize(11), 384);

    // The drives view: a wide type column, nothing after the date.
    form->browserView->ShowComputerRoot();
    KeyActionNamed(*form, "ctrlaltA")->trigger();
    EXPECT_EQ(header->sectionSize(1), scaled(100));
    for (int column = 5; column <= 11; ++column)
        EXPECT_TRUE(header->isSectionHidden(column)) << column;

    form->close();
    std::ifstream conf(user.ConfFile());
    std::string line;
    // Stops with the header just read, or at the end of the file; in that case no values follow
    // and the size check fails before values[3] is used.
    while (std::getline(conf, line) && line != "[browser's style and settings]") {
    }
    std::vector<std::string> values;
    for (int i = 0; i < 4 && std::getline(conf, line); ++i)
        values.push_back(line);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[3], std::to_string(scaled(240))) << "the name column's width is saved";
}

// Every menu item the key table binds to a key runs the key's action once when clicked; the items
// that keep a command of their own are not bound to it as well.
TEST(KeyboardActions, BoundMenuItemsRunTheKeyActionWhenClicked) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    for (const KeyAction& row : KeyActionTable()) {
        QAction* action = KeyActionNamed(*form, row.name);
        ASSERT_NE(action, nullptr) << row.name;
        // Only the count is wanted here, not what the key does.
        QObject::disconnect(action, &QAction::triggered, form.get(), nullptr);
        int runs = 0;
        // Connected only after the disconnect above, which drops every connection from this action
        // to the form and would take the counter with it.
        QObject::connect(action, &QAction::triggered, form.get(), [&runs] { ++runs; });
        for (const char* name : row.items) {
            QAction* item = form->designed.Get<QAction>(name);
            ASSERT_NE(item, nullptr) << name;
            runs = 0;
            item->trigger();
            // Zero would mean the item is not bound to the key's action, two that it is bound
            // twice.
            EXPECT_EQ(runs, 1) << name << " runs " << row.name;
        }
        for (const char* name : row.ownCommand) {
            QAction* item = form->designed.Get<QAction>(name);
            ASSERT_NE(item, nullptr) << name;
            // disconnect returns true only if it found such a connection, so false proves that the
            // item does not trigger the key's action directly.
            EXPECT_FALSE(QObject::disconnect(item, &QAction::triggered, action, &QAction::trigger))
                << name << " keeps its own command only";
        }
    }
}

TEST(KeyboardActions, ClickedItemsActOnceAsTheirKeysDo) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const std::string folder = user.root().path() + "up/";
    std::filesystem::create_directories(folder + "sub");
    form->browserView->BrowsePath(folder + "sub/");
    form->designed.Get<QAction>("mf4up")->trigger();
    EXPECT_EQ(form->browserView->Location(), folder) << "Up goes to the parent folder";
    // The first Up has left the subfolder, so it is opened again to give the key the same start as
    // the menu item.
    form->browserView->BrowsePath(folder + "sub/");
    KeyActionNamed(*form, "altUP")->trigger();
    EXPECT_EQ(form->browserView->Location(), folder) << "and so does Alt+Up";

    const int before = form->state.settings.ExtractToNewFolder;
    form->designed.Get<QAction>("mtogglenew")->trigger();
    // An item bound twice would switch the setting and switch it back, leaving the old value.
    EXPECT_NE(form->state.settings.ExtractToNewFolder, before) << "one click, one switch";
    EXPECT_EQ(form->designed.Get<QAction>("mtogglenew")->isChecked(),
              form->state.settings.ExtractToNewFolder == 1);

    form->designed.Get<QAction>("modefault")->trigger();
    EXPECT_EQ(form->pos(), QPoint(64, 64));
    EXPECT_EQ(form->size(), QSize(1024, 600));
}

} // namespace keyboard_actions_tests
