#pragma once

#include "options/OptionsModel.h"

#include <string>

// The archive page's output name fields, made from its input list.
namespace create {

// EditAddFilepath, EditAddFilename and EditAddName from the first input: its folder (the desktop
// folder for an empty list, or defaultAddPath when the "Default add" menu item is checked).
void SetDefaultArchiveName(OptionsContext& context, const std::string& desktopFolder,
                           bool useDefaultAddPath, const std::string& defaultAddPath);
// The name fields of separate archives for data row row (1-based): the output folder stays.
void NameSeparateArchive(OptionsContext& context, int row);

} // namespace create
