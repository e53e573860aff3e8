/*
 * Creates the windows that belong to the main window and then links them by plain pointers.
 * Creation comes first and linking second, because the links copy pointers out of
 * SecondaryWindows, and a window not yet made could not be linked. The password windows have their
 * links in a helper of their own; the image viewer and the image tools are connected last.
 */
#include "app/window/CreateSecondaryWindows.h"

#include "app/filetools/ImageToolCommands.h"
#include "app/filetools/ImageViewerCommands.h"
#include "app/frame/MainWindow.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "tasks/UnitGwrap.h"
#include "tools/UnitImgCrop.h"
#include "tools/UnitImgRes.h"
#include "tools/UnitImgViewer.h"
#include "util/UnitAdvf.h"
#include "util/UnitComment.h"
#include "util/UnitDlg.h"
#include "util/UnitDrop.h"
#include "util/UnitInput.h"
#include "util/UnitPaths.h"
#include "util/UnitSelect.h"
#include "util/UnitWeb.h"

namespace {

// A dialog of the main window: its own window, with no task-bar entry of its own.
template <class T> T* OwnedWindow(TFormKivch& owner) {
    return new T(&owner);
}

// The password windows share the message dialog, the text prompt, the settings and the list.
void ConnectPasswordWindows(TFormKivch& owner, SecondaryWindows& w) {
    // The settings are handed over as the address of the main window's own state, so these windows
    // work on the same values and not on copies.
    w.FormPW->messageDialogs = w.FormDlg;
    w.FormPW->settings = &owner.state.settings;
    // Points at the grid inside FormPM, so it is valid only as long as that window exists.
    w.FormPW->quickPickList = &w.FormPM->grid;
    w.FormPM->messageDialogs = w.FormDlg;
    w.FormPM->inputForm = w.FormInput;
    w.FormPM->passwordForm = w.FormPW;
    w.FormPM->settings = &owner.state.settings;
    w.FormPM->systemColors = &owner.state.systemColors;
    w.FormKF->messageDialogs = w.FormDlg;
    w.FormKF->settings = &owner.state.settings;
}

} // namespace

void CreateSecondaryWindows(TFormKivch& owner, SecondaryWindows& w) {
    w.FormDrop = OwnedWindow<TFormDrop>(owner);
    w.FormInput = OwnedWindow<TFormInput>(owner);
    w.FormPW = OwnedWindow<TFormPW>(owner);
    w.FormPM = OwnedWindow<TFormPM>(owner);
    w.FormKF = OwnedWindow<TFormKF>(owner);
    w.FormAdvf = OwnedWindow<TFormAdvf>(owner);
    w.FormWeb = OwnedWindow<TFormWeb>(owner);
    w.FormImgRes = OwnedWindow<TFormImgRes>(owner);
    w.FormImgCrop = OwnedWindow<TFormImgCrop>(owner);
    w.FormPaths = OwnedWindow<TFormPaths>(owner);
    w.FormSelect = OwnedWindow<TFormSelect>(owner);
    w.FormDlg = OwnedWindow<TFormDlg>(owner);
    w.FormGwrap = OwnedWindow<TFormGwrap>(owner);
    w.FormGwrap->AttachValues(owner.state.tasks);
    w.FormComment = OwnedWindow<TFormComment>(owner);
    w.FormImgViewer = OwnedWindow<TFormImgViewer>(owner);
    // Set here and not beside the window's creation, because FormDlg is made after FormAdvf. A new
    // window that needs the message dialog must be linked after that point too.
    w.FormAdvf->messageDialogs = w.FormDlg;
    w.FormComment->messageDialogs = w.FormDlg;
    ConnectPasswordWindows(owner, w);
    ConnectImageViewer(owner);
    ConnectImageTools(owner);
}
