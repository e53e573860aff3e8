/*
 * Moves the main window to the tray and back, and connects the tray menu's items. Most items are
 * wrapped in AfterRestore, so the window is visible again before their command opens a dialog on
 * it, and those that start from a fresh selection clear all marks in between. The icon is shown
 * only while the window is hidden behind it. ConnectTrayCommands adds one item of its own to the
 * menu before it registers the commands by name.
 */
#include "app/input/TrayCommands.h"

#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/SelectionCommands.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/places/NavigationEntryPoints.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {

QSystemTrayIcon* Tray(TFormKivch& form) {
    return form.designed.Get<QSystemTrayIcon>("TrayIconTQ");
}

// Every tray item but Quit starts with the window back in front.
std::function<void(TFormKivch&)> AfterRestore(std::function<void(TFormKivch&)> then) {
    // The command is held by value, since the returned function is stored and called long after
    // this call has returned.
    return [then](TFormKivch& form) {
        RestoreFromTray(form);
        then(form);
    };
}

} // namespace

void ReduceToTray(TFormKivch& form) {
    QSystemTrayIcon* tray = Tray(form);
    // The window is hidden only when an icon can stand in for it. Without this test the user would
    // have no way to bring it back.
    if (tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        tray->show();
        form.hide();
        return;
    }
    // No notification area on this desktop: the task bar keeps the window instead.
    form.showMinimized();
}

void RestoreFromTray(TFormKivch& form) {
    if (QSystemTrayIcon* tray = Tray(form)) tray->hide();
    // Back as it was before: a maximised window comes back maximised.
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    form.activateWindow();
}

void ConnectTrayCommands(TFormKivch& form) {
    if (QSystemTrayIcon* tray = Tray(form)) {
        // A tray icon needs an image to be seen, so it borrows the window's when the design gives
        // it none.
        if (tray->icon().isNull()) tray->setIcon(form.windowIcon());
        QObject::connect(tray, &QSystemTrayIcon::activated, &form,
                         [&form](QSystemTrayIcon::ActivationReason reason) {
                             // Other activation reasons, such as a middle click or the request for
                             // the context menu, do not restore the window.
                             if (reason == QSystemTrayIcon::Trigger ||
                                 reason == QSystemTrayIcon::DoubleClick)
                                 RestoreFromTray(form);
                         });
    }
    QMenu* menu = form.designed.Get<QMenu>("PopupMenuTray");
    // The new item goes in front of the present first one. A missing or empty menu gives null, as
    // there is nothing to insert before.
    QAction* first = menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
    QAction* tessaro = MakeItem(form, "tmtessaro", menu, first);
    tessaro->setText("Tessaro");
    tessaro->setVisible(true);

    // The order is restore, clear the marks, run the command, so items marked before the window
    // was hidden are not carried into the new job.
    auto unmarked = [](std::function<void(TFormKivch&)> then) {
        return AfterRestore([then](TFormKivch& f) {
            SetAllMarks(f, "0");
            then(f);
        });
    };
    ConnectDesignedCommands(
        form, {
                  {"mTray", ReduceToTray},
                  {"tmtessaro", AfterRestore([](TFormKivch&) {})},
                  {"tmcreate", unmarked(AddSelectionToArchive)},
                  {"tmupdate", unmarked([](TFormKivch& f) {
                       // The next step runs only when the dialog returns 1. With any other result
                       // the command ends with the window restored and the marks cleared.
                       if (OpenArchiveDialog(f) == 1) AddSelectionToArchive(f);
                   })},
                  {"tmconvert", unmarked(ConvertSelection)},
                  {"tmopenpath", AfterRestore(BrowseChosenFolder)},
                  {"tmopenarchive", AfterRestore([](TFormKivch& f) { OpenArchiveDialog(f); })},
                  {"tmextract", unmarked([](TFormKivch& f) {
                       if (OpenArchiveDialog(f) == 1) OpenExtractLayout(f);
                   })},
                  {"tmquit",
                   [](TFormKivch& f) {
                       // Quit does not use RestoreFromTray: the window is made visible without
                       // being raised and the icon is left alone, then SaveAndClose runs.
                       f.setWindowState(f.windowState() & ~Qt::WindowMinimized);
                       f.show();
                       Verbs(f).SaveAndClose();
                   }},
              });
}
