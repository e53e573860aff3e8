#pragma once

#include "platform/FileSystem.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <memory>
#include <string>

// The program's picture routines: which files are images, loading and saving them, thumbnails,
// rescaling, rotation, mirroring, resizing and cropping. Decoding and encoding are Qt's; these
// routines decide sizes, pixels and formats. Load and save never throw: they report 0 (done) or
// 1 (failed). Pictures passed by reference are replaced in place.

// What the theme and the rendering setting give the picture routines.
struct ImageLook {
    QColor ImageBackColor = QColor(255, 255, 255); // thumbnail boxes and rescaled bitmaps
    int ImageRenderStyle = 0;                      // 0 native, 1 sharp, 2 soft
    QColor ButtonFace = QColor(240, 240, 240);     // frame outlines of thumbnail boxes
    QColor WindowColor = QColor(255, 255, 255);    // made transparent by ShowFittedImage
};

// Decoding a picture larger than this many megabytes fails cleanly instead of allocating it.
inline constexpr int kPictureAllocationLimitMb = 512;

// True for the image extensions (with the dot, any case): ".bmp", ".jpg", ".png", ".tif", ...
bool IsImageExtension(const std::string& ext);

// The Qt format word the extension (with or without its dot) is read and written with; empty
// when Qt has no such format.
std::string ImageFormatOfExtension(const std::string& ext);

// A reader over a plain file (a pipe or device fails at once), with the format its extension
// names (the content decides when the extension does not match) and the allocation limit set.
class PictureFileReader {
public:
    explicit PictureFileReader(const std::string& file);
    bool IsOpen() const { return reader_ != nullptr; }
    QImageReader& Reader() { return *reader_; }
    QFile& Device() { return device_; }

private:
    platform::ScopedFd fd_;
    QFile device_;
    std::unique_ptr<QImageReader> reader_;
};

// Loads a plain file with the reader its extension names (the content decides when the extension
// does not match). 0 loaded, 1 failed (missing, not a plain file, undecodable or too large).
int LoadPicture(QImage& pic, const std::string& file);

// Writes pic with the writer its extension names, through a temporary file renamed over the old
// one (without replace, the rename refuses to replace anything). pic is released in both cases.
// 0 written, 1 failed.
int SavePicture(QImage& pic, const std::string& file, bool replace = true);

// Writes pic to base + "." + the lower-cased format word (without a leading dot): the JPEG words
// with the quality (1..100, else failure), "tiff", "png", "ico", "ppm", "xpm", any other word
// by its extension. pic is released in both cases. 0 written, 1 failed. replace as SavePicture.
int SavePictureAs(QImage& pic, const std::string& base, const std::string& format, int quality,
                  bool replace = true);
// The file SavePictureAs writes for base and format.
std::string SavePictureAsTarget(const std::string& base, const std::string& format);

// Loads file into bmp: 0 loaded, 1 failed (bmp is then empty), for the viewer's message.
int AssignPictureFromFile(QImage& bmp, const std::string& file);

// "right" (clockwise), "left", "180", "flip" (upside down) or "mirror" (left to right); any other
// word leaves an empty picture.
void TransformPicture(QImage& pic, const std::string& kind);

// Stretches pic onto a new w x h picture.
void ResizePicture(QImage& pic, int w, int h);

// Keeps the rectangle between the margins (the caller checks that they fit).
void CropPicture(QImage& pic, int top, int bottom, int left, int right);

// Redraws bmp at w x h over the back colour with the look's rendering style.
void ScaleBitmapTo(QImage& bmp, int w, int h, const ImageLook& look);
// ScaleBitmapTo with w = h = size.
void ResizePictureSquare(QImage& bmp, int size, const ImageLook& look);
// src stretched to w x h: nearest neighbour when not smooth, else smooth (averaging when shrunk).
QImage StretchedCopy(const QImage& src, int w, int h, bool smooth);
// Draws src into dest's (0, 0, w, h) area: nearest neighbour for style 1, smooth otherwise.
void StretchDrawInterpolated(const QImage& src, QImage& dest, int w, int h, int style);

// Where a w x h picture lands in a thumbnail box (never enlarged, centred).
struct BoxPlacement {
    int x = 0, y = 0, w = 0, h = 0;
};
BoxPlacement PlaceInBox(int w, int h, int boxSize, int frameStyle);

// Replaces bmp by a boxSize x boxSize picture with bmp centred in it, never enlarged. Frame
// styles: 0 none, 1 thin outline with a drop shadow, 2 wide outline, 3 none with a border.
void FitImageToBox(QImage& bmp, int boxSize, int frameStyle, const ImageLook& look);

// bmp takes src fitted into the box with frame style 0; the window colour becomes transparent.
void ShowFittedImage(const QImage& src, QImage& bmp, int boxSize, const ImageLook& look);

// A thumbnail: load, information text, fit. 0 loaded, 1 failed.
int LoadPictureScaled(QImage& bmp, const std::string& file, int boxSize, int frameStyle,
                      std::string& info, const ImageLook& look);

// "1", "4", "8", "15", "16", "24", "32", "Custom" or "Unknown" for a pixel format: an opaque colour
// picture is "24" although it is held in 32 bits; an indexed one "4" up to 16 colours, else "8".
std::string DepthTextOfFormat(QImage::Format format, int colourCount = 256);
std::string ColourDepthText(const QImage& image);
// Width "*" height "@" depth ("640*480@24").
std::string PictureInfoText(int width, int height, const std::string& depth);
void GetPictureInfo(const QImage& image, std::string& text);
