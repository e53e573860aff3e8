/*
 * Lists the program's windows for the steps that treat many of them alike, and turns the text of
 * an edit into a path. Each list is built anew on every call from the pointers in main.windows, so
 * a window that has not been made yet stands in it as null.
 */
#include "app/frame/ProgramWindows.h"

#include "app/frame/MainWindow.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "tasks/UnitGwrap.h"
#include "tools/UnitImgCrop.h"
#include "tools/UnitImgRes.h"
#include "tools/UnitImgViewer.h"
#include "util/ByteTexts.h"
#include "util/UnitAdvf.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"
#include "util/UnitDrop.h"
#include "util/UnitInput.h"
#include "util/UnitPaths.h"
#include "util/UnitSelect.h"
#include "util/UnitWeb.h"

std::vector<QWidget*> WindowsInScalingOrder(TFormKivch& main) {
    const SecondaryWindows& w = main.windows;
    std::vector<QWidget*> windows = {&main,           w.FormGwrap, w.FormAdvf,    w.FormComment,
                                     w.FormDlg,       w.FormDrop,  w.FormImgCrop, w.FormImgRes,
                                     w.FormImgViewer, w.FormInput, w.FormKF,      w.FormPaths,
                                     w.FormPM,        w.FormPW,    w.FormSelect,  w.FormWeb};
    // Removes the first entry, so the main window has to stay at the front of the list above.
    if (main.state.flags.MainWindowNeverShown) windows.erase(windows.begin());
    return windows;
}

std::vector<QWidget*> WindowsFollowingOpacity(TFormKivch& main) {
    const SecondaryWindows& w = main.windows;
    return {w.FormGwrap,  w.FormAdvf,      w.FormComment, w.FormDlg, w.FormImgCrop,
            w.FormImgRes, w.FormImgViewer, w.FormInput,   w.FormKF,  w.FormPaths,
            w.FormPM,     w.FormPW,        w.FormSelect,  w.FormWeb};
}

std::vector<QWidget*> WindowsWithScaledControls(TFormKivch& main) {
    if (main.state.flags.MainWindowNeverShown) return {main.windows.FormPM, main.windows.FormGwrap};
    return {&main, main.windows.FormPM, main.windows.FormGwrap};
}

std::optional<std::string> UsablePathOf(const SecondaryWindows& windows, const QLineEdit* edit) {
    std::optional<std::string> path = PathBytes(edit);
    // The warning needs the message dialog, which is null until it is made. Without it the caller
    // still gets an empty result, only with no message shown.
    if (!path && windows.FormDlg != nullptr)
        windows.FormDlg->ShowWarningMessage(UnusablePathMessage(edit->text().toStdString()));
    return path;
}
