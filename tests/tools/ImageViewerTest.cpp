/*
 * Drives the real viewer window on an offscreen screen and checks its title, picture size, current
 * row and the files on disk. A test saves pictures, lists them in the viewer's own grid, opens a
 * row and then triggers menu actions by object name. Message dialogs are answered from a script,
 * and the input form is filled in by a callback set before it opens. Order matters at the start:
 * the platform is chosen before the application exists, and the application before the first
 * widget. The last test checks the zoom arithmetic without a window.
 */
#include "config/ProgramFolders.h"
#include "i18n/LanguageTexts.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tools/Deletion.h"
#include "tools/ImageViewerLogic.h"
#include "tools/UnitImgViewer.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace image_viewer_tests {

namespace {

namespace fs = std::filesystem;

// The viewer is checked on a 1920 x 1080 screen: the offscreen platform reads its screens from a
// file, and this runs before the application is made.
const bool kScreenChosen = [] {
    const std::string platform =
        std::string("offscreen:configfile=") + TESSARO_TEST_FIXTURES + "/screen-1920x1080.json";
    // The last argument lets this replace a platform already set in the environment. The fixture's
    // constructor checks the result, so a failure here shows up in each of its tests.
    return ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1) == 0;
}();

// Answers are used up from the front, one per dialog. Once they run out, each further dialog is
// cancelled, so an unexpected question neither blocks the test nor confirms anything. Each message
// is recorded, answered or not.
class ScriptedDialogs : public MessageDialogs {
public:
    std::deque<int> answers;
    std::vector<std::string> shown;
    int Show(const MessageDialogRequest& request) override {
        shown.push_back(request.message);
        if (answers.empty()) return mrCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Linux gives ru_maxrss in kilobytes. It is the highest use of the whole process so far and never
// falls, so memory taken by earlier tests counts as well.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class ImageViewer : public ::testing::Test {
protected:
    ImageViewer() {
        EXPECT_TRUE(kScreenChosen && appMade);
        folders.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
        folders.TempFolder = temp.path() + "tmp/";
        folders.WorkFolder = folders.TempFolder + "tessaro-tmp/.tqtmp/";
        folders.DefaultWorkFolder = folders.WorkFolder;
        SetDefaultTexts(language);
        fs::create_directories(temp.path() + "pics");
        // With this key the viewer may step through the listing and change files; the tests that
        // set "UN7Z" expect both to be refused.
        viewer.ViewerBackendKey = "FILEBROWSER";
        viewer.hooks.dialogs = &dialogs;
        viewer.hooks.inputForm = &input;
        // The context is built on each call, so a test can still change a folder after the fixture
        // is made, as the failed wipe test does with ProgramFolder.
        viewer.hooks.deletionContext = [this] {
            return DeletionContext{folders, processOptions, dialogs, language};
        };
    }
    ~ImageViewer() override { viewer.hide(); }

    std::string Pic(const std::string& name) const { return temp.path() + "pics/" + name; }

    // One row of the viewer's copy of the listing per name, in this order.
    void List(const std::vector<std::string>& names) {
        StringGrid& grid = viewer.StringGridImgViewer;
        // Cutting the grid down to its heading row first makes the data rows anew when a list is
        // set.
        grid.SetRowCount(1);
        grid.SetRowCount(names.size() + 1);
        // Row 0 is the heading, so the first name is in row 1 and ViewerRow counts from 1.
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            grid.Cell(1, i + 1) = name;
            grid.Cell(2, i + 1) = fs::path(name).extension().string();
            // The size and date in the title come from these cells, not from the file: the title
            // shows "1000 B" whatever was saved.
            grid.Cell(3, i + 1) = "1000";
            grid.Cell(5, i + 1) = "2026-12-13 10:00:00";
            grid.Cell(12, i + 1) = Pic(name);
        }
    }
    void Save(const std::string& name, const QImage& image) {
        ASSERT_TRUE(image.save(QString::fromStdString(Pic(name))));
    }
    // ShowImageInViewer loads whatever row ViewerRow holds, so the row is set first.
    void Open(int row) {
        viewer.ViewerRow = row;
        viewer.showMaximized();
        viewer.ShowImageInViewer("open");
    }
    std::string Title() const { return viewer.windowTitle().toStdString(); }
    // The name has to be the object name of an existing action, since the result of findChild is
    // used directly.
    void Trigger(const char* action) { viewer.findChild<QAction*>(action)->trigger(); }

