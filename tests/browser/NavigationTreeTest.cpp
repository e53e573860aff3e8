/*
 * Checks the rules behind the navigation tree without building a window: nesting archive folders
 * from a flat path list, shortening captions, listing commands and places, and choosing the action
 * for a click. The functions take their input as arguments, among them language texts, known
 * places and even the test for an existing folder, so the expected results do not depend on the
 * machine. Most checks run over tables of cases whose name or input is printed on failure.
 */
#include "browser/NavigationTree.h"

#include "i18n/LanguageTexts.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace navigation_tree_tests {

using namespace browser;

namespace {

// "path<parent path" per node, in node order.
std::vector<std::string> Shape(const std::vector<ArchiveFolderNode>& nodes) {
    // A node's parent is a number counted from 1, with 0 for a node directly under the archive.
    // Node number n is therefore nodes[n - 1], and the zero has to be caught before that
    // subtraction.
    std::vector<std::string> shape;
    for (const ArchiveFolderNode& node : nodes)
        shape.push_back(node.path + "<" + (node.parent == 0 ? "" : nodes[node.parent - 1].path));
    return shape;
}

// The expected captions in these tests are English, so the default texts are loaded.
LanguageState English() {
    LanguageState language;
    SetDefaultTexts(language);
    return language;
}

} // namespace

// Nodes come out sorted, each once, with a parent that is itself listed. The blank case matters
// because a blank sorts before a slash: "a b" lands between "a" and "a/b", so looking only at the
// preceding node would miss the true parent. A parent must also match up to a slash, or "a" would
// claim "ab/c".
TEST(NavigationTree, ArchiveFoldersNestUnderTheirDeepestListedAncestor) {
    const struct {
        const char* name;
        std::vector<std::string_view> paths;
        std::vector<std::string> shape;
    } cases[] = {
        {"nested, unsorted", {"a/c", "a/b/d", "a", "a/b"}, {"a<", "a/b<a", "a/b/d<a/b", "a/c<a"}},
        {"duplicates once", {"a", "a", "a/b", "a/b"}, {"a<", "a/b<a"}},
        {"missing parent under the archive", {"x/y/z", "q"}, {"q<", "x/y/z<"}},
        {"missing middle under the grandparent", {"a", "a/b/c"}, {"a<", "a/b/c<a"}},
        {"a blank sorts between a and a/b", {"a/b", "a b", "a"}, {"a<", "a b<", "a/b<a"}},
        {"a trailing slash is no part of the name", {"a/", "a/b/"}, {"a<", "a/b<a"}},
        {"a name prefix is no parent", {"ab/c", "a"}, {"a<", "ab/c<"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shape(BuildArchiveFolderNodes(c.paths, 4096)), c.shape) << c.name;
}

// The limit is inclusive and all or nothing: 4096 paths give 4096 nodes, 4097 give none rather
// than a cut-off tree.
TEST(NavigationTree, NoFolderNodesPastTheLimitOrWithAnEmptyFirstRow) {
    std::vector<std::string> names;
    for (int i = 0; i < 4097; ++i)
        names.push_back("f" + std::to_string(i));
    // These views point into the strings of names, which must stay unchanged while they are in
    // use.
    std::vector<std::string_view> paths(names.begin(), names.end());
    EXPECT_TRUE(BuildArchiveFolderNodes(paths, 4096).empty());
    paths.pop_back();
    EXPECT_EQ(BuildArchiveFolderNodes(paths, 4096).size(), 4096u);
    EXPECT_TRUE(BuildArchiveFolderNodes({}, 4096).empty());
    // An empty first path discards the whole list, even though a usable one follows.
    EXPECT_TRUE(BuildArchiveFolderNodes({"", "a"}, 4096).empty());
}

// A trailing slash is dropped before the last name is taken, so /media/usb/ shows usb. The root
// would have nothing left and keeps its slash, and a caption without slashes passes through
// unchanged.
TEST(NavigationTree, CaptionsOfLocationsShowTheirLastName) {
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"/home/u/Data/", "Data"},
                 {"/home/u/arc.7z", "arc.7z"},
                 {"/", "/"},
                 {"/media/usb/", "usb"},
                 {"Work", "Work"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortLocationCaption(c.caption), c.shown) << c.caption;
}

TEST(NavigationTree, ThirtyFiveCommandsInAlphabeticalOrder) {
    const LanguageState language = English();
    const std::vector<std::string> captions = FunctionCaptions(language);
    ASSERT_EQ(captions.size(), 35u);
    EXPECT_EQ(captions.front(), "Add");
    for (const char* joined : {"Extract all to...", "Organize Bookmarks", "Rename (F2)"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), joined), captions.end()) << joined;
    // The comparison ignores case. Its parameters are taken by value because both strings are
    // lowered in place, which must not alter the captions being checked.
    EXPECT_TRUE(std::is_sorted(captions.begin(), captions.end(), [](auto a, auto b) {
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        return a < b;
    }));
    EXPECT_EQ(FunctionImage("Add", language, false), navimage::kAdd);
    EXPECT_EQ(FunctionImage("Convert", language, false), navimage::kConvert);
    // The flag switches the picture for Extract, and Help with the flag set still gets the general
    // command picture.
    EXPECT_EQ(FunctionImage("Extract", language, false), navimage::kExtract);
    EXPECT_EQ(FunctionImage("Extract", language, true), navimage::kExtractToNew);
    EXPECT_EQ(FunctionImage("Help", language, true), navimage::kCommand);
}

