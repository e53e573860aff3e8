#pragma once

#include "util/StringGrid.h"

#include <functional>
#include <string>

// The rules of the image viewer, apart from its window: zoom levels, displayed sizes, captions,
// stepping through the images of the listing copy, and the engine command of a delete.

// Zoom levels 0..22 index the table; the fit modes are levels of their own.
inline constexpr int kZoomLevelCount = 23;
inline constexpr int kZoomOriginalLevel = 10; // "100%"
inline constexpr int kZoomFit = 30;
inline constexpr int kZoomFitHeight = 31;
inline constexpr int kZoomFitWidth = 32;
inline constexpr int kZoomOpen = 33;

// The percentage of a table level (0..22).
int ZoomPercent(int level);

// Applies a mode word to the level. False when the request is dropped: "in" at 1000 % or "out"
// at 5 %. Words other than the known ones keep the level.
bool ApplyZoomMode(const std::string& mode, int& level);

// The captions of the three fit items, used as labels.
struct FitLabels {
    std::string fit, fitHeight, fitWidth;
};

struct DisplaySize {
    int w = 0, h = 0;
    std::string label;
};

// The displayed size of a w x h picture at the level on an availableW x availableH area. After
// a fit mode the level becomes 10 so that zooming goes on from 100 %. Both sides are at least 2.
DisplaySize ComputeDisplaySize(int& level, int w, int h, int availableW, int availableH,
                               const FitLabels& labels);

// The row texts the captions use: name, size text, modification date.
struct ViewerItemText {
    std::string name, size, modified;
};
// "name size date ..." while a picture is being decoded.
std::string LoadingCaption(const ViewerItemText& item);
// "name size date | W*H@depth tag | label".
std::string PictureCaption(const ViewerItemText& item, int w, int h, const std::string& depth,
                           const std::string& typeTag, const std::string& label);
// "name date size MESSAGE" when the picture cannot be shown (message upper-cased).
std::string ImageInfoCaption(const ViewerItemText& item, const std::string& message);

// Stepping through the viewer's copy of the listing (columns 2 type and 12 full path). A row
// qualifies when its type is an image extension and its file exists. -1 when there is none.
using FileExists = std::function<bool(const std::string&)>;
int NextImageRow(const StringGrid& grid, int from, const FileExists& exists);
int PreviousImageRow(const StringGrid& grid, int from, const FileExists& exists);
int FirstImageRow(const StringGrid& grid, const FileExists& exists);
int LastImageRow(const StringGrid& grid, const FileExists& exists);

// The viewer's delete modes: 0 quick, 1 secure, 2 zero, 3 recycle (engine words: WipeModeWord).
// The question text number of a mode (906, 907, 442, 530).
int ViewerDeleteQuestionNumber(int mode);

// Renaming the viewed file: the new full path in the file's folder.
std::string RenamedPath(const std::string& path, const std::string& newName);