    // Made before the windows below.
    const bool appMade = (testing_support::EnsureQApplication(), true);
    testing_support::TempFolder temp;
    ProgramFolders folders;
    ProcessOptions processOptions;
    LanguageState language;
    ScriptedDialogs dialogs;
    TFormInput input;
    // Declared last, so it is destroyed first, while the dialogs, the input form and the folders
    // its hooks point to still exist.
    TFormImgViewer viewer;
};

// The length is compared first because the subtraction is unsigned and would wrap round for a text
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ImageViewer, SmallPictureOpensAtItsSizeAndZoomsOnFromAFit) {
    ASSERT_EQ(viewer.AvailableArea(), QSize(1920, 1080));
    Save("a.png", Filled(800, 600, qRgb(10, 20, 30)));
    List({"a.png"});
    Open(1);
    EXPECT_TRUE(EndsWith(Title(), "| 100%")) << Title();
    EXPECT_NE(Title().find("a.png 1000 B 2026-12-13 10:00:00 | 800*600@24 .png/PNG | 100%"),
              std::string::npos)
        << Title();
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(800, 600));
    // A fit chosen by hand also enlarges: height is the limit, so 800 * 1080 / 600 = 1440.
    Trigger("mzoomfit");
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(1440, 1080));
    // The step goes on from 100 %, not from the 180 % that the fit amounts to, so the result is
    // 115 %: 920 x 690.
    Trigger("mzoomin");
    EXPECT_TRUE(EndsWith(Title(), "| 115%")) << Title();
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(920, 690));
    Trigger("mzoomfitw");
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(1920, 1440));
    Trigger("mzoom50");
    EXPECT_TRUE(EndsWith(Title(), "| 50%")) << Title();
}

TEST_F(ImageViewer, LargePictureOpensFittedAndStopsAtFivePercent) {
    Save("big.bmp", Filled(6000, 4000, qRgb(200, 100, 50)));
    List({"big.bmp"});
    // The title takes its fit label from this action's text, so a known text is set before
    // opening.
    viewer.findChild<QAction*>("mzoomfit")->setText("Fit to screen");
    Open(1);
    EXPECT_TRUE(EndsWith(Title(), "| Fit to screen")) << Title();
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(1620, 1080));
    Trigger("mzoomout");
    EXPECT_TRUE(EndsWith(Title(), "| 87%")) << Title();
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(5220, 3480));
    // The fit counted as level 10 and the step above led to level 9. Nine more steps reach level
    // 0, which is 5 %, and the last three must change nothing.
    for (int i = 0; i < 12; ++i)
        Trigger("mzoomout");
    EXPECT_TRUE(EndsWith(Title(), "| 5%")) << Title();
    // A marker text: at the lowest level the action must not even rewrite the title.
    viewer.setWindowTitle("unchanged");
    Trigger("mzoomout");
    EXPECT_EQ(Title(), "unchanged");
    EXPECT_FALSE(viewer.ViewerBusy);
}

TEST_F(ImageViewer, ThousandPercentPaintsWithoutABitmapOfThatSize) {
    Save("big.bmp", Filled(6000, 4000, qRgb(200, 100, 50)));
    List({"big.bmp"});
    Open(1);
    // Twelve steps lead from level 10 to the highest, 22; the thirteenth has no effect.
    for (int i = 0; i < 13; ++i)
        Trigger("mzoomin");
    EXPECT_TRUE(EndsWith(Title(), "| 1000%")) << Title();
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(60000, 40000));
    // Only the window is grabbed. A bitmap of 60000 x 40000 at four bytes a pixel would take 9.6
    // GB, so the memory check below fails if the whole picture is ever scaled at once.
    const QImage shown = viewer.grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu,
              qRgb(200, 100, 50) & 0xFFFFFFu);
    EXPECT_LT(PeakMegabytes(), 1024);
}

