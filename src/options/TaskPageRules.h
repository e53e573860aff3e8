#pragma once

#include "options/OptionsModel.h"

#include <functional>
#include <string>

// The archive and extract pages' handlers that keep their boxes consistent with each other: the
// boxes that lock each other, the output name fields, the custom tool's RAR panel and the ZPAQ
// path options. Each works on the option controls only; the windows forward to them.

// The page controls these handlers change besides the option controls (buttons, placeholders,
// the first tab's caption); added to the model so that the windows mirror them.
void AddTaskPageControls(OptionControls& controls);
// Gives the controls above and the boxes of this file their handlers.
void InstallTaskPageHandlers(OptionControls& controls, std::function<OptionsContext()> make);

// "Convert existing archives": the first tab's caption and the two conversion boxes follow it.
void CheckBoxConvertChange(OptionsContext& context);
// "TAR before": locks out separate archives, the original path and conversion.
void CheckBoxTarBeforeClick(OptionsContext& context);
// "Archive to original path": the output name gives way to its placeholder.
void ApplySameArchivePathOption(OptionsContext& context);
// "Add to separate archives": on, the job names each archive and the name fields only show;
// off, the name is made again from the current input row.
void UpdateSeparateArchiveControls(OptionsContext& context);
// The "..." choice of the output name: chosen is the full path the save dialog returned.
void ApplyChosenArchiveName(OptionsContext& context, const std::string& chosen);
// RAR as the custom tool, and its RAR5 box.
void cbRARClick(OptionsContext& context);
void cbRAR5Click(OptionsContext& context);

// The extract page's ZPAQ boxes by name: each stores its option, then locks the ones it excludes.
void ZpaqCheckBoxClick(OptionsContext& context, const std::string& name);
// "Extract to original path": the output folder gives way to its placeholder.
void ApplySameExtractPathOption(OptionsContext& context);
// The "..." folder choice of the extract page: the folder, always ending with "/" (empty: none).
std::string ChosenExtractFolder(const std::string& folder);
// The extract page's first tab: "Extract then move to destination" is offered unless the
// working directory mode (ComboBoxWD) is 5, "None".
void ApplyFirstExtractTab(OptionsContext& context, int workDirectoryMode);
// The console tab: the same box is disabled while scripts ignore it.
void ApplyConsoleExtractTab(OptionsContext& context);

// The caption of the archive page's first tab for a conversion or a new archive.
std::string FirstAddTabCaption(const OptionsContext& context, bool convert);
