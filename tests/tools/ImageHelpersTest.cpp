/*
 * Checks the picture helpers on small images with known colours and on files written to a
 * temporary folder. Scaling, cropping and turning change the QImage they are given, so the tests
 * keep or rebuild an untouched source and compare single pixels with At. The file functions report
 * by result, 0 for success and 1 for failure, and a failed load leaves the image null. Fitting and
 * framing take their colours and scaling style from an ImageLook.
 */
#include "tools/ImageHelpers.h"

#include "support/QtApp.h"
#include "support/TempFolder.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace image_helpers_tests {

namespace {

namespace fs = std::filesystem;

// A picture whose every pixel has its own colour, so moved pixels can be told apart.
QImage Numbered(int w, int h) {
    // qRgb keeps the low 8 bits, so the channels wrap: x = 49 gives 990, stored as 222. The values
    // repeat after 64 steps, so the colours stay distinct up to 64 x 64 pixels.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 + x * 20, 10 + y * 20, 100));
    return image;
}

QRgb At(const QImage& image, int x, int y) {
    // The alpha byte is dropped, since formats differ in what they return for it. Expected colours
    // written with qRgb need the same mask.
    return image.pixel(x, y) & 0xFFFFFFu;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this peak in kilobytes. It never falls, so the difference of two readings is the
    // growth in between.
    return usage.ru_maxrss;
}

class ImageHelpers : public ::testing::Test {
protected:
    void SetUp() override { testing_support::EnsureQApplication(); }
    testing_support::TempFolder temp;
    std::string Path(const std::string& name) const { return temp.path() + name; }
};

TEST(ImageExtensions, DotAndAnyCaseRequired) {
    struct Case {
        const char* ext;
        bool image;
    };
    for (const Case& c :
         {Case{".JPG", true}, Case{".Tiff", true}, Case{".png", true}, Case{".jfif", true},
          Case{".cur", true}, Case{".icns", true}, Case{"jpg", false}, Case{".webp", false},
          Case{"", false}, Case{".txt", false}})
        EXPECT_EQ(IsImageExtension(c.ext), c.image) << c.ext;
}

TEST(ImageFormats, ExtensionsNameQtFormats) {
    // Here the dot is optional, unlike in IsImageExtension, and an unknown extension gives an
    // empty name.
    EXPECT_EQ(ImageFormatOfExtension(".JFIF"), "jpeg");
    EXPECT_EQ(ImageFormatOfExtension("jpg"), "jpeg");
    EXPECT_EQ(ImageFormatOfExtension(".tif"), "tiff");
    EXPECT_EQ(ImageFormatOfExtension(".xpm"), "xpm");
    EXPECT_EQ(ImageFormatOfExtension(".nothing"), "");
}

TEST_F(ImageHelpers, SmallPictureKeepsItsSizeCentredInTheBox) {
    QImage bmp = Numbered(50, 20);
    const ImageLook look;
    FitImageToBox(bmp, 96, 0, look);
    ASSERT_EQ(bmp.size(), QSize(96, 96));
    // (96 - 50) / 2 = 23 and (96 - 20) / 2 = 38, so the picture covers columns 23 to 72 and rows
    // 38 to 57. The pixels just outside must have the background colour.
    EXPECT_EQ(At(bmp, 23, 38), At(Numbered(50, 20), 0, 0));
    EXPECT_EQ(At(bmp, 72, 57), At(Numbered(50, 20), 49, 19));
    EXPECT_EQ(At(bmp, 22, 38), look.ImageBackColor.rgb() & 0xFFFFFFu);
    EXPECT_EQ(At(bmp, 73, 57), look.ImageBackColor.rgb() & 0xFFFFFFu);
    EXPECT_EQ(At(bmp, 23, 58), look.ImageBackColor.rgb() & 0xFFFFFFu);
}

TEST_F(ImageHelpers, WidePictureShrinksInsideOutlineAndShadow) {
    // The frame takes 4 pixels, so 400 shrinks to 92 and 100 to 100 * 92 / 400 = 23. The offsets
    // are (96 - 92) / 2 = 2 and (96 - 23) / 2 = 36.5, cut to 36.
    const BoxPlacement place = PlaceInBox(400, 100, 96, 1);
    EXPECT_EQ(place.w, 92);
    EXPECT_EQ(place.h, 23);
    EXPECT_EQ(place.x, 2);
    EXPECT_EQ(place.y, 36);

    QImage bmp(400, 100, QImage::Format_RGB32);
    bmp.fill(qRgb(200, 0, 0));
    ImageLook look;
    look.ImageBackColor = QColor(0, 0, 80);
    look.ButtonFace = QColor(0, 90, 0);
    FitImageToBox(bmp, 96, 1, look);
    const QRgb face = qRgb(0, 90, 0) & 0xFFFFFFu;
    // The picture covers columns 2 to 93 and rows 36 to 58. The outline starts one pixel outside
    // its top left corner, and the shadow takes the two pixels to the right and below.
    EXPECT_EQ(At(bmp, 1, 35), face);                                // outline, top-left corner
    EXPECT_EQ(At(bmp, 50, 35), face);                               // outline, top edge
    EXPECT_EQ(At(bmp, 2, 36), qRgb(200, 0, 0) & 0xFFFFFFu);         // the picture
    EXPECT_EQ(At(bmp, 93, 58), qRgb(200, 0, 0) & 0xFFFFFFu);        // its last pixel
    EXPECT_EQ(At(bmp, 94, 50), qRgb(0xC0, 0xC0, 0xC0) & 0xFFFFFFu); // shadow fill
    EXPECT_EQ(At(bmp, 95, 50), qRgb(0xE0, 0xE0, 0xE0) & 0xFFFFFFu); // shadow edge
    EXPECT_EQ(At(bmp, 50, 60), qRgb(0xE0, 0xE0, 0xE0) & 0xFFFFFFu);
    EXPECT_EQ(At(bmp, 0, 0), qRgb(0, 0, 80) & 0xFFFFFFu);
}

TEST_F(ImageHelpers, FrameStylesTakeTheirMargins) {
    // Styles 2 and 3 take 12 pixels in all: 96 - 12 = 84.
    EXPECT_EQ(PlaceInBox(400, 400, 96, 2).w, 84);
    EXPECT_EQ(PlaceInBox(400, 400, 96, 3).w, 84);
    EXPECT_EQ(PlaceInBox(0, 0, 96, 0).w, 96); // no size counts as 100
    // Halves go to the even neighbour: 93 * 0.5 = 46.5 -> 46, 95 * 0.5 = 47.5 -> 48.
    EXPECT_EQ(PlaceInBox(192, 93, 96, 0).h, 46);
    EXPECT_EQ(PlaceInBox(192, 95, 96, 0).h, 48);
}

TEST_F(ImageHelpers, RotationsAndMirrorsPutEveryPixelWhereExpected) {
    const QImage source = Numbered(3, 2);
    struct Case {
        const char* kind;
        int w, h;
        // Gives the place where a source pixel must end up. With 3 x 2 pixels, a quarter turn that
        // failed to swap the sides would show at once.
        std::function<QPoint(int, int)> to;
    };
    const int W = 3, H = 2;
    const Case cases[] = {
        {"right", H, W, [&](int i, int j) { return QPoint(H - 1 - j, i); }},
        {"left", H, W, [&](int i, int j) { return QPoint(j, W - 1 - i); }},
        {"180", W, H, [&](int i, int j) { return QPoint(W - 1 - i, H - 1 - j); }},
        {"flip", W, H, [&](int i, int j) { return QPoint(i, H - 1 - j); }},
        {"mirror", W, H, [&](int i, int j) { return QPoint(W - 1 - i, j); }},
    };
    for (const Case& c : cases) {
        QImage pic = source;
        TransformPicture(pic, c.kind);
        ASSERT_EQ(pic.size(), QSize(c.w, c.h)) << c.kind;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                const QPoint p = c.to(i, j);
                EXPECT_EQ(At(pic, p.x(), p.y()), At(source, i, j))
                    << c.kind << " " << i << "," << j;
            }
    }
    QImage right = source;
    TransformPicture(right, "right");
    EXPECT_EQ(At(right, 1, 0), At(source, 0, 0)); // top-left goes to the top-right corner
    QImage other = source;
    // An unknown kind gives a null image, not the unchanged picture.
    TransformPicture(other, "sideways");
    EXPECT_TRUE(other.isNull());
}

