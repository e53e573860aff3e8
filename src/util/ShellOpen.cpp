/*
 * Starts the user's application for a path, shows items in the desktop's file manager and writes
 * item properties as text. Opening goes through the safety check and then StartOpener, while
 * exploring asks the file manager first and falls back to StartOpener. Properties likewise go to
 * the file manager first, and the text built here from statx, the folder scan and the mount table
 * is the fallback.
 */
#include "util/ShellOpen.h"

#include "platform/ChildProcess.h"
#include "platform/DesktopFileManager.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/MountTable.h"
#include "platform/OpenWithApplication.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"

#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// The opener, else "gio open", started and not waited for; nullptr when neither starts.
std::unique_ptr<platform::ChildProcess> StartOpener(const std::string& path,
                                                    const std::string& opener) {
    auto started = std::make_unique<platform::ChildProcess>();
    if (platform::StartOpenerProcess(*started, path, opener)) return started;
    // A new object for the second try, so nothing set up for the failed opener carries over to
    // gio.
    started = std::make_unique<platform::ChildProcess>();
    started->executable = "gio";
    started->outlivesProgram = true;
    started->parameters = {"open", platform::PathArgument(path)};
    started->output = platform::OutputMode::Discard;
    if (started->Start()) return started;
    return nullptr;
}

// Starts with all nine letters and blanks those whose bit is clear. Shifting 0400 right walks from
// the owner's read bit to the others' execute bit, so mode 0640 gives "rw-r-----". The file type
// and the setuid, setgid and sticky bits are not shown.
std::string PermissionLetters(mode_t mode) {
    std::string letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        if (!(mode & (0400 >> bit))) letters[static_cast<size_t>(bit)] = '-';
    return letters;
}

// An id without an account or group entry is written as its number, so a file of a removed user
// can read "1005:users".
std::string OwnerText(uid_t uid, gid_t gid) {
    const passwd* user = ::getpwuid(uid);
    const group* team = ::getgrgid(gid);
    return (user ? std::string(user->pw_name) : std::to_string(uid)) + ":" +
           (team ? std::string(team->gr_name) : std::to_string(gid));
}

