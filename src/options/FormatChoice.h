#pragma once

#include "options/OptionsModel.h"

#include <cstdint>
#include <string>

// The archive page's format choice: the per-format panels and switches, the level list, the
// output name and the task summary.

// Sets the page up for the format whose cbType text is format.
void SetArchiveFormatUI(OptionsContext& context, const std::string& format);

// The picture beside the volume list, from the cbSplit choice.
void UpdateSplitIcon(OptionsContext& context);

// The default output base name (folder and name, no extension) for the cbType text format and
// add-list row row (0, or past the end: the current row); name is kept when the list is empty.
void DefaultArchiveName(OptionsContext& context, std::string& name, const std::string& format,
                        int row);
// Only the file name part of DefaultArchiveName, starting from the archive page's file name.
std::string DefaultArchiveFileName(OptionsContext& context, const std::string& format);
// base with ".tar" (when TAR before is checked) and the format's extension.
std::string ComposeArchiveName(OptionsContext& context, const std::string& base);
// A name that already ends with what ComposeArchiveName appends (letter case aside) is that
// archive's name: it loses that ending, so that composing gives the name back. True when so.
bool StripComposedExtension(OptionsContext& context, std::string& name);
// The output name's change handler: a name that is not the composed one is split again into
// the output folder and the base name (known archive extensions and ".tar" removed).
void EditAddNameChange(OptionsContext& context);

// Single-stream formats take one input: with more, TAR before is checked and the list saved.
void SyncConvertOptions(OptionsContext& context, int64_t folderCount);
// The same with the add list's folder total.
void SyncConvertOptions(OptionsContext& context);
// After a recount: a single-stream format with several inputs or a folder turns "TAR before" on
// (the convert/separate rule with the recounted folder total).
void ApplySingleStreamRule(OptionsContext& context, int64_t folderCount);

void LoadSevenZipLevelText(OptionsContext& context);
void SelectStoredSevenZipLevel(OptionsContext& context);
// Rebuilds cbLevel for a backend key.
void FillLevels(OptionsContext& context, const std::string& key);
// The main window's caption and the task details for the cbType text format.
void UpdateTaskSummaryCaption(OptionsContext& context, const std::string& format);
// The status label's hint: summary, description, input, output and free space.
void BuildAddStatusHint(OptionsContext& context);

// The custom panel from the most recent custom executable; the cabinet preset.
void ApplyRecentCustomCommand(OptionsContext& context);
void pcustmakecabClick(OptionsContext& context);
// Moves or puts executable at the top of the recent custom executables.
void AddRecentCustomCommand(OptionsContext& context, const std::string& executable);

// The level choice of the 7z-family panel: remembered per format, then the lists refilled.
void StoreLevelForFormat(OptionsContext& context);
// The archive page's output folder with the name fields following it.
void SetArchiveOutputFolder(OptionsContext& context, const std::string& folder);
