#pragma once

#include <functional>
#include <string>

class TFormKivch;
struct DeletionContext;

// The browser's own file tools on the main window: checksums of the listed files into the CRC
// column, the duplicate finder and the folder analysis. The files are read on worker threads; the
// window keeps painting, writes the results as they come and stops the run when the location
// changes or the program closes. The work is in tools/ListFileTools.
//
// Scope words: "neutral" (the selection when there is one, else every displayed item),
// "displayed", "selected".

void ComputeListChecksums(TFormKivch& form, const std::string& scope);
// The quick or the full finder by "[use quick deduplication routine]", then the marks and the
// message.
void FindDuplicates(TFormKivch& form, const std::string& scope);
void HashListedFiles(TFormKivch& form, const std::string& scope);
void CrcListedFiles(TFormKivch& form, const std::string& scope);
void AnalyzeFolders(TFormKivch& form, const std::string& scope);

// The kiv program's checks and comparisons (started without waiting).
void RunHashToolOnTaskList(TFormKivch& form, const std::string& action);
// target "*": the browser's location (the folder or the open archive).
void RunChecksumCommand(TFormKivch& form, const std::string& action, const std::string& target);
void RunHashToolOnSelection(TFormKivch& form, const std::string& action);
// The check file of a save action on an item extracted from the open archive (copy): written
// beside the archive, or where that folder takes no new file, in a folder the user picks; never
// among the extracted copies, which the program would take for edits of the archive.
void SaveChecksumOfArchiveItem(TFormKivch& form, const std::string& action,
                               const std::string& copy);
// The kiv program over the selection: the marked files of a folder; inside an archive the archive
// file itself (whole-archive backends, or nothing selected), else the selection extracted first
// for the run named extractKind (extractIndex below 0: nothing). start gets the quoted paths.
using EngineStart = std::function<void(DeletionContext& context, const std::string& files)>;
void RunEngineOnSelection(TFormKivch& form, const EngineStart& start, const char* extractKind,
                          int extractIndex);
void RunHashToolOnList(TFormKivch& form, const std::string& action);
void CompareFiles(TFormKivch& form);
void RunCompareCommand(TFormKivch& form, const std::string& target);
void CompareSelectedItems(TFormKivch& form);

// Connects the tool buttons and menu items of these commands.
void ConnectChecksumCommands(TFormKivch& form);
