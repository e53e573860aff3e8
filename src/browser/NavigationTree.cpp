/*
 * Computes the content of the side panel's tree and the meaning of a click in it, without touching
 * any widget. Archive paths become a flat list of nodes linked by parent number. Filesystem places
 * come from one fixed table, whose keywords PlaceOfKeyword resolves to folders and whose captions
 * are made in the current language. Command nodes are known by their caption, so the caption list
 * and the image choice must use the same language state. A click is decided from the node's kind
 * and a few flags of the browser, and the caller carries out the returned action.
 */
#include "browser/NavigationTree.h"

#include "browser/NavigationPlaces.h"
#include "i18n/LanguageTexts.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace browser {

namespace {

// Text numbers of the captions.
enum Text : int {
    // These are text numbers, while navimage holds image numbers under some of the same names:
    // kHome is 626 here and 42 there. Both are accepted as int, so a forgotten navimage:: compiles
    // and picks the wrong value.
    kHome = 626,
    kDesktop = 895,
    kDownloads = 603,
    kDocuments = 734,
    kMusic = 487,
    kPictures = 490,
    kVideos = 495,
    kUsers = 534,
    kPublic = 634,
    kHistory = 990,
    kSearches = 611,
    kLibraries = 604,
    kAdd = 790,
    kConvert = 651,
    kExtract = 936,
};

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    // Texts alike but for case are still ordered, the shorter first and then by bytes, so "Add"
    // comes before "add". Only identical texts compare as equal, which makes the sorted order
    // independent of the input order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

// Works in one pass over the sorted paths. For "a/b/c/", "a", "a/b c" and "a" the nodes are 1 "a"
// under 0, 2 "a/b c" under 1 and 3 "a/b/c" under 1, since "a/b" itself is not listed and no node
// is invented for it.
std::vector<ArchiveFolderNode> BuildArchiveFolderNodes(std::vector<std::string_view> paths,
                                                       size_t limit) {
    std::vector<ArchiveFolderNode> nodes;
    // The limit is held against the raw count, before duplicates are dropped. Only an empty first
    // path, in the caller's order, rejects the whole list; later empty ones are skipped in the
    // loop.
    if (paths.empty() || paths.size() > limit || paths.front().empty()) return nodes;
    // Stripping comes before sorting so that "a/" and "a" end up side by side as equal and count
    // as duplicates. A lone "/" is kept.
    for (std::string_view& path : paths)
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
    // A prefix sorts before any longer path that begins with it, so an ancestor already has its
    // number when its descendants look for it. The duplicate test against the previous element
    // needs this order too.
    std::sort(paths.begin(), paths.end());
    nodes.reserve(paths.size());
    std::unordered_map<std::string_view, uint32_t> nodeOfPath;
    nodeOfPath.reserve(paths.size() * 2);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string_view path = paths[i];
        if (path.empty() || (i > 0 && path == paths[i - 1])) continue;
        // The deepest listed ancestor: the longest prefix that ends before a "/".
        uint32_t parent = 0;
        // Stopping at cut 0 keeps cut - 1 from wrapping around. A leading "/" therefore never
        // counts as an ancestor, and "/x" goes under the archive node.
        for (size_t cut = path.rfind('/'); cut != std::string_view::npos && cut > 0;
             cut = path.rfind('/', cut - 1)) {
            const auto found = nodeOfPath.find(path.substr(0, cut));
            if (found != nodeOfPath.end()) {
                parent = found->second;
                break;
            }
        }
        nodes.push_back({parent, std::string(path)});
        // The size after the append is the new node's number, which leaves 0 for the archive node.
        // The key is a view of the caller's characters, so they must stay alive during the call;
        // the node holds its own copy.
        nodeOfPath.emplace(path, static_cast<uint32_t>(nodes.size()));
    }
    return nodes;
}

// "/docs/work/" becomes "work". A lone "/" keeps its slash and, having no name part, is shown as
// it is.
std::string ShortLocationCaption(std::string caption) {
    if (caption.size() > 1 && caption.back() == '/') caption.pop_back();
    std::string name = NameAfterDelimiter(caption);
    return name.empty() ? caption : name;
}

namespace {

struct PlaceRow {
    int text; // 0: the caption is fixed
    const char* fixed;
    const char* keyword;
    int image;
    bool more;
};

// The row order is the order of the nodes. Each keyword must be one PlaceOfKeyword knows with
// exactly this spelling, or the row resolves to an empty folder and never shows.
const PlaceRow kPlaceRows[] = {
    {kHome, "", "home", navimage::kHome, false},
    {kDesktop, "", "desktop", navimage::kDesktop, false},
    {kDownloads, "", "sysdownloads", navimage::kDownloads, false},
    {kDocuments, "", "usrdocuments", navimage::kDocuments, false},
    {kMusic, "", "usrmusic", navimage::kMusic, false},
    {kPictures, "", "usrpictures", navimage::kPictures, false},
    {kVideos, "", "usrvideos", navimage::kVideos, false},
    {0, "Dropbox", "dropbox", navimage::kCloud, false},
    {0, "Google Drive", "googledrive", navimage::kCloud, false},
    {0, "OneDrive", "onedrive", navimage::kCloud, false},
    {0, "Sharepoint Workspaces", "sharepoint", navimage::kCloud, false},
    {0, "Yandex Disk", "yandexdisk", navimage::kCloud, false},
    {kUsers, "", "users", navimage::kFolder, true},
    {-1, "", "publichome", navimage::kFolder, true},
    {-2, "", "publicdocuments", navimage::kFolder, true},
    {0, "Apple", "Apple", navimage::kFolder, true},
    {0, "INetCache\\Ie", "INetCache\\Ie", navimage::kFolder, true},
    {0, "CrossDevice", "CrossDevice", navimage::kFolder, true},
    {kHistory, "", "sysrecent", navimage::kFolder, true},
    {kSearches, "", "syssearches", navimage::kFolder, true},
    {kLibraries, "", "syslibraries", navimage::kFolder, true},
};

// A positive text is a text number and 0 takes the fixed caption. The negative values join two
// texts: -1 gives the home caption, " - " and the public caption, -2 the same with documents in
// front.
std::string PlaceCaption(const PlaceRow& row, const LanguageState& language) {
    if (row.text > 0) return language.Text(row.text);
    if (row.text == -1) return language.Text(kHome) + " - " + language.Text(kPublic);
    if (row.text == -2) return language.Text(kDocuments) + " - " + language.Text(kPublic);
    return row.fixed;
}

} // namespace

