#pragma once

#include <string>

// The dump of every window of the program, as the "dump" step writes it (see TestSteps.md).
std::string ComposeTestDump();

// Appends the dump to file. False when it cannot be written.
bool AppendTestDump(const std::string& file);

// Whether the dump shows what a "waitfor" step waits for: the line named name (a control, a
// window or an item "NAME[i]") is there, shown for a control or window, and, when text is given,
// its text (an item's cells, tab-separated, as the dump writes them) holds text.
bool DumpShows(const std::string& dump, const std::string& name, const std::string* text);
