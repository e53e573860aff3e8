#pragma once

#include <string>
#include <vector>

class TFormKivch;

// One archive extracted straight into a folder (the command line's one-shot extraction, paste,
// conversion), split files joined and files looked into with the Kiv engine. The extraction goes
// through the one staged job of ExtractJobRun.

// Extracts archive into outDir (mode "extract" or "convert"); items: the entries to take, empty
// for everything. A file that is no archive opens in a new instance of the program. 0 extracted,
// 1 handed to a new instance, 2 the extraction failed or was skipped, -1 nothing ran.
// twoStepSubPath: only the content of that entry folder ("docs/", "*" the root) reaches outDir.
int ExtractArchiveDirect(TFormKivch& form, const std::string& archive, const std::string& outDir,
                         const std::string& mode, const std::vector<std::string>& items = {},
                         const std::string& twoStepSubPath = "");

// The join of the current row's split file; RunJoinCommand joins the set whose first volume is
// first into a file beside it.
void JoinSplitFiles(TFormKivch& form);
int RunJoinCommand(TFormKivch& form, const std::string& first);

// kind "HEXPREVIEW" or "TEXTPREVIEW": the marked files of the file browser, or the open archive
// (its file, or its selected items through a preview extraction).
void PreviewFile(TFormKivch& form, const std::string& kind);
// Starts the engine's preview of file ("*": the open archive) without waiting; false when refused.
bool BuildPreviewCommand(TFormKivch& form, const std::string& kind, const std::string& file);
// "Info and comments": the details of the selected archives, or of the open archive.
void ShowDetails(TFormKivch& form);

// The menu items of previews, details and joins.
void ConnectDirectExtraction(TFormKivch& form);
