/*
 * Resolves place keywords to targets: the computer view, a folder, a bookmark number or a
 * recent-item number. The keyword is compared with fixed words and with a table of known folders,
 * and the kind of the returned target tells which of its other fields counts. Folder paths come
 * from the places and the desktop path the caller passes in, and none is checked on disk here. A
 * second table binds menu items to the same keywords.
 */
#include "browser/NavigationPlaces.h"

#include "util/PathTextHelpers.h"

namespace browser {

namespace {

// Drops the last character, taken to be the closing "/", and cuts at the "/" before it:
// "/home/me/" gives "/home/". A home shorter than two characters, such as "/", has no folder above
// it and gives an empty text.
std::string FolderHoldingHome(const std::string& home) {
    if (home.size() < 2) return std::string();
    return PathBeforeDelimiter(home.substr(0, home.size() - 1));
}

// The result points into places and is valid only as long as that object is. Null means the
// keyword is not in the table, while a pointer to an empty text means a known place without a
// folder. PlaceOfKeyword relies on the difference: only null lets it go on to the later keywords.
const std::string* NamedFolder(const std::string& keyword, const KnownPlaces& places) {
    const struct {
        const char* keyword;
        const std::string KnownPlaces::*folder;
    } table[] = {
        {"dropbox", &KnownPlaces::DropboxFolder},
        {"googledrive", &KnownPlaces::GoogleDriveFolder},
        {"onedrive", &KnownPlaces::OneDriveFolder},
        {"sharepoint", &KnownPlaces::WorkspacesFolder},
        {"yandexdisk", &KnownPlaces::YandexDiskFolder},
        {"home", &KnownPlaces::HomeFolder},
        {"usrdocuments", &KnownPlaces::DocumentsFolder},
        {"usrmusic", &KnownPlaces::MusicFolder},
        {"usrpictures", &KnownPlaces::PicturesFolder},
        {"usrvideos", &KnownPlaces::VideosFolder},
        {"publicdocuments", &KnownPlaces::PublicDocumentsFolder},
        {"publichome", &KnownPlaces::PublicFolder},
        {"sysrecent", &KnownPlaces::RecentFolder},
        {"sysdownloads", &KnownPlaces::DownloadsFolder},
        {"syssearches", &KnownPlaces::SearchesFolder},
        {"syslibraries", &KnownPlaces::LibrariesFolder},
        {"INetCache\\Ie", &KnownPlaces::WebCacheFolder},
        {"CrossDevice", &KnownPlaces::CrossDeviceFolder},
        {"Apple", &KnownPlaces::AppleFolder},
    };
    for (const auto& entry : table)
        if (keyword == entry.keyword) return &(places.*entry.folder);
    return nullptr;
}

} // namespace

PlaceTarget PlaceOfKeyword(const std::string& keyword, const KnownPlaces& places,
                           const std::string& desktopPath) {
    PlaceTarget target;
    if (keyword == "root") {
        target.kind = PlaceKind::ComputerView;
    } else if (const std::string* folder = NamedFolder(keyword, places)) {
        target.kind = PlaceKind::Folder;
        target.folder = *folder;
    } else if (keyword == "desktop") {
        target.kind = PlaceKind::Folder;
        target.folder = desktopPath;
    } else if (keyword == "users") {
        target.kind = PlaceKind::Folder;
        target.folder = FolderHoldingHome(places.HomeFolder);
    } else if (keyword == "bookmark1" || keyword == "bookmark2" || keyword == "bookmark3") {
        target.kind = PlaceKind::Bookmark;
        // The last character is the number: "bookmark2" gives '2' - '0' = 2. The exact comparisons
        // above keep it within 1 to 3.
        target.index = keyword.back() - '0';
    } else if (keyword == "mostrecent" || keyword == "mostrecent2" || keyword == "mostrecent3") {
        target.kind = PlaceKind::MostRecent;
        // The first recent item has no digit in its keyword, so its number is given outright;
        // "mostrecent3" gives 3.
        target.index = keyword == "mostrecent" ? 1 : keyword.back() - '0';
    }
    return target;
}

const std::vector<PlaceItem>& PlaceItems() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    // Several items may carry one keyword, as pmJump3 and pmquickhome do with "home".
    static const std::vector<PlaceItem> items = {
        {"pmqjdropbox", "dropbox"},
        {"pmqjgoogledrive", "googledrive"},
        {"pmqjonedrive", "onedrive"},
        {"pmqjshp", "sharepoint"},
        {"pmqjy", "yandexdisk"},
        {"pmJump3", "home"},
        {"pmquickhome", "home"},
        {"pmJump2", "desktop"},
        {"pmquickdesk", "desktop"},
        {"pmJumpDocuments", "usrdocuments"},
        {"pmjumpmusic", "usrmusic"},
        {"pmjumppictures", "usrpictures"},
        {"pmjumpvideos", "usrvideos"},
        {"pmjumppubdoc", "publicdocuments"},
        {"pmjumppubhome", "publichome"},
        {"pmjumpdownloads", "sysdownloads"},
        {"pmquickdownloads", "sysdownloads"},
        {"pmjumpapple", "Apple"},
    };
    return items;
}

} // namespace browser
