#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Controls carry their names as object names, so tests and the text maps find them by name.
template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

class QWidget;
// Runs action when the widget (a label or an image that has no click of its own) is clicked.
void OnWidgetClick(QWidget* widget, std::function<void()> action);
// Runs action when the widget receives an event of that type (a press, before the click).
void OnWidgetEvent(QWidget* widget, QEvent::Type type, std::function<void()> action);
