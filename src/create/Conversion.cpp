#include "create/Conversion.h"

#include "crypto/Checksums.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace create {

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    return AsciiLowerCase(text.substr(text.size() - tail.size())) == tail;
}

// The names in folder (without "." and ".."), at most limit of them.
std::vector<std::string> FolderEntries(const std::string& folder, size_t limit) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(name);
        if (names.size() >= limit) break;
    }
    ::closedir(dir);
    return names;
}

// What tells a folder from one made later under the same name (its file system's own id, inode
// and birth time: they outlast a reboot). Unknown for anything else than a folder, a link
// included.
platform::FileIdentity FolderIdentityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return platform::IdentityOf(path);
}

} // namespace

bool IsConvertibleTypeCode(int code, bool forceNonCanonical) {
    if (code >= 100 && code <= 499 && !forceNonCanonical) return false;
    return code != -1 && (code < 500 || code > 503);
}

bool IsConvertibleArchive(const std::string& path, bool forceNonCanonical) {
    constexpr int kProgramType = 500;
    const int code = ArchiveTypeCodeOfFile(path);
    if (code == kProgramType) return HoldsSelfExtractingArchive(path);
    return IsConvertibleTypeCode(code, forceNonCanonical);
}

std::string ConversionFolderBase(const std::string& archive, bool innerTar) {
    std::string name = NameAfterDelimiter(archive);
    StripShortExtension(name);
    if (EndsWithNoCase(archive, ".kiv")) {
        // A volume "set.000001.kiv" loses its number too.
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot + 1 < name.size() &&
            name.find_first_not_of("0123456789", dot + 1) == std::string::npos)
            name.resize(dot);
    }
    if (innerTar && EndsWithNoCase(name, ".tar")) StripShortExtension(name);
    // A first volume data.zip.001 gives the folder data.
    if (archive.size() >= 4 && archive.compare(archive.size() - 4, 4, ".001") == 0)
        StripShortExtension(name);
    return PathBeforeDelimiter(archive) + name;
}

