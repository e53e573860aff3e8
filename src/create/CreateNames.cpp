/*
 * Works out the names and small settings of an archive before and after it is made.
 * ApplyTimestampToName puts in the stamp and then calls AddEncSuffix, so the ".enc" mark follows a
 * stamp set behind the name. The MakeUnique functions and FirstFreeName count upwards until a name
 * is free, and they only look: nothing is reserved on disk. ApplyCustomExtension is the one
 * function here that changes the disk, by renaming the finished archive. Most of the cutting
 * relies on WithoutShortExtension returning a leading part of its input.
 */
#include "create/CreateNames.h"

#include "options/JobList.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>

namespace create {

namespace {

// The extension as WithoutShortExtension cuts it ("" when none is cut).
std::string ShortExtension(const std::string& path) {
    const std::string base = WithoutShortExtension(path);
    return path.substr(base.size());
}

} // namespace

// Any lstat failure, not just a missing file, reads as free, and so does an empty path.
bool NameTaken(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

void MakeUniqueName(std::string& name) {
    name = FirstFreeName(name, NameTaken);
}

std::string FirstFreeName(const std::string& path,
                          const std::function<bool(const std::string&)>& taken) {
    if (!taken(path)) return path;
    std::string base = WithoutShortExtension(path);
    // For "a.tar.gz" the base is "a.tar" and ext is ".gz". The ".tar" is then moved to tarPart, so
    // the number lands before both: "a - 1.tar.gz".
    const std::string ext = path.substr(base.size());
    std::string tarPart;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".tar") == 0) {
        tarPart = ".tar";
        base.resize(base.size() - 4);
    }
    // Numbering starts at 1 and has no upper end, so taken must answer false at some point or the
    // loop does not finish.
    for (uint64_t n = 1;; ++n) {
        std::string candidate = base + " - " + std::to_string(n) + tarPart + ext;
        if (!taken(candidate)) return candidate;
    }
}

void MakeUniqueSplitName(std::string& name) {
    if (!NameTaken(name) && !NameTaken(name + ".001")) return;
    const std::string base = WithoutShortExtension(name);
    const std::string ext = name.substr(base.size());
    for (uint64_t n = 1;; ++n) {
        std::string candidate = base + " - " + std::to_string(n) + ext;
        // Both names are tested for each number: if only "a - 1.7z.001" exists, 1 is still passed
        // over and 2 is tried.
        if (!NameTaken(candidate) && !NameTaken(candidate + ".001")) {
            name = std::move(candidate);
            return;
        }
    }
}

void MakeNameFree(std::string& name, FreeNameRule rule) {
    if (rule == FreeNameRule::Unique) MakeUniqueName(name);
    if (rule == FreeNameRule::UniqueSplit) MakeUniqueSplitName(name);
}

void AddEncSuffix(std::string& name, const NameMarks& marks, bool skipWithTar) {
    // With skipWithTar set, a run that packs a TAR first leaves the name untouched.
    if (!marks.encSuffixOn || (skipWithTar && marks.tarBefore)) return;
    const std::string folder = PathBeforeDelimiter(name);
    const std::string file = NameAfterDelimiter(name);
    std::string base = WithoutShortExtension(file);
    const std::string ext = file.substr(base.size());
    // A keyfile counts as a secret only outside self-extracting archives; a password counts in
    // both.
    const bool secret = marks.passwordGiven || (marks.keyfileGiven && !marks.selfExtracting);
    // "a.7z" becomes "a.enc.7z". A base that holds ".enc" anywhere is left alone, so a second call
    // adds nothing; the folder part is not searched.
    if (marks.formatEncrypts && secret && base.find(".enc") == std::string::npos) base += ".enc";
    name = folder + base + ext;
}

std::string TimeStamp(int style, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    std::strftime(time, sizeof time, "%H%M%S", &local);
    // The dots fit the place the stamp takes in ApplyTimestampToName: styles 2 and 3 end with one
    // because they go in front, 0 and 1 begin with one because they go behind.
    switch (style) {
    case 1:
        return std::string(".") + date;
    case 2:
        return std::string(date) + "." + time + ".";
    case 3:
        return std::string(date) + ".";
    default:
        return std::string(".") + date + "." + time;
    }
}

