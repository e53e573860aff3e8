#pragma once

class TFormKivch;

// zpaq takes its key only on its command line, where other users of this computer can read it
// while zpaq runs: before such a run the user is told so and chooses Continue or Cancel, once a
// task (platform::StartQuestionTask) however many zpaq runs it starts. Installed for every
// program start while the window lives.
void InstallKeyExposureQuestion(TFormKivch& form);
