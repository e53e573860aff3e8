/*
 * Counts the volumes of an archive set and adds up their sizes, starting from one file of it.
 * ListArchiveVolumes first counts the given file itself, then picks a naming scheme from its
 * extension and probes the numbered names beside it. FolderFiles answers those probes from one
 * listing, and Run walks the numbers until the first gap. An extension without a scheme leaves a
 * count of 1 and the file's own size.
 */
#include "util/SplitVolumes.h"

#include "platform/FolderListing.h"
#include "util/ArchiveTypes.h"
#include "util/PathTextHelpers.h"

#include <functional>
#include <optional>
#include <unordered_map>

namespace {

using platform::ItemInfo;
using platform::ItemKind;

// The names of one folder by lower-cased name, read once; only the names asked for are looked at
// closer, so a set in a folder of many thousand files costs one listing.
class FolderFiles {
public:
    // The folder is joined directly to names later, so it must end with a slash. If the listing
    // fails the map stays empty and no further volume is found.
    explicit FolderFiles(const std::string& folder) : folder_(folder.empty() ? "./" : folder) {
        auto items = platform::ListFolder(folder_, {.namesOnly = true});
        if (!items) return;
        for (ItemInfo& item : *items)
            names_.emplace(AsciiLowerCase(item.name), std::move(item.name));
    }
    // The size of a plain file (or of the plain file a link points to) by that name.
    std::optional<uint64_t> SizeOf(const std::string& name) const {
        auto found = names_.find(AsciiLowerCase(name));
        if (found == names_.end()) return std::nullopt;
        // The listing held names only, so the kind and size are read here, under the spelling
        // found on disk. A folder, or a link that does not lead to a plain file, counts as not
        // found and ends a run.
        auto item = platform::DescribeItem(folder_ + found->second);
        if (!item) return std::nullopt;
        if (item->kind == ItemKind::File) return item->size;
        if (item->kind == ItemKind::Link && item->targetKind == ItemKind::File)
            return item->targetSize;
        return std::nullopt;
    }
    bool Has(const std::string& name) const { return SizeOf(name).has_value(); }

private:
    std::string folder_;
    std::unordered_map<std::string, std::string> names_;
};

std::string Padded(int64_t number, size_t digits) {
    std::string text = std::to_string(number);
    // Longer numbers are not cut: with two digits, 7 becomes 07 and 100 stays 100.
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

// Runs n = first, first + 1 ... while nameOf(n) is found, adding sizes (skipping the given file,
// already counted); the last number found, or first - 1 when none was.
int64_t Run(const FolderFiles& files, int64_t first,
            const std::function<std::string(int64_t)>& nameOf, const std::string& givenName,
            uint64_t& totalSize) {
    // With volumes 2, 3 and 5 present and first = 2, the walk stops at 4 and returns 3; volume 5
    // is neither counted nor added.
    int64_t n = first;
    for (;; ++n) {
        std::string name = nameOf(n);
        std::optional<uint64_t> size = files.SizeOf(name);
        if (!size) break;
        if (AsciiLowerCase(name) != AsciiLowerCase(givenName)) totalSize += *size;
    }
    return n - 1;
}

std::string ExtensionOf(const std::string& name) {
    return LowerCaseExtension(name);
}

std::string WithoutLast(const std::string& text, size_t count) {
    return text.size() > count ? text.substr(0, text.size() - count) : std::string();
}

} // namespace

int ListArchiveVolumes(const std::string& path, int64_t& count, uint64_t& totalSize) {
    count = 0;
    totalSize = 0;
    auto given = platform::DescribeItem(path);
    if (!given || given->kind == ItemKind::Folder ||
        (given->kind == ItemKind::Link && given->targetKind == ItemKind::Folder))
        return -1;
    if (given->kind == ItemKind::Link) {
        if (given->targetKind == ItemKind::Other) return -1; // points nowhere: a missing file
        totalSize = given->targetSize;
    } else {
        totalSize = given->size;
    }
    count = 1;

    std::string folder = PathBeforeDelimiter(path);
    std::string name = NameAfterDelimiter(path);
    std::string ext = ExtensionOf(name);
    std::string base = name.substr(0, name.size() - ext.size());
    auto threeDigits = [](int64_t n) { return "." + Padded(n, 3); };

    // The given file is volume 1, so the run starts at 2. With .002 and .003 beside it the last
    // number is 3, which is also the count; with neither, Run returns 1.
    if (ext == ".001") {
        FolderFiles files(folder);
        int64_t last = Run(
            files, 2, [&](int64_t n) { return base + threeDigits(n); }, name, totalSize);
        count = std::max<int64_t>(1, last);
    } else if (ext == ".tmp") {
        // The first volume of a set being written: x.001.tmp, then x.002.tmp or x.002.
        FolderFiles files(folder);
        // Takes off four characters, the length of .001: the base x.001 leaves x.
        std::string stem = WithoutLast(base, 4);
        int64_t n = 2;
        for (;; ++n) {
            std::string withTmp = stem + threeDigits(n) + ".tmp";
            std::string without = stem + threeDigits(n);
            // The .tmp name is tried first and the plain one only if that is missing, so a number
            // present under both names is added once.
            std::optional<uint64_t> size = files.SizeOf(withTmp);
            if (!size) size = files.SizeOf(without);
            if (!size) break;
            totalSize += *size;
        }
        // The loop ends on the first missing number: with volumes 2 and 3 found, n is 4 and the
        // count is 3.
        count = std::max<int64_t>(1, n - 1);
    } else if (ext == ".kiv") {
        if (ExtensionOf(base).find(".000001") != std::string::npos) {
            FolderFiles files(folder);
            // Seven characters are the length of .000001. A .kiv file without that number before
            // its extension is left as a single volume.
            std::string stem = WithoutLast(base, 7);
            int64_t last = Run(
                files, 2, [&](int64_t n) { return stem + "." + Padded(n, 6) + ".kiv"; }, name,
                totalSize);
            count = std::max<int64_t>(1, last);
        }
    } else if (ext == ".zip" || ext == ".zipx") {
        // The given file is the last volume; the parts before it are numbered from 1.
        FolderFiles files(folder);
        std::string letters = ext == ".zip" ? ".z" : ".zx";
        int64_t last = Run(
            files, 1, [&](int64_t n) { return base + letters + Padded(n, 2); }, name, totalSize);
        // The 1 added is the given file: z01 and z02 beside x.zip give 3, and no parts give 0 + 1.
        count = last + 1;
    } else if (ext == ".rar") {
        FolderFiles files(folder);
        // A .r00 file decides for the older naming, ahead of any .part number in the name.
        if (files.Has(base + ".r00")) {
            int64_t found = 0;
            for (const char* letter : {".r", ".s", ".t"}) {
                std::string prefix = base + letter;
                // Numbers start at 0 here, so adding 1 turns the last number into a count: r00 to
                // r02 give 3, and a letter with no files gives -1 + 1 = 0. The given .rar comes on
                // top after the loop.
                found += Run(
                             files, 0, [&](int64_t n) { return prefix + Padded(n, 2); }, name,
                             totalSize) +
                         1;
            }
            count = 1 + found;
        } else {
            std::string baseExt = ExtensionOf(base);
            size_t part = baseExt.find(".part");
            if (part != std::string::npos) {
                std::string stem = base.substr(0, base.size() - baseExt.size());
                // The 5 is the length of .part, so the width of the number follows the given name:
                // .part01 has 7 characters and gives 2 digits.
                size_t digits = baseExt.size() - part - 5;
                // Starts at 1 whichever part was given, and Run skips the size of the given one.
                // If part 1 is missing the result is 0, which the next line raises to 1 for the
                // given file.
                int64_t last = Run(
                    files, 1,
                    [&](int64_t n) { return stem + ".part" + Padded(n, digits) + ".rar"; }, name,
                    totalSize);
                count = std::max<int64_t>(1, last);
            }
        }
    }
    return 0;
}

int GetArchiveSetSize(const std::string& path, uint64_t& totalSize) {
    int64_t count = 0;
    return ListArchiveVolumes(path, count, totalSize);
}