void ApplyTimestampToName(std::string& name, const NameMarks& marks, bool skipWithTar, bool force,
                          const std::string& kind) {
    if (skipWithTar && marks.tarBefore) return;
    const std::string folder = PathBeforeDelimiter(name);
    std::string base = NameAfterDelimiter(name);
    std::string ext;
    if (kind == "file") {
        // Taken off first so that the stamp goes between base and extension: "a.7z" in style 1
        // gives "a.yyyymmdd.7z".
        ext = ShortExtension(base);
        base.resize(base.size() - ext.size());
    }
    // force overrides only the stampOn setting; an open archive that is being updated keeps its
    // name even then.
    if (!marks.updatingOpenArchive && (marks.stampOn || force)) {
        const std::string stamp =
            TimeStamp(marks.stampStyle, marks.now != 0 ? marks.now : std::time(nullptr));
        base = marks.stampStyle >= 2 ? stamp + base : base + stamp;
    }
    name = folder + base + ext;
    // Runs even when no stamp was added, so callers get both marks from this one call.
    if (!marks.batchRename) AddEncSuffix(name, marks, skipWithTar);
}

std::string StripTrailingSeparator(const std::string& s) {
    // A lone "/" is kept, as cutting it would turn the root into an empty path.
    return s.size() > 1 && s.back() == '/' ? s.substr(0, s.size() - 1) : s;
}

WorkDirSwitch GetWorkDirSwitch(int choice, const std::string& archive,
                               const std::string& customFolder) {
    std::string folder;
    switch (choice) {
    case 0:
    case 1:
        folder = PathBeforeDelimiter(archive);
        break;
    case 2:
        // The bare switch, with no folder behind it, is the same as text and as word.
        return {"-w", "-w"};
    case 3:
        folder = customFolder;
        break;
    default:
        return {};
    }
    folder = StripTrailingSeparator(folder);
    WorkDirSwitch result;
    // The word stays unquoted because it is passed as one argument; only the text form is quoted.
    // "/data/a.7z" with choice 1 gives "-w/data".
    result.word = "-w" + folder;
    result.text = QuoteForCommandLine(CopyCommandText(GuardFileName(result.word, 0)));
    return result;
}

VolumeSize VolumeSizeOfChoice(int index, const std::string& customValue, int unitIndex) {
    static const int64_t kSizes[] = {0,           0,           1457664,     10485760,    26214400,
                                     681574400,   734003200,   4290772992,  4697620480,  8522825728,
                                     24159191040, 48318382080, 96636764160, 120795955200};
    VolumeSize size;
    if (index == 1) {
        char* end = nullptr;
        // strtoll reports a range error only through errno and does not clear it, so an old value
        // would look like a failure.
        errno = 0;
        const long long value = std::strtoll(customValue.c_str(), &end, 10);
        // The whole text must be a number: "10x" is refused because end stops at the "x".
        if (customValue.empty() || end == nullptr || *end != 0 || errno != 0 || value < 0) {
            size.valid = false;
            return size;
        }
        static const int64_t kUnits[] = {1, 1024, 1048576, 1073741824};
        // An unknown unit counts as 1048576, so "650" gives 681574400, the same as fixed choice 5.
        const int64_t unit = unitIndex >= 0 && unitIndex < 4 ? kUnits[unitIndex] : 1048576;
        size.bytes = value * unit;
    } else if (index >= 0 && index < 14) {
        // Choice 0 and any index outside the table come out as 0 bytes and still valid.
        size.bytes = kSizes[index];
    }
    return size;
}

int GetAddListSummary(const JobList& list, int& count, std::string& text) {
    // Data rows start at 1. On this return count and text keep what the caller had in them.
    if (list.Empty() || list.Cell(1, kJobColName).empty()) return -1;
    count = static_cast<int>(list.DataRowCount());
    text.clear();
    // Each name brings its own line break. With six rows "..." follows the fifth break; with five
    // or fewer the last break is cut off.
    for (size_t row = 1; row <= list.DataRowCount() && row <= 5; ++row)
        text += list.Cell(row, kJobColName) + "\r\n";
    if (list.DataRowCount() > 5)
        text += "...";
    else if (text.size() >= 2)
        text.resize(text.size() - 2);
    return 0;
}

CustomExtensionResult ApplyCustomExtension(std::string& outPath, const std::string& extension) {
    CustomExtensionResult result;
    if (extension.empty()) return result;
    std::string target =
        WithoutShortExtension(outPath) + (extension[0] == '.' ? "" : ".") + extension;
    // An unchanged name is no request, so applied stays false and the disk is not touched.
    if (target == outPath) return result;
    result.applied = true;
    if (IsUncarriableName(target) != 0) {
        // Here error holds the refused name itself, while a failed move below gives the system's
        // words.
        result.error = target;
        return result;
    }
    // Never over an existing file: the kernel refuses the move when the name is taken.
    if (::renameat2(AT_FDCWD, outPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    result.moved = true;
    outPath = target;
    return result;
}

} // namespace create
