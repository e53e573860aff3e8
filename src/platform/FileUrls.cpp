#include "platform/FileUrls.h"

#include <QByteArray>

namespace platform {

std::optional<std::string> LocalPathOfUrl(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // A file on another host is not a path here.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return std::nullopt;
    // The encoded form keeps a byte that is not UTF-8 as its "%XX"; the decoded text would not.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    std::string path = QByteArray::fromPercentEncoding(encoded).toStdString();
    if (path.empty()) return std::nullopt;
    return path;
}

std::vector<std::string> LocalPathsOfUrls(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        std::optional<std::string> path = LocalPathOfUrl(url);
        if (!path) continue;
        if (path->size() > 1 && path->back() == '/') path->pop_back();
        paths.push_back(std::move(*path));
    }
    return paths;
}

QUrl UrlOfLocalPath(const std::string& path) {
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
}

} // namespace platform
