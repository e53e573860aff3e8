/*
 * Turns each message or question into a MessageDialogRequest, hands it to the virtual Show and
 * returns the modal result. The plain entry points differ only in their title and button flags and
 * go through ShowMessageDialog. The two questions about edited files call Compose themselves,
 * because they change captions, and they reduce the result to the answers they offer. Titles and
 * captions are read from texts at each call, so texts must be filled before the first one.
 */
#include "util/MessageDialog.h"

#include "platform/FileSystem.h"

std::string PathAndReason(const std::string& path, int systemError) {
    if (systemError == 0) return path;
    return path + ": " + platform::ReasonText(systemError);
}

std::string CannotSaveMessage(const std::string& path, int systemError) {
    return "Cannot save " + PathAndReason(path, systemError);
}

// The wording of the title alone decides: a caller's own title that equals neither text gets the
// error picture.
DialogPicture PictureForTitle(const std::string& title, const DialogTexts& texts) {
    if (title == texts.InfoTitle) return DialogPicture::Info;
    if (title == texts.WarningTitle) return DialogPicture::Warning;
    return DialogPicture::Error;
}

MessageDialogRequest MessageDialogs::Compose(const std::string& msg, const std::string& title,
                                             std::array<bool, kButtonCount> visible) const {
    MessageDialogRequest request;
    request.message = msg;
    request.title = title;
    request.picture = PictureForTitle(title, texts);
    request.visible = visible;
    // The order must follow DialogButton, which indexes captions, hints and visible alike.
    request.captions = {texts.OkCaption, texts.YesToAllCaption, texts.YesCaption,
                        texts.NoCaption, texts.CancelCaption,   texts.AbortCaption};
    return request;
}

int MessageDialogs::ShowMessageDialog(const std::string& msg, const std::string& title, bool showOk,
                                      bool showYesToAll, bool showYes, bool showNo, bool showCancel,
                                      bool showAbort) {
    return Show(
        Compose(msg, title, {showOk, showYesToAll, showYes, showNo, showCancel, showAbort}));
}

int MessageDialogs::ShowErrorMessage(const std::string& msg) {
    // The flags stand for OK, Yes to all, Yes, No, Cancel and Abort, in that order; here only OK
    // shows.
    return ShowMessageDialog(msg, texts.ErrorTitle, true, false, false, false, false, false);
}

int MessageDialogs::ShowWarningMessage(const std::string& msg) {
    return ShowMessageDialog(msg, texts.WarningTitle, true, false, false, false, false, false);
}

int MessageDialogs::ShowInfoMessage(const std::string& msg) {
    return ShowMessageDialog(msg, texts.InfoTitle, true, false, false, false, false, false);
}

int MessageDialogs::AskWarningYesNo(const std::string& msg) {
    // Esc gives mrCancel although no Cancel button shows, so a caller can get three results.
    return ShowMessageDialog(msg, texts.WarningTitle, false, false, true, true, false, false);
}

int MessageDialogs::AskWarningYesNoCopy(const std::string& msg) {
    return AskWarningYesNo(msg);
}

int MessageDialogs::AskInfoYesNo(const std::string& msg) {
    return ShowMessageDialog(msg, texts.InfoTitle, false, false, true, true, false, false);
}

int MessageDialogs::AskWarningYesNoCancel(const std::string& msg) {
    return ShowMessageDialog(msg, texts.WarningTitle, false, false, true, true, true, false);
}

int MessageDialogs::AskInfoYesNoCancel(const std::string& msg) {
    return ShowMessageDialog(msg, texts.InfoTitle, false, false, true, true, true, false);
}

int MessageDialogs::AskWarningOkAbort(const std::string& msg) {
    // Esc gives mrCancel here, not mrAbort: a caller that tests for mrAbort alone would take Esc
    // as OK.
    return ShowMessageDialog(msg, texts.WarningTitle, true, false, false, false, false, true);
}

int MessageDialogs::AskUpdateEditedFiles(const std::string& msg) {
    MessageDialogRequest request =
        Compose(msg, texts.InfoTitle, {true, true, true, true, false, false});
    // The OK and Yes to all buttons are borrowed for the two answers that clear the files. Each
    // keeps its own result, so the button reading "No / Clear" returns mrYesToAll (10), which
    // means discard and not consent.
    request.captions[kOk] = texts.YesCaption + " / " + texts.ClearWord;
    request.captions[kYesToAll] = texts.NoCaption + " / " + texts.ClearWord;
    request.hints[kOk] = texts.UpdateClearHint;
    request.hints[kYesToAll] = texts.DiscardHint;
    request.hints[kYes] = texts.UpdateKeepHint;
    request.hints[kNo] = texts.KeepNoUpdateHint;
    const int result = Show(request);
    // Only a button the user pressed acts; anything else (Esc, the close box, a window that could
    // not be shown) keeps the edits as they are.
    if (result == mrOk || result == mrYes || result == mrYesToAll) return result;
    // The No button ends here as well, since its result is the same as the fallback.
    return mrNo;
}

int MessageDialogs::AskAboutKeptEdits(const std::string& msg) {
    MessageDialogRequest request =
        Compose(msg, texts.WarningTitle, {false, true, true, true, false, false});
    // Captions change but results do not: the discard button still returns mrYesToAll. OK stays
    // hidden, so mrOk is no answer here.
    request.captions[kYes] = texts.PutIntoArchiveCaption;
    request.captions[kNo] = texts.OpenFolderCaption;
    request.captions[kYesToAll] = texts.LetGoCaption;
    const int result = Show(request);
    if (result == mrYes || result == mrNo || result == mrYesToAll) return result;
    // mrNo is a real choice in this question (keep and open the folder), so an undecided end needs
    // a result of its own.
    return mrCancel;
}