std::vector<NavPlace>
FilesystemPlaces(const KnownPlaces& places, const std::string& desktopPath,
                 const LanguageState& language,
                 const std::function<bool(const std::string&)>& folderExists) {
    std::vector<NavPlace> result;
    for (const PlaceRow& row : kPlaceRows) {
        const std::string folder = PlaceOfKeyword(row.keyword, places, desktopPath).folder;
        // A place this system has not, or whose folder is gone, is no node.
        if (folder.empty() || (folderExists && !folderExists(folder))) continue;
        result.push_back({PlaceCaption(row, language), row.keyword, row.image, row.more});
    }
    return result;
}

// Rebuilds every caption to compare it, so the language must be the one the node was made with.
// Should two rows share a caption, the first wins. The folder is not checked for existence here.
std::string PlaceFolderByCaption(const std::string& caption, const KnownPlaces& places,
                                 const std::string& desktopPath, const LanguageState& language) {
    for (const PlaceRow& row : kPlaceRows)
        if (PlaceCaption(row, language) == caption)
            return PlaceOfKeyword(row.keyword, places, desktopPath).folder;
    return std::string();
}

std::vector<std::string> FunctionCaptions(const LanguageState& language) {
    const auto t = [&](int number) { return language.Text(number); };
    std::vector<std::string> captions = {t(kAdd),     t(kConvert),
                                         t(kExtract), t(940) + "...",
                                         t(1224),     t(571),
                                         t(873),      t(1059),
                                         t(1025),     t(1208),
                                         t(560),      t(672),
                                         t(1173),     t(712),
                                         t(1187),     t(1123),
                                         t(1091),     t(934),
                                         t(1094),     t(1088),
                                         t(1172),     t(1176),
                                         t(488),      t(542),
                                         t(798),      t(633) + " " + t(840),
                                         t(1242),     t(527),
                                         t(164),      t(266),
                                         t(1258),     t(516),
                                         t(853),      t(1152) + " (F2)",
                                         t(1066)};
    // Sorting comes after the "..." and " (F2)" endings are added, so the order follows the full
    // captions. It changes with the language, and a position in the list therefore does not
    // identify a command.
    std::stable_sort(captions.begin(), captions.end(), LessIgnoringCase);
    return captions;
}

// The caption is matched against the plain language texts, so it must come from the same language
// state. Only the extract command depends on extractToNew; a caption that matches none of the
// three gets the general command image.
int FunctionImage(const std::string& caption, const LanguageState& language, bool extractToNew) {
    if (caption == language.Text(kAdd)) return navimage::kAdd;
    if (caption == language.Text(kConvert)) return navimage::kConvert;
    if (caption == language.Text(kExtract))
        return extractToNew ? navimage::kExtractToNew : navimage::kExtract;
    return navimage::kCommand;
}

NavAction NavTreeActionOf(const NavNode& node, const NavClickContext& context) {
    // Archive nodes react only while the archive is browsed level by level and no advanced filter
    // applies. Their cases also ask for a click on the label, so the expand button just opens or
    // closes the branch.
    const bool archiveClick = context.sevenZipBrowse && !context.advancedFiltersApply;
    switch (node.kind) {
    case NavNodeKind::Drive:
        return NavAction::JumpToDrive;
    case NavNodeKind::Place:
        return NavAction::GoToPlace;
    case NavNodeKind::ComputerRoot:
        // Going to the root is pointless when it is already shown, and a click on the expand
        // button must not change the location.
        return context.labelClicked && !context.computerViewShown ? NavAction::GoToPlace
                                                                  : NavAction::None;
    case NavNodeKind::Function:
        return NavAction::RunFunction;
    case NavNodeKind::RunApplication:
        return NavAction::OpenWith;
    case NavNodeKind::CustomApplication:
    case NavNodeKind::AdvancedApplication:
        // With an empty listing an application node does nothing, whereas RunApplication above,
        // which leads to choosing a program, has no such condition.
        return context.listingEmpty ? NavAction::None : NavAction::RunApplication;
    case NavNodeKind::Bookmark:
        return NavAction::OpenBookmark;
    case NavNodeKind::Recent:
        return NavAction::OpenRecent;
    case NavNodeKind::ArchiveFolder:
        return archiveClick && context.labelClicked ? NavAction::OpenArchiveFolder
                                                    : NavAction::None;
    case NavNodeKind::ArchiveNode:
        return archiveClick && context.labelClicked ? NavAction::ReturnToArchiveView
                                                    : NavAction::None;
    default:
        // Groups and spacers only open or close.
        return NavAction::None;
    }
}

} // namespace browser
