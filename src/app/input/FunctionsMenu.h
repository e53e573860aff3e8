#pragma once

#include <string>
#include <vector>

class TFormKivch;

// The functions menu: the A-Z items pmfun1 .. pmfun35, the F12 prompt and the one routine that
// runs a function by its caption (the navigation tree uses it too).

// Runs the command whose caption equals caption exactly; a caption that matches none does
// nothing.
void RunFunctionByCaption(TFormKivch& form, const std::string& caption);
// True when the command name of the function table has its routine.
bool HasFunctionCommand(const std::string& command);
// The 35 function captions in the order the menu shows them (sorted by the locale).
std::vector<std::string> SortedFunctionCaptions(TFormKivch& form);
// Gives pmfun1 .. pmfun35 the sorted captions, once at the first show.
void SetFunctionsMenuCaptions(TFormKivch& form);
// The settings pages on page n (1 General ... 7 Help).
void ShowSettingsOnPage(TFormKivch& form, int page);
// The F12 prompt: only while the browser is shown.
void F12Execute(TFormKivch& form);

void ConnectFunctionsMenu(TFormKivch& form);
