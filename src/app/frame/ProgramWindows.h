#pragma once

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;
class TFormKivch;
class TFormDrop;
class TFormInput;
class TFormPW;
class TFormPM;
class TFormKF;
class TFormAdvf;
class TFormWeb;
class TFormImgRes;
class TFormImgCrop;
class TFormPaths;
class TFormSelect;
class TFormDlg;
class TFormGwrap;
class TFormComment;
class TFormImgViewer;

// The fifteen windows beside the main window, one each for the whole run. They are dialogs owned
// by the main window, so the program has one task-bar entry and they close with it.
struct SecondaryWindows {
    TFormDrop* FormDrop = nullptr;
    TFormInput* FormInput = nullptr;
    TFormPW* FormPW = nullptr;
    TFormPM* FormPM = nullptr;
    TFormKF* FormKF = nullptr;
    TFormAdvf* FormAdvf = nullptr;
    TFormWeb* FormWeb = nullptr;
    TFormImgRes* FormImgRes = nullptr;
    TFormImgCrop* FormImgCrop = nullptr;
    TFormPaths* FormPaths = nullptr;
    TFormSelect* FormSelect = nullptr;
    TFormDlg* FormDlg = nullptr;
    TFormGwrap* FormGwrap = nullptr;
    TFormComment* FormComment = nullptr;
    TFormImgViewer* FormImgViewer = nullptr;
};

// The sixteen windows in the order the zoom scales them: the main window, the task window, then
// the others by name. A run that never shows the main window leaves it out of this list and the
// next: it takes its sizes when it shows after all (ScaleMainWindow).
std::vector<QWidget*> WindowsInScalingOrder(TFormKivch& main);
// The windows that follow the main window's opacity (all but the main window and the drop target).
std::vector<QWidget*> WindowsFollowingOpacity(TFormKivch& main);
// The windows whose controls the interface sizes reach: main window, password manager, task
// window.
std::vector<QWidget*> WindowsWithScaledControls(TFormKivch& main);

// The path an edit names, for a command that acts on it. Nothing when its text cannot be used as
// a path; the user is then told why.
std::optional<std::string> UsablePathOf(const SecondaryWindows& windows, const QLineEdit* edit);
