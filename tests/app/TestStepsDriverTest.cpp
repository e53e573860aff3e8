// The test-step driver inside this process: the step text, each kind of control a step reaches,
// questions answered from inside their modal loop, and the environment programs get.
#include "app/teststeps/TestStepsDriver.h"

#include "AppTestSupport.h"
#include "app/teststeps/TestStepsControls.h"
#include "app/teststeps/TestStepsDump.h"
#include "app/teststeps/TestStepsText.h"
#include "config/SessionState.h"
#include "platform/ChildProcess.h"
#include "platform/TestEnvironment.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "util/FileDialogs.h"
#include "util/ScriptedRun.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace test_steps_driver_tests {

using namespace app_test;

namespace {

// The input splits into five pieces at the unescaped semicolons. The one between the doubled
// semicolons is empty and is dropped, so four steps remain. An escaped semicolon stays inside its
// step and loses its backslash.
TEST(TestStepsText, SplitsOnSemicolonsOutsideEscapesAndTrims) {
    const auto steps = ParseTestSteps("  click A ;set B=x\\;y;; \tdump  /tmp/d e.txt  ;close");
    // The count is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].word, "click");
    EXPECT_EQ(steps[0].argument, "A");
    EXPECT_EQ(steps[0].text, "click A");
    EXPECT_EQ(steps[1].argument, "B=x;y");
    EXPECT_EQ(steps[1].text, "set B=x;y");
    EXPECT_EQ(steps[2].word, "dump");
    // The two blanks after the word and those at the end of the step go, while the blank inside
    // the path stays, so paths with spaces need no quoting.
    EXPECT_EQ(steps[2].argument, "/tmp/d e.txt");
    EXPECT_EQ(steps[3].word, "close");
    EXPECT_EQ(steps[3].argument, "");
    // Pieces of nothing but blanks count as empty too, so this text gives no steps rather than
    // steps without a word.
    EXPECT_TRUE(ParseTestSteps(" ; ;").empty());
    EXPECT_EQ(ParseTestSteps("file a\\b")[0].argument, "a\\b") << "other backslashes stay";
}

// A path is an optional window and a slash, a name, and an optional item number in brackets. An
// item of -1 means that no brackets were given, which is why a written [-1] has to be refused.
TEST(TestStepsText, ControlNamesWindowsItemsAndAssignments) {
    struct Case {
        std::string text;
        bool valid;
        std::string window, name;
        int item;
    };
    for (const Case& c :
         std::vector<Case>{{"ButtonOk", true, "", "ButtonOk", -1},
                           {"FormWeb/CheckGroupWeb", true, "FormWeb", "CheckGroupWeb", -1},
                           {"ListViewBrowser[12]", true, "", "ListViewBrowser", 12},
                           {"FormDlg/Tabs[0]", true, "FormDlg", "Tabs", 0},
                           {"", false, "", "", -1},
                           {"/Name", false, "", "", -1},
                           {"A/B/C", false, "", "", -1},
                           {"List[x]", false, "", "", -1},
                           {"List[-1]", false, "", "", -1},
                           {"List]", false, "", "", -1},
                           {"List[2", false, "", "", -1},
                           {"[3]", false, "", "", -1}}) {
        auto path = ParseControlPath(c.text);
        // The text is printed on failure because all the cases share this line. The assertion also
        // guards the dereferences below, which a refused path must not reach.
        ASSERT_EQ(path.has_value(), c.valid) << c.text;
        if (!path) continue;
        EXPECT_EQ(path->window, c.window) << c.text;
        EXPECT_EQ(path->name, c.name) << c.text;
        EXPECT_EQ(path->item, c.item) << c.text;
    }
    // The first equals sign ends the control's name and later ones belong to the value: EditX=a=b
    // gives EditX and a=b.
    auto assignment = ParseAssignment("EditX=a=b");
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->control.name, "EditX");
    EXPECT_EQ(assignment->value, "a=b");
    // An empty value is a valid assignment, so a step can clear a field. A missing equals sign or
    // an empty name is refused.
    EXPECT_EQ(ParseAssignment("EditX=")->value, "");
    EXPECT_FALSE(ParseAssignment("EditX"));
    EXPECT_FALSE(ParseAssignment("=1"));
}

