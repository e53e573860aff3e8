#pragma once

#include <string>
#include <vector>

// A tool whose filter reaches more entries than were chosen (cabextract takes one pattern and
// matches it without regard to case): what it wrote beyond the choice goes before anything
// leaves the staging folder.
namespace extract {

// Removes below folder every item that is neither one of the chosen entries (paths as the
// archive names them, "/" separated), nor below one, nor a folder on the way to one. Links are
// removed as links, never followed; a chosen entry that climbs out with ".." keeps nothing.
// Returns the removed items, relative to folder.
std::vector<std::string> KeepOnlyChosenEntries(const std::string& folder,
                                               const std::vector<std::string>& chosen);

} // namespace extract
