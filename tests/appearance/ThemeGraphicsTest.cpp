/*
 * Loads theme pictures into ThemeGraphics and compares the resulting pixels, sizes and list
 * lengths. LoadThemeGraphics() takes the built-in icons from the build's icon folder, lets a
 * theme's files replace them, brings them to size and fills the navigation list. The browser lists
 * and the grid cells are then made from the loaded pictures. Test themes are painted magenta, so
 * that a centre pixel tells where a picture came from. Once ThemeGraphicsLoaded is set, a further
 * load does nothing until the flag is cleared.
 */
#include "appearance/ThemeGraphics.h"

#include "support/QtApp.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <filesystem>
#include <gtest/gtest.h>

namespace theme_graphics_tests {

namespace {

using testing_support::TempFolder;

std::string IconsFolder() {
    // Ends with a slash because callers append the icon's subpath directly.
    return std::string(TESSARO_BUILD_DIR) + "/res/share/icons/";
}

// A PNG of one colour.
std::string PngBytes(const QColor& color, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the whole PNG once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

QColor CentreColor(const QPixmap& picture) {
    const QImage image = picture.toImage();
    // For an even side this is the pixel right of and below the middle, (16, 16) for 32. Scaling
    // leaves the centre of a one-colour picture as it was, whatever happens at its edges.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A theme whose every picture is magenta, less the files named in missing.
void WriteMagentaTheme(const TempFolder& folder, const std::vector<std::string>& missing = {}) {
    // All files get the same side, so the loader has to bring the pictures to the sizes of their
    // members.
    const std::string png = PngBytes(Qt::magenta, 32);
    for (const auto* block : {&ThemeFilesBlockA(), &ThemeFilesBlockB()})
        for (const std::string& file : *block)
            if (std::find(missing.begin(), missing.end(), file) == missing.end())
                folder.Write("themes/magenta/" + ThemeFileSubpath(file), png);
}

// The icons come from the build, the theme from the test's own folder. With main-embedded that
// folder can stay empty, because no theme files are needed.
ThemeGraphicsInputs Inputs(const TempFolder& folder, const std::string& themeName = "magenta") {
    ThemeGraphicsInputs inputs;
    inputs.iconsFolder = IconsFolder();
    inputs.themeBaseFolder = folder.path();
    inputs.themeFolder = "themes/" + themeName + "/";
    inputs.themeName = themeName;
    return inputs;
}

class ThemeGraphicsTest : public ::testing::Test {
protected:
    // QPixmap can only be used once a GUI application object exists.
    void SetUp() override { testing_support::EnsureQApplication(); }
};

TEST_F(ThemeGraphicsTest, BuiltInSetsAreCompleteAtTheirSizes) {
    for (const IconMemberInfo& member : IconMemberTable()) {
        // Apart from this set, each member must have both a light and a dark file.
        if (member.set == IconSet::ToolbarCopy) continue;
        for (bool dark : {false, true}) {
            const QImage image(
                QString::fromStdString(IconsFolder() + BuiltInIconSubpath(member, dark)));
            ASSERT_FALSE(image.isNull()) << member.name;
            const int side = BuiltInIconSide(member.set);
            EXPECT_EQ(image.size(), QSize(side, side)) << member.name;
        }
    }
}

TEST_F(ThemeGraphicsTest, BuiltInThemeSetsEveryMemberAndScalesIt) {
    TempFolder folder;
    ThemeGraphics graphics;
    ThemeGraphicsInputs inputs = Inputs(folder, "main-embedded");
    // At base 150, index 3 gives 36 and index 0 gives 24, which is 24 and 16 at base 100. The cell
    // of 40 is wider than the 36-pixel icons and sets the size of the navigation images.
    inputs.uiSizeBase = 150;
    inputs.smallIconSizeIndex = 3;
    inputs.smallCellSize = 40;
    // A drive picture chosen earlier must not survive the load: the entry is expected to change to
    // the generic file picture.
    graphics.driveBitmaps["/"] = "bmp16_drive_local";
    EXPECT_EQ(LoadThemeGraphics(graphics, inputs), ThemeGraphicsOutcome::Loaded);
    EXPECT_TRUE(graphics.ThemeGraphicsLoaded);
    EXPECT_FALSE(graphics.ThemeGraphicsBusy);
    EXPECT_EQ(graphics.sizes.SmallIconSize, 36);
    EXPECT_EQ(graphics.sizes.ToolbarIconSize, 36);
    EXPECT_EQ(graphics.sizes.LargeIconSize, 144);
    for (const IconMemberInfo& member : IconMemberTable()) {
        const QPixmap& picture = graphics.bitmaps.Get(member.name);
        ASSERT_FALSE(picture.isNull()) << member.name;
        const int side = SizeOfClass(graphics.sizes, member.size);
        EXPECT_EQ(picture.size(), QSize(side, side)) << member.name;
    }
    EXPECT_TRUE(graphics.bitmaps.bmpThemePreview.isNull());
    EXPECT_EQ(graphics.driveBitmaps["/"], "bmp16_file_generic");
    EXPECT_EQ(graphics.NavigationImages.Count(), 55);
    EXPECT_EQ(graphics.NavigationImages.Image(54).size(), QSize(40, 40));

    // Loaded: a second call changes nothing; after clearing the flag everything is made again.
    graphics.bitmaps.bmp16_folder = QPixmap();
    EXPECT_EQ(LoadThemeGraphics(graphics, inputs), ThemeGraphicsOutcome::NotRun);
    EXPECT_TRUE(graphics.bitmaps.bmp16_folder.isNull());
    graphics.ThemeGraphicsLoaded = false;
    inputs.smallIconSizeIndex = 0;
    EXPECT_EQ(LoadThemeGraphics(graphics, inputs), ThemeGraphicsOutcome::Loaded);
    EXPECT_EQ(graphics.bitmaps.bmp16_folder.size(), QSize(24, 24));
}

// The built-in pictures are read side by side: each member must still get its own file's picture,
// in both sets.
TEST_F(ThemeGraphicsTest, EveryBuiltInMemberHoldsItsOwnFile) {
    TempFolder folder;
    // One value on either side of the limit of 128, so both icon sets are read.
    for (int luminance : {200, 50}) {
        const bool dark = luminance <= 128;
        ThemeGraphics graphics;
        ThemeGraphicsInputs inputs = Inputs(folder, "main-embedded");
        inputs.windowLuminance = luminance;
        ASSERT_EQ(LoadThemeGraphics(graphics, inputs), ThemeGraphicsOutcome::Loaded);
        int compared = 0;
        for (const IconMemberInfo& member : IconMemberTable()) {
            if (member.set == IconSet::ToolbarCopy || member.set == IconSet::Dialog) continue;
            const int side = BuiltInIconSide(member.set);
            // Members shown at another size are scaled after reading; their size is checked
            // elsewhere.
            if (SizeOfClass(graphics.sizes, member.size) != side) continue;
            // Both sides are brought to one pixel format, so that a mere difference in storage
            // does not make equal pictures unequal.
            const QImage file =
                QImage(QString::fromStdString(IconsFolder() + BuiltInIconSubpath(member, dark)))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage held = graphics.bitmaps.Get(member.name)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(held, file) << member.name << (dark ? " (dark)" : " (light)");
            ++compared;
        }
        // The skips above could leave nothing to compare, and the test would still pass. This
        // lower bound rules that out for either set.
        EXPECT_GE(compared, 30);
    }
}

TEST_F(ThemeGraphicsTest, WindowLuminanceChoosesTheSet) {
    TempFolder folder;
    ThemeGraphics light, dark;
    ThemeGraphicsInputs inputs = Inputs(folder, "main-embedded");
    inputs.smallIconSizeIndex = 5; // 32: compare the pictures of both sets at one size
    inputs.windowLuminance = 129;
    LoadThemeGraphics(light, inputs);
    inputs.windowLuminance = 128;
    LoadThemeGraphics(dark, inputs);
    const QImage lightFile(QString::fromStdString(IconsFolder() + "light/bmp16_folder.png"));
    const QImage darkFile(QString::fromStdString(IconsFolder() + "dark/bmp16_folder.png"));
    // Repeats the scaling on the file with a smooth transformation, because the loaded picture has
    // been brought to 32 pixels.
    const QImage expectLight = QPixmap::fromImage(lightFile)
                                   .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // If the two files were alike, the last check would prove nothing about the choice of set.
    EXPECT_NE(lightFile, darkFile);
    EXPECT_EQ(
        light.bitmaps.bmp16_folder.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expectLight);
    EXPECT_NE(dark.bitmaps.bmp16_folder.toImage(), light.bitmaps.bmp16_folder.toImage());
}

TEST_F(ThemeGraphicsTest, ThemeFilesReplaceMembersByBlock) {
    // builtIn works both ways: a member it names must not be magenta, and any other themed member
    // must be. That a missing 96-package.png costs only its own picture shows that it is the last
    // file of block A. A gap in block A still counts as Loaded, while one in block B gives
    // LoadedWithErrors.
    const struct {
        std::vector<std::string> missing;
        // Members expected with their built-in picture; every other themed one is magenta.
        std::function<bool(const IconMemberInfo&)> builtIn;
        ThemeGraphicsOutcome outcome;
    } cases[] = {
        {{}, [](const IconMemberInfo&) { return false; }, ThemeGraphicsOutcome::Loaded},
        // Block A ends at its first file: all 28 keep the built-in pictures.
        {{"16-detailsf.png"},
         [](const IconMemberInfo& m) { return m.block == 'A'; },
         ThemeGraphicsOutcome::Loaded},
        {{"96-package.png"},
         [](const IconMemberInfo& m) { return std::string(m.name) == "bmp96_package"; },
         ThemeGraphicsOutcome::Loaded},
        // Block B: that member keeps its picture, everything else still loads.
        {{"16-home.png"},
         [](const IconMemberInfo& m) { return std::string(m.name) == "bmp16_home"; },
         ThemeGraphicsOutcome::LoadedWithErrors},
    };
    for (const auto& c : cases) {
        // Folder and graphics are new for each case, so nothing left from the case before can fill
        // the gap.
        TempFolder folder;
        WriteMagentaTheme(folder, c.missing);
        ThemeGraphics graphics;
        EXPECT_EQ(LoadThemeGraphics(graphics, Inputs(folder)), c.outcome);
        EXPECT_TRUE(graphics.ThemeGraphicsLoaded);
        EXPECT_FALSE(graphics.ThemeGraphicsBusy);
        // The navigation list is complete even when a theme file is missing.
        EXPECT_EQ(graphics.NavigationImages.Count(), 55);
        for (const IconMemberInfo& member : IconMemberTable()) {
            // Members marked '-' belong to neither block, so builtIn makes no statement about
            // them.
            if (member.block == '-') continue;
            const QPixmap& picture = graphics.bitmaps.Get(member.name);
            EXPECT_EQ(picture.size().width(), SizeOfClass(graphics.sizes, member.size));
            // The centre is enough, since the theme's pictures are magenta all over and the
            // built-in ones are expected to differ there.
            const bool magenta = CentreColor(picture) == QColor(Qt::magenta);
            EXPECT_EQ(magenta, !c.builtIn(member))
                << member.name << " missing " << (c.missing.empty() ? "" : c.missing[0]);
        }
        // The large copies carry the theme's toolbar art.
        EXPECT_EQ(CentreColor(graphics.bitmaps.bmpLarge_copy), QColor(Qt::magenta));
    }
}

TEST_F(ThemeGraphicsTest, UntrustedThemeFilesAreRefused) {
    TempFolder folder;
    // The three names are left free for the special files below, as create_symlink() fails when
    // the link's name is taken. Writing the other files also creates the folder 16 that the link
    // goes into.
    WriteMagentaTheme(folder, {"16-folder.png", "16-search.png", "16-history.png"});
    // A link leading out of the theme, a picture too large, a file that is no picture.
    const std::string outside = folder.Write("outside.png", PngBytes(Qt::magenta, 16));
    std::filesystem::create_symlink(outside, folder / "themes/magenta/16/16-folder.png");
    folder.Write("themes/magenta/16/16-search.png", PngBytes(Qt::magenta, 1100));
    folder.Write("themes/magenta/16/16-history.png", "not a picture");
    ThemeGraphics graphics;
    EXPECT_EQ(LoadThemeGraphics(graphics, Inputs(folder)), ThemeGraphicsOutcome::LoadedWithErrors);
    // A refused file is reported by name and the load goes on: 16-home.png is still taken from the
    // theme.
    EXPECT_EQ(graphics.unreadThemeFiles,
              (std::vector<std::string>{"16-folder.png", "16-search.png", "16-history.png"}));
    for (const char* name : {"bmp16_folder", "bmp16_search", "bmp16_history"})
        EXPECT_NE(CentreColor(graphics.bitmaps.Get(name)), QColor(Qt::magenta)) << name;
    EXPECT_EQ(CentreColor(graphics.bitmaps.bmp16_home), QColor(Qt::magenta));
    // A path that stays inside the theme is read; one that leaves it is not.
    EXPECT_EQ(ReadThemePictureFile(folder / "themes/magenta/", "16/../16/16-home.png").has_value(),
              true);
    // The file does exist at that place, so the empty result means refusal and not a failed
    // search.
    EXPECT_FALSE(ReadThemePictureFile(folder / "themes/magenta/", "../../outside.png"));
}

TEST_F(ThemeGraphicsTest, BrowserImageLists) {
    TempFolder folder;
    ThemeGraphics graphics;
    LoadThemeGraphics(graphics, Inputs(folder, "main-embedded"));
    // The last argument is the cell size here: the pictures in the small list come out as squares
    // of 22.
    BuildBrowserImageList(graphics, 16, 100, 6, 22);
    EXPECT_EQ(graphics.BrowserSmallImages.Count(), 51);
    EXPECT_EQ(graphics.BrowserLargeImages.Count(), 0); // left as it was
    EXPECT_EQ(graphics.browserSmallList, BrowserImageRole::Small);
    EXPECT_EQ(graphics.BrowserSmallImages.Image(36).toImage(),
              FittedSquare(graphics.bitmaps.bmp16_desktop, 22).toImage());

    // For 24 the large list is filled, and the cell is not the 22 passed in but 24 + 2 * 6 = 36.
    BuildBrowserImageList(graphics, 24, 100, 6, 22);
    EXPECT_EQ(graphics.imageListState.CellSize, 36);
    EXPECT_EQ(graphics.imageListState.DrawSize, 144);
    EXPECT_EQ(graphics.BrowserLargeImages.Count(), 51);
    EXPECT_EQ(graphics.BrowserLargeImages.Image(0).size(), QSize(36, 36));
    EXPECT_EQ(graphics.browserSmallList, BrowserImageRole::Large);

    // The same sum gives the cell here: 192 + 2 * 6 = 204.
    BuildThumbnailImageList(graphics, 192, 100, 6);
    EXPECT_EQ(graphics.imageListState.CellSize, 204);
    EXPECT_EQ(graphics.BrowserLargeImages.Count(), 51);
    // The 96-pixel picture was enlarged to 192 first, then fitted into the 204 cell.
    const QImage folderImage = graphics.BrowserLargeImages.Image(3).toImage();
    // The margin is (204 - 192) / 2 = 6, so (6, 6) is the first pixel of the fitted picture, a
    // transparent corner. The point (102, 130) lies on the folder itself.
    EXPECT_EQ(folderImage.size(), QSize(204, 204));
    EXPECT_EQ(folderImage.pixelColor(6, 6).alpha(), 0);
    EXPECT_GT(folderImage.pixelColor(102, 130).alpha(), 0);

    // Appended thumbnails are dropped only by a forced rebuild.
    graphics.BrowserLargeImages.Add(QPixmap(10, 10));
    RebuildBrowserImageList(graphics, false, 2, 16, 192, 100, 6, 22);
    EXPECT_EQ(graphics.BrowserLargeImages.Count(), 52);
    RebuildBrowserImageList(graphics, true, 2, 16, 192, 100, 6, 22);
    EXPECT_EQ(graphics.BrowserLargeImages.Count(), 51);
}

} // namespace

namespace {

// Paints one cell of 40 x 30 with padding 4 into a white image; the picture drawn there, if any.
QImage PaintCell(const std::function<void(QPainter&, const QRect&)>& paint) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so two cells could differ without this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRect(0, 0, 40, 30));
    // Painting has to be finished before the image is handed back and compared.
    painter.end();
    return image;
}

QImage Expected(const QPixmap& picture) {
    // The offset 4 is the padding passed to the cell painters. Drawing on the same white cell
    // makes transparent pixels blend alike on both sides.
    return PaintCell([&](QPainter& p, const QRect&) { p.drawPixmap(4, 4, picture); });
}

TEST_F(ThemeGraphicsTest, OwnerDrawnGridCells) {
    TempFolder folder;
    ThemeGraphics graphics;
    LoadThemeGraphics(graphics, Inputs(folder, "main-embedded"));
    const QImage blank = PaintCell([](QPainter&, const QRect&) {});
    const IconTexts texts;
    EXPECT_EQ(PaintCell([&](QPainter& p, const QRect& r) {
                  DrawJobGridCell(p, r, 4, graphics, "song", ".mp3", "/m/song.mp3", texts);
              }),
              Expected(graphics.bitmaps.bmp16_file_audio));
    // With an empty name nothing is drawn, though the extension and the path still point to an
    // audio file.
    EXPECT_EQ(PaintCell([&](QPainter& p, const QRect& r) {
                  DrawJobGridCell(p, r, 4, graphics, "", ".mp3", "/m/song.mp3", texts);
              }),
              blank);

    IconContext context;
    context.driveBitmaps["/media/usb/"] = "bmp16_drive_removable";
    // Cell() takes the column first and then the row. Row 0 stays empty, and row 1 is the one
    // drawn.
    StringGrid recent(2);
    recent.SetRowCount(2);
    recent.Cell(1, 1) = "/data/a.7z";
    EXPECT_EQ(PaintCell([&](QPainter& p, const QRect& r) {
                  DrawNavigationGridCell(p, r, 4, graphics, LocationGridKind::Recent, recent, 1,
                                         context);
              }),
              Expected(graphics.bitmaps.bmp16_7z));
    // The path alone does not decide in this grid: /data/a.7z gave the archive picture in the
    // recent list, but gives the search picture here, in a row that reads Found.
    StringGrid bookmarks(6);
    bookmarks.SetRowCount(3);
    bookmarks.Cell(1, 1) = "Found";
    bookmarks.Cell(2, 1) = "/data/a.7z";
    bookmarks.Cell(4, 1) = "*";
    bookmarks.Cell(1, 2) = "Browsing";
    // Equals the key put into driveBitmaps above, which supplies the picture for this row.
    bookmarks.Cell(2, 2) = "/media/usb/";
    bookmarks.Cell(4, 2) = "*";
    EXPECT_EQ(PaintCell([&](QPainter& p, const QRect& r) {
                  DrawNavigationGridCell(p, r, 4, graphics, LocationGridKind::Bookmarks, bookmarks,
                                         1, context);
              }),
              Expected(graphics.bitmaps.bmp16_search));
    EXPECT_EQ(PaintCell([&](QPainter& p, const QRect& r) {
                  DrawNavigationGridCell(p, r, 4, graphics, LocationGridKind::Bookmarks, bookmarks,
                                         2, context);
              }),
              Expected(graphics.bitmaps.bmp16_drive_removable));
}

// Pictures are read with their format named when the bytes show one Qt reads itself: every
// built-in picture must come out as the search through all readers gives it, and other formats
// must still be read.
TEST_F(ThemeGraphicsTest, PicturesReadWithTheirFormatNamedAreThoseTheSearchGives) {
    // No format is named, so QImageReader works out from the bytes which reader fits. setData()
    // must come before open(), as QBuffer ignores it while open.
    const auto searched = [](const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return QImageReader(&buffer).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto read = [](const QByteArray& bytes) {
        return PictureFromBytes(bytes.toStdString())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(IconsFolder())) {
        if (!entry.is_regular_file()) continue;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
        const QByteArray bytes = file.readAll();
        const QImage expected = searched(bytes);
        // Files that no reader can decode leave nothing to compare with. The count after the loop
        // makes sure that this does not skip nearly everything.
        if (expected.isNull()) continue;
        EXPECT_EQ(read(bytes), expected) << entry.path();
        ++compared;
    }
    EXPECT_GE(compared, 100);

    // Width and height differ and one pixel stands out, so swapped sides or lost contents would
    // show.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(3, 4, Qt::blue);
    for (const char* format : {"BMP", "PNG", "JPG", "PPM"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        const QImage got = read(bytes);
        ASSERT_FALSE(got.isNull()) << format;
        // The comparison is with the searching read and not with the source image, since JPG does
        // not keep pixels exactly.
        EXPECT_EQ(got, searched(bytes)) << format;
        EXPECT_EQ(got.size(), image.size()) << format;
    }
    // Bytes that start as a PNG but are none give no picture.
    EXPECT_TRUE(PictureFromBytes(std::string("\x89PNG\r\n\x1a\nbroken", 14)).isNull());
    // The two letters that begin a BMP are followed by zeros only, so the header describes no
    // picture.
    EXPECT_TRUE(PictureFromBytes("BM" + std::string(40, '\0')).isNull());
}

} // namespace

} // namespace theme_graphics_tests
