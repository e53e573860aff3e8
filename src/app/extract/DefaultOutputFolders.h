#pragma once

#include <initializer_list>
#include <string>

class TFormKivch;

// The default output folders of the archive and extract pages: the items and labels that show
// them, and the archive page's command that sets or drops its default.

// Captions items and label with pageText + " > " + "Always use default output path" + folder,
// or + "Set default output path" when folder is empty; the items are ticked when it is set.
void ShowDefaultOutputFolder(TFormKivch& form, int pageText, const std::string& folder,
                             std::initializer_list<const char*> items, const char* label);

// A set default is dropped; otherwise the folder dialog asks for one, which becomes the archive
// page's output folder and the default.
void UseDefaultArchiveFolder(TFormKivch& form);

// mdefaultarchive and the settings page's two default-folder links.
void ConnectDefaultOutputFolders(TFormKivch& form);
