#pragma once

#include "extract/RepairCommands.h"

#include <string>
#include <vector>

class TFormKivch;

// List, information, details and test runs on archives, shown by the task window, and the repair
// and recovery-record commands. Each builds the backend's command and runs it through RunTask.

// One task on archive by the command its backend's builder makes ("UNKIV": the Kiv engine's test
// of the archive's streams, whatever the mode); the task's exit code, -1 when nothing ran. Entries,
// when given, are the chosen items of scope "selected" in place of the listing's marked rows.
int RunArchiveCheck(TFormKivch& form, const std::string& archive, const std::string& backend,
                    const std::string& mode, const std::string& scope,
                    const std::vector<std::string>& entries = {});
// One task on the archive open in the browser; scope "all", "displayed" or "selected" (the
// entries given, else the listing's marked rows).
void ListOrTestOpenArchive(TFormKivch& form, std::string mode, const std::string& scope,
                           const std::vector<std::string>& entries = {});
// One task per selected file of the file browser. "batchtest" and "batchlist" write each result
// ("OK", "Error", "Task halted by the user", or empty when nothing ran) into column 11. Nothing
// selected, or a file no backend of the mode reads, is said.
void BatchListOrTest(TFormKivch& form, std::string mode);
// One task per archive file, in order: "list", "info" or "test" (a folder: the archives it holds).
// The exit code of each, -1 where nothing ran; the archives the mode cannot do are said first,
// with why, and not run (their -1 come first).
std::vector<int> ListOrTestArchiveFiles(TFormKivch& form, const std::string& mode,
                                        const std::vector<std::string>& paths);
// The test (or another mode) of the open archive, or of the selected files in the file browser.
void TestArchives(TFormKivch& form, const std::string& mode = "test");
// The input sizes a run reports: selected rows, displayed rows, or the archive with its volumes.
int64_t SumSelectedSizes(TFormKivch& form);
int64_t SumDisplayedSizes(TFormKivch& form);
int64_t SumArchiveSetSize(TFormKivch& form);
// What a rar action reads of the custom panel and the settings; commentFile for "c".
extract::RarActionOptions RarActionOptionsOf(TFormKivch& form, const std::string& commentFile = "");
// Runs a built rar action in the task launcher with its standard-input password.
int RunRarAction(TFormKivch& form, const extract::ExtractResult& out);
// "r" repair, "rr" recovery record, "c" comment (RAR only).
void RepairArchive(TFormKivch& form, const std::string& action);
// The menu items and buttons of these commands.
void ConnectArchiveChecks(TFormKivch& form);
