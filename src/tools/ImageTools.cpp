/*
 * Picks the marked pictures of a listing that may be rewritten, works out the size, margins and
 * file name each one gets, runs the change, and words the questions and messages around a batch.
 * The per-file routines share one path: load into memory, change the pixels, then save over the
 * source or under a free name beside it. Trouble comes back as a result value, so one bad picture
 * need not end a batch. The size and margin rules are plain integer functions that touch no file.
 */
#include "tools/ImageTools.h"

#include "i18n/LanguageTexts.h"
#include "listing/ListingGrid.h"
#include "platform/FileSystem.h"
#include "tools/ImageHelpers.h"
#include "util/FileNameRules.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace {

namespace col = listing::column;

// Scale factors are held as integers in which this value stands for 1, so fitting 4000 pixels into
// 800 gives 20000000. The products need 64 bits: 800 times this is already beyond an int.
constexpr int64_t kScale = 100000000;
constexpr size_t kListedNames = 5;

// Changes only ASCII letters, so the bytes of UTF-8 names stay as they are and the locale has no
// say.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension of the file name with its dot; empty when the name has none.
std::string ExtensionWithDot(const std::string& path) {
    // Looking for the slash too confines the search to the last path component: in "a.b/c" the
    // slash is found first and the result is empty, not ".b/c".
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return {};
    return path.substr(dot);
}

// Names separated by CR LF; after the fifth, "..." once.
class NameList {
public:
    void Add(const std::string& name) {
        ++count_;
        if (count_ <= kListedNames)
            text_ += name + "\r\n";
        else if (count_ == kListedNames + 1)
            text_ += "...";
    }
    // Drops the line break after the last listed name. A text that ends in "..." has no such break
    // and is returned whole.
    std::string Text() const {
        std::string text = text_;
        if (text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        return text;
    }

private:
    // Counts the names offered, not those listed, so the dots are added at the sixth name and not
    // again at the seventh.
    size_t count_ = 0;
    std::string text_;
};

// The summary and the work list both use this test, so the number shown to the user and the files
// processed follow the same rule. Keep it shared.
bool IsMarkedEditableRow(const listing::ListingGrid& grid, size_t row) {
    return grid.Cell(row, col::kSelection) == "1" && IsEditableImage(std::string(grid.Path(row)));
}

bool IsJpegFormatWord(const std::string& format) {
    const std::string word = Lower(format);
    return word == "jpeg" || word == "jpg" || word == ".jpg" || word == ".jpeg";
}

// The truncating divisions of the size rules can bring a side down to 0, which no picture can
// have; such a side becomes 1.
int AtLeastOne(int64_t value) {
    return value < 1 ? 1 : static_cast<int>(value);
}

// Saves pic under path, or under a new name beside it when not replacing.
ImageFileResult SaveBesideOrOver(QImage& pic, const std::string& path, bool replace) {
    std::string target = path;
    // The source itself already holds the name, so a numbered one is made. Passing replace on
    // still matters: if another program takes that name before the save, the final rename refuses
    // instead of overwriting it.
    if (!replace) MakeImageOutputName(target);
    return SavePicture(pic, target, replace) == 0 ? ImageFileResult::Written
                                                  : ImageFileResult::Failed;
}

} // namespace

bool IsEditableImage(const std::string& path) {
    constexpr std::array<std::string_view, 10> kExtensions = {
        ".bmp", ".png", ".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi", ".tif", ".tiff"};
    // A name without an extension gives an empty text here, which matches no entry of the table.
    const std::string ext = Lower(ExtensionWithDot(path));
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

int GetImageSelectionSummary(const listing::ListingGrid& grid, int& count, std::string& text) {
    // Data rows start at 1. The row count is tested first because the cell of row 1 may be read
    // only when that row exists.
    if (grid.RowCount() < 2 || grid.Cell(1, col::kName).empty()) return -1;
    count = 0;
    NameList names;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (!IsMarkedEditableRow(grid, row)) continue;
        ++count;
        names.Add(grid.Cell(row, col::kName));
    }
    // From here on both outputs are set even when nothing qualifies: count is then 0, text is
    // empty and the result is -1.
    text = names.Text();
    return count >= 1 ? 0 : -1;
}

bool BuildImageWorkList(const listing::ListingGrid& grid, std::vector<std::string>& paths,
                        std::string& badPath) {
    paths.clear();
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (!IsMarkedEditableRow(grid, row)) continue;
        std::string path(grid.Path(row));
        if (IsUncarriableName(path) != 0) {
            badPath = path;
            // The paths gathered so far are dropped as well, so a caller cannot run half a batch
            // by mistake.
            paths.clear();
            return false;
        }
        paths.push_back(std::move(path));
    }
    // An empty list is also a success: it means that no marked row was an editable image.
    return true;
}

