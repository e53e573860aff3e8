#pragma once

#include <string>

class TFormKivch;

// The Help and About settings pages: the project's web pages, the local help file, the plug-in
// folders and the check of the shipped programs.

// The plug-in states, the remove buttons and the About text, afresh.
void UpdateAboutPage(TFormKivch& form);
// Hashes the shipped programs and shows the outcome (info: all match; warning: the report).
void VerifyBinaries(TFormKivch& form);
// Hands the project's page (its base address + page) to the opener.
void OpenProjectPage(TFormKivch& form, const std::string& page);
// Hands the local help file (ShareFolder + "tessaro_help.pdf") to the opener; a warning naming
// the file when it is missing.
void OpenLocalHelp(TFormKivch& form);

// The settings page of the subject, then its web page.
void OpenUpdatesPage(TFormKivch& form);
void OpenPluginsPage(TFormKivch& form);
void OpenThemesPage(TFormKivch& form);
void OpenTranslationsPage(TFormKivch& form);

// The buttons of both pages and the "?" menu's items.
void ConnectAboutPage(TFormKivch& form);
