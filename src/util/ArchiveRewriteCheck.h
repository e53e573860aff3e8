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
