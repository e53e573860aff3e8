#pragma once

#include "appearance/ThemeGraphics.h"

#include <QObject>
#include <QString>
#include <functional>

// Hands the loaded pictures to the controls of a window, found by object name: menu items and
// actions take them as their icon, buttons as their icon at the picture's size, image labels as
// their picture. A control that does not exist is skipped, so a control added later picks its
// picture up by its name alone.
using ControlFinder = std::function<QObject*(const QString& name)>;

void GiveBitmapsToControls(const ThemeGraphics& graphics, const ControlFinder& find);

// The picture of one control; false when the object takes no picture.
bool SetControlPicture(QObject* control, const QPixmap& picture, bool fixedSize);

// The theme settings page's state texts: the caption of LabelThemeLoaded, the hints of
// ComboBoxTheme and LabelTheme1 (the theme's folder) and of LabelTheme.
void ShowThemeLoadState(const ControlFinder& find, const QString& loadedCaption,
                        const QString& folderHint, const QString& manageHint);
