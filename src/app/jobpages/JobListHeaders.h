#pragma once

class TFormKivch;

// The column captions of the archiving and extraction lists in the running language.
void SetJobListHeaders(TFormKivch& form);
