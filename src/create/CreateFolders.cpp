/*
 * Finds out whether a folder can take new files and arranges another when it cannot. The verdict
 * comes from a free-space test and then a real file creation in ProbeFolderWritable.
 * FolderWriteProblem turns that code into words, and EnsureWritableFolder puts the words into a
 * question for the user, while GetWorkTempFolder uses the same probe but falls back without
 * asking. errno carries the reason from the probe to the wording, so nothing may disturb it in
 * between.
 */
#include "create/CreateFolders.h"

#include "extract/ExtractionFolders.h"
#include "platform/TemporaryBeside.h"
#include "util/FileNameRules.h"
#include "util/ProcessLaunch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace create {

namespace {

constexpr int kTextNotWriteable = 739;
// The mark of the file made to learn whether a folder takes new files.
constexpr std::string_view kProbeMark = ".qtestouttmp";

std::string Text(const FolderCheckHooks& hooks, int number, const char* english) {
    if (hooks.text) {
        std::string text = hooks.text(number);
        if (!text.empty()) return text;
    }
    return english;
}

} // namespace

int ProbeFolderWritable(const std::string& folder) {
    std::string dir = folder;
    AddTrailingBackslash(dir);
    struct statvfs fs {};
    // The product is taken in 64 bits: no free block gives 0 and returns 1, one block of 4096
    // bytes passes. A failing statvfs gives no verdict and leaves it to the probe.
    if (::statvfs(dir.c_str(), &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < 1024) return 1;
    // Opened relative to the folder itself, so a link in place of the probe is never followed.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    int result = -1;
    int failure = EACCES;
    for (int attempt = 0; attempt < 4 && result != 0; ++attempt) {
        // Written down while it exists: a kill before it goes leaves it to the next start.
        platform::TemporaryBeside probe = platform::TemporaryBeside::In(dir, kProbeMark);
        // Path() must begin with dir, whose closing separator makes the rest a bare name for
        // openat.
        const std::string name = probe.Path().substr(dir.size());
        const int fd = ::openat(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            failure = errno;
            probe.Keep(); // none was made: what holds the name is not the probe's
            // Only a taken name earns another try; four clashes in a row end in -1 with errno
            // EEXIST.
            if (failure == EEXIST) continue;
            break;
        }
        ::close(fd);
        ::unlinkat(dirFd, name.c_str(), 0);
        probe.Keep();
        result = 0;
    }
    ::close(dirFd);
    // close may change errno, so the saved reason is put back after it.
    if (result != 0) errno = failure;
    return result;
}

std::string FolderWriteProblem(const std::string& folder, bool makeMissing) {
    if (std::string problem = extract::FolderProblem(folder, makeMissing); !problem.empty())
        return problem;
    switch (ProbeFolderWritable(folder)) {
    case 0:
        return "";
    case 1:
        return std::strerror(ENOSPC);
    default:
        return std::strerror(errno);
    }
}

int EnsureWritableFolder(std::string& folder, const FolderCheckHooks& hooks) {
    const size_t work = folder.find(".qtmp");
    // "/out/.qtmp7/x" becomes "/out/"; the caller's string stays cut even when the answer is -1.
    if (work != std::string::npos) folder.resize(work);
    const std::string problem = FolderWriteProblem(folder, hooks.makeMissing);
    if (problem.empty()) return 0;
    const std::string question =
        folder + " " +
        Text(hooks, kTextNotWriteable,
             "path is not writeable (i.e. full, or read-only). Do you want to select a writeable "
             "output path?") +
        "\r\n(" + problem + ")";
    if (!hooks.askYesNo || !hooks.askYesNo(question)) return -1;
    // The picker works on a copy, so cancelling leaves folder alone.
    std::string chosen = folder;
    if (!hooks.chooseFolder || !hooks.chooseFolder(chosen) || chosen.empty()) return -1;
    folder = chosen;
    return 0;
}

void GetWorkTempFolder(std::string& path, int choice, const std::string& tempFolder,
                       const std::string& desktopFolder) {
    if (choice >= 1 && choice <= 4) {
        path = tempFolder;
        AddTrailingBackslash(path);
        path += "tessaro-tmp/";
    }
    std::error_code ignored;
    // A failure here needs no handling, because the probe below fails on a folder that is not
    // there.
    std::filesystem::create_directories(path, ignored);
    // A nearly full folder (1) is given up just like an unwritable one (-1).
    if (path.empty() || ProbeFolderWritable(path) != 0) path = desktopFolder;
}

} // namespace create
