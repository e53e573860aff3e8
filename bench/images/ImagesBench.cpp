// Picture routines on a 6000 x 4000 photo-sized picture: decode (PNG, JPEG), thumbnail fit into
// a 96 box, the rotations and crop, and the viewer's paint of one screen at 1000 %, with the
// process's peak memory, and the batch tools' whole per-file step (load, change, save a new file)
// for a rotation and a fit into Full HD of the JPEG. Prints one line per step and a last line
// "images decode_png=... decode_jpeg=... fit96=... rotate=... crop=... paint1000=...
// file_rotate=... file_fit=... peak_mb=...".

#include "tools/ImageHelpers.h"
#include "tools/ImageTools.h"
#include "tools/UnitImgViewer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QImage Photo() {
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path().string() +
                               "/tessaro-bench-images-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    QImage photo = Photo();
    photo.save(QString::fromStdString(folder + "p.png"));
    photo.save(QString::fromStdString(folder + "p.jpg"), "jpeg", 90);

    QImage pic;
    auto start = Clock::now();
    LoadPicture(pic, folder + "p.png");
    const double png = Seconds(start);
    start = Clock::now();
    LoadPicture(pic, folder + "p.jpg");
    const double jpeg = Seconds(start);
    std::printf("decode png %.3f s, jpeg %.3f s\n", png, jpeg);

    start = Clock::now();
    QImage thumb = pic;
    FitImageToBox(thumb, 96, 1, ImageLook{});
    const double fit = Seconds(start);
    std::printf("fit into 96 box %.3f s\n", fit);

    start = Clock::now();
    for (const char* kind : {"right", "left", "180", "flip", "mirror"}) {
        QImage turned = pic;
        TransformPicture(turned, kind);
    }
    const double rotate = Seconds(start) / 5;
    start = Clock::now();
    QImage cropped = pic;
    CropPicture(cropped, 100, 100, 100, 100);
    const double crop = Seconds(start);
    std::printf("rotate/mirror %.3f s each, crop %.3f s\n", rotate, crop);

    TViewerPicture picture(nullptr);
    picture.SetPicture(pic, 60000, 40000, true);
    QImage screen(1920, 1080, QImage::Format_RGB32);
    start = Clock::now();
    picture.render(&screen, QPoint(), QRegion(27000, 18000, 1920, 1080));
    const double paint = Seconds(start);
    std::printf("paint of one 1920 x 1080 screen at 1000 %% %.3f s\n", paint);

    start = Clock::now();
    TransformImageFile(folder + "p.jpg", false, "right");
    const double fileRotate = Seconds(start);
    start = Clock::now();
    ResizeImageFile(folder + "p.jpg", false, {0, 0, 1920, 1080, 2, "no", 0});
    const double fileFit = Seconds(start);
    std::printf("batch step per file: rotate %.3f s, fit into 1920 x 1080 %.3f s\n", fileRotate,
                fileFit);

    std::filesystem::remove_all(folder);
    std::printf("images decode_png=%.3f decode_jpeg=%.3f fit96=%.3f rotate=%.3f crop=%.3f "
                "paint1000=%.3f file_rotate=%.3f file_fit=%.3f peak_mb=%ld\n",
                png, jpeg, fit, rotate, crop, paint, fileRotate, fileFit, PeakMegabytes());
    return 0;
}
