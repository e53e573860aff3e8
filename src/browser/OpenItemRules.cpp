/*
 * Decides how an item of the browser may be opened. The tests cover whether its whole archive must
 * be extracted first, whether a file is a program, where its extracted copy lies and whether the
 * desktop's opener gets it. Each function answers from its arguments and, for the program test,
 * from the file's mode and first bytes. They share no state, but the copy path relies on the climb
 * test before it joins anything.
 */
#include "browser/OpenItemRules.h"

#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace browser {

bool EntryClimbs(const std::string& path) {
    std::string stripped = path;
    StripParentRefs(stripped);
    // A closing ".." has no "/" after it, so "a/.." and a bare ".." are tested on their own.
    const bool endsUp = path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0;
    return stripped != path || path == ".." || endsUp;
}

bool NeedsWholeExtraction(const std::string& backendKey, const std::string& type,
                          const std::string& name, const std::vector<std::string>& extensions) {
    if (backendKey != "UN7Z") return false;
    const std::string lowerType = AsciiLowerCase(type);
    for (const std::string& entry : extensions)
        if (AsciiLowerCase(entry) == lowerType) return true;
    if (lowerType != ".rar") return false;
    // The name less ".rar" still carries ".partN": one volume of a set.
    const std::string file = NameAfterDelimiter(name);
    // For "x.part2.rar" the stem is "x.part2" and its last suffix ".part2", which contains
    // ".part". "x.rar" leaves the stem "x" without a dot and is no volume.
    const size_t last = file.rfind('.');
    if (last == std::string::npos) return false;
    const std::string stem = file.substr(0, last);
    const size_t second = stem.rfind('.');
    return second != std::string::npos &&
           AsciiLowerCase(stem.substr(second)).find(".part") != std::string::npos;
}

// The tests run from cheap to costly: the mode, then the name, and only then the content. One
// execute bit of the three is enough. A file that cannot be opened for reading gives false.
bool LooksLikeProgramFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    if (LowerCaseExtension(path) == ".desktop") return true;
    // The path may have changed since lstat. O_NOFOLLOW refuses a link put in its place, and
    // O_NONBLOCK keeps the open from waiting on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char head[4] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // A two-byte file can already hold "#!", but the ELF mark needs all four bytes. A failed read
    // returns -1 and passes neither test.
    if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
    return got == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

std::string ExtractedCopyPath(const std::string& base, std::string relative) {
    // An entry that climbs was never written where its name says: no copy of it is trusted.
    if (EntryClimbs(relative)) return {};
    // Leading slashes go so that the entry is joined below base instead of reading as an absolute
    // path.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    std::string folder = base;
    AddTrailingBackslash(folder);
    if (folder.empty() || IsOutsideBaseFolder(folder, relative) != 0) return {};
    return folder + relative;
}

bool OpensWithDesktop(int typeCode, bool browseUnsupported) {
    // Mapping to -1 treats these codes like no archive type. Code 250 goes to the desktop when
    // browsing is off and opens as an archive when it is on; 500 to 503 go to the desktop either
    // way.
    if (!browseUnsupported && typeCode >= 100 && typeCode <= 499) typeCode = -1;
    return typeCode < 0 || (typeCode >= 500 && typeCode <= 503);
}

} // namespace browser
