#pragma once

#include "app/window/ProgramStart.h"
#include "app/frame/MainWindow.h"

#include <QApplication>
#include <string>

namespace bench_support {

// The program's main window started from the build folder and shown once (offscreen), as a user
// would find it; session.mainWindow is empty when the start ended early.
inline ProgramSession StartShownProgram(const std::string& buildFolder) {
    StartOptions options;
    options.arguments = {"tessaro"};
    options.programFolder = buildFolder + "/";
    ProgramSession session = StartProgram(options);
    if (session.ended || !session.mainWindow) return session;
    session.mainWindow->FormShow();
    QApplication::processEvents();
    return session;
}

} // namespace bench_support
