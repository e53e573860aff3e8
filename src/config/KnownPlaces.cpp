/*
 * Fills a KnownPlaces record from environment values, XDG entries and fixed names below the home
 * folder, and sets the visibility of the menu items tied to some of these places. A path that goes
 * through Check comes back empty when no such folder is on disk, so empty stands for "not
 * available". ResolveBrowserPlaces runs the browser's resolvers in a fixed order, because
 * BelowHome and GetCloudDirs read the HomeFolder that GetProfileDir stores. The program files, the
 * configuration folders and the file-system lookup are called apart from that run.
 */
#include "config/KnownPlaces.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MountTable.h"
#include "platform/XdgUserDirs.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/SystemEnvironment.h"

#include <array>

namespace {

// The common ending of every resolver: a trailing separator, and empty when it is no folder.
void Check(std::string& folder) {
    AddTrailingBackslash(folder);
    if (!DirExistsLoose(folder)) folder.clear();
}

// An XDG user folder: the user-dirs.dirs entry, else the usual name below the home folder. A
// folder set to the home folder itself means the user switched the place off.
// Where an XDG user folder is looked for, whether it exists or not; empty when it is the home
// folder itself (the user switched the place off).
std::string XdgPlaceSought(const std::string& key, const std::string& usualName) {
    std::string home = platform::HomeFolder();
    std::string folder = platform::XdgUserDir(key);
    // Without an entry the path is built from the usual name: home "/home/u/" and "Music" give
    // "/home/u/Music/".
    if (folder.empty()) folder = home + usualName + "/";
    if (folder == home) return {};
    AddTrailingBackslash(folder);
    return folder;
}

// Empty has two causes here, a place switched off or a folder missing on disk, and the caller
// cannot tell them apart. DocumentsFolderSought skips the disk check and so keeps the path of a
// missing folder.
std::string XdgPlace(const std::string& key, const std::string& usualName) {
    std::string folder = XdgPlaceSought(key, usualName);
    if (!folder.empty()) Check(folder);
    return folder;
}

// Works on the stored HomeFolder, not on a fresh lookup, so GetProfileDir must have run. subPath
// carries its own trailing "/". Without a home folder the result is empty, not a path relative to
// the current folder.
std::string BelowHome(const KnownPlaces& places, const std::string& subPath) {
    if (places.HomeFolder.empty()) return {};
    std::string folder = places.HomeFolder + subPath;
    Check(folder);
    return folder;
}

void SetItemsVisible(NamedMenuStates& menus, std::initializer_list<const char*> names,
                     bool visible) {
    for (const char* name : names)
        menus.SetVisible(name, visible);
}

} // namespace

// ProgramW6432 serves first as a test: when it is empty, both fields take ProgramFiles. Otherwise
// each field has its own variable, and ProgramW6432 is used again only if the two are equal. With
// ProgramW6432 "/a" and both others "/b", the fields become "/a/" and "/b/", provided the folders
// exist.
void GetProgramFilesDirs(KnownPlaces& places) {
    using platform::GetEnvironmentValue;
    places.ProgramFilesFolder.clear();
    places.ProgramFilesX86Folder.clear();
    places.ProgramFilesFolder = GetEnvironmentValue("ProgramW6432");
    if (places.ProgramFilesFolder.empty()) {
        places.ProgramFilesFolder = GetEnvironmentValue("ProgramFiles");
        places.ProgramFilesX86Folder = places.ProgramFilesFolder;
    } else {
        places.ProgramFilesFolder = GetEnvironmentValue("ProgramFiles");
        places.ProgramFilesX86Folder = GetEnvironmentValue("ProgramFiles(x86)");
        if (places.ProgramFilesFolder == places.ProgramFilesX86Folder)
            places.ProgramFilesFolder = GetEnvironmentValue("ProgramW6432");
    }
    Check(places.ProgramFilesFolder);
    Check(places.ProgramFilesX86Folder);
}

