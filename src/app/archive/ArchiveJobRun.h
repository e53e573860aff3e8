#pragma once

#include "create/CreateCommand.h"

#include <functional>
#include <string>
#include <vector>

class TFormKivch;

// The archive page's job on the main window: the creation job with its window parts, the run of
// a built creation command through the task launcher, and the "-add2..." starts of the command
// line that fill the page and start the job at once.

// The builders' inputs from the option model, the input list and the password window.
create::CreateInputs CreateInputsOf(TFormKivch& form);
// Runs a built creation command (its words) in the task launcher; the exit code, -1 refused.
// inputsDone, when given, is called once the tool has ended, before its end is shown: the run's
// own input (the TAR of a TAR stage) goes then.
// afterMade, when given, is called once what the tool made was looked at, before the end is
// shown: what the archive still needs (a staged TAR compressed into the archive it stands for);
// it returns why that failed, in words, and the run then fails.
int RunCreateCommand(TFormKivch& form, const create::CreateCommand& command,
                     const std::function<void()>& inputsDone = {},
                     const std::function<std::string(int32_t& exitCode)>& afterMade = {});
// The test of a made archive; its exit code, -1 when no test ran.
int TestCreatedArchive(TFormKivch& form, const std::string& archive);

// Runs a program to its end while the window keeps handling events; its exit code (127 when it
// cannot be started). report, when given, receives the end of what the program wrote.
int RunProgramWithEvents(TFormKivch& form, const std::vector<std::string>& words,
                         std::string* report = nullptr);
// The same, with the program's standard output whole in output (its error output is dropped);
// input, when not empty, written to its standard input, which is then closed.
int ReadOutputWithEvents(TFormKivch& form, const std::vector<std::string>& words,
                         std::string& output, const std::string& input = "");

// The archive page's Output as every road takes it (OK, the Console and its Launch task, saved
// script and schedule): a typed name taken as the extract page takes its Output, a folder
// without a name given the default name inside it. False, once the reason was said.
bool TakeArchivePageOutput(TFormKivch& form);

// The only entry of a creation job (the page's OK button, the command line). The job's exit
// code; -1 when nothing ran.
int StartArchiveTask(TFormKivch& form);

// What became of a format switch: the page is set up for it, the password the switch asks for
// was not given, or the format cannot be made here (reported).
enum class FormatModeResult {
    Ready,
    PasswordCancelled,
    Refused
};
// The format switches of the "-add2" family: sets the page up for the switch.
FormatModeResult RunAddToFormatMode(TFormKivch& form, const std::string& switchWord);
// True for one of the format switches.
bool IsAddToFormatSwitch(const std::string& word);
// True when the format list offers the custom RAR format; else says why (no rar, or RAR turned
// off) in the error window.
bool RarFormatOffered(TFormKivch& form, const std::string& format);
// A command line starting with a format switch: the page is prepared (one argument), or filled
// and the job started at once, then the program closes. False when the line is no such start.
bool RunArchiveStartFromCommandLine(TFormKivch& form);

void ConnectArchiveJob(TFormKivch& form);
