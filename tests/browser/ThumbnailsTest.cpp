/*
 * Checks how thumbnails are made, cached and loaded in the background, with no browser window
 * involved. Small helpers paint pictures and write raw bytes into a temporary folder; the tests
 * then hand MakeThumbnail a path and judge the result by its ok flag, its info text and its
 * pixels. The cache test inserts a ready-made Thumbnail instead of decoding, and the loader test
 * pumps the event loop itself, because the results reach its list that way. The tests that make
 * pictures call EnsureQApplication first. The last test covers the tables and rules that turn
 * presets and zoom items into sizes.
 */
#include "browser/Thumbnails.h"

#include "browser/ThumbnailLoader.h"
#include "browser/ViewOptions.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tools/ImageHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace thumbnails_tests {

using namespace browser;

namespace {

// RGB32 carries no alpha, so these pictures save as 24-bit files. The top left quarter gets a
// second colour. The painter is a temporary that ends with its own statement, so it has let go of
// the image before the return.
QImage Opaque(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QPainter(&image).fillRect(0, 0, w / 2, h / 2, QColor(20, 120, 220));
    return image;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read back at once. Binary mode keeps the bytes as given.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG whose header claims width x height; the data after it is not a picture.
std::string PngHeaderClaiming(uint32_t width, uint32_t height) {
    // A real 4 x 4 PNG supplies the signature and the chunk layout, so only the eight size bytes
    // need to be overwritten.
    QImage small = Opaque(4, 4);
    testing_support::TempFolder fx;
    small.save(QString::fromStdString(fx.path() + "s.png"));
    std::string bytes = ReadBytes(fx.path() + "s.png");
    // IHDR data starts at byte 16: width and height, big-endian.
    for (int i = 0; i < 4; ++i) {
        // Highest byte first: 100000 is 0x000186A0, so i = 0 to 3 shift by 24, 16, 8 and 0 and
        // store 00, 01, 86, A0. The height goes four bytes further on.
        bytes[size_t(16 + i)] = char((width >> (24 - 8 * i)) & 0xFF);
        bytes[size_t(20 + i)] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

} // namespace

// The text counts the bits that carry picture data, not the bits a pixel takes in memory: RGB32
// uses 32 bits per pixel but has no alpha, so it reads "24", while ARGB32 reads "32".
TEST(Thumbnails, DepthTextIsWhatTheFileHolds) {
    const struct {
        QImage::Format format;
        const char* depth;
    } cases[] = {
        {QImage::Format_RGB32, "24"},        {QImage::Format_RGB888, "24"},
        {QImage::Format_ARGB32, "32"},       {QImage::Format_Grayscale8, "8"},
        {QImage::Format_Indexed8, "8"},      {QImage::Format_Mono, "1"},
        {QImage::Format_Invalid, "Unknown"}, {QImage::Format_RGB16, "16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepthTextOfFormat(c.format), c.depth) << int(c.format);
    EXPECT_EQ(PictureInfoText(1920, 1080, "24"), "1920*1080@24");
}

// The longer side is brought down to the limit and the other follows in proportion: 1920 x 1080
// into 96 gives 1080 * 96 / 1920 = 54, and 480 x 640 into 48 gives 480 * 48 / 640 = 36. A picture
// already within the limit keeps its size.
TEST(Thumbnails, ScaledDownKeepsShapeAndNeverEnlarges) {
    EXPECT_EQ(ScaledDownSize(1920, 1080, 96), QSize(96, 54));
    EXPECT_EQ(ScaledDownSize(480, 640, 48), QSize(36, 48));
    EXPECT_EQ(ScaledDownSize(10, 20, 96), QSize(10, 20));
    // In proportion the height would be 48 / 5000, which is less than a pixel. Neither side may
    // drop below 1, and that holds for an empty 0 x 0 picture too.
    EXPECT_EQ(ScaledDownSize(5000, 1, 48), QSize(48, 1));
    EXPECT_EQ(ScaledDownSize(0, 0, 48), QSize(1, 1));
}

TEST(Thumbnails, PicturesOfEveryFormatGiveOneCellAndTheirInfo) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    QImage alpha(100, 50, QImage::Format_ARGB32);
    // The half transparent fill gives the file a real alpha channel, hence the 32 in its info.
    alpha.fill(QColor(0, 200, 0, 128));
    // The conversions change the depth stored in the file: 8 bits for grey and indexed, 1 bit for
    // mono. The info has to report that depth even if decoding widens the pixels.
    QImage grey = Opaque(64, 32).convertToFormat(QImage::Format_Grayscale8);
    QImage indexed = Opaque(64, 32).convertToFormat(QImage::Format_Indexed8);
    QImage mono = Opaque(64, 32).convertToFormat(QImage::Format_Mono);
    const struct {
        const char* name;
        QImage image;
        const char* info;
    } cases[] = {
        {"opaque.png", Opaque(640, 480), "640*480@24"},
        {"alpha.png", alpha, "100*50@32"},
        {"grey.png", grey, "64*32@8"},
        {"indexed.png", indexed, "64*32@8"},
        {"mono.png", mono, "64*32@1"},
        {"photo.jpg", Opaque(1920, 1080), "1920*1080@24"},
        {"plain.bmp", Opaque(300, 200), "300*200@24"},
        {"plain.ppm", Opaque(30, 20), "30*20@24"},
        {"upper.JPEG", Opaque(40, 30), "40*30@24"},
    };
    // The info describes the file while the image is always the full square cell: the 100 x 50
    // picture shrinks to 48 x 24 but still comes back as 48 x 48. The name upper.JPEG shows that
    // the case of the suffix does not matter.
    for (const auto& c : cases) {
        const std::string path = fx.path() + c.name;
        ASSERT_TRUE(c.image.save(QString::fromStdString(path))) << c.name;
        ThumbnailRequest request;
        request.path = path;
        request.pictureSize = 48;
        request.cellSize = 48;
        const Thumbnail thumbnail = MakeThumbnail(request);
        ASSERT_TRUE(thumbnail.ok) << c.name;
        EXPECT_EQ(thumbnail.info, c.info) << c.name;
        EXPECT_EQ(thumbnail.image.size(), QSize(48, 48)) << c.name;
    }
}

TEST(Thumbnails, SmallPictureIsCentredNotEnlarged) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    ASSERT_TRUE(Opaque(10, 6).save(QString::fromStdString(fx.path() + "tiny.png")));
    // A 10 x 6 picture centred in a 48 cell starts at x = 19 and y = 21 and ends at x = 28 and y =
    // 26. Pixel (24, 24) is therefore inside it and the corner is well outside, whichever
    // decoration is asked for.
    for (int decoration : {0, 1, 2}) {
        ThumbnailRequest request;
        request.path = fx.path() + "tiny.png";
        request.cellSize = 48;
        request.decoration = decoration;
        const Thumbnail thumbnail = MakeThumbnail(request);
        ASSERT_TRUE(thumbnail.ok);
        int opaque = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (qAlpha(thumbnail.image.pixel(x, y)) == 255) ++opaque;
        // The exact count is asked of decoration 0 alone; the other two values only need a clear
        // corner and a solid centre.
        if (decoration == 0) {
            EXPECT_EQ(opaque, 60); // the 10 x 6 picture and nothing else
        }
        EXPECT_EQ(qAlpha(thumbnail.image.pixel(0, 0)), 0) << decoration;
        EXPECT_EQ(qAlpha(thumbnail.image.pixel(24, 24)), 255) << decoration;
    }
}

// Sharp rendering picks pixels (a checkerboard keeps only its two colours); native and soft
// average them. A JPEG is still decoded small first with the sharp rendering.
TEST(Thumbnails, RenderingStyleChoosesNearestNeighbourOrSmoothing) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    // The squares are 3 pixels wide: (0, 0) is black, (3, 0) is white and (3, 3) is black again.
    // Going from 400 to 48 makes one result pixel stand for about 8 source pixels each way, so
    // averaging has to mix both colours.
    QImage board(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            board.setPixel(x, y, ((x / 3 + y / 3) % 2) != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_TRUE(board.save(QString::fromStdString(fx.path() + "board.png")));
    ASSERT_TRUE(board.save(QString::fromStdString(fx.path() + "board.jpg")));
    for (int rendering : {0, 1, 2}) {
        ThumbnailRequest request;
        request.path = fx.path() + "board.png";
        request.pictureSize = 48;
        request.cellSize = 48;
        request.rendering = rendering;
        const Thumbnail thumbnail = MakeThumbnail(request);
        ASSERT_TRUE(thumbnail.ok) << rendering;
        int middle = 0; // pixels neither near black nor near white
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const int grey = qGray(thumbnail.image.pixel(x, y));
                if (grey > 80 && grey < 175) ++middle;
            }
        // Picking pixels can leave no grey at all, while averaging must turn more than half of the
        // 2304 pixels grey.
        if (rendering == 1)
            EXPECT_EQ(middle, 0);
        else
            EXPECT_GT(middle, 48 * 48 / 2) << rendering;
        // The request is used again with the same rendering. Only size and info are checked here,
        // since JPEG compression brings greys of its own.
        request.path = fx.path() + "board.jpg";
        const Thumbnail photo = MakeThumbnail(request);
        ASSERT_TRUE(photo.ok) << rendering;
        EXPECT_EQ(photo.image.size(), QSize(48, 48));
        EXPECT_EQ(photo.info, "400*400@24");
    }
}

TEST(Thumbnails, BrokenAndHostileFilesFailWithoutDecoding) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    ASSERT_TRUE(Opaque(800, 600).save(QString::fromStdString(fx.path() + "whole.jpg")));
    const std::string jpeg = ReadBytes(fx.path() + "whole.jpg");
    // The first half of the file still holds a readable header with the true size, so a thumbnail
    // may not be accepted on the strength of the header alone.
    WriteBytes(fx.path() + "truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    WriteBytes(fx.path() + "empty.png", "");
    WriteBytes(fx.path() + "x.jpg", "this is a text file, not a picture\n");
    WriteBytes(fx.path() + "huge.png", PngHeaderClaiming(100000, 100000));
    // A folder with a picture's suffix, and below a name that was never created, must fail like
    // bad data does.
    std::filesystem::create_directory(fx.path() + "folder.png");
    for (const char* name :
         {"truncated.jpg", "empty.png", "x.jpg", "huge.png", "folder.png", "missing.png"}) {
        ThumbnailRequest request;
        request.path = fx.path() + name;
        QElapsedTimer clock;
        clock.start();
        const Thumbnail thumbnail = MakeThumbnail(request);
        EXPECT_FALSE(thumbnail.ok) << name;
        // The info stays empty even where the header states a size, as in truncated.jpg and
        // huge.png.
        EXPECT_TRUE(thumbnail.info.empty()) << name;
        // A decoded 100000 x 100000 picture would take minutes.
        EXPECT_LT(clock.elapsed(), 20000) << name;
    }
}

// Equal arguments give equal keys, and a change to any single one gives another key, down to one
// second in the time text. That is what makes a changed file miss its old entry.
TEST(Thumbnails, CacheKeysFollowTheFileAndTheCell) {
    const std::string base = ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:00", 100, 48, 0);
    EXPECT_EQ(base, ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:00", 100, 48, 0));
    for (const std::string& other :
         {ThumbnailCacheKey("/p/b.png", "2024-01-01 10:00:00", 100, 48, 0),
          ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:01", 100, 48, 0),
          ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:00", 101, 48, 0),
          ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:00", 100, 96, 0),
          ThumbnailCacheKey("/p/a.png", "2024-01-01 10:00:00", 100, 48, 1)})
        EXPECT_NE(base, other);
}

TEST(Thumbnails, CacheDropsTheLeastRecentlyUsedPastItsBudget) {
    testing_support::EnsureQApplication();
    Thumbnail thumbnail;
    thumbnail.ok = true;
    thumbnail.image = Opaque(16, 16); // 1 KiB of pixels
    thumbnail.info = "16*16@24";
    // Each picture takes 16 * 16 * 4 = 1024 bytes, so the budget holds exactly three and the
    // fourth forces one out.
    ThumbnailCache cache(3 * 1024);
    cache.Insert("a", thumbnail);
    cache.Insert("b", thumbnail);
    cache.Insert("c", thumbnail);
    // Find counts as a use. The order from oldest to newest becomes b, c, a, so inserting d drops
    // b and not a.
    ASSERT_NE(cache.Find("a"), nullptr); // a is now the most recent
    cache.Insert("d", thumbnail);
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Bytes(), 3u * 1024u);
    EXPECT_FALSE(cache.Contains("b"));
    EXPECT_TRUE(cache.Contains("a"));
    // A failed result is stored as well, so a broken file can be answered from the cache. Its
    // image is null and adds no bytes.
    const Thumbnail failed;
    cache.Insert("broken", failed);
    const auto* entry = cache.Find("broken");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->ok);
    // Counts the calls to Insert, so b is still included after it was dropped: a, b, c, d and
    // broken.
    EXPECT_EQ(cache.Inserts(), 5u);
    cache.Insert("a", thumbnail); // again: replaced, not added
    EXPECT_EQ(cache.Bytes(), 3u * 1024u);
}

TEST(Thumbnails, OnlyTheCurrentRunIsHandedOver) {
    testing_support::EnsureQApplication();
    testing_support::TempFolder fx;
    // Pictures 0 to 29 form the first run and 30 to 39 the second; no path is in both.
    std::vector<ThumbnailLoader::Job> first, second;
    for (int i = 0; i < 40; ++i) {
        const std::string path = fx.path() + "p" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(Opaque(640, 480).save(QString::fromStdString(path)));
        ThumbnailLoader::Job job;
        job.row = size_t(i + 1);
        job.key = path;
        job.request.path = path;
        (i < 30 ? first : second).push_back(job);
    }
    // Declared before the loader, so it outlives it and the callback's reference stays valid. It
    // has no lock, so the callback has to run on this thread, out of processEvents.
    std::vector<std::pair<uint32_t, std::string>> delivered;
    ThumbnailLoader loader(
        [&](uint32_t generation, const ThumbnailLoader::Job& job, const Thumbnail& thumbnail) {
            EXPECT_TRUE(thumbnail.ok);
            delivered.emplace_back(generation, job.key);
        },
        4);
    loader.Start(7, first);
    QCoreApplication::processEvents();
    loader.Start(8, second);
    // No events are processed between Start and this line, so nothing of run 8 can be lost here.
    // Any entry of run 7 found later was handed over too late.
    delivered.clear(); // what arrived before belonged to the run then current
    QElapsedTimer clock;
    clock.start();
    // Being idle is not enough, since finished results may still wait in the event queue. The time
    // limit turns a lost result into a failed check instead of a hang.
    while ((!loader.Idle() || delivered.size() < second.size()) && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    // Whatever of the first run was decoded, only the second run's pictures arrive, each once.
    std::set<std::string> keys;
    for (const auto& [generation, key] : delivered) {
        if (generation == 7) continue;
        EXPECT_EQ(generation, 8u);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), second.size());
    for (const auto& [generation, key] : delivered)
        if (generation == 7) ADD_FAILURE() << "old run handed over " << key;

    loader.Stop();
    // Starting after a Stop must work, and this run is stopped before any event is processed, so
    // none of its results may arrive even if some were already being decoded.
    loader.Start(9, first);
    loader.Stop();
    clock.restart();
    while (!loader.Idle() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    for (const auto& [generation, key] : delivered)
        EXPECT_NE(generation, 9u);
}

TEST(ViewOptions, PresetsZoomItemsAndThumbnailRule) {
    ASSERT_TRUE(IconSizePresetOf(3));
    EXPECT_EQ(IconSizePresetOf(3)->smallSize, 48);
    EXPECT_EQ(IconSizePresetOf(3)->largeSize, 96);
    EXPECT_STREQ(IconSizePresetOf(6)->menuItem, "pmsizelargepppp");
    // Valid presets end at 6; a number past either end gives nothing rather than the nearest
    // preset.
    EXPECT_FALSE(IconSizePresetOf(7));
    EXPECT_FALSE(IconSizePresetOf(-1));
    // Styles 0 and 1 use the small size and only style 2 uses the large one.
    EXPECT_EQ(CurrentIconSize(0, 48, 96), 48);
    EXPECT_EQ(CurrentIconSize(1, 48, 96), 48);
    EXPECT_EQ(CurrentIconSize(2, 48, 96), 96);

    const struct {
        // The style is last - 1. Thumbnails depend on both numbers: preset 0 leaves them off with
        // last = 2 but turns them on with last = 3, while for the first two styles presets 3 and 4
        // turn them on.
        int last, preset, style, thumbnails;
    } presets[] = {{1, 3, 0, 1}, {1, 2, 0, 0}, {2, 0, 1, 0}, {2, 4, 1, 1}, {3, 0, 2, 1}};
    for (const auto& c : presets) {
        const ViewPresetChoice choice = ChooseViewPreset(c.last, c.preset);
        EXPECT_EQ(choice.viewStyle, c.style) << c.last << "/" << c.preset;
        EXPECT_EQ(choice.thumbnails, c.thumbnails) << c.last << "/" << c.preset;
    }

    std::map<std::string, int> zoom;
    for (const ZoomItem& item : ZoomItems())
        zoom[item.caption] = item.percent;
    // Captions are rounded and differ from the percentage applied: "90%" means 87 and "110%" means
    // 113.
    EXPECT_EQ(zoom["90%"], 87);
    EXPECT_EQ(zoom["110%"], 113);
    EXPECT_EQ(zoom["50%"], 50);
    EXPECT_EQ(zoom["200%"], 200);
    // Checked after the lookups on purpose of order: operator[] adds a missing caption, so a
    // lookup that found nothing would also change this count.
    EXPECT_EQ(zoom.size(), 10u);
}

} // namespace thumbnails_tests
