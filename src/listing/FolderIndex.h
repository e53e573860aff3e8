#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace listing {

// Column 12 only: every path of the pre-scan listing, then every omitted folder. Row 0 is the
// header, as in a grid; the texts stay in the listing's store.
class ArchivePathList {
public:
    void Clear(std::shared_ptr<TextStore> store);
    void Append(TextRef path) { paths_.push_back(path); }
    void Reserve(size_t paths) { paths_.reserve(paths); }
    size_t RowCount() const { return paths_.size() + 1; }
    std::string_view Path(size_t row) const {
        return row == 0 || row > paths_.size() ? std::string_view() : store_->View(paths_[row - 1]);
    }
    size_t MemoryBytes() const { return paths_.capacity() * sizeof(TextRef); }

private:
    std::shared_ptr<TextStore> store_ = std::make_shared<TextStore>();
    std::vector<TextRef> paths_;
};

// The listing model and the folder index of the open archive, in the layout of the model.
struct ListingTables {
    ListingGrid StringGridList;
    ListingGrid StringGridAddressAllFolders;        // listed folders, then omitted ones
    ListingGrid StringGridAddressOmittedFolders;    // folders only implied by paths
    ListingGrid StringGridAddressAllFoldersContent; // all folders with their content totals
    ArchivePathList StringGridArchive;

    // The folder text every grid compares its type column with.
    void SetFolderText(const std::string& text);
};

// Builds the folder index from the filled listing model: copies the listed folders, adds the
// folders implied by paths (dirs grows by one for each), totals each folder's content when the
// speed setting allows, and finds the folder where the browse view starts.
void BuildFolderIndex(ListingTables& tables, ListingState& state, const ListingOptions& options,
                      uint64_t& dirs);

// The folder where the browse view of an archive with rooted paths starts.
void FindArchiveRootFolder(const ListingTables& tables, ListingState& state);

} // namespace listing
