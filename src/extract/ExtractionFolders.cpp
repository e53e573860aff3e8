/*
 * Derives a folder name from an archive's path by stripping extensions, then looks on disk for a
 * variant of it that is not taken. When the target is a staging folder, the output folder around
 * it is searched too, because staged items move there later and would meet the name then. A
 * separate check tells in the system's words why a path cannot serve as a folder.
 */
#include "extract/ExtractionFolders.h"

#include "extract/ExtractStaging.h"
#include "platform/HeldFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

namespace extract {

namespace {

// The last extension of a file name with its dot; "" when it has none.
std::string LastExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A dot at the start is no extension, so ".bashrc" keeps its whole name.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    return strncasecmp(text.c_str() + text.size() - tail.size(), tail.c_str(), tail.size()) == 0;
}

void TrimNameTail(std::string& name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '.'))
        name.pop_back();
}

bool Taken(const std::string& path) {
    // lstat does not follow links, so a dangling link also takes the name.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The output folder around a staging folder; empty for any other folder.
std::string FolderAroundStaging(const std::string& dir) {
    std::string rest;
    // A path through a handle need not show the staging folder's name, so the handle is asked for
    // its place. Only the held folder itself counts: with a rest below it, the name test decides.
    if (const int held = platform::HeldFolderOf(dir, rest); held >= 0 && rest.empty()) {
        const std::string place = platform::HeldFolderPlace(held);
        const size_t slash = place.find_last_of('/');
        return slash == std::string::npos ? "" : place.substr(0, slash + 1);
    }
    std::string inner = dir;
    while (inner.size() > 1 && inner.back() == '/')
        inner.pop_back();
    const size_t slash = inner.find_last_of('/');
    if (slash == std::string::npos ||
        inner.compare(slash + 1, kStagingMark.size(), kStagingMark) != 0)
        return "";
    return inner.substr(0, slash + 1);
}

} // namespace

std::string ExtractionFolderName(const std::string& archive) {
    const size_t slash = archive.find_last_of('/');
    std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    // The order matters: "a.7z.001" loses ".001" first, so that ".7z" is then the last extension,
    // and "data.tar.gz" must lose ".gz" before ".tar" is at the end.
    if (EndsWithNoCase(name, ".001")) name.resize(name.size() - 4);
    if (const std::string ext = LastExtension(name); !ext.empty())
        name.resize(name.size() - ext.size());
    else
        TrimNameTail(name);
    if (EndsWithNoCase(name, ".tar"))
        name.resize(name.size() - 4);
    else
        TrimNameTail(name);
    TrimNameTail(name);
    if (EndsWithNoCase(name, ".part1")) name.resize(name.size() - 6);
    return name;
}

std::string FreeExtractionFolder(const std::string& outDir, const std::string& name) {
    std::string dir = outDir;
    if (dir.empty() || dir.back() != '/') dir += '/';
    const std::string around = FolderAroundStaging(dir);
    const auto taken = [&](const std::string& leaf) {
        return Taken(dir + leaf) || (!around.empty() && Taken(around + leaf));
    };
    std::string leaf = name;
    // Each round tests the leaf the round before made: at n = 1 the plain name, at n = 1000 the
    // one ending in " - 999".
    for (int n = 1; taken(leaf); ++n) {
        if (n >= 1000) {
            leaf = "output";
            break;
        }
        leaf = name + " - " + std::to_string(n);
    }
    return dir + leaf + "/";
}

std::string MakeNewExtractionFolder(const std::string& outDir, const std::string& name) {
    const std::string folder = FreeExtractionFolder(outDir, name);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string FolderProblem(const std::string& folder, bool makeMissing) {
    if (folder.empty()) return std::strerror(ENOENT);
    std::error_code error;
    if (makeMissing) std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    // A file in the place leaves error clear, hence the ENOTDIR words.
    if (std::filesystem::is_directory(folder, error)) return "";
    return error ? error.message() : std::strerror(ENOTDIR);
}

} // namespace extract
