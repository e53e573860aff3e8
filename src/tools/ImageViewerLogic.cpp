/*
 * Turns zoom requests into a level, a level into pixel sizes with a label, and steps through the
 * listing to the neighbouring picture; it also words the viewer's captions. The zoom level belongs
 * to the caller: ApplyZoomMode changes it, then ComputeDisplaySize uses it and turns a fit mode
 * back into an ordinary level. Nothing here opens a picture, and whether a file exists is asked
 * through the function handed in.
 */
#include "tools/ImageViewerLogic.h"

#include "tools/ImageHelpers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The values must rise, since zooming in or out moves one entry. Other code relies on the
// positions: kZoomOriginalLevel expects 100 at index 10, and the words in ApplyZoomMode name
// entries by index. Inserting a value means adjusting both.
constexpr std::array<int, kZoomLevelCount> kZoomPercents = {5,   10,  20,  25,  33,  40,  50,  67,
                                                            80,  87,  100, 115, 125, 150, 175, 200,
                                                            250, 300, 400, 500, 600, 800, 1000};

constexpr int kTypeColumn = 2;
constexpr int kPathColumn = 12;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool Qualifies(const StringGrid& grid, int row, const FileExists& exists) {
    const auto r = static_cast<size_t>(row);
    // Guards the cell reads below in a grid too narrow to hold the path column. The type is tested
    // before the path, so the existence check runs only for image rows.
    if (grid.ColumnCount() <= kPathColumn) return false;
    return IsImageExtension(grid.Cell(kTypeColumn, r)) && exists(grid.Cell(kPathColumn, r));
}

} // namespace

int ZoomPercent(int level) {
    return kZoomPercents[static_cast<size_t>(std::clamp(level, 0, kZoomLevelCount - 1))];
}

bool ApplyZoomMode(const std::string& mode, int& level) {
    if (mode == "in") {
        // The fit levels, 30 and up, are caught here too. Zooming in after a fit works because
        // ComputeDisplaySize has put the level back to 10 by then.
        if (level >= kZoomLevelCount - 1) return false;
        ++level;
        return true;
    }
    if (mode == "out") {
        if (level <= 0) return false;
        --level;
        return true;
    }
    // The numbers are positions in kZoomPercents, not percentages: "200" is entry 15.
    static const std::pair<const char*, int> kWords[] = {{"20", 2},
                                                         {"25", 3},
                                                         {"33", 4},
                                                         {"50", 6},
                                                         {"100", 10},
                                                         {"200", 15},
                                                         {"300", 17},
                                                         {"400", 18},
                                                         {"500", 19},
                                                         {"fit", kZoomFit},
                                                         {"fith", kZoomFitHeight},
                                                         {"fitw", kZoomFitWidth},
                                                         {"open", kZoomOpen}};
    for (const auto& [word, value] : kWords)
        if (mode == word) level = value;
    return true;
}

DisplaySize ComputeDisplaySize(int& level, int w, int h, int availableW, int availableH,
                               const FitLabels& labels) {
    DisplaySize size;
    // Sides of 0 are raised to 1 because both are divisors below.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int64_t W = w, H = h, A = availableW, B = availableH;
    auto fitBoth = [&] {
        // The side with the smaller percentage limits the size. A 4000 x 3000 picture on 1000 x
        // 900 gives 25 against 30, so the width fills the area and the size is 1000 x 750.
        if (A * 100 / W < B * 100 / H) {
            size.w = static_cast<int>(A);
            size.h = static_cast<int>(H * A / W);
        } else {
            size.h = static_cast<int>(B);
            size.w = static_cast<int>(W * B / H);
        }
    };
    switch (level) {
    case kZoomFit:
        fitBoth();
        size.label = labels.fit;
        break;
    case kZoomFitHeight:
        size.h = static_cast<int>(B);
        size.w = static_cast<int>(W * B / H);
        size.label = labels.fitHeight;
        break;
    case kZoomFitWidth:
        size.w = static_cast<int>(A);
        size.h = static_cast<int>(H * A / W);
        size.label = labels.fitWidth;
        break;
    case kZoomOpen:
        fitBoth();
        size.label = labels.fit;
        // Opening shrinks but does not enlarge: 640 x 480 on 1280 x 960 would fit at double size
        // and is shown at 640 x 480 instead.
        if (w < size.w && h < size.h) {
            size.w = w;
            size.h = h;
            size.label = "100%";
        }
        break;
    default: {
        const int64_t p = ZoomPercent(level);
        size.w = static_cast<int>(W * p / 100);
        size.h = static_cast<int>(H * p / 100);
        size.label = std::to_string(p) + "%";
        break;
    }
    }
    // Must follow the switch, which still needs the fit mode. This writes to the caller's
    // variable.
    if (level >= kZoomFit) level = kZoomOriginalLevel;
    // Small levels can truncate to nothing: 5 percent of 10 pixels is 0, which becomes 2.
    size.w = std::max(size.w, 2);
    size.h = std::max(size.h, 2);
    return size;
}

std::string LoadingCaption(const ViewerItemText& item) {
    return item.name + " " + Trimmed(item.size) + " " + Trimmed(item.modified) + " ...";
}

std::string PictureCaption(const ViewerItemText& item, int w, int h, const std::string& depth,
                           const std::string& typeTag, const std::string& label) {
    return item.name + " " + Trimmed(item.size) + " " + Trimmed(item.modified) + " | " +
           std::to_string(w) + "*" + std::to_string(h) + "@" + depth + " " + typeTag + " | " +
           label;
}

// The size and date go in untrimmed here, unlike in the other two captions.
std::string ImageInfoCaption(const ViewerItemText& item, const std::string& message) {
    return item.name + " " + item.modified + " " + item.size + " " + Upper(message);
}

int NextImageRow(const StringGrid& grid, int from, const FileExists& exists) {
    // Row 0 is passed over even when from is negative.
    for (int row = std::max(from + 1, 1); row < static_cast<int>(grid.RowCount()); ++row)
        if (Qualifies(grid, row, exists)) return row;
    return -1;
}

int PreviousImageRow(const StringGrid& grid, int from, const FileExists& exists) {
    // A from beyond the end, as after rows were removed, starts at the last row.
    for (int row = std::min(from - 1, static_cast<int>(grid.RowCount()) - 1); row >= 1; --row)
        if (Qualifies(grid, row, exists)) return row;
    return -1;
}

int FirstImageRow(const StringGrid& grid, const FileExists& exists) {
    return NextImageRow(grid, 0, exists);
}

int LastImageRow(const StringGrid& grid, const FileExists& exists) {
    // The row count is one past the last row, so the search begins with the last row itself.
    return PreviousImageRow(grid, static_cast<int>(grid.RowCount()), exists);
}

int ViewerDeleteQuestionNumber(int mode) {
    switch (mode) {
    case 0:
        return 906;
    case 1:
        return 907;
    case 2:
        return 442;
    default:
        return 530;
    }
}

std::string RenamedPath(const std::string& path, const std::string& newName) {
    // The slash is kept with the folder; a path without one yields the new name alone.
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + newName;
}