TEST_F(ImageHelpers, CropKeepsTheRectangleBetweenTheMargins) {
    const QImage source = Numbered(6, 5);
    QImage pic = source;
    // 6 - 2 - 1 = 3 columns and 5 - 1 - 2 = 2 rows remain. Opposite margins differ, so a mix-up of
    // two sides would show.
    CropPicture(pic, 1, 2, 2, 1); // top, bottom, left, right
    ASSERT_EQ(pic.size(), QSize(3, 2));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(At(pic, i, j), At(source, 2 + i, 1 + j));
}

TEST_F(ImageHelpers, SharpStyleRepeatsPixelsSoftStyleBlendsThem) {
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 0, 255));
    ImageLook look;
    look.ImageRenderStyle = 1;
    QImage sharp = two;
    // Two pixels over eight columns give four each, so the colour changes between columns 3 and 4
    // without a mixture.
    ScaleBitmapTo(sharp, 8, 1, look);
    ASSERT_EQ(sharp.size(), QSize(8, 1));
    EXPECT_EQ(At(sharp, 3, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(At(sharp, 4, 0), qRgb(0, 0, 255) & 0xFFFFFFu);
    look.ImageRenderStyle = 2;
    QImage soft = two;
    ScaleBitmapTo(soft, 8, 1, look);
    // Blending lets some red reach column 4 and some blue column 3.
    EXPECT_GT(qRed(soft.pixel(4, 0)), 0);
    EXPECT_GT(qBlue(soft.pixel(3, 0)), 0);
    QImage square = two;
    ResizePictureSquare(square, 5, look);
    EXPECT_EQ(square.size(), QSize(5, 5));
    QImage resized = two;
    ResizePicture(resized, 7, 3);
    EXPECT_EQ(resized.size(), QSize(7, 3));
}

TEST_F(ImageHelpers, ShrunkThumbnailsAverageUnlessSharp) {
    // Black and white stripes one pixel wide: averaged they are grey, sampled they stay pure.
    QImage stripes(200, 200, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : 0);
    ImageLook look;
    QImage soft = stripes;
    FitImageToBox(soft, 20, 0, look);
    // The mean of 0 and 255 is about 128; the margin of 30 allows for the weights of the filter.
    EXPECT_NEAR(qRed(soft.pixel(10, 10)), 128, 30);
    look.ImageRenderStyle = 1;
    QImage sharp = stripes;
    FitImageToBox(sharp, 20, 0, look);
    const int red = qRed(sharp.pixel(10, 10));
    EXPECT_TRUE(red == 0 || red == 255) << red;
}

TEST_F(ImageHelpers, SaveAndLoadRoundTripsInEveryWrittenFormat) {
    // Few colours, so the XPM and indexed writers keep every pixel.
    QImage source(32, 24, QImage::Format_RGB32);
    source.fill(qRgb(20, 40, 60));
    for (int x = 0; x < 32; ++x)
        source.setPixel(x, x % 24, qRgb(250, 200, 10));
    struct Case {
        const char* name;
        bool lossless;
    };
    // The extension selects the writer, in upper or lower case. JPEG changes colours, so for it
    // the size alone is compared.
    for (const Case& c : {Case{"a.bmp", true}, Case{"a.png", true}, Case{"a.tiff", true},
                          Case{"a.tif", true}, Case{"a.ppm", true}, Case{"a.xpm", true},
                          Case{"a.ico", true}, Case{"a.jpg", false}, Case{"a.JPEG", false}}) {
        // Saving releases the picture, so each round starts from a copy of the source.
        QImage pic = source;
        ASSERT_EQ(SavePicture(pic, Path(c.name)), 0) << c.name;
        EXPECT_TRUE(pic.isNull()) << c.name; // released after saving
        QImage back;
        ASSERT_EQ(LoadPicture(back, Path(c.name)), 0) << c.name;
        ASSERT_EQ(back.size(), source.size()) << c.name;
        if (!c.lossless) continue;
        const QImage a = back.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(At(a, x, y), At(source, x, y)) << c.name;
    }
}

TEST_F(ImageHelpers, SaveAsNamesTheFileByTheFormatWord) {
    const std::string base = Path("photo");
    QImage pic = Numbered(8, 8);
    // The format word becomes the extension in lower case, and a dot that is already there is not
    // doubled.
    ASSERT_EQ(SavePictureAs(pic, base, "JPEG", 90), 0);
    EXPECT_TRUE(fs::exists(base + ".jpeg"));
    pic = Numbered(8, 8);
    ASSERT_EQ(SavePictureAs(pic, base, "BMP", 90), 0);
    EXPECT_TRUE(fs::exists(base + ".bmp"));
    pic = Numbered(8, 8);
    ASSERT_EQ(SavePictureAs(pic, base, ".jpg", 75), 0);
    EXPECT_TRUE(fs::exists(base + ".jpg"));
    pic = Numbered(8, 8);
    // Quality 0 is accepted for TIFF, while the jpg save further down fails with the same value
    // and writes no file.
    ASSERT_EQ(SavePictureAs(pic, base, "tiff", 0), 0);
    QImage back;
    ASSERT_EQ(LoadPicture(back, base + ".tiff"), 0);
    EXPECT_EQ(back.size(), QSize(8, 8));
    pic = Numbered(8, 8);
    EXPECT_EQ(SavePictureAs(pic, Path("q"), "jpg", 0), 1); // quality outside 1..100
    EXPECT_FALSE(fs::exists(Path("q.jpg")));
    pic = Numbered(8, 8);
    EXPECT_EQ(SavePictureAs(pic, Path("n"), "nothing", 90), 1);
}

TEST_F(ImageHelpers, FailedSaveLeavesTheOldFileWhole) {
    // The old content must outlast a save that cannot succeed, here because the picture is empty.
    WriteBytes(Path("keep.png"), "old");
    QImage empty;
    EXPECT_EQ(SavePicture(empty, Path("keep.png")), 1);
    std::ifstream in(Path("keep.png"));
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "old");
    QImage pic = Numbered(4, 4);
    EXPECT_EQ(SavePicture(pic, Path("missing-folder/a.png")), 1);
}

