#pragma once

#include <string>
#include <vector>

struct AppState;
class TFormKivch;

// The second stage of a multi-selection: the program started by the collector with a
// second-stage switch and the list folder. The handler sets its page up, takes the listed items
// and either leaves the page to the user (collecting late items every 250 ms) or runs the job.

// True when argument 1 is a second-stage switch; its handler has then run.
bool RunSecondStageSwitch(TFormKivch& form);

// One collection pass: the listed items into the archive or extract page that is shown.
void CollectMultiInstanceItems(TFormKivch& form);
// Stops the collection and deletes the pending list folder, when there is one (before a job
// runs, when its page is left, when the program closes).
void CancelPendingWorkFolder(AppState& state);
// Before conf.txt is written: the 7z and ZIP defaults a preset changed for its job go back.
void RestoreCollectedPresetDefaults(TFormKivch& form);

// Before a command-line job changes "Extract to new folder" or the redundant-folder rule: the
// closing program writes the values from before into conf.txt.
void KeepExtractFolderOptionsOutOfConf(AppState& state);
// A destination word of the extraction starts: "here", "smart", "folder", "newfolder" set the
// new-folder options; "downloads", "documents", "desktop" and "bookmark1".."bookmark8" the output
// folder; "neutral" nothing.
void ApplyExtractDestination(TFormKivch& form, const std::string& destination);
