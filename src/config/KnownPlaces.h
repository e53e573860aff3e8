#pragma once

#include "util/NamedMenuStates.h"

#include <string>

// The user's and the system's well-known folders. Each ends with "/" or is empty when the place
// does not exist here; the desktop is never empty. On Linux the user folders come from the XDG
// user folders (user-dirs.dirs, else the usual English name below the home folder; a user folder
// set to the home folder itself is switched off), the cloud folders by their names in the home
// folder. Places that only Windows has (Send To, Recent, public documents, libraries, the web
// cache) stay empty. Resolvers that show or hide menu items write the items' states into
// NamedMenuStates for the windows to apply.
struct KnownPlaces {
    std::string ProgramFilesFolder;
    std::string ProgramFilesX86Folder;
    std::string DesktopFolder;
    std::string HomeFolder;
    std::string AppDataFolder;
    std::string DocumentsFolder;
    std::string MusicFolder;
    std::string PicturesFolder;
    std::string VideosFolder;
    std::string SendToFolder;
    std::string PublicDocumentsFolder;
    std::string PublicFolder;
    std::string RecentFolder;
    std::string DownloadsFolder;
    std::string SearchesFolder;
    std::string LibrariesFolder;
    std::string WebCacheFolder;
    std::string CrossDeviceFolder;
    std::string AppleFolder;
    std::string DropboxFolder;
    std::string GoogleDriveFolder;
    std::string OneDriveFolder;
    std::string WorkspacesFolder;
    std::string YandexDiskFolder;
};

void GetProgramFilesDirs(KnownPlaces& places);
void GetDesktopDir(KnownPlaces& places);
void GetProfileDir(KnownPlaces& places);
void GetAppDataDir(KnownPlaces& places);
void GetDocumentsDir(KnownPlaces& places);
// Where the Documents place is looked for, whether it exists or not (the user-dirs.dirs entry,
// else "Documents" below the home folder); empty when the user switched it off.
std::string DocumentsFolderSought();
void GetMusicDir(KnownPlaces& places);
void GetPicturesDir(KnownPlaces& places);
void GetVideosDir(KnownPlaces& places);
void GetSendToDir(KnownPlaces& places);
void GetPublicDocumentsDir(KnownPlaces& places, NamedMenuStates& menus);
void GetPublicDir(KnownPlaces& places, NamedMenuStates& menus);
void GetRecentDir(KnownPlaces& places);
// These build on HomeFolder: GetProfileDir runs first.
void GetDownloadsDir(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus);
void GetSearchesDir(KnownPlaces& places);
void GetLibrariesDir(KnownPlaces& places);
void GetCacheAndCrossDeviceDirs(KnownPlaces& places);
void GetAppleDir(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus);
void GetCloudDirs(KnownPlaces& places, NamedMenuStates& menus);

// The browser's places in the order of the start-up run: desktop, documents, pictures, music,
// videos, public, public documents, home, send-to, recent, downloads, searches, libraries, web
// cache and cross-device, cloud folders, Apple.
void ResolveBrowserPlaces(KnownPlaces& places, const std::string& osKind, NamedMenuStates& menus);

// The per-user configuration folder: AppDataFolder + "tessaro/". Always 0. The folder is never
// relative: when the configuration home does not exist yet, its path is used all the same (the
// start-up creates the folder).
int GetUserConfDir(KnownPlaces& places, std::string& folder);

// The file-system type of the mount that holds path ("ext4", "tmpfs"); empty when unknown.
void GetVolumeFileSystem(const std::string& path, std::string& name);
