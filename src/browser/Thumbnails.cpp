#include "browser/Thumbnails.h"

#include "listing/ListingGrid.h"
#include "tools/ImageHelpers.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace browser {

namespace column = listing::column;

QSize ScaledDownSize(int width, int height, int box) {
    if (width <= 0 || height <= 0 || box <= 0) return QSize(1, 1);
    const BoxPlacement place = PlaceInBox(width, height, box, 0);
    return QSize(std::max(1, place.w), std::max(1, place.h));
}

namespace {

// The room a decoration leaves the picture inside its cell.
int PictureRoom(int cellSize, int pictureSize, int decoration) {
    const int frame = decoration == 1 ? 4 : decoration == 2 ? 12 : 0;
    return std::max(1, std::min(pictureSize, cellSize - frame));
}

// A cut JPEG decodes to a picture grey at the bottom without an error: its end marker (FF D9),
// which coded data never holds, must be among its last bytes.
bool EndsWithJpegEnd(QFile& device) {
    const qint64 size = device.size();
    const qint64 tail = std::min<qint64>(size, 4096);
    const qint64 back = device.pos();
    if (!device.seek(size - tail)) return false;
    const QByteArray bytes = device.read(tail);
    device.seek(back);
    return bytes.contains(QByteArray("\xFF\xD9", 2));
}

// The smallest size at or above target that halving size k times gives (the reductions a JPEG
// decoder makes inside its transform, with no filter of its own).
QSize HalvedSizeAtLeast(QSize size, QSize target) {
    for (;;) {
        const QSize half((size.width() + 1) / 2, (size.height() + 1) / 2);
        if (half.width() < target.width() || half.height() < target.height() || half == size)
            return size;
        size = half;
    }
}

QImage ComposeCell(const QImage& picture, int cellSize, int decoration) {
    QImage cell(cellSize, cellSize, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    const int x = (cellSize - picture.width()) / 2;
    const int y = (cellSize - picture.height()) / 2;
    QPainter painter(&cell);
    if (decoration == 1) {
        painter.fillRect(x + 2, y + 2, picture.width(), picture.height(), QColor(0, 0, 0, 60));
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(x - 1, y - 1, picture.width() + 1, picture.height() + 1);
    } else if (decoration == 2) {
        painter.fillRect(x - 6, y - 6, picture.width() + 12, picture.height() + 12,
                         QColor(0xF0, 0xF0, 0xF0));
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(x - 6, y - 6, picture.width() + 11, picture.height() + 11);
    }
    painter.drawImage(QPoint(x, y), picture);
    return cell;
}

} // namespace

Thumbnail MakeThumbnail(const ThumbnailRequest& request) {
    Thumbnail result;
    if (request.cellSize <= 0) return result;
    PictureFileReader opened(request.path);
    if (!opened.IsOpen()) return result;
    QImageReader& reader = opened.Reader();
    QFile& device = opened.Device();
    // The header decides whether the picture is decoded at all.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return result;
    const uint64_t bytes = uint64_t(size.width()) * uint64_t(size.height()) * 4u;
    if (bytes > uint64_t(kPictureAllocationLimitMb) * 1024u * 1024u) return result;
    if (reader.format() == "jpeg" && !EndsWithJpegEnd(device)) return result;
    const std::string depth = DepthTextOfFormat(reader.imageFormat());
    const QSize target =
        ScaledDownSize(size.width(), size.height(),
                       PictureRoom(request.cellSize, request.pictureSize, request.decoration));
    const bool sharp = request.rendering == 1;
    const bool readerScales = reader.supportsOption(QImageIOHandler::ScaledSize);
    // With the sharp rendering only a JPEG decoder shrinks (its halvings keep a large photo
    // small in memory); any other picture is read whole and its pixels picked.
    if (readerScales && target != size && !sharp) reader.setScaledSize(target);
    if (readerScales && target != size && sharp && reader.format() == "jpeg")
        reader.setScaledSize(HalvedSizeAtLeast(size, target));
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) return result;
    picture = StretchedCopy(picture, target.width(), target.height(), !sharp);
    result.image = ComposeCell(picture, request.cellSize, request.decoration);
    result.info = PictureInfoText(size.width(), size.height(), depth);
    result.ok = true;
    return result;
}

std::string ThumbnailCacheKey(const std::string& path, const std::string& modified, uint64_t size,
                              int cellSize, int decoration) {
    std::string key = path;
    key += '\n';
    key += modified;
    key += '\n';
    key += std::to_string(size);
    key += '\n';
    key += std::to_string(cellSize);
    key += '\n';
    key += std::to_string(decoration);
    return key;
}

const ThumbnailCache::Entry* ThumbnailCache::Find(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->second;
}

namespace {
size_t PixelBytes(const QPixmap& pixmap) {
    return size_t(pixmap.width()) * size_t(pixmap.height()) * 4u;
}
} // namespace

void ThumbnailCache::Insert(const std::string& key, const Thumbnail& thumbnail) {
    ++inserts_;
    const auto found = index_.find(key);
    if (found != index_.end()) {
        bytes_ -= PixelBytes(found->second->second.pixmap);
        order_.erase(found->second);
        index_.erase(found);
    }
    Entry entry;
    entry.ok = thumbnail.ok;
    entry.info = thumbnail.info;
    if (thumbnail.ok) entry.pixmap = QPixmap::fromImage(thumbnail.image);
    bytes_ += PixelBytes(entry.pixmap);
    order_.emplace_front(key, std::move(entry));
    index_[key] = order_.begin();
    // Failed entries weigh a little too, so a folder of broken files cannot grow the map forever.
    while (order_.size() > 1 && (bytes_ > budget_ || order_.size() > 200000)) {
        bytes_ -= PixelBytes(order_.back().second.pixmap);
        index_.erase(order_.back().first);
        order_.pop_back();
    }
}

void ThumbnailCache::Clear() {
    order_.clear();
    index_.clear();
    bytes_ = 0;
}

std::string ThumbnailKeyOfRow(const listing::ListingGrid& grid, size_t row, int cellSize,
                              int decoration) {
    return ThumbnailCacheKey(std::string(grid.Path(row)), grid.Cell(row, column::kModified),
                             grid.Row(row).size, cellSize, decoration);
}

std::vector<size_t> PictureRows(const listing::ListingGrid& grid) {
    std::vector<size_t> rows;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.IsFolderRow(row) || grid.Path(row).empty()) continue;
        if (IsImageExtension(grid.Cell(row, column::kType))) rows.push_back(row);
    }
    return rows;
}

} // namespace browser
