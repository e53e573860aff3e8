#include "util/GuiThreadWork.h"

#include <QEventLoop>
#include <QMetaObject>
#include <thread>

void RunOffGuiThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}