void MakeImageOutputName(std::string& name) {
    if (!platform::Exists(name)) return;
    const std::string ext = ExtensionWithDot(name);
    const std::string base = ext.empty() ? name : WithoutShortExtension(name);
    // With "pic.png" and "pic - 1.png" present the result is "pic - 2.png". The name is only
    // tested, not reserved, so the save that follows must still refuse to replace.
    for (int n = 1;; ++n) {
        std::string candidate = base + " - " + std::to_string(n) + ext;
        if (!platform::Exists(candidate)) {
            name = std::move(candidate);
            return;
        }
    }
}

bool KeepsImageFormat(const std::string& format) {
    return Lower(format) == "no";
}

ImageSize ResizedImageSize(int w0, int h0, const ImageResizeRequest& request) {
    ImageSize size{w0, h0};
    // Keeps zero out of the divisions by w0 and h0 below.
    if (w0 <= 0 || h0 <= 0) return size;
    int64_t w = request.w;
    int64_t h = request.h;
    // Percentages override the size in pixels, but only when both are given. They are multiplied
    // before dividing, so 50 percent of 641 is 320.
    if (request.pctW != 0 && request.pctH != 0) {
        w = AtLeastOne(int64_t(request.pctW) * w0 / 100);
        h = AtLeastOne(int64_t(request.pctH) * h0 / 100);
    }
    // Reached with a zero only when no percentages were used; a size with one side missing leaves
    // the picture alone.
    if (w == 0 || h == 0) return size;
    switch (request.action) {
    case 1:
        return {AtLeastOne(w), AtLeastOne(h)};
    case 2: {
        // Fits into the box by the smaller of the two factors. For 4000 x 3000 in 800 x 800, rw is
        // 20000000 and rh 26666666, so the width decides and the result is 800 x 600. The deciding
        // side is taken from the request and not recomputed, because the truncated factor could
        // lose a pixel: 300 scaled to 100 would give 99.
        const int64_t rw = w * kScale / w0;
        const int64_t rh = h * kScale / h0;
        if (rw >= kScale && rh >= kScale) return size;
        // A very thin picture keeps at least one pixel across.
        if (rh > rw) return {AtLeastOne(w), AtLeastOne(rw * h0 / kScale)};
        return {AtLeastOne(rh * w0 / kScale), AtLeastOne(h)};
    }
    case 3: {
        // Only the larger requested side counts and becomes the limit for the longer side of the
        // picture. With a limit of 800, 3000 x 4000 becomes 600 x 800.
        const int64_t box = std::max(w, h);
        const int64_t longest = std::max(w0, h0);
        const int64_t r = box * kScale / longest;
        if (r >= kScale) return size;
        if (w0 >= h0) return {AtLeastOne(box), AtLeastOne(r * h0 / kScale)};
        return {AtLeastOne(r * w0 / kScale), AtLeastOne(box)};
    }
    default:
        return size;
    }
}

bool CropMarginsInPixels(int w0, int h0, const ImageCropMargins& margins,
                         ImageCropMargins& pixels) {
    pixels = margins;
    // Ten percent of a height of 645 gives 64 pixels. The flag is cleared afterwards so that the
    // result cannot be converted a second time.
    if (margins.percent) {
        pixels.top = static_cast<int>(int64_t(margins.top) * h0 / 100);
        pixels.bottom = static_cast<int>(int64_t(margins.bottom) * h0 / 100);
        pixels.left = static_cast<int>(int64_t(margins.left) * w0 / 100);
        pixels.right = static_cast<int>(int64_t(margins.right) * w0 / 100);
        pixels.percent = false;
    }
    // Negative margins are refused one by one, as the sums below would let one offset the other:
    // -10 and 20 add up to a harmless looking 10.
    if (pixels.top < 0 || pixels.bottom < 0 || pixels.left < 0 || pixels.right < 0) return false;
    // Margins that meet leave no pixel; the writers cannot store an empty picture.
    return int64_t(pixels.top) + pixels.bottom < h0 && int64_t(pixels.left) + pixels.right < w0;
}

