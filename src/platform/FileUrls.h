#pragma once

#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

// File URLs as drag and drop and the desktop's file manager carry them. A path is bytes, and a
// URL carries each byte percent-encoded: a name that is not UTF-8 goes and comes back whole,
// never through text (where its bytes would become U+FFFD).
namespace platform {

// The bytes of the local path a file URL names; nothing for a URL that names no local file.
std::optional<std::string> LocalPathOfUrl(const QUrl& url);
// The local paths among urls, in their order, each without a final "/" (except "/" itself).
std::vector<std::string> LocalPathsOfUrls(const QList<QUrl>& urls);
// The file URL of a path's bytes.
QUrl UrlOfLocalPath(const std::string& path);

} // namespace platform
