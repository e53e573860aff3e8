/*
 * Starts the program with different arguments and settings and checks what it creates, shows,
 * scales, saves and returns. CreatedProgram stops after the windows are built, ShownProgram goes
 * on through the first show, and RunProgram covers a whole run with its exit code. Tests that need
 * their own theme values go through PrepareConf, which makes a first run write the settings file
 * and then changes it for the next start. Several tests show the window again to check that work
 * belonging to the first show is not repeated.
 */
#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/OptionsPages.h"
#include "app/start/StartupRules.h"
#include "appearance/SystemColors.h"
#include "config/ConfFile.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "platform/SystemPrograms.h"
#include "tasks/UnitGwrap.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDrop.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace main_window_start_tests {

using namespace app_test;

namespace {

// Compared as a whole vector, so a window that is missing, doubled or out of place fails the test.
const std::vector<std::string> kCreationOrder = {
    "TFormKivch", "TFormDrop",  "TFormInput",   "TFormPW",       "TFormPM",    "TFormKF",
    "TFormAdvf",  "TFormWeb",   "TFormImgRes",  "TFormImgCrop",  "TFormPaths", "TFormSelect",
    "TFormDlg",   "TFormGwrap", "TFormComment", "TFormImgViewer"};

// Children are listed in the order in which they were added to the main window, so the result
// tells the creation order. Only direct children that are dialogs count; panels and other helpers
// are passed over.
std::vector<std::string> CreatedWindowClasses(TFormKivch& main) {
    std::vector<std::string> classes = {main.metaObject()->className()};
    for (QObject* child : main.children()) {
        if (qobject_cast<QDialog*>(child) != nullptr)
            classes.push_back(child->metaObject()->className());
    }
    return classes;
}

// Writes conf.txt again with changed theme values.
template <class Change> void RewriteConf(const std::string& path, Change change) {
    // The ASSERT macros return from the function they stand in, so a failed read leaves the file
    // as it was, and the helper has to return void.
    Settings settings;
    ThemeSettings theme;
    ConfHooks hooks;
    ProcessOptions processOptions;
    ConfReadContext context{hooks, processOptions};
    // Saving writes the whole set of values, so the file must have been read completely; otherwise
    // defaults would replace what was not read.
    ASSERT_EQ(ReadConfFile(path, settings, theme, context, false).status, ConfReadStatus::Complete);
    change(settings, theme);
    ASSERT_TRUE(SaveConfFile(path, settings, theme, hooks));
}

// A first run writes the defaults; the test then changes them for the next run.
template <class Change> void PrepareConf(const ScratchUser& user, Change change) {
    {
        // The inner block destroys the first window before the file is changed. Closing saves the
        // settings, so a change made earlier would be overwritten.
        auto first = ShownProgram();
        ASSERT_NE(first, nullptr);
        first->close();
    }
    RewriteConf(user.ConfFile(), change);
}

} // namespace

// Creation alone is checked here: the full set of windows exists and is owned by the main window
// while nothing is visible yet.
TEST(MainWindowStart, CreatesTheSixteenWindowsOnceInOrderOwnedByTheMainWindow) {
    ScratchUser user;
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    TFormKivch& main = *session.mainWindow;
    EXPECT_EQ(main.objectName(), "Formkivch");
    EXPECT_EQ(CreatedWindowClasses(main), kCreationOrder);

    // One task-bar entry: every other window has the main window as its owner.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Secondary windows are top-level too, but they have a parent. The main window must be the
        // only one without.
        if (window->parentWidget() == nullptr && window->isWindow()) {
            EXPECT_EQ(window, &main) << window->metaObject()->className();
        }
    }
    for (QWidget* window : WindowsInScalingOrder(main)) {
        ASSERT_NE(window, nullptr);
        if (window != &main) {
            EXPECT_EQ(window->parentWidget(), &main);
        }
    }
    EXPECT_FALSE(main.isVisible()) << "nothing is shown before the first show";
}