TEST_F(ImageViewer, StepsOverFilesThatAreNoPicturesAndStopsAtTheEnds) {
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("3.bmp", Filled(12, 10, qRgb(3, 3, 3)));
    Save("5.jpg", Filled(14, 10, qRgb(5, 5, 5)));
    std::ofstream(Pic("2.txt")) << "text";
    List({"1.png", "2.txt", "3.bmp", "4.png", "5.jpg"}); // 4.png does not exist
    Open(1);
    Trigger("mback"); // nothing before the first
    EXPECT_EQ(viewer.ViewerRow, 1);
    // Row 2 is a text file, so the step lands on row 3. The next one passes over the missing 4.png
    // to row 5.
    Trigger("mfwd");
    EXPECT_EQ(viewer.ViewerRow, 3);
    Trigger("OpenNextarrow");
    EXPECT_EQ(viewer.ViewerRow, 5);
    Trigger("mfwd"); // the last stays
    EXPECT_EQ(viewer.ViewerRow, 5);
    EXPECT_NE(Title().find("14*10"), std::string::npos) << Title();
    Trigger("mfirst");
    EXPECT_EQ(viewer.ViewerRow, 1);
    Trigger("mlast");
    EXPECT_EQ(viewer.ViewerRow, 5);
    Trigger("OpenPrevarrow");
    EXPECT_EQ(viewer.ViewerRow, 3);

    viewer.ViewerBackendKey = "UN7Z"; // inside an archive: no stepping
    Trigger("mfwd");
    EXPECT_EQ(viewer.ViewerRow, 3);
}

TEST_F(ImageViewer, UndecodableAndMissingFilesSayWhy) {
    std::ofstream(Pic("bad.png")) << "not a picture at all";
    List({"bad.png", "gone.png"});
    Open(1);
    EXPECT_TRUE(EndsWith(Title(), "CANNOT DISPLAY IMAGE")) << Title();
    EXPECT_FALSE(viewer.ImageViewer->isVisible());
    viewer.ViewerRow = 2;
    viewer.ShowImageInViewer("open");
    EXPECT_TRUE(EndsWith(Title(), "FILE NOT FOUND")) << Title();
    // A failed load has to clear the busy flag too, because a rename given while it is set is held
    // back.
    EXPECT_FALSE(viewer.ViewerBusy);
}

TEST_F(ImageViewer, DelMovesThePictureToTheTrashAndShowsTheNextOne) {
    // Sends the trash into the test's own folder instead of the user's. The variable stays set for
    // the rest of the process.
    const std::string data = temp.path() + "data";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("2.png", Filled(20, 10, qRgb(2, 2, 2)));
    List({"1.png", "2.png"});
    Open(2);
    dialogs.answers = {mrYes};
    Trigger("mtrash");
    EXPECT_FALSE(fs::exists(Pic("2.png")));
    EXPECT_TRUE(fs::exists(data + "/Trash/files/2.png"));
    EXPECT_EQ(viewer.ViewerRow, 1); // no next one: the last existing picture
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_NE(dialogs.shown[0].find("2.png"), std::string::npos);

    // The same kind of command with the answer No has to leave the file where it is.
    dialogs.answers = {mrNo};
    Trigger("mquickdelete");
    EXPECT_TRUE(fs::exists(Pic("1.png")));
}

TEST_F(ImageViewer, FailedWipeIsReportedAndTheViewerStaysOnThePicture) {
    // An engine that refuses, as kiv does when it cannot remove a file.
    const std::string engineFolder = temp.path() + "engine/";
    fs::create_directories(engineFolder);
    std::ofstream(engineFolder + "kiv")
        << "#!/bin/sh\necho 'kiv: cannot wipe the file' >&2\nexit 2\n";
    fs::permissions(engineFolder + "kiv", fs::perms::owner_all);
    folders.ProgramFolder = engineFolder;
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("2.png", Filled(20, 10, qRgb(2, 2, 2)));
    List({"1.png", "2.png"});
    Open(1);
    dialogs.answers = {mrYes};
    Trigger("mzerodelete");
    EXPECT_TRUE(fs::exists(Pic("1.png")));
    EXPECT_EQ(viewer.ViewerRow, 1);
    // The first message is the question, the second the failure, which has to carry the engine's
    // own words.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[1].find("cannot wipe"), std::string::npos) << dialogs.shown[1];
}

