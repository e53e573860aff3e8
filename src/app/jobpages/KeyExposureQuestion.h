#pragma once

class TFormKivch;

// zpaq takes its key only on its command line, where other users of this computer can read it
// while zpaq runs: before the first such run the user is told so once and chooses Continue or
// Cancel. Installed for every program start while the window lives.
void InstallKeyExposureQuestion(TFormKivch& form);
