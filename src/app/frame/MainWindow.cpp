#include "app/frame/MainWindow.h"

#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/OptionsPages.h"

#include <QCloseEvent>

TFormKivch::~TFormKivch() {
    if (beforeEnd) beforeEnd();
    // The list's model reads the listing in `state`, which goes before the widgets do.
    delete browserView;
    browserView = nullptr;
}

ConfigurationContext TFormKivch::Configuration() {
    return ConfigurationContext{
        state.folders, state.settings,     state.theme,       state.processOptions,
        hooks,         state.systemColors, state.startValues, state.flags.InteractiveSession};
}

void TFormKivch::showEvent(QShowEvent* event) {
    if (!interactionWired && verbs) verbs->CompleteWiring();
    QMainWindow::showEvent(event);
    // The first show runs its sequence once, outside the show in progress; later shows do nothing.
    if (!state.flags.FirstShowDone)
        QMetaObject::invokeMethod(
            this, [this] { verbs->WindowShown(); }, Qt::QueuedConnection);
}

void TFormKivch::closeEvent(QCloseEvent* event) {
    // A confirmed change is not cut: the window closes once the archive holds it, or holds what
    // it held and the words said why.
    if (state.pages.ArchiveChangesRunning > 0) {
        state.pages.CloseAfterChanges = true;
        event->ignore();
        return;
    }
    if (verbs) verbs->WindowClosing();
    event->accept();
}

void TFormKivch::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (verbs) verbs->WindowResized();
}

WindowVerbs& Verbs(TFormKivch& form) {
    return *form.verbs;
}

MainWindowState WindowStateOf(const TFormKivch& form) {
    MainWindowState window;
    window.visible = form.isVisible();
    if (form.windowState() & Qt::WindowMinimized)
        window.state = WindowShowState::Minimized;
    else if (form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        window.state = WindowShowState::Maximized;
    const QRect bounds = form.geometry();
    window.left = bounds.left();
    window.top = bounds.top();
    window.width = bounds.width();
    window.height = bounds.height();
    return window;
}
