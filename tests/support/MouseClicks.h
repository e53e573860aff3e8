#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

namespace testing_support {

// One mouse event at `at` (in the widget's coordinates), sent straight to the widget as the
// window system delivers it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A press and a release of the button at `at`, as the user's click.
inline void ClickWidgetAt(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonPress, at, button, button, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

// The middle of the widget, in its own coordinates.
inline QPointF MiddleOf(const QWidget* widget) {
    return QPointF(widget->width() / 2.0, widget->height() / 2.0);
}

// A click in the middle of the widget.
inline void ClickWidget(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    ClickWidgetAt(widget, MiddleOf(widget), button);
}

} // namespace testing_support
