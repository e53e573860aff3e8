#pragma once

#include "extract/ExtractRequest.h"

#include <string>

class TFormKivch;

// Encrypted archives are recognised before they are browsed, tested or extracted, and the user
// is asked for the password once, in the password window, instead of meeting a failing tool.

// The builders' inputs for the archive, from the settings, the listing and the password window.
extract::ExtractInputs ExtractInputsFromForm(TFormKivch& form, const std::string& archive);
// The same with the extract page's Function, Naming and zpaq boxes (all revisions, overwrite):
// what a command made from the page (its console text, script, launched task or schedule) runs
// is the choice the page shows.
extract::ExtractInputs ExtractPageInputs(TFormKivch& form, const std::string& archive);

// -1 not tested, 0 not encrypted (or testing is off), 1 encrypted, 2 encrypted and the prompt
// was cancelled, 3 the probing tool cannot be started (no sign of encryption: the task itself
// reports the tool), 4 the tool says the archive is damaged or incomplete (said to the user,
// with the tool's words, unless context is "open"). context "open": the archive open in the
// browser (no prompt, no message); "closed": ask.
int DetectEncryption(TFormKivch& form, const std::string& archive, const std::string& context);
// Whether the archive is encrypted, asked quietly (no prompt, no message, whatever the settings
// say of the test): a script, which never holds a password, leaves such an archive out.
bool ArchiveIsEncrypted(TFormKivch& form, const std::string& archive);
// A damaged or incomplete archive, in one sentence with the tool's words; a RAR archive that this
// system cannot read (RarUnreadableHere) is said to be one.
void ReportDamagedArchive(TFormKivch& form, const std::string& archive, const std::string& words);
// True when the file carries the RAR signature and the installed 7-Zip has no RAR decoder.
bool RarUnreadableHere(TFormKivch& form, const std::string& archive);
// The probe of an archive about to be extracted, started while the program still readies itself;
// the next DetectEncryption of that archive reads its answer, any other question drops it.
void StartEncryptionProbeAhead(TFormKivch& form, const std::string& archive);
void DropEncryptionProbeAhead(TFormKivch& form);
// Whether the password window holds a password or a keyfile for the next task.
bool PasswordGiven(const TFormKivch& form);
// The password and keyfile forgotten (the next task asks again), the indicators updated.
void ForgetPassword(TFormKivch& form);
// One showing of the password window: 0 accepted, 1 cancelled, -1 show it again.
int ShowPasswordDialog(TFormKivch& form);
// The password buttons of the archive page (then the task summary follows; 0 accepted, 1
// cancelled) and of the extract page: the window until it is answered.
int BtnPasswordArchiveClick(TFormKivch& form);
void BtnPasswordExtractClick(TFormKivch& form);
void ConnectPasswordButtons(TFormKivch& form);
// The window until it is answered, then a relist of the open archive when nothing was listed.
int AskPasswordAndRelist(TFormKivch& form);
void SetPasswordDialogOpenMode(TFormKivch& form);
void SetPasswordDialogCreateMode(TFormKivch& form);
bool ShouldSkipPasswordPrompt(TFormKivch& form, const std::string& location);
// Before an operation on the open archive: 0 go on, -1 cancelled.
int AskPasswordIfEncrypted(TFormKivch& form);
// After the first listing of an opened archive: 0 done, -1 skipped, cancelled or not opened.
int CheckEncryptionOnOpen(TFormKivch& form);
// An archive whose listing failed after the password question: the error (text 850 and the
// tool's own words), the password fields emptied, and the browser back where it was.
void ReportArchiveNotOpened(TFormKivch& form, const std::string& archive);
// The same with the tool's words at hand; damaged: the archive is reported as damaged or
// incomplete instead.
void ReportArchiveNotOpened(TFormKivch& form, const std::string& archive, const std::string& words,
                            bool damaged);
// The prompt for an existing archive, captioned with its name and, when the tool said the
// archive is encrypted, with that; else as an archive that may be password protected: 0
// accepted, 1 cancelled. For the open archive (forOpenArchive) a browser that listed nothing
// lists it again with the password; a run on an archive that is not open leaves the browser be.
int PromptForArchivePassword(TFormKivch& form, const std::string& archive,
                             bool saidEncrypted = false, bool forOpenArchive = true);
