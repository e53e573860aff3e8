/*
 * Turns choices from the archive and extract menus into folders, file paths, argument lists and
 * field texts. Most functions compute a result from their arguments alone; LastUsedOutputFolder
 * also writes to the caller's string, and UseRecentCustomExecutable changes controls and the
 * recent list through the context. Folders are joined to names by plain concatenation, so they
 * must already end in "/".
 */
#include "options/TaskMenuRules.h"

#include "options/FormatChoice.h"
#include "platform/OpenWithApplication.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <cctype>

std::string JobListItemFolder(const std::string& fullPath, bool isFolder) {
    if (fullPath.empty()) return {};
    // back() is undefined on an empty string, so the empty test has to come first. "/data" becomes
    // "/data/", while "/" stays as it is.
    if (isFolder) return fullPath.back() == '/' ? fullPath : fullPath + "/";
    return PathBeforeDelimiter(fullPath);
}

std::string LastUsedOutputFolder(std::string& lastOutputPath, const std::string& desktopFolder) {
    // The fallback is stored in the caller's string, so later calls start from the desktop folder
    // too.
    if (lastOutputPath.empty()) lastOutputPath = desktopFolder;
    return PathBeforeDelimiter(lastOutputPath);
}

bool IsOutputPlaceholder(const std::string& text) {
    return text.empty() || text.front() == '<';
}

std::string ArchiveToCreatePath(const std::string& folder, const std::string& baseName,
                                const std::string& composedName, const std::string& computerRoot) {
    const std::string path = folder + baseName;
    // The test uses the bare base name: with folder and base name both empty, a composed name such
    // as ".zip" would no longer look empty.
    if (IsOutputPlaceholder(path) || path == computerRoot) return {};
    return folder + composedName;
}

std::vector<OutputPlace> OutputPlaces(const KnownPlaces& places, const std::string& desktopPath) {
    // Entries are filled by position: archive item, extract item, folder. Swapping the two item
    // names would still compile.
    return {
        {"MenuItemArchive_home1", "MenuItemOpen_home1", places.HomeFolder},
        {"mpathdesk1", "MenuItemOpen_desktop1", desktopPath},
        {"MenuItemArchive_downloads", "MenuItemOpen_downloads1", places.DownloadsFolder},
        {"MenuItemArchive_documents1", "MenuItemOpen_documents1", places.DocumentsFolder},
        {"MenuItemArchive_music", "MenuItemOpen_music", places.MusicFolder},
        {"MenuItemArchive_pictures", "MenuItemOpen_pictures", places.PicturesFolder},
        {"MenuItemArchive_videos", "MenuItemOpen_videos", places.VideosFolder},
        {"MenuItemArchive_dropbox", "MenuItemOpen_dropbox", places.DropboxFolder},
        {"MenuItemArchive_googledrive", "MenuItemOpen_googledrive", places.GoogleDriveFolder},
        {"MenuItemArchive_onedrive", "MenuItemOpen_onedrive", places.OneDriveFolder},
        {"MenuItemArchive_shp", "MenuItemOpen_shp", places.WorkspacesFolder},
        {"MenuItemArchive_y", "MenuItemOpen_y", places.YandexDiskFolder},
        {"MenuItemArchive_pubhome", "MenuItemOpen_pubhome", places.PublicFolder},
        {"MenuItemArchive_pubdoc", "MenuItemOpen_pubdoc", std::string()},
    };
}

std::vector<std::string> NewInstanceArguments(const std::string& path) {
    return {"-ext2open", platform::PathArgument(path)};
}

std::string CustomExtensionOf(const std::string& executable) {
    std::string extension = WithoutShortExtension(NameAfterDelimiter(executable));
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // non-ASCII bytes have where char is signed.
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension;
}

void UseRecentCustomExecutable(OptionsContext& context, const std::string& path) {
    if (path.empty()) return;
    OptionControls& c = context.controls();
    if (context.services.ArchivePageShown()) {
        c.SetText("EditNameCustom", path);
        c.SetText("EditExtensionCustom", CustomExtensionOf(path));
    } else {
        c.SetText("EditNameCustomExt", path);
    }
    AddRecentCustomCommand(context, path);
}
