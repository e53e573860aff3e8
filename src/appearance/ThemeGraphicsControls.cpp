/*
 * Walks the icon member table, looks up each control name through the caller's finder and sets the
 * matching bitmap in whatever form the object's class accepts. The control's name decides whether
 * a label is also resized to its picture. The theme page's caption and tooltips go through the
 * same finder, and an object it does not return is passed over.
 */
#include "appearance/ThemeGraphicsControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace {

// The separators of the address bar take their picture but keep their size.
bool KeepsItsSize(const std::string& name) {
    // A prefix test: rfind from position 0 can match only at the start. The exact name
    // "ImageAddress" is left out and is resized like other labels.
    return name.rfind("ImageAddress", 0) == 0 && name != "ImageAddress";
}

// Needs its own test, since "ImageAdArchive" parts from "ImageAddress" at the eighth character.
bool IsAddressArchiveSeparator(const std::string& name) {
    return name.rfind("ImageAdArchive", 0) == 0;
}

} // namespace

bool SetControlPicture(QObject* control, const QPixmap& picture, bool fixedSize) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setIcon(QIcon(picture));
        return true;
    }
    // QMenu is a widget, not a QAction, so the cast above misses it.
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setIcon(QIcon(picture));
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setIcon(QIcon(picture));
        // A button draws its icon no larger than its icon size, so a bigger picture would be
        // shrunk without this.
        button->setIconSize(picture.size());
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setPixmap(picture);
        if (fixedSize) label->setFixedSize(picture.size());
        return true;
    }
    return false;
}

void GiveBitmapsToControls(const ThemeGraphics& graphics, const ControlFinder& find) {
    for (const IconMemberInfo& member : IconMemberTable()) {
        const QPixmap& picture = graphics.bitmaps.Get(member.name);
        for (const std::string& name : IconControlNames(member)) {
            QObject* control = find(QString::fromStdString(name));
            if (control == nullptr) continue;
            const bool fixedSize = !KeepsItsSize(name) && !IsAddressArchiveSeparator(name);
            SetControlPicture(control, picture, fixedSize);
        }
    }
    if (QObject* preview = find("ImageTheme"))
        SetControlPicture(preview, graphics.bitmaps.bmpThemePreview, false);
}

void ShowThemeLoadState(const ControlFinder& find, const QString& loadedCaption,
                        const QString& folderHint, const QString& manageHint) {
    // qobject_cast gives null for a null object as well as for a wrong class, so one test covers
    // both.
    if (auto* label = qobject_cast<QLabel*>(find("LabelThemeLoaded")))
        label->setText(loadedCaption);
    for (const char* name : {"ComboBoxTheme", "LabelTheme1"})
        if (auto* widget = qobject_cast<QWidget*>(find(name))) widget->setToolTip(folderHint);
    if (auto* widget = qobject_cast<QWidget*>(find("LabelTheme"))) widget->setToolTip(manageHint);
}