// The switch is taken from the argument after the program name. In small letters it ends the start
// with code 0 and just the main window built; in capitals it is no switch and all sixteen windows
// are created.
TEST(MainWindowStart, FirstStageSwitchEndsBeforeAnyOtherWindowAndIsCaseSensitive) {
    ScratchUser user;
    ProgramSession ended = CreatedProgram({"tessaro", "-add2multi", "/tmp/item"});
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(CreatedWindowClasses(*ended.mainWindow), std::vector<std::string>{"TFormKivch"});

    ProgramSession normal = CreatedProgram({"tessaro", "-ADD2MULTI", "/tmp/item"});
    EXPECT_FALSE(normal.ended);
    EXPECT_EQ(CreatedWindowClasses(*normal.mainWindow).size(), 16u);
}

// Checks the state after the first show, then repeats the show and compares the table sizes.
TEST(MainWindowStart, FirstShowRunsOnceAndShowsTheBrowser) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    const AppState& state = main->state;
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(state.flags.MainWindowActive);
    EXPECT_TRUE(state.flags.MainWindowReady);
    EXPECT_EQ(state.pages.CurrentPage, "open");
    EXPECT_FALSE(main->browser->PanelOpen->isHidden());
    EXPECT_TRUE(main->PanelIntro->isHidden());
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile()));
    // The start place of a new user is the computer view.
    EXPECT_EQ(main->windowTitle(), "Computer's root");

    // The preset captions come from the shipped presets' names.
    EXPECT_EQ(main->menus->Item("mprofilenormal7z")->text(), "High compression, 7Z");
    EXPECT_GT(state.StringGridBookmarks.RowCount(), 1u);
    // The drives are read at the first show; the root is always one of them.
    EXPECT_TRUE(std::any_of(state.browserView.DriveTable.begin(),
                            state.browserView.DriveTable.end(),
                            [](const auto& drive) { return drive.mountPoint == "/"; }));

    // Later shows repeat nothing: the bookmarks and drives are not read in a second time.
    const size_t bookmarks = state.StringGridBookmarks.RowCount();
    // Reading bookmarks or drives again would add rows, so the counts are taken before the repeat.
    const size_t drives = state.browserView.DriveTable.size();
    main->hide();
    main->show();
    // Called directly as well, so the guard is tested apart from the show event.
    main->FormShow();
    QApplication::processEvents();
    EXPECT_EQ(state.StringGridBookmarks.RowCount(), bookmarks);
    EXPECT_EQ(state.browserView.DriveTable.size(), drives);
}

// The settings file is removed first, and the work folder gets a subfolder with a file in it, so
// closing has to write the one and delete the other with its contents.
TEST(MainWindowStart, ClosingSavesConfAndRemovesTheWorkFolder) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    std::filesystem::remove(user.ConfFile());
    std::filesystem::create_directories(user.WorkFolder() + "preview");
    // The path is relative to the scratch root and must lead to the same preview folder that was
    // created through WorkFolder() above.
    user.root().Write("cache/tessaro/tessaro-tmp/.tqtmp/preview/file.txt", "x");
    main->close();
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile()));
    EXPECT_FALSE(std::filesystem::exists(user.WorkFolder()));
    EXPECT_FALSE(main->state.flags.MainWindowActive);
}

TEST(MainWindowStart, ClosingWithoutSaveLeavesConfAlone) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    std::filesystem::remove(user.ConfFile());
    // With this flag off, closing must not write the file; as it was removed above, its absence is
    // the proof.
    main->state.flags.SaveStateOnClose = false;
    main->close();
    EXPECT_FALSE(std::filesystem::exists(user.ConfFile()));
}

