/*
 * Writes paths into a new text file and reports either its name or the kind of failure.
 * WriteListFile checks the whole list before it touches the disk, then readies the folder, creates
 * the file and writes the content, built in memory, with one call. After success the file belongs
 * to the caller, who ends it with RemoveListFile.
 */
#include "util/ListFile.h"

#include "platform/FileSystem.h"
#include "platform/PrivateTempFolder.h"
#include "util/ProcessLaunch.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Opens a new file that did not exist, never through a link; a name clash tries another name.
platform::ScopedFd CreateExclusive(const std::string& folder, const std::string& prefix,
                                   std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = folder + prefix + MakeRandomToken() + ".txt";
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return platform::ScopedFd(fd);
        // Only a name clash can be cured by another token; other errors end the tries at once.
        if (errno != EEXIST) break;
    }
    // The caller must not be left with the name of a file that was not created here.
    path.clear();
    return platform::ScopedFd();
}

} // namespace

ListFileResult WriteListFile(const std::vector<std::string>& paths, const std::string& prefix,
                             const std::string& folder) {
    ListFileResult result;
    if (paths.empty()) {
        result.status = ListFileStatus::EmptyList;
        return result;
    }
    size_t total = 0;
    for (const std::string& path : paths) {
        if (HoldsLineBreak(path)) {
            result.status = ListFileStatus::LineBreakInPath;
            result.badPath = path;
            return result;
        }
        // One more byte for the LF: "a" and "bc" need 2 + 3 = 5 bytes.
        total += path.size() + 1;
    }
    std::string target = folder.empty() ? platform::PrivateTempFolder() : folder;
    // A folder given by the caller goes through the same check as the default one.
    if (target.empty() || !platform::EnsurePrivateFolder(target)) {
        result.status = ListFileStatus::NoPrivateFolder;
        return result;
    }
    if (target.back() != '/') target += '/';

    std::string written;
    platform::ScopedFd fd = CreateExclusive(target, prefix, written);
    if (!fd.valid()) {
        result.status = ListFileStatus::WriteFailed;
        return result;
    }
    std::string content;
    content.reserve(total);
    for (const std::string& path : paths) {
        content += path;
        content += '\n';
    }
    if (!platform::WriteAll(fd.get(), content.data(), content.size())) {
        // A partly written list would hand the tool too few names, so the file is removed.
        // result.path stays empty, which leaves a ScopedListFile nothing to remove.
        fd = platform::ScopedFd();
        ::unlink(written.c_str());
        result.status = ListFileStatus::WriteFailed;
        return result;
    }
    result.status = ListFileStatus::Written;
    result.path = written;
    return result;
}

void RemoveListFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}