TEST_F(ImageViewer, RenameKeepsBothFilesOnATakenNameAndRefusesBadNames) {
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("2.png", Filled(20, 10, qRgb(2, 2, 2)));
    List({"1.png", "2.png"});
    Open(1);
    auto renameTo = [&](const std::string& name) {
        // The callback is set before the action is triggered, because the rename opens a modal
        // form that has to be filled in while it runs. That form must be a TFormInput, as the cast
        // does not check it.
        testing_support::WhenModalOpens([name](QWidget* window) {
            auto* form = static_cast<TFormInput*>(window);
            form->SetQueryText(QString::fromStdString(name));
            form->ButtonPanelInputOK->click();
        });
        Trigger("mrename");
    };
    renameTo("2.png");
    EXPECT_TRUE(fs::exists(Pic("1.png")));
    // 2.png was saved 20 wide and 1.png 10 wide, so the width tells which picture is under the
    // name.
    EXPECT_EQ(QImage(QString::fromStdString(Pic("2.png"))).width(), 20); // not replaced
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find("already exists"), std::string::npos) << dialogs.shown[0];
    // A refused rename leaves no path to return to; one is set only after the successful rename
    // below.
    EXPECT_TRUE(viewer.ViewerReturnPath.empty());

    renameTo("a|b.png");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[1].find("is not a valid name."), std::string::npos);
    EXPECT_TRUE(fs::exists(Pic("1.png")));

    renameTo("one.png");
    EXPECT_TRUE(fs::exists(Pic("one.png")));
    EXPECT_FALSE(fs::exists(Pic("1.png")));
    EXPECT_EQ(viewer.ViewerReturnPath, Pic("one.png"));
    EXPECT_EQ(viewer.result(), TFormImgViewer::kResultReselect);
}

TEST_F(ImageViewer, ARenameGivenWhileAPictureLoadsRunsOnceItHasLoaded) {
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    List({"1.png"});
    Open(1);
    bool asked = false;
    testing_support::WhenModalOpens([&](QWidget* window) {
        asked = true;
        auto* form = static_cast<TFormInput*>(window);
        form->SetQueryText("one.png");
        form->ButtonPanelInputOK->click();
    });
    // Set by hand to imitate a load in progress. The rename has to be kept for later, not run at
    // once and not dropped.
    viewer.ViewerBusy = true; // a picture is loading
    Trigger("mrename");
    EXPECT_FALSE(asked);
    viewer.ShowImageInfo(0); // the load ends
    // The held rename runs from the event loop, so events are processed until the new file
    // appears. The limit of 1000 rounds makes a lost rename fail instead of hanging.
    for (int i = 0; i < 1000 && !fs::exists(Pic("one.png")); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fs::exists(Pic("one.png")));
    EXPECT_FALSE(fs::exists(Pic("1.png")));
}

TEST_F(ImageViewer, ImmersiveModeTakesTheWholeScreenAndEscGoesBack) {
    Save("a.png", Filled(3000, 1000, qRgb(9, 9, 9)));
    List({"a.png"});
    Open(1);
    Trigger("EnterImmersive");
    EXPECT_TRUE(viewer.Immersive());
    // Width is the limit on this wide picture: 1000 * 1920 / 3000 = 640.
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(1920, 640));
    Trigger("ExitImmersive");
    EXPECT_FALSE(viewer.Immersive());
    EXPECT_TRUE(viewer.isVisible());
}

