#include "util/ShellOpen.h"

#include "platform/ChildProcess.h"
#include "platform/DesktopFileManager.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/OpenWithApplication.h"
#include "util/CommandLineSafety.h"
#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"

#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

bool StartOpener(const std::string& path, const std::string& opener) {
    if (platform::OpenWithApplication(path, opener)) return true;
    platform::ChildProcess gio;
    gio.executable = "gio";
    gio.parameters = {"open", platform::PathArgument(path)};
    gio.output = platform::OutputMode::Discard;
    return gio.Start();
}

std::string FolderPart(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Bytes below a folder, links and other file systems' folders not entered.
uint64_t FolderTotal(const std::string& folder) {
    uint64_t total = 0;
    std::vector<std::string> pending = {folder};
    while (!pending.empty()) {
        std::string current = std::move(pending.back());
        pending.pop_back();
        auto items = platform::ListFolder(current);
        if (!items) continue;
        for (const platform::ItemInfo& item : *items) {
            if (item.kind == platform::ItemKind::File) total += item.size;
            if (item.kind == platform::ItemKind::Folder) {
                const std::string child = current + "/" + item.name;
                if (!platform::IsMountPoint(child)) pending.push_back(child);
            }
        }
    }
    return total;
}

std::string PermissionLetters(mode_t mode) {
    std::string letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        if (!(mode & (0400 >> bit))) letters[static_cast<size_t>(bit)] = '-';
    return letters;
}

std::string OwnerText(uid_t uid, gid_t gid) {
    const passwd* user = ::getpwuid(uid);
    const group* team = ::getgrgid(gid);
    return (user ? std::string(user->pw_name) : std::to_string(uid)) + ":" +
           (team ? std::string(team->gr_name) : std::to_string(gid));
}

std::string TimeText(time_t seconds) {
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

int ShellOpen(const std::string& path, const ShellOpenContext& context, MessageDialogs& dialogs) {
    if (path.empty()) return -1;
    if (IsUnsafeCommandLine(path, context.metacharacterMode) != 0) {
        dialogs.ShowWarningMessage(context.refusedText + " " + path);
        return -1;
    }
    // A web address goes as it is; only paths are made absolute.
    const std::string target = IsWebAddress(path) ? path : platform::LexicalFullPath(path);
    return StartOpener(target, context.opener) ? kShellOpenStarted : kShellOpenNotStarted;
}

void ExploreSelect(const std::string& path, const ShellOpenContext& context) {
    if (IsUnsafeCommandLine(path, context.metacharacterMode) != 0) return;
    ExplorePath(path, context.opener);
}

bool ExplorePath(const std::string& path, const std::string& opener) {
    if (path.empty()) return false;
    const std::string full = platform::LexicalFullPath(path);
    std::string folder;
    if (DirExistsLoose(full)) {
        folder = full.back() == '/' ? full : full + "/";
    } else {
        if (platform::IsFile(full) && platform::FileManagerShowItems({full})) return true;
        folder = FolderPart(full);
    }
    if (folder.empty()) return false;
    return platform::FileManagerShowFolders({folder}) || StartOpener(folder, opener);
}

std::string DescribeItemProperties(const std::vector<std::string>& paths,
                                   const PropertiesLabels& labels) {
    std::string text;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (!text.empty()) text += "\n\n";
        std::string kind = labels.other;
        uint64_t size = static_cast<uint64_t>(info.st_size);
        if (S_ISREG(info.st_mode)) kind = labels.file;
        if (S_ISLNK(info.st_mode)) kind = labels.link;
        if (S_ISDIR(info.st_mode)) {
            kind = labels.folder;
            size = FolderTotal(path);
        }
        size_t cut = path.find_last_not_of('/');
        std::string trimmed = cut == std::string::npos ? path : path.substr(0, cut + 1);
        size_t slash = trimmed.rfind('/');
        text +=
            labels.name + ": " + (slash == std::string::npos ? trimmed : trimmed.substr(slash + 1));
        text += "\n" + labels.type + ": " + kind;
        text += "\n" + labels.size + ": " + FormatByteSize(std::to_string(size), kByteUnitBinary);
        text += "\n" + labels.modified + ": " + TimeText(info.st_mtim.tv_sec);
        text += "\n" + labels.attributes + ": " + PermissionLetters(info.st_mode) + " " +
                OwnerText(info.st_uid, info.st_gid);
    }
    return text;
}

void ShowShellProperties(const std::vector<std::string>& paths, const PropertiesLabels& labels,
                         MessageDialogs& dialogs) {
    if (paths.empty()) return;
    std::vector<std::string> full;
    for (const std::string& path : paths)
        full.push_back(platform::LexicalFullPath(path));
    if (platform::FileManagerShowItemProperties(full)) return;
    const std::string text = DescribeItemProperties(full, labels);
    if (!text.empty()) dialogs.ShowInfoMessage(text);
}
