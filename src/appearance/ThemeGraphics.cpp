/*
 * Fills the named pictures of IconBitmaps and builds the image lists and grid cells from them. A
 * load runs in layers: empty members, dialog pictures, the built-in set, theme files on top, then
 * one scaling pass and the navigation list. The browser lists are built by separate calls that
 * copy whatever the members hold at that moment, so they belong after a load and have to be
 * rebuilt after the next one. File bytes become QImage first and QPixmap last, which lets worker
 * threads share the decoding.
 */
#include "appearance/ThemeGraphics.h"

#include "appearance/ThemeSettings.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using MemberPointer = QPixmap IconBitmaps::*;

// Expands the same definition list as the struct, so a new entry there becomes a member and a key
// at once. bmpThemePreview is declared outside that list and needs its own row. The keys are views
// of string literals, which live as long as the program.
const std::unordered_map<std::string_view, MemberPointer>& MemberPointers() {
    static const std::unordered_map<std::string_view, MemberPointer> table = {
#define ICON_MEMBER(name, set, index, file, block, size, controls) {#name, &IconBitmaps::name},
#include "appearance/IconMembers.def"
#undef ICON_MEMBER
        {"bmpThemePreview", &IconBitmaps::bmpThemePreview},
    };
    return table;
}

// The picture in a transparent square of side: reduced or enlarged to fit, centred.
QPixmap ScaledSquare(const QPixmap& picture, int side) {
    if (side <= 0) return QPixmap();
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    if (!picture.isNull()) {
        // The longer side fills the square and the other is centred: 32 x 16 in a side of 64
        // becomes 64 x 32, drawn at (0, 16).
        const QPixmap scaled =
            picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Lives only in this block, so painting has ended before the image is converted below.
        QPainter painter(&square);
        painter.drawPixmap((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    }
    return QPixmap::fromImage(square);
}

// A file that cannot be read and one that cannot be decoded both give a null picture.
QPixmap ReadPictureFile(const std::string& path) {
    const auto bytes = platform::ReadRegularFile(path, kMaxThemePictureBytes);
    return bytes ? PictureFromBytes(*bytes) : QPixmap();
}

// The format of bytes that start as PNG or BMP files do; empty for any other.
QByteArray BuiltInFormatOf(const std::string& bytes) {
    static constexpr std::string_view kPngStart("\x89PNG\r\n\x1a\n", 8);
    // substr shortens itself to what is there, so fewer than eight bytes compare unequal instead
    // of reading past the end.
    if (std::string_view(bytes).substr(0, kPngStart.size()) == kPngStart) return "png";
    if (bytes.size() >= 14 && bytes.compare(0, 2, "BM") == 0) return "bmp";
    return {};
}

// The image of bytes read as format, or by the reader that knows them when format is empty;
// a null image when it cannot be read or is too large.
QImage ImageFromBytesAs(const std::string& bytes, const QByteArray& format) {
    // Declared before the buffer, and the buffer before the reader, because each one only points
    // to the one above and must be destroyed after its user.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With a known format the detection is off, which keeps the reader from trying other plug-ins.
    reader.setAutoDetectImageFormat(format.isEmpty());
    // Asked before read(), so an oversized picture is refused before its pixels are decoded.
    const QSize size = reader.size();
    // A picture that does not say its size, or a larger one, is not read.
    if (!size.isValid() || size.width() > kMaxThemePictureSide ||
        size.height() > kMaxThemePictureSide)
        return QImage();
    QImage image = reader.read();
    // Checked again on the decoded image, whose size need not be the one stated.
    if (image.isNull() || image.width() > kMaxThemePictureSide ||
        image.height() > kMaxThemePictureSide)
        return QImage();
    return image;
}

// The image a picture file holds; a null image when it cannot be read or is too large.
QImage ImageFromBytes(const std::string& bytes) {
    // A format Qt reads itself is read at once; the search for the reader that knows the bytes
    // loads every image plug-in to ask each. Bytes that belie their first ones still go there.
    const QByteArray format = BuiltInFormatOf(bytes);
    if (!format.isEmpty()) {
        QImage image = ImageFromBytesAs(bytes, format);
        if (!image.isNull()) return image;
    }
    return ImageFromBytesAs(bytes, {});
}

// Works in three steps: list the files, decode them in parallel, then store the pictures on the
// calling thread. The list is complete before any thread starts, because growing it later would
// move the entries the threads write to.
void LoadBuiltinIcons(IconBitmaps& bitmaps, const std::string& iconsFolder, bool dark) {
    struct Picture {
        const char* member;
        std::string path;
        QImage image;
    };
    std::vector<Picture> pictures;
    for (const IconMemberInfo& member : IconMemberTable()) {
        // Dialog pictures are already loaded and scaled by LoadDialogPictures, and reading them
        // here would put the unscaled ones back. Toolbar copies have no picture of their own;
        // LoadThemeGraphics fills them from the toolbar members.
        if (member.set == IconSet::Dialog || member.set == IconSet::ToolbarCopy) continue;
        if (std::string_view(member.name) == "bmp16_nonthemed5") continue; // made with the dialogs
        pictures.push_back({member.name, iconsFolder + BuiltInIconSubpath(member, dark), {}});
    }
    // Over a hundred files are read and decoded at every start: a few threads share them. Images
    // are decoded there; pictures for the screen are made on this thread only.
    std::atomic<size_t> next{0};
    const auto decode = [&pictures, &next] {
        // The atomic counter gives each index to exactly one thread, and a thread writes only to
        // that entry, so no lock is needed. A thread stops once its index is past the end.
        for (size_t i = next++; i < pictures.size(); i = next++) {
            const auto bytes = platform::ReadRegularFile(pictures[i].path, kMaxThemePictureBytes);
            if (!bytes) continue;
            QImage image = ImageFromBytes(*bytes);
            // In the screen's own format here, so that making the picture below copies nothing.
            if (!image.isNull())
                image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
            pictures[i].image = std::move(image);
        }
    };
    // The calling thread counts as one worker: 2 cores give 1 helper, 4 or more give 3.
    // hardware_concurrency may return 0 when unknown, which becomes 1 and so no helper.
    const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(decode);
    // The calling thread takes its share, and does all the work when there are no helpers.
    decode();
    // Every helper must have finished before the images are read below, and before pictures and
    // next, which they use by reference, go away.
    for (std::thread& thread : threads)
        thread.join();
    for (Picture& picture : pictures)
        // A picture the set does not have leaves the member as it was.
        if (!picture.image.isNull())
            *bitmaps.Find(picture.member) = QPixmap::fromImage(std::move(picture.image));
}

// The member is replaced only after the file is read and decoded, so any failure keeps the picture
// it had. A file name that belongs to no member also returns false.
bool ReadThemeFileInto(IconBitmaps& bitmaps, const std::string& themeFolder,
                       const std::string& file) {
    const IconMemberInfo* member = FindIconMemberByThemeFile(file);
    if (member == nullptr) return false;
    const auto bytes = ReadThemePictureFile(themeFolder, ThemeFileSubpath(file));
    if (!bytes) return false;
    const QPixmap picture = PictureFromBytes(*bytes);
    if (picture.isNull()) return false;
    *bitmaps.Find(member->name) = picture;
    return true;
}

// Overwrites the member with its scaled form. An empty member becomes a transparent square, so it
// is no longer null afterwards. The name must be one that Find knows, as the pointer is used
// directly.
void ScaleMember(IconBitmaps& bitmaps, const IconMemberInfo& member, int side) {
    QPixmap& picture = *bitmaps.Find(member.name);
    picture = ScaledSquare(picture, side);
}

} // namespace

QPixmap* IconBitmaps::Find(std::string_view name) {
    const auto& table = MemberPointers();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &(this->*(found->second));
}

const QPixmap* IconBitmaps::Find(std::string_view name) const {
    // Shares the lookup of the other overload, which changes nothing itself; the result is const
    // again for the caller.
    return const_cast<IconBitmaps*>(this)->Find(name);
}

const QPixmap& IconBitmaps::Get(std::string_view name) const {
    // Static, so that the returned reference stays valid after the call.
    static const QPixmap none;
    const QPixmap* picture = Find(name);
    return picture ? *picture : none;
}

// Compares with the cell size of this moment, so SetCellSize has to come first; changing it later
// does not rescale pictures already stored. Smaller pictures are kept as they are, without
// padding.
void IconImageList::Add(const QPixmap& picture) {
    if (picture.width() > cell_ || picture.height() > cell_)
        images_.push_back(
            picture.scaled(cell_, cell_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        images_.push_back(picture);
}

const QPixmap& IconImageList::Image(int index) const {
    static const QPixmap none;
    // The lower bound is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : none;
}

// Makes a QPixmap and so belongs on the GUI thread; worker threads use ImageFromBytes instead.
QPixmap PictureFromBytes(const std::string& bytes) {
    const QImage image = ImageFromBytes(bytes);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap FittedSquare(const QPixmap& picture, int side) {
    if (side <= 0) return QPixmap();
    // One side over the limit is enough to reduce the whole picture. Otherwise it keeps its size:
    // 16 x 16 in a side of 22 is drawn at (3, 3).
    if (picture.width() > side || picture.height() > side) return ScaledSquare(picture, side);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    if (!picture.isNull()) {
        QPainter painter(&square);
        painter.drawPixmap((side - picture.width()) / 2, (side - picture.height()) / 2, picture);
    }
    return QPixmap::fromImage(square);
}

void LoadBuiltinIconsLight(IconBitmaps& bitmaps, const std::string& iconsFolder) {
    LoadBuiltinIcons(bitmaps, iconsFolder, false);
}

void LoadBuiltinIconsDark(IconBitmaps& bitmaps, const std::string& iconsFolder) {
    LoadBuiltinIcons(bitmaps, iconsFolder, true);
}

void LoadDialogPictures(ThemeGraphics& graphics, const ThemeGraphicsInputs& inputs) {
    IconSizes& sizes = graphics.sizes;
    // Has to run before the loop, where SizeOfClass reads these sizes. LoadThemeGraphics also
    // relies on this call for its own scaling.
    ComputeIconSizes(sizes, inputs.uiSizeBase, inputs.smallIconSizeIndex,
                     inputs.largeToolbarIconSize);
    // 128 itself counts as dark; LoadThemeGraphics uses the same limit, and the two must agree or
    // the sets would mix.
    const bool dark = inputs.windowLuminance <= 128;
    for (const IconMemberInfo& member : IconMemberTable()) {
        // This member is not in the Dialog set but is made here with it. LoadBuiltinIcons and the
        // scaling in LoadThemeGraphics skip it by name, so it is neither reloaded nor scaled
        // twice.
        const bool nonthemed5 = std::string_view(member.name) == "bmp16_nonthemed5";
        if (member.set != IconSet::Dialog && !nonthemed5) continue;
        *graphics.bitmaps.Find(member.name) =
            ReadPictureFile(inputs.iconsFolder + BuiltInIconSubpath(member, dark));
        ScaleMember(graphics.bitmaps, member, SizeOfClass(sizes, member.size));
    }
}

ThemeGraphicsOutcome LoadThemeGraphics(ThemeGraphics& graphics, const ThemeGraphicsInputs& inputs) {
    // A finished load, even one with errors, leaves ThemeGraphicsLoaded set. To load again, for
    // instance after a theme change, the flag must be cleared first.
    if (graphics.ThemeGraphicsLoaded || graphics.ThemeGraphicsBusy)
        return ThemeGraphicsOutcome::NotRun;
    graphics.ThemeGraphicsBusy = true;
    IconSizes& sizes = graphics.sizes;
    IconBitmaps& bitmaps = graphics.bitmaps;
    const bool dark = inputs.windowLuminance <= 128;

    // Every member starts empty; the dialog pictures and the task window's own picture first.
    for (const IconMemberInfo& member : IconMemberTable())
        *bitmaps.Find(member.name) = QPixmap();
    LoadDialogPictures(graphics, inputs);

    const std::string themeFolder = inputs.themeBaseFolder + inputs.themeFolder;
    const auto preview = ReadThemePictureFile(themeFolder, "fm-theme.bmp");
    // Read for the built-in theme too, and left out of the scaling below. A missing file clears
    // the preview of the previous theme.
    bitmaps.bmpThemePreview = preview ? PictureFromBytes(*preview) : QPixmap();

    if (dark)
        LoadBuiltinIconsDark(bitmaps, inputs.iconsFolder);
    else
        LoadBuiltinIconsLight(bitmaps, inputs.iconsFolder);

    graphics.unreadThemeFiles.clear();
    if (inputs.themeName != kBuiltInThemeName) {
        // The order of block A matters: files before the first unreadable one have already
        // replaced their members, those after it are not tried.
        for (const std::string& file : ThemeFilesBlockA()) {
            if (ReadThemeFileInto(bitmaps, themeFolder, file)) continue;
            graphics.unreadThemeFiles.push_back(file);
            break; // the rest of block A keeps the built-in pictures
        }
        // Either 0 or 1, as block A stops at its first failure.
        const size_t unreadInBlockA = graphics.unreadThemeFiles.size();
        for (const std::string& file : ThemeFilesBlockB())
            if (!ReadThemeFileInto(bitmaps, themeFolder, file))
                graphics.unreadThemeFiles.push_back(file);
        // Only failures in block B make the load incomplete. With one failure in A and none in B,
        // 1 equals 1 and the outcome is Loaded, though the file is still listed; two more in B
        // give 3 against 1 and LoadedWithErrors.
        graphics.lastLoadComplete = graphics.unreadThemeFiles.size() == unreadInBlockA;
    } else {
        graphics.lastLoadComplete = true;
    }

    // Scale once: the lists and the controls only copy pictures of their final size. The large
    // copies carry the theme's toolbar art at the large size.
    for (const IconMemberInfo& member : IconMemberTable()) {
        if (member.set == IconSet::Small || member.set == IconSet::Nonthemed) {
            if (std::string_view(member.name) != "bmp16_nonthemed5")
                ScaleMember(bitmaps, member, sizes.SmallIconSize);
        } else if (member.set == IconSet::Large) {
            ScaleMember(bitmaps, member, sizes.LargeIconSize);
        }
    }
    // Must run before the toolbar members are scaled below: the copies need the art at its
    // original size, not an enlargement of the reduced one.
    for (const IconMemberInfo& member : IconMemberTable()) {
        if (member.set != IconSet::ToolbarCopy) continue;
        // Source and copy are paired by index. A copy without a source stays empty and turns into
        // a transparent square when scaled.
        for (const IconMemberInfo& source : IconMemberTable())
            if (source.set == IconSet::Toolbar && source.index == member.index)
                *bitmaps.Find(member.name) = *bitmaps.Find(source.name);
        ScaleMember(bitmaps, member, sizes.LargeIconSize);
    }
    for (const IconMemberInfo& member : IconMemberTable())
        if (member.set == IconSet::Toolbar) ScaleMember(bitmaps, member, sizes.ToolbarIconSize);

    for (auto& slot : graphics.driveBitmaps)
        slot.second = "bmp16_file_generic";
    // Comes after the scaling because the list takes its own copies, and FittedSquare would not
    // enlarge a picture that is still too small.
    BuildNavigationImageList(graphics, inputs.smallCellSize);

    graphics.ThemeGraphicsLoaded = true;
    graphics.ThemeGraphicsBusy = false;
    return graphics.lastLoadComplete ? ThemeGraphicsOutcome::Loaded
                                     : ThemeGraphicsOutcome::LoadedWithErrors;
}

void BuildNavigationImageList(ThemeGraphics& graphics, int smallCellSize) {
    IconImageList& list = graphics.NavigationImages;
    list.Clear();
    list.SetCellSize(smallCellSize);
    // An image's index is its position in this name list. A member without a picture still adds an
    // entry, so the indexes after it do not shift.
    for (const char* name : kNavigationImageMembers)
        list.Add(FittedSquare(graphics.bitmaps.Get(name), smallCellSize));
}

// Reads CellSize and ScaledSize from imageListState, so the sizes must be computed first, as both
// callers do.
void AddLargeListImage(ThemeGraphics& graphics, const QPixmap& bitmap, int size, int drawSize) {
    const ImageListState& state = graphics.imageListState;
    QPixmap work;
    // Up to 96 a picture is centred or reduced, never enlarged. Above that it is first enlarged to
    // ScaledSize, since FittedSquare alone would leave a small picture lost in a large cell.
    if (size <= 96) {
        work = FittedSquare(bitmap, drawSize);
    } else {
        work = FittedSquare(ScaledSquare(bitmap, state.ScaledSize), state.CellSize);
    }
    graphics.BrowserLargeImages.Add(work);
}

void BuildBrowserImageList(ThemeGraphics& graphics, int size, int uiSizeBase, int spacing,
                           int smallCellSize) {
    ImageListState& state = graphics.imageListState;
    BrowserImageListSizes(state, size, uiSizeBase, spacing, smallCellSize);
    // Size 16 fills the small list and leaves the large one alone; any other size does the
    // reverse.
    if (size == 16) {
        IconImageList& list = graphics.BrowserSmallImages;
        list.Clear();
        list.SetCellSize(smallCellSize);
        for (const char* name : kBrowserSmallImageMembers)
            list.Add(FittedSquare(graphics.bitmaps.Get(name), smallCellSize));
        graphics.browserSmallList = BrowserImageRole::Small;
        return;
    }
    graphics.BrowserLargeImages.Clear();
    graphics.BrowserLargeImages.SetCellSize(state.CellSize);
    for (const char* name : kBrowserLargeImageMembers)
        AddLargeListImage(graphics, graphics.bitmaps.Get(name), size, state.DrawSize);
    // Records that the large list now serves as the browser's small images; browserLargeList is
    // left to BuildThumbnailImageList.
    graphics.browserSmallList = BrowserImageRole::Large;
}

// Refills the same BrowserLargeImages that BuildBrowserImageList uses for sizes other than 16, so
// whichever ran last decides its pictures and cell size.
void BuildThumbnailImageList(ThemeGraphics& graphics, int size, int uiSizeBase, int spacing) {
    ImageListState& state = graphics.imageListState;
    ThumbnailImageListSizes(state, size, uiSizeBase, spacing);
    graphics.BrowserLargeImages.Clear();
    graphics.BrowserLargeImages.SetCellSize(state.CellSize);
    for (const char* name : kBrowserLargeImageMembers)
        AddLargeListImage(graphics, graphics.bitmaps.Get(name), size, state.DrawSize);
    graphics.browserLargeList = BrowserImageRole::Large;
}

// Only the pictures go: cell sizes and the two role fields keep their last values.
void ClearBrowserImageLists(ThemeGraphics& graphics) {
    graphics.BrowserSmallImages.Clear();
    graphics.BrowserLargeImages.Clear();
}

void RebuildBrowserImageList(ThemeGraphics& graphics, bool force, int viewStyle, int listIconSize,
                             int thumbnailSize, int uiSizeBase, int spacing, int smallCellSize) {
    if (!force) return;
    if (viewStyle == 0 || viewStyle == 1) {
        // The same test as in BuildBrowserImageList, so the list cleared here is the one refilled.
        // A view style other than 0, 1 or 2 changes nothing.
        if (listIconSize == 16)
            graphics.BrowserSmallImages.Clear();
        else
            graphics.BrowserLargeImages.Clear();
        BuildBrowserImageList(graphics, listIconSize, uiSizeBase, spacing, smallCellSize);
    } else if (viewStyle == 2) {
        graphics.BrowserLargeImages.Clear();
        BuildThumbnailImageList(graphics, thumbnailSize, uiSizeBase, spacing);
    }
}

const QPixmap& IconBitmapOfClass(const ThemeGraphics& graphics, int32_t iconClass) {
    // A class whose name matches no member gives the shared empty picture, so the reference is
    // valid in every case.
    return graphics.bitmaps.Get(GetIconBitmap(iconClass));
}

void DrawCellPicture(QPainter& painter, const QRect& cell, int padding,
                     const ThemeGraphics& graphics, const std::string& member) {
    if (member.empty()) return;
    const QPixmap& picture = graphics.bitmaps.Get(member);
    // The cell only supplies the corner: left 100 with padding 2 draws at x 102. The picture is
    // not clipped or reduced to the cell, so it must already have its final size.
    if (!picture.isNull()) painter.drawPixmap(cell.left() + padding, cell.top() + padding, picture);
}

void DrawJobGridCell(QPainter& painter, const QRect& cell, int padding,
                     const ThemeGraphics& graphics, const std::string& name, const std::string& ext,
                     const std::string& path, const IconTexts& texts) {
    // JobGridCellPicture only chooses a member name; an empty one means that nothing is drawn.
    DrawCellPicture(painter, cell, padding, graphics, JobGridCellPicture(name, ext, path, texts));
}

void DrawNavigationGridCell(QPainter& painter, const QRect& cell, int padding,
                            const ThemeGraphics& graphics, LocationGridKind kind,
                            const StringGrid& grid, size_t row, const IconContext& context) {
    DrawCellPicture(painter, cell, padding, graphics,
                    NavigationGridCellPicture(kind, grid, row, context));
}