// Sends the event at a horizontal position given in window coordinates, halfway down. The window
// has to be an ancestor of the target for mapFrom to work. A release reports no button as still
// held, the other types report the left one.
void Mouse(QWidget* target, QEvent::Type type, int windowX, QWidget* window) {
    const QPoint local = target->mapFrom(window, QPoint(windowX, window->height() / 2));
    testing_support::SendMouse(target, type, local, Qt::LeftButton,
                               type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
}

TEST_F(ImageViewer, EdgeClicksStepDoubleClickGoesImmersiveEscBacksOut) {
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("2.png", Filled(20, 10, qRgb(2, 2, 2)));
    List({"1.png", "2.png"});
    Open(1);
    QWidget* area = viewer.ScrollBoxViewer->viewport();
    // A release near the right edge steps forward, one near the left edge steps back, and one in
    // the middle does nothing.
    Mouse(area, QEvent::MouseButtonRelease, viewer.width() - 10, &viewer);
    EXPECT_EQ(viewer.ViewerRow, 2);
    Mouse(area, QEvent::MouseButtonRelease, 10, &viewer);
    EXPECT_EQ(viewer.ViewerRow, 1);
    Mouse(area, QEvent::MouseButtonRelease, viewer.width() / 2, &viewer);
    EXPECT_EQ(viewer.ViewerRow, 1);
    Mouse(area, QEvent::MouseButtonDblClick, viewer.width() / 2, &viewer);
    EXPECT_TRUE(viewer.Immersive());
    Trigger("ExitImmersive");
    EXPECT_FALSE(viewer.Immersive());
    EXPECT_TRUE(viewer.isVisible());
    // The same action works in two stages: the first use only left immersive mode, this one closes
    // the window.
    Trigger("ExitImmersive");
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.ImageViewer->Picture().isNull()); // nothing held once closed
}

TEST_F(ImageViewer, InsideAnArchiveOnlyShowsAndZooms) {
    Save("1.png", Filled(10, 10, qRgb(1, 1, 1)));
    Save("2.png", Filled(20, 10, qRgb(2, 2, 2)));
    List({"1.png", "2.png"});
    viewer.ViewerBackendKey = "UN7Z";
    viewer.ShowFileItems(false);
    Open(1);
    for (const char* item : {"mrename", "mupdate", "mfwd", "mback", "mfirst", "mlast"})
        EXPECT_FALSE(viewer.findChild<QAction*>(item)->isVisible()) << item;
    EXPECT_FALSE(viewer.mdelete->menuAction()->isVisible());
    // A Yes is kept ready so that a deletion that did ask would go through and be noticed. Nothing
    // may be asked at all.
    dialogs.answers = {mrYes};
    for (const char* action : {"mtrash", "mrename", "mfwd", "mlast", "mupdate"})
        Trigger(action);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(fs::exists(Pic("1.png")));
    EXPECT_EQ(viewer.ViewerRow, 1);
    Trigger("mzoom200");
    EXPECT_EQ(viewer.ImageViewer->size(), QSize(20, 20));
    viewer.ShowFileItems(true);
    EXPECT_TRUE(viewer.findChild<QAction*>("mrename")->isVisible());
}

// ApplyZoomMode returns false at either end of the levels, 0 and 22, and leaves the level alone on
// a word it does not know. A fit word gives a level beyond that range, such as 31 for "fith".
TEST(ImageViewerRules, ZoomWordsAndLevels) {
    int level = 10;
    EXPECT_TRUE(ApplyZoomMode("in", level));
    EXPECT_EQ(level, 11);
    level = 22;
    EXPECT_FALSE(ApplyZoomMode("in", level));
    level = 0;
    EXPECT_FALSE(ApplyZoomMode("out", level));
    for (auto [word, expected] : {std::pair{"20", 2}, {"33", 4}, {"300", 17}, {"fith", 31}}) {
        level = 10;
        ApplyZoomMode(word, level);
        EXPECT_EQ(level, expected) << word;
    }
    level = 7;
    ApplyZoomMode("sideways", level);
    EXPECT_EQ(level, 7);
    const FitLabels labels{"fit", "height", "width"};
    level = kZoomFitHeight;
    // The height is made to fill the area: 100 * 400 / 1000 = 40 across. The level passed in is
    // also set back to 10, so the next step in or out starts from 100 %.
    const DisplaySize tall = ComputeDisplaySize(level, 100, 1000, 500, 400, labels);
    EXPECT_EQ(tall.w, 40);
    EXPECT_EQ(tall.h, 400);
    EXPECT_EQ(tall.label, "height");
    EXPECT_EQ(level, 10);
    level = 0;
    const DisplaySize tiny = ComputeDisplaySize(level, 20, 20, 500, 400, labels);
    EXPECT_EQ(tiny.w, 2); // 5 % of 20 is 1, raised to 2
}

} // namespace

} // namespace image_viewer_tests