// One set of options is reused for three runs: a normal close, an exception during the start, and
// a first-stage switch that ends before anything is shown.
TEST(MainWindowStart, RunProgramEndsWithZeroAfterANormalCloseAndNonZeroAfterAFailedStart) {
    ScratchUser user;
    testing_support::EnsureQApplication();
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = BuildProgramFolder();
    // A timer of zero puts the close into the event queue, so it happens once the event loop runs
    // and not inside this callback. Passing the form as context drops the call if the form is
    // destroyed first.
    options.afterFirstShow = [](TFormKivch& form) {
        QTimer::singleShot(0, &form, [&form] { form.close(); });
    };
    EXPECT_EQ(RunProgram(options), 0);
    EXPECT_TRUE(std::filesystem::exists(user.ConfFile()));

    // The exception must not leave RunProgram; it becomes the failure exit code, which has to
    // differ from the 0 of a normal end.
    options.afterFirstShow = [](TFormKivch&) { throw std::runtime_error("no windows"); };
    EXPECT_EQ(RunProgram(options), kStartupFailureExitCode);
    EXPECT_NE(kStartupFailureExitCode, 0);

    options.arguments = {"tessaro", "-ext2multitest", "archive.7z"};
    // Reaching this callback fails the test, as a first-stage instance must never get as far as
    // the first show.
    options.afterFirstShow = [](TFormKivch&) { FAIL() << "a first-stage instance shows nothing"; };
    EXPECT_EQ(RunProgram(options), 0);
}

TEST(MainWindowStart, ZoomScalesEveryWindowOnce) {
    ScratchUser user;
    PrepareConf(user, [](Settings&, ThemeSettings& theme) { theme.current.zoom = 125; });
    testing_support::EnsureQApplication();
    // The application font is the measure for the expected sizes, so the test does not depend on
    // the font of the machine.
    const double base = QApplication::font().pointSizeF();
    ProgramSession session = CreatedProgram();
    ASSERT_FALSE(session.ended);
    // A control of a secondary window with a size and a font of its own: the main window owns
    // that window, but the control is scaled with its own window only.
    auto* bar = new QFrame(session.mainWindow->windows.FormGwrap);
    // The bar has to exist before the first show, where the scaling is done. That is why the test
    // starts from CreatedProgram and calls FormShow itself.
    bar->setFixedHeight(40);
    QFont font = bar->font();
    font.setPointSizeF(10);
    bar->setFont(font);
    session.mainWindow->FormShow();
    QApplication::processEvents();
    std::unique_ptr<TFormKivch> main = std::move(session.mainWindow);
    ASSERT_EQ(main->state.theme.current.zoom, 125);
    for (QWidget* window : WindowsInScalingOrder(*main)) {
        EXPECT_DOUBLE_EQ(window->font().pointSizeF(), base * 1.25)
            << window->objectName().toStdString();
    }
    EXPECT_EQ(bar->minimumHeight(), 50);
    EXPECT_DOUBLE_EQ(bar->font().pointSizeF(), 12.5);
    EXPECT_EQ(main->browser->PanelListBar->height(), 50);
    EXPECT_EQ(main->browser->PanelListBar->minimumHeight(), 50);
    EXPECT_EQ(main->archive->PanelActAdd->minimumHeight(), 60);

    // Showing the window again must not multiply the sizes a second time.
    main->hide();
    main->show();
    main->FormShow();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(main->font().pointSizeF(), base * 1.25);
    EXPECT_EQ(main->browser->PanelListBar->minimumHeight(), 50);
}

