#pragma once

#include <array>
#include <string>

// The one modal dialog every part reports through: a message, a title that picks the picture, and
// a fixed set of buttons per entry point. Logic asks through MessageDialogs; the window TFormDlg
// draws the request and returns the modal result.

// Modal results, numbered as callers compare them. Esc and the close box always give mrCancel.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// "PATH: REASON", the reason the system's text for systemError (an errno value; 0 when none is
// known leaves it out).
std::string PathAndReason(const std::string& path, int systemError);
// The message for a file the program could not write: "Cannot save PATH: REASON".
std::string CannotSaveMessage(const std::string& path, int systemError);

// The dialog's texts, copied from the language table before the first message.
struct DialogTexts {
    std::string InfoTitle = "Info";
    std::string WarningTitle = "Warning";
    std::string ErrorTitle = "Error";
    std::string OkCaption = "OK";
    std::string YesToAllCaption = "Yes to all";
    std::string YesCaption = "Yes";
    std::string NoCaption = "No";
    std::string CancelCaption = "Cancel";
    std::string AbortCaption = "Abort";
    std::string ClearWord = "Clear";
    std::string UpdateClearHint = "Update archive, clear edited files";
    std::string DiscardHint = "Discard all changes without updating the archive";
    std::string KeepNoUpdateHint =
        "Do not update archive, keep temp edited files for further editing";
    std::string UpdateKeepHint = "Update archive, keep temp edited files for further editing";
    std::string PutIntoArchiveCaption = "Update archive";
    std::string OpenFolderCaption = "Keep, open folder";
    std::string LetGoCaption = "Discard";
};

enum class DialogPicture {
    Info,
    Warning,
    Error
};

// The six buttons in their row order.
enum DialogButton {
    kOk,
    kYesToAll,
    kYes,
    kNo,
    kCancel,
    kAbort,
    kButtonCount
};
inline constexpr std::array<int, kButtonCount> kButtonResults = {mrOk, mrYesToAll, mrYes,
                                                                 mrNo, mrCancel,   mrAbort};

// Everything the window shows for one question.
struct MessageDialogRequest {
    std::string message; // may hold line breaks
    std::string title;
    DialogPicture picture = DialogPicture::Error;
    std::array<bool, kButtonCount> visible{};
    std::array<std::string, kButtonCount> captions;
    std::array<std::string, kButtonCount> hints;
};

// The info picture when title is the info title (tested first), the warning picture for the
// warning title, else the error picture.
DialogPicture PictureForTitle(const std::string& title, const DialogTexts& texts);

class MessageDialogs {
public:
    virtual ~MessageDialogs() = default;

    DialogTexts texts;

    // Shows the request modally and returns the modal result.
    virtual int Show(const MessageDialogRequest& request) = 0;

    int ShowMessageDialog(const std::string& msg, const std::string& title, bool showOk,
                          bool showYesToAll, bool showYes, bool showNo, bool showCancel,
                          bool showAbort);

    int ShowErrorMessage(const std::string& msg);
    int ShowWarningMessage(const std::string& msg);
    int ShowInfoMessage(const std::string& msg);
    // Yes 6, No 7, Esc 2. Act only on 6 for anything that changes or removes data.
    int AskWarningYesNo(const std::string& msg);
    int AskWarningYesNoCopy(const std::string& msg);
    int AskInfoYesNo(const std::string& msg);
    int AskWarningYesNoCancel(const std::string& msg);
    int AskInfoYesNoCancel(const std::string& msg);
    int AskWarningOkAbort(const std::string& msg);
    // 1 update and clear, 6 update and keep, 7 keep without updating, 10 discard and clear.
    // Esc, the close box or a window that could not be shown give 7: only the discard button
    // discards the user's edits.
    int AskUpdateEditedFiles(const std::string& msg);
    // What becomes of edits an ended window kept: mrYes to put them into their archive, mrNo to
    // keep them and open their folder, mrYesToAll to let them go; anything else (Esc, the close
    // box) gives mrCancel: nothing is decided.
    int AskAboutKeptEdits(const std::string& msg);

private:
    MessageDialogRequest Compose(const std::string& msg, const std::string& title,
                                 std::array<bool, kButtonCount> visible) const;
};
