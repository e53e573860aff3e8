/*
 * Cuts a path's text at its last separator; the folder part keeps it, so folder plus name gives
 * the path back.
 */
#include "platform/PathParts.h"

#include "platform/Environment.h"

namespace platform {

std::string NameAfterDelimiter(const std::string& path) {
    const size_t cut = path.rfind(kSeparator);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string PathBeforeDelimiter(const std::string& path) {
    const size_t cut = path.rfind(kSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace platform