int MakeConversionFolder(const std::string& archive, bool innerTar, std::string& folder) {
    const std::string base = ConversionFolderBase(archive, innerTar);
    if (NameAfterDelimiter(base).empty()) return -1;
    for (int n = 0; n < kConversionFolderTries; ++n) {
        const std::string candidate = n == 0 ? base : base + " - " + std::to_string(n);
        // mkdir fails on any existing name, a link included: the folder is surely ours.
        if (::mkdir(candidate.c_str(), 0777) == 0) {
            folder = candidate;
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string ConvertedEntriesFolder(const std::string& conversionFolder, const std::string& archive,
                                   bool innerTar) {
    return conversionFolder + "/" + NameAfterDelimiter(ConversionFolderBase(archive, innerTar));
}

ConvertedInput ConvertedInputOf(const std::string& formatKey, int paqVariant, bool contentCase) {
    if (!contentCase) return ConvertedInput::Folder;
    const bool zstd = formatKey == "Zstd";
    const bool sevenZipFamily = !zstd && formatKey != "ARC" && formatKey != "arcsfx" &&
                                formatKey != "*PAQ" && formatKey != "QUAD/BALZ/BCM" &&
                                formatKey != "Brotli" && formatKey != "UPX" &&
                                formatKey != "custom" && formatKey != "split" && formatKey != "KIV";
    // These tools store every item they are given under its own name.
    if (sevenZipFamily || formatKey == "KIV" || (formatKey == "*PAQ" && paqVariant != 0))
        return ConvertedInput::Entries;
    if (formatKey == "ARC" || formatKey == "arcsfx" || formatKey == "custom")
        return ConvertedInput::Content;
    return ConvertedInput::SingleFile;
}

bool MakeConvertedRow(ConvertedInput kind, const std::string& folder, ConvertedRow& row) {
    row = ConvertedRow{};
    switch (kind) {
    case ConvertedInput::Folder:
        row.path = folder;
        row.mark = "+++";
        return true;
    case ConvertedInput::Content:
        row.path = folder + "/*";
        row.mark = "+";
        return true;
    case ConvertedInput::Entries:
        row.path = folder;
        row.entriesAreInputs = true;
        row.mark = "+";
        return true;
    case ConvertedInput::SingleFile: {
        const std::vector<std::string> names = FolderEntries(folder, 2);
        if (names.size() != 1) return false;
        const std::string file = folder + "/" + names.front();
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        row.path = file;
        row.isFolder = false;
        row.mark = "+";
        return true;
    }
    }
    return false;
}

void RecordConversionFolder(ConversionRecord& record, const std::string& archive,
                            const std::string& folder) {
    record.createdFolders.push_back(folder);
    const std::string identity = platform::IdentityText(FolderIdentityOf(folder));
    if (identity.empty()) return;
    record.journalFields.insert(record.journalFields.end(), {archive, folder, identity});
    if (record.journal.Active())
        record.journal.Update(kConversionFoldersRecord, record.journalFields);
    else
        record.journal = platform::JournalEntry(kConversionFoldersRecord, record.journalFields);
}

void ForgetConversionFolders(ConversionRecord& record) {
    record.createdFolders.clear();
    record.journalFields.clear();
    record.journal.Done();
}

int CleanConversionFolders(ConversionRecord& record,
                           const std::function<int(const std::string&)>& deleteFolder) {
    int stayed = 0;
    for (const std::string& folder : record.createdFolders)
        if (!deleteFolder || deleteFolder(folder) != 0) ++stayed;
    ForgetConversionFolders(record);
    return stayed;
}

std::vector<LeftConversionFolder> LeftConversionFolders(const std::vector<std::string>& fields) {
    std::vector<LeftConversionFolder> left;
    for (size_t at = 0; at + 3 <= fields.size(); at += 3) {
        LeftConversionFolder item{fields[at], fields[at + 1], false};
        const platform::FileIdentity recorded = platform::IdentityFromText(fields[at + 2]);
        item.sameFolder = recorded.known && FolderIdentityOf(item.folder) == recorded;
        left.push_back(std::move(item));
    }
    return left;
}

namespace {

// The folder that holds relative below root, opened without following a link on the way; -1
// when a part is missing, a link, or no plain name. leaf: the last part.
int OpenParentBelow(const std::string& root, const std::string& relative, std::string& leaf) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    size_t at = 0;
    while (fd >= 0) {
        const size_t slash = relative.find('/', at);
        const std::string part =
            relative.substr(at, slash == std::string::npos ? slash : slash - at);
        if (part.empty() || part == "." || part == "..") break;
        if (slash == std::string::npos) {
            leaf = part;
            return fd;
        }
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        at = slash + 1;
    }
    if (fd >= 0) ::close(fd);
    return -1;
}

// The CRC-32 of the open file's content, as 7-Zip lists it ("ED6F7A7A"); empty when it cannot
// be read.
std::string Crc32Text(int fd) {
    uint32_t crc = 0;
    Crc32Start(crc);
    char buffer[65535];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "";
        if (got == 0) break;
        Crc32Feed(crc, buffer, uint16_t(got));
    }
    Crc32Finish(crc);
    char text[9] = {};
    std::snprintf(text, sizeof text, "%08X", crc);
    return text;
}

// Whether a file's modification time is the one the listing gives, as 7-Zip prints it (local
// time, to the second, then as many digits of the fraction as it shows).
bool SameModified(const struct stat& info, const std::string& listed) {
    std::tm local{};
    if (::localtime_r(&info.st_mtim.tv_sec, &local) == nullptr) return false;
    char text[64] = {};
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return false;
    char fraction[16] = {};
    std::snprintf(fraction, sizeof fraction, "%09ld", long(info.st_mtim.tv_nsec));
    const std::string seconds = text;
    if (listed.compare(0, seconds.size(), seconds) != 0) return false;
    if (listed.size() == seconds.size()) return true;
    const std::string digits = listed.substr(seconds.size() + 1);
    return listed[seconds.size()] == '.' && digits.size() <= 9 &&
           std::string(fraction).compare(0, digits.size(), digits) == 0;
}

// Removes the file at relative when it is the entry the job extracted there: a plain file of
// the listed size whose content has the listed CRC, or, where the listing gives none, the listed
// modification time. A file the user changed since (edited in place to the same length) stays.
bool RemoveListedFile(const std::string& root, const extract::ListedFile& listed) {
    if (listed.crc.empty() && listed.modified.empty()) return false;
    std::string leaf;
    const int parent = OpenParentBelow(root, listed.path, leaf);
    if (parent < 0) return false;
    bool removed = false;
    const int fd = ::openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        uint64_t(info.st_size) == listed.size) {
        const bool same =
            !listed.crc.empty() ? Crc32Text(fd) == listed.crc : SameModified(info, listed.modified);
        struct stat named {};
        // Still the file that was read under that name.
        removed = same && ::fstatat(parent, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                  named.st_ino == info.st_ino && named.st_dev == info.st_dev &&
                  ::unlinkat(parent, leaf.c_str(), 0) == 0;
    }
    if (fd >= 0) ::close(fd);
    ::close(parent);
    return removed;
}

// Removes the folder at relative when it is empty (never a link).
void RemoveEmptyFolder(const std::string& root, const std::string& relative) {
    std::string leaf;
    const int parent = OpenParentBelow(root, relative, leaf);
    if (parent < 0) return;
    ::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
    ::close(parent);
}

} // namespace

namespace {

// The items below the folder that are no folders (files, links, the rest), by their paths below
// it, at most limit of them; links are never followed.
void ItemsLeftBelow(int folder, const std::string& prefix, std::vector<std::string>& items,
                    size_t limit) {
    const int listed = ::dup(folder);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode))
            folders.push_back(name);
        else if (items.size() < limit)
            items.push_back(prefix + name);
    }
    ::closedir(dir);
    for (const std::string& name : folders) {
        if (items.size() >= limit) return;
        const int sub =
            ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        const size_t before = items.size();
        ItemsLeftBelow(sub, prefix + name + "/", items, limit);
        ::close(sub);
        // An empty folder that stayed is named as the folder.
        if (items.size() == before && items.size() < limit) items.push_back(prefix + name + "/");
    }
}

