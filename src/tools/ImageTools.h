#pragma once

#include <string>
#include <vector>

struct LanguageState;

namespace listing {
class ListingGrid;
}

// The batch image tools of the file browser: which files may be rewritten, the work list and the
// summary of the selection, the sizes and margins of each operation, the names of new files and
// the per-file routines (load, change, save) that the window runs one file at a time.

// True for ".bmp", ".png", the JPEG family and ".tif"/".tiff" in any case; the other viewable
// pictures (GIF, icons, PNM, XPM) are shown but never rewritten.
bool IsEditableImage(const std::string& path);

// Counts the marked rows whose full path is an editable image and lists the names of the first
// five, CR LF between them, "..." after them when there are more. 0 when count >= 1, else -1;
// -1 with count and text unchanged when the listing has no row or its first name is empty.
int GetImageSelectionSummary(const listing::ListingGrid& grid, int& count, std::string& text);

// The full paths of the marked editable images in listing order. Returns false, with badPath set,
// at the first path that is invalid or holds wildcards: the batch is then abandoned whole.
bool BuildImageWorkList(const listing::ListingGrid& grid, std::vector<std::string>& paths,
                        std::string& badPath);

// Makes name unique in its folder: unchanged when no file or folder has it, else the first free
// "base - n.ext" (n from 1).
void MakeImageOutputName(std::string& name);

// What a resize run asks: percentages (both non-zero) or a size, the action (0 keep size,
// 1 stretch, 2 fit into the box, 3 fit to largest), the format word ("no" keeps the file's own
// format) and the JPEG quality.
struct ImageResizeRequest {
    int pctW = 0;
    int pctH = 0;
    int w = 0;
    int h = 0;
    int action = 0;
    std::string format = "no";
    int quality = 0;
};

struct ImageSize {
    int w = 0;
    int h = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size a w0 x h0 picture gets (the same size when nothing is resized). Integer arithmetic
// with truncating divisions; the fit modes never enlarge.
ImageSize ResizedImageSize(int w0, int h0, const ImageResizeRequest& request);

// True when the format word means "keep the file's own format".
bool KeepsImageFormat(const std::string& format);

struct ImageCropMargins {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool percent = false;
};

// The margins in pixels for a w0 x h0 picture (percentages of the height for top and bottom, of
// the width for left and right, truncated); false when they leave nothing to keep.
bool CropMarginsInPixels(int w0, int h0, const ImageCropMargins& margins, ImageCropMargins& pixels);

enum class ImageFileResult {
    Written,
    Skipped, // by rule: a crop larger than the picture
    Failed,  // not loadable, or the write failed (the source is untouched)
};

// The per-file routines. With replace the source is rewritten through a temporary file renamed
// over it; without it a new name is made and the final rename never replaces anything.
ImageFileResult TransformImageFile(const std::string& path, bool replace, const std::string& kind);
ImageFileResult ResizeImageFile(const std::string& path, bool replace,
                                const ImageResizeRequest& request);
ImageFileResult CropImageFile(const std::string& path, bool replace,
                              const ImageCropMargins& margins);

// The caption of a batch: the question and the window title show it.
std::string TransformCaption(const LanguageState& language, const std::string& kind);
std::string ResizeCaption(const LanguageState& language, const ImageResizeRequest& request);

// The confirmation: replace the originals, or write new files.
std::string ReplaceQuestion(const LanguageState& language, const std::string& caption, int count,
                            const std::string& summary);
// The main window's title while entry index (from 1) of total runs.
std::string BatchProgressCaption(const std::string& caption, size_t index, size_t total,
                                 const std::string& path);
// The message that ends a batch in which files failed; empty when none failed.
std::string FailedImagesMessage(const LanguageState& language,
                                const std::vector<std::string>& failed);
// The message that names the pictures a crop left as they were, its margins leaving nothing of
// them; empty when there are none.
std::string SkippedImagesMessage(const LanguageState& language,
                                 const std::vector<std::string>& skipped);