TEST_F(ImageHelpers, UnreadableFilesFailWithoutThrowing) {
    WriteBytes(Path("garbage.png"), std::string(200, 'x'));
    // Opening a pipe for reading normally waits for a writer, and there is none here. A loader
    // that opened it like a plain file would not return.
    mkfifo(Path("pipe.png").c_str(), 0600);
    for (const char* name : {"garbage.png", "pipe.png", "absent.png"}) {
        QImage pic;
        EXPECT_EQ(LoadPicture(pic, Path(name)), 1) << name;
        EXPECT_TRUE(pic.isNull());
        EXPECT_EQ(AssignPictureFromFile(pic, Path(name)), 1) << name;
        std::string info = "before";
        EXPECT_EQ(LoadPictureScaled(pic, Path(name), 96, 0, info, ImageLook{}), 1) << name;
    }
}

TEST_F(ImageHelpers, HugeHeaderFailsWithoutAllocatingIt) {
    // A BMP and a PPM header claiming 64,000 x 64,000 pixels (over 12 GB decoded).
    std::string bmp = "BM";
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&](uint16_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>(v >> 8);
    };
    // The file header takes 14 bytes and the info header 40, so the pixels start at byte 54, with
    // only 64 bytes of them present.
    le32(54 + 64);
    le32(0);
    le32(54);
    le32(40);
    le32(64000);
    le32(64000);
    le16(1);
    le16(24);
    le32(0);
    le32(0);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    bmp += std::string(64, '\0');
    WriteBytes(Path("huge.bmp"), bmp);
    WriteBytes(Path("huge.ppm"), "P6\n64000 64000\n255\n" + std::string(64, '\0'));
    // Taken after the files are written, so that the growth measured comes from the loading.
    const long before = PeakKilobytes();
    for (const char* name : {"huge.bmp", "huge.ppm"}) {
        QImage pic;
        EXPECT_EQ(LoadPicture(pic, Path(name)), 1) << name;
    }
    EXPECT_LT(PeakKilobytes() - before, 200L * 1024);
}