// Check is left out on purpose of the rule that the desktop is never empty: Check would clear a
// folder that is not on disk.
void GetDesktopDir(KnownPlaces& places) {
    // The XDG desktop, else "Desktop" below the home folder, else the home folder itself.
    GetDesktopFolder(places.DesktopFolder);
    AddTrailingBackslash(places.DesktopFolder);
}

void GetProfileDir(KnownPlaces& places) {
    places.HomeFolder = platform::HomeFolder();
    Check(places.HomeFolder);
}

// Leaves AppDataFolder empty while the configuration home does not exist; GetUserConfDir relies on
// that to notice the case.
void GetAppDataDir(KnownPlaces& places) {
    places.AppDataFolder = platform::XdgConfigHome();
    Check(places.AppDataFolder);
}

void GetDocumentsDir(KnownPlaces& places) {
    places.DocumentsFolder = XdgPlace("XDG_DOCUMENTS_DIR", "Documents");
}

std::string DocumentsFolderSought() {
    return XdgPlaceSought("XDG_DOCUMENTS_DIR", "Documents");
}

void GetMusicDir(KnownPlaces& places) {
    places.MusicFolder = XdgPlace("XDG_MUSIC_DIR", "Music");
}

void GetPicturesDir(KnownPlaces& places) {
    places.PicturesFolder = XdgPlace("XDG_PICTURES_DIR", "Pictures");
}

void GetVideosDir(KnownPlaces& places) {
    places.VideosFolder = XdgPlace("XDG_VIDEOS_DIR", "Videos");
}

// Linux has no Send To folder.
void GetSendToDir(KnownPlaces& places) {
    places.SendToFolder.clear();
}

// Linux has no shared documents folder: its menu items are hidden.
void GetPublicDocumentsDir(KnownPlaces& places, NamedMenuStates& menus) {
    places.PublicDocumentsFolder.clear();
    SetItemsVisible(
        menus, {"pmjumppubdoc", "MenuItemArchive_pubdoc", "MenuItemOpen_pubdoc", "mextto_pubdoc"},
        false);
}

// Only hides the items, and never shows them again: a later run that does find the folder leaves
// their states as they were.
void GetPublicDir(KnownPlaces& places, NamedMenuStates& menus) {
    places.PublicFolder = XdgPlace("XDG_PUBLICSHARE_DIR", "Public");
    if (places.PublicFolder.empty())
        SetItemsVisible(
            menus,
            {"pmjumppubhome", "MenuItemArchive_pubhome", "MenuItemOpen_pubhome", "mextto_pubhome"},
            false);
}

// Recent items are a file list on Linux, not a folder.
void GetRecentDir(KnownPlaces& places) {
    places.RecentFolder.clear();
}

void GetDownloadsDir(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus) {
    places.DownloadsFolder.clear();
    // For another system family the folder stays empty and the item is hidden. For the modern
    // family the item's state is left alone, even when no folder is found.
    if (osKind != kModernFamily) {
        menus.SetVisible("pmjumpdownloads", false);
        return;
    }
    places.DownloadsFolder = XdgPlace("XDG_DOWNLOAD_DIR", "Downloads");
}

void GetSearchesDir(KnownPlaces& places) {
    places.SearchesFolder = BelowHome(places, "Searches/");
}

void GetLibrariesDir(KnownPlaces& places) {
    places.LibrariesFolder.clear();
}

void GetCacheAndCrossDeviceDirs(KnownPlaces& places) {
    places.WebCacheFolder.clear();
    places.CrossDeviceFolder = BelowHome(places, "CrossDevice/");
}

// The item is hidden before the family test, so each early or empty outcome leaves it hidden; it
// is shown only once the folder has been found.
void GetAppleDir(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus) {
    menus.SetVisible("pmjumpapple", false);
    places.AppleFolder.clear();
    if (osKind != kModernFamily) return;
    places.AppleFolder = BelowHome(places, "Apple/");
    if (!places.AppleFolder.empty()) menus.SetVisible("pmjumpapple", true);
}

