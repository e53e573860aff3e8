/*
 * Asks the desktop's file manager to show paths, through blocking calls on the session bus. The
 * three public functions differ just in the method name they give CallFileManager, which builds
 * the message and judges the reply.
 */
#include "platform/DesktopFileManager.h"

#include "platform/FileUrls.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {

// The program waits for the answer on its GUI thread: keep it short.
constexpr int kCallTimeoutMs = 1500;

bool CallFileManager(const char* method, const std::vector<std::string>& paths) {
    if (paths.empty()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QStringList uris;
    // The interface takes URIs, not paths; full encoding turns a blank into %20.
    for (const std::string& path : paths)
        uris << UrlOfLocalPath(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", method);
    call << uris << QString();
    QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Errors and timeouts come back as an error message, hence false. After a timeout the file
    // manager may still act on the request.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool FileManagerShowItems(const std::vector<std::string>& paths) {
    return CallFileManager("ShowItems", paths);
}

bool FileManagerShowFolders(const std::vector<std::string>& paths) {
    return CallFileManager("ShowFolders", paths);
}

bool FileManagerShowItemProperties(const std::vector<std::string>& paths) {
    return CallFileManager("ShowItemProperties", paths);
}

} // namespace platform
