#pragma once

#include <string>

// The dump of every window of the program, as the "dump" step writes it (see TestSteps.md).
std::string ComposeTestDump();

// Appends the dump to file. False when it cannot be written.
bool AppendTestDump(const std::string& file);
