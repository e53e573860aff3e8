#pragma once

#include <QString>
#include <string>

// Captions of tabs and menu items made from paths and names: Qt reads a single "&" as a keyboard
// mnemonic, so a folder "R&D" must be written "R&&D" to show as it is named.
inline QString EscapedCaption(const std::string& text) {
    QString caption = QString::fromStdString(text);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

// The path or name an escaped caption was made from.
inline std::string PlainCaption(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    return text.toStdString();
}
