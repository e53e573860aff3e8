/*
 * Checks the batch image tools at three levels: plain rules such as which extensions count and
 * what size a resize gives, the reading of marked rows from a listing grid, and real pictures
 * written to a temporary folder. The file tests share one path: a source is saved, a tool runs on
 * it with or without replacing it, and the returned ImageFileResult is compared with what is then
 * on disk. Counting the folder's entries shows whether a tool left temporary or partial files.
 * Captions and messages are compared with the default texts.
 */
#include "tools/ImageTools.h"

#include "i18n/LanguageTexts.h"
#include "listing/ListingGrid.h"
#include "platform/FileSystem.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"

#include <QImage>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

namespace image_tools_tests {

namespace {

namespace fs = std::filesystem;
namespace column = listing::column;

// A file that cannot be opened gives an empty string rather than an error, so a comparison needs
// one side known to have content.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Decodes the file instead of trusting its name; a missing or undecodable file gives a null image
// of size 0 x 0, which matches no expected size here.
QSize SizeOf(const std::string& path) {
    return QImage(QString::fromStdString(path)).size();
}

// A picture whose corners differ, so a rotation can be told from a mirror.
void MakePicture(const std::string& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 160));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    // ASSERT_TRUE leaves only this helper: the test is marked as failed, but its next lines still
    // run.
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// While alive, every file this process writes is limited to a few bytes: writes fail as on a
// full disk, for the superuser too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write return an error that the code under test can handle, so this comes before the
        // limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class ImageTools : public ::testing::Test {
protected:
    // The test framework makes a new fixture for each test, so each one starts with its own
    // folder, while QApplication is only ensured to exist.
    ImageTools() { testing_support::EnsureQApplication(); }
    testing_support::TempFolder folder;
};

// Letter case does not matter, and only the last extension of the file name counts: a dot in a
// folder name ("/p.png/a") or an earlier extension ("a.png.txt") does not make a picture editable.
TEST(ImageToolRules, EditableImagesAreTheTenRewritableExtensions) {
    for (const char* path : {"/p/a.bmp", "/p/a.PNG", "/p/a.jpg", "/p/a.JPEG", "/p/a.jpe",
                             "/p/a.jif", "/p/a.jfif", "/p/a.jfi", "/p/a.tif", "/p/a.Tiff"})
        EXPECT_TRUE(IsEditableImage(path)) << path;
    for (const char* path : {"/p/a.gif", "/p/a.ico", "/p/a.ppm", "/p/a.xpm", "/p/a.icns",
                             "/p/a.webp", "/p/png", "/p.png/a", "/p/a.png.txt"})
        EXPECT_FALSE(IsEditableImage(path)) << path;
}

