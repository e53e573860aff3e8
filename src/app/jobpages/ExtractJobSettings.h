#pragma once

#include "extract/ExtractJob.h"

class TFormKivch;

// What every extraction of the main window takes from the settings and the extract page, whether
// it runs now or is written into a script.

// The job options as the settings and the extract page give them.
extract::ExtractJobOptions ExtractJobOptionsFromForm(TFormKivch& form);

// The busy window and its Stop, and the way back to the window's thread, for one piece of long
// work: the listing that checks what a run wrote, when it has ended.
extract::WorkAwayFromWindow LongWorkAwayFromWindow(TFormKivch& form);