// Backslashes are doubled so that a literal backslash followed by n can be told from an escaped
// line break. Text outside ASCII passes unchanged.
TEST(TestStepsText, OneLineTextEscapesBreaksTabsAndBackslashes) {
    EXPECT_EQ(scripted_run::OneLineText("a\nb\tc\\d\re"), "a\\nb\\tc\\\\d\\re");
    EXPECT_EQ(scripted_run::OneLineText("plain ü"), "plain ü");
}

// A window with one control of each kind a step reaches, recording what its handlers saw.
class FixtureWindow : public QDialog {
public:
    // Handlers append here in the order they run, so a test can compare the sequence of signals as
    // well as their values.
    QStringList events;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QTabWidget* tabs = nullptr;
    QSpinBox* spin = nullptr;
    QGroupBox* radios = nullptr;
    QListWidget* checks = nullptr;
    QTableWidget* grid = nullptr;

    // Object names matter here: steps address the controls by them and the dump prints them.
    // Controls with no handler, such as the tabs, the check list and the grid, leave nothing in
    // the events and have to be checked by their state.
    FixtureWindow() {
        setObjectName("FormFixture");
        // The tab in the title checks that the dump escapes it, since tabs separate the dump's
        // fields.
        setWindowTitle("Fixture\tone");
        auto* layout = new QVBoxLayout(this);
        edit = Add(new QLineEdit, "EditName");
        // This signal comes on Return and also when the field loses the focus, so one text can be
        // logged more than once.
        connect(edit, &QLineEdit::editingFinished, this, [this] { Log("edit " + edit->text()); });
        combo = Add(new QComboBox, "ComboKind");
        combo->addItems({"zero", "one", "two"});
        // Qt sends this signal for a user's choice and not for a plain setCurrentIndex, so an
        // entry in the events shows that the step went the user's way.
        connect(combo, &QComboBox::activated, this,
                [this](int i) { Log("combo " + QString::number(i)); });
        tabs = Add(new QTabWidget, "TabsMain");
        auto* first = new QWidget;
        // The pages have names of their own, so that a step can pick a tab by its page as well as
        // by its number.
        first->setObjectName("PageFirst");
        auto* second = new QWidget;
        second->setObjectName("PageSecond");
        tabs->addTab(first, "First");
        tabs->addTab(second, "Second");
        auto* link = Add(new QLabel("<a href=\"go:here\">go</a>"), "LabelLink");
        connect(link, &QLabel::linkActivated, this, [this](const QString& l) { Log("link " + l); });
        // A plain label has no signal for a click, so the window watches its mouse events through
        // eventFilter.
        Add(new QLabel("Title"), "LabelTitle")->installEventFilter(this);
        spin = Add(new QSpinBox, "SpinCount");
        spin->setRange(0, 10);
        // Connected after the range is set, and sent only when the value changes, so setting the
        // box to the value it already has would log nothing.
        connect(spin, &QSpinBox::valueChanged, this,
                [this](int v) { Log("spin " + QString::number(v)); });
        radios = Add(new QGroupBox("Mode"), "RadioGroupMode");
        auto* radioLayout = new QVBoxLayout(radios);
        for (const char* caption : {"Fast", "Normal", "Best"}) {
            auto* button = new QRadioButton(caption, radios);
            radioLayout->addWidget(button);
            // One choice toggles two buttons when another was on before. Only the button that goes
            // on is logged, which gives one entry per choice.
            connect(button, &QRadioButton::toggled, this, [this, caption](bool on) {
                if (on) Log(QString("radio ") + caption);
            });
        }
        checks = Add(new QListWidget, "ListChecks");
        for (const char* caption : {"alpha", "beta"}) {
            auto* item = new QListWidgetItem(caption, checks);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws no check box for an item that has the flag but no check state, so the state
            // is set explicitly.
            item->setCheckState(Qt::Unchecked);
        }
        grid = Add(new QTableWidget(2, 2), "GridItems");
        grid->setItem(0, 0, new QTableWidgetItem("a.txt"));
        // A tab inside a cell must come out escaped in the dump, or the row would seem to have a
        // third column.
        grid->setItem(0, 1, new QTableWidgetItem("12\tB"));
        grid->setItem(1, 0, new QTableWidgetItem("b.txt"));
        grid->setItem(1, 1, new QTableWidgetItem("3 KB"));
        auto* run = new QAction("Run", this);
        run->setObjectName("ActionRun");
        run->setShortcut(QKeySequence("Ctrl+R"));
        // A shortcut works only while its action has been added to a widget. Being the action's
        // parent is not enough.
        addAction(run);
        connect(run, &QAction::triggered, this, [this] { Log("run"); });
        auto* disabled = Add(new QLineEdit, "EditLocked");
        disabled->setEnabled(false);
        // Add gives the controls their parent, and this loop places them in the layout. Taking
        // direct children only keeps the radio buttons and tab pages inside their own containers.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            layout->addWidget(w);
    }

