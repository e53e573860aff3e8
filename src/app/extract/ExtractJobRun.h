#pragma once

#include "app/jobpages/ExtractJobSettings.h"
#include "extract/ExtractJob.h"

#include <functional>
#include <string>
#include <vector>

class TFormKivch;

// The extraction job with the main window's parts: the password prompt, the task window, the
// questions and the caption. Every archive goes through the staging road of extract::.

// What the job takes of each archive: everything, or the items of a scope of the open archive
// (its listing's rows, or the entry paths given here for "selected").
struct ExtractJobScope {
    std::string word = "all"; // "all", "displayed" or "selected"
    std::vector<std::string> entries;
    bool direct = false; // direct extraction: the Kiv engine restores attributes
};

// Runs one built extraction command through the task launcher (RunTask) as the job does: the
// pending password, the console mode of the build, the task named after view, the list file
// removed afterwards. The entries the tool named as failed come back with its exit code.
extract::ToolRun RunBuiltExtraction(TFormKivch& form, const extract::ExtractResult& built,
                                    const extract::ToolRunView& view);
// The job's hooks that belong to the window: the run above, waits in the event loop, warnings,
// the overwrite question, the texts and the long work below. Callers add the build and what else
// their road needs.
extract::ExtractJobHooks FormExtractHooks(TFormKivch& form);
// The long work of a job (an archive's private copy and its check listing) away from the
// window's thread, with the busy window and its Stop; what must happen on the window's thread
// is handed back to it.
void AddLongWorkHooks(TFormKivch& form, extract::ExtractJobHooks& hooks);

// Extracts the archives into the output folder, one after another; the outcome also lands in
// the program's job state.
extract::ExtractJobResult RunExtractJob(TFormKivch& form, const std::vector<std::string>& archives,
                                        const std::string& outputFolder,
                                        const extract::ExtractJobOptions& options,
                                        const ExtractJobScope& scope = {});

// "Delete archive after extraction": the archives of a job in which every archive succeeded,
// every volume of each, after the question unless it is switched off; otherwise the error box of
// kept originals.
void DeleteSourcesAfterExtraction(TFormKivch& form, const extract::ExtractJobResult& result);

// The extraction of the extract page: every archive of the list, or the open archive at the
// scope its items were taken, into the page's output folder (the first archive's folder when
// empty); whole archives are deleted afterwards on request. False when nothing ran.
bool RunExtractionOfPage(TFormKivch& form);

// The extract page's OK: every archive of the extraction list into the page's output folder (the
// first archive's folder when empty), the sources deleted on request, then back to the browser,
// or the program closes when it serves a command-line job.
void RunExtractJobFromPage(TFormKivch& form);

// The page's Function (extract, list, test...) goes back to plain extraction after each start,
// before the state is saved: no later run takes a list or a path-less extraction for granted.
void ResetExtractAction(TFormKivch& form);

// The one-shot extraction starts "-ext2here", "-ext2newfolder", "-ext2smart", "-ext2folder" and
// "-ext2neutral" with the options "-i", "-o FOLDER" and "-p PASSWORD" before the archives (or
// folders of archives). False when the command line is no such start; otherwise the job has run
// and the program ends with its exit code. notExtracted is told of each archive that was not
// extracted with no failing tool to say so (its password not given, no command built).
bool ExtractFromCommandLine(TFormKivch& form,
                            const std::function<void(const std::string&)>& notExtracted = {});
