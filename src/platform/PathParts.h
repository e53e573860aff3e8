#pragma once

#include <string>

// A path's folder and name, split at its last separator, as text only (nothing on disk is asked).
namespace platform {

// The part after the last separator; the whole text when there is none, empty when it ends
// with one.
std::string NameAfterDelimiter(const std::string& path);

// The part up to and including the last separator; empty when there is none.
std::string PathBeforeDelimiter(const std::string& path);

} // namespace platform
