/*
 * Runs the program's own form on a scratch user and checks what the browser shows for folders of
 * pictures. ShownBrowser wraps the form: a test writes files, browses to their folder, waits until
 * thumbnail loading is idle, and then reads names, info and icons through the list model. Work
 * done is measured by the number of inserts into the thumbnail store, which tells a fresh decode
 * from a stored result. The later tests trigger menu actions and compare the settings with the
 * state of the report and icon widgets.
 */
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/browser/ViewCommands.h"
#include "browser/BrowserListModel.h"
#include "app/frame/BrowserView.h"
#include "browser/Thumbnails.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTableView>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace thumbnails_window_tests {

namespace {

// The user is declared before the form, so the scratch surroundings exist before the program
// starts and are still there while it is taken down. The form can be null, which is why each test
// asserts it first.
struct ShownBrowser {
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    BrowserView& view() { return *form->browserView; }
    QAbstractItemModel& model() { return *form->browser->ListViewBrowser->model(); }
    QString cell(int row, int listColumn) {
        return model().index(row, listColumn).data().toString();
    }
    // Gives the first row whose column 0 holds the name, or -1. Rows move after a sort or a
    // reload, so look the row up again rather than keep it.
    int RowNamed(const QString& name) {
        for (int row = 0; row < model().rowCount(); ++row)
            if (cell(row, 0) == name) return row;
        return -1;
    }
    QIcon Decoration(int row) {
        return model().index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    }
    // Loading finishes through the event loop, so the loop has to be pumped here. The five extra
    // rounds let updates still in the queue reach the model and the views. After 30 seconds it
    // returns without a word, and the caller's next check fails instead.
    void WaitForThumbnails() {
        QElapsedTimer clock;
        clock.start();
        while (!view().ThumbnailsIdle() && clock.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Each finished decode is stored once, failed ones too, so the growth of this number is the
    // number of files decoded.
    size_t Decodes() { return view().ThumbnailStore().Inserts(); }
    // Returns nothing because ASSERT needs a void function. A missing action ends this helper, not
    // the test that called it.
    void Trigger(const char* name) {
        auto* action = form->designed.Get<QAction>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
};

// One plain colour per picture lets a test tell from a single pixel which file a thumbnail came
// from.
QImage Picture(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void Save(const QImage& image, const std::string& path) {
    ASSERT_TRUE(image.save(QString::fromStdString(path))) << path;
}

// Leaves four files behind, not three: whole.jpg is needed as the source of the truncated one and
// stays in the folder as a good picture.
void MakeBrokenPictures(const std::string& folder) {
    Save(Picture(800, 600, Qt::red), folder + "whole.jpg");
    std::ifstream in(folder + "whole.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(folder + "truncated.jpg", std::ios::binary) << jpeg.substr(0, jpeg.size() / 2);
    std::ofstream(folder + "empty.png", std::ios::binary);
    std::ofstream(folder + "x.jpg") << "plain text\n";
}

} // namespace

TEST(ThumbnailsWindow, PicturesGetThumbnailsAndInfoAndReshowsDecodeNothing) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    Save(Picture(640, 480, Qt::blue), fx.path() + "opaque.png");
    Save(Picture(1920, 1080, Qt::green), fx.path() + "photo.jpg");
    Save(Picture(100, 80, Qt::yellow), fx.path() + "small.bmp");
    MakeBrokenPictures(fx.path());
    std::ofstream(fx.path() + "notes.txt") << "text";
    SetThumbnails(*b.form, 1);
    b.view().BrowsePath(fx.path());
    b.WaitForThumbnails();

    const int opaque = b.RowNamed("opaque.png");
    ASSERT_GE(opaque, 0);
    EXPECT_EQ(b.cell(opaque, 3), "640*480@24");
    EXPECT_EQ(b.cell(b.RowNamed("photo.jpg"), 3), "1920*1080@24");
    const int cellSize = b.view().ThumbnailCellSize();
    const QIcon thumbnail = b.Decoration(opaque);
    ASSERT_FALSE(thumbnail.isNull());
    // The icon is the square cell, not the 640 x 480 shape scaled down. With no sizes at all,
    // value(0) gives an invalid QSize and the check fails without reading past the end.
    EXPECT_EQ(thumbnail.availableSizes().value(0), QSize(cellSize, cellSize));
    // Broken pictures keep the type icon of a plain file (the text file's), with no info.
    const QIcon typeIcon = b.Decoration(b.RowNamed("notes.txt"));
    for (const char* name : {"truncated.jpg", "empty.png", "x.jpg"}) {
        const int row = b.RowNamed(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_TRUE(b.cell(row, 3).isEmpty()) << name;
        // A broken file must not show a neighbour's thumbnail, and must not lose its icon either.
        EXPECT_EQ(b.Decoration(row).cacheKey() == thumbnail.cacheKey(), false) << name;
        EXPECT_FALSE(b.Decoration(row).isNull()) << name;
        EXPECT_EQ(b.Decoration(row).availableSizes(), typeIcon.availableSizes()) << name;
    }
    const size_t decodes = b.Decodes();
    // The text file adds nothing to the count, as it is not tried as a picture.
    EXPECT_EQ(decodes, 7u); // three pictures, four broken ones (whole.jpg is a picture too)

    // A sort and a reload of the unchanged folder show the thumbnails without decoding again.
    b.view().ListViewBrowserColumnClick(2);
    b.WaitForThumbnails();
    EXPECT_EQ(b.cell(b.RowNamed("opaque.png"), 3), "640*480@24");
    EXPECT_FALSE(b.Decoration(b.RowNamed("opaque.png")).isNull());
    b.view().ReloadLocation();
    b.WaitForThumbnails();
    // The count covers the sort and the reload together. It also shows that the three failures are
    // remembered, since trying them again would add to it.
    EXPECT_EQ(b.Decodes(), decodes);
    EXPECT_EQ(b.cell(b.RowNamed("opaque.png"), 3), "640*480@24");
    EXPECT_EQ(b.Decoration(b.RowNamed("opaque.png")).availableSizes().value(0),
              QSize(cellSize, cellSize));

    // A picture replaced by another of the same byte size but a new time gets a new thumbnail.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The wait before this save moves the file's time into another second, which is enough to
    // change the key of its stored thumbnail.
    Save(Picture(320, 200, Qt::red), fx.path() + "opaque.png");
    b.view().ReloadLocation();
    b.WaitForThumbnails();
    // Exactly one more: the six other files are still found in the store.
    EXPECT_EQ(b.Decodes(), decodes + 1);
    EXPECT_EQ(b.cell(b.RowNamed("opaque.png"), 3), "320*200@24");

    // Thumbnails off: type icons again, nothing decoded.
    SetThumbnails(*b.form, 0);
    b.view().ReloadLocation();
    b.WaitForThumbnails();
    // The reload must not decode, even though the thumbnails are still wanted by nobody but the
    // store.
    EXPECT_EQ(b.Decodes(), decodes + 1);
    EXPECT_NE(b.Decoration(b.RowNamed("photo.jpg")).availableSizes().value(0),
              QSize(cellSize, cellSize));
}

TEST(ThumbnailsWindow, IconViewKeepsRoomForNamesBelowLateThumbnails) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    // The first row shows a small type icon; the thumbnails of the others arrive later.
    std::ofstream(fx.path() + "a-broken.jpg") << "plain text\n";
    for (int i = 0; i < 4; ++i)
        Save(Picture(640, 480, Qt::blue), fx.path() + "p" + std::to_string(i) + ".png");
    SetThumbnails(*b.form, 1);
    // Style 2 is the icon view, set before browsing so that the rows are laid out while the
    // thumbnails are still on their way.
    SetBrowserViewStyle(*b.form, 2);
    b.view().BrowsePath(fx.path());
    b.WaitForThumbnails();

    auto* icons = b.form->findChild<QListView*>("ListViewBrowserIcons");
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->viewMode(), QListView::IconMode);
    // The least height that fits a full-size icon with one line of text under it.
    const int needed = icons->iconSize().height() + icons->fontMetrics().height();
    // The broken file's row is held to the same height. A row measured by its small type icon
    // would leave a thumbnail no room above the name.
    for (int row = 0; row < b.model().rowCount(); ++row)
        EXPECT_GE(icons->sizeHintForIndex(b.model().index(row, 0)).height(), needed) << row;
}

TEST(ThumbnailsWindow, AFolderLeftAtOnceNeverLendsItsThumbnails) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    // Both folders use the names p0.jpg to p4.jpg, so a late result matched by row or bare name
    // would put a red picture on a blue one's row.
    testing_support::TempFolder first, second;
    for (int i = 0; i < 120; ++i)
        Save(Picture(1200, 900, Qt::red), first.path() + "p" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 5; ++i)
        Save(Picture(50, 40, Qt::blue), second.path() + "p" + std::to_string(i) + ".jpg");
    SetThumbnails(*b.form, 1);
    b.view().BrowsePath(first.path());
    QElapsedTimer clock;
    clock.start();
    // A short spell of events gives the first folder's loading a chance to begin; 120 large
    // pictures make it likely that work is left when the folder changes.
    while (clock.elapsed() < 20)
        QApplication::processEvents();
    b.view().BrowsePath(second.path());
    b.WaitForThumbnails();
    ASSERT_EQ(b.model().rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(b.cell(row, 3), "50*40@24") << row;
        const QPixmap shown = b.Decoration(row).pixmap(b.view().ThumbnailCellSize());
        const QImage image = shown.toImage();
        // The picture is centred in its cell, so the middle pixel belongs to it and not to the
        // space around it. JPEG does not keep colours exactly, hence the ranges instead of pure
        // blue.
        const QPoint centre(image.width() / 2, image.height() / 2);
        const QColor colour(image.pixel(centre));
        EXPECT_TRUE(colour.blue() > 200 && colour.red() < 40 && colour.green() < 40) << row;
    }
}

TEST(ThumbnailsWindow, SizePresetsSetIconSizesStylesAndThumbnails) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    Save(Picture(64, 64, Qt::blue), fx.path() + "a.png");
    b.view().BrowsePath(fx.path());
    QTableView* report = b.form->browser->ListViewBrowser;
    // A percentage applied to every icon size, in whole numbers: at 150, a 48 icon becomes 48 *
    // 150 / 100 = 72.
    const int scale = b.form->state.sizes.UiSizeBase;

