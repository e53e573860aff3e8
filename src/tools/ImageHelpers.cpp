/*
 * Loads, changes, fits and saves pictures held as QImage, and describes their size and colour
 * depth as text. Loading goes through a size-limited reader, and saving encodes the whole picture
 * in memory before a file is touched. A null image is the sign of failure that passes between the
 * steps: a load or change that fails leaves one, and the save step refuses it with 1. Saving
 * empties the caller's picture whether or not it worked. The box functions first compute a
 * placement, then paint background, frame and picture in that order.
 */
#include "tools/ImageHelpers.h"

#include "platform/FileSystem.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension of a path's file name, without its dot; empty when it has none.
std::string ExtensionOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder name, so "/a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return file.substr(dot + 1);
}

// Takes words with and without the dot, but the bare forms of only two. ImageFormatOfExtension
// strips the dot first and therefore tests "jpe", "jif", "jfif" and "jfi" itself.
bool IsJpegWord(const std::string& word) {
    constexpr std::array<std::string_view, 8> kWords = {".jpg",  ".jpeg", ".jpe", ".jif",
                                                        ".jfif", ".jfi",  "jpeg", "jpg"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Encodes pic in memory and writes it through a temporary file renamed over the target, so a
// failed write never leaves half a picture in place of the old file.
int WriteEncoded(const QImage& pic, const std::string& file, const std::string& format, int quality,
                 bool replace) {
    if (pic.isNull() || format.empty()) return 1;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format));
    // A negative quality leaves the writer's default in force.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(pic)) return 1;
    buffer.close();
    const std::string content = bytes.toStdString();
    const bool written = replace ? platform::WriteFileAtomically(file, content)
                                 : platform::WriteNewFileAtomically(file, content);
    return written ? 0 : 1;
}

// LCL's Rectangle: the area x1..x2-1 by y1..y2-1, its edge one pixel of pen, the inside brush.
void DrawRectangle(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen,
                   const QColor* brush) {
    if (x2 <= x1 || y2 <= y1) return;
    QPainter painter(&image);
    // The brush goes first so that the pen edges cover it; without a brush the inside keeps its
    // pixels. x2 and y2 lie outside the area: for 0..10 the right edge is column 9.
    if (brush) painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), *brush);
    painter.fillRect(QRect(x1, y1, x2 - x1, 1), pen);
    painter.fillRect(QRect(x1, y2 - 1, x2 - x1, 1), pen);
    painter.fillRect(QRect(x1, y1, 1, y2 - y1), pen);
    painter.fillRect(QRect(x2 - 1, y1, 1, y2 - y1), pen);
}

