#pragma once

#include <string>

class TFormKivch;

// The command-line runs that do one task with the main window hidden and then end the program
// without saving anything: extraction, listing and testing, the browse instances, the command
// prompt, secure deletion and comparison, and the comment, language and reset switches. Every
// item is taken as a full path. The run's exit code is 0 only when every task ended with 0, else
// the last non-zero code; a run refused before its task ends with 2.

// A refused run says why in one line on standard error ("tessaro: SWITCH: WHAT"), once a run.
void ReportRefusal(TFormKivch& form, const std::string& what);
// The same for an item: its name, then why it was refused.
void ReportRefusedItem(TFormKivch& form, const std::string& item, const std::string& why);

// True when the first argument is a one-shot switch: its run is over and the window closed.
bool RunOneShotSwitch(TFormKivch& form);

// destination "" (each archive's own folder), "simple" (argument 2 is the folder, argument 3 the
// archive) or "askto" (a folder dialog); folderRule "", "smart" or "newfolder"; deleteAfterRule
// "complete" or "ignore".
void ExtractFromCommandLine(TFormKivch& form, const std::string& destination,
                            const std::string& folderRule, const std::string& deleteAfterRule);
// For a one-shot extraction, the first archive's encryption probe, started while the windows are
// readied; the extraction reads its answer.
void StartProbeAheadOfExtraction(TFormKivch& form);
// mode "l" lists, "t" tests, each archive in the task window.
void ListOrTestFromCommandLine(TFormKivch& form, const std::string& mode);
// A new instance of the running program with switchWord and path, not waited for: 0 started,
// 2 refused by the command check (after the warning), 127 when it cannot be started.
int StartProgramInstance(TFormKivch& form, const std::string& switchWord, const std::string& path);
// One new instance of the program per item, not waited for.
void BrowseArchivesFromCommandLine(TFormKivch& form);
void BrowseAsArchiveFromCommandLine(TFormKivch& form);
void BrowsePathFromCommandLine(TFormKivch& form);
void CommandPromptFromCommandLine(TFormKivch& form);
// The kiv engine: WIPE on the existing items after the question (waited for), COMPARE on two
// items (not waited for).
void WipeFromCommandLine(TFormKivch& form);
void CompareFromCommandLine(TFormKivch& form);

// "-add2preset NAME items..." and "-add2custom FILE items...": the archiving page with the
// existing items and the preset or settings file loaded; the page then serves this job only.
// False when the first argument is neither switch.
bool ArchiveFromCommandLine(TFormKivch& form);
