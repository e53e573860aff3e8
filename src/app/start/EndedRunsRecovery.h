#pragma once

class TFormKivch;

// At start: what runs killed before their end left (temporary files, staging folders, entries
// moved aside inside an archive) is removed or put back, and the user is told what concerned
// their data.
void PutRightEndedRuns(TFormKivch& form);

// Once a start has its main window up: the edits that windows of ended instances saved in their
// previews are named, each set once, and put into their archive, kept where they are for the
// user (their folder shown) or let go, as the user answers; unanswered, the next start asks
// again. A run that ends by itself (a one-shot task) leaves them for such a start.
void TakeOverEndedWindowsEdits(TFormKivch& form);