    // The controls send signals while they go (an edit losing focus finishes its editing):
    // nothing is recorded once the window goes.
    ~FixtureWindow() override {
        // The members, events among them, are destroyed before the base class deletes the child
        // widgets, so a late signal would write to a list that is gone. The search covers nested
        // children too, as the radio buttons sit inside their group box.
        for (QObject* child : findChildren<QObject*>()) {
            child->disconnect(this);
            child->removeEventFilter(this);
        }
    }

protected:
    // The release is logged and then passed on to the base class, so the watched label still gets
    // its event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) Log("title " + watched->objectName());
        return QDialog::eventFilter(watched, event);
    }

private:
    // The window becomes the parent and so the owner of the widget. The same pointer comes back
    // with its own type, so the call can be assigned or chained.
    template <class T> T* Add(T* widget, const char* name) {
        widget->setObjectName(name);
        widget->setParent(this);
        return widget;
    }
    void Log(const QString& text) { events << text; }
};

// Runs the steps to their end (or their failure) and gives the failure code, 0 when none.
int RunSteps(const std::string& text) {
    // The driver's callback writes to this local variable, so the driver has to be deleted before
    // the function returns.
    int failure = 0;
    auto* driver =
        new TestStepsDriver(ParseTestSteps(text), [&failure](int code) { failure = code; });
    driver->Start();
    QElapsedTimer clock;
    clock.start();
    // The steps run from the event loop, which this loop keeps turning in slices of about 10 ms.
    // The limit of 8 seconds keeps a stuck driver from hanging the test.
    while (!driver->Finished() && clock.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more round delivers events that the last step left queued, so that the callers see their
    // effect.
    QApplication::processEvents();
    delete driver;
    return failure;
}

class TestStepsDriverTest : public ::testing::Test {
protected:
    // The window has to be on screen, because steps do not act on the controls of a window that is
    // not shown.
    void SetUp() override { window.show(); }
    // The application object exists before the window.
    struct Application {
        Application() { testing_support::EnsureQApplication(); }
    } application;
    // Members are built in the order they are declared, and a widget cannot be created without the
    // application object, so this has to stay below it.
    FixtureWindow window;
};

TEST_F(TestStepsDriverTest, StepsReachEachKindOfControlThroughItsUserSignals) {
    // Item numbers and values count from 0: 2 is the third radio button, Best, and GridItems[1] is
    // the second row. The tab is changed twice, once by number and once by the name of its page.
    ASSERT_EQ(RunSteps("set EditName=hello; set ComboKind=2; click TabsMain[1]; click PageFirst;"
                       "click LabelLink; click LabelTitle; set SpinCount=7; set RadioGroupMode=2;"
                       "set ListChecks[1]=1; click GridItems[1]; key Ctrl+R"),
              0);
    // Clicking the grid's row moves the focus there, so the edit reports its end once more.
    EXPECT_EQ(window.events,
              QStringList({"edit hello", "combo 2", "link go:here", "title LabelTitle", "spin 7",
                           "radio Best", "edit hello", "run"}));
    EXPECT_EQ(window.tabs->currentIndex(), 0) << "the page's tab was clicked last";
    EXPECT_EQ(window.checks->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(window.grid->currentRow(), 1);

    // The dump has one entry a line with its fields split by tabs. The searches below start with a
    // line break so that a name matches only at the start of a line.
    const std::string dump = ComposeTestDump();
    EXPECT_NE(dump.find("\nFormFixture\t1\t1\t0\t"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\tFixture\\tone\t"), std::string::npos) << "window title, escaped";
    // An item's line holds its text and ends in the word selected when it is the chosen one. The
    // line break right after zero in the next check shows that other items carry no mark.
    EXPECT_NE(dump.find("\nFormFixture/ComboKind[2]\ttwo\tselected\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/ComboKind[0]\tzero\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/TabsMain[0]\tFirst\tselected\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/RadioGroupMode[2]\tBest\tselected\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/ListChecks[1]\tbeta\tselected\n"), std::string::npos);
    // A grid row is one item with its cells as fields. The tab within the second cell appears as a
    // backslash and a t.
    EXPECT_NE(dump.find("\nFormFixture/GridItems[0]\ta.txt\t12\\tB\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/GridItems[1]\tb.txt\t3 KB\tselected\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/SpinCount\t1\t1\t0\t"), std::string::npos);
    EXPECT_NE(dump.find("\nFormFixture/ActionRun\t1\t1\t0\t0\t0\t0\t0\tRun\t"), std::string::npos);
    // Qt gives its internal widgets, such as the edit inside a spin box, names with this prefix.
    EXPECT_EQ(dump.find("qt_"), std::string::npos) << "Qt's own parts are left out";
}

// Visible and hidden are not opposites. EditPlain is invisible because its window was never shown,
// yet it is not marked hidden, while EditHidden was hidden by a call of its own.
TEST(TestStepsDump, HiddenIsSetForWindowsNotShownAndControlsHiddenThemselves) {
    testing_support::EnsureQApplication();
    QDialog never;
    never.setObjectName("FormNever");
    auto* shown = new QLineEdit(&never);
    shown->setObjectName("EditPlain");
    auto* hidden = new QLineEdit(&never);
    hidden->setObjectName("EditHidden");
    hidden->hide();
    const std::string dump = ComposeTestDump();
    // visible and hidden are the 2nd and the 11th fields.
    EXPECT_NE(dump.find("\nFormNever\t0\t"), std::string::npos) << dump;
    // A child widget that was never laid out keeps Qt's default size of 100 by 30, hence these
    // numbers.
    EXPECT_NE(dump.find("\nFormNever/EditPlain\t0\t1\t0\t0\t0\t100\t30\t\t\t0\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nFormNever/EditHidden\t0\t1\t0\t0\t0\t100\t30\t\t\t1\n"),
              std::string::npos)
        << dump;
    const size_t window = dump.find("\nFormNever\t");
    ASSERT_NE(window, std::string::npos);
    // The match begins at the line break before the name, so the search for the end of the line
    // starts one character later. The two characters before that end are the tab and the last
    // field.
    EXPECT_EQ(dump.substr(dump.find('\n', window + 1) - 2, 2), "\t1") << "the window itself";
}

// The menu has no parent and the icon belongs to the application, yet both are listed by their
// bare names, without the window prefix that the fixture's controls have.
TEST(TestStepsDump, TrayIconAndItsLooseMenuBelongToTheMainWindow) {
    testing_support::EnsureQApplication();
    QMainWindow main;
    main.setObjectName("Formkivch");
    QMenu menu;
    menu.setObjectName("PopupTray");
    QAction* quit = menu.addAction("Quit");
    quit->setObjectName("pmTrayQuit");
    bool quitChosen = false;
    QObject::connect(quit, &QAction::triggered, [&quitChosen] { quitChosen = true; });
    // Declared after the menu, the icon is destroyed first and never holds a menu that is gone.
    auto tray = std::make_unique<QSystemTrayIcon>(QApplication::instance());
    tray->setObjectName("TrayIconMain");
    tray->setToolTip("Tessaro");
    tray->setContextMenu(&menu);

    const std::string dump = ComposeTestDump();
    EXPECT_NE(dump.find("\nPopupTray\t0\t1\t"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nPopupTray[0]\tQuit\n"), std::string::npos);
    EXPECT_NE(dump.find("\npmTrayQuit\t"), std::string::npos);
    EXPECT_NE(dump.find("\nTrayIconMain\t0\t1\t0\t0\t0\t0\t0\t\tTessaro\t1\n"), std::string::npos);
    // The action is triggered although its menu was never opened and the main window is not shown.
    EXPECT_EQ(RunSteps("click pmTrayQuit"), 0);
    EXPECT_TRUE(quitChosen);
}

TEST_F(TestStepsDriverTest, KeysWithoutAShortcutGoToTheFocusedControl) {
    // The keys go to whatever has the focus, so the change of focus must be processed before the
    // steps start.
    window.activateWindow();
    window.edit->setFocus();
    QApplication::processEvents();
    // Shift+H types a capital H and i a small letter, giving Hi. None of these keys is the
    // fixture's shortcut, so they reach the edit.
    ASSERT_EQ(RunSteps("key Shift+H; key i; key Return"), 0);
    EXPECT_EQ(window.edit->text(), "Hi");
    EXPECT_EQ(window.events, QStringList({"edit Hi"})) << "Return finishes the editing";
}

// A one-line field of limited length takes what typing could put there: a longer text is cut, as
// the user's paste is, and a line break is refused, so the step fails and the field stays.
TEST_F(TestStepsDriverTest, AnEditTakesOnlyWhatItsLengthAndCheckLetTheUserType) {
    auto* field = new QLineEdit("kept", &window);
    field->setObjectName("EditOneLine");
    field->setMaxLength(5);
    // The pattern allows anything but line breaks. Without it there would be nothing to refuse the
    // first text below.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n]*")), field));
    QStringList edited;
    // Qt sends this signal for edits by the user and not for setText, so it shows which way the
    // text came in.
    QObject::connect(field, &QLineEdit::textEdited, [&edited](const QString& t) { edited << t; });
    EXPECT_EQ(RunSteps("set EditOneLine=abc\ndef"), TestStepsDriver::kFailureExitCode);
    EXPECT_EQ(field->text(), "kept");
    ASSERT_EQ(RunSteps("set EditOneLine=abcdefgh"), 0);
    EXPECT_EQ(field->text(), "abcde");
    // One entry in all: the refused text caused no edit, and the eight letters were cut to five
    // before the single edit was reported.
    EXPECT_EQ(edited, QStringList({"abcde"}));
}

// Three steps make two clicks: the first turns the box on, the second finds it on already, the
// third turns it off. A click without this comparison would undo the state asked for.
TEST_F(TestStepsDriverTest, CheckedStateByClickOnlyWhenItDiffers) {
    auto* box = new QCheckBox("Keep", &window);
    box->setObjectName("CheckBoxKeep");
    int clicks = 0;
    QObject::connect(box, &QCheckBox::clicked, [&clicks] { ++clicks; });
    ASSERT_EQ(RunSteps("set CheckBoxKeep=1; set CheckBoxKeep=1; set CheckBoxKeep=0"), 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(TestStepsDriverTest, DisabledOrHiddenWindowControlsAreWaitedForThenFail) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunSteps("set EditLocked=x"), TestStepsDriver::kFailureExitCode);
    // The failure must not come early: the driver keeps trying for its whole patience before it
    // gives up.
    EXPECT_GE(clock.elapsed(), TestStepsDriver::kPatienceMs);
    // A control that becomes enabled while the step waits is used then.
    QTimer::singleShot(300, &window,
                       [this] { window.findChild<QLineEdit*>("EditLocked")->setEnabled(true); });
    EXPECT_EQ(RunSteps("set EditLocked=late"), 0);
    EXPECT_EQ(window.findChild<QLineEdit*>("EditLocked")->text(), "late");
    // A window that is not shown is not acted on, whether named or not.
    window.hide();
    EXPECT_EQ(RunSteps("wait 0; set FormFixture/SpinCount=3"), TestStepsDriver::kFailureExitCode);
    // The value is still the initial 0, so the refused step did not touch the control on its way
    // to failing.
    EXPECT_EQ(window.spin->value(), 0);
}

// Each wait is followed by a step on the spin box. Its new value shows that the steps went on once
// the condition was met.
TEST_F(TestStepsDriverTest, WaitForWaitsForATextOrAFileThatComesLater) {
    auto* edit = window.findChild<QLineEdit*>("EditLocked");
    QTimer::singleShot(300, &window, [edit] { edit->setText("ready now"); });
    // The field is disabled all along, which does not matter for a step that just looks. Part of
    // the text is enough: ready matches ready now.
    EXPECT_EQ(RunSteps("waitfor FormFixture/EditLocked=ready; set FormFixture/SpinCount=4"), 0);
    EXPECT_EQ(edit->text(), "ready now");
    EXPECT_EQ(window.spin->value(), 4);

    testing_support::TempFolder folder;
    const std::string late = folder / "late.txt";
    QTimer::singleShot(300, &window, [late] { std::ofstream(late) << "x"; });
    EXPECT_EQ(RunSteps("waitfor file " + late + "; set FormFixture/SpinCount=5"), 0);
    EXPECT_TRUE(std::filesystem::exists(late));
    EXPECT_EQ(window.spin->value(), 5);
}

// A control's line has its visible flag in the second field, and a 0 there means not shown, even
// when the text matches, as for PanelHidden. An item's line has no such flag, so being listed is
// enough.
TEST(TestStepsDump, WhatAWaitForStepSeesInADump) {
    const std::string dump = "screen\t800\t600\n"
                             "Formkivch\t1\t1\t0\t0\t0\t800\t600\tTessaro\t\t0\n"
                             "PanelHidden\t0\t1\t0\t0\t0\t10\t10\tsoon\t\t1\n"
                             "FormImgViewer\t1\t1\t0\t5\t5\t40\t30\ta.png 40*30\t\t0\n"
                             "ListViewBrowser[0]\ttop\t\tFolder\n";
    const std::string top = "top", folder = "Folder", other = "b.png", soon = "soon";
    struct Case {
        // A null text asks only whether the control shows. Otherwise the text has to be found as
        // well, and it may stand in a later column, as Folder does. The strings pointed to are the
        // locals above, which outlive the loop.
        const char* name;
        const std::string* text;
        bool shows;
    };
    for (const Case& c : std::vector<Case>{{"Formkivch", nullptr, true},
                                           {"PanelHidden", nullptr, false},
                                           {"PanelHidden", &soon, false},
                                           {"FormImgViewer", &other, false},
                                           {"ListViewBrowser[0]", &top, true},
                                           {"ListViewBrowser[0]", &folder, true},
                                           {"ListViewBrowser[1]", nullptr, false},
                                           {"Formkivch/PanelHidden", nullptr, false}})
        EXPECT_EQ(DumpShows(dump, c.name, c.text), c.shows) << c.name;
    // The entry reads a.png 40*30, so this covers a match on part of a caption.
    const std::string caption = "a.png 40";
    EXPECT_TRUE(DumpShows(dump, "FormImgViewer", &caption));
}

// The steps only queue answers, and they are all done before the first dialog is asked for. The
// answers outlive the driver and are used up one per dialog, first in, first out.
TEST_F(TestStepsDriverTest, FileStepsAnswerTheFileDialogsInOrder) {
    scripted_run::Activate();
    ASSERT_EQ(RunSteps("file /data/a.7z; file /data/x|/data/y z; file /data/out; file"), 0);
    EXPECT_EQ(AskFileToOpen(&window, {"Open", "", "", ""}), "/data/a.7z");
    // A bar separates several files within one answer, so a blank can be part of a name.
    EXPECT_EQ(AskFilesToOpen(&window, {"Add", "", "", ""}),
              (std::vector<std::string>{"/data/x", "/data/y z"}));
    // The folder comes back with a slash at its end, although the step gave none.
    EXPECT_EQ(AskFolder(&window, {"Folder", "", "", ""}), "/data/out/");
    EXPECT_EQ(AskFileToSave(&window, {"Save", "", "", ""}), "") << "an empty answer cancels";
    EXPECT_EQ(AskFileToOpen(&window, {"Open", "", "", ""}), "") << "none queued: cancelled";
}

TEST(TestStepsQuestions, MessageDialogReportsItselfAndAStepAnswersIt) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_TRUE(main);
    scripted_run::Activate();
    int failure = 0;
    TestStepsDriver driver(ParseTestSteps("click byes"), [&failure](int code) { failure = code; });
    // The question below blocks until it is answered, so the driver has to be started first. Its
    // step then runs from the question's own event loop.
    driver.Start();
    testing::internal::CaptureStderr();
    const int answer = main->windows.FormDlg->AskWarningYesNo("Delete\tthe\nfiles?");
    // The capture ends before the checks, so that their messages reach the real error output.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, mrYes);
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(driver.Finished());
    // The report stays on one line: the tab and the line break of the message are written as
    // escapes.
    EXPECT_NE(errors.find("dialog: Warning: Delete\\tthe\\nfiles?\n"), std::string::npos) << errors;

    // Keys go to the open question, and a screenshot shows it.
    const std::string picture = user.root().path() + "question.png";
    TestStepsDriver keys(ParseTestSteps("screenshot " + picture + "; key Escape"),
                         [&failure](int code) { failure = code; });
    keys.Start();
    // Escape gives cancel, which differs from answering no.
    EXPECT_EQ(main->windows.FormDlg->AskInfoYesNo("Go on?"), mrCancel);
    EXPECT_EQ(failure, 0);
    const QImage shot(QString::fromStdString(picture));
    // The size tells that the question itself was pictured and not the main window. A missing file
    // would load as an empty image and fail here.
    EXPECT_EQ(shot.size(), main->windows.FormDlg->size());
}

TEST(TestStepsQuestions, NothingIsReportedWithoutSteps) {
    testing_support::EnsureQApplication();
    TFormDlg dialog;
    // Armed beforehand, because the message blocks until its button is pressed.
    testing_support::WhenModalOpens([](QWidget* w) { testing_support::ClickButton(w, "bok"); });
    testing::internal::CaptureStderr();
    dialog.ShowInfoMessage("Done");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file that is missing or empty gives an empty string and no error.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fake program that writes its environment to a file.
std::string EnvironmentPrinter(const testing_support::TempFolder& folder, const std::string& out) {
    // Renamed into place when whole.
    const std::string script =
        folder.Write("printenv.sh", "#!/bin/sh\nenv > '" + out + ".part' && mv '" + out +
                                        ".part' '" + out + "'\n");
    // The file needs the execute permission to be started as a program through its first line.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

TEST(TestStepsEnvironment, ProgramsStartedSeeNoTestVariablesAndANewInstanceOnlyCloses) {
    ::setenv("TESSARO_TEST_STEPS", "dump x; close", 1);
    ::setenv("TESSARO_TEST_SCREENSHOT", "/tmp/s.png", 1);
    ::setenv("TESSARO_TEST_CLOSE_AFTER_SHOW", "1", 1);
    ::setenv("TESSARO_TEST_SOMETHING_LATER", "y", 1);
    // The call takes the variables out of the process's environment and keeps their values, so
    // they have to be set before it.
    const platform::TestVariables& test = platform::TakeTestVariables();
    EXPECT_TRUE(test.any);
    EXPECT_EQ(test.steps, "dump x; close");
    EXPECT_EQ(test.screenshot, "/tmp/s.png");
    EXPECT_TRUE(test.closeAfterShow);
    EXPECT_EQ(std::getenv("TESSARO_TEST_STEPS"), nullptr);
    EXPECT_EQ(platform::TakeTestVariables().steps, "dump x; close") << "read once, kept";

    testing_support::TempFolder folder;
    auto child = platform::RunAndCapture({"/usr/bin/env"});
    ASSERT_EQ(child.exitCode, 0);
    // The whole prefix is searched for, so the variable with a name the other checks do not
    // mention has to be gone as well.
    EXPECT_EQ(child.output.find("TESSARO_TEST"), std::string::npos) << child.output;
    // The rest of the environment is still handed on. This also rules out that the check above
    // passed on empty output.
    EXPECT_NE(child.output.find("HOME="), std::string::npos);

    const std::string out = folder.path() + "env.txt";
    ASSERT_TRUE(StartNewInstance(EnvironmentPrinter(folder, out)));
    // The new instance runs on its own and is not waited for by the call, so the test polls for
    // its file.
    testing_support::WaitUntil([&] { return std::filesystem::exists(out); });
    std::istringstream lines(ReadWhole(out));
    std::vector<std::string> testLines;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("TESSARO_TEST", 0) == 0) testLines.push_back(line);
    // The steps and the screenshot are not handed on, so the new instance does not repeat them. It
    // gets just the variable that makes it close once shown.
    EXPECT_EQ(testLines, std::vector<std::string>{"TESSARO_TEST_CLOSE_AFTER_SHOW=1"});
}

// Without test variables nothing is added for a new instance, so it is not told to close after it
// is shown.
TEST(TestStepsEnvironment, AnOrdinaryRunStartsAnOrdinaryNewInstance) {
    ::unsetenv("TESSARO_TEST_STEPS");
    EXPECT_FALSE(platform::TakeTestVariables().any);
    EXPECT_TRUE(platform::NewInstanceTestEnvironment().empty());
}

} // namespace

} // namespace test_steps_driver_tests
