/*
 * Sums up the state of a preview folder in one stamp, so that a later stamp can be compared with
 * it to notice edited files. NewestUnlockedTempTime lists a folder, filters its files by
 * attributes, mask and IsUnlockedTempFile, and adds the rest to the stamp, then calls itself for
 * the subfolders with that same stamp.
 */
#include "util/PreviewEdits.h"

#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "util/ArchiveTypes.h"
#include "util/FolderScan.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"

#include <exception>

namespace {

uint64_t Mix(uint64_t value) {
    // splitmix64 finaliser: spreads every input bit over the whole word.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

uint64_t FileFingerprint(const std::string& path, const platform::ItemInfo& item) {
    uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a over the path
    for (unsigned char c : path)
        hash = (hash ^ c) * 0x100000001B3ull;
    // Mixing between the fields makes their order count, so equal numbers in different fields
    // don't cancel out.
    hash = Mix(hash ^ item.size);
    hash = Mix(hash ^ static_cast<uint64_t>(item.modifiedSeconds));
    return Mix(hash ^ item.modifiedNanoseconds);
}

bool IsNewer(const platform::ItemInfo& item, const PreviewFilesStamp& stamp) {
    // Nanoseconds decide only within the same second.
    if (item.modifiedSeconds != stamp.newestSeconds)
        return item.modifiedSeconds > stamp.newestSeconds;
    return item.modifiedNanoseconds > stamp.newestNanoseconds;
}

} // namespace

int IsUnlockedTempFile(const std::string& path) {
    if (DirExistsLoose(path + "/") || !platform::IsFile(path)) return 1;
    if (LowerCaseExtension(path) == ".tmp") return 1;
    if (path.find("~$") != std::string::npos) return 1;
    // Opening the file is the test of whether it can be read; its content isn't looked at.
    platform::ScopedFd file = platform::OpenRegularFileForReading(path);
    return file.valid() ? 0 : 1;
}

int NewestUnlockedTempTime(const std::string& folder, const std::string& mask, uint32_t attributes,
                           bool recurse, PreviewFilesStamp& newest) {
    // Declared outside both passes, because the folder pass walks the listing the file pass made.
    std::vector<platform::ItemInfo> items;
    try {
        auto listed = platform::ListFolder(folder);
        if (listed) items = std::move(*listed);
        for (const platform::ItemInfo& item : items) {
            if (item.kind == platform::ItemKind::Folder ||
                !IsDeliveredByAttributes(ItemAttributes(item), attributes))
                continue;
            if (!MatchesFileMask(item.name, mask)) continue;
            std::string path = folder + item.name;
            if (IsUnlockedTempFile(path) != 0) continue;
            if (IsNewer(item, newest)) {
                newest.newestSeconds = item.modifiedSeconds;
                newest.newestNanoseconds = item.modifiedNanoseconds;
            }
            // Unsigned addition may wrap and gives the same sum in any order, so the order of the
            // listing doesn't matter.
            newest.filesDigest += FileFingerprint(path, item);
            newest.fileCount += 1;
        }
    } catch (const std::exception&) {
        return 2;
    }
    if (!recurse) return 0;
    try {
        for (const platform::ItemInfo& item : items) {
            if (item.kind != platform::ItemKind::Folder) continue;
            // The directory bit is added for this test alone; the recursion passes on the caller's
            // attributes.
            if (!IsDeliveredByAttributes(ItemAttributes(item), attributes | kAttrDirectory))
                continue;
            NewestUnlockedTempTime(folder + item.name + "/", mask, attributes, recurse, newest);
        }
    } catch (const std::exception&) {
        return 3;
    }
    return 0;
}
