#include "AppTestSupport.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/OptionsPages.h"
#include "appearance/IconTables.h"
#include "browser/BrowserListModel.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace theme_graphics_window_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// The main window's controls show the pictures the theme graphics made for them.
TEST(ThemeGraphicsWindow, ControlsAndBrowserListTakeThePictures) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const MainWindowGraphics& pictures = GraphicsOf(*form);
    EXPECT_TRUE(pictures.graphics.ThemeGraphicsLoaded);
    EXPECT_EQ(pictures.graphics.NavigationImages.Count(), 55);
    EXPECT_EQ(pictures.graphics.BrowserSmallImages.Count(), 51);

    auto* back = form->designed.Get<QAbstractButton>("ctrlback");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->icon().isNull());
    EXPECT_EQ(back->iconSize(), pictures.graphics.bitmaps.bmp16_navigation_back.size());
    auto* search = form->designed.Get<QAbstractButton>("ImageListSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->icon().isNull());

    // The history menu's item of the computer view shows the computer picture.
    auto* newest = form->designed.Get<QAction>("pmh1");
    ASSERT_NE(newest, nullptr);
    ASSERT_FALSE(newest->icon().isNull());
    const QPixmap& computer = pictures.graphics.bitmaps.bmp16_computer;
    EXPECT_EQ(
        newest->icon().pixmap(computer.size()).toImage().convertToFormat(QImage::Format_ARGB32),
        computer.toImage().convertToFormat(QImage::Format_ARGB32));

    // The start shows the computer view: its rows show the drive pictures of the image list.
    BrowserListModel& model = form->browserView->Model();
    ASSERT_GT(model.rowCount(), 0);
    const QIcon icon = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    const QSize cell(pictures.graphics.BrowserSmallImages.CellSize(),
                     pictures.graphics.BrowserSmallImages.CellSize());
    bool isDrivePicture = false;
    for (int index = 6; index <= 11; ++index)
        isDrivePicture |= icon.pixmap(cell).toImage() ==
                          pictures.graphics.BrowserSmallImages.Image(index).toImage();
    EXPECT_TRUE(isDrivePicture);
}

int MagentaPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 255);
    return count;
}

std::string MagentaPng() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The started program, closed after its first show, leaves a picture of its window.
QImage StartupScreenshot(const std::string& file) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_CLOSE_AFTER_SHOW", "1", 1);
    ::setenv("TESSARO_TEST_SCREENSHOT", file.c_str(), 1);
    const auto outcome = platform::RunAndCapture({BuildProgramFolder() + "tessaro"});
    ::unsetenv("TESSARO_TEST_CLOSE_AFTER_SHOW");
    ::unsetenv("TESSARO_TEST_SCREENSHOT");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    return QImage(QString::fromStdString(file));
}

// conf.txt selects a theme whose every picture is magenta: the buttons show it; the built-in
// theme has no magenta at all.
TEST(ThemeGraphicsWindow, SelectedThemePicturesReachTheStartupWindow) {
    ScratchUser user;
    const QImage builtIn = StartupScreenshot(user.root() / "builtin.png");
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_EQ(MagentaPixels(builtIn), 0);

    const std::string theme = user.ConfFolder() + "themes/magenta/";
    const std::string png = MagentaPng();
    for (const auto* block : {&ThemeFilesBlockA(), &ThemeFilesBlockB()})
        for (const std::string& file : *block)
            testing_support::WriteScratchFile(theme + ThemeFileSubpath(file), png);
    std::ofstream(theme + "theme.txt") << "magenta\nTester\nMIT\nthemes/magenta/\n100\n$00008AFF\n"
                                          "clWindow\n$00008AFF\nclAppWorkspace\nclWindowText\n"
                                          "0000102040\n100\n6\n0\n";
    // The first two lines of conf.txt name the theme and its folder.
    std::stringstream conf;
    conf << std::ifstream(user.ConfFile()).rdbuf();
    std::string rest = conf.str();
    for (int line = 0; line < 2; ++line)
        rest.erase(0, rest.find('\n') + 1);
    std::ofstream(user.ConfFile(), std::ios::binary)
        << "\xEF\xBB\xBFthemes/magenta/theme.txt\nthemes/magenta/\n"
        << rest;

    const QImage themed = StartupScreenshot(user.root() / "themed.png");
    ASSERT_FALSE(themed.isNull());
    EXPECT_GT(MagentaPixels(themed), 2000);
}

// A command-line run that never shows the main window leaves the window's own pictures unmade,
// and makes its message boxes' pictures when a box first shows, the same as a full start makes
// them.
TEST(ThemeGraphicsWindow, AHiddenCommandLineRunMakesTheMessagePicturesWhenABoxShows) {
    ScratchUser user;
    testing_support::TempFolder folder;
    const std::string missing = folder.path() + "/no such archive.7z";
    auto hidden = ShownProgram({"tessaro", "-ext2test", missing});
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->state.exitCode, 2);
    const ThemeGraphics& made = GraphicsOf(*hidden).graphics;
    EXPECT_FALSE(made.ThemeGraphicsLoaded);
    EXPECT_TRUE(made.bitmaps.bmp16_folder.isNull());
    EXPECT_EQ(made.NavigationImages.Count(), 0);
    EXPECT_TRUE(made.bitmaps.bmpDlg_warning.isNull());
    TFormDlg& box = *hidden->windows.FormDlg;
    testing_support::WhenModalOpens([&box](QWidget*) { box.bok->click(); });
    box.ShowWarningMessage("a warning");
    EXPECT_FALSE(box.ImageDlg->pixmap().isNull());

    auto shown = ShownProgram();
    ASSERT_TRUE(shown);
    const ThemeGraphics& full = GraphicsOf(*shown).graphics;
    ASSERT_TRUE(full.ThemeGraphicsLoaded);
    for (const char* member : {"bmpDlg_info", "bmpDlg_warning", "bmpDlg_error",
                               "bmpDlg_warning_small", "bmp16_nonthemed5"}) {
        const QPixmap& picture = made.bitmaps.Get(member);
        EXPECT_FALSE(picture.isNull() && !full.bitmaps.Get(member).isNull()) << member;
        EXPECT_EQ(picture.toImage(), full.bitmaps.Get(member).toImage()) << member;
    }
    EXPECT_FALSE(made.bitmaps.bmpDlg_warning.isNull());
}

// The window of a run that was not to show it is made without its commands and look; should it
// show after all, it shows whole: the menus run their commands and the pictures are made.
TEST(ThemeGraphicsWindow, AHiddenRunsWindowShownAfterAllIsWiredAndDrawnWhole) {
    ScratchUser user;
    testing_support::TempFolder folder;
    auto hidden = ShownProgram({"tessaro", "-ext2test", folder.path() + "/missing.7z"});
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->interactionWired);
    hidden->show();
    QApplication::processEvents();
    EXPECT_TRUE(hidden->interactionWired);
    EXPECT_TRUE(GraphicsOf(*hidden).graphics.ThemeGraphicsLoaded);
    auto* back = hidden->designed.Get<QAbstractButton>("ctrlback");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->icon().isNull());
    QAction* settings = hidden->menus->Item("mDefaults");
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    EXPECT_FALSE(hidden->options->PanelOptions->isHidden());

    auto shown = ShownProgram();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->interactionWired);
}

} // namespace

} // namespace theme_graphics_window_tests
