#pragma once

#include <string>

class TFormKivch;

// The archive and extract pages' own handlers on the main window: the output name and folder
// choices, the job-list menu buttons, the status labels and the tabs that set a box before they
// open. The rules they apply live in options/TaskPageRules.

// Connects the handlers; once, after the option controls are bound.
void ConnectTaskPageHandlers(TFormKivch& form);

// The save dialog for the archive to create (the format's extension offered); 0 and the chosen
// path, or -1 when cancelled.
int ChooseArchiveName(TFormKivch& form, std::string& chosen);
void ButtonEditNameAddClick(TFormKivch& form);
void ButtonEditNameOutExtractClick(TFormKivch& form);
