#pragma once

#include "platform/ArchiveWriterLock.h"
#include "util/MessageDialog.h"

// What a run that rewrites an archive says or asks once it has taken the archive's writer lock,
// before anything is written: the one check every road that rewrites an archive calls.

// Whether the run may go on. It may not when another run writes the archive or the archive is
// refused (said as an error, or as a warning where the road warns), nor when no record of the
// run can be written (a start after a kill could not put right what it leaves) and the user
// does not say Yes when asked. Lock problems noted so far are said first, once.
bool MayRewriteArchive(const platform::ArchiveWriter& writer, MessageDialogs& dialogs,
                       bool refusalIsError);

// The lock problems noted and not said yet, in one warning; nothing when there are none.
void SayLockProblems(MessageDialogs& dialogs);
// Those words, one paragraph each; empty when there are none.
std::string LockProblemsText();

// Whether the archive a change of its entries goes into is there, a regular file; said as an
// error when not (a tool handed a missing archive makes a new, empty one).
bool ArchiveStillThere(const std::string& archive, MessageDialogs& dialogs);

// Why a tool's change of archive failed, in words naming what stood in its way: the tool's
// stall (stalled: the run's words for it), the archive's read-only folder, or its full disk;
// empty when none of them tells. The words begin with shown, the archive as the user knows it
// (a staged TAR's compressed archive).
std::string WhyArchiveChangeFailed(const std::string& shown, const std::string& archive,
                                   const std::string& stalled);
