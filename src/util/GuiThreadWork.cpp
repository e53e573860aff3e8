#include "util/GuiThreadWork.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

namespace {

// Short work ends before the window would only flash.
constexpr int kBusyWindowDelayMs = 300;

// The busy window: closing it (Esc, the title bar) asks for the stop, as its button does.
class BusyWindow : public QDialog {
public:
    BusyWindow(QWidget* parent, const QString& doing, const QString& stopText,
               std::atomic<bool>& stop)
        : QDialog(parent), stop_(stop) {
        setObjectName("FormBusy");
        setWindowTitle(doing);
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* label = new QLabel(doing, this);
        label->setObjectName("LabelBusy");
        column->addWidget(label);
        auto* bar = new QProgressBar(this);
        bar->setObjectName("ProgressBarBusy");
        bar->setRange(0, 0); // busy, no known end
        column->addWidget(bar);
        button_ = new QPushButton(stopText, this);
        button_->setObjectName("ButtonBusyStop");
        column->addWidget(button_, 0, Qt::AlignRight);
        connect(button_, &QPushButton::clicked, this, [this] { RequestStop(); });
    }

    void reject() override { RequestStop(); }

private:
    void RequestStop() {
        stop_ = true;
        button_->setEnabled(false);
    }

    std::atomic<bool>& stop_;
    QPushButton* button_ = nullptr;
};

// The loops above end early once the program is ending (its last window closed): the work is
// still waited for, with the steps it hands to this thread handled meanwhile, for it may wait on
// one of them.
void AwaitWorkOnGuiThread(const std::atomic<bool>& done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void RunOffGuiThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    AwaitWorkOnGuiThread(done);
    worker.join();
}

void RunOffGuiThreadWithStop(QWidget* parent, const std::string& doing, const std::string& stopText,
                             std::atomic<bool>& stop, const std::function<void()>& work) {
    BusyWindow window(parent, QString::fromStdString(doing), QString::fromStdString(stopText),
                      stop);
    QEventLoop first;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&first, "quit", Qt::QueuedConnection);
        QMetaObject::invokeMethod(&window, "accept", Qt::QueuedConnection);
    });
    QTimer::singleShot(kBusyWindowDelayMs, &first, &QEventLoop::quit);
    first.exec(QEventLoop::ExcludeUserInputEvents);
    // A modal window's loop: input reaches the busy window only.
    if (!done) window.exec();
    // The busy window went without the work's end: the program is ending, the work stops.
    if (!done) stop = true;
    AwaitWorkOnGuiThread(done);
    worker.join();
}

bool IsBusyWindow(const QWidget* window) {
    return dynamic_cast<const BusyWindow*>(window) != nullptr;
}

void QuitWhenNoWindowShows() {
    // A busy window is no reason to stay: the work under it stops as the program ends, as it
    // does when the close comes before that window shows.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !IsBusyWindow(window)) return;
    QCoreApplication::quit();
}

void RunOnGuiThread(const std::function<void()>& step) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        step();
        return;
    }
    QMetaObject::invokeMethod(
        application, [&step] { step(); }, Qt::BlockingQueuedConnection);
}
