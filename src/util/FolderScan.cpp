/*
 * Lists folders, adds up their contents and moves or tests them, on top of the platform's
 * directory listing. The recursive scans take a sorted listing of one folder, filter it by
 * attribute, hidden-item setting and mask, record what passes, and only then descend. The running
 * count doubles as the next free index of the parallel lists, so one count and one set of lists
 * must travel together through a whole scan. The total-only walk applies the same filters but
 * keeps no lists. The smaller helpers read a single level and stop as soon as the answer is
 * certain.
 */
#include "util/FolderScan.h"

#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "util/ArchiveTypes.h"
#include "util/SizeFormatting.h"

#include <algorithm>
#include <exception>

using platform::ItemInfo;
using platform::ItemKind;

namespace {

// Only these bits can hold an item back. Read-only, archive and link bits are left out, so a link
// with a plain name passes whatever set is requested.
constexpr uint32_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte order with ASCII letters folded to lower case.
int CompareFolded(const std::string& a, const std::string& b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so that bytes from 0x80 up, as in UTF-8 names, sort after ASCII on
        // every platform.
        unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsDotName(const std::string& name) {
    return !name.empty() && name.front() == '.';
}

} // namespace

uint32_t ItemAttributes(const ItemInfo& item) {
    uint32_t bits = 0;
    if (IsDotName(item.name)) bits |= kAttrHidden;
    if (!item.writable) bits |= kAttrReadOnly;
    switch (item.kind) {
    case ItemKind::File:
        bits |= kAttrArchive;
        break;
    case ItemKind::Folder:
        bits |= kAttrDirectory;
        break;
    case ItemKind::Link:
        bits |= kAttrReparsePoint;
        break;
    case ItemKind::Other:
        bits |= kAttrSystem; // pipes, sockets, devices
        break;
    }
    return bits;
}

// A hidden folder carries two filtered bits and needs both in the requested set: with the
// directory bit alone, the hidden bit is left over and the item is held back.
bool IsDeliveredByAttributes(uint32_t itemBits, uint32_t requested) {
    return (itemBits & kFilteredBits & ~requested) == 0;
}

namespace {

uint64_t SizeOf(const ItemInfo& item) {
    return item.kind == ItemKind::File ? item.size : 0;
}

std::vector<ItemInfo> SortedItems(const std::string& folder) {
    auto items = platform::ListFolder(folder, {.checkWritable = true});
    if (!items) return {};
    std::sort(items->begin(), items->end(), [](const ItemInfo& a, const ItemInfo& b) {
        // The byte compare settles names that differ only in case, so "README" comes before
        // "readme" whatever order they were listed in.
        int folded = CompareFolded(a.name, b.name);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    // Without the move, returning the optional's content would copy the whole vector.
    return std::move(*items);
}

void FillEntry(FoundLists& lists, size_t index, std::string name, const ItemInfo& item,
               uint32_t bits) {
    lists.Names[index] = std::move(name);
    lists.Sizes[index] = SizeOf(item);
    lists.Ages[index] = PackDosDateTime(item.modifiedSeconds);
    lists.Attribs[index] = bits;
    lists.Letters[index] = AttributesToLetters(bits);
}

void ResizeLists(FoundLists& lists, size_t size) {
    lists.Names.resize(size);
    lists.Sizes.resize(size);
    lists.Ages.resize(size);
    lists.Attribs.resize(size);
    lists.Letters.resize(size);
}

bool WildcardMatch(const char* name, const char* mask) {
    // Iterative match with one back-tracking point for the last "*".
    const char* star = nullptr;
    // Where the text taken by the last "*" ends for now; each mismatch lets it take one more byte.
    // With "a.b.c" and "*.c", the first "." matches but "b" is not "c", so the name resumes at
    // "b", then at the second ".", and matches. An earlier "*" never needs another try.
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && FoldAscii(*mask) == FoldAscii(*name))) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// Counts without building lists. Here folders grows by one for each folder visited, the top one
// included, whether or not its name fits the mask, while items takes in listed folders as well as
// files. When names is given, the bare names are joined without a separator, in sorted order.
void CountTotals(const FolderScanSettings& settings, const std::string& folder,
                 const std::string& mask, uint32_t attributes, bool recurse, int64_t& items,
                 int64_t& folders, uint64_t& totalSize, std::string* names) {
    folders += 1;
    std::vector<ItemInfo> entries;
    try {
        entries = SortedItems(folder);
        for (const ItemInfo& item : entries) {
            uint32_t bits = ItemAttributes(item);
            if (!IsDeliveredByAttributes(bits, attributes)) continue;
            if ((bits & kAttrHidden) && !settings.IncludeHiddenItems) continue;
            if (!MatchesFileMask(item.name, mask)) continue;
            items += 1;
            totalSize += SizeOf(item);
            if (names) *names += item.name;
        }
    } catch (const std::exception&) {
        return;
    }
    if (!recurse) return;
    for (const ItemInfo& item : entries) {
        if (item.kind != ItemKind::Folder) continue;
        if (!IsDeliveredByAttributes(ItemAttributes(item), attributes | kAttrDirectory)) continue;
        CountTotals(settings, folder + item.name + "/", mask, attributes, recurse, items, folders,
                    totalSize, names);
    }
}

} // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
    // "*.*" needs this shortcut: the matcher would demand a dot and refuse a name such as
    // "README".
    if (mask == "*" || mask == "*.*") return true;
    return WildcardMatch(name.c_str(), mask.c_str());
}

uint32_t PackDosDateTime(int64_t secondsSinceEpoch) {
    platform::LocalTimeParts t = platform::LocalTimeOf(secondsSinceEpoch);
    if (t.year < 1980) return (1u << 21) | (1u << 16); // 1980-01-01 00:00:00
    if (t.year > 2107) t = {2107, 12, 31, 23, 59, 59};
    // The year takes 7 bits, the month 4 and the day 5; the time holds hour, minute and seconds
    // halved to fit 5 bits. 2024-03-15 10:30:45 gives 0x586F and 0x53D6, packed as 0x586F53D6, and
    // reads back as 44 seconds.
    uint32_t date = (static_cast<uint32_t>(t.year - 1980) << 9) |
                    (static_cast<uint32_t>(t.month) << 5) | static_cast<uint32_t>(t.day);
    uint32_t time = (static_cast<uint32_t>(t.hour) << 11) | (static_cast<uint32_t>(t.minute) << 5) |
                    static_cast<uint32_t>(t.second / 2);
    return (date << 16) | time;
}

// Appends one folder's items to the lists and then calls itself for each sub-folder, so a folder's
// own items stand together ahead of everything deeper. The folder text must end with "/", because
// names are joined to it directly. The mask decides what is listed, not where the scan goes:
// "*.txt" still finds files below a folder named "docs".
void FindFolderDetails(const FolderScanSettings& settings, const std::string& folder,
                       const std::string& mask, uint32_t attributes, bool recurse, int64_t& count,
                       int64_t& folders, FoundLists& lists) {
    folders += 1;
    // Tested after the folder was counted, because the caller takes one off again for every
    // sub-folder call, stopped or not.
    if (settings.stop != nullptr && settings.stop->load()) return;
    std::vector<ItemInfo> items;
    try {
        items = SortedItems(folder);
        // Pick this folder's listed items first, then grow the lists once for all of them.
        std::vector<std::pair<const ItemInfo*, uint32_t>> listed;
        for (const ItemInfo& item : items) {
            uint32_t bits = ItemAttributes(item);
            if (!IsDeliveredByAttributes(bits, attributes)) continue;
            if ((bits & kAttrHidden) && !settings.IncludeHiddenItems) continue;
            if (!MatchesFileMask(item.name, mask)) continue;
            listed.emplace_back(&item, bits);
        }
        if (!listed.empty()) {
            // New entries start at count, not at the lists' old size. A scan that begins with
            // count 1 thereby leaves entry 0 for the root.
            size_t first = static_cast<size_t>(count);
            ResizeLists(lists, first + listed.size());
            for (size_t i = 0; i < listed.size(); ++i) {
                const auto& [item, bits] = listed[i];
                bool isFolder = item->kind == ItemKind::Folder;
                FillEntry(lists, first + i, folder + item->name + (isFolder ? "/" : ""), *item,
                          bits);
                count += 1;
                if (isFolder) folders += 1;
            }
        }
    } catch (const std::exception&) {
        return; // this folder and its sub-folders end here; other folders go on
    }
    if (!recurse) return;
    // Hidden folders are descended into whatever the hidden-item rule: only the rule of the
    // attribute set applies here. Links are never descended into.
    for (const ItemInfo& item : items) {
        if (item.kind != ItemKind::Folder) continue;
        // The directory bit is added for this test only, so a caller that asks for files alone
        // still reaches those in sub-folders. A hidden folder is entered only if the caller's set
        // has the hidden bit.
        if (!IsDeliveredByAttributes(ItemAttributes(item), attributes | kAttrDirectory)) continue;
        FindFolderDetails(settings, folder + item.name + "/", mask, attributes, recurse, count,
                          folders, lists);
        // Takes back the one the call added for its own folder, which was already counted above if
        // it was listed. A root with one listed sub-folder goes 1, 2, 3 and back to 2.
        folders -= 1;
    }
}

void ScanFolderList(const FolderScanSettings& settings, std::string folder, const std::string& mask,
                    uint32_t attributes, bool recurse, bool countRoot, int64_t& count,
                    int64_t& folders, FoundLists& lists) {
    // Starting at 1 reserves entry 0 for the root, which the caller fills; the scan itself never
    // writes it. An empty folder text returns with this count and no folders.
    count = countRoot ? 1 : 0;
    folders = 0;
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    FindFolderDetails(settings, folder, mask, attributes, recurse, count, folders, lists);
    if (!countRoot) folders -= 1;
}

void ScanFolderTotals(const FolderScanSettings& settings, const std::string& folder,
                      const std::string& mask, uint32_t attributes, bool recurse, bool countRoot,
                      int64_t& count, int64_t& folders, uint64_t& totalSize) {
    totalSize = 0;
    FoundLists lists;
    ScanFolderList(settings, folder, mask, attributes, recurse, countRoot, count, folders, lists);
    for (uint64_t size : lists.Sizes)
        totalSize += size;
}

void ExpandPathList(const FolderScanSettings& settings, const std::string& path, FoundLists& lists,
                    int64_t& count) {
    count = 0;
    try {
        // Lists used before are cut to one entry, but that entry keeps its old values, so each
        // field is reset by hand. For a missing path or a plain file, count stays 0 although entry
        // 0 exists.
        ResizeLists(lists, 1);
        lists.Names[0] = path;
        lists.Sizes[0] = 0;
        lists.Ages[0] = 0;
        lists.Attribs[0] = 0;
        lists.Letters[0].clear();
        auto item = platform::DescribeItem(path, true);
        if (!item) return; // a missing path: entry 0 holds the path alone
        uint32_t bits = ItemAttributes(*item);
        lists.Letters[0] = AttributesToLetters(bits);
        if (item->kind != ItemKind::Folder) {
            FillEntry(lists, 0, path, *item, bits);
            return;
        }
        if (lists.Names[0].back() != '/') lists.Names[0] += '/';
        // A hidden folder's own entry stays empty but for its letters.
        if (IsDeliveredByAttributes(bits, kAttrDirectory))
            FillEntry(lists, 0, lists.Names[0], *item, bits);
        int64_t folders = 0;
        // The folder parameter is taken by value, so Names may be reallocated during the scan
        // although its own entry 0 was the argument.
        ScanFolderList(settings, lists.Names[0], "*", kAttrAll, true, true, count, folders, lists);
    } catch (const std::exception&) {
    }
}

void CountFolderTotals(const FolderScanSettings& settings, const std::string& folder,
                       const std::string& mask, uint32_t attributes, bool recurse, int64_t& items,
                       int64_t& folders, uint64_t& totalSize) {
    CountTotals(settings, folder, mask, attributes, recurse, items, folders, totalSize, nullptr);
}

void CountFolderTotalsWithNames(const FolderScanSettings& settings, const std::string& folder,
                                const std::string& mask, uint32_t attributes, bool recurse,
                                int64_t& items, int64_t& folders, uint64_t& totalSize,
                                std::string& names) {
    CountTotals(settings, folder, mask, attributes, recurse, items, folders, totalSize, &names);
}

bool GetSingleSubfolder(const std::string& folder, std::string& name) {
    auto items = platform::ListFolder(folder, {.checkWritable = false, .limit = 2});
    if (!items) return false;
    bool result = false;
    for (size_t i = 0; i < items->size(); ++i) {
        // A second item of whatever kind settles the answer, which is why the listing stops at
        // two. By then name may already be set, so it counts only with a true result.
        if (i >= 1) return false;
        // A link to a folder is not a folder here: its content must never be moved as ours.
        if ((*items)[i].kind == ItemKind::Folder) {
            result = true;
            name = (*items)[i].name;
        }
    }
    return result;
}

bool GetSingleItem(const std::string& folder, std::string& name) {
    auto items = platform::ListFolder(folder, {.checkWritable = false, .limit = 2});
    if (!items || items->empty()) return false;
    name = (*items)[0].name;
    return items->size() == 1;
}

bool IsFolderEmpty(const std::string& folder) {
    auto items = platform::ListFolder(folder, {.checkWritable = false, .limit = 1});
    return !items || items->empty();
}

int MoveFolderItems(const std::string& source, const std::string& target, int mode) {
    try {
        auto items = platform::ListFolder(source);
        if (items) {
            // Every name is checked before the first move, so a clash found here leaves both
            // folders as they were. A move that fails later ends the work with the earlier items
            // already in target.
            for (const ItemInfo& item : *items)
                if (platform::Exists(target + item.name)) return -1;
            for (const ItemInfo& item : *items)
                if (!platform::MoveItemNoReplace(source + item.name, target + item.name)) return -1;
        }
    } catch (const std::exception&) {
        return -1;
    }
    if (mode != 1) return 0;
    if (!IsFolderEmpty(source) || !platform::RemoveEmptyFolder(source)) return 1;
    return 0;
}

int GetFileSizeOrFail(const std::string& path, uint64_t& size) {
    auto item = platform::DescribeItem(path);
    if (!item || item->kind == ItemKind::Folder) return -1;
    if (item->kind == ItemKind::Link) {
        // A link is judged by its target: one that leads to a folder, pipe or device has no file
        // size to give.
        if (item->targetKind == ItemKind::Folder || item->targetKind == ItemKind::Other) return -1;
        size = item->targetSize;
        return 0;
    }
    size = item->size;
    return 0;
}

void FindFolderJunction(const std::string& folder, const std::string& base,
                        const std::string& relative, const std::string& target, bool& found) {
    if (found) return;
    auto items = platform::ListFolder(folder);
    if (!items) return;
    for (const ItemInfo& item : *items) {
        if (item.kind != ItemKind::Folder) continue;
        // The same folder's place in the target. All folders of this level are tested before the
        // search goes deeper.
        std::string place = target + relative + item.name;
        if (platform::IsFolder(place) &&
            (platform::IsSymbolicLink(place) || platform::IsMountPoint(place))) {
            found = true;
            return;
        }
    }
    for (const ItemInfo& item : *items) {
        if (item.kind != ItemKind::Folder) continue;
        std::string sub = folder + item.name + "/";
        // Cutting the base off gives the path inside the tree: base "/s/" and sub "/s/a/b/" leave
        // "a/b/", ready to follow target. The min keeps substr from throwing if sub were shorter
        // than base.
        FindFolderJunction(sub, base, sub.substr(std::min(base.size(), sub.size())), target, found);
        if (found) return;
    }
}
