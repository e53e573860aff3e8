#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing_support {

// Acts on the next modal window once it is shown, as a user would: tests set this up before the
// call that opens the window, which then returns what the action chose.
inline void WhenModalOpens(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// Acts once condition holds, polled from the event loop: for what a run reaches in its own time
// (a tool started, a window shown), however slow the machine.
inline void WhenTrue(std::function<bool()> condition, std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, condition, act] {
        if (!condition()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

inline void PressEscape(QWidget* window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

inline void ClickButton(QWidget* window, const char* objectName) {
    if (auto* button = window->findChild<QPushButton*>(objectName)) button->click();
}

} // namespace testing_support
