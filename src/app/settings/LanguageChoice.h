#pragma once

#include <string>

class TFormKivch;

// Choosing the program's language: the settings page's list, the open dialog and the
// "-tessarolanguage" switch. A change stores the name and closes the main window, which saves it in
// conf.txt; the texts are loaded by the next start.

// The list's items, the current name in it and the handlers of the controls that lead to it.
void ConnectLanguageControls(TFormKivch& form);
// Shows the stored language name in ComboBoxLanguage, without running its handler.
void ShowLanguageChoice(TFormKivch& form);
// Stores the normalised name as the language and closes the main window (which saves conf.txt).
void SetLanguage(TFormKivch& form, const std::string& name);
// Lets the user pick a language file; a confirmed pick sets it and restarts the program.
void BrowseLanguageFile(TFormKivch& form);
