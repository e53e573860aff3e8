#include "listing/FolderIndex.h"

#include "listing/ListingRows.h"
#include "listing/SortKeys.h"

#include <functional>
#include <limits>
#include <unordered_map>

namespace listing {

namespace {

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// What the speed setting allows: the full folder search below the row and folder limits, the
// content totals below the cell limit (rows x folders).
struct SearchLimits {
    uint64_t rows;
    uint64_t folders;
    uint64_t cells;
};

SearchLimits LimitsFor(unsigned char speed) {
    switch (speed) {
    case 0:
        return {kNoLimit, kNoLimit, 4194304};
    case 1:
        return {1048576, 32768, 4194304};
    case 2:
        return {524288, 16384, 2097152};
    default:
        return {262144, 8192, 1048576};
    }
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The folders named by paths, found by a hash of (parent folder, name): a path costs one lookup
// per component, whatever the number of folders. Names are views into the listing's store.
class FolderTree {
public:
    static constexpr uint32_t kTop = 0;
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    struct Step {
        uint32_t node;
        size_t end; // where the component ends in the path
    };

    FolderTree() { parents_.push_back(kTop); }

    size_t Size() const { return parents_.size(); }
    uint32_t Parent(uint32_t node) const { return parents_[node]; }
    bool IsRootSeparator(uint32_t node) const { return node == rootSeparator_; }

    // The folders of a path from the top down: all its components when withLast, else those
    // before its last separator. A leading separator is a folder of its own (the root).
    void Walk(std::string_view path, bool withLast, std::vector<Step>& steps) {
        steps.clear();
        if (!withLast) {
            size_t last = path.find_last_of("/\\");
            path = last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
        }
        uint32_t node = kTop;
        size_t position = 0;
        if (!path.empty() && IsSeparator(path[0])) {
            node = Child(kTop, "/");
            rootSeparator_ = node;
            steps.push_back({node, 1});
            position = 1;
        }
        while (position < path.size()) {
            size_t end = position;
            while (end < path.size() && !IsSeparator(path[end]))
                ++end;
            if (end > position) {
                node = Child(node, path.substr(position, end - position));
                steps.push_back({node, end});
            }
            position = end + 1;
        }
    }

private:
    struct Key {
        uint32_t parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<std::string_view>()(key.name) ^
                   (size_t(key.parent) * 0x9E3779B97F4A7C15ull);
        }
    };

    uint32_t Child(uint32_t parent, std::string_view name) {
        auto [found, added] = children_.try_emplace(Key{parent, name}, 0);
        if (added) {
            found->second = static_cast<uint32_t>(parents_.size());
            parents_.push_back(parent);
        }
        return found->second;
    }

    std::vector<uint32_t> parents_;
    std::unordered_map<Key, uint32_t, KeyHash> children_;
    uint32_t rootSeparator_ = kNone;
};

uint64_t SizeValue(const ListingGrid& grid, size_t row, int column) {
    const ListingRow& record = grid.Row(row);
    int shift = column == column::kSize ? ListingRow::kSizeShift : ListingRow::kPackedShift;
    switch (record.SizeStateOf(shift)) {
    case ListingRow::kSizeNumber:
        return column == column::kSize ? record.size : record.packed;
    case ListingRow::kSizeText:
        return DecimalValue(grid.Cell(row, column)).value_or(0);
    default:
        return 0;
    }
}

std::string_view ParentPart(std::string_view path) {
    size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

// A row for a folder that no item names: its path, "0" sizes and the attribute "D". The path is
// the start of an item's path, so it takes no bytes of its own.
void WriteOmittedFolderRow(ListingGrid& grid, size_t row, TextRef itemPath, size_t folderLength,
                           const ListingState& state, const ListingOptions& options) {
    TextStore& store = grid.Store();
    ListingRow& record = grid.Row(row);
    record.path = store.Prefix(itemPath, folderLength);
    record.flags = ListingRow::kFolder;
    grid.SetSizeNumber(row, column::kSize, 0);
    grid.SetSizeNumber(row, column::kPacked, 0);
    record.attributes = store.Pool("D");
    record.nameKey = store.Store(state.FolderNameKeyPrefix +
                                 MakeNameSortKey(grid.NamePart(row), options.smartNameSorting));
    grid.SetCell(row, column::kSelection, "0");
}

struct ContentTotals {
    uint64_t dirs = 0;
    uint64_t files = 0;
    uint64_t size = 0;
    uint64_t packed = 0;
};

// Totals every folder of the index: what lies below it at any depth. Each item counts once in
// its own folder; the sums then climb from the deepest folders up (a folder is always made after
// its parent), so the work grows with the items and the folders, not with their depth.
void TotalFolderContents(ListingTables& tables, FolderTree& tree,
                         const std::vector<uint32_t>& folderNodes,
                         const std::vector<uint32_t>& omittedNodes, const ListingOptions& options) {
    ListingGrid& list = tables.StringGridList;
    ListingGrid& allFolders = tables.StringGridAddressAllFolders;
    ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    content.Clear(list.SharedStore());
    for (size_t row = 1; row < allFolders.RowCount(); ++row)
        content.CopyRowFrom(allFolders, row, content.AppendRow());

    std::vector<FolderTree::Step> steps;
    std::vector<ContentTotals> totals(tree.Size());
    auto inFolder = [&](uint32_t node) -> ContentTotals& {
        if (totals.size() < tree.Size()) totals.resize(tree.Size());
        return totals[node];
    };
    std::string_view previousParent;
    uint32_t parentNode = FolderTree::kNone;
    for (size_t row = 1; row < list.RowCount(); ++row) {
        std::string_view path = list.Path(row);
        std::string_view parent = ParentPart(path);
        if (parent != previousParent || parentNode == FolderTree::kNone) {
            tree.Walk(path, false, steps);
            parentNode = steps.empty() ? FolderTree::kTop : steps.back().node;
            previousParent = parent;
        }
        ContentTotals& t = inFolder(parentNode);
        ++(list.IsFolderRow(row) ? t.dirs : t.files);
        ListingTotals::AddValue(t.size, SizeValue(list, row, column::kSize));
        ListingTotals::AddValue(t.packed, SizeValue(list, row, column::kPacked));
    }
    for (uint32_t node : omittedNodes)
        if (node != FolderTree::kNone) ++inFolder(tree.Parent(node)).dirs;

    totals.resize(tree.Size());
    for (size_t node = totals.size(); node-- > 1;) {
        ContentTotals& parent = totals[tree.Parent(uint32_t(node))];
        const ContentTotals& own = totals[node];
        parent.dirs += own.dirs;
        parent.files += own.files;
        ListingTotals::AddValue(parent.size, own.size);
        ListingTotals::AddValue(parent.packed, own.packed);
    }

    for (size_t row = 1; row < content.RowCount(); ++row) {
        uint32_t node = row - 1 < folderNodes.size() ? folderNodes[row - 1] : FolderTree::kNone;
        ContentTotals t = node < totals.size() ? totals[node] : ContentTotals();
        content.SetSizeNumber(row, column::kSize, t.size);
        content.SetSizeNumber(row, column::kPacked, t.packed);
        std::string counts = std::to_string(t.dirs) + " " + options.texts.dirs + " " +
                             std::to_string(t.files) + " " + options.texts.files;
        if (!counts.empty() && counts.back() == ',') counts.pop_back();
        content.SetCell(row, column::kHash, counts);
    }
}

// The browse view starts at the root only when every entry lies below it: an archive that holds
// "/srv/a.txt" beside "plain.txt" keeps its top level, where "srv" shows beside "plain.txt".
void KeepRootOnlyAboveEveryEntry(const ListingGrid& list, std::string& root) {
    if (root.empty()) return;
    for (size_t row = 1; row < list.RowCount(); ++row)
        if (list.Path(row).substr(0, root.size()) != root) {
            root.clear();
            return;
        }
}

} // namespace

void ArchivePathList::Clear(std::shared_ptr<TextStore> store) {
    store_ = std::move(store);
    paths_.clear();
}

void ListingTables::SetFolderText(const std::string& text) {
    for (ListingGrid* grid :
         {&StringGridList, &StringGridAddressAllFolders, &StringGridAddressOmittedFolders,
          &StringGridAddressAllFoldersContent})
        grid->SetFolderText(text);
}

void BuildFolderIndex(ListingTables& tables, ListingState& state, const ListingOptions& options,
                      uint64_t& dirs) {
    // A filtered search result keeps the index of the last full pre-scan.
    if (options.advancedFiltersApplyToBrowser && options.advancedFiltersTicked) return;

    ListingGrid& list = tables.StringGridList;
    ListingGrid& allFolders = tables.StringGridAddressAllFolders;
    ListingGrid& omitted = tables.StringGridAddressOmittedFolders;
    allFolders.Clear(list.SharedStore());
    omitted.Clear(list.SharedStore());
    state.ArchiveRootFolder.clear();
    state.LastArchiveRootFolder.clear();
    state.FolderIndexChanged = true;

    FolderTree tree;
    // The folder of each row of allFolders and of omitted, for the content totals.
    std::vector<uint32_t> folderNodes;
    std::vector<uint32_t> omittedNodes;
    std::vector<uint8_t> known;
    std::vector<FolderTree::Step> steps;
    auto markKnown = [&](uint32_t node) {
        if (known.size() <= node) known.resize(tree.Size(), 0);
        known[node] = 1;
    };
    auto isKnown = [&](uint32_t node) { return node < known.size() && known[node]; };

    for (size_t row = 1; row < list.RowCount(); ++row) {
        if (!list.IsFolderRow(row)) continue;
        size_t copy = allFolders.AppendRow();
        allFolders.CopyRowFrom(list, row, copy);
        tree.Walk(list.Path(row), true, steps);
        folderNodes.push_back(steps.empty() ? FolderTree::kNone : steps.back().node);
        if (!steps.empty()) markKnown(steps.back().node);
    }

    auto addOmitted = [&](size_t itemRow, size_t folderLength, uint32_t node) {
        size_t row = allFolders.AppendRow();
        WriteOmittedFolderRow(allFolders, row, list.Row(itemRow).path, folderLength, state,
                              options);
        omitted.CopyRowFrom(allFolders, row, omitted.AppendRow());
        folderNodes.push_back(node);
        omittedNodes.push_back(node);
        markKnown(node);
        ++dirs;
    };

    SearchLimits limits = LimitsFor(options.speedOptimization);
    bool fullSearch =
        options.speedOptimization == 0 || (dirs < limits.folders && list.RowCount() < limits.rows);
    if (fullSearch) {
        std::string_view previousParent;
        for (size_t row = 1; row < list.RowCount(); ++row) {
            if (options.processEvents && row % 16384 == 0) options.processEvents();
            std::string_view path = list.Path(row);
            std::string_view parent = ParentPart(path);
            // Consecutive items of one folder climb once.
            if (parent == previousParent) continue;
            previousParent = parent;
            tree.Walk(path, false, steps);
            for (size_t i = steps.size(); i-- > 0;) {
                uint32_t node = steps[i].node;
                if (tree.IsRootSeparator(node)) {
                    state.ArchiveRootFolder =
                        allFolders.Cell(allFolders.RowCount() - 1, column::kPath);
                    break;
                }
                if (isKnown(node)) break; // this folder and so its parents are known
                state.OmittedFoldersFound = true;
                if (options.speedOptimization != 0 && dirs > limits.folders) break;
                addOmitted(row, steps[i].end, node);
            }
        }
    } else if (list.RowCount() > 1) {
        // Beyond the limits only the parents of the first item are added.
        std::string_view path = list.Path(1);
        tree.Walk(path, false, steps);
        for (size_t i = steps.size(); i-- > 0;) {
            if (tree.IsRootSeparator(steps[i].node)) break;
            state.OmittedFoldersFound = true;
            addOmitted(1, steps[i].end, steps[i].node);
        }
    }
    FindArchiveRootFolder(tables, state);
    KeepRootOnlyAboveEveryEntry(list, state.ArchiveRootFolder);

    unsigned __int128 cells = static_cast<unsigned __int128>(list.RowCount()) * dirs;
    state.FolderSizesReady = cells < limits.cells;
    if (state.FolderSizesReady)
        TotalFolderContents(tables, tree, folderNodes, omittedNodes, options);
    else
        tables.StringGridAddressAllFoldersContent.Clear(list.SharedStore());
}

void FindArchiveRootFolder(const ListingTables& tables, ListingState& state) {
    const ListingGrid& list = tables.StringGridList;
    auto folderPart = [](std::string_view path) {
        size_t last = path.find_last_of("\\/:");
        return last == std::string_view::npos ? std::string()
                                              : std::string(path.substr(0, last + 1));
    };
    std::string candidate;
    if (list.RowCount() > 1)
        candidate = list.IsFolderRow(1) ? std::string(list.Path(1)) : folderPart(list.Path(1));
    if (candidate.size() > 1 && IsSeparator(candidate.back())) candidate.pop_back();
    if (candidate.size() > 2) {
        // The first component, with the first two characters kept whole (a leading separator or
        // a drive letter with its colon).
        std::string rest = candidate.substr(2);
        size_t separator = rest.find_first_of("/\\");
        if (separator != std::string::npos) rest.resize(separator);
        candidate = candidate.substr(0, 2) + rest;
    }
    std::string& root = state.ArchiveRootFolder;
    std::string result = candidate.size() < root.size() ? candidate : root;
    bool candidateRooted = !candidate.empty() && IsSeparator(candidate[0]);
    if (candidateRooted && (root.empty() || !IsSeparator(root[0]))) result = candidate;
    root = result;
    if (!root.empty()) {
        root = folderPart(root);
        if (!root.empty() && !IsSeparator(root.back())) root += '/';
    }
}

} // namespace listing