TEST_F(ImageHelpers, ThumbnailCarriesThePictureInformation) {
    QImage pic = Numbered(50, 20);
    ASSERT_EQ(SavePicture(pic, Path("t.png")), 0);
    QImage thumb;
    std::string info;
    ASSERT_EQ(LoadPictureScaled(thumb, Path("t.png"), 32, 0, info, ImageLook{}), 0);
    // The text gives size and depth of the picture in the file, not of the 32 x 32 thumbnail. A
    // picture without alpha counts as 24 bits.
    EXPECT_EQ(info, "50*20@24");
    EXPECT_EQ(thumb.size(), QSize(32, 32));

    // The pixels are never set, as the text depends on size and format.
    QImage alpha(3, 4, QImage::Format_ARGB32);
    GetPictureInfo(alpha, info);
    EXPECT_EQ(info, "3*4@32");
    EXPECT_EQ(ColourDepthText(QImage(2, 2, QImage::Format_Mono)), "1");
    EXPECT_EQ(ColourDepthText(QImage(2, 2, QImage::Format_RGB16)), "16");
    EXPECT_EQ(ColourDepthText(QImage()), "Unknown");
    EXPECT_EQ(ColourDepthText(QImage(2, 2, QImage::Format_RGBA64)), "Custom");
}

TEST_F(ImageHelpers, FittedImageMakesTheWindowColourTransparent) {
    ImageLook look;
    // Both colours are the same, so the area around the picture turns transparent. The picture
    // starts at (10 - 4) / 2 = 3, and its blue of 100 keeps its pixels apart from the colour 1, 2,
    // 3.
    look.ImageBackColor = QColor(1, 2, 3);
    look.WindowColor = QColor(1, 2, 3);
    QImage shown;
    ShowFittedImage(Numbered(4, 4), shown, 10, look);
    ASSERT_EQ(shown.size(), QSize(10, 10));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 255);
}

} // namespace

} // namespace image_helpers_tests