// No settings file is prepared, so this is the default zoom. The 40 here is the unscaled height
// behind the 50 in the test above.
TEST(MainWindowStart, ZoomOf100ScalesNothing) {
    ScratchUser user;
    testing_support::EnsureQApplication();
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    EXPECT_DOUBLE_EQ(main->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(main->browser->PanelListBar->minimumHeight(), 40);
}

namespace {

void ExpectOpacity(TFormKivch& main, double expected) {
    // The tolerance is just over half a step of 1/255. An opacity of 0.5 lies 0.00196 from both
    // 127/255 and 128/255 and passes, while being a whole step off, 0.0039, fails.
    EXPECT_NEAR(main.windowOpacity(), expected, 0.002) << "main window";
    for (QWidget* window : WindowsFollowingOpacity(main)) {
        EXPECT_NEAR(window->windowOpacity(), expected, 0.002) << window->objectName().toStdString();
    }
    // Checked against its own fixed value on every call, so a change that also reached the drop
    // window would show up.
    EXPECT_NEAR(main.windows.FormDrop->windowOpacity(), 0.5, 0.002)
        << "the drop window keeps its own";
}

} // namespace

// The checked values follow (155 + value) / 255: 80 gives 235/255, 100 gives 1.0 and 1 gives
// 156/255. Even the lowest setting tried leaves the windows well visible.
TEST(MainWindowStart, OpacityFromConfAndFromTheControlReachesTheListedWindows) {
    ScratchUser user;
    PrepareConf(user, [](Settings&, ThemeSettings& theme) { theme.current.opacity = 80; });
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    // Fourteen is the sixteen created windows less the main and the drop window, which
    // ExpectOpacity checks separately.
    EXPECT_EQ(WindowsFollowingOpacity(*main).size(), 14u);
    ExpectOpacity(*main, 235 / 255.0);
    EXPECT_EQ(main->options->SpinEditOpacity->value(), 80);

    // Setting the value is enough; the windows change at once, without the OK button.
    main->options->SpinEditOpacity->setValue(100);
    ExpectOpacity(*main, 1.0);
    main->options->SpinEditOpacity->setValue(1);
    ExpectOpacity(*main, 156 / 255.0);
}

TEST(MainWindowStart, AdministratorMenuFollowsTheUsersRights) {
    ScratchUser user;
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    // The expectation is taken from the process itself, so the test holds both for root and for an
    // ordinary user.
    const bool admin = ::geteuid() == 0;
    EXPECT_EQ(main->menus->mroot->menuAction()->isVisible(), admin);
    EXPECT_EQ(main->menus->mroot->title(), admin ? "<ADMIN>" : "");
    // Run as administrator needs pkexec here.
    EXPECT_EQ(main->menus->Item("mAdmin")->isVisible(),
              !platform::FindSystemProgram(platform::SystemProgramKind::RunAs).empty());
}

// With tab style 1 the underline widgets are shown and the title markers hidden. The tab digits
// and the title colour must also arrive in the secondary windows, which keep a tabLook of their
// own.
TEST(MainWindowStart, LinkTabStyleShowsUnderlinesAndHandsTheStyleOn) {
    ScratchUser user;
    PrepareConf(user, [](Settings&, ThemeSettings& theme) {
        theme.current.digit(ThemeDigit::TabStyle) = 1;
        theme.current.digit(ThemeDigit::TabHighlightStyle) = 4;
    });
    auto main = ShownProgram();
    ASSERT_NE(main, nullptr);
    for (const char* link : {"Shapelinkadd1", "Shapelinkextract4", "Shapelinkapps2"}) {
        // Looked up by object name; isHidden() is used because these widgets sit on pages that may
        // themselves be hidden.
        auto* widget = main->findChild<QWidget*>(link);
        ASSERT_NE(widget, nullptr) << link;
        EXPECT_FALSE(widget->isHidden()) << link;
        EXPECT_EQ(widget->minimumHeight(), main->state.sizes.LinkLineSize + 2) << link;
    }
    for (const char* marker : {"ShapeTitleAddb1", "ShapeTitleExtractb2", "ShapeTitleAppsb1"}) {
        auto* widget = main->findChild<QWidget*>(marker);
        ASSERT_NE(widget, nullptr) << marker;
        EXPECT_TRUE(widget->isHidden()) << marker;
    }
    EXPECT_EQ(main->windows.FormPM->tabLook.tabStyle, 1);
    EXPECT_EQ(main->windows.FormGwrap->tabLook.tabHighlightStyle, 4);
    EXPECT_EQ(main->windows.FormGwrap->tabLook.colors.titleBar, main->state.palette.accentShade5);
    auto* titleBar = main->findChild<QWidget*>("PanelTitleAdd");
    // The palette entry is turned into a real colour with the program's system colours before it
    // is compared with the widget's.
    EXPECT_EQ(titleBar->palette().color(QPalette::Window),
              ToQColor(main->state.palette.accentShade5, main->state.systemColors));
}

} // namespace main_window_start_tests
