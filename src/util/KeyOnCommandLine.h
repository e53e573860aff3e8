#pragma once

#include <string>
#include <vector>

// Whether the words of a program start (the program first) are a zpaq run showing a key on its
// command line: "-key" followed by anything but the placeholder sent when no password is set.
bool ZpaqWordsShowAKey(const std::vector<std::string>& words);

// zpaq has no prompt of its own: with "-key" alone it prints its usage and does nothing, so the
// setting that lets the archiver ask for the password cannot serve an encrypted zpaq archive.
inline constexpr const char* kZpaqAsksNoPasswordText =
    "zpaq cannot ask for the password in a console: it takes it only on its command line. Turn "
    "off typing the password in the console and give it in the password window (F9).";
