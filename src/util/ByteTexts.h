#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>
#include <string>

// A path shown in an edit keeps its bytes: a folder name that is not valid UTF-8 would come back
// from the edit's text with U+FFFD in it and name a folder that does not exist.
inline void SetTextKeepingBytes(QLineEdit* edit, const std::string& text) {
    edit->setProperty("textBytes", QByteArray::fromStdString(text));
    edit->setText(QString::fromStdString(text));
}

// The bytes last set, while the edit still shows them; else the text as it stands.
inline std::string TextBytes(const QLineEdit* edit) {
    const QByteArray bytes = edit->property("textBytes").toByteArray();
    const QString text = edit->text();
    if (!bytes.isEmpty() && QString::fromUtf8(bytes) == text) return bytes.toStdString();
    return text.toStdString();
}
