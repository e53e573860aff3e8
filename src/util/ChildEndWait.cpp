/*
 * Runs a nested event loop until the child stops running; the exit descriptor's notifier, where
 * there is one, and a repeating timer share one check that quits it.
 */
#include "util/ChildEndWait.h"

#include "platform/ChildProcess.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

void WaitForEndWithEvents(platform::ChildProcess& child, int checkMs) {
    if (!child.Running()) return;
    QEventLoop wait;
    const auto endIfDone = [&] {
        if (!child.Running()) wait.quit();
    };
    std::unique_ptr<QSocketNotifier> notice;
    if (child.ExitFd() >= 0) {
        notice = std::make_unique<QSocketNotifier>(child.ExitFd(), QSocketNotifier::Read);
        // The descriptor stays readable once the program ended: one notice is enough.
        QObject::connect(notice.get(), &QSocketNotifier::activated, &wait, [&] {
            // If the child still counts as running here, the timer alone finds its end.
            notice->setEnabled(false);
            endIfDone();
        });
    }
    QTimer check;
    check.setInterval(checkMs);
    QObject::connect(&check, &QTimer::timeout, &wait, endIfDone);
    check.start();
    // A child that ended during the setup needs no loop.
    if (child.Running()) wait.exec();
}