    // The last preset decides which view the size actions act on; 1 leads to the report, which
    // takes the smaller size of the pair, here 48.
    b.form->state.settings.LastBrowserPreset = 1; // report
    b.Trigger("pmsizelargep");
    EXPECT_EQ(report->iconSize(), QSize(48 * scale / 100, 48 * scale / 100));
    EXPECT_EQ(b.form->state.settings.ShowThumbnails, 1);
    EXPECT_TRUE(b.form->designed.Get<QAction>("pmsizelargep")->isChecked());
    EXPECT_FALSE(report->isHidden());
    // A smaller preset in the same view turns the thumbnails off again and takes the check mark
    // from the other action.
    b.Trigger("pmsizelarge");
    EXPECT_EQ(report->iconSize(), QSize(32 * scale / 100, 32 * scale / 100));
    EXPECT_EQ(b.form->state.settings.ShowThumbnails, 0);
    EXPECT_FALSE(b.form->designed.Get<QAction>("pmsizelargep")->isChecked());

    b.form->state.settings.LastBrowserPreset = 3; // icons
    // The same action as before, but in the icon view it takes the larger size of the pair, 96,
    // and swaps the two widgets.
    b.Trigger("pmsizelargep");
    QListView* icons = b.view().IconList();
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(report->isHidden());
    EXPECT_FALSE(icons->isHidden());
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    EXPECT_EQ(icons->iconSize(), QSize(96 * scale / 100, 96 * scale / 100));
    EXPECT_EQ(b.form->state.settings.ShowThumbnails, 1);
    EXPECT_EQ(b.form->state.settings.BrowserViewStyle, 2);
    EXPECT_EQ(icons->model()->rowCount(), 1);
    // Both views share the marks.
    EXPECT_EQ(icons->selectionModel(), report->selectionModel());

