#pragma once

class TFormKivch;

// At start: what runs killed before their end left (temporary files, staging folders, entries
// moved aside inside an archive) is removed or put back, and the user is told what concerned
// their data.
void PutRightEndedRuns(TFormKivch& form);
