#pragma once

#include "config/ConfHooks.h"
#include "config/ConfLines.h"
#include "config/Settings.h"
#include "util/ProcessLaunch.h"

// The body of conf.txt: the 852 lines from "[language]" (line 13) to the value of the last entry.

// What reading the body hands to the rest of the program besides the model.
struct ConfReadContext {
    ConfHooks& hooks;
    ProcessOptions& processOptions; // receives the start mode, the log flag, the metacharacter mode
};

// Writes the body from the model as it is (the caller has already put in what the windows show).
void WriteConfBody(ConfLineWriter& writer, const Settings& settings);

// Reads the body into the model, line by line, and makes the calls each entry asks for. A value
// line that is not a number where one is expected, or a byte outside 0..255, ends the read: what
// was stored before it stays, everything after it keeps its value. Past the end of the file every
// line reads as empty, so a short file ends at its first missing number. False when the read
// ended early (the reader then failed at that line).
bool ReadConfBody(ConfLineReader& reader, Settings& settings, ConfReadContext& context);
