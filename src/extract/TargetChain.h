#pragma once

#include <cstddef>
#include <string>
#include <vector>

// zpaq's "-to DIR" appends every stored name to DIR: an archive made with absolute paths
// ("/home/u/src/a.txt") comes out as DIR/home/u/src/a.txt. The chain of lone folders above the
// content is brought back into DIR.
namespace extract {

// Follows the chain of single sub-folders below folder (folder/A/ when A is its only item and a
// real folder, then folder/A/B/ and so on; links are never followed) and moves the items of the
// chain's last folder into folder, then removes the emptied chain. False when folder holds no
// such chain or something could not be moved (then the chain, with what was not moved, stays).
bool CollapseLoneTopFolder(const std::string& folder);
// The same, following at most maxLinks links of the chain.
bool CollapseLoneTopFolder(const std::string& folder, size_t maxLinks);

// How many folders at the top of every name lie above all of them without being named
// themselves: "/home/u/Tree/" and "/home/u/Tree/a.txt" (zpaq keeps the absolute path an
// archive was made from) give 2 ("home/u/"), not the folder "Tree" the user archived; "x.txt"
// alone at the top gives 0. Names end with "/" for folders; a leading "/" counts for nothing.
size_t ImpliedTopFolders(const std::vector<std::string>& names);

// How a file that lands on a taken name is treated when a tree is made flat.
enum class FlatClash {
    KeepFirst, // the later file is dropped
    Replace,   // the later file replaces the earlier
    Number,    // the later file gets "name_1.ext" (as 7-Zip's "e" names it)
};

// Brings every file, link and other non-folder item below folder (links are never followed) to
// folder's top, then removes the folders, which hold nothing any more: an extraction without
// paths. Items are taken in name order. The items dropped by KeepFirst are removed and returned,
// relative.
std::vector<std::string> FlattenTree(const std::string& folder, FlatClash clash);

} // namespace extract
