#pragma once

#include <string>

// zpaq's "-to DIR" appends every stored name to DIR: an archive made with absolute paths
// ("/home/u/src/a.txt") comes out as DIR/home/u/src/a.txt. The chain of lone folders above the
// content is brought back into DIR.
namespace extract {

// Follows the chain of single sub-folders below folder (folder/A/ when A is its only item and a
// real folder, then folder/A/B/ and so on; links are never followed) and moves the items of the
// chain's last folder into folder, then removes the emptied chain. False when folder holds no
// such chain or something could not be moved (then the chain, with what was not moved, stays).
bool CollapseLoneTopFolder(const std::string& folder);

} // namespace extract
