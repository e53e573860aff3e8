#pragma once

#include "create/ArchiveUpdate.h"
#include "platform/ArchiveWriterLock.h"
#include "platform/RunJournal.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TFormKivch;

// Adding files to the archive open in the browser: the archive page in update mode, and the
// steps around the job's run that put new files into the folder the browser shows (archivers
// add at the root) while same-named root entries wait in a staging folder inside the archive.

// -1 file system, 0 updatable, 1 updatable because editing other types is allowed, 2 not.
int GetUpdatability(TFormKivch& form);
// False after the not-supported warning.
bool CheckUpdatable(TFormKivch& form);
// Sets the archive page up to add (addOnly) or update files in the open archive. Always true.
bool PrepareUpdateOpenArchive(TFormKivch& form, bool addOnly);
// The update panel of the archive page: shown for an update (enable false), hidden otherwise.
void SetUpdateModeLayout(TFormKivch& form, bool enable);
// The archive page's output names the archive the user opened while the open archive is updated
// (the archive a staged TAR stands for).
void ShowUpdatedArchiveName(TFormKivch& form);

// The folder of the archive the browse view shows; empty at the root or in the flat view.
std::string ShownArchiveFolder(TFormKivch& form);

// What the steps before the run hand to the steps after it: the staging folder inside the
// archive, the archive folder the browser shows and the root entries moved aside.
struct UpdateStaging {
    std::string name;
    std::string folder;
    // The entries are moved in the archive step by step (a folder shown, a type that stages).
    bool steps = false;
    create::StagingRecord progress;
    std::unordered_set<std::string> paths;
    // Written down while entries are away from their places (a killed run is undone later).
    platform::JournalEntry record;
    // The archive's one writer from the first step to the last.
    std::unique_ptr<platform::ArchiveWriter> writer;
    // The steps after the run were taken (they are taken once).
    bool finished = false;
};

// Steps 1/4 and 2/4 before the run: false when the user refused to overwrite, when another run
// rewrites the archive, or when the entries could not be moved aside with the way back recorded
// (the user is told why). programWrites: the program writes the files into the folder shown
// itself (a TAR), so no entry moves.
bool PrepareArchiveUpdate(TFormKivch& form, UpdateStaging& staging, bool programWrites);
// Steps 3/4 (new entries into the folder, only after a good run) and 4/4 (staged entries back),
// once.
void FinishArchiveUpdate(TFormKivch& form, UpdateStaging& staging, int buildResult, int exitCode);
