#include "app/UnitKivch.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tessaro");
    TFormKivch mainWindow;
    mainWindow.show();
    // For start-up checks: close again once the window is up.
    if (qEnvironmentVariableIsSet("TESSARO_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, &application, &QApplication::quit);
    return application.exec();
}
