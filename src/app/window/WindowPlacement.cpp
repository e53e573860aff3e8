#include "app/window/WindowPlacement.h"

#include "app/frame/MainWindow.h"
#include "app/window/WindowPlacementRules.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

constexpr Qt::WindowStates kKeptStates = Qt::WindowMaximized | Qt::WindowFullScreen;
// How long after a show or a page change a state taken away by the desktop is given back: the
// window manager answers a re-mapped or re-sized window a little later.
constexpr int kHoldMs = 1500;

const char* const kKeeperName = "MainWindowPlacement";

class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(TFormKivch& form) : QObject(&form), form_(form) {
        setObjectName(QString::fromLatin1(kKeeperName));
        kept_ = form.windowState() & kKeptStates;
        form.installEventFilter(this);
    }

    void Hold() {
        held_.start();
        Restore();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &form_) return false;
        if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates now = form_.windowState();
            // A minimised window comes back as it was before.
            if (now & Qt::WindowMinimized) return false;
            const bool taken = (now & kKeptStates) != kept_;
            // The program's own change, or the user's through the desktop once the window has
            // settled, is the state to keep; what the desktop does to a hidden window, or in
            // answer to a show or a page change, is not.
            if (event->spontaneous() && taken && (!form_.isVisible() || Holding())) {
                if (form_.isVisible()) QTimer::singleShot(0, this, [this] { Restore(); });
                return false;
            }
            kept_ = now & kKeptStates;
        } else if (event->type() == QEvent::Show) {
            held_.start();
            QTimer::singleShot(0, this, [this] { Restore(); });
        }
        return false;
    }

private:
    bool Holding() const { return held_.isValid() && held_.elapsed() < kHoldMs; }

    void Restore() {
        if (!form_.isVisible() || form_.isMinimized()) return;
        const Qt::WindowStates now = form_.windowState();
        if ((now & kKeptStates) != kept_) form_.setWindowState((now & ~kKeptStates) | kept_);
        FitMainWindowOnScreen(form_);
    }

    TFormKivch& form_;
    Qt::WindowStates kept_;
    QElapsedTimer held_;
};

PlacementKeeper* KeeperOf(TFormKivch& form) {
    return form.findChild<PlacementKeeper*>(QString::fromLatin1(kKeeperName),
                                            Qt::FindDirectChildrenOnly);
}

WindowBox BoxOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

void KeepMainWindowPlacement(TFormKivch& form) {
    if (KeeperOf(form) == nullptr) new PlacementKeeper(form);
}

void HoldMainWindowPlacement(TFormKivch& form) {
    if (PlacementKeeper* keeper = KeeperOf(form)) keeper->Hold();
}

void FitMainWindowOnScreen(TFormKivch& form) {
    // Before the first show the frame is not known yet: a move then lands a frame's width off.
    if (!form.isVisible() || form.windowState() & (kKeptStates | Qt::WindowMinimized)) return;
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const WindowBox area = BoxOf(screen->availableGeometry());
    // The frame counts once the window is shown; before, only the bounds are known.
    const QRect frame = form.frameGeometry();
    // Moved only: the pages keep the size they were laid out for; a window wider or taller than
    // the screen starts at its left or top edge.
    WindowBox fitted = FitInside(BoxOf(frame), area);
    if (form.frameGeometry().width() > area.width) fitted.left = area.left;
    if (form.frameGeometry().height() > area.height) fitted.top = area.top;
    if (fitted.left != frame.x() || fitted.top != frame.y()) form.move(fitted.left, fitted.top);
}
