#pragma once

#include <functional>
#include <string>
#include <vector>

class MessageDialogs;

// The program's delivery of a script's archive (extract/ScriptDelivery.h), run by the switch a
// saved or scheduled script starts the program with, and by the Launch task itself: OK's staged
// road for the command, said in OK's words.

// What the run says: each warning OK's run shows in its dialogs, and the end of a run that did
// not deliver all it was asked for, as OK's task window says it (the failing tool's code and
// words, then what was left out).
struct DeliverySay {
    std::function<void(const std::string& text)> warn;
    std::function<void(const std::string& text)> failed;
};

// Runs the delivery written in arguments (the words after the switch); the code OK's run ends
// with (2 when the words are none of a delivery, said through failed). waitEvents lets a window
// handle its events while the tool runs (empty: none); stop, once it answers true, ends the tool
// and the run, which then brings nothing in and removes its staging folder.
int RunScriptDelivery(const std::vector<std::string>& arguments, const DeliverySay& say,
                      const std::function<void(int)>& waitEvents = {},
                      const std::function<bool()>& stop = {});

// Whether the words of a line are the delivery of the program at program (its path): the
// program, the switch, then the delivery's words.
bool IsDeliveryLine(const std::vector<std::string>& words, const std::string& program);

// The archive page's counterpart: a script's creation of an archive (create/ScriptCreation.h),
// its refusals said through dialogs, the tool's failure too where a window waits (waitEvents).
// The code OK's run ends with; 2 when the words are none of a creation.
int RunScriptCreation(const std::vector<std::string>& arguments, MessageDialogs& dialogs,
                      const std::function<void(int)>& waitEvents = {});
bool IsCreationLine(const std::vector<std::string>& words, const std::string& program);

// The program started with either switch (argv from the program's name on): OK's words on its
// standard error, OK's code. A delivery stopped by SIGINT, SIGTERM or SIGHUP ends its tool,
// removes its staging folder and ends with 128 and the signal's number.
int RunScriptDeliverySwitch(const std::vector<std::string>& argv);
