#pragma once

#include <QObject>

// Controls carry their names as object names, so tests and the text maps find them by name.
template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