// Sets folder and menu items in both directions, so a repeated run follows a cloud folder that has
// come or gone. Needs HomeFolder; without it all five folders are empty and their items hidden.
void GetCloudDirs(KnownPlaces& places, NamedMenuStates& menus) {
    struct Cloud {
        const char* folderName;
        std::string KnownPlaces::*folder;
        const char* quickJumpItem;
        const char* suffix;
    };
    // One row drives four menu items: the quick-jump name is given whole, the other three are a
    // prefix plus the suffix. "googledrive" yields "MenuItemArchive_googledrive",
    // "MenuItemOpen_googledrive" and "mextto_googledrive". A new row needs the array size raised
    // as well.
    static const std::array<Cloud, 5> kClouds = {{
        {"Dropbox", &KnownPlaces::DropboxFolder, "pmqjdropbox", "dropbox"},
        {"Google Drive", &KnownPlaces::GoogleDriveFolder, "pmqjgoogledrive", "googledrive"},
        {"OneDrive", &KnownPlaces::OneDriveFolder, "pmqjonedrive", "onedrive"},
        {"Workspaces", &KnownPlaces::WorkspacesFolder, "pmqjshp", "shp"},
        {"YandexDisk", &KnownPlaces::YandexDiskFolder, "pmqjy", "y"},
    }};
    for (const Cloud& cloud : kClouds) {
        std::string& folder = places.*cloud.folder;
        folder.clear();
        if (!places.HomeFolder.empty() && DirExistsLoose(places.HomeFolder + cloud.folderName))
            folder = places.HomeFolder + cloud.folderName + "/";
        bool visible = !folder.empty();
        menus.SetVisible(cloud.quickJumpItem, visible);
        std::string suffix = cloud.suffix;
        for (const char* prefix : {"MenuItemArchive_", "MenuItemOpen_", "mextto_"})
            menus.SetVisible(prefix + suffix, visible);
    }
}

// GetProfileDir must stay ahead of the searches, cross-device, cloud and Apple resolvers, which
// would otherwise see an empty or outdated HomeFolder. The XDG resolvers may come earlier, as they
// ask the platform for the home folder themselves.
void ResolveBrowserPlaces(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus) {
    GetDesktopDir(places);
    GetDocumentsDir(places);
    GetPicturesDir(places);
    GetMusicDir(places);
    GetVideosDir(places);
    GetPublicDir(places, menus);
    GetPublicDocumentsDir(places, menus);
    GetProfileDir(places);
    GetSendToDir(places);
    GetRecentDir(places);
    GetDownloadsDir(places, osKind, menus);
    GetSearchesDir(places);
    GetLibrariesDir(places);
    GetCacheAndCrossDeviceDirs(places);
    GetCloudDirs(places, menus);
    GetAppleDir(places, osKind, menus);
}

int GetUserConfDir(KnownPlaces& places, std::string& folder) {
    GetAppDataDir(places);
    // An empty AppDataFolder means that Check cleared it, so the unchecked path is fetched again;
    // otherwise the result would shrink to the relative "tessaro/".
    std::string base =
        places.AppDataFolder.empty() ? platform::XdgConfigHome() : places.AppDataFolder;
    folder = base + "tessaro/";
    return 0;
}

void GetVolumeFileSystem(const std::string& path, std::string& name) {
    name.clear();
    if (path.empty()) return;
    // The added separator lets a path that is itself a mount point match an entry written with a
    // trailing "/".
    std::string full = platform::WithTrailingSeparator(platform::ResolvedFullPath(path));
    size_t longest = 0;
    for (const platform::MountEntry& mount : platform::ReadMountTable()) {
        // The longest mount point holding the path wins; a later mount over the same point hides
        // the earlier one.
        if (full.compare(0, mount.mountPoint.size(), mount.mountPoint) != 0) continue;
        // Of the mount points "/" and "/home/", both match "/home/u/a/", and the second wins with
        // 6 characters against 1, whichever is listed first.
        if (mount.mountPoint.size() >= longest) {
            longest = mount.mountPoint.size();
            name = mount.fileSystemType;
        }
    }
}
