#pragma once

#include <QImage>
#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace listing {
class ListingGrid;
}

// Thumbnails of the pictures of a folder listing: decoding (any thread), the bounded cache of
// finished thumbnails (GUI thread) and the rules that pick the rows to make.
namespace browser {

// The largest size a w x h picture takes inside a square of box pixels: the image helpers' box
// placement (scaled down keeping its shape, never enlarged), at least 1 x 1.
QSize ScaledDownSize(int width, int height, int box);

struct ThumbnailRequest {
    std::string path;
    int pictureSize = 48; // the picture is scaled down into a square of this size
    int cellSize = 48;    // and centred in a square cell of this size
    int decoration = 0;   // 0 plain, 1 frame with shadow, 2 wide frame
    int rendering = 0;    // 0 native, 1 sharp (nearest neighbour), 2 soft
};

struct Thumbnail {
    bool ok = false;  // false: the row keeps its type icon
    QImage image;     // cellSize x cellSize
    std::string info; // "W*H@bpp"
};

// Reads the picture through its header first: a missing or non-regular file, an unreadable
// header and a picture above the reader's allocation limit fail without decoding. The decoder
// is told the scaled size, so a large JPEG is decoded small; with the sharp rendering it is told
// only the halvings it makes exactly and the rest is nearest neighbour. Safe on any thread.
Thumbnail MakeThumbnail(const ThumbnailRequest& request);

// The cache key: the picture's path, its modification time and size as the listing shows them,
// the cell size and the decoration; a file replaced by another has another key.
std::string ThumbnailCacheKey(const std::string& path, const std::string& modified, uint64_t size,
                              int cellSize, int decoration);

// Finished thumbnails by key, least recently used dropped first once the pixels pass the byte
// budget. Failed pictures are remembered too (no pixels), so they are not decoded again.
class ThumbnailCache {
public:
    struct Entry {
        bool ok = false;
        QPixmap pixmap;
        std::string info;
    };
    explicit ThumbnailCache(size_t byteBudget) : budget_(byteBudget) {}

    // The entry of key, made the most recent; nullptr when absent.
    const Entry* Find(const std::string& key);
    // Looks without changing the order.
    bool Contains(const std::string& key) const { return index_.count(key) != 0; }
    // GUI thread: the pixmap is made here from the decoded picture.
    void Insert(const std::string& key, const Thumbnail& thumbnail);
    void Clear();

    size_t Count() const { return index_.size(); }
    size_t Bytes() const { return bytes_; }
    // How many entries were ever inserted (each insert is one finished decode).
    size_t Inserts() const { return inserts_; }

private:
    using Order = std::list<std::pair<std::string, Entry>>;
    size_t budget_;
    size_t bytes_ = 0;
    size_t inserts_ = 0;
    Order order_; // most recent first
    std::unordered_map<std::string, Order::iterator> index_;
};

// The key of a listing row's thumbnail.
std::string ThumbnailKeyOfRow(const listing::ListingGrid& grid, size_t row, int cellSize,
                              int decoration);
// The rows (from 1) of files whose extension names a picture, in list order.
std::vector<size_t> PictureRows(const listing::ListingGrid& grid);

} // namespace browser