// QPainter cannot paint on indexed images, so results are built in a 32-bit format, with alpha
// only when the source has it.
QImage::Format PaintableFormat(const QImage& image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace

// Expects the leading dot, in any letter case. The list is fixed and does not ask Qt, so a picture
// that passes here can still fail to load when Qt has no handler for it.
bool IsImageExtension(const std::string& ext) {
    constexpr std::array<std::string_view, 18> kExtensions = {
        ".bmp", ".xpm",  ".pbm", ".ico",  ".cur", ".icns", ".gif", ".jpg", ".jpe",
        ".jif", ".jfif", ".jfi", ".jpeg", ".pgm", ".ppm",  ".png", ".tif", ".tiff"};
    const std::string lower = Lower(ext);
    return std::find(kExtensions.begin(), kExtensions.end(), lower) != kExtensions.end();
}

std::string ImageFormatOfExtension(const std::string& ext) {
    std::string word = Lower(ext);
    if (!word.empty() && word.front() == '.') word.erase(0, 1);
    if (word.empty()) return {};
    if (IsJpegWord(word)) return "jpeg";
    if (word == "jpe" || word == "jif" || word == "jfif" || word == "jfi") return "jpeg";
    if (word == "tif") return "tiff";
    const QByteArray format = QByteArray::fromStdString(word);
    // A format that Qt can only read is returned too; saving in it then fails in the writer. An
    // unknown word gives an empty name, which WriteEncoded refuses.
    if (QImageReader::supportedImageFormats().contains(format) ||
        QImageWriter::supportedImageFormats().contains(format))
        return word;
    return {};
}

PictureFileReader::PictureFileReader(const std::string& file) {
    // A hostile header (64,000 x 64,000 pixels) fails at reading instead of allocating gigabytes.
    // Set once: readers run on several threads.
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kPictureAllocationLimitMb); });
    fd_ = platform::OpenRegularFileForReading(file);
    if (!fd_.valid()) return;
    // The descriptor stays with fd_, so the QFile must not close it. reader_ is created only when
    // both opening steps succeed.
    if (!device_.open(fd_.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return;
    reader_ = std::make_unique<QImageReader>(
        &device_, QByteArray::fromStdString(ImageFormatOfExtension(ExtensionOf(file))));
    // The extension is only a hint: with detection on, a PNG file named ".jpg" can still be read
    // by its content.
    reader_->setAutoDetectImageFormat(true);
}

int LoadPicture(QImage& pic, const std::string& file) {
    pic = QImage();
    PictureFileReader opened(file);
    if (!opened.IsOpen()) return 1;
    // Decoded into a local image, so a read that breaks off midway leaves pic null and not half
    // filled.
    QImage image;
    if (!opened.Reader().read(&image) || image.isNull()) return 1;
    pic = std::move(image);
    return 0;
}

int SavePicture(QImage& pic, const std::string& file, bool replace) {
    const int result =
        WriteEncoded(pic, file, ImageFormatOfExtension(ExtensionOf(file)), -1, replace);
    // Emptied on failure as well, so the caller cannot try again with the same image.
    pic = QImage();
    return result;
}

std::string SavePictureAsTarget(const std::string& base, const std::string& format) {
    const std::string word = Lower(format);
    // ".jpg" and "jpg" both name the JPEG writer; the file never gets two dots.
    const std::string suffix = !word.empty() && word.front() == '.' ? word.substr(1) : word;
    // The base keeps its own extension: "photo.png" with ".JPG" gives "photo.png.jpg".
    return base + "." + suffix;
}

int SavePictureAs(QImage& pic, const std::string& base, const std::string& format, int quality,
                  bool replace) {
    const std::string word = Lower(format);
    const std::string file = SavePictureAsTarget(base, format);
    const std::string suffix = ExtensionOf(file);
    int result = 1;
    if (IsJpegWord(word)) {
        // A quality outside 1..100 writes nothing and keeps the result at 1. The other formats
        // ignore the quality.
        if (quality >= 1 && quality <= 100)
            result = WriteEncoded(pic, file, "jpeg", quality, replace);
    } else if (word == "tiff" || word == "png" || word == "ico" || word == "ppm" || word == "xpm") {
        result = WriteEncoded(pic, file, word, -1, replace);
    } else {
        // Dotted words such as ".png" end here as well, and get their format from the extension of
        // the finished name.
        result = WriteEncoded(pic, file, ImageFormatOfExtension(suffix), -1, replace);
    }
    pic = QImage();
    return result;
}

int AssignPictureFromFile(QImage& bmp, const std::string& file) {
    return LoadPicture(bmp, file);
}

// Angles run clockwise, and the two quarter turns swap width and height. "flip" exchanges top and
// bottom, "mirror" left and right. An unknown kind empties the picture, so a save after it fails
// instead of storing an unchanged one.
void TransformPicture(QImage& pic, const std::string& kind) {
    if (kind == "right")
        pic = pic.transformed(QTransform().rotate(90));
    else if (kind == "left")
        pic = pic.transformed(QTransform().rotate(270));
    else if (kind == "180")
        pic = pic.transformed(QTransform().rotate(180));
    else if (kind == "flip")
        pic = pic.mirrored(false, true);
    else if (kind == "mirror")
        pic = pic.mirrored(true, false);
    else
        pic = QImage();
}

void ResizePicture(QImage& pic, int w, int h) {
    // Bad sizes empty the picture here, while ScaleBitmapTo leaves its picture as it was.
    if (pic.isNull() || w <= 0 || h <= 0) {
        pic = QImage();
        return;
    }
    pic = pic.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CropPicture(QImage& pic, int top, int bottom, int left, int right) {
    // The arguments are margins to cut off, not a rectangle: 800 x 600 with top 10, bottom 20,
    // left 30 and right 40 leaves 730 x 570 starting at (30, 10).
    pic = pic.copy(left, top, pic.width() - left - right, pic.height() - top - bottom);
}

QImage StretchedCopy(const QImage& src, int w, int h, bool smooth) {
    if (src.isNull() || w <= 0 || h <= 0) return {};
    // At equal size the image is returned as it is; Qt shares the pixels, so nothing is copied or
    // resampled.
    if (src.width() == w && src.height() == h) return src;
    // Qt has no Mitchell filter: its smooth scaling (area averaging when shrinking, bilinear
    // when enlarging) stands in for the native and soft styles.
    return src.scaled(w, h, Qt::IgnoreAspectRatio,
                      smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

void StretchDrawInterpolated(const QImage& src, QImage& dest, int w, int h, int style) {
    if (src.isNull() || dest.isNull()) return;
    QPainter painter(&dest);
    // Only style 1 takes the fast scaling. The picture is painted over what dest holds, so its
    // transparent parts show the colour dest was filled with.
    painter.drawImage(QPoint(0, 0), StretchedCopy(src, w, h, style != 1));
}

void ScaleBitmapTo(QImage& bmp, int w, int h, const ImageLook& look) {
    if (bmp.isNull() || w <= 0 || h <= 0) return;
    QImage scaled(w, h, PaintableFormat(bmp));
    // A new QImage has undefined pixels, so the fill must come before the drawing.
    scaled.fill(look.ImageBackColor);
    StretchDrawInterpolated(bmp, scaled, w, h, look.ImageRenderStyle == 1 ? 1 : 2);
    bmp = std::move(scaled);
}

void ResizePictureSquare(QImage& bmp, int size, const ImageLook& look) {
    // The aspect ratio is not kept: 200 x 100 with size 64 becomes 64 x 64.
    ScaleBitmapTo(bmp, size, size, look);
}

// Shrinks the picture to the space the frame leaves and centres it. For 400 x 300 in a box of 100
// with style 2, 88 pixels are available, the scale is 0.22, and the result is 88 x 66 at (6, 17).
BoxPlacement PlaceInBox(int w, int h, int boxSize, int frameStyle) {
    const int available = frameStyle == 1                      ? boxSize - 4
                          : frameStyle == 2 || frameStyle == 3 ? boxSize - 12
                                                               : boxSize;
    // A zero side counts as 100, which avoids a division by zero and gives a null image a
    // placement too.
    const double width = w == 0 ? 100.0 : w;
    const double height = h == 0 ? 100.0 : h;
    // The cap of 1.0 keeps small pictures at their own size.
    const double scale = std::min({available / width, available / height, 1.0});
    BoxPlacement place;
    place.w = static_cast<int>(std::nearbyint(width * scale)); // halves to even
    place.h = static_cast<int>(std::nearbyint(height * scale));
    place.x = (boxSize - place.w) / 2;
    place.y = (boxSize - place.h) / 2;
    return place;
}

void FitImageToBox(QImage& bmp, int boxSize, int frameStyle, const ImageLook& look) {
    if (boxSize <= 0) return;
    const BoxPlacement place = PlaceInBox(bmp.width(), bmp.height(), boxSize, frameStyle);
    QImage box(boxSize, boxSize, QImage::Format_RGB32);
    // Fills every pixel of the still undefined box. Style 3 differs only in the colour of this
    // outer edge; its picture gets the same margin as style 2.
    DrawRectangle(box, 0, 0, boxSize, boxSize,
                  frameStyle == 3 ? look.ButtonFace : look.ImageBackColor, &look.ImageBackColor);
    const int right = place.x + place.w;
    const int bottom = place.y + place.h;
    if (frameStyle == 1) {
        // The 4 pixels that PlaceInBox holds back for style 1 make room for this: a line one pixel
        // outside the picture and a second rectangle shifted to the lower right, whose inside the
        // picture later covers.
        DrawRectangle(box, place.x - 1, place.y - 1, right + 1, bottom + 1, look.ButtonFace,
                      nullptr);
        const QColor silver(0xC0, 0xC0, 0xC0);
        DrawRectangle(box, place.x + 1, place.y + 1, right + 2, bottom + 2,
                      QColor(0xE0, 0xE0, 0xE0), &silver);
    } else if (frameStyle == 2) {
        // Uses up the margin of 12: a picture filling columns 6..93 of a box of 100 gets its frame
        // at columns 0 and 99.
        DrawRectangle(box, place.x - 6, place.y - 6, right + 6, bottom + 6, look.ButtonFace,
                      nullptr);
    }
    // A very thin picture can round to nothing: 1000 x 1 in a box of 100 gets height 0. The box
    // then stays without a picture, as it does for a null image.
    if (!bmp.isNull() && place.w > 0 && place.h > 0) {
        QPainter painter(&box);
        painter.drawImage(QPoint(place.x, place.y),
                          StretchedCopy(bmp, place.w, place.h, look.ImageRenderStyle != 1));
    }
    bmp = std::move(box);
}

void ShowFittedImage(const QImage& src, QImage& bmp, int boxSize, const ImageLook& look) {
    bmp = src;
    FitImageToBox(bmp, boxSize, 0, look);
    // The fitted box has no alpha channel; ARGB32 adds one and gives the four-byte pixels that the
    // QRgb cast below relies on.
    bmp = bmp.convertToFormat(QImage::Format_ARGB32);
    // Compared without alpha, since the converted pixels are opaque. The match is by colour alone,
    // so pixels of the picture itself that have this colour turn transparent too.
    const QRgb transparent = look.WindowColor.rgb() & 0xFFFFFFu;
    for (int y = 0; y < bmp.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bmp.scanLine(y));
        for (int x = 0; x < bmp.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == transparent) line[x] = 0;
    }
}

int LoadPictureScaled(QImage& bmp, const std::string& file, int boxSize, int frameStyle,
                      std::string& info, const ImageLook& look) {
    if (LoadPicture(bmp, file) != 0) return 1;
    // Must come before the fitting, which replaces bmp with the square box; the text would
    // otherwise give the box's size. After a failed load info keeps its old value.
    GetPictureInfo(bmp, info);
    FitImageToBox(bmp, boxSize, frameStyle, look);
    return 0;
}

std::string DepthTextOfFormat(QImage::Format format, int colourCount) {
    switch (format) {
    case QImage::Format_Invalid:
        return "Unknown";
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return "1";
    case QImage::Format_Indexed8:
        // Qt has no 4-bit format, so an indexed image with at most 16 colours is reported as 4.
        return colourCount <= 16 ? "4" : "8";
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return "8";
    case QImage::Format_RGB555:
        return "15";
    case QImage::Format_RGB16:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied:
    case QImage::Format_Grayscale16:
        return "16";
    // RGB32 and RGBX8888 take 32 bits per pixel but carry only 24 bits of colour.
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
        return "24";
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return "32";
    default:
        return "Custom";
    }
}

std::string ColourDepthText(const QImage& image) {
    return DepthTextOfFormat(image.format(), image.colorCount());
}

std::string PictureInfoText(int width, int height, const std::string& depth) {
    return std::to_string(width) + "*" + std::to_string(height) + "@" + depth;
}

void GetPictureInfo(const QImage& image, std::string& text) {
    // An 800 x 600 image in RGB32 gives "800*600@24", a null image "0*0@Unknown".
    text = PictureInfoText(image.width(), image.height(), ColourDepthText(image));
}
