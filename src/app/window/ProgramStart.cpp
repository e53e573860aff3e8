#include "app/window/ProgramStart.h"

#include "app/frame/MainWindow.h"
#include "app/start/StartupRules.h"
#include "app/teststeps/TestStepsDriver.h"
#include "app/window/CreateSecondaryWindows.h"
#include "appearance/WindowAppearance.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "platform/Environment.h"
#include "platform/InstanceLock.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

std::string RunningProgramFolder() {
    // The kernel's name of the program keeps the folder's bytes; Qt's text of it shows a name
    // that is not UTF-8 with U+FFFD, which names no folder.
    const std::string program = platform::RunningProgramPath();
    if (!program.empty()) return program.substr(0, program.rfind('/') + 1);
    return platform::WithTrailingSeparator(QCoreApplication::applicationDirPath().toStdString());
}

ProgramSession StartProgram(const StartOptions& options) {
    ProgramSession session;
    ApplyProgramLook(LightLookSelected(options.programFolder));
    QApplication::setApplicationName("Tessaro");
    QApplication::setApplicationDisplayName("Tessaro");
    session.mainWindow = std::make_unique<TFormKivch>(options.arguments, options.programFolder);
    if (!session.mainWindow->FormCreate()) {
        session.ended = true;
        session.exitCode = session.mainWindow->state.exitCode;
        return session;
    }
    CreateSecondaryWindows(*session.mainWindow, session.mainWindow->windows);
    return session;
}

std::function<void(TFormKivch&)> TestActionsAfterShow(const platform::TestVariables& test) {
    const std::string screenshot = test.screenshot;
    const bool close = test.closeAfterShow;
    if (screenshot.empty() && !close) return {};
    return [screenshot, close](TFormKivch& form) {
        QTimer::singleShot(200, &form, [&form, screenshot, close] {
            if (!screenshot.empty())
                form.grab().toImage().save(QString::fromStdString(screenshot), "PNG");
            if (close) form.close();
        });
    };
}

namespace {

// A one-shot run that has ended leaves at once: its work, reports and files are done, and taking
// the hidden windows down one widget at a time would only keep the caller waiting. The windows
// that hold secrets still wipe them first.
[[noreturn]] void LeaveEndedRun(TFormKivch& form, int exitCode) {
    form.windows.FormPM->WipeSecrets();
    form.windows.FormKF->WipeSecrets();
    platform::LetOwnInstanceGo();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

int RunStartedProgram(const StartOptions& options) {
    // Before the main window exists, so a step can answer what its creation asks.
    if (!options.testSteps.empty()) StartTestSteps(options.testSteps);
    ProgramSession session = StartProgram(options);
    if (session.ended) return session.exitCode;
    TFormKivch& form = *session.mainWindow;
    form.windows.FormDlg->MessagesToErrorStream = NobodyCanAnswer();
    form.FormShow();
    if (!form.state.flags.MainWindowActive) LeaveEndedRun(form, form.state.exitCode);
    if (form.state.exitCode != 0) return form.state.exitCode;
    if (options.afterFirstShow) options.afterFirstShow(form);
    const int loop = QApplication::exec();
    if (loop != 0) return loop;
    return form.state.exitCode;
}

} // namespace

int RunProgram(const StartOptions& options) {
    try {
        return RunStartedProgram(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Tessaro could not start: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "Tessaro could not start.\n");
    }
    return kStartupFailureExitCode;
}