// Removes the listed files from folder and the folders this leaves empty; the number removed.
size_t RemoveListedFiles(const std::string& folder, const extract::ListedEntrySizes& listed) {
    size_t removed = 0;
    std::set<std::string> named(listed.folders.begin(), listed.folders.end());
    for (const extract::ListedFile& file : listed.files) {
        if (!file.sized) continue;
        const std::string& path = file.path;
        if (RemoveListedFile(folder, file)) ++removed;
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            named.insert(path.substr(0, slash));
    }
    // The deepest first, so a folder's sub-folders have gone before it is tried.
    std::vector<std::string> folders(named.begin(), named.end());
    std::stable_sort(
        folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
            return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
        });
    for (const std::string& path : folders)
        RemoveEmptyFolder(folder, path);
    return removed;
}

} // namespace

ConversionLeftovers RemoveConvertedFiles(const std::string& folder, const std::string& archive,
                                         const extract::ListedEntrySizes& listed) {
    ConversionLeftovers result;
    if (!listed.known) return result;
    // The entries went into a folder below the job's own, named after the archive (or after its
    // inner TAR's name, where that was unpacked too); never through a link.
    std::set<std::string> entryFolders;
    for (const bool innerTar : {false, true}) {
        const std::string entries = ConvertedEntriesFolder(folder, archive, innerTar);
        struct stat st {};
        if (::lstat(entries.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            !entryFolders.insert(entries).second)
            continue;
        result.removedFiles += RemoveListedFiles(entries, listed);
        ::rmdir(entries.c_str());
    }
    result.folderRemoved = ::rmdir(folder.c_str()) == 0;
    if (!result.folderRemoved) {
        const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (top >= 0) {
            ItemsLeftBelow(top, "", result.kept, 11);
            ::close(top);
        }
        std::sort(result.kept.begin(), result.kept.end());
        result.moreKept = result.kept.size() > 10;
        if (result.moreKept) result.kept.resize(10);
    }
    return result;
}

std::string ConversionFolderList(const ConversionRecord& record) {
    std::string list = " ";
    size_t shown = 0;
    for (const std::string& folder : record.createdFolders) {
        if (++shown > 5) {
            list += "...";
            break;
        }
        list += folder + "\r\n ";
    }
    return list;
}

} // namespace create
