#pragma once

#include "config/KnownPlaces.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LanguageState;

// The rules of the side panel's navigation tree: the archive's folders as a tree, the places of
// the filesystem group, the command list, the captions of bookmark and recent nodes and what a
// click on a node does. Nodes carry their kind and number, so that a folder of an archive named
// like a group stays a folder.
namespace browser {

enum class NavNodeKind : int {
    Spacer = 0,
    ArchiveNode,
    ArchiveFolder, // number: the node's row of the folder index
    BookmarksGroup,
    Bookmark, // number: the bookmark row
    FilesystemGroup,
    ComputerRoot,
    Drive, // number: the drive entry 1..26
    Place, // keyword: the place
    MorePlaces,
    HistoryGroup,
    Recent, // number: the row of the recent list (folders first, then archives)
    OpenGroup,
    FunctionsGroup,
    Function,
    ApplicationsGroup,
    RunApplication,
    CustomApplication,   // number: the custom application 1..16
    AdvancedApplication, // number: the advanced application 1..8
};

// The image numbers of the shared small image list.
namespace navimage {
inline constexpr int kDocuments = 2, kFolder = 3, kMusic = 12, kVideos = 15, kPictures = 17,
                     kBookmarks = 30, kFilesystem = 31, kComputer = 32, kDesktop = 36,
                     kHistory = 37, kCommand = 39, kFunctions = 40, kApplication = 41, kHome = 42,
                     kDownloads = 43, kCloud = 44, kAdd = 51, kExtract = 52, kExtractToNew = 53,
                     kConvert = 54;
}

// --- archive folders

// A folder node: its parent (0 the archive node, else the folder node of that number) and the
// folder's full path inside the archive. Folder node n is element n - 1.
struct ArchiveFolderNode {
    uint32_t parent = 0;
    std::string path;
};

// The folder nodes of the paths of a folder index (rows 1.., without a trailing "/"): sorted,
// duplicates once, each under its deepest listed ancestor (the archive node when none is
// listed). No folder node when there are none, more than `limit` of them or the first is empty. The
// parent is found through a hash of the paths, not by scanning the nodes made so far.
std::vector<ArchiveFolderNode> BuildArchiveFolderNodes(std::vector<std::string_view> paths,
                                                       size_t limit);

// The caption of a bookmark or recent node: less one trailing "/" when longer than one
// character; then its name part when that is not empty.
std::string ShortLocationCaption(std::string caption);

// --- places

struct NavPlace {
    std::string caption;
    std::string keyword; // for GoToPlace
    int image = navimage::kFolder;
    bool more = false; // under "..."
};

// The place nodes of the filesystem group, in their order: the places whose folder is known and
// exists (folderExists), the others left out.
std::vector<NavPlace> FilesystemPlaces(const KnownPlaces& places, const std::string& desktopPath,
                                       const LanguageState& language,
                                       const std::function<bool(const std::string&)>& folderExists);

// The folder of a place node by its caption; empty for none.
std::string PlaceFolderByCaption(const std::string& caption, const KnownPlaces& places,
                                 const std::string& desktopPath, const LanguageState& language);

// --- commands

// The 35 command captions in alphabetical order.
std::vector<std::string> FunctionCaptions(const LanguageState& language);
// The image of a command node.
int FunctionImage(const std::string& caption, const LanguageState& language, bool extractToNew);

// --- the click

struct NavClickContext {
    bool labelClicked = true;       // not the expand button
    bool computerViewShown = false; // the location is the computer's root
    bool listingEmpty = false;      // the browser list has no item
    bool sevenZipBrowse = false;    // the archive is browsed level by level with 7z
    bool advancedFiltersApply = false;
};

enum class NavAction {
    None,
    JumpToDrive,         // number
    GoToPlace,           // keyword
    RunFunction,         // caption
    OpenWith,            // choose the program
    RunApplication,      // kind CustomApplication or AdvancedApplication, number
    OpenBookmark,        // number
    OpenRecent,          // number
    OpenArchiveFolder,   // number: the row of the folder index
    ReturnToArchiveView, // the archive's browse view at its last folder
};

struct NavNode {
    NavNodeKind kind = NavNodeKind::Spacer;
    int number = 0;
    std::string keyword;
    std::string caption;
};

NavAction NavTreeActionOf(const NavNode& node, const NavClickContext& context);

} // namespace browser
