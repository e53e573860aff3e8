#pragma once

#include <string>
#include <vector>

// Whether the words of a program start (the program first) are a zpaq run showing a key on its
// command line: "-key" followed by anything but the placeholder sent when no password is set.
bool ZpaqWordsShowAKey(const std::vector<std::string>& words);