// Local time, 19 characters for a four-digit year. The buffer starts zeroed, so a time that cannot
// be converted gives an empty text.
std::string TimeText(time_t seconds) {
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

// The process handle is dropped on return; a caller that wants to watch the opener's end uses
// ShellOpenWatched.
int ShellOpen(const std::string& path, const ShellOpenContext& context, MessageDialogs& dialogs) {
    std::unique_ptr<platform::ChildProcess> started;
    return ShellOpenWatched(path, context, dialogs, started);
}

int ShellOpenWatched(const std::string& path, const ShellOpenContext& context,
                     MessageDialogs& dialogs, std::unique_ptr<platform::ChildProcess>& started) {
    // Cleared before any check, so that an early return cannot leave the caller holding a process
    // from an earlier call.
    started.reset();
    if (path.empty()) return -1;
    // The path reaches the opener as one argument: checked as the quoted item it is, so a line
    // break or a run of blanks in a name is part of the name.
    if (IsUnsafeCommandLine(QuoteForCommandLine(path), context.metacharacterMode) != 0) {
        dialogs.ShowWarningMessage(context.refusedText + " " + path);
        return -1;
    }
    // A web address goes as it is; only paths are made absolute.
    const std::string target = IsWebAddress(path) ? path : platform::LexicalFullPath(path);
    started = StartOpener(target, context.opener);
    return started ? kShellOpenStarted : kShellOpenNotStarted;
}

// A refused path ends here without a message, and the result of ExplorePath is not passed on.
void ExploreSelect(const std::string& path, const ShellOpenContext& context) {
    if (IsUnsafeCommandLine(path, context.metacharacterMode) != 0) return;
    ExplorePath(path, context.opener);
}

// Tries from the most exact view to the plainest: a file selected in its folder, then the folder
// in the file manager, then the folder handed to the opener. A path that is neither a folder nor a
// file skips the first try and goes straight to the folder part of its name.
bool ExplorePath(const std::string& path, const std::string& opener) {
    if (path.empty()) return false;
    const std::string full = platform::LexicalFullPath(path);
    std::string folder;
    if (DirExistsLoose(full)) {
        folder = full.back() == '/' ? full : full + "/";
    } else {
        if (platform::IsFile(full) && platform::FileManagerShowItems({full})) return true;
        folder = PathBeforeDelimiter(full);
    }
    if (folder.empty()) return false;
    return platform::FileManagerShowFolders({folder}) || StartOpener(folder, opener) != nullptr;
}

std::string DescribeItemProperties(const std::vector<std::string>& paths,
                                   const PropertiesLabels& labels, const FolderScanSettings& scan) {
    // Read once for the whole list, so every item is matched against the same mounts.
    const std::vector<platform::MountEntry> mounts = platform::ReadMountTable();
    std::string text;
    for (const std::string& path : paths) {
        // AT_SYMLINK_NOFOLLOW describes a link itself, not its target, which is what lets the link
        // label below be chosen. An item that cannot be read is left out and the rest still
        // appear.
        struct statx info {};
        if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                    &info) != 0)
            continue;
        // Added after the statx check, so a skipped item leaves no blank gap.
        if (!text.empty()) text += "\n\n";
        const mode_t mode = info.stx_mode;
        const bool folder = S_ISDIR(mode);
        std::string kind = labels.other;
        if (S_ISREG(mode)) kind = labels.file;
        if (S_ISLNK(mode)) kind = labels.link;
        if (folder) kind = labels.folder;
        // Trailing slashes are cut before the name is taken: "/home/user/" becomes "/home/user"
        // and the name is "user". A path of slashes alone has no other character to cut at and
        // stays whole.
        size_t cut = path.find_last_not_of('/');
        std::string trimmed = cut == std::string::npos ? path : path.substr(0, cut + 1);
        size_t slash = trimmed.rfind('/');
        text +=
            labels.name + ": " + (slash == std::string::npos ? trimmed : trimmed.substr(slash + 1));
        // A folder's path is shown with a closing slash, added only when it is not there yet.
        text += "\n" + labels.path + ": " + (folder && path.back() != '/' ? path + "/" : path);
        text += "\n" + labels.type + ": " + kind;
        if (!folder) {
            text += "\n" + labels.size + ": " +
                    FormatByteSize(std::to_string(info.stx_size), kByteUnitBinary);
        } else if (trimmed != "/" && !platform::IsMountPoint(trimmed)) {
            // A whole file system is not walked here; its own tools tell its use.
            int64_t files = 0, folders = 0;
            uint64_t bytes = 0;
            CountFolderTotals(scan, trimmed + "/", "*", kAttrAll & ~kAttrDirectory, true, files,
                              folders, bytes);
            text +=
                "\n" + labels.size + ": " + FormatByteSize(std::to_string(bytes), kByteUnitBinary);
            text += "\n" + labels.fileCount + ": " + std::to_string(files);
            text += "\n" + labels.folderCount + ": " + std::to_string(folders - 1);
        }
        text += "\n" + labels.modified + ": " + TimeText(info.stx_mtime.tv_sec);
        // Not every file system records a creation time. The kernel reports in stx_mask whether it
        // filled the field, so without that bit, or with a zero time, the line is left out.
        if ((info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0)
            text += "\n" + labels.created + ": " + TimeText(info.stx_btime.tv_sec);
        text += "\n" + labels.accessed + ": " + TimeText(info.stx_atime.tv_sec);
        text += "\n" + labels.attributes + ": " + PermissionLetters(mode) + " " +
                OwnerText(info.stx_uid, info.stx_gid);
        // The line is left out when no mount is found for the path.
        if (const platform::MountEntry* mount = platform::MountHolding(path, mounts))
            text += "\n" + labels.fileSystem + ": " + mount->fileSystemType + " (" + mount->source +
                    ") " + mount->mountPoint;
    }
    return text;
}

std::string DescribeComputerProperties(const PropertiesLabels& labels) {
    return labels.hostName + ": " + platform::HostName() + "\n" + labels.system + ": " +
           platform::OperatingSystemName() + "\n" + labels.kernel + ": " +
           platform::KernelDescription();
}

void ShowShellProperties(const std::vector<std::string>& paths, const PropertiesLabels& labels,
                         MessageDialogs& dialogs, const FolderScanSettings& scan) {
    if (paths.empty()) return;
    std::vector<std::string> full;
    for (const std::string& path : paths)
        full.push_back(platform::LexicalFullPath(path));
    if (platform::FileManagerShowItemProperties(full)) return;
    const std::string text = DescribeItemProperties(full, labels, scan);
    // The text is empty when none of the items could be read, and then no message appears.
    if (!text.empty()) dialogs.ShowInfoMessage(text);
}
