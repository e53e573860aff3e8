#pragma once

#include "util/ShownBytes.h"

#include <QAction>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <string>

// Captions of tabs and menu items made from paths and names: Qt reads a single "&" as a keyboard
// mnemonic, so a folder "R&D" must be written "R&&D" to show as it is named.
inline QString EscapedCaption(const std::string& text) {
    QString caption = QString::fromStdString(TextOfBytes(text));
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

// The path or name an escaped caption was made from.
inline std::string PlainCaption(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    return text.toStdString();
}

// A menu item that shows a path keeps the path's bytes with it: a name that is not UTF-8 shows
// with U+FFFD, and its caption would name a folder that does not exist.
inline void SetPathCaption(QAction* item, const std::string& path) {
    item->setText(EscapedCaption(path));
    item->setData(QByteArray::fromStdString(path));
}

// The path an item shows: the bytes kept with it while its caption still shows them, else the
// caption as it stands, taken back to the items on disk it shows; empty when a caption holding
// U+FFFD names no single item (such a path cannot be used).
inline std::string CaptionPath(const QAction* item) {
    const QVariant data = item->data();
    if (data.typeId() == QMetaType::QByteArray) {
        const std::string bytes = data.toByteArray().toStdString();
        if (item->text() == EscapedCaption(bytes)) return bytes;
    }
    return PathShownAs(PlainCaption(item->text())).value_or(std::string());
}