ImageFileResult TransformImageFile(const std::string& path, bool replace, const std::string& kind) {
    QImage pic;
    if (LoadPicture(pic, path) != 0) return ImageFileResult::Failed;
    // The kind must be one of the words TransformPicture knows, since any other leaves an empty
    // picture to be saved.
    TransformPicture(pic, kind);
    return SaveBesideOrOver(pic, path, replace);
}

ImageFileResult ResizeImageFile(const std::string& path, bool replace,
                                const ImageResizeRequest& request) {
    QImage pic;
    if (LoadPicture(pic, path) != 0) return ImageFileResult::Failed;
    const ImageSize size = ResizedImageSize(pic.width(), pic.height(), request);
    // Resampling is skipped when the size stays the same, so a plain change of format keeps its
    // pixels.
    if (size.w != pic.width() || size.h != pic.height()) ResizePicture(pic, size.w, size.h);
    if (KeepsImageFormat(request.format)) return SaveBesideOrOver(pic, path, replace);
    // The new name is tested as it will be written (lower case), so an existing file of that name
    // is never taken for free.
    std::string target = SavePictureAsTarget(WithoutShortExtension(path), request.format);
    // With another format the target differs from the source by its extension, so replace then
    // concerns a file that already has the new name.
    if (!replace) MakeImageOutputName(target);
    // SavePictureAs fails on a JPEG quality outside 1..100, so 0 is raised to 1 and 150 lowered to
    // 100. For other formats the number passes through unchanged.
    const int quality =
        IsJpegFormatWord(request.format) ? std::clamp(request.quality, 1, 100) : request.quality;
    // SavePictureAs appends the extension itself, so the one in target is taken off first.
    return SavePictureAs(pic, WithoutShortExtension(target), request.format, quality, replace) == 0
               ? ImageFileResult::Written
               : ImageFileResult::Failed;
}

ImageFileResult CropImageFile(const std::string& path, bool replace,
                              const ImageCropMargins& margins) {
    QImage pic;
    if (LoadPicture(pic, path) != 0) return ImageFileResult::Failed;
    ImageCropMargins pixels;
    // The test comes before any pixel is changed or file written, so a skipped picture stays
    // exactly as it was.
    if (!CropMarginsInPixels(pic.width(), pic.height(), margins, pixels))
        return ImageFileResult::Skipped;
    CropPicture(pic, pixels.top, pixels.bottom, pixels.left, pixels.right);
    return SaveBesideOrOver(pic, path, replace);
}

std::string TransformCaption(const LanguageState& language, const std::string& kind) {
    if (kind == "left") return language.Text(522);
    if (kind == "right") return language.Text(523);
    if (kind == "180") return "180\xC2\xB0";
    if (kind == "flip") return language.Text(506);
    if (kind == "mirror") return language.Text(518);
    return language.Text(501); // crop
}

std::string ResizeCaption(const LanguageState& language, const ImageResizeRequest& request) {
    // A change of format takes precedence over the action: a run that both converts and resizes is
    // captioned by its format.
    if (!KeepsImageFormat(request.format)) return language.Text(651) + " > " + request.format;
    switch (request.action) {
    case 1:
        return language.Text(521);
    case 2:
        return language.Text(504);
    case 3:
        return language.Text(505);
    default:
        return language.Text(651);
    }
}

std::string ReplaceQuestion(const LanguageState& language, const std::string& caption, int count,
                            const std::string& summary) {
    return language.Text(520) + "\r\n\r\n" + caption + " " + std::to_string(count) + " " +
           language.Text(1082) + ":\r\n" + summary;
}

std::string BatchProgressCaption(const std::string& caption, size_t index, size_t total,
                                 const std::string& path) {
    return caption + " (" + std::to_string(index) + "/" + std::to_string(total) + ") " + path;
}

namespace {

std::string NamesOf(const std::vector<std::string>& paths) {
    NameList names;
    for (const std::string& path : paths)
        names.Add(path);
    return names.Text();
}

} // namespace

std::string FailedImagesMessage(const LanguageState& language,
                                const std::vector<std::string>& failed) {
    if (failed.empty()) return {};
    // The number is that of all failed files, while NamesOf lists at most five of them.
    return language.Text(202) + " " + std::to_string(failed.size()) + " " + language.Text(1082) +
           ":\r\n" + NamesOf(failed);
}

std::string SkippedImagesMessage(const LanguageState& language,
                                 const std::vector<std::string>& skipped) {
    if (skipped.empty()) return {};
    return language.Text(501) + ": the margins leave nothing of these pictures, which were left " +
           "as they are. " + std::to_string(skipped.size()) + " " + language.Text(1082) + ":\r\n" +
           NamesOf(skipped);
}