    b.form->state.settings.LastBrowserPreset = 2; // list
    b.Trigger("pmsizesmall");
    // List and icons are the same widget in two modes, so the pointer taken above is still good.
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    EXPECT_EQ(b.form->state.settings.ShowThumbnails, 0);

    // A preset outside the table changes no size and leaves no check mark.
    SetIconSize(*b.form, 9);
    // Still the size that was in force before the call, kept without the scale.
    EXPECT_EQ(b.form->state.browserView.SmallIconSize, 16);
    for (const char* name : {"pmsizesmall", "pmsizelargep", "pmsizelargepppp"})
        EXPECT_FALSE(b.form->designed.Get<QAction>(name)->isChecked()) << name;
    SetBrowserViewStyle(*b.form, 0);
    EXPECT_FALSE(report->isHidden());
    EXPECT_TRUE(icons->isHidden());
}

TEST(ThumbnailsWindow, ZoomBeforeTheStartScalesAndStoresOnly) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    b.form->state.flags.FirstShowDone = false; // before the start: no save, no restart
    // Fixed at 100 so that the new width follows from the new zoom alone.
    b.form->state.theme.current.zoom = 100;
    b.form->resize(1000, 600);
    // The number in the action's name is not the percentage: mz115 sets 113, and the width becomes
    // 1000 * 113 / 100 = 1130.
    b.Trigger("mz115");
    EXPECT_EQ(b.form->state.theme.current.zoom, 113);
    EXPECT_EQ(b.form->width(), 1130);
    b.Trigger("mz87");
    EXPECT_EQ(b.form->state.theme.current.zoom, 87);
    EXPECT_EQ(b.form->designed.Get<QAction>("mz87")->text(), "90%");
}

} // namespace thumbnails_window_tests
