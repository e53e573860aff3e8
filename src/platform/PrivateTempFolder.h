#pragma once

#include <string>

namespace platform {

// The user's private temporary folder for Tessaro, with a trailing separator:
// $XDG_RUNTIME_DIR/tessaro/, else tessaro-<uid>/ in the system temporary folder ($TMPDIR or /tmp).
// It is created with mode 0700 when missing; it is refused when it is a link, is not a folder,
// belongs to another user or can be read or entered by others, and then the user's own
// tessaro-<uid>-XXXXXX (made by mkdtemp, 0700, owner checked) serves. Empty when none can be had.
std::string PrivateTempFolder();

// The same check and creation for a given folder; true when the folder is private and usable.
bool EnsurePrivateFolder(const std::string& folder);
// EnsurePrivateFolder for the folder, making the missing folders above it first, each private
// (the work folder below the private temporary folder).
bool EnsurePrivateFolderAndParents(const std::string& folder);

} // namespace platform
