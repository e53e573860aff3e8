#pragma once

#include "app/frame/BrowserPage.h"
#include "app/frame/MainWindow.h"
#include "tasks/TaskLauncher.h"
#include "util/ByteTexts.h"

#include <QAction>
#include <QLineEdit>
#include <string>

// Small reads of the main window that many command files share.

// The browser shows the file system, not an open archive.
inline bool InFileBrowser(TFormKivch& form) {
    return form.state.BackendKey == "FILEBROWSER";
}

// Text number of the language in use, the built-in English one while it is empty.
inline std::string Text(const TFormKivch& form, int number) {
    return LauncherText(form.state.language, number);
}

// Runs handler when the designed menu item name is chosen; nothing when there is no such item.
template <class Handler> void OnAction(TFormKivch& form, const char* name, Handler handler) {
    if (auto* action = form.designed.Get<QAction>(name))
        QObject::connect(action, &QAction::triggered, &form, handler);
}
