#pragma once

#include "create/Conversion.h"
#include "create/CreateCommand.h"

#include <functional>
#include <map>
#include <string>

class TFormKivch;

// The first stage of a creation job with "Convert existing archives": every archive of the input
// list is extracted into a folder the job makes beside it, and the row then names the folder of
// the archive's entries (or what the chosen format takes of it). The folders are removed at the
// end of the job.

struct ConversionStageResult {
    bool goOn = true;       // false: the job ended here (the page was left or stays)
    bool leavePage = false; // the job ended and the page is to be left
    int failedRuns = 0;     // extractions that failed
    create::ConversionRecord record;
    // The rows the stage made, by their paths.
    std::map<std::string, create::ConvertedSource> convertedRows;
};

// ensureWritable: the output folder check of the job (false ends it).
ConversionStageResult RunConversionStage(TFormKivch& form,
                                         const std::function<bool()>& ensureWritable);
// Asks (with "Verbose" on) and removes the folders the stage made. Those that could not be
// removed are named; returns how many stayed (none when the user chose to keep them).
int CleanConversionFoldersOnForm(TFormKivch& form, create::ConversionRecord& record);