// Divisions drop the remainder. 3000 x 4000 fitted into 1920 x 1080 is limited by height, giving
// 3000 * 1080 / 4000 = 810 across, and 25 % of 3 is 0, which is then raised to 1. With action 1,
// non-zero percentages win over the box, as the 7 x 7 case shows.
TEST(ImageToolRules, ResizedSizesUseTruncatingIntegerArithmetic) {
    struct Case {
        int w0, h0;
        ImageResizeRequest request;
        ImageSize expected;
    };
    const Case cases[] = {
        // Fit into the box; never enlarged.
        {4000, 3000, {0, 0, 1024, 768, 2}, {1024, 768}},
        {3000, 4000, {0, 0, 1920, 1080, 2}, {810, 1080}},
        {800, 600, {0, 0, 1920, 1080, 2}, {800, 600}},
        // Fit to largest: the longer side becomes the box's larger side.
        {3000, 4000, {0, 0, 1920, 1080, 3}, {1440, 1920}},
        {3000, 3000, {0, 0, 1000, 1000, 3}, {1000, 999}},
        {800, 600, {0, 0, 1920, 1080, 3}, {800, 600}},
        // Percentages, raised to one pixel.
        {100, 100, {33, 33, 0, 0, 1}, {33, 33}},
        {3, 3, {25, 25, 0, 0, 1}, {1, 1}},
        {100, 50, {200, 200, 7, 7, 1}, {200, 100}},
        // Stretch, keep size, and a zero side.
        {100, 50, {0, 0, 30, 40, 1}, {30, 40}},
        {100, 50, {0, 0, 30, 40, 0}, {100, 50}},
        {100, 50, {0, 0, 30, 0, 2}, {100, 50}},
        // A very thin picture keeps a pixel across.
        {10000, 1, {0, 0, 100, 100, 2}, {100, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedImageSize(c.w0, c.h0, c.request), c.expected)
            << c.w0 << "x" << c.h0 << " action " << c.request.action;
}

TEST(ImageToolRules, SummaryCountsMarkedEditablePicturesAndNamesFive) {
    listing::ListingGrid grid;
    const char* names[] = {"1.png", "2.jpg", "3.bmp",  "anim.gif",    "4.tif",
                           "5.png", "6.png", "7.jpeg", "unmarked.png"};
    for (const char* name : names) {
        const size_t row = grid.AppendRow();
        grid.SetCell(row, column::kName, name);
        grid.SetCell(row, column::kPath, std::string("/pics/") + name);
        grid.SetCell(row, column::kSelection, std::string(name) == "unmarked.png" ? "0" : "1");
    }
    // A value the function would not produce, so a count left unset is noticed.
    int count = -5;
    std::string text;
    ASSERT_EQ(GetImageSelectionSummary(grid, count, text), 0);
    // Seven of the nine rows count: anim.gif is marked but not editable, and unmarked.png is
    // editable but not marked. The text names the first five and puts "..." for the other two.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(text, "1.png\r\n2.jpg\r\n3.bmp\r\n4.tif\r\n5.png\r\n...");

    std::vector<std::string> paths;
    std::string bad;
    ASSERT_TRUE(BuildImageWorkList(grid, paths, bad));
    ASSERT_EQ(paths.size(), 7u);
    EXPECT_EQ(paths.front(), "/pics/1.png");
    EXPECT_EQ(paths.back(), "/pics/7.jpeg");

    // A marked name holding "*" or "?" is a picture like any other.
    const size_t starRow = grid.AppendRow();
    grid.SetCell(starRow, column::kName, "x*?.png");
    grid.SetCell(starRow, column::kPath, "/pics/x*?.png");
    grid.SetCell(starRow, column::kSelection, "1");
    // The list is rebuilt, not appended to: the same vector goes from 7 paths to 8, not to 15.
    ASSERT_TRUE(BuildImageWorkList(grid, paths, bad));
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths.back(), "/pics/x*?.png");

    // One marked name that no argument can carry abandons the whole batch.
    const std::string withNul("/pics/x\0y.png", 13);
    const size_t row = grid.AppendRow();
    // Dropping the 6 characters of "/pics/" leaves the bare name. The path was built with an
    // explicit length of 13, as the NUL would otherwise end the string after "x".
    grid.SetCell(row, column::kName, withNul.substr(6));
    grid.SetCell(row, column::kPath, withNul);
    grid.SetCell(row, column::kSelection, "1");
    EXPECT_FALSE(BuildImageWorkList(grid, paths, bad));
    EXPECT_TRUE(paths.empty());
    // The full path is reported, not the name cell.
    EXPECT_EQ(bad, withNul);

    listing::ListingGrid empty;
    count = 3;
    // A grid without rows gives -1 and leaves the caller's count as it was.
    EXPECT_EQ(GetImageSelectionSummary(empty, count, text), -1);
    EXPECT_EQ(count, 3);
}

TEST_F(ImageTools, OutputNamesSkipTakenFilesAndFolders) {
    std::string name = folder / "a.jpg";
    // The name is changed in place, and only if it is taken. It stays a.jpg here, so the second
    // call below starts from the same name.
    MakeImageOutputName(name);
    EXPECT_EQ(name, folder / "a.jpg");
    folder.Write("a.jpg", "x");
    fs::create_directory(folder / "a - 1.jpg");
    MakeImageOutputName(name);
    EXPECT_EQ(name, folder / "a - 2.jpg");
}

TEST_F(ImageTools, RotationWritesNewFilesOrReplacesTheOriginal) {
    const std::string a = folder / "a.jpg";
    MakePicture(a, 40, 20);
    const std::string original = Bytes(a);

    // Without replacing, the result goes to the next free numbered name, so a second run gives "a
    // - 2.jpg". A quarter turn swaps 40 x 20 into 20 x 40.
    EXPECT_EQ(TransformImageFile(a, false, "left"), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(folder / "a - 1.jpg"), QSize(20, 40));
    EXPECT_EQ(TransformImageFile(a, false, "left"), ImageFileResult::Written);
    EXPECT_TRUE(fs::exists(folder / "a - 2.jpg"));
    EXPECT_EQ(Bytes(a), original);

    EXPECT_EQ(TransformImageFile(a, true, "left"), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(a), QSize(20, 40));
    // Nothing but the pictures is left behind (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

TEST_F(ImageTools, FailedWriteLeavesTheOriginalWhole) {
    const std::string a = folder / "a.bmp";
    MakePicture(a, 200, 100);
    const std::string original = Bytes(a);
    {
        // At three bytes a pixel the 200 x 100 bitmap needs 60000 bytes, far beyond 4096, so both
        // ways of writing must fail partway.
        FileSizeLimit limit(4096);
        EXPECT_EQ(TransformImageFile(a, true, "right"), ImageFileResult::Failed);
        EXPECT_EQ(TransformImageFile(a, false, "right"), ImageFileResult::Failed);
    }
    EXPECT_EQ(Bytes(a), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(TransformImageFile(folder / "missing.png", true, "right"), ImageFileResult::Failed);
}

TEST_F(ImageTools, ConversionWritesBesideTheSourceWithoutReplacing) {
    const std::string a = folder / "a.png";
    MakePicture(a, 30, 20);
    ImageResizeRequest bmp;
    bmp.format = "BMP";
    // The new extension is the format in lower case. The first run finds a.bmp free, and the
    // second has to move on to "a - 1.bmp".
    EXPECT_EQ(ResizeImageFile(a, false, bmp), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(folder / "a.bmp"), QSize(30, 20));
    EXPECT_EQ(ResizeImageFile(a, false, bmp), ImageFileResult::Written);
    EXPECT_TRUE(fs::exists(folder / "a - 1.bmp"));

    ImageResizeRequest jpeg;
    jpeg.format = "JPEG";
    jpeg.quality = 75;
    EXPECT_EQ(ResizeImageFile(a, false, jpeg), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(folder / "a.jpeg"), QSize(30, 20));
    // The name is tested as written (lower case): the existing a.jpeg is kept. A stored quality
    // of 0 is taken as 1 instead of failing every write.
    const std::string first = Bytes(folder / "a.jpeg");
    jpeg.quality = 0;
    EXPECT_EQ(ResizeImageFile(a, false, jpeg), ImageFileResult::Written);
    EXPECT_EQ(Bytes(folder / "a.jpeg"), first);
    EXPECT_EQ(SizeOf(folder / "a - 1.jpeg"), QSize(30, 20));
}

TEST_F(ImageTools, ResizeAndFitRewriteThePicture) {
    const std::string a = folder / "a.png";
    MakePicture(a, 400, 300);
    // The format "no" keeps the file's own type. Width limits the fit: 300 * 100 / 400 = 75.
    ImageResizeRequest fit{0, 0, 100, 100, 2, "no", 0};
    EXPECT_EQ(ResizeImageFile(a, true, fit), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(a), QSize(100, 75));
    ImageResizeRequest half{50, 50, 0, 0, 1, "no", 0};
    EXPECT_EQ(ResizeImageFile(a, false, half), ImageFileResult::Written);
    // The picture was already replaced by its 100 x 75 version, so half of it is 50 x 37, with
    // 37.5 cut down.
    EXPECT_EQ(SizeOf(folder / "a - 1.png"), QSize(50, 37));
}

TEST_F(ImageTools, CropByPercentOrPixelsAndSkipsMarginsWiderThanThePicture) {
    const std::string a = folder / "a.png";
    MakePicture(a, 200, 100);
    // Percentages are taken of each side's own length: 200 loses 20 twice and 100 loses 10 twice.
    EXPECT_EQ(CropImageFile(a, false, {10, 10, 10, 10, true}), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(folder / "a - 1.png"), QSize(160, 80));
    // The last two margins are horizontal. 60 % and 50 % together exceed the width, so the picture
    // is skipped and no file is made.
    EXPECT_EQ(CropImageFile(a, false, {0, 0, 60, 50, true}), ImageFileResult::Skipped);
    EXPECT_FALSE(fs::exists(folder / "a - 2.png"));
    // In pixels the first two margins come off the height, 100 - 5 - 15 = 80, and the last two off
    // the width, 200 - 20 - 30 = 150.
    EXPECT_EQ(CropImageFile(a, true, {5, 15, 20, 30, false}), ImageFileResult::Written);
    EXPECT_EQ(SizeOf(a), QSize(150, 80));
}

TEST_F(ImageTools, NewFileWriteNeverReplaces) {
    const std::string taken = folder.Write("taken.png", "keep");
    EXPECT_FALSE(platform::WriteNewFileAtomically(taken, "new"));
    EXPECT_EQ(Bytes(taken), "keep");
    EXPECT_TRUE(platform::WriteNewFileAtomically(folder / "free.png", "new"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(ImageToolTexts, CaptionsQuestionAndFailureMessage) {
    LanguageState language;
    SetDefaultTexts(language);
    EXPECT_EQ(TransformCaption(language, "left"), "Rotate left");
    EXPECT_EQ(TransformCaption(language, "180"), "180\xC2\xB0");
    EXPECT_EQ(ResizeCaption(language, {0, 0, 1024, 768, 2, "no", 0}), "Fit to");
    EXPECT_EQ(ResizeCaption(language, {0, 0, 0, 0, 0, "JPEG", 90}), "Convert > JPEG");
    // The names are joined by "\r\n", the same form that GetImageSelectionSummary returns.
    const std::string question = ReplaceQuestion(language, "Rotate left", 2, "a.png\r\nb.png");
    EXPECT_NE(question.find("\r\n\r\nRotate left 2 object(s):\r\na.png\r\nb.png"),
              std::string::npos);
    EXPECT_EQ(BatchProgressCaption("Crop", 2, 7, "/p/a.png"), "Crop (2/7) /p/a.png");
    // An empty list gives an empty message, which a caller can take as nothing to report.
    EXPECT_EQ(FailedImagesMessage(language, {}), "");
    EXPECT_EQ(FailedImagesMessage(language, {"/p/a.jpg"}),
              "Error(s) detected. 1 object(s):\r\n/p/a.jpg");
    EXPECT_EQ(SkippedImagesMessage(language, {}), "");
    EXPECT_EQ(SkippedImagesMessage(language, {"/p/a.jpg", "/p/b.png"}),
              "Crop: the margins leave nothing of these pictures, which were left as they are. "
              "2 object(s):\r\n/p/a.jpg\r\n/p/b.png");
}

} // namespace

} // namespace image_tools_tests
