#pragma once

#include <string>

namespace platform {

// The user's private temporary folder for Tessaro, with a trailing separator:
// $XDG_RUNTIME_DIR/tessaro/, else tessaro-<uid>/ in the system temporary folder ($TMPDIR or /tmp).
// It is created with mode 0700 when missing; it is refused when it is a link, is not a folder,
// belongs to another user or can be read or entered by others, and then the user's own
// tessaro-<uid>-XXXXXX (made by mkdtemp, 0700, owner checked) serves. Empty when none can be had.
std::string PrivateTempFolder();

// The user's private folder for Tessaro's bulk data (staged TARs, previews, copies of whole
// archives), with a trailing separator: tessaro/ in the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache), which lies on a disk where the runtime folder is a RAM disk of the session.
// The cache folder is made (mode 0700) when missing and may be a link; tessaro/ in it is made and
// checked as PrivateTempFolder's is. Empty when none can be had.
std::string PrivateCacheFolder();

// The same check and creation for a given folder; true when the folder is private and usable.
bool EnsurePrivateFolder(const std::string& folder);
// EnsurePrivateFolder for the folder, making the missing folders above it first, each private
// (the work folder below the private temporary folder).
bool EnsurePrivateFolderAndParents(const std::string& folder);

} // namespace platform