// A place is shown if its path is set and its folder exists. The results also fix the order, with
// the places marked as more at the end.
TEST(NavigationTree, PlacesAppearOnlyWhenTheirFolderExists) {
    testing_support::TempFolder fx;
    const LanguageState language = English();
    KnownPlaces places;
    const auto folder = [&](const std::string& name) {
        std::filesystem::create_directories(fx.path() + name);
        return fx.path() + name + "/";
    };
    places.HomeFolder = folder("home/u");
    places.DocumentsFolder = folder("home/u/Documents");
    places.PublicFolder = folder("home/u/Public");
    places.DropboxFolder = folder("home/u/Dropbox");
    // The path is set but the folder is never created, so Downloads must be missing from the
    // result.
    places.DownloadsFolder = fx.path() + "home/u/Downloads/"; // removed
    const std::string desktop = folder("home/u/Desktop");

    std::vector<std::string> shown;
    // Existence is decided by this callback, so the list itself needs no access to the disk.
    for (const NavPlace& place : FilesystemPlaces(places, desktop, language, [](auto& path) {
             return std::filesystem::is_directory(path);
         }))
        shown.push_back((place.more ? "... " : "") + place.caption + " " + place.keyword);
    EXPECT_EQ(shown, (std::vector<std::string>{"Home home", "Desktop desktop",
                                               "Documents usrdocuments", "Dropbox dropbox",
                                               "... Users users", "... Home - Public publichome"}));

    EXPECT_EQ(PlaceFolderByCaption("Documents", places, desktop, language), places.DocumentsFolder);
    // Users has no path of its own among the places; it is derived as the parent of home/u/.
    EXPECT_EQ(PlaceFolderByCaption("Users", places, desktop, language), fx.path() + "home/");
    EXPECT_EQ(PlaceFolderByCaption("Desktop", places, desktop, language), desktop);
    EXPECT_EQ(PlaceFolderByCaption("Functions", places, desktop, language), "");
}

// The action follows from the node's kind, narrowed by the context. Archive nodes need a 7z browse
// without advanced filters, and an archive folder also needs a click on its label instead of the
// expand button. An empty listing blocks custom and advanced applications, while the Run entry
// still opens its dialog for choosing a program.
TEST(NavigationTree, ClickDispatchByNodeKind) {
    NavClickContext browsing;
    browsing.sevenZipBrowse = true;
    NavClickContext expandButton = browsing;
    expandButton.labelClicked = false;
    NavClickContext filtered = browsing;
    filtered.advancedFiltersApply = true;
    // Left at its defaults, this context stands for plain folder browsing with a non-empty list
    // and a click on the label.
    NavClickContext folders;
    NavClickContext computerShown;
    computerShown.computerViewShown = true;
    NavClickContext emptyList;
    emptyList.listingEmpty = true;

    const struct {
        NavNodeKind kind;
        NavClickContext context;
        NavAction action;
    } cases[] = {
        {NavNodeKind::Spacer, browsing, NavAction::None},
        {NavNodeKind::BookmarksGroup, browsing, NavAction::None},
        {NavNodeKind::FilesystemGroup, browsing, NavAction::None},
        {NavNodeKind::HistoryGroup, browsing, NavAction::None},
        {NavNodeKind::OpenGroup, browsing, NavAction::None},
        {NavNodeKind::FunctionsGroup, browsing, NavAction::None},
        {NavNodeKind::ApplicationsGroup, browsing, NavAction::None},
        {NavNodeKind::MorePlaces, browsing, NavAction::None},
        {NavNodeKind::ArchiveNode, browsing, NavAction::ReturnToArchiveView},
        {NavNodeKind::ArchiveNode, filtered, NavAction::None},
        {NavNodeKind::ArchiveNode, folders, NavAction::None},
        {NavNodeKind::ArchiveFolder, browsing, NavAction::OpenArchiveFolder},
        {NavNodeKind::ArchiveFolder, expandButton, NavAction::None},
        {NavNodeKind::ArchiveFolder, filtered, NavAction::None},
        {NavNodeKind::ArchiveFolder, folders, NavAction::None},
        {NavNodeKind::Bookmark, folders, NavAction::OpenBookmark},
        {NavNodeKind::Drive, folders, NavAction::JumpToDrive},
        {NavNodeKind::Place, folders, NavAction::GoToPlace},
        {NavNodeKind::ComputerRoot, folders, NavAction::GoToPlace},
        {NavNodeKind::ComputerRoot, computerShown, NavAction::None},
        {NavNodeKind::ComputerRoot, expandButton, NavAction::None},
        {NavNodeKind::Recent, folders, NavAction::OpenRecent},
        {NavNodeKind::Function, folders, NavAction::RunFunction},
        {NavNodeKind::RunApplication, emptyList, NavAction::OpenWith},
        {NavNodeKind::CustomApplication, folders, NavAction::RunApplication},
        {NavNodeKind::CustomApplication, emptyList, NavAction::None},
        {NavNodeKind::AdvancedApplication, folders, NavAction::RunApplication},
        {NavNodeKind::AdvancedApplication, emptyList, NavAction::None},
    };
    for (const auto& c : cases) {
        NavNode node;
        node.kind = c.kind;
        // Group captions on other kinds change nothing: the kind decides.
        node.caption = "Bookmarks";
        EXPECT_EQ(NavTreeActionOf(node, c.context), c.action) << static_cast<int>(c.kind);
    }
}

} // namespace navigation_tree_tests
