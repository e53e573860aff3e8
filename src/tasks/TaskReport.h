#pragma once

#include "tasks/LauncherTexts.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TaskOutput;

// What the task window says and writes at the end of a run: the exit-code text, the job log and
// task definition files, the quiet result of an information listing, the error hints and the
// "Delete input" command.

// The text of an exit code; "Task halted by the user" whenever the user stopped the task; a tool
// a signal ended, that signal by the system's name.
// commandLine follows the text of code 7 (give it with its passwords masked).
std::string GetExitCodeText(int32_t code, bool stopRequested, const std::string& commandLine,
                            const LauncherTexts& texts);

// Why a tool never started, said so that the user can act on it: a program of the program's own
// tool folders (".../res/bin/quad/bcm") that is not there yet "cannot be started until a
// compatible program is placed in its res/bin/quad/ folder"; any other, its name and the
// system's reason.
std::string CannotStartText(const std::string& program, const std::string& reason);

// "yyyymmdd_hh.nn.ss_job_log.txt" and "yyyymmdd_hh.nn.ss_job_definition.txt" for a local time.
std::string ProposedJobLogName(std::time_t now);
std::string ProposedJobDefinitionName(std::time_t now);

// What the status page shows when the log is saved.
struct JobLogCaptions {
    std::string action;   // LabelAction
    std::string sentence; // l1, l2, a blank, l3, l4, l5
    std::string input;    // LabelInfo1
    std::string output;   // LabelInfo2
    std::string state;    // l6
    bool benchmark = false;
    std::vector<std::string> benchLines; // LabelBench1 .. LabelBench4
};
// The job log's content: byte-order mark, report rows, an empty line and the captions; every
// line ends with LF. Rows are shown text (DisplayText), so the file is valid UTF-8.
std::string ComposeJobLog(const std::vector<std::string>& reportRows, const JobLogCaptions& c,
                          const LauncherTexts& texts);
// The task definition: byte-order mark and the command line (passwords masked) with LF.
std::string ComposeJobDefinition(const std::string& commandLine);

// The tool's own words when its output, or the tail of its error output, says the password is
// wrong ("Data Error in encrypted file. Wrong password?", zpaq's "password incorrect"), without
// the entry they name; empty when it does not say so.
std::string WrongPasswordWords(const TaskOutput& output, std::string_view errors = {});
// What the status adds after a failed test, listing or extraction: those words; when the tool
// names no cause but was given a password, the hint that another password may be needed; else
// nothing.
std::string WrongPasswordStatus(const TaskOutput& output, bool passwordGiven,
                                const LauncherTexts& texts, std::string_view errors = {});

// The exit code of a run of the backend's tool that ended with 0 although its words say the
// archive is damaged (ExitCodeWithDamageWords): 7-Zip's 1, zpaq's 2; the 1 of a single-stream
// tool (zstd, brotli, lzip) that named damage, 2.
// The exit code of a failed run whose disk failed its writes: an error (2), as 7-Zip says it,
// for a tool's own codes for it (zstd's 70 and 93) and for the 1 of a tool reading an archive
// (brotli's, lzip's and zpaq's 1 is no 7-Zip warning); any other code stays.
int ExitCodeOfDiskFailure(int32_t exitCode, bool readsArchive);
// The last lines of a run's output, one a line, at most about 16 KB of them.
std::string OutputTailOf(const TaskOutput& output);
int ExitCodeAfterDamageWords(int32_t exitCode, const std::string& backend, const TaskOutput& output,
                             std::string_view errors);
// The status of a failed run whose tool named damage to its archive, on its error output (a tool
// other than 7-Zip) or among its output lines: the exit code, the sentence that says the archive
// is damaged or incomplete and the first line of the tool that says so; "" when no line says so,
// or one asks for a password.
std::string DamagedArchiveStatus(const TaskOutput& output, std::string_view errors,
                                 int32_t exitCode, const std::string& archive);

// What a failed tool said of its failure, as the status says it: the exit code and the damage it
// named (DamagedArchiveStatus), or its words that the password is wrong ("2: Wrong password");
// "" when it said neither.
std::string ToolFailureStatus(const TaskOutput& output, std::string_view errors, int32_t exitCode,
                              const std::string& archive);

// Why the Kiv engine refused or failed, in its own words: its last "kiv: " line on its error
// output, without that head ("unsafe entry name: ../x"); "" when it wrote none.
std::string EngineRefusalWords(std::string_view errors);
// The Kiv engine's refusal as the status says it: "2: link leads outside the target: kv/sub/out";
// "" for another backend, or where the engine named no reason.
std::string EngineRefusalStatus(std::string_view backend, int32_t exitCode,
                                std::string_view errors);

// The error hints shown by "Hints about the error".
std::string ErrorHintsText(int mode, bool outputHasFileName, bool stopRequested,
                           const LauncherTexts& texts);

// The quiet result of an information listing (7-Zip's "l" output as report rows).
struct QuietListingResult {
    std::string comment; // lines of a comment of several lines separated by CR
    std::string message; // the information message (empty for a comment query)
    bool readable = true;
};
// inputCopy: the program's own copy the tool listed in place of inputPath, named as inputPath;
// heldPacked: the packed size of what the user holds, where the listing's is the copy's.
QuietListingResult ReadQuietListing(const std::vector<std::string>& reportRows,
                                    const std::string& inputPath, bool commentQuery, int byteUnit,
                                    const LauncherTexts& texts, const std::string& inputCopy = "",
                                    std::optional<uint64_t> heldPacked = std::nullopt);

// "Delete input": the engine's command words for a kind ("RECYCLE", "QUICK", "ZERO", or the
// secure level of wipeLevel 0..4). Empty when the input must not be deleted (empty, a folder
// path ending with "/", or a name the file-name rules reject).
enum class WipeKind {
    Recycle,
    Quick,
    Zero,
    Secure
};
std::string WipeWord(WipeKind kind, int wipeLevel);
std::vector<std::string> WipeCommand(const std::string& programFolder, const std::string& input,
                                     WipeKind kind, int wipeLevel);

// The four benchmark lines from 7-Zip's benchmark report: the CPU line, the compiler line, the
// total line and the rating.
std::vector<std::string> BenchmarkLines(const std::vector<std::string>& reportRows);
