#pragma once

#include "platform/Environment.h"
#include "util/ShownBytes.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>
#include <optional>
#include <string>

// A path shown in an edit keeps its bytes: a folder name that is not valid UTF-8 would come back
// from the edit's text with U+FFFD in it and name a folder that does not exist.
inline void SetTextKeepingBytes(QLineEdit* edit, const std::string& text) {
    edit->setProperty("textBytes", QByteArray::fromStdString(text));
    edit->setText(QString::fromStdString(TextOfBytes(text)));
}

// The path an edit names: the bytes last set, with what the user changed since (the characters
// left untouched keep their bytes); the text as typed when no bytes were set. A U+FFFD the user
// typed names the item on disk shown that way; nothing when no single item is. A "~" typed for
// the home folder is read as a shell reads it.
inline std::optional<std::string> PathBytes(const QLineEdit* edit) {
    const QVariant kept = edit->property("textBytes");
    const std::string text = edit->text().toStdString();
    std::optional<std::string> path =
        kept.isValid() ? EditedPath(kept.toByteArray().toStdString(), text) : PathShownAs(text);
    if (path) *path = platform::WithHomeExpanded(*path);
    return path;
}

// As PathBytes, empty for a path that cannot be used (callers that must say why ask PathBytes).
inline std::string TextBytes(const QLineEdit* edit) {
    return PathBytes(edit).value_or(std::string());
}

// An edit as it stands, its text and the bytes it keeps, to be put back once a command that set
// it for a while is done: a text that cannot be used as a path comes back as the user left it.
struct EditAsLeft {
    QString text;
    QVariant bytes;
};
inline EditAsLeft KeepEditAsLeft(const QLineEdit* edit) {
    return {edit->text(), edit->property("textBytes")};
}
inline void PutEditBack(QLineEdit* edit, const EditAsLeft& left) {
    edit->setProperty("textBytes", left.bytes);
    edit->setText(left.text);
}
